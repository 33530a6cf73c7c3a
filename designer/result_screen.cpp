#include "designer/result_screen.h"

// Placeholder until this screen lands.
namespace ResultScreen {
FlowState show(float, float) {
    return FlowState::End;
}
}  // namespace ResultScreen
