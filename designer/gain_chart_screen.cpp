#include "designer/gain_chart_screen.h"

// Placeholder until this screen lands.
namespace GainChartScreen {
FlowState show() {
    return FlowState::End;
}
}  // namespace GainChartScreen
