// The keys typed while a write waits for a terminal that does not read: they are read within the
// keyboard buffer's room and kept in order for the next collect, a sequence cut off between two
// reads stays pending, the next wait does not wait for them, the break ends the write at once
// once the output counts as stalled, and the terminal's answers read meanwhile count at the end.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "console/linux/terminal_keys.h"
#include "tests/unit/stalled_terminal.h"

namespace yagi {

namespace {

using std::chrono::milliseconds;

// The decoder's clock stands still: a sequence typed in two parts is never taken apart by the
// escape pause, however slowly the test types.
long long stillClock() {
    return 1000;
}

std::atomic<int> terminationAsked{0};

void endAtOnce(int sig) noexcept {
    terminationAsked.store(sig);
}

// A terminal whose output is full, with the key source watching its input while a write waits.
struct WritingTerminal {
    StalledTerminal t;
    TerminalSession session;
    TerminalKeys keys{session};
    std::future<void> writing;

    WritingTerminal() {
        terminationAsked.store(0);
        EXPECT_TRUE(beginSession(session, t.slave, t.slave));
        session.termination = &terminationAsked;
        session.breakAtOnce = endAtOnce;
        session.whileWriting = [this](bool inputReady) {
            return keys.takeWhileWriting(inputReady);
        };
        keys.now = stillClock;
    }
    ~WritingTerminal() {
        if (!writing.valid()) return;
        if (writing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) t.drain();
        writing.wait();
    }
    WritingTerminal(const WritingTerminal&) = delete;
    WritingTerminal& operator=(const WritingTerminal&) = delete;

    // A screen's worth of output, written on a thread of its own, which waits for the terminal.
    void startWrite() {
        writing = std::async(std::launch::async, [this] { session.write(std::string(8000, 'y')); });
        for (int i = 0; i < 2000 && session.writingSince.load() == 0; ++i) {
            std::this_thread::sleep_for(milliseconds(1));
        }
        ASSERT_NE(session.writingSince.load(), 0) << "the write did not begin";
    }
    // Whether the write has come back within limit.
    bool writeEnds(std::chrono::milliseconds limit) {
        return writing.wait_for(limit) == std::future_status::ready;
    }
    void type(const std::string& bytes) const {
        EXPECT_EQ(::write(t.master, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    // Waits until nothing typed is left unread in the terminal; false after 5 s.
    bool allRead() const {
        for (int i = 0; i < 5000; ++i) {
            int waiting = 0;
            if (ioctl(t.slave, FIONREAD, &waiting) == 0 && waiting == 0) return true;
            std::this_thread::sleep_for(milliseconds(1));
        }
        return false;
    }
    // The keys collected after a look at the terminal (as the program's wait looks), with room
    // for room keys: each key's character, "!" for a break.
    std::string collected(std::size_t room = kKeyBufferCapacity) {
        EXPECT_TRUE(keys.wait(0));
        std::vector<KeyEvent> out;
        EXPECT_TRUE(keys.collect(out, room));
        std::string s;
        for (const KeyEvent& e : out) {
            s += e.kind == KeyEventKind::Break ? '!' : static_cast<char>(e.key.character);
        }
        return s;
    }
};

// The break, in its kitty form typed in two parts and read in two looks, ends the write once it
// has been under way a quarter second; the keys around it wait in order.
TEST(TerminalKeysWhileWriting, KeepTheKeysInOrderAndTheBreakEndsTheStalledWrite) {
    WritingTerminal w;
    ASSERT_NO_FATAL_FAILURE(w.startWrite());
    w.type("ab\x1b[9");
    ASSERT_TRUE(w.allRead()) << "the keys were not read while the write waited";
    w.type("2;5uc");
    const bool ended = w.writeEnds(milliseconds(20000));
    EXPECT_TRUE(ended) << "the break did not end the write";
    EXPECT_EQ(terminationAsked.load(), SIGQUIT);
    EXPECT_EQ(w.collected(), "ab!c");
}

// A wait for keys after the write does not wait for those read while the write waited (they are
// no longer in the terminal to wake it).
TEST(TerminalKeysWhileWriting, TheKeysReadMeanwhileEndTheNextWait) {
    WritingTerminal w;
    ASSERT_NO_FATAL_FAILURE(w.startWrite());
    w.type("ab");
    ASSERT_TRUE(w.allRead()) << "the keys were not read while the write waited";
    w.t.drain();
    ASSERT_TRUE(w.writeEnds(milliseconds(20000)));
    auto waiting = std::async(std::launch::async, [&w] { return w.keys.wait(-1); });
    const bool returned = waiting.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!returned) w.type("c");  // lets the wait come back
    EXPECT_TRUE(returned) << "the wait waited for keys that had been read";
    EXPECT_TRUE(waiting.get());
    EXPECT_EQ(w.collected(), returned ? "ab" : "abc");
}

// No more is read than the keyboard buffer had room for at the last collect: the rest, a break
// included, waits in the terminal until the program collects again, and nothing is lost.
TEST(TerminalKeysWhileWriting, ReadNoMoreThanTheBufferHasRoomFor) {
    WritingTerminal w;
    EXPECT_EQ(w.collected(4), "");  // room for four keys: three bytes are read
    ASSERT_NO_FATAL_FAILURE(w.startWrite());
    w.type("abcdefg\x1b[92;5u");
    EXPECT_FALSE(w.writeEnds(milliseconds(600))) << "a break beyond the room was read";
    EXPECT_EQ(terminationAsked.load(), 0);
    w.t.drain();
    ASSERT_TRUE(w.writeEnds(milliseconds(20000)));
    EXPECT_EQ(w.collected(), "abcdefg!");
}

// The terminal's answers to the start-up queries read while the last write waited count when the
// terminal is given back, with no collect in between: the end does not wait for them again.
TEST(TerminalKeysWhileWriting, AnswersReadMeanwhileCountAtTheEnd) {
    WritingTerminal w;
    w.keys.queriesSent = true;
    ASSERT_NO_FATAL_FAILURE(w.startWrite());
    w.type("\x1b[?0u\x1b[?62;22c");
    ASSERT_TRUE(w.allRead()) << "the answers were not read while the write waited";
    w.t.drain();
    ASSERT_TRUE(w.writeEnds(milliseconds(20000)));
    w.keys.awaitAnswers(0);
    EXPECT_TRUE(w.keys.kitty.answered);
    EXPECT_TRUE(w.keys.kitty.supported);
}

}  // namespace

}  // namespace yagi
