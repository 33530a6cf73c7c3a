#pragma once

#include "designer/flow_state.h"

namespace yagi {

namespace ResultScreen {
FlowState show(float frequencyMhz, float directorCount);
}  // namespace ResultScreen

}  // namespace yagi
