// The start and end of the program in a web page.
#include "console/program.h"

#include <atomic>
#include <cstdlib>

#include "console/arithmetic.h"
#include "console/core/text_screen.h"
#include "console/platform.h"
#include "console/tones.h"
#include "console/web/page.h"
#include "console/web/web_platform.h"

namespace {
std::atomic<int> pendingTermination{0};
}

void startConsole() {
    installWebPlatform();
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
    if (wait == EndWait::ForTones) waitForTonesIdle();
    stopToneOutput();
    restoreDisplay();
    page::showEnd(status, message);
    if (platform().exitProcess) platform().exitProcess(status);
    std::_Exit(status);
}

// A page has no termination signals; the calls are kept for the console's waits.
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
