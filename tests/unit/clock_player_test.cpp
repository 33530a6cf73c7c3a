// The monotonic clock that drives the tone player in the program.
#include "console/linux/clock_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>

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
// nothing more: the clock no longer wakes at every edge of the tones to tell it, as it does for
// a speaker that follows. Three tones of 6 sub-ticks each, waited for to the end.
TEST_F(ToneClockPlayer, ASpeakerThatIsGoneIsToldNothingMore) {
    for (const bool gone : {false, true}) {
        ToneQueue& q = toneQueue();
        {
            std::lock_guard lock(q.mutex);
            q.clocked = true;
        }
        int told = 0;
        const SpeakerOutput speaker = [&](SpeakerDivisor, std::chrono::steady_clock::time_point) {
            ++told;
            return !gone;
        };
        std::thread clock([&] { runClockPlayer(q, speaker); });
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
            EXPECT_EQ(told, 1);
        } else {
            EXPECT_GE(told, 4);  // each tone, then off
        }
    }
}

}  // namespace

}  // namespace yagi
