#include "console/linux/clock_player.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace yagi {

namespace {

using Clock = std::chrono::steady_clock;

constexpr long double kSubTickNs = kSubTickNanoseconds;

// Waits while the player is Idle; true when the clock is to end instead.
bool waitForWork(ToneQueue& q) {
    std::unique_lock lock(q.mutex);
    q.changed.wait(lock, [&] { return q.stopRequested || q.state == PlayerState::Sounding; });
    return q.stopRequested;
}

bool stopping(ToneQueue& q) {
    std::lock_guard lock(q.mutex);
    return q.stopRequested;
}

bool idle(ToneQueue& q) {
    std::lock_guard lock(q.mutex);
    return q.state == PlayerState::Idle;
}

Clock::time_point after(Clock::time_point origin, long double ns) {
    return origin + std::chrono::nanoseconds(static_cast<std::int64_t>(ns));
}

}  // namespace

void runClockPlayer(ToneQueue& q, const SpeakerOutput& speaker) {
    SpeakerDivisor last = kSpeakerOff;
    // Whether a speaker follows the edges: from the start, until it says it is gone.
    bool following = static_cast<bool>(speaker);
    Clock::time_point origin;
    auto sound = [&](SpeakerDivisor d, Clock::time_point at) {
        if (d == last) return;
        last = d;
        if (!following || speaker(d, at)) return;
        // Gone: from here the clock runs as without one, sleeping through the edges nobody
        // watches, with the run's origin for a zero duration to step the player up to now.
        following = false;
        std::lock_guard lock(q.mutex);
        if (q.clockRun == q.restarts) q.clockOrigin = origin;
    };
    while (!waitForWork(q)) {
        // Step k is due k sub-ticks after the start; a late wake-up catches up, so the
        // player's timing does not drift. Between the steps that matter (a tone leaving the
        // queue, and with a speaker a change of what it sounds) the clock sleeps.
        origin = Clock::now();
        std::uint64_t run = 0;
        {
            std::lock_guard lock(q.mutex);
            run = q.restarts;
            q.clockSteps = 0;
            // Without a speaker the clock may sleep through the edges nobody watches; a zero
            // duration then steps the player up to now from here.
            if (!following) q.clockOrigin = origin;
            q.clockRun = run;
        }
        bool ended = false;
        std::uint64_t taken = 0;  // steps of this run so far
        while (!ended) {
            const auto elapsedNs = static_cast<long double>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin)
                    .count());
            const auto due = static_cast<std::uint64_t>(elapsedNs / kSubTickNs) + 1;
            while (!ended) {
                const std::optional<SpeakerDivisor> d = stepClockRun(q, run, due);
                if (!d) break;
                // The step's sub-tick began this long after the run's origin.
                sound(*d, after(origin, static_cast<long double>(taken++) * kSubTickNs));
                ended = *d == kSpeakerOff;
            }
            // The clock has no sound of its own to finish: at a stop the speaker just goes off.
            if (stopping(q) || ended) break;
            // Without a speaker nothing follows the last tone's end.
            if (!following && idle(q)) break;
            std::unique_lock lock(q.mutex);
            // Planned for nobody waiting, the sleep ends early when someone begins to.
            const bool watched = q.waiters > 0;
            const std::uint32_t edge = stepsToNextEdgeLocked(q, following);
            const Clock::time_point wake =
                after(origin, static_cast<long double>(q.clockSteps + edge - 1) * kSubTickNs);
            q.clockWake.wait_until(lock, wake, [&] {
                return q.stopRequested || q.restarts != run || (!watched && q.waiters > 0);
            });
            if (q.restarts != run) {
                // Started, stopped or cleared from outside: a new run, from a new origin.
                if (q.state == PlayerState::Idle) {
                    lock.unlock();
                    sound(kSpeakerOff, Clock::now());
                }
                break;
            }
        }
        std::lock_guard lock(q.mutex);
        q.clockOrigin.reset();
    }
    sound(kSpeakerOff, Clock::now());
}

}  // namespace yagi
