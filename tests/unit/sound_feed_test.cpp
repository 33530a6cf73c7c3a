// The sound process's feed: the program's plans of the speaker's changes, each with its moment on
// the program's clock, become the square wave on the device: the first tone is the run's first
// sample, every tone at its exact length when it was planned before it is due, and a change that
// comes after its samples were made sounds at once.
#include "console/linux/sound_feed.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <span>
#include <thread>
#include <utility>
#include <vector>

namespace yagi {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::uint32_t kRate = 48000;

struct Recorder : AudioOutput {
    std::mutex mutex;
    std::vector<std::int16_t> samples;
    int drains = 0;
    std::uint32_t sampleRate() const override { return kRate; }
    std::size_t periodFrames() const override { return 480; }
    std::size_t bufferFrames() const override { return 1440; }
    bool write(std::span<const std::int16_t> x) override {
        std::lock_guard lock(mutex);
        samples.insert(samples.end(), x.begin(), x.end());
        return true;
    }
    void drain() override {
        std::lock_guard lock(mutex);
        ++drains;
    }
    void drop() override {}
};

struct Tone {
    SpeakerDivisor divisor;
    long lengthSamples;
};

// The tones in the samples, told apart by their half periods (the square wave's runs of one
// sign); silence (zero samples) ends a tone.
std::vector<Tone> tonesIn(const std::vector<std::int16_t>& s,
                          const std::vector<SpeakerDivisor>& known) {
    std::vector<Tone> tones;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < s.size() && s[j] != 0 && (s[j] > 0) == (s[i] > 0)) ++j;
        const double halfPeriod = static_cast<double>(j - i);
        SpeakerDivisor best = 0;
        double bestError = 1e9;
        for (const SpeakerDivisor d : known) {
            const double expected = kRate * (d / 2.0) / kTimerClockHz;
            if (std::abs(expected - halfPeriod) < bestError) {
                bestError = std::abs(expected - halfPeriod);
                best = d;
            }
        }
        if (!tones.empty() && tones.back().divisor == best) {
            tones.back().lengthSamples += static_cast<long>(j - i);
        } else {
            tones.push_back({best, static_cast<long>(j - i)});
        }
        i = j;
    }
    // A half period cut short by a change may look like another pitch: a piece shorter than a
    // whole period belongs to the tone after it.
    std::vector<Tone> merged;
    long carried = 0;
    for (const Tone& t : tones) {
        if (t.lengthSamples < 2 * 26) {
            carried += t.lengthSamples;
            continue;
        }
        merged.push_back({t.divisor, t.lengthSamples + carried});
        carried = 0;
    }
    return merged;
}

// A change that reaches the feed before the sub-tick it names is made, however early, is placed
// on it: the changes are sent all at once ahead of their moments. Late ones are sent at least
// that late after their moments (a busy machine only makes them later).
struct LateCase {
    const char* name;
    milliseconds late;  // 0: every change sent ahead; else how late each one after the first
    bool lengthsExact;  // every tone keeps its length
};

class SoundFeed : public testing::TestWithParam<LateCase> {};

// The greeting's three tones of 32 sub-ticks each, one change a packet.
TEST_P(SoundFeed, TonesKeepTheirLengthsWhenToldAhead) {
    const LateCase c = GetParam();
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets), 0);
    Recorder device;
    std::thread feed([&] { runSoundFeed(sockets[1], device); });
    const std::vector<SpeakerDivisor> divisors = {1704, 1491, 1325};
    const auto subTicks = [](int n) {
        return std::chrono::nanoseconds(static_cast<std::int64_t>(n * kSubTickNanoseconds));
    };
    const Clock::time_point start = Clock::now();
    for (std::size_t k = 0; k <= divisors.size(); ++k) {
        const Clock::time_point at = start + subTicks(32 * static_cast<int>(k));
        if (k > 0 && c.late.count() > 0) std::this_thread::sleep_until(at + c.late);
        SpeakerChange change;
        change.atNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
        change.divisor = k < divisors.size() ? divisors[k] : kSpeakerOff;
        ASSERT_EQ(send(sockets[0], &change, sizeof change, 0), static_cast<ssize_t>(sizeof change));
    }
    ::close(sockets[0]);
    feed.join();
    ::close(sockets[1]);
    // One run of sound, fed in whole periods up to the period in which the speaker went off, and
    // then the device rests.
    EXPECT_EQ(device.drains, 1);
    EXPECT_EQ(device.samples.size() % device.periodFrames(), 0u);
    std::size_t heard = device.samples.size();
    while (heard > 0 && device.samples[heard - 1] == 0) --heard;
    EXPECT_LT(device.samples.size() - heard, 2 * device.periodFrames());
    const std::vector<Tone> tones = tonesIn(device.samples, divisors);
    ASSERT_EQ(tones.size(), 3u);
    const auto tick =
        static_cast<double>(32 * kSubTickNanoseconds * kRate / 1e9);  // 2636.6 samples
    // A tone is told by its half periods, and a run of one sign may go on across the change to
    // the next tone: each length is exact to within one sub-tick, as the player's are.
    const auto subTick = static_cast<double>(kSubTickNanoseconds * kRate / 1e9);
    for (std::size_t k = 0; k < tones.size(); ++k) {
        EXPECT_EQ(tones[k].divisor, divisors[k]);
        if (c.lengthsExact) {
            EXPECT_NEAR(static_cast<double>(tones[k].lengthSamples), tick, subTick) << k;
        } else if (k == 0) {
            // Told after its samples were made: the first tone lasts until the late change
            // sounds, at once (with the device's buffer still to play before it).
            const double longer = kRate * std::chrono::duration<double>(c.late).count();
            EXPECT_GT(static_cast<double>(tones[k].lengthSamples), tick + longer / 2) << k;
        }
        // The later tones begin and end as late as their changes come (however late a busy
        // machine sends them): they come in order, at their pitches.
    }
}

