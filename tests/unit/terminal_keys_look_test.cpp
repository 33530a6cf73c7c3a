// The key source on a terminal, fed through a pipe, with a clock of the test's own: keys that
// woke the wait are read at once, and without a wait that found bytes the terminal is looked at
// no more often than once per look interval, so writing text does not cost a system call each.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/linux/terminal_keys.h"

namespace yagi {

namespace {

constexpr std::size_t kRoom = 64;  // room for keys in the keyboard buffer

long long fakeNow = 0;

long long readFakeClock() {
    return fakeNow;
}

// Keys read from a pipe that the test writes into.
struct PipedKeys {
    int fds[2] = {-1, -1};
    TerminalSession session;
    TerminalKeys keys{session};
    PipedKeys() {
        EXPECT_EQ(pipe(fds), 0);
        session.inFd = fds[0];
        keys.now = readFakeClock;
        fakeNow = 1000;
    }
    ~PipedKeys() {
        close(fds[0]);
        if (fds[1] >= 0) close(fds[1]);
    }
    void type(const std::string& bytes) const {
        EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The characters of the keys collected now, "!" for a break.
    std::string collected() {
        std::vector<KeyEvent> out;
        EXPECT_TRUE(keys.collect(out, kRoom));
        std::string s;
        for (const KeyEvent& e : out) {
            s += e.kind == KeyEventKind::Break ? '!' : static_cast<char>(e.key.character);
        }
        return s;
    }
};

TEST(TerminalKeys, KeysThatWokeTheWaitAreReadAtOnce) {
    PipedKeys p;
    EXPECT_EQ(p.collected(), "");  // a look: nothing there
    p.type("ab");
    ASSERT_TRUE(p.keys.wait(1000));
    EXPECT_EQ(p.collected(), "ab");  // no time has passed on the clock
    p.type("c");
    ASSERT_TRUE(p.keys.wait(1000));
    EXPECT_EQ(p.collected(), "c");
}

TEST(TerminalKeys, WithoutAWaitTheTerminalIsLookedAtOncePerInterval) {
    struct Case {
        long long after;  // ms on the clock since the last look
        bool seen;
    };
    const Case cases[] = {
        {0, false}, {TerminalKeys::kLookInterval - 1, false}, {TerminalKeys::kLookInterval, true}};
    for (const Case& c : cases) {
        PipedKeys p;
        EXPECT_EQ(p.collected(), "");
        p.type("\x1c");  // the break, typed while the program writes its texts
        fakeNow += c.after;
        EXPECT_EQ(p.collected(), c.seen ? "!" : "") << c.after;
        // However often it is asked within the interval.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(p.collected(), "") << c.after;
        fakeNow += TerminalKeys::kLookInterval;
        EXPECT_EQ(p.collected(), c.seen ? "" : "!") << c.after;
    }
}

TEST(TerminalKeys, AWaitThatFoundNothingWasALook) {
    PipedKeys p;
    fakeNow += 5 * TerminalKeys::kLookInterval;  // long after any look
    ASSERT_TRUE(p.keys.wait(0));                 // as when the pause of a lone Escape ends
    p.type("\x1c");
    EXPECT_EQ(p.collected(), "");  // the wait has just looked
    fakeNow += TerminalKeys::kLookInterval;
    EXPECT_EQ(p.collected(), "!");
    // A wait that finds the bytes reads them at once.
    p.type("\x1c");
    ASSERT_TRUE(p.keys.wait(0));
    EXPECT_EQ(p.collected(), "!");
}

TEST(TerminalKeys, EndOfInputIsAHangUp) {
    PipedKeys p;
    p.type("x");
    close(p.fds[1]);
    p.fds[1] = -1;
    ASSERT_TRUE(p.keys.wait(1000));
    EXPECT_EQ(p.collected(), "x");  // the keys typed before the end are all taken
    EXPECT_FALSE(p.keys.wait(1000));
    std::vector<KeyEvent> out;
    EXPECT_FALSE(p.keys.collect(out, kRoom));
    EXPECT_TRUE(out.empty());
}

}  // namespace

}  // namespace yagi
