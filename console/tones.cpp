#include "console/tones.h"

#include <linux/kd.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "console/arithmetic.h"
#include "console/core/text_screen.h"
#include "console/core/tone_queue.h"
#include "console/failure.h"
#include "console/linux/tone_output.h"
#include "console/platform.h"
#include "console/program.h"

namespace {

constexpr long double kLongestDuration = 67108864.0L;  // 2^26 clock ticks
constexpr int kLowestFrequency = 37;

using std::chrono::milliseconds;

// The sound device's thread (or the console speaker's clock), and the monotonic clock that
// stands in for a sound device that gets stuck.
std::thread outputThread;
std::thread standInThread;
// Set by the output thread as its last act; guarded by the tone queue's mutex.
bool outputDone = false;
// A device given up is not closed: closing may wait as long as writing did (a pipe to a command
// that never reads waits for the command). The process's end closes it.
std::atomic<AudioOutput*> abandonedDevice{nullptr};

// How long the player may be Sounding without a step from the sound device before the monotonic
// clock takes over: far beyond the device's own buffer (tens of milliseconds), short enough that
// the end of the program is not kept waiting noticeably.
constexpr milliseconds kDeviceStall{250};
// How long the end waits for the output thread to come back: at a normal end, for the last tone
// to be heard to its end; after a termination signal, or from a device found stuck, only for a
// write under way.
constexpr milliseconds kEndWait{300};
constexpr milliseconds kTerminationEndWait{30};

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

void markOutputDone() {
    ToneQueue& q = toneQueue();
    std::lock_guard lock(q.mutex);
    outputDone = true;
    q.changed.notify_all();
}

// The output thread: the real speaker where there is one, else the default sound device. When
// the device is missing, fails or gets stuck, the stand-in clock keeps the player's timing
// without sound.
void runToneOutput(bool consoleSpeaker) {
    ToneQueue& q = toneQueue();
    if (consoleSpeaker) {
        runClockPlayer(q, driveConsoleSpeaker);
    } else {
        std::unique_ptr<AudioOutput> device = openDefaultAudio();
        if (!device || !runAudioPlayer(q, *device, [] { return terminationSignal() != 0; })) {
            handOverFromDevice(q);
            abandonedDevice.store(device.release());
        }
    }
    markOutputDone();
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
    const bool consoleSpeaker = consoleSpeakerAvailable();
    {
        std::lock_guard lock(q.mutex);
        q.clocked = true;
        q.stopRequested = false;
        q.deviceDriven = true;
        outputDone = false;
    }
    // The signals that the program handles are taken by its own thread, never by these: a
    // termination must interrupt what the program's thread waits in (a write to a terminal
    // that does not read).
    sigset_t handled, before;
    sigemptyset(&handled);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT,
                    SIGPIPE}) {
        sigaddset(&handled, sig);
    }
    pthread_sigmask(SIG_BLOCK, &handled, &before);
    // The device is opened on the output thread, so the start of the program does not wait
    // for it; tones queued meanwhile sound once it is open.
    outputThread = std::thread(runToneOutput, consoleSpeaker);
    if (!consoleSpeaker) standInThread = std::thread(runStandInClock, std::ref(q), kDeviceStall);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void stopToneOutput() {
    if (!outputThread.joinable()) return;
    ToneQueue& q = toneQueue();
    std::unique_lock lock(q.mutex);
    // A device already given up for stuck gets no more time than at a termination.
    const milliseconds wait =
        terminationSignal() != 0 || !q.deviceDriven ? kTerminationEndWait : kEndWait;
    q.stopRequested = true;
    q.changed.notify_all();
    const bool done = q.changed.wait_for(lock, wait, [] { return outputDone; });
    lock.unlock();
    if (standInThread.joinable()) standInThread.join();
    if (done) {
        outputThread.join();
    } else {
        // Stuck in the sound library: left behind, it ends with the process. Should it come
        // back, its steps are refused and it finds the stop requested. The libraries' exit
        // handlers must not tear down what it still uses, so the process ends without them
        // (standard output and error are flushed first).
        outputThread.detach();
        platform().exitProcess = [](int status) {
            std::fflush(nullptr);
            std::_Exit(status);
        };
    }
    lock.lock();
    q.clocked = false;
    if (!done) q.deviceDriven = false;
    q.stopRequested = !done;
}
