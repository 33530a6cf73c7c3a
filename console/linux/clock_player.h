#pragma once

#include <chrono>
#include <functional>
#include <span>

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

// A change of the speaker that the player will make: divisor from the start of the sub-tick at on.
struct PlannedChange {
    SpeakerDivisor divisor = kSpeakerOff;
    std::chrono::steady_clock::time_point at;
};

// What the speaker does from a sub-tick on, as far as the queue tells: its output in that
// sub-tick, then each change the player will make if nothing comes from outside (the sounding
// tone to its end, its pause, the waiting tones back to back, off at the end). False when the
// speaker is gone for good, as for SpeakerOutput.
using SpeakerPlan = std::function<bool(std::span<const PlannedChange>)>;

// The same clock for a speaker that makes its sound ahead of time: plan is told what the speaker
// will do at every change of the output and whenever a tone is appended to the sounding player
// (the clock wakes for it), and off alone when a start, zero duration or clear from outside
// breaks the run, with the moment it came.
void runClockPlayerWithPlan(ToneQueue& q, const SpeakerPlan& plan);

}  // namespace yagi
