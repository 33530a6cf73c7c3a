// The monotonic clock that drives the tone player in the program.
#include "console/linux/clock_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "console/tones.h"
#include "tests/unit/test_support.h"

namespace yagi {

namespace {

struct ToneClockPlayer : testing::Test, ConsoleFixture {
    ~ToneClockPlayer() override {
        std::lock_guard lock(toneQueue().mutex);
        toneQueue().stopRequested = false;
    }
    static void requestStop() {
        std::lock_guard lock(toneQueue().mutex);
        toneQueue().stopRequested = true;
        toneQueue().changed.notify_all();
        toneQueue().clockWake.notify_all();
    }
};

// Without a speaker and with nobody waiting, the monotonic clock sleeps to the last queued
// tone's end; a tone appended to the full queue waits, and its wait wakes the clock, which then
// lets the first tone leave at its end: the tone goes in while the queue still plays (about 0.1 s
// after the start, not after the 3.3 s of all the tones).
TEST_F(ToneClockPlayer, AWaitOnAFullQueueWakesTheClockSleepingToTheEnd) {
    ToneQueue& q = toneQueue();
    {
        std::lock_guard lock(q.mutex);
        q.clocked = true;
    }
    const QueuedTone tenth{1000, 60, 0};  // 60 sub-ticks: 0.103 s
    for (int i = 0; i < kToneQueueCapacity; ++i) appendTone(q, tenth, nullptr);
    std::thread clock([&] { runClockPlayer(q, nullptr); });
    // The clock takes the first tone at its start, then sleeps to the end of all of them.
    for (int i = 0; i < 5000 && !viewToneQueue(q).hasTone; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (viewToneQueue(q).waiting.size() < static_cast<std::size_t>(kToneQueueCapacity)) {
        appendTone(q, tenth, nullptr);
    }
    appendTone(q, QueuedTone{2000, 60, 0}, nullptr);
    const ToneQueueView v = viewToneQueue(q);
    EXPECT_EQ(v.state, PlayerState::Sounding);
    EXPECT_GE(v.waiting.size(), static_cast<std::size_t>(kToneQueueCapacity / 2));
    EXPECT_EQ(v.waiting.back().divisor, 2000);
    requestStop();
    clock.join();
    clearToneQueue(q);
    std::lock_guard lock(q.mutex);
    q.clocked = false;
}

// A speaker that is gone (a sound process given up: without a device it ends at once) is told
// nothing more, whether it is told each change or the plan ahead: the clock no longer wakes at
// every edge of the tones to tell it, as it does for a speaker that follows. Three tones of 6
// sub-ticks each, waited for to the end.
TEST_F(ToneClockPlayer, ASpeakerThatIsGoneIsToldNothingMore) {
    for (const bool planned : {false, true}) {
        for (const bool gone : {false, true}) {
            ToneQueue& q = toneQueue();
            {
                std::lock_guard lock(q.mutex);
                q.clocked = true;
            }
            std::atomic<int> told = 0;
            const auto tell = [&] {
                ++told;
                return !gone;
            };
            std::thread clock([&] {
                if (planned) {
                    runClockPlayerWithPlan(q,
                                           [&](std::span<const PlannedChange>) { return tell(); });
                } else {
                    runClockPlayer(q, [&](SpeakerDivisor, std::chrono::steady_clock::time_point) {
                        return tell();
                    });
                }
            });
            for (const std::uint16_t d :
                 {std::uint16_t{1000}, std::uint16_t{2000}, std::uint16_t{3000}}) {
                appendTone(q, QueuedTone{d, 6, 0}, nullptr);
            }
            waitForIdle(q, [] { return false; });
            requestStop();
            clock.join();
            clearToneQueue(q);
            {
                std::lock_guard lock(q.mutex);
                q.clocked = false;
                q.stopRequested = false;
            }
            if (gone) {
                EXPECT_EQ(told, 1) << (planned ? "planned" : "each change");
            } else {
                EXPECT_GE(told, 4) << (planned ? "planned" : "each change");  // each tone, off
            }
        }
    }
}

// Without a speaker and with nobody waiting, the clock sleeps past the end of the tones instead
// of waking for it: whoever looks at the player next brings it up to now and sees it idle, and a
// wait or a new tone wakes the clock again.
TEST_F(ToneClockPlayer, NobodyWatchingTheClockSleepsPastTheEnd) {
    ToneQueue& q = toneQueue();
    {
        std::lock_guard lock(q.mutex);
        q.clocked = true;
    }
    std::thread clock([&] { runClockPlayer(q, nullptr); });
    constexpr std::uint32_t kLength = 6;
    for (int i = 0; i < 3; ++i) appendTone(q, QueuedTone{1000, kLength, 0}, nullptr);
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (viewToneQueue(q).state != PlayerState::Idle &&
           std::chrono::steady_clock::now() < guard) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(viewToneQueue(q).state, PlayerState::Idle);
    // As long again as the tones took: a clock that woke at their end has left its run by now.
    std::this_thread::sleep_for(
        std::chrono::nanoseconds(static_cast<std::int64_t>(3 * kLength * kSubTickNanoseconds)));
    {
        std::lock_guard lock(q.mutex);
        EXPECT_TRUE(q.clockOrigin.has_value()) << "the clock woke at the end of the tones";
    }
    appendTone(q, QueuedTone{2000, kLength, 0}, nullptr);
    EXPECT_EQ(viewToneQueue(q).state, PlayerState::Sounding);
    waitForIdle(q, [] { return false; });
    EXPECT_EQ(viewToneQueue(q).state, PlayerState::Idle);
    requestStop();
    clock.join();
    clearToneQueue(q);
    std::lock_guard lock(q.mutex);
    q.clocked = false;
}

// What a clock that plans ahead tells its speaker, as it tells it.
struct PlanRecorder {
    std::mutex mutex;
    std::condition_variable told;
    std::vector<std::vector<PlannedChange>> plans;
    std::vector<SpeakerDivisor> soundingWhenTold;  // the player's tone at each plan
    // Waits (bounded only by a hang guard) for a plan that satisfies done; its index.
    template <typename Done>
    std::size_t waitFor(Done done) {
        std::unique_lock lock(mutex);
        std::size_t found = 0;
        told.wait_for(lock, std::chrono::seconds(60), [&] {
            for (found = 0; found < plans.size(); ++found) {
                if (done(plans[found])) return true;
            }
            return false;
        });
        return found;
    }
};

long subTicksBetween(const PlannedChange& from, const PlannedChange& to) {
    const auto ns = std::chrono::duration<long double, std::nano>(to.at - from.at).count();
    return std::lround(ns / kSubTickNanoseconds);
}

// Tones appended to the sounding player reach the speaker's plan while the first still sounds
// (the append wakes the clock; it would otherwise sleep to the first tone's end), each at its
// sub-tick, back to back, then off; a zero duration tells off alone.
TEST_F(ToneClockPlayer, AppendedTonesAreToldAheadOfTheirMoments) {
    ToneQueue& q = toneQueue();
    {
        std::lock_guard lock(q.mutex);
        q.clocked = true;
    }
    PlanRecorder r;
    std::thread clock([&] {
        runClockPlayerWithPlan(q, [&](std::span<const PlannedChange> plan) {
            const SpeakerDivisor sounding = viewToneQueue(q).sounding.divisor;
            std::lock_guard lock(r.mutex);
            r.plans.emplace_back(plan.begin(), plan.end());
            r.soundingWhenTold.push_back(sounding);
            r.told.notify_all();
            return true;
        });
    });
    // A first tone of half an hour: whatever the machine's speed, the others are appended while
    // it sounds.
    constexpr std::uint32_t kLong = 1'000'000;
    appendTone(q, QueuedTone{1704, kLong, 0}, nullptr);
    const std::size_t first =
        r.waitFor([](const auto& plan) { return !plan.empty() && plan[0].divisor == 1704; });
    appendTone(q, QueuedTone{1491, 32, 0}, nullptr);
    appendTone(q, QueuedTone{1325, 32, 0}, nullptr);
    const std::size_t all = r.waitFor([](const auto& plan) { return plan.size() == 4; });
    {
        std::lock_guard lock(r.mutex);
        ASSERT_LT(first, r.plans.size());
        ASSERT_LT(all, r.plans.size());
        EXPECT_EQ(r.plans[first].size(), 2u) << "the first tone, then off";
        EXPECT_EQ(r.soundingWhenTold[all], 1704);
        const std::vector<PlannedChange>& p = r.plans[all];
        const PlannedChange& start = r.plans[first][0];
        const SpeakerDivisor divisors[] = {1704, 1491, 1325, kSpeakerOff};
        const long at[] = {0, kLong, kLong + 32, kLong + 64};
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(p[k].divisor, divisors[k]) << k;
            // Told from the last step taken: the first change is the first tone, from then on.
            if (k > 0) {
                EXPECT_EQ(subTicksBetween(start, p[k]), at[k]) << k;
            }
        }
        r.plans.clear();
    }
    stopPlayer(q);  // a zero duration
    const std::size_t off = r.waitFor(
        [](const auto& plan) { return plan.size() == 1 && plan[0].divisor == kSpeakerOff; });
    {
        std::lock_guard lock(r.mutex);
        EXPECT_LT(off, r.plans.size());
    }
    requestStop();
    clock.join();
    clearToneQueue(q);
    std::lock_guard lock(q.mutex);
    q.clocked = false;
}

}  // namespace

}  // namespace yagi
