#pragma once

#include "designer/screen_flow.h"

namespace GainChartScreen {
FlowState show();
}  // namespace GainChartScreen
