#pragma once

#include "designer/screen_flow.h"

namespace ResultScreen {
FlowState show(float frequencyMhz, float directorCount);
}  // namespace ResultScreen
