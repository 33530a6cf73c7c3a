// Sound devices that never come back, or fail: the program must go on with the tones' timing,
// end when asked, and end at once on a termination signal or a lost terminal, whatever the sound
// device does. Each device is set up through ALSA's own configuration.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "tests/e2e/yagi_session.h"

namespace yagi {

namespace {

using std::chrono::seconds;

enum class Device {
    FifoNobodyReads,    // the file plugin writes into a FIFO without a reader: its open blocks
    PipeNobodyReads,    // the file plugin pipes into a command that never reads: writes block
    EndlessConfig,      // the configuration is /dev/zero: its reading never ends
    EndlessUserConfig,  // the user's own settings are /dev/zero
    PipeClosed,         // the file plugin pipes into a command that has ended: writes fail
    SilentServer,       // a PulseAudio socket that takes the connection and never answers
};

enum class Ending { Escape, Terminate, HangUp };

struct Case {
    Device device;
    Ending ending;
};

// A temporary folder with the device's ALSA configuration.
struct DeviceSetup {
    std::filesystem::path dir;
    std::string configPath;
    std::optional<std::string> home;
    int server = -1;

    explicit DeviceSetup(Device device) {
        char dirTemplate[] = "/tmp/yagi-stuck-XXXXXX";
        if (mkdtemp(dirTemplate) == nullptr) throw std::runtime_error("mkdtemp");
        dir = dirTemplate;
        const std::string asoundrc = (dir / "asoundrc").string();
        const std::string head = "pcm.!default { type file; slave.pcm \"null\"; format \"raw\"; ";
        switch (device) {
            case Device::FifoNobodyReads:
                mkfifo((dir / "fifo").c_str(), 0600);
                std::ofstream(asoundrc) << head << "file \"" << (dir / "fifo").string() << "\" }\n";
                configPath = "/usr/share/alsa/alsa.conf:" + asoundrc;
                break;
            case Device::PipeNobodyReads:
                // The shell leaves its process id behind before it becomes the sleeper, so that
                // the test can end it.
                std::ofstream(asoundrc) << head << "file \"| echo $$ >" << (dir / "pid").string()
                                        << "; exec sleep 1000\" }\n";
                configPath = "/usr/share/alsa/alsa.conf:" + asoundrc;
                break;
            case Device::EndlessConfig:
                configPath = "/dev/zero";
                break;
            case Device::SilentServer: {
                // Connections are completed by the system and then left unanswered.
                const std::string socketPath = (dir / "socket").string();
                server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
                if (server < 0 ||
                    bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                    listen(server, 16) != 0) {
                    throw std::runtime_error("socket");
                }
                std::ofstream(asoundrc)
                    << "pcm.!default { type pulse; server \"unix:" << socketPath << "\" }\n";
                configPath = "/usr/share/alsa/alsa.conf:" + asoundrc;
                break;
            }
            case Device::PipeClosed:
                std::ofstream(asoundrc) << head << "file \"| true\" }\n";
                configPath = "/usr/share/alsa/alsa.conf:" + asoundrc;
                break;
            case Device::EndlessUserConfig:
                std::filesystem::create_symlink("/dev/zero", dir / ".asoundrc");
                configPath = "/usr/share/alsa/alsa.conf";
                home = dir.string();
                break;
        }
    }
    ~DeviceSetup() {
        if (server >= 0) ::close(server);
        std::ifstream pidFile(dir / "pid");
        pid_t sleeper = -1;
        if (pidFile >> sleeper && sleeper > 1) kill(sleeper, SIGKILL);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Twelve result screens queue 36 tones, more than the queue's 32 places and more sound than a
// pipe holds: the screens come only when the player goes on without the device.
void chirpTwelveTimes(PtySession& t) {
    ASSERT_TRUE(waitForEntry(t)) << t.errText;
    for (int round = 0; round < 12; ++round) {
        t.send("145\r5\r");
        ASSERT_TRUE(waitForResult(t)) << "round " << round;
        if (round == 11) break;
        t.send("n");
        ASSERT_TRUE(waitForEntry(t)) << "round " << round;
    }
}

class SoundDevice : public testing::TestWithParam<Case> {};

TEST_P(SoundDevice, NeverHoldsTheProgram) {
    const Case c = GetParam();
    const DeviceSetup setup(c.device);
    PtyOptions options = yagiOptions();
    options.environment["ALSA_CONFIG_PATH"] = setup.configPath;
    if (setup.home) options.environment["HOME"] = setup.home;
    PtySession t(options);
    chirpTwelveTimes(t);
    switch (c.ending) {
        case Ending::Escape:
            // The end waits for the tones still queued (at most 33, under two seconds).
            t.send("\x1b");
            EXPECT_EQ(exitCodeOf(t.waitForExit(seconds(10))), 0);
            expectRestored(t);
            break;
        case Ending::Terminate:
            t.signal(SIGTERM);
            EXPECT_EQ(exitCodeOf(t.waitForExit(seconds(2))), 128 + SIGTERM);
            expectRestored(t);
            break;
        case Ending::HangUp:
            t.hangUp();
            EXPECT_EQ(exitCodeOf(t.waitForExit(seconds(2))), 128 + SIGHUP);
            break;
    }
    EXPECT_EQ(t.errText, "");
}

std::string caseName(const testing::TestParamInfo<Case>& p) {
    const char* device[] = {"FifoNobodyReads",   "PipeNobodyReads", "EndlessConfig",
                            "EndlessUserConfig", "PipeClosed",      "SilentServer"};
    const char* ending[] = {"Escape", "Terminate", "HangUp"};
    return std::string(device[static_cast<int>(p.param.device)]) + "_" +
           ending[static_cast<int>(p.param.ending)];
}

INSTANTIATE_TEST_SUITE_P(Devices, SoundDevice,
                         testing::Values(Case{Device::FifoNobodyReads, Ending::Escape},
                                         Case{Device::FifoNobodyReads, Ending::Terminate},
                                         Case{Device::FifoNobodyReads, Ending::HangUp},
                                         Case{Device::PipeNobodyReads, Ending::Escape},
                                         Case{Device::PipeNobodyReads, Ending::Terminate},
                                         Case{Device::PipeNobodyReads, Ending::HangUp},
                                         Case{Device::EndlessConfig, Ending::Escape},
                                         Case{Device::EndlessConfig, Ending::Terminate},
                                         Case{Device::EndlessConfig, Ending::HangUp},
                                         Case{Device::EndlessUserConfig, Ending::Escape},
                                         Case{Device::EndlessUserConfig, Ending::Terminate},
                                         Case{Device::EndlessUserConfig, Ending::HangUp},
                                         Case{Device::PipeClosed, Ending::Escape},
                                         Case{Device::PipeClosed, Ending::Terminate},
                                         Case{Device::PipeClosed, Ending::HangUp},
                                         Case{Device::SilentServer, Ending::Escape},
                                         Case{Device::SilentServer, Ending::Terminate},
                                         Case{Device::SilentServer, Ending::HangUp}),
                         caseName);

// A configuration nested so deep (under the size the program reads) that the sound library's
// reading of it recurses beyond its thread's stack: the program dies of the overflow, but gives
// the terminal back first. Should the configuration be refused instead, the program goes on
// silently and ends as usual.
TEST(SoundConfiguration, OneThatOverflowsTheLibrarysStackStillGivesTheTerminalBack) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    char dirTemplate[] = "/tmp/yagi-nested-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::filesystem::path dir = dirTemplate;
    {
        std::ofstream out(dir / "asoundrc");
        for (int i = 0; i < 300000; ++i) out << "a{";
    }
    PtyOptions options = yagiOptions();
    options.environment["ALSA_CONFIG_PATH"] =
        "/usr/share/alsa/alsa.conf:" + (dir / "asoundrc").string();
    PtySession t(options);
    // The sound device is opened with the first screen, the chirp queued with the result screen.
    t.waitUntil([&] { return t.exited() || t.rowText(5, 11, 34) == "BETRIEBSFREQUENZ IN MHZ "; });
    if (!t.exited()) t.send("145\r5\r");
    if (!t.exited() &&
        t.waitUntil([&] { return t.exited() || t.rowText(22, 2, 21) == "    Neuberechnung N "; }) &&
        !t.exited()) {
        pumpFor(t, 500);
        t.send("\x1b");
    }
    ASSERT_TRUE(t.waitForExit(seconds(10)).has_value());
    if (WIFSIGNALED(*t.status)) {
        EXPECT_EQ(WTERMSIG(*t.status), SIGSEGV);
    } else {
        EXPECT_EQ(exitCodeOf(t.status), 0);
    }
    expectRestored(t);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// A sound device whose library reports its failure on standard error, as JACK's does without a
// JACK server: with standard error the terminal, none of it lands on the program's screen.
TEST(SoundLibraryMessages, NeverLandOnTheScreen) {
    char dirTemplate[] = "/tmp/yagi-jack-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::filesystem::path dir = dirTemplate;
    std::ofstream(dir / "asoundrc") << "pcm.!default { type jack; playback_ports { 0 a 1 b } }\n";
    PtyOptions options = yagiOptions();
    options.environment["ALSA_CONFIG_PATH"] =
        "/usr/share/alsa/alsa.conf:" + (dir / "asoundrc").string();
    options.standardErrorOnTerminal = true;
    PtySession t(options);
    ASSERT_TRUE(waitForEntry(t));
    t.send("145\r5\r");
    ASSERT_TRUE(waitForResult(t));
    pumpFor(t, 500);
    EXPECT_EQ(compareWithFixture(t, "result_145mhz_5"), "");
    t.send("\x1b");
    EXPECT_EQ(exitCodeOf(t.waitForExit()), 0);
    expectRestored(t);
    EXPECT_EQ(t.raw.find("server"), std::string::npos) << "the library's messages were shown";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace

}  // namespace yagi
