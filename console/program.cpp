#include "console/program.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "console/arithmetic.h"
#include "console/keyboard.h"
#include "console/platform.h"
#include "console/terminal.h"
#include "console/text_screen.h"
#include "console/tones.h"

namespace {

std::atomic<int> pendingTermination{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void startConsole() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("yagi: needs a terminal on standard input and output\n", stderr);
        std::exit(1);
    }
    if (!openTerminal()) {
        std::exit(1);
    }
    platform().exitProcess = [](int status) { std::exit(status); };
    resetTextScreen();
    resetTones();
    startToneOutput();
    resetArithmetic();
}

void endProgram() {
    endProgramWith(0, "", EndWait::ForTones);
}

void endProgramWith(int status, const std::string& message, EndWait wait) {
    presentScreen();
    if (wait == EndWait::ForTones && terminationSignal() == 0) waitForTonesIdle();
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
