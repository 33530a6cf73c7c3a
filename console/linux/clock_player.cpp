#include "console/linux/clock_player.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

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

// What the player will do after the step numbered step of the run begun at origin (whose output
// was d), from the queue as that step left it. Lock held.
void planLocked(const ToneQueue& q, SpeakerDivisor d, Clock::time_point origin, std::uint64_t step,
                std::vector<PlannedChange>& plan) {
    auto at = [&](std::uint64_t k) {
        return after(origin, static_cast<long double>(k) * kSubTickNs);
    };
    plan.clear();
    plan.push_back({d, at(step)});
    SpeakerDivisor current = d;
    std::uint64_t next = step + 1;
    auto add = [&](SpeakerDivisor divisor, std::uint64_t subTicks) {
        if (subTicks == 0) return;
        if (divisor != current) plan.push_back({divisor, at(next)});
        current = divisor;
        next += subTicks;
    };
    if (q.state == PlayerState::Sounding) {
        if (q.hasTone) {
            add(std::max(q.sounding.divisor, kSilentDivisor), q.toneLeft);
            add(kSilentDivisor, q.pauseLeft);
        }
        for (int i = 0; i < q.count; ++i) {
            const QueuedTone& t =
                q.waiting[static_cast<std::size_t>((q.head + i) % kToneQueueCapacity)];
            add(std::max(t.divisor, kSilentDivisor), std::max<std::uint32_t>(t.length, 1));
            add(kSilentDivisor, t.pause);
        }
    }
    add(kSpeakerOff, 1);
}

// The clock, with a speaker told each change as it comes (speaker) or told the plan ahead (plan),
// or with neither.
void runClock(ToneQueue& q, const SpeakerOutput& speaker, const SpeakerPlan& plan) {
    // Whether a speaker follows the edges: from the start, until it says it is gone.
    bool follows = speaker || plan;
    std::vector<PlannedChange> planned;
    std::uint64_t appendedTold = 0;
    SpeakerDivisor last = kSpeakerOff;
    // A change from outside the run, or the end: the speaker goes off at that moment.
    // Gone: from here the clock runs as without a speaker, sleeping through the edges nobody
    // watches, with the run's origin for a zero duration to step the player up to now.
    auto gone = [&](Clock::time_point origin) {
        follows = false;
        std::lock_guard lock(q.mutex);
        if (q.clockRun == q.restarts) q.clockOrigin = origin;
        q.clockPlansAhead = false;
    };
    auto off = [&](Clock::time_point at) {
        if (last == kSpeakerOff) return;
        last = kSpeakerOff;
        if (!follows) return;
        if (speaker) speaker(kSpeakerOff, at);
        if (plan) {
            const PlannedChange change{kSpeakerOff, at};
            plan(std::span(&change, 1));
        }
    };
    // The plan after the run's step numbered step (output d), told.
    auto tellPlan = [&](SpeakerDivisor d, Clock::time_point origin, std::uint64_t step) {
        {
            std::lock_guard lock(q.mutex);
            planLocked(q, d, origin, step, planned);
            appendedTold = q.appended;
        }
        return plan(planned);
    };
    {
        std::lock_guard lock(q.mutex);
        q.clockPlansAhead = static_cast<bool>(plan);
    }
    while (!waitForWork(q)) {
        // Step k is due k sub-ticks after the start; a late wake-up catches up, so the
        // player's timing does not drift. Between the steps that matter (a tone leaving the
        // queue, and with a speaker a change of what it sounds) the clock sleeps.
        const Clock::time_point origin = Clock::now();
        std::uint64_t run = 0;
        {
            std::lock_guard lock(q.mutex);
            run = q.restarts;
            q.clockSteps = 0;
            // Without a speaker the clock may sleep through the edges nobody watches; a zero
            // duration then steps the player up to now from here.
            if (!follows) q.clockOrigin = origin;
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
                const std::uint64_t step = taken++;
                ended = *d == kSpeakerOff;
                if (*d == last) continue;
                last = *d;
                if (!follows) continue;
                const bool heard =
                    speaker
                        ? speaker(*d, after(origin, static_cast<long double>(step) * kSubTickNs))
                        : tellPlan(*d, origin, step);
                if (!heard) gone(origin);
            }
            // The clock has no sound of its own to finish: at a stop the speaker just goes off.
            if (stopping(q) || ended) break;
            // Without a speaker nothing follows the last tone's end.
            if (!follows && idle(q)) break;
            std::unique_lock lock(q.mutex);
            // A tone appended since the plan was told: the speaker hears of it now, from the
            // last step taken.
            if (follows && plan && taken > 0 && q.appended != appendedTold) {
                lock.unlock();
                if (!tellPlan(last, origin, taken - 1)) gone(origin);
                continue;
            }
            // Planned for nobody waiting, the sleep ends early when someone begins to.
            const bool watched = q.waiters > 0;
            const auto woken = [&] {
                return q.stopRequested || q.restarts != run || (!watched && q.waiters > 0) ||
                       (follows && plan && q.appended != appendedTold);
            };
            if (!follows && !watched) {
                // Nobody follows the tones or waits for them: the end of the run is left to
                // whoever looks at the player next, which brings it up to now from the run's
                // origin; the clock wakes only when someone begins to wait.
                q.clockWake.wait(lock, woken);
            } else {
                const std::uint32_t edge = stepsToNextEdgeLocked(q, follows);
                const Clock::time_point wake =
                    after(origin, static_cast<long double>(q.clockSteps + edge - 1) * kSubTickNs);
                q.clockWake.wait_until(lock, wake, woken);
            }
            if (q.restarts != run) {
                // Started, stopped or cleared from outside: a new run, from a new origin.
                if (q.state == PlayerState::Idle) {
                    lock.unlock();
                    off(Clock::now());
                }
                break;
            }
        }
        std::lock_guard lock(q.mutex);
        q.clockOrigin.reset();
    }
    off(Clock::now());
    std::lock_guard lock(q.mutex);
    q.clockPlansAhead = false;
}

}  // namespace

void runClockPlayer(ToneQueue& q, const SpeakerOutput& speaker) {
    runClock(q, speaker, nullptr);
}

void runClockPlayerWithPlan(ToneQueue& q, const SpeakerPlan& plan) {
    runClock(q, nullptr, plan);
}

}  // namespace yagi
