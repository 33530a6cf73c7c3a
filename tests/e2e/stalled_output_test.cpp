// A terminal that stops reading the program's output (a stalled link): a termination signal
// still ends the program at once; and on a non-blocking descriptor nothing of the output is
// lost while it backs up.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "tests/e2e/yagi_session.h"

namespace yagi {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Resizes make the program repaint its whole screen each time; with nobody reading, the
// output backs up far beyond what the terminal holds.
void repaintUnread(PtySession& t, int times) {
    for (int i = 0; i < times; ++i) {
        t.resize(i % 2 == 0 ? 30 : 25, i % 2 == 0 ? 100 : 80);
        std::this_thread::sleep_for(milliseconds(2));
    }
    t.resize(25, 80);
}

// Waits for the program's end without reading what it writes.
bool endsUnread(PtySession& t, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (t.exited()) return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return t.exited();
}

class StalledOutput : public testing::TestWithParam<int> {};

TEST_P(StalledOutput, ATerminationSignalEndsTheProgramAtOnce) {
    PtySession t(yagiOptions());
    ASSERT_TRUE(waitForEntry(t)) << t.errText;
    t.send("145\r5\r");
    ASSERT_TRUE(waitForResult(t));
    pumpFor(t, 250);
    repaintUnread(t, 200);
    t.signal(GetParam());
    EXPECT_TRUE(endsUnread(t, seconds(2))) << "still running while its output is not read";
    EXPECT_EQ(exitCodeOf(t.status), 128 + GetParam());
    EXPECT_TRUE(sameLineSettings(t.currentTermios(), t.initialTermios));
}

// A signal that ends the program by itself: the settings are given back, and the program dies
// of it, without waiting for the terminal to read.
TEST_P(StalledOutput, AFatalSignalEndsTheProgramAtOnce) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    for (const int sig : {SIGUSR1, SIGSEGV}) {
        SCOPED_TRACE(sig);
        PtySession t(yagiOptions());
        ASSERT_TRUE(waitForEntry(t)) << t.errText;
        t.send("145\r5\r");
        ASSERT_TRUE(waitForResult(t));
        pumpFor(t, 250);
        repaintUnread(t, 200);
        // Termination asked for first (SIGTERM or SIGHUP), or not at all.
        if (GetParam() == SIGHUP) t.signal(SIGHUP);
        t.signal(sig);
        EXPECT_TRUE(endsUnread(t, seconds(2))) << "still running while its output is not read";
        ASSERT_TRUE(t.status.has_value());
        if (GetParam() != SIGHUP) {
            ASSERT_TRUE(WIFSIGNALED(*t.status));
            EXPECT_EQ(WTERMSIG(*t.status), sig);
        }
        EXPECT_TRUE(sameLineSettings(t.currentTermios(), t.initialTermios));
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, StalledOutput, testing::Values(SIGTERM, SIGHUP),
                         [](const auto& p) {
                             return std::string(p.param == SIGTERM ? "Term" : "Hup");
                         });

TEST(NonBlockingTerminal, LosesNoOutputWhileItBacksUp) {
    PtyOptions options = yagiOptions();
    options.nonBlocking = true;
    PtySession t(options);
    ASSERT_TRUE(waitForEntry(t)) << t.errText;
    t.send("145\r5\r");
    ASSERT_TRUE(waitForResult(t));
    pumpFor(t, 250);
    repaintUnread(t, 200);
    t.settle(300);
    EXPECT_EQ(compareWithFixture(t, "result_145mhz_5"), "");
    // The end, with its output backed up again: the terminal is still given back whole.
    repaintUnread(t, 200);
    t.send("\x1b");
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(exitCodeOf(t.waitForExit(seconds(5))), 0);
    expectRestored(t);
}

}  // namespace

}  // namespace yagi
