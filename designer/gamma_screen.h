#pragma once

#include "designer/screen_flow.h"

namespace GammaScreen {
FlowState show(float frequencyMhz);
}  // namespace GammaScreen
