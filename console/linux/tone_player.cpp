#include "console/linux/tone_player.h"

#include <linux/kd.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "console/linux/clock_player.h"

namespace yagi {

namespace {

using std::chrono::milliseconds;

// How long the stop waits for the sound process to sound what it was sent: the device's buffer
// (tens of milliseconds) still plays out after the program's clock has ended the last tone.
constexpr milliseconds kEndWait{300};

// On a Linux virtual console the PC speaker itself can be driven with the timer divisor.
bool consoleSpeakerAvailable() {
    return isatty(STDIN_FILENO) && ioctl(STDIN_FILENO, KIOCSOUND, 0) == 0;
}

bool driveConsoleSpeaker(SpeakerDivisor d, std::chrono::steady_clock::time_point) {
    ioctl(STDIN_FILENO, KIOCSOUND, static_cast<unsigned long>(d));
    return true;
}

// Without a clock no time passes for the player: a full queue advances it itself and the end
// does not wait for it, so the tones go by unheard.
void runWithoutClock(ToneQueue& q) {
    std::lock_guard lock(q.mutex);
    q.clocked = false;
}

}  // namespace

void TonePlayerThread::start(ToneQueue& q, std::function<bool()> abandon) {
    if (clock.joinable()) return;
    abandoned = std::move(abandon);
    const bool consoleSpeaker = consoleSpeakerAvailable();
    // The sound process is started before the clock's thread, so that no thread of the program
    // is running while it is spawned.
    if (!consoleSpeaker) startSoundProcess(sound, soundProcessPath());
    {
        std::lock_guard lock(q.mutex);
        q.clocked = true;
        q.stopRequested = false;
    }
    // The signals that the program handles are taken by its own thread, never by the clock's: a
    // termination must interrupt what the program's thread waits in (a write to a terminal that
    // does not read).
    sigset_t handled, before;
    sigemptyset(&handled);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT,
                    SIGPIPE}) {
        sigaddset(&handled, sig);
    }
    pthread_sigmask(SIG_BLOCK, &handled, &before);
    // Without a speaker to follow (no sound process to be had, or one given up: without a
    // device it ends at once) the clock sleeps through the tones' edges that nobody waits for. The
    // sound process makes its sound ahead, as far as its device's buffer: it is told the tones'
    // plan, so that it knows each tone's end in time.
    try {
        if (consoleSpeaker) {
            clock = std::thread([&q] { runClockPlayer(q, driveConsoleSpeaker); });
        } else if (sound.feed >= 0) {
            clock = std::thread([&q, this] {
                std::vector<SpeakerChange> packet;
                runClockPlayerWithPlan(q, [&](std::span<const PlannedChange> plan) {
                    packet.clear();
                    for (const PlannedChange& c : plan) {
                        SpeakerChange change;
                        change.atNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          c.at.time_since_epoch())
                                          .count();
                        change.divisor = c.divisor;
                        packet.push_back(change);
                    }
                    sendSpeakerPlan(sound, packet);
                    return sound.feed >= 0;
                });
            });
        } else {
            clock = std::thread([&q] { runClockPlayer(q, nullptr); });
        }
        pthread_setname_np(clock.native_handle(), "yagi-tones");
    } catch (const std::system_error&) {
        // No thread to be had (a limit on processes or on memory): the program goes on without
        // sound.
        runWithoutClock(q);
        endSoundProcess(sound, false, milliseconds(0));
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

ToneStop TonePlayerThread::stop(ToneQueue& q) {
    if (clock.joinable()) {
        {
            std::lock_guard lock(q.mutex);
            q.stopRequested = true;
            q.changed.notify_all();
            q.clockWake.notify_all();
        }
        // The clock is the program's own: it never waits for the sound process.
        clock.join();
        std::lock_guard lock(q.mutex);
        q.clocked = false;
        q.stopRequested = false;
    }
    // At a termination what has not been heard yet is thrown away.
    const bool abandoning = abandoned && abandoned();
    endSoundProcess(sound, !abandoning, kEndWait);
    return ToneStop::Stopped;
}

}  // namespace yagi
