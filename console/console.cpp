#include "console/console.h"

namespace yagi {

Console& console() {
    static Console* const theConsole = new Console;
    return *theConsole;
}

void resetConsole() {
    Console& c = console();
    c.screen = TextScreen{};
    c.keyboard.clear();
    c.arriving.clear();
    c.breakRequested.store(false);
    c.terminationSignal.store(0);
    clearToneQueue(c.tones);
    {
        std::lock_guard lock(c.tones.mutex);
        c.tones.clocked = false;
        c.tones.stopRequested = false;
        c.tones.passTime = nullptr;
        c.tones.breakOffs = 0;
    }
    c.pendingFault = 0;
    c.step = 0;
    c.ports = Ports{};
    c.teardown = Teardown{};
    c.threadLeftBehind = false;
    c.toneOutputStarted = false;
}

}  // namespace yagi
