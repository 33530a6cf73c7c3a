#pragma once

#include "designer/flow_state.h"

namespace yagi {

namespace GainChartScreen {
FlowState show();
}  // namespace GainChartScreen

}  // namespace yagi
