// The greeting chirp of the real program, recorded through ALSA's file plugin into a WAV file:
// three tones of 700, 800 and 900 Hz, one clock tick each, back to back, from the first sample.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/yagi_session.h"

namespace yagi {

namespace {

struct Wav {
    std::uint32_t rate = 0;
    std::vector<std::int16_t> samples;  // mono
};

template <typename T>
T readLe(const std::vector<char>& bytes, std::size_t at) {
    T value{};
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

Wav readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    Wav wav;
    std::size_t at = 12;  // after "RIFF", size, "WAVE"
    while (at + 8 <= bytes.size()) {
        const std::string id(bytes.data() + at, 4);
        const auto size = readLe<std::uint32_t>(bytes, at + 4);
        if (id == "fmt ") {
            EXPECT_EQ(readLe<std::uint16_t>(bytes, at + 10), 1) << "mono";
            EXPECT_EQ(readLe<std::uint16_t>(bytes, at + 22), 16) << "16-bit";
            wav.rate = readLe<std::uint32_t>(bytes, at + 12);
        } else if (id == "data") {
            const std::size_t n = std::min<std::size_t>(size, bytes.size() - at - 8) / 2;
            wav.samples.resize(n);
            std::memcpy(wav.samples.data(), bytes.data() + at + 8, n * 2);
        }
        at += 8 + size;
    }
    return wav;
}

// A run of sound between silences, with the pitch measured from its sign changes.
struct Tone {
    std::size_t start, length;
    double hz;
};

// Splits the sound into tones where the length of the half periods changes, measuring each
// tone's pitch over its inner half periods (the outer ones may be cut by a tone change).
std::vector<Tone> tonesOf(const Wav& wav) {
    std::vector<std::size_t> flips;  // where the square wave changes sign
    for (std::size_t i = 1; i < wav.samples.size(); ++i) {
        if ((wav.samples[i - 1] > 0) != (wav.samples[i] > 0)) flips.push_back(i);
    }
    std::vector<Tone> tones;
    auto close = [&](std::size_t a, std::size_t b) {  // half periods a .. b-1
        if (b - a < 8) return;
        const double span = static_cast<double>(flips[b - 1] - flips[a + 1]);
        tones.push_back({flips[a], flips[b] - flips[a],
                         wav.rate * static_cast<double>(b - a - 2) / (2 * span)});
    };
    // A tone ends where a half period differs by more than two samples from the mean of the
    // tone's half periods so far (its first one left out, which a change may have cut short):
    // compared with the one before alone, a cut half period between two near pitches (30 and
    // 26.7 samples) would hide the change.
    std::size_t first = 0;
    double sum = 0;
    int count = 0;
    for (std::size_t k = 1; k + 1 < flips.size(); ++k) {
        const auto after = static_cast<double>(flips[k + 1] - flips[k]);
        if (count > 0 && std::abs(after - sum / count) > 2) {
            close(first, k);
            first = k;
            sum = 0;
            count = 0;
            continue;  // the new tone's first half period
        }
        sum += after;
        ++count;
    }
    if (!flips.empty()) close(first, flips.size() - 1);
    return tones;
}

TEST(Sound, GreetingReachesTheAudioDeviceAsThreeRisingTones) {
    char dirTemplate[] = "/tmp/yagi-sound-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::filesystem::path dir = dirTemplate;
    const std::string wavPath = (dir / "out.wav").string();
    std::ofstream(dir / "asoundrc") << "pcm.!default { type file; slave.pcm \"null\"; file \""
                                    << wavPath << "\"; format \"wav\" }\n";
    PtyOptions options = yagiOptions();
    options.environment["ALSA_CONFIG_PATH"] =
        "/usr/share/alsa/alsa.conf:" + (dir / "asoundrc").string();
    {
        PtySession t(options);
        ASSERT_TRUE(waitForEntry(t)) << t.errText;
        t.send("145\r5\r");
        ASSERT_TRUE(waitForResult(t));
        t.send("\x1b");
        EXPECT_EQ(exitCodeOf(t.waitForExit()), 0);
    }
    const Wav wav = readWav(wavPath);
    std::filesystem::remove_all(dir);
    ASSERT_GT(wav.rate, 0u) << "no WAV file written";
    // The chirp begins with the first sample the device gets: no silence is written ahead of it,
    // so it is heard as soon as the device plays what it is given.
    std::size_t silentBefore = 0;
    while (silentBefore < wav.samples.size() && wav.samples[silentBefore] == 0) ++silentBefore;
    EXPECT_EQ(silentBefore, 0u);
    const std::vector<Tone> tones = tonesOf(wav);
    ASSERT_EQ(tones.size(), 3u);
    const double expectedHz[] = {1193182.0 / 1704, 1193182.0 / 1491, 1193182.0 / 1325};
    const double tickSamples = 65536.0 / 1193182.0 * wav.rate;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(tones[i].hz, expectedHz[i], expectedHz[i] * 0.01) << "tone " << i;
        // Measured between the first and last sign change: at most one period short of a tick.
        EXPECT_NEAR(static_cast<double>(tones[i].length), tickSamples, wav.rate / expectedHz[i] + 2)
            << "tone " << i;
    }
    // No gap: each tone begins where the one before ended, within one period.
    for (std::size_t i = 1; i < 3; ++i) {
        const double gap = static_cast<double>(tones[i].start) -
                           static_cast<double>(tones[i - 1].start + tones[i - 1].length);
        EXPECT_LT(std::abs(gap), wav.rate / expectedHz[i - 1] + 2) << "before tone " << i;
    }
}

}  // namespace

}  // namespace yagi
