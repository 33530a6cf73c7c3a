// The way out: the teardown steps and the one exit path that runs them.
#include "console/core/teardown.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "console/ending.h"
#include "console/failure.h"
#include "console/linux/terminal_session.h"
#include "console/linux/terminal_signals.h"
#include "tests/unit/test_support.h"

namespace yagi {

namespace {

TEST(Teardown, RunsTheLatestStepFirstAndEachOnce) {
    Teardown t;
    std::string order;
    addStep(t, [&] { order += "a"; });
    addStep(t, [&] { order += "b"; });
    addStep(t, [&] { order += "c"; });
    runSteps(t);
    EXPECT_EQ(order, "cba");
    runSteps(t);
    EXPECT_EQ(order, "cba");
}

TEST(Teardown, AStepAddedWhileRunningRunsToo) {
    Teardown t;
    std::string order;
    addStep(t, [&] { order += "a"; });
    addStep(t, [&] {
        order += "b";
        addStep(t, [&] { order += "x"; });
    });
    runSteps(t);
    EXPECT_EQ(order, "bxa");
}

struct WayOutCase {
    const char* name;
    void (*leave)();
    int status;
};

void PrintTo(const WayOutCase& c, std::ostream* os) {
    *os << c.name;
}

class WaysOut : public testing::TestWithParam<WayOutCase> {};

// Every way out runs the steps that were registered, the display's among them, and only once.
TEST_P(WaysOut, RunEveryTeardownStepOnce) {
    ConsoleFixture fixture;
    int steps = 0;
    addStep(console().teardown, [&] { ++steps; });
    EXPECT_EQ(exitStatusOf(GetParam().leave), GetParam().status);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(fixture.display.restored, 1);
    EXPECT_TRUE(console().teardown.steps.empty());
}

INSTANTIATE_TEST_SUITE_P(All, WaysOut,
                         testing::Values(WayOutCase{"NormalEnd", [] { endProgram(); }, 0},
                                         WayOutCase{"FailureReport", [] { raiseError(6); }, 6},
                                         WayOutCase{"Break",
                                                    [] {
                                                        requestBreak();
                                                        checkBreak();
                                                    },
                                                    0},
                                         WayOutCase{"TerminationSignal",
                                                    [] {
                                                        requestTermination(SIGTERM);
                                                        honourTermination();
                                                    },
                                                    128 + SIGTERM},
                                         // A break that could not wait: at once, a break's status.
                                         WayOutCase{"BreakAtOnce",
                                                    [] {
                                                        requestBreak();
                                                        requestBreakAtOnce(SIGQUIT);
                                                        honourTermination();
                                                    },
                                                    0},
                                         // A termination asked for first stays.
                                         WayOutCase{"TerminationBeforeBreakAtOnce",
                                                    [] {
                                                        requestTermination(SIGHUP);
                                                        requestBreak();
                                                        requestBreakAtOnce(SIGINT);
                                                        checkBreak();
                                                    },
                                                    128 + SIGHUP},
                                         WayOutCase{"StartFailure",
                                                    [] { leaveProgram(1, "", "message"); }, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

void otherHandler(int) {}

TEST(TerminalSignals, TheHandlersFoundAreGivenBack) {
    struct sigaction mine {};
    mine.sa_handler = otherHandler;
    sigemptyset(&mine.sa_mask);
    struct sigaction before {};
    sigaction(SIGWINCH, &mine, &before);
    TerminalSession session;
    installTerminalSignals(session, SignalActions{});
    struct sigaction now {};
    sigaction(SIGWINCH, nullptr, &now);
    EXPECT_NE(now.sa_handler, otherHandler);
    restoreTerminalSignals();
    sigaction(SIGWINCH, nullptr, &now);
    EXPECT_EQ(now.sa_handler, otherHandler);
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    sigaction(SIGWINCH, &before, nullptr);
}

}  // namespace

}  // namespace yagi
