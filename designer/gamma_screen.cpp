#include "designer/gamma_screen.h"

// Placeholder until this screen lands.
namespace GammaScreen {
FlowState show(float) {
    return FlowState::End;
}
}  // namespace GammaScreen
