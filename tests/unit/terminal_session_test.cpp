#include "console/linux/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <thread>

#include "tests/unit/stalled_terminal.h"

namespace yagi {
namespace {

// Once termination is asked for, writes must not wait for a terminal that does not read, even
// while another thread (a dying signal handler, say) switches the descriptor to non-blocking and
// back for writes of its own: the shared file flags must not decide whether this write waits.
TEST(TerminalSession, WritesAfterTerminationNeverWaitWhileAnotherThreadSwitchesTheFlags) {
    StalledTerminal t;
    TerminalSession session;
    ASSERT_TRUE(beginSession(session, t.slave, t.slave));
    std::atomic<int> termination{SIGTERM};
    session.termination = &termination;
    const int flags = fcntl(t.slave, F_GETFL);

    std::atomic<bool> stop{false};
    std::thread switcher([&] {
        while (!stop.load()) {
            fcntl(t.slave, F_SETFL, flags | O_NONBLOCK);
            fcntl(t.slave, F_SETFL, flags);
        }
    });
    auto writes = std::async(std::launch::async, [&] {
        for (int i = 0; i < 2000; ++i) session.write("\x1b[0m\x1b[?25h\x1b[2J\x1b[H\x1b[?1049l");
    });
    const bool done = writes.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    stop.store(true);
    switcher.join();
    if (!done) t.drain();
    writes.wait();
    EXPECT_TRUE(done) << "a write after termination waited for the stalled terminal";
    EXPECT_EQ(fcntl(t.slave, F_GETFL), flags) << "the descriptor's flags were not given back";
}

}  // namespace
}  // namespace yagi
