#pragma once

#include <sys/types.h>

#include <chrono>
#include <span>
#include <string>

#include "console/linux/sound_feed.h"

namespace yagi {

// The program's side of its sound process (yagi-sound, beside the program's binary): started
// with a socket on which the speaker's changes are sent without ever waiting. A process that
// hangs, grows past its limits or dies costs the program nothing but the tones it does not hear;
// it is ended, with what it started, on the way out.
struct SoundProcess {
    pid_t pid = -1;
    int feed = -1;  // -1: no sound process (none started, or given up)
    bool ready = false;
    std::chrono::steady_clock::time_point startedAt{};
};

// The sound process's binary: yagi-sound in the folder of the running program.
std::string soundProcessPath();

// Starts it; false (and no process) when it cannot be started.
bool startSoundProcess(SoundProcess& p, const std::string& path);

// Tells it what the speaker will do: a plan of changes (at most kPlanCapacity, see
// sound_feed.h), one packet. A plan that the socket does not take at once is dropped: the
// process is not reading, so it is given up (ended now). One that has not opened its device after
// kSoundOpenLimit is given up too.
void sendSpeakerPlan(SoundProcess& p, std::span<const SpeakerChange> plan);

// How long the device may take to open before the process is given up.
inline constexpr std::chrono::seconds kSoundOpenLimit{5};

// Ends it: with letFinish, closes the feed and gives it up to wait to sound what it was sent
// (the last tone, at most the device's buffer behind the program's clock); then kills its session
// and reaps it.
void endSoundProcess(SoundProcess& p, bool letFinish, std::chrono::milliseconds wait);

}  // namespace yagi
