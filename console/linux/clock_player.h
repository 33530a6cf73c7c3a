#pragma once

#include <chrono>
#include <functional>

#include "console/core/tones/tone_queue.h"

namespace yagi {

// What the speaker does from the moment given on (the start of the sub-tick on the monotonic
// clock), told whenever it changes; false when the speaker is gone for good (a sound process
// given up), so that nobody follows the edges any more.
using SpeakerOutput = std::function<bool(SpeakerDivisor, std::chrono::steady_clock::time_point)>;

// The monotonic clock drives the player: one step per sub-tick, each output handed to speaker when
// it changes (kSpeakerOff when the player falls idle), with the time its sub-tick began; without a
// speaker (none given, or gone), only the steps that someone waits for are taken on time. Runs
// until the queue's stopRequested is set, sleeping on the queue while the player is Idle.
void runClockPlayer(ToneQueue& q, const SpeakerOutput& speaker);

}  // namespace yagi
