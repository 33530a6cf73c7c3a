#pragma once

namespace yagi {

// What the screens and the main loop hand each other.

enum class FlowState { Entry, Result, Gamma, GainChart, End };

// What the data entry screen hands over.
struct EntryValues {
    float frequencyMhz = 0;
    float directorCount = 0;
};

}  // namespace yagi
