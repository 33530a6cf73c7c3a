#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <array>

#include "console/cp437.h"
#include "tests/e2e/pty_harness.h"

namespace {

PtyOptions driverOptions() {
    PtyOptions o;
    o.binary = CONSOLE_DRIVER;
    return o;
}

bool driverReady(PtySession& t) {
    return t.altScreen && t.rowText(23, 1, 5) == "READY";
}

// The terminal is as it was before the program: main screen, cursor visible, line mode back.
void expectRestored(PtySession& t) {
    EXPECT_FALSE(t.altScreen);
    EXPECT_TRUE(t.cursorVisible);
    EXPECT_TRUE(sameLineSettings(t.currentTermios(), t.initialTermios));
}

int exitCode(std::optional<int> status) {
    if (!status || !WIFEXITED(*status)) return -1;
    return WEXITSTATUS(*status);
}

}  // namespace

TEST(Terminal, DriverShowsPatternAndEndsRestored) {
    PtySession t(driverOptions());
    ASSERT_TRUE(t.waitUntil([&] { return driverReady(t); })) << t.errText;
    EXPECT_FALSE(t.cursorVisible);
    t.send("Q");
    EXPECT_EQ(exitCode(t.waitForExit()), 0);
    expectRestored(t);
    EXPECT_EQ(t.errText, "");
}
