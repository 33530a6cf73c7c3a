#include "console/web/tone_player.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "console/core/tone_queue.h"
#include "console/core/tone_synth.h"
#include "console/web/page.h"

namespace web_tones {

namespace {

// The samples are made this far ahead of the audio clock: a greeting chirp is scheduled whole
// when it is queued, so a busy page cannot tear gaps into it.
constexpr double kLookaheadSeconds = 0.25;
// The first tone of an idle player starts this long after it was queued.
constexpr double kStartLatencySeconds = 0.02;
constexpr std::uint32_t kSilentClockRate = 48000;

struct Timeline {
    bool running = false;
    bool withSound = false;  // on the audio clock (else the page's clock, silent)
    std::uint32_t rate = kSilentClockRate;
    double startTime = 0;  // clock time of the first sample
    std::uint64_t samplesDone = 0;
    double audibleEnd = 0;  // clock time at which the last audible sample has been heard
    ToneSynth synth;
    std::vector<std::int16_t> buffer;
};

Timeline timeline;

double clockNow(bool withSound) {
    return withSound ? page::audioTime() : emscripten_get_now() / 1000.0;
}

// The sound output has stopped (the browser suspended it): what was scheduled is not heard,
// and the player goes on on the page's clock.
void dropLostSound() {
    Timeline& t = timeline;
    if (!t.withSound || page::audioTime() >= 0) return;
    t.running = false;
    t.withSound = false;
    t.audibleEnd = 0;
}

bool playerSounding() {
    return viewToneQueue(toneQueue()).state == PlayerState::Sounding;
}

void start() {
    Timeline& t = timeline;
    const double audio = page::audioTime();
    const bool withSound = audio >= 0;
    const double now = withSound ? audio : clockNow(false);
    double startAt = now + kStartLatencySeconds;
    // A tone queued while the last one is still heard follows it instead of sounding over it.
    if (withSound == t.withSound) startAt = std::max(startAt, t.audibleEnd);
    t.withSound = withSound;
    t.rate = withSound ? static_cast<std::uint32_t>(page::audioSampleRate()) : kSilentClockRate;
    // The timeline starts on a whole sample, so every stretch starts on one too.
    t.startTime = std::ceil(startAt * t.rate) / t.rate;
    t.samplesDone = 0;
    t.synth = makeToneSynth(t.rate);
    t.running = true;
}

}  // namespace

void pump() {
    Timeline& t = timeline;
    dropLostSound();
    if (!t.running) {
        if (!playerSounding()) return;
        start();
    }
    const double ahead = clockNow(t.withSound) + kLookaheadSeconds - t.startTime;
    const auto target = static_cast<std::uint64_t>(std::max(0.0, ahead * t.rate));
    if (target <= t.samplesDone) return;
    t.buffer.assign(static_cast<std::size_t>(target - t.samplesDone), 0);
    ToneQueue& q = toneQueue();
    synthesize(t.synth, t.buffer, [&q] { return stepPlayer(q); });
    const double at = t.startTime + static_cast<double>(t.samplesDone) / t.rate;
    const auto lastAudible =
        std::find_if(t.buffer.rbegin(), t.buffer.rend(), [](std::int16_t s) { return s != 0; });
    if (lastAudible != t.buffer.rend()) {
        const auto heard = static_cast<double>(t.buffer.rend() - lastAudible);
        t.audibleEnd = at + heard / t.rate;
    }
    if (t.withSound) {
        page::playSamples(t.buffer.data(), static_cast<int>(t.buffer.size()), at);
    }
    t.samplesDone = target;
    // The player fell idle within this stretch: the rest of it is silence, and the timeline
    // ends here.
    if (!playerSounding() && !audible(t.synth.divisor)) t.running = false;
}

bool busy() {
    return timeline.running || playerSounding() || secondsUntilHeard() > 0;
}

double secondsUntilHeard() {
    dropLostSound();
    return std::max(0.0, timeline.audibleEnd - clockNow(timeline.withSound));
}

void breakOff() {
    Timeline& t = timeline;
    if (t.running && t.withSound) page::breakOffSound();
    t.running = false;
    t.audibleEnd = clockNow(t.withSound);
}

}  // namespace web_tones
