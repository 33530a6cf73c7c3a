// A window smaller than the grid, as most terminals open (80x24): the program asks it to grow
// once the terminal's answers say it can, never shrinking either dimension, and gives it its size
// back on every way out and for a stop, taking it again on the continue. A terminal that does not
// grow shows the notice, which says how to go on and how to leave; the keys typed under it are held
// until the grid shows.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <utility>

#include "tests/e2e/yagi_session.h"

namespace yagi {

namespace {

using Size = std::pair<int, int>;

struct WayOut {
    const char* name;
    const char* keys;  // typed on the entry screen
    int signal;        // then sent, 0: none
    int status;
};

struct GrowCase {
    Size start;
    Size asked;
    WayOut out;
};

void PrintTo(const GrowCase& c, std::ostream* os) {
    *os << c.start.first << "x" << c.start.second << " " << c.out.name;
}

class Grows : public testing::TestWithParam<GrowCase> {};

TEST_P(Grows, ToTheGridAndBackOnTheWayOut) {
    const GrowCase& c = GetParam();
    PtyOptions options = yagiOptions();
    options.rows = c.start.first;
    options.columns = c.start.second;
    options.resizesOnRequest = true;
    PtySession t(options);
    ASSERT_TRUE(waitForEntry(t)) << t.errText << t.rowText(1);
    ASSERT_FALSE(t.sizeRequests.empty());
    EXPECT_EQ(t.sizeRequests.front(), c.asked);
    t.send(c.out.keys);
    if (c.out.signal != 0) {
        t.settle(200);
        t.signal(c.out.signal);
    }
    EXPECT_EQ(exitCodeOf(t.waitForExit()), c.out.status);
    EXPECT_EQ(t.sizeRequests.size(), 2u);
    EXPECT_EQ(t.sizeRequests.back(), c.start);
    expectRestored(t);
}

const WayOut kEnd{"end", "145\r5\r\x1b", 0, 0};
const WayOut kBreak{"break", "\x1c", 0, 0};
const WayOut kFailure{"failure", "1E39\r", 0, 6};
const WayOut kTermination{"termination", "", SIGTERM, 128 + SIGTERM};
// A signal that ends the program: its handler gives the terminal back, the window too.
const WayOut kFatal{"fatal_signal", "", SIGSEGV, -1};

INSTANTIATE_TEST_SUITE_P(Windows, Grows,
                         testing::Values(GrowCase{{24, 80}, {25, 80}, kEnd},
                                         GrowCase{{24, 80}, {25, 80}, kBreak},
                                         GrowCase{{24, 80}, {25, 80}, kFailure},
                                         GrowCase{{24, 80}, {25, 80}, kTermination},
                                         GrowCase{{24, 80}, {25, 80}, kFatal},
                                         // Never smaller in either dimension than it was.
                                         GrowCase{{20, 100}, {25, 100}, kBreak},
                                         GrowCase{{30, 70}, {30, 80}, kBreak}),
                         [](const auto& p) {
                             return std::to_string(p.param.start.first) + "x" +
                                    std::to_string(p.param.start.second) + "_" + p.param.out.name;
                         });

// A window of the grid's size or larger is never asked to change.
TEST(SmallWindow, ALargeEnoughWindowIsLeftAsItIs) {
    PtyOptions options = yagiOptions();
    options.rows = 30;
    options.columns = 100;
    options.resizesOnRequest = true;
    PtySession t(options);
    ASSERT_TRUE(waitForEntry(t)) << t.errText;
    t.send("\x1c");
    EXPECT_EQ(exitCodeOf(t.waitForExit()), 0);
    EXPECT_TRUE(t.sizeRequests.empty());
}

// A stop gives the window its size back; the continue asks it to grow again.
TEST(SmallWindow, AStopGivesTheSizeBackAndTheContinueTakesItAgain) {
    PtyOptions options = yagiOptions();
    options.rows = 24;
    options.resizesOnRequest = true;
    options.jobControl = true;
    PtySession t(options);
    ASSERT_TRUE(waitForEntry(t)) << t.errText;
    t.send("\x1a");
    ASSERT_TRUE(t.waitForStop()) << "the program did not stop";
    EXPECT_EQ(t.sizeRequests, (std::vector<Size>{{25, 80}, {24, 80}}));
    t.continueJob();
    ASSERT_TRUE(t.waitUntil([&] { return t.sizeRequests.size() == 3; }));
    EXPECT_EQ(t.sizeRequests.back(), Size(25, 80));
    EXPECT_TRUE(waitForEntry(t)) << t.rowText(1);
    t.send("\x1c");
    EXPECT_EQ(exitCodeOf(t.waitForExit()), 0);
    EXPECT_EQ(t.sizeRequests.back(), Size(24, 80));
}

// The terminal's own answers to the start-up queries (libvterm's are kept back) tell whether its
// window can grow. konsole takes the size asked for as its screen's, as this terminal does, but
// leaves its window as it was, so that the screen's first row lies above the window: it is never
// asked, and the notice shows until the window is enlarged by hand. Others are asked once their
// answers are in.
struct AnswersCase {
    const char* name;
    const char* answers;
    bool asked;
};

void PrintTo(const AnswersCase& c, std::ostream* os) {
    *os << c.name;
}

class TheAnswers : public testing::TestWithParam<AnswersCase> {};

TEST_P(TheAnswers, SayWhetherTheWindowIsAskedToGrow) {
    const AnswersCase& c = GetParam();
    PtyOptions options = yagiOptions();
    options.rows = 24;
    options.resizesOnRequest = true;
    options.holdAnswers = true;
    PtySession t(options);
    // The queries are out and the notice shows; nothing has been asked of the window yet.
    ASSERT_TRUE(t.waitUntil([&] {
        return t.raw.find("\x1b[>c") != std::string::npos &&
               t.rowText(1, 1, 17) == "Terminal zu klein";
    })) << t.rowText(1);
    EXPECT_TRUE(t.sizeRequests.empty());
    t.send(c.answers);
    if (c.asked) {
        ASSERT_TRUE(waitForEntry(t)) << t.rowText(1);
        EXPECT_EQ(t.sizeRequests, (std::vector<Size>{{25, 80}}));
    } else {
        ASSERT_TRUE(t.waitUntilRead());
        t.resize(25, 80);  // by hand
        ASSERT_TRUE(waitForEntry(t)) << t.rowText(1);
        EXPECT_TRUE(t.sizeRequests.empty());
    }
    t.send("\x1c");
    EXPECT_EQ(exitCodeOf(t.waitForExit()), 0);
    // The size is given back only where it was asked for.
    EXPECT_EQ(t.sizeRequests.size(), c.asked ? 2u : 0u);
    expectRestored(t);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TheAnswers,
    testing::Values(
        // konsole 22.12.3's own answers: XTVERSION, the secondary and the primary attributes.
        AnswersCase{"konsole", "\x1bP>|Konsole 22.12.3\x1b\\\x1b[>1;115;0c\x1b[?62;1;4c", false},
        AnswersCase{"konsole_attributes_only", "\x1b[>1;115;0c\x1b[?62;1;4c", false},
        AnswersCase{"vte", "\x1b[>65;7006;1c\x1b[?65;1;9c", true},
        AnswersCase{"type_1_of_another_version", "\x1b[>1;10;0c\x1b[?62c", true}),
    [](const auto& p) { return std::string(p.param.name); });

// A terminal that answers none of the queries: its window is asked to grow once the answers'
// time is over.
TEST(SmallWindow, WithoutAnswersTheWindowIsAskedOnceTheirTimeIsOver) {
    PtyOptions options = yagiOptions();
    options.rows = 24;
    options.resizesOnRequest = true;
    options.holdAnswers = true;  // and never sent
    PtySession t(options);
    ASSERT_TRUE(waitForEntry(t)) << t.rowText(1);
    EXPECT_EQ(t.sizeRequests, (std::vector<Size>{{25, 80}}));
    t.send("\x1c");
    EXPECT_EQ(exitCodeOf(t.waitForExit()), 0);
    EXPECT_EQ(t.sizeRequests.back(), Size(24, 80));
}

// A terminal that does not grow: the notice says how to go on and how to leave, and what is
// typed under it does not act on the hidden screens; it waits until the grid shows.
TEST(SmallWindow, WhereItDoesNotGrowTheNoticeHoldsTheKeys) {
    PtyOptions options = yagiOptions();
    options.rows = 24;
    PtySession t(options);
    // The notice, and the request to grow that this terminal ignores (once its answers are in).
    ASSERT_TRUE(t.waitUntil([&] {
        return t.rowText(1, 1, 30) == "Terminal zu klein: 80x25 nötig" && !t.sizeRequests.empty();
    })) << t.rowText(1);
    EXPECT_EQ(t.rowText(2, 1, 50), "Bitte das Fenster auf mindestens 80x25 vergrößern.");
    EXPECT_EQ(t.rowText(3, 1, 28), "Strg+\\ beendet das Programm.");
    const std::size_t before = t.raw.size();
    t.send("145\r5\r");
    t.settle(300);
    EXPECT_EQ(t.raw.size(), before) << "the hidden screens took the keys";
    t.resize(25, 80);
    // The keys act once the grid shows: first the entry screen, then the design.
    EXPECT_TRUE(waitForResult(t)) << screenPicture(t);
    t.resize(24, 80);
    ASSERT_TRUE(t.waitUntil([&] { return t.rowText(1, 1, 17) == "Terminal zu klein"; }));
    t.send("\x1c");  // the break ends the program under the notice too
    EXPECT_EQ(exitCodeOf(t.waitForExit()), 0);
    expectRestored(t);
}

}  // namespace

}  // namespace yagi
