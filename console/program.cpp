#include "console/program.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "console/arithmetic.h"
#include "console/keyboard.h"
#include "console/platform.h"
#include "console/linux/terminal.h"
#include "console/core/text_screen.h"
#include "console/tones.h"

namespace {

std::atomic<int> pendingTermination{0};
static_assert(std::atomic<int>::is_always_lock_free);

// A start failure is written straight onto the terminal at row 15, column 1, in yellow on blue,
// without a line end; what was taken of the terminal so far is given back first.
[[noreturn]] void failStart(const char* message) {
    if (Display* d = platform().display) d->restore(textScreen());
    std::printf("\x1b[15;1H\x1b[0;93;44m%s\x1b[0m", message);
    std::fflush(stdout);
    std::exit(1);
}

}  // namespace

void startConsole() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("yagi: needs a terminal on standard input and output\n", stderr);
        std::exit(1);
    }
    try {
        if (!openTerminal()) std::exit(1);
        resetTextScreen();
        resetTones();
        startToneOutput();
    } catch (const std::bad_alloc&) {
        failStart("Program too big to fit in memory");
    }
    platform().exitProcess = [](int status) { std::exit(status); };
    resetArithmetic();
}

void endProgram() {
    endProgramWith(0, "", EndWait::ForTones);
}

void endProgramWith(int status, const std::string& message, EndWait wait) {
    presentScreen();
    if (wait == EndWait::ForTones && terminationSignal() == 0) waitForTonesIdle();
    // A termination signal that cut the wait for the tones short ends the run as it would
    // anywhere else.
    if (status == 0 && terminationSignal() != 0) status = 128 + terminationSignal();
    stopToneOutput();
    restoreDisplay();
    if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    if (platform().exitProcess) platform().exitProcess(status);
    std::_Exit(status);
}

void requestTermination(int signal) noexcept {
    pendingTermination.store(signal);
}

int terminationSignal() {
    return pendingTermination.load();
}

void honourTermination() {
    const int sig = terminationSignal();
    if (sig != 0) endProgramWith(128 + sig, "", EndWait::No);
}
