#pragma once

#include "designer/flow_state.h"

namespace yagi {

namespace GammaScreen {
FlowState show(float frequencyMhz);
}  // namespace GammaScreen

}  // namespace yagi
