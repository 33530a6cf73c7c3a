#pragma once

#include "designer/flow_state.h"

namespace GainChartScreen {
FlowState show();
}  // namespace GainChartScreen
