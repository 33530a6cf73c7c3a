#include "console/core/tones/tone_queue.h"

#include <algorithm>
#include <chrono>

namespace yagi {

namespace {

// A wait on the queue is woken by the player when it moves; this long it waits at most, so that
// the caller can look for a request to give up (a signal cannot wake the queue).
constexpr auto kLookSlice = std::chrono::milliseconds(200);

// Takes the oldest waiting tone as the sounding one; false when none waits. Lock held.
bool takeNext(ToneQueue& q) {
    if (q.count == 0) return false;
    q.sounding = q.waiting[static_cast<std::size_t>(q.head)];
    q.head = (q.head + 1) % kToneQueueCapacity;
    --q.count;
    q.hasTone = true;
    q.toneLeft = std::max<std::uint32_t>(q.sounding.length, 1);
    q.pauseLeft = q.sounding.pause;
    return true;
}

void becomeIdle(ToneQueue& q) {
    q.state = PlayerState::Idle;
    q.hasTone = false;
    q.toneLeft = 0;
    q.pauseLeft = 0;
}

// The speaker goes on (silent); the first waiting tone begins with the next sub-tick. The
// caller wakes the clocks.
void startPlayer(ToneQueue& q) {
    ++q.restarts;
    q.state = PlayerState::Sounding;
    q.hasTone = false;
}

// One sub-tick with the lock held.
SpeakerDivisor stepLocked(ToneQueue& q) {
    if (q.state == PlayerState::Idle) return kSpeakerOff;
    if (!q.hasTone && !takeNext(q)) {
        becomeIdle(q);
        q.changed.notify_all();
        return kSpeakerOff;
    }
    SpeakerDivisor out = kSilentDivisor;
    if (q.toneLeft > 0) {
        out = std::max(q.sounding.divisor, kSilentDivisor);
        --q.toneLeft;
    } else {
        --q.pauseLeft;
    }
    if (q.toneLeft == 0 && q.pauseLeft == 0) {
        // The next tone follows at once, with no gap; with none waiting the player falls idle.
        if (!takeNext(q)) becomeIdle(q);
        q.changed.notify_all();
    }
    return out;
}

// One slice of a wait for the player: the clock's own way of letting time pass, or a sleep
// until the player has moved as done() asks (at most kLookSlice).
template <typename Done>
void waitSlice(ToneQueue& q, std::unique_lock<std::mutex>& lock, Done done) {
    if (!q.passTime) {
        // A clock sleeping through the tone edges must now wake at each.
        ++q.waiters;
        q.clockWake.notify_all();
        q.changed.wait_for(lock, kLookSlice, done);
        --q.waiters;
        return;
    }
    const std::function<void()> pass = q.passTime;
    lock.unlock();
    pass();
    lock.lock();
}

// The sub-ticks the monotonic clock's run has let fall due by now but not stepped yet, stepped:
// without a speaker and with nobody waiting, the clock sleeps to the end of the run, and whoever
// looks at the player brings it up to now first. Lock held.
void catchUpClockRun(ToneQueue& q) {
    if (!q.clockOrigin || q.clockRun != q.restarts) return;
    const auto elapsedNs =
        static_cast<long double>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now() - *q.clockOrigin)
                                     .count());
    const auto due = static_cast<std::uint64_t>(elapsedNs / kSubTickNanoseconds) + 1;
    while (q.clockSteps < due && q.state == PlayerState::Sounding) {
        stepLocked(q);
        ++q.clockSteps;
    }
}

}  // namespace

void clearToneQueue(ToneQueue& q) {
    std::lock_guard lock(q.mutex);
    q.head = 0;
    q.count = 0;
    becomeIdle(q);
    ++q.restarts;
    q.changed.notify_all();
    q.clockWake.notify_all();
}

