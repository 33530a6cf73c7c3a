#include "console/linux/tone_player.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <mutex>
#include <utility>

#include "console/linux/tone_output.h"

namespace yagi {

namespace {

// On a Linux virtual console the PC speaker itself can be driven with the timer divisor.
bool consoleSpeakerAvailable() {
    return isatty(STDIN_FILENO) && ioctl(STDIN_FILENO, KIOCSOUND, 0) == 0;
}

void driveConsoleSpeaker(SpeakerDivisor d) {
    ioctl(STDIN_FILENO, KIOCSOUND, static_cast<unsigned long>(d));
}

// The output thread: the real speaker where there is one, else the default sound device, else
// the player keeps its timing on the monotonic clock without sound.
void runToneOutput(ToneQueue& q, bool consoleSpeaker, const std::function<bool()>& abandon) {
    if (consoleSpeaker) {
        runClockPlayer(q, driveConsoleSpeaker);
        return;
    }
    if (auto device = openDefaultAudio()) {
        if (runAudioPlayer(q, *device, abandon)) return;
    }
    runClockPlayer(q, nullptr);
}

}  // namespace

void TonePlayerThread::start(ToneQueue& q, std::function<bool()> abandon) {
    if (thread.joinable()) return;
    {
        std::lock_guard lock(q.mutex);
        q.clocked = true;
        q.stopRequested = false;
    }
    // The device is opened on the output thread, so the start of the program does not wait
    // for it; tones queued meanwhile sound once it is open.
    thread = std::thread(runToneOutput, std::ref(q), consoleSpeakerAvailable(), std::move(abandon));
}

void TonePlayerThread::stop(ToneQueue& q) {
    if (!thread.joinable()) return;
    {
        std::lock_guard lock(q.mutex);
        q.stopRequested = true;
        q.changed.notify_all();
    }
    thread.join();
    std::lock_guard lock(q.mutex);
    q.clocked = false;
    q.stopRequested = false;
}

}  // namespace yagi
