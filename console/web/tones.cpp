// The tone queue's operations for the web page: the player is advanced on the page's audio
// clock (tone_player.h) instead of by a sound output thread, whenever the program waits; the
// tones queued before a wait are scheduled together then.
#include "console/tones.h"

#include <cmath>
#include <cstdint>

#include "console/arithmetic.h"
#include "console/core/text_screen.h"
#include "console/core/tone_queue.h"
#include "console/failure.h"
#include "console/web/page.h"
#include "console/web/tone_player.h"

namespace {

constexpr long double kLongestDuration = 67108864.0L;  // 2^26 clock ticks
constexpr int kLowestFrequency = 37;

// duration * 32 rounded to the nearest whole number, ties to even, whatever the rounding mode.
std::uint32_t lengthInSubTicks(long double duration) {
    const long double x = duration * kSubTicksPerTick;
    const long double whole = std::floor(x);
    const long double fraction = x - whole;
    auto n = static_cast<std::uint32_t>(whole);
    if (fraction > 0.5L || (fraction == 0.5L && n % 2 != 0)) ++n;
    return n == 0 ? 1 : n;
}

// While the queue is full the program shows the screen and lets the page run until the player
// has moved on.
void whileQueueFull() {
    presentScreen();
    page::waitForInput(web_tones::kPumpIntervalMs);
    web_tones::pump();
}

}  // namespace

void resetTones() {
    clearToneQueue(toneQueue());
}

void playTone(int frequency, long double duration) {
    if (std::isnan(duration) || std::isless(duration, 0.0L) ||
        std::isgreater(duration, kLongestDuration)) {
        raiseError(kErrorInvalid);
    }
    if (duration == 0.0L) {
        stopPlayer(toneQueue());
        web_tones::breakOff();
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
    while (web_tones::busy()) {
        web_tones::pump();
        presentScreen();
        page::waitForInput(web_tones::kPumpIntervalMs);
    }
}

void startToneOutput() {
    ToneQueue& q = toneQueue();
    std::lock_guard lock(q.mutex);
    q.clocked = true;
    q.stopRequested = false;
}

void stopToneOutput() {
    ToneQueue& q = toneQueue();
    std::lock_guard lock(q.mutex);
    q.clocked = false;
}
