#pragma once

#include <cstddef>
#include <cstdint>

#include "console/core/tones/audio_output.h"
#include "console/core/tones/tone_queue.h"

namespace yagi {

// What the program tells its sound process: the speaker does divisor (kSpeakerOff: off) from
// the moment atNs on (nanoseconds of the monotonic clock, which both processes share).
struct SpeakerChange {
    std::int64_t atNs = 0;
    std::uint16_t divisor = kSpeakerOff;
    std::uint16_t unused[3] = {};
};
static_assert(sizeof(SpeakerChange) == 16);

// One packet is a plan: the changes the program's queue holds from a sub-tick on, in order of
// their moments (the sounding tone to its end, the waiting tones back to back, then off). It
// replaces every change planned from its first change's moment on, so that the feed knows each
// tone's end before it makes the sound: the samples go out ahead of what is heard, as far as
// the device's buffer, with every tone at its length. The most a plan holds: what sounds now,
// the rest of the sounding tone's pause, each of the 32 waiting tones with a pause, and the end.
inline constexpr std::size_t kPlanCapacity = 2 + 2 * kToneQueueCapacity + 1;

// The sound process says this byte once its device is open.
inline constexpr char kSoundReady = 'r';

// The sound process's work: reads the plans from fd (a packet socket) and writes the square
// wave to the device in real time. A run of sound begins at once with its first change (sample 0
// stands for that change's moment), so the first tone is heard as soon as the device plays what
// it is given; the changes after it are placed on the sub-ticks their moments name, and one that
// comes too late for its sub-tick (after its samples were made) sounds at once. Between runs of
// sound the device is drained and the process sleeps in its read. Returns when fd is closed by
// the program (after the last tone is made) or the device fails.
void runSoundFeed(int fd, AudioOutput& device);

}  // namespace yagi
