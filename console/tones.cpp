#include "console/tones.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <thread>

#include "console/arithmetic.h"
#include "console/failure.h"
#include "console/program.h"
#include "console/core/text_screen.h"
#include "console/core/text_screen.h"
#include "console/linux/tone_output.h"
#include "console/core/tone_queue.h"

namespace {

constexpr long double kLongestDuration = 67108864.0L;  // 2^26 clock ticks
constexpr int kLowestFrequency = 37;

std::thread outputThread;

// duration * 32 rounded to the nearest whole number, ties to even, whatever the rounding mode.
std::uint32_t lengthInSubTicks(long double duration) {
    const long double x = duration * kSubTicksPerTick;
    const long double whole = std::floor(x);
    const long double fraction = x - whole;
    auto n = static_cast<std::uint32_t>(whole);
    if (fraction > 0.5L || (fraction == 0.5L && n % 2 != 0)) ++n;
    return n == 0 ? 1 : n;
}

// On a Linux virtual console the PC speaker itself can be driven with the timer divisor.
bool consoleSpeakerAvailable() {
    return isatty(STDIN_FILENO) && ioctl(STDIN_FILENO, KIOCSOUND, 0) == 0;
}

void driveConsoleSpeaker(SpeakerDivisor d) {
    ioctl(STDIN_FILENO, KIOCSOUND, static_cast<unsigned long>(d));
}

// The output thread: the real speaker where there is one, else the default sound device, else
// the player keeps its timing on the monotonic clock without sound.
void runToneOutput(bool consoleSpeaker) {
    ToneQueue& q = toneQueue();
    if (consoleSpeaker) {
        runClockPlayer(q, driveConsoleSpeaker);
        return;
    }
    if (auto device = openDefaultAudio()) {
        if (runAudioPlayer(q, *device, [] { return terminationSignal() != 0; })) return;
    }
    runClockPlayer(q, nullptr);
}

}  // namespace

void resetTones() {
    clearToneQueue(toneQueue());
}

namespace {

// While the queue is full the program waits: the screen is shown first, and a termination
// signal ends the wait.
void whileQueueFull() {
    presentScreen();
    honourTermination();
}

}  // namespace

void playTone(int frequency, long double duration) {
    if (std::isnan(duration) || std::isless(duration, 0.0L) ||
        std::isgreater(duration, kLongestDuration)) {
        raiseError(kErrorInvalid);
    }
    if (duration == 0.0L) {
        stopPlayer(toneQueue());
        return;
    }
    if (frequency < kLowestFrequency) raiseError(kErrorInvalid);
    QueuedTone tone;
    tone.divisor = static_cast<std::uint16_t>(kTimerClockHz / static_cast<unsigned>(frequency));
    tone.length = lengthInSubTicks(duration);
    appendTone(toneQueue(), tone, whileQueueFull);
}

void queueBeep() {
    appendTone(toneQueue(), QueuedTone{kBeepDivisor, kBeepLength, 0}, whileQueueFull);
}

void waitForTonesIdle() {
    waitForIdle(toneQueue(), [] { return terminationSignal() != 0; });
}

void startToneOutput() {
    if (outputThread.joinable()) return;
    ToneQueue& q = toneQueue();
    {
        std::lock_guard lock(q.mutex);
        q.clocked = true;
        q.stopRequested = false;
    }
    // The device is opened on the output thread, so the start of the program does not wait
    // for it; tones queued meanwhile sound once it is open.
    outputThread = std::thread(runToneOutput, consoleSpeakerAvailable());
}

void stopToneOutput() {
    if (!outputThread.joinable()) return;
    ToneQueue& q = toneQueue();
    {
        std::lock_guard lock(q.mutex);
        q.stopRequested = true;
        q.changed.notify_all();
    }
    outputThread.join();
    std::lock_guard lock(q.mutex);
    q.clocked = false;
    q.stopRequested = false;
}
