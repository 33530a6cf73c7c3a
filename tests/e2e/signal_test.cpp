// Signals at every state of the real program: while a screen is drawn, while the greeting tones
// sound, while the input line waits and while a menu polls. Termination requests end it at once
// with 128 + the signal; break requests end the input line at once and a menu at its next key;
// resizes lose no key; a hang-up ends it at once; a stop gives the terminal back and the return
// repaints everything. The terminal is given back in every case.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "tests/e2e/yagi_session.h"

namespace yagi {

namespace {

using std::chrono::seconds;

// How soon "at once" has to be.
constexpr auto kPrompt = seconds(1);

enum class State { Drawing, Tones, InputLine, Menu, Ending };

const char* nameOf(State s) {
    switch (s) {
        case State::Drawing:
            return "Drawing";
        case State::Tones:
            return "Tones";
        case State::InputLine:
            return "InputLine";
        case State::Menu:
            return "Menu";
        case State::Ending:
            return "Ending";
    }
    return "";
}

bool resultMenuShown(PtySession& t) {
    return t.rowText(22, 2, 21) == "    Neuberechnung N ";
}

// Brings the program to the state, as close to its start as the harness can see it.
void reach(PtySession& t, State s) {
    ASSERT_TRUE(waitForEntry(t)) << t.errText;
    if (s == State::InputLine) return;
    t.send("145\r5");
    ASSERT_TRUE(waitForText(t, 6, 46, "5"));
    t.send("\r");  // the result screen is drawn from here on
    if (s == State::Drawing) return;
    ASSERT_TRUE(t.waitUntil([&] { return resultMenuShown(t); }));
    if (s == State::Tones) return;  // the three tones take 0.165 s from here
    if (s == State::Ending) {
        // Escape ends the program, which then waits for the tones still sounding.
        t.send("\x1b");
        pumpFor(t, 40);
        return;
    }
    ASSERT_TRUE(waitForResult(t));
    pumpFor(t, 250);
}

struct TerminationCase {
    int signal;
    State state;
};

class Termination : public testing::TestWithParam<TerminationCase> {};

TEST_P(Termination, EndsAtOnceWithTheSignalStatus) {
    const TerminationCase& c = GetParam();
    PtySession t(yagiOptions());
    reach(t, c.state);
    t.signal(c.signal);
    EXPECT_EQ(exitCodeOf(t.waitForExit(kPrompt)), 128 + c.signal);
    expectRestored(t);
    EXPECT_EQ(t.errText, "");
}

std::string terminationName(const testing::TestParamInfo<TerminationCase>& p) {
    return std::string(p.param.signal == SIGTERM ? "Term" : "Hup") + nameOf(p.param.state);
}

INSTANTIATE_TEST_SUITE_P(States, Termination,
                         testing::Values(TerminationCase{SIGTERM, State::Drawing},
                                         TerminationCase{SIGTERM, State::Tones},
                                         TerminationCase{SIGTERM, State::InputLine},
                                         TerminationCase{SIGTERM, State::Menu},
                                         TerminationCase{SIGTERM, State::Ending},
                                         TerminationCase{SIGHUP, State::Drawing},
                                         TerminationCase{SIGHUP, State::Tones},
                                         TerminationCase{SIGHUP, State::InputLine},
                                         TerminationCase{SIGHUP, State::Menu}),
                         terminationName);

// Ctrl+\ arrives as SIGQUIT; SIGINT (a Break key on the line) is taken the same way.
class BreakInInputLine : public testing::TestWithParam<int> {};

TEST_P(BreakInInputLine, EndsAtOnceWithoutAnotherKey) {
    PtySession t(yagiOptions());
    reach(t, State::InputLine);
    t.send("14");
    ASSERT_TRUE(waitForText(t, 5, 46, "14"));
    t.signal(GetParam());
    EXPECT_EQ(exitCodeOf(t.waitForExit(kPrompt)), 0);
    expectRestored(t);
    EXPECT_EQ(t.errText, "");
}

INSTANTIATE_TEST_SUITE_P(Signals, BreakInInputLine, testing::Values(SIGINT, SIGQUIT));

struct MenuBreakCase {
    const char* name;
    int signal;
    std::string open;  // from the settled result screen
    std::string key;   // a key the menu would act on without going to the end
    bool duringTones;
};

class BreakInMenu : public testing::TestWithParam<MenuBreakCase> {};

TEST_P(BreakInMenu, EndsOnlyAtTheNextKeyWhichIsNotActedOn) {
    const MenuBreakCase& c = GetParam();
    PtySession t(yagiOptions());
    reach(t, c.duringTones ? State::Tones : State::Menu);
    if (!c.open.empty()) {
        t.send(c.open);
        ASSERT_TRUE(t.waitUntil([&] { return !resultMenuShown(t); }));
        t.settle();
    }
    const std::string before = screenPicture(t);
    t.signal(c.signal);
    pumpFor(t, 300);
    if (c.duringTones && t.exited()) {
        // The break came before the last item's text was put: that ends the program too.
        EXPECT_EQ(exitCodeOf(t.status), 0);
        expectRestored(t);
        return;
    }
    ASSERT_FALSE(t.exited()) << "a menu acts on the break only with the next key";
    // While the tones sound the result screen may still be putting its last item.
    if (c.duringTones) {
        EXPECT_EQ(compareWithFixture(t, "result_145mhz_5"), "");
    } else {
        EXPECT_EQ(screenPicture(t), before);
    }
    t.send(c.key);
    EXPECT_EQ(exitCodeOf(t.waitForExit(kPrompt)), 0);
    expectRestored(t);
    EXPECT_EQ(t.errText, "");
}

INSTANTIATE_TEST_SUITE_P(Menus, BreakInMenu,
                         testing::Values(MenuBreakCase{"ResultGammaKey", SIGQUIT, "", "a", false},
                                         MenuBreakCase{"ResultWhileTones", SIGINT, "", "G", true},
                                         MenuBreakCase{"GammaEscape", SIGQUIT, "a", "\x1b", false},
                                         MenuBreakCase{"ChartEscape", SIGINT, "g", "\x1b", false}),
                         [](const auto& p) { return std::string(p.param.name); });

// Resizes, many and fast, below 80x25 and back, larger too, while the answers are typed one
// key at a time: no key is lost and the right screen stands once the size is right again.
TEST(Resize, StormLosesNoKeyAndLeavesTheRightScreen) {
    PtySession t(yagiOptions());
    reach(t, State::InputLine);
    const int sizes[][2] = {{24, 80}, {25, 79}, {10, 20}, {30, 100}, {1, 1}, {25, 80}, {12, 132}};
    int n = 0;
    auto shake = [&](int times) {
        for (int i = 0; i < times; ++i, ++n) {
            const int* s = sizes[n % 7];
            t.resize(s[0], s[1]);
            t.pump(0);
        }
    };
    for (const char c : std::string("145\r5\r")) {
        shake(15);
        t.send(std::string(1, c));
        shake(15);
    }
    // On the result screen: dropped keys and one that opens the gamma match, amid resizes.
    for (const char* key : {"x", "7", "\x1b[A", " ", "a"}) {
        shake(20);
        t.send(key);
    }
    shake(20);
    t.resize(25, 80);
    ASSERT_TRUE(waitForGammaScreen(t)) << screenPicture(t);
    EXPECT_EQ(compareWithFixture(t, "gamma_145mhz"), "");
    t.send("\x1b");
    ASSERT_TRUE(waitForResult(t));
    EXPECT_EQ(compareWithFixture(t, "result_145mhz_5"), "");
    t.send("\x1b");
    EXPECT_EQ(exitCodeOf(t.waitForExit()), 0);
    expectRestored(t);
}

// The terminal closed under the program ends it at once, whatever it is doing.
class HangUp : public testing::TestWithParam<State> {};

TEST_P(HangUp, EndsAtOnce) {
    PtySession t(yagiOptions());
    reach(t, GetParam());
    t.hangUp();
    EXPECT_EQ(exitCodeOf(t.waitForExit(kPrompt)), 128 + SIGHUP);
}

INSTANTIATE_TEST_SUITE_P(States, HangUp,
                         testing::Values(State::Drawing, State::Tones, State::InputLine,
                                         State::Menu),
                         [](const auto& p) { return std::string(nameOf(p.param)); });

struct ScreenCase {
    const char* name;
    std::string open;  // from the settled result screen; "N" goes back to the entry screen
    const char* fixture;
};

const ScreenCase kScreens[] = {
    {"Entry", "N", "entry"},
    {"Result", "", "result_145mhz_5"},
    {"Gamma", "a", "gamma_145mhz"},
    {"Chart", "g", "gain_chart"},
};

void open(PtySession& t, const ScreenCase& c) {
    reach(t, State::Menu);
    if (c.open.empty()) return;
    t.send(c.open);
    ASSERT_TRUE(t.waitUntil([&] { return !resultMenuShown(t); }));
    t.settle();
    pumpFor(t, 100);
    ASSERT_EQ(compareWithFixture(t, c.fixture), "");
}

class StopAndContinue : public testing::TestWithParam<ScreenCase> {};

// A stop the program cannot see: the terminal loses its content meanwhile, and the program
// paints its whole screen again when it continues.
TEST_P(StopAndContinue, RepaintsTheWholeScreen) {
    PtySession t(yagiOptions());
    open(t, GetParam());
    t.signal(SIGSTOP);
    pumpFor(t, 50);
    t.clearScreen();
    t.signal(SIGCONT);
    ASSERT_TRUE(t.waitUntil([&] { return compareWithFixture(t, GetParam().fixture).empty(); }))
        << compareWithFixture(t, GetParam().fixture);
    EXPECT_FALSE(t.exited());
}

// Ctrl+Z: the program gives the terminal back (main screen, cursor shown) before it stops, and
// takes it again with a whole repaint. In the harness the program's process group has no
// parent in its session, so the kernel drops the stop itself and the program continues at once.
TEST_P(StopAndContinue, SuspendGivesTheTerminalBackAndRepaintsOnReturn) {
    PtySession t(yagiOptions());
    open(t, GetParam());
    const std::size_t before = t.raw.size();
    t.clearScreen();
    t.signal(SIGTSTP);
    ASSERT_TRUE(t.waitUntil([&] { return compareWithFixture(t, GetParam().fixture).empty(); }))
        << compareWithFixture(t, GetParam().fixture);
    const std::size_t back = t.raw.find("\x1b[?1049l", before);
    ASSERT_NE(back, std::string::npos);
    EXPECT_NE(t.raw.find("\x1b[?25h", before), std::string::npos);
    EXPECT_NE(t.raw.find("\x1b[?1049h", back), std::string::npos);
    EXPECT_TRUE(t.altScreen);
    EXPECT_FALSE(sameLineSettings(t.currentTermios(), t.initialTermios));
}

INSTANTIATE_TEST_SUITE_P(Screens, StopAndContinue, testing::ValuesIn(kScreens),
                         [](const auto& p) { return std::string(p.param.name); });

// Keys still work after a stop: the next known key on the result screen opens the gamma match.
TEST(StopAndContinue, KeysAreAnsweredAfterTheReturn) {
    PtySession t(yagiOptions());
    reach(t, State::Menu);
    t.signal(SIGTSTP);
    t.signal(SIGSTOP);
    t.send("a");
    pumpFor(t, 50);
    t.signal(SIGCONT);
    ASSERT_TRUE(waitForGammaScreen(t));
    EXPECT_EQ(compareWithFixture(t, "gamma_145mhz"), "");
}

}  // namespace

}  // namespace yagi
