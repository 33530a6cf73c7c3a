#pragma once

#include "designer/flow_state.h"

namespace yagi {

// The main loop: one screen at a time, each returning the next state.

// The four screens, so that tests can run the flow with screens of their own.
struct Screens {
    EntryValues (*entry)();
    FlowState (*result)(float frequencyMhz, float directorCount);
    FlowState (*gamma)(float frequencyMhz);
    FlowState (*gainChart)();
};

namespace ScreenFlow {
// Runs the screens until the End state.
void run();
void run(const Screens& screens);
}  // namespace ScreenFlow

}  // namespace yagi
