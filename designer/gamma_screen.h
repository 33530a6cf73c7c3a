#pragma once

#include "designer/flow_state.h"

namespace GammaScreen {
FlowState show(float frequencyMhz);
}  // namespace GammaScreen
