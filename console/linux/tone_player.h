#pragma once

#include <functional>
#include <thread>

#include "console/core/ports.h"

namespace yagi {

// The tone output of the real program: a thread that drives the player with the PC speaker
// where there is one (a Linux virtual console), else with the default sound device, else with
// the monotonic clock and no sound.
struct TonePlayerThread : ToneOutput {
    void start(ToneQueue& q, std::function<bool()> abandon) override;
    void stop(ToneQueue& q) override;

    std::thread thread;
};

}  // namespace yagi