INSTANTIATE_TEST_SUITE_P(Lateness, SoundFeed,
                         testing::Values(LateCase{"Ahead", milliseconds(0), true},
                                         LateCase{"AfterItsSamplesWereMade", milliseconds(120),
                                                  false}),
                         [](const auto& p) { return std::string(p.param.name); });

// How the plans of a run reach the feed. Every packet is in the socket before the feed reads
// the first, as when the device is still being opened or the feed's wake-up is slow: what the
// feed makes of them does not depend on when it runs.
struct StartCase {
    const char* name;
    // Each packet: the changes as (divisor, sub-ticks after the run's first moment).
    std::vector<std::vector<std::pair<SpeakerDivisor, int>>> packets;
    milliseconds firstMomentAgo;  // how long before the feed starts the first moment lies
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundFeedStart : public testing::TestWithParam<StartCase> {};

// The first tone is the run's first sample: no silence goes to the device before it (the chirp
// begins as soon as the device plays what it is given), and the three tones follow each other at
// their lengths, with no silence between them.
TEST_P(SoundFeedStart, TheFirstToneIsTheRunsFirstSample) {
    const StartCase c = GetParam();
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets), 0);
    const Clock::time_point first = Clock::now() - c.firstMomentAgo;
    for (const auto& packet : c.packets) {
        std::vector<SpeakerChange> plan;
        for (const auto& [divisor, subTicks] : packet) {
            SpeakerChange change;
            change.atNs =
                std::chrono::duration_cast<std::chrono::nanoseconds>(first.time_since_epoch())
                    .count() +
                static_cast<std::int64_t>(subTicks * kSubTickNanoseconds);
            change.divisor = divisor;
            plan.push_back(change);
        }
        const auto bytes = static_cast<ssize_t>(plan.size() * sizeof plan[0]);
        ASSERT_EQ(send(sockets[0], plan.data(), static_cast<std::size_t>(bytes), 0), bytes);
    }
    ::close(sockets[0]);
    Recorder device;
    std::thread feed([&] { runSoundFeed(sockets[1], device); });
    feed.join();
    ::close(sockets[1]);
    EXPECT_EQ(device.drains, 1);
    std::size_t silentBefore = 0;
    while (silentBefore < device.samples.size() && device.samples[silentBefore] == 0) {
        ++silentBefore;
    }
    EXPECT_EQ(silentBefore, 0u);
    std::size_t heard = device.samples.size();
    while (heard > 0 && device.samples[heard - 1] == 0) --heard;
    const auto subTick = static_cast<double>(kSubTickNanoseconds * kRate / 1e9);
    // The last sound ends 96 sub-ticks after the first (its last half period may fall short).
    EXPECT_NEAR(static_cast<double>(heard), 96 * subTick, subTick);
    std::size_t silentInside = 0;
    for (std::size_t i = 0; i < heard; ++i) silentInside += device.samples[i] == 0 ? 1 : 0;
    EXPECT_EQ(silentInside, 0u);
    const std::vector<SpeakerDivisor> divisors = {1704, 1491, 1325};
    const std::vector<Tone> tones = tonesIn(device.samples, divisors);
    ASSERT_EQ(tones.size(), 3u);
    for (std::size_t k = 0; k < tones.size(); ++k) {
        EXPECT_EQ(tones[k].divisor, divisors[k]);
        EXPECT_NEAR(static_cast<double>(tones[k].lengthSamples), 32 * subTick, subTick) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plans, SoundFeedStart,
    testing::Values(
        // The whole chirp planned at its first moment, as the clock tells it with the three
        // tones queued.
        StartCase{
            "OnePlan", {{{1704, 0}, {1491, 32}, {1325, 64}, {kSpeakerOff, 96}}}, milliseconds(0)},
        // One change a packet, each ahead of its moment.
        StartCase{"OneChangeAPacket",
                  {{{1704, 0}}, {{1491, 32}}, {{1325, 64}}, {{kSpeakerOff, 96}}},
                  milliseconds(0)},
        // The first tone alone, then the plan again from its start with the two tones appended
        // after it: the end planned for the first tone gives way.
        StartCase{"TonesAppendedToThePlan",
                  {{{1704, 0}, {kSpeakerOff, 32}},
                   {{1704, 0}, {1491, 32}, {1325, 64}, {kSpeakerOff, 96}}},
                  milliseconds(0)},
        // The run's first moment long past when the feed gets to it (its device was being
        // opened): the whole run is heard later, from its start.
        StartCase{"ReadLate",
                  {{{1704, 0}, {1491, 32}, {1325, 64}, {kSpeakerOff, 96}}},
                  milliseconds(80)}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace

}  // namespace yagi