void appendTone(ToneQueue& q, const QueuedTone& tone, const std::function<void()>& whileFull) {
    std::unique_lock lock(q.mutex);
    catchUpClockRun(q);
    while (q.count == kToneQueueCapacity) {
        // A player stopped by a zero duration would never take a tone again, so this wait could
        // not end: the player is started again instead, and the queue drains in order.
        if (q.state == PlayerState::Idle) {
            startPlayer(q);
            q.changed.notify_all();
            q.clockWake.notify_all();
        }
        if (!q.clocked) {
            // No clock drives the player: its time passes at once.
            stepLocked(q);
            continue;
        }
        if (whileFull) {
            lock.unlock();
            whileFull();
            lock.lock();
            if (q.count < kToneQueueCapacity) break;
        }
        waitSlice(q, lock, [&] {
            return q.count < kToneQueueCapacity || q.state == PlayerState::Idle || !q.clocked;
        });
    }
    const int tail = (q.head + q.count) % kToneQueueCapacity;
    q.waiting[static_cast<std::size_t>(tail)] = tone;
    ++q.count;
    if (q.state != PlayerState::Idle) {
        if (!q.clockPlansAhead) return;
        ++q.appended;
        lock.unlock();
        q.clockWake.notify_all();
        return;
    }
    startPlayer(q);
    // The clock woken finds the lock free: it would otherwise wake only to wait for it.
    lock.unlock();
    q.changed.notify_all();
    q.clockWake.notify_all();
}

void stopPlayer(ToneQueue& q) {
    std::lock_guard lock(q.mutex);
    catchUpClockRun(q);
    if (q.state == PlayerState::Sounding) {
        becomeIdle(q);
        ++q.restarts;
        ++q.breakOffs;
        q.changed.notify_all();
        q.clockWake.notify_all();
    }
}

std::uint32_t stepsToNextEdge(ToneQueue& q, bool outputEdges) {
    std::lock_guard lock(q.mutex);
    return stepsToNextEdgeLocked(q, outputEdges);
}

std::uint32_t stepsToNextEdgeLocked(const ToneQueue& q, bool outputEdges) {
    if (q.state == PlayerState::Idle || !q.hasTone) return 1;
    if (outputEdges) return (q.toneLeft > 0 ? q.toneLeft : q.pauseLeft) + 1;
    std::uint32_t steps = q.toneLeft + q.pauseLeft;
    if (q.waiters == 0) {
        for (int i = 0; i < q.count; ++i) {
            const QueuedTone& t =
                q.waiting[static_cast<std::size_t>((q.head + i) % kToneQueueCapacity)];
            steps += std::max<std::uint32_t>(t.length, 1) + t.pause;
        }
    }
    return std::max<std::uint32_t>(steps, 1);
}

std::optional<SpeakerDivisor> stepClockRun(ToneQueue& q, std::uint64_t run, std::uint64_t due) {
    std::lock_guard lock(q.mutex);
    if (q.restarts != run || q.clockSteps >= due) return std::nullopt;
    ++q.clockSteps;
    return stepLocked(q);
}

SpeakerDivisor stepPlayer(ToneQueue& q) {
    std::lock_guard lock(q.mutex);
    return stepLocked(q);
}

std::vector<SpeakerDivisor> advancePlayer(ToneQueue& q, std::uint32_t subTicks) {
    std::vector<SpeakerDivisor> out;
    out.reserve(subTicks);
    std::lock_guard lock(q.mutex);
    for (std::uint32_t i = 0; i < subTicks; ++i) out.push_back(stepLocked(q));
    return out;
}

void waitForIdle(ToneQueue& q, const std::function<bool()>& giveUp) {
    std::unique_lock lock(q.mutex);
    catchUpClockRun(q);
    while (q.clocked && q.state == PlayerState::Sounding) {
        if (giveUp) {
            lock.unlock();
            const bool stop = giveUp();
            lock.lock();
            if (stop) return;
        }
        waitSlice(q, lock, [&] { return !q.clocked || q.state != PlayerState::Sounding; });
    }
}

ToneQueueView viewToneQueue(ToneQueue& q) {
    std::lock_guard lock(q.mutex);
    catchUpClockRun(q);
    ToneQueueView v;
    v.state = q.state;
    v.hasTone = q.hasTone;
    v.sounding = q.sounding;
    v.toneLeft = q.toneLeft;
    v.breakOffs = q.breakOffs;
    for (int i = 0; i < q.count; ++i) {
        v.waiting.push_back(q.waiting[static_cast<std::size_t>((q.head + i) % kToneQueueCapacity)]);
    }
    return v;
}

}  // namespace yagi
