#include "console/ending.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/display.h"

namespace yagi {

namespace {

// The status of an end at once asked for by the signal: a break's for the break signals.
int statusOfTermination(int sig) {
    return sig == SIGINT || sig == SIGQUIT ? 0 : 128 + sig;
}

}  // namespace

void leaveProgram(int status, const std::string& errorMessage, const std::string& startFailure) {
    Console& c = console();
    runSteps(c.teardown);
    if (!startFailure.empty()) c.ports.display->showStartFailure(startFailure);
    if (!errorMessage.empty()) std::fprintf(stderr, "%s\n", errorMessage.c_str());
    std::fflush(stderr);
    if (c.threadLeftBehind) {
        // The libraries' exit handlers would tear down what the thread left behind still uses:
        // the process ends without them, once standard output and error are flushed.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    c.ports.exitProcess(status);
    std::_Exit(status);
}

void endProgram() {
    endProgramWith(0, "", EndWait::ForTones);
}

void endProgramWith(int status, const std::string& message, EndWait wait) {
    Console& c = console();
    presentScreen();
    if (wait == EndWait::ForTones && terminationSignal() == 0) {
        waitForIdle(c.tones, [] { return terminationSignal() != 0; });
    }
    // A termination signal that cut the wait for the tones short ends the run as it would
    // anywhere else.
    if (status == 0 && terminationSignal() != 0) status = statusOfTermination(terminationSignal());
    leaveProgram(status, message);
}

void requestTermination(int signal) noexcept {
    console().terminationSignal.store(signal);
}

void requestBreakAtOnce(int signal) noexcept {
    int none = 0;
    console().terminationSignal.compare_exchange_strong(none, signal);
}

int terminationSignal() {
    return console().terminationSignal.load();
}

void honourTermination() {
    const int sig = terminationSignal();
    if (sig != 0) endProgramWith(statusOfTermination(sig), "", EndWait::No);
}

}  // namespace yagi
