#pragma once

#include <functional>

#include "console/core/audio_output.h"
#include "console/core/tone_queue.h"

namespace yagi {

// The clocks that drive the player. Each runs until the queue's stopRequested is set, sleeping
// on the queue while the player is Idle.

// The sound device is the clock: the player is advanced by the sub-ticks that the written
// samples cover, and writing is never more than the device's buffer ahead of real time (so a
// device that does not wait, like a file, is still fed in real time). Returns false when the
// device failed; the player is left as it was for another clock to take over. Once the stop is
// requested, abandon() tells whether to throw away what has not been heard yet, or to let it
// be heard first.
bool runAudioPlayer(ToneQueue& q, AudioOutput& device, const std::function<bool()>& abandon);

// The monotonic clock: one step per sub-tick, each output handed to speaker when it changes
// (kSpeakerOff when the player falls idle).
void runClockPlayer(ToneQueue& q, const std::function<void(SpeakerDivisor)>& speaker);

}  // namespace yagi
