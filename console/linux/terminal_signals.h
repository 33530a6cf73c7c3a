#pragma once

#include <signal.h>

#include <memory>

#include "console/linux/terminal_session.h"

namespace yagi {

// What the program is told by the signals; each is called from a signal handler, so it must be
// async-signal-safe (set a flag).
struct SignalActions {
    void (*breakRequested)() noexcept = nullptr;           // SIGINT, SIGQUIT
    void (*terminationRequested)(int) noexcept = nullptr;  // SIGTERM, SIGHUP
    // SIGINT, SIGQUIT while the terminal does not take the program's output: the program's
    // thread waits in its write and would see the break only once the terminal reads again, so
    // the program is to end at once (as well as the break being requested).
    void (*breakAtOnce)(int) noexcept = nullptr;
};

// Installs the handlers that keep the terminal usable whatever happens to the program:
// SIGINT and SIGQUIT request a break (at once while the output is stalled), SIGTERM and SIGHUP
// ask for termination (each of them wakes the program's wait and cuts a write under way short),
// SIGWINCH sets the session's repaint flag, SIGTSTP, SIGTTIN and SIGTTOU give the terminal back
// before stopping (without waiting long for a terminal that does not read) and SIGCONT takes it
// again, and every other signal that would end the program gives it back before the program
// dies of it. The handlers found are kept. The session must live as long as the program.
void installTerminalSignals(TerminalSession& session, const SignalActions& actions);
// Puts the handlers found back.
void restoreTerminalSignals();

// A stack of the calling thread's own for the handlers of the signals that end the program, so
// that they give the terminal back also when the thread's stack has overflowed (a library that
// recurses without end, as the sound library does on a configuration nested deep enough). The
// program's thread gets one from installTerminalSignals; each other thread that calls into a
// library holds one while it runs. Made and destroyed on the same thread.
struct SignalStack {
    SignalStack();
    ~SignalStack();
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;

    std::unique_ptr<char[]> memory;
    stack_t before{};
    bool set = false;
};

}  // namespace yagi
