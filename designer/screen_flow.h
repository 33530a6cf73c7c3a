#pragma once

// The main loop: one screen at a time, each returning the next state.

enum class FlowState { Entry, Result, Gamma, GainChart, End };

// What the data entry screen hands over.
struct EntryValues {
    float frequencyMhz = 0;
    float directorCount = 0;
};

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
