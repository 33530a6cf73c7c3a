// The sound process (yagi-sound) under attack: killed, crashed or stopped at any moment of a run,
// or told by its configuration to start commands and write to the terminal. The program goes on
// with its screens, ends as usual, and leaves nothing of the sound process behind.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/e2e/yagi_session.h"

namespace yagi {

namespace {

using std::chrono::seconds;

bool alive(pid_t pid) {
    std::string stat;
    std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/stat"), stat);
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && stat[close + 2] != 'Z';
}

// Waits for a process (not necessarily a child) to end, on a descriptor of it that becomes
// readable when it does; true when it has ended within the limit.
bool endsWithin(pid_t pid, std::chrono::milliseconds limit) {
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return errno == ESRCH;  // gone already
    pollfd p{fd, POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(limit.count()));
    close(fd);
    return r == 1;
}

// A folder with the user's own ALSA settings, read after the standard configuration.
struct Settings {
    std::filesystem::path dir;
    explicit Settings(const std::string& text) {
        char dirTemplate[] = "/tmp/yagi-sound-process-XXXXXX";
        if (mkdtemp(dirTemplate) == nullptr) throw std::runtime_error("mkdtemp");
        dir = dirTemplate;
        std::ofstream(dir / "asoundrc") << text;
    }
    ~Settings() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    PtyOptions options() const {
        PtyOptions o = yagiOptions();
        o.environment["ALSA_CONFIG_PATH"] =
            "/usr/share/alsa/alsa.conf:" + (dir / "asoundrc").string();
        return o;
    }
};

// A device that takes the samples and throws them away, at the pace of real time.
const char* const kNullDevice = "pcm.!default { type null }\n";

enum class Moment { BeforeTheResult, WithTheResult, WhileTheTonesSound, AfterTheTones, AtTheEnd };

struct Attack {
    int signal;
    Moment moment;
};

void PrintTo(const Attack& a, std::ostream* os) {
    *os << strsignal(a.signal) << " " << static_cast<int>(a.moment);
}

class SoundProcessAttacked : public testing::TestWithParam<Attack> {};

// Killed, crashed or stopped (a process that hangs) at each moment of a run: the screens stay
// as they are, the end comes as usual and nothing of the sound process is left.
TEST_P(SoundProcessAttacked, TheProgramGoesOnAndEndsAsUsual) {
    const Attack a = GetParam();
    const Settings settings(kNullDevice);
    PtySession t(settings.options());
    ASSERT_TRUE(waitForEntry(t)) << t.errText;
    // The first screen's wait starts the sound process.
    std::vector<pid_t> sound;
    ASSERT_TRUE(t.waitUntil(
        [&] {
            sound = childrenNamed(t.pid, "yagi-sound");
            if (sound.empty()) t.pump(10);
            return !sound.empty();
        },
        seconds(20)));
    const auto attack = [&] {
        for (const pid_t p : sound) kill(p, a.signal);
    };
    if (a.moment == Moment::BeforeTheResult) attack();
    t.send("145\r5\r");
    if (a.moment == Moment::WithTheResult) attack();
    ASSERT_TRUE(waitForResult(t)) << screenPicture(t);
    if (a.moment == Moment::WhileTheTonesSound) attack();
    pumpFor(t, 400);
    if (a.moment == Moment::AfterTheTones) attack();
    EXPECT_EQ(compareWithFixture(t, "result_145mhz_5"), "");
    // Another design, whose tones find the process as the attack left it.
    t.send("n");
    ASSERT_TRUE(waitForEntry(t));
    t.send("145\r5\r");
    ASSERT_TRUE(waitForResult(t));
    EXPECT_EQ(compareWithFixture(t, "result_145mhz_5"), "");
    t.send("\x1b");
    if (a.moment == Moment::AtTheEnd) attack();
    EXPECT_EQ(exitCodeOf(t.waitForExit(seconds(20))), 0);
    expectRestored(t);
    EXPECT_EQ(t.errText, "");
    for (const pid_t p : sound) EXPECT_FALSE(alive(p)) << "sound process " << p << " left";
}

std::vector<Attack> everyAttack() {
    std::vector<Attack> all;
    for (const int sig : {SIGKILL, SIGSEGV, SIGSTOP, SIGTERM}) {
        for (const Moment m :
             {Moment::BeforeTheResult, Moment::WithTheResult, Moment::WhileTheTonesSound,
              Moment::AfterTheTones, Moment::AtTheEnd}) {
            all.push_back({sig, m});
        }
    }
    return all;
}

std::string attackName(const testing::TestParamInfo<Attack>& p) {
    const char* moments[] = {"BeforeTheResult", "WithTheResult", "WhileTheTonesSound",
                             "AfterTheTones", "AtTheEnd"};
    return std::string(sigabbrev_np(p.param.signal)) + "_" +
           moments[static_cast<int>(p.param.moment)];
}

INSTANTIATE_TEST_SUITE_P(EveryMoment, SoundProcessAttacked, testing::ValuesIn(everyAttack()),
                         attackName);

// A configuration that pipes the sound into a command that starts more commands of its own and
// never reads: they all end with the program.
TEST(SoundProcessCommands, EndWithTheProgram) {
    Settings settings("");
    const std::string pids = (settings.dir / "pids").string();
    std::ofstream(settings.dir / "asoundrc")
        << "pcm.!default { type file; slave.pcm \"null\"; format \"raw\"; file \"| sleep 1000 & "
           "echo $! >>"
        << pids << "; echo $$ >>" << pids << "; exec sleep 1000\" }\n";
    PtySession t(settings.options());
    ASSERT_TRUE(waitForEntry(t)) << t.errText;
    t.send("145\r5\r");
    ASSERT_TRUE(waitForResult(t));
    std::vector<pid_t> started;
    ASSERT_TRUE(t.waitUntil(
        [&] {
            started.clear();
            std::ifstream in(pids);
            for (pid_t p; in >> p;) started.push_back(p);
            if (started.size() < 2) t.pump(10);
            return started.size() >= 2;
        },
        seconds(20)));
    for (const pid_t p : started) EXPECT_TRUE(alive(p)) << p;
    t.send("\x1b");
    EXPECT_EQ(exitCodeOf(t.waitForExit(seconds(10))), 0);
    expectRestored(t);
    // The session has nothing more to read once the program has ended: each command's end is
    // waited for on the command itself.
    for (const pid_t p : started)
        EXPECT_TRUE(endsWithin(p, seconds(10))) << "command " << p << " left";
}

// A configuration whose file plugin writes the sound to the given file: a terminal of the
// session's, named as the library would find it.
std::string fileDevice(const std::string& file) {
    return "pcm.!default { type file; slave.pcm \"null\"; format \"raw\"; file \"" + file +
           "\" }\n";
}

// The road to the result screen and the end with a terminal named as the sound's file: no
// sample may reach the screen, which stays the result screen cell for cell.
void expectNothingOnTheScreen(PtySession& t) {
    ASSERT_TRUE(waitForEntry(t)) << t.errText;
    t.send("145\r5\r");
    ASSERT_TRUE(waitForResult(t));
    pumpFor(t, 500);
    EXPECT_EQ(compareWithFixture(t, "result_145mhz_5"), "");
    t.send("\x1b");
    EXPECT_EQ(exitCodeOf(t.waitForExit(seconds(10))), 0);
    expectRestored(t);
    EXPECT_EQ(t.errText, "");
}

// The controlling terminal: the sound process has none.
TEST(SoundProcessTerminal, GetsNothingOnTheScreen) {
    const Settings settings(fileDevice("/dev/tty"));
    PtySession t(settings.options());
    expectNothingOnTheScreen(t);
}

// The terminal's own device file by its path: the sound process finds the terminal among its
// open files once the device is set up, and sounds nothing.
TEST(SoundProcessTerminal, NamedByItsPathGetsNothingOnTheScreen) {
    const Settings settings(kNullDevice);
    PtySession t(settings.options());
    // The configuration is read when the sound process starts, after the first screen; the
    // terminal's name is known once the session is open.
    std::ofstream(settings.dir / "asoundrc") << fileDevice(ptsname(t.master));
    expectNothingOnTheScreen(t);
}

}  // namespace

}  // namespace yagi
