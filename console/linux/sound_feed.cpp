#include "console/linux/sound_feed.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <deque>
#include <limits>
#include <span>
#include <thread>
#include <vector>

#include "console/core/tones/tone_synth.h"

namespace yagi {

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

enum class Read { Some, None, Closed };

// A plan taken in: the changes planned from its first moment on give way to it.
void takePlan(std::deque<SpeakerChange>& into, std::span<const SpeakerChange> plan) {
    while (!into.empty() && into.back().atNs >= plan.front().atNs) into.pop_back();
    into.insert(into.end(), plan.begin(), plan.end());
}

// Takes the plans waiting (or, with wait, waits for one); Closed once the program has closed
// its end or the socket failed.
Read readChanges(int fd, std::deque<SpeakerChange>& into, bool wait) {
    Read result = Read::None;
    std::array<SpeakerChange, kPlanCapacity> plan;
    for (;;) {
        const ssize_t n =
            recv(fd, plan.data(), sizeof plan, wait && result == Read::None ? 0 : MSG_DONTWAIT);
        const auto bytes = static_cast<std::size_t>(std::max<ssize_t>(n, 0));
        if (bytes > 0 && bytes % sizeof(SpeakerChange) == 0) {
            takePlan(into, std::span(plan).first(bytes / sizeof plan[0]));
            result = Read::Some;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return result;
        if (n > 0) continue;  // a packet of another size: not ours
        return Read::Closed;
    }
}

}  // namespace

void runSoundFeed(int fd, AudioOutput& device) {
    const std::uint32_t rate = device.sampleRate();
    const std::size_t period = device.periodFrames();
    const auto bufferNs =
        static_cast<std::int64_t>(1.0e9L * static_cast<long double>(device.bufferFrames()) / rate);
    std::vector<std::int16_t> samples(period);
    std::deque<SpeakerChange> changes;
    bool closed = false;
    // The program's time up to which sound has been made: a plan that reaches the feed after
    // its run was made to the end (a tone appended just before the queue ran dry) does not
    // sound again what was made already.
    std::int64_t madeUntilNs = std::numeric_limits<std::int64_t>::min();
    for (;;) {
        // Asleep until the speaker is switched on; what was sent before the program closed its
        // end is still sounded.
        while (changes.empty() || changes.front().divisor == kSpeakerOff ||
               (changes.size() > 1 && changes[1].atNs <= madeUntilNs)) {
            // Of the changes whose moments were made already, only the last still counts.
            if (!changes.empty()) {
                changes.pop_front();
                continue;
            }
            if (closed) return;
            if (readChanges(fd, changes, true) == Read::Closed) closed = true;
        }
        // A run of sound: sample 0 stands for the moment of its first change, and is made now,
        // so the run is heard as late as that change came (a fraction of a sub-tick; longer
        // while the device was still being opened), each tone at its length.
        ToneSynth synth = makeToneSynth(rate);
        const std::int64_t startNs = nowNs();
        const std::int64_t originNs = std::max(changes.front().atNs, madeUntilNs);
        std::uint64_t subTick = 0;  // the sub-tick of the run being begun
        SpeakerDivisor current = kSpeakerOff;
        auto next = [&] {
            const long double begunNs = static_cast<long double>(subTick++) * kSubTickNanoseconds;
            // Every change due by this sub-tick is taken: of those that came late, the last one
            // sounds.
            while (!changes.empty() && static_cast<long double>(changes.front().atNs - originNs) <=
                                           begunNs + kSubTickNanoseconds / 2) {
                current = changes.front().divisor;
                changes.pop_front();
            }
            return current;
        };
        std::uint64_t written = 0;
        for (;;) {
            // The period about to be made ends no more than the device's buffer ahead of real
            // time (a device that does not wait, like a file, is fed in real time all the same),
            // and the plans come in just before it is made.
            const auto endNs = static_cast<std::int64_t>(
                1.0e9L * static_cast<long double>(written + period) / rate);
            std::this_thread::sleep_until(
                Clock::time_point(std::chrono::nanoseconds(startNs + endNs - bufferNs)));
            if (!closed && readChanges(fd, changes, false) == Read::Closed) closed = true;
            synthesize(synth, samples, next);
            if (!device.write(samples)) return;
            written += period;
            if (current == kSpeakerOff && synth.divisor == kSpeakerOff && changes.empty()) break;
            // The program is gone without switching the speaker off.
            if (closed && changes.empty()) break;
        }
        madeUntilNs = originNs + static_cast<std::int64_t>(static_cast<long double>(subTick) *
                                                           kSubTickNanoseconds);
        // The last tone is heard to its end before the device rests.
        device.drain();
    }
}

}  // namespace yagi
