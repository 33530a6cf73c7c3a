#pragma once

#include "designer/flow_state.h"

namespace ResultScreen {
FlowState show(float frequencyMhz, float directorCount);
}  // namespace ResultScreen
