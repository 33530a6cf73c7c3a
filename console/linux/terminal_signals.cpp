#include "console/linux/terminal_signals.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace yagi {

namespace {

TerminalSession* handled = nullptr;
SignalActions told{};

constexpr int kHandled[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP,
                            SIGCONT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr std::size_t kHandledCount = sizeof kHandled / sizeof kHandled[0];
struct sigaction found[kHandledCount];
bool installed = false;

// The default action for sig from now on.
void resetToDefault(int sig) noexcept {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
}

// Gives the terminal back from inside a handler: the restore sequence and the settings found.
void giveBack(TerminalSession& s) noexcept {
    std::array<char, 128> buffer{};
    const std::size_t n =
        composeRestore(buffer.data(), buffer.size(), displayOptionsNow(s), s.kittyPushed.load(),
                       s.cursorShaped.load(), s.textMode.load());
    writeAllTo(s.outFd, std::string_view(buffer.data(), n));
    restoreTermios(s);
}

void onBreak(int) {
    if (told.breakRequested) told.breakRequested();
    if (handled) wakeProgram(*handled);
}

void onTermination(int sig) {
    if (told.terminationRequested) told.terminationRequested(sig);
    if (handled) wakeProgram(*handled);
}

void onResize(int) {
    if (!handled) return;
    handled->repaintNeeded.store(true);
    wakeProgram(*handled);
}

void install(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

// Takes the terminal again after a stop: raw mode (a shell may have changed the settings
// meanwhile) and a full repaint; the grid's screen is entered again only when the stop gave it
// back. Entering it a second time would save the cursor of the grid's screen over the one kept
// for the user's screen and push the keyboard flags twice.
void retake(TerminalSession& s, bool givenBack) noexcept {
    while (tcsetattr(s.inFd, TCSADRAIN, &s.raw) != 0 && errno == EINTR) {
    }
    if (givenBack) {
        std::array<char, 64> buffer{};
        const std::size_t n = composeReentry(buffer.data(), buffer.size(), s.options,
                                             s.kittyPushed.load(), s.textMode.load());
        writeAllTo(s.outFd, std::string_view(buffer.data(), n));
    }
    s.repaintNeeded.store(true);
    wakeProgram(s);
}

// Whether the terminal has been given back for a stop and not yet taken again. Whichever of the
// two handlers below exchanges it first takes the terminal again: SIGCONT's handler need not run
// inside SIGTSTP's (another thread may take it, or its delivery may be deferred).
std::atomic<bool> givenBack{false};

void onStop(int sig) {
    const int saved = errno;
    const bool ours = handled && handled->active.load();
    if (ours) {
        giveBack(*handled);
        givenBack.store(true);
    }
    // Stop as the default action would; SIGCONT's handler takes the terminal again.
    resetToDefault(sig);
    raise(sig);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);  // the stop happens here
    install(sig, onStop);
    // In an orphaned process group the kernel drops the stop: take the terminal back at once.
    if (ours && givenBack.exchange(false)) retake(*handled, true);
    errno = saved;
}

// Also after a stop the program could not see (SIGSTOP), or one whose terminal SIGTSTP's
// handler has already taken again: then the grid's screen was not left, and raw mode and a
// repaint are all that is needed.
void onContinue(int) {
    const int saved = errno;
    const bool wasGivenBack = givenBack.exchange(false);
    if (handled && handled->active.load()) retake(*handled, wasGivenBack);
    errno = saved;
}

void onFatal(int sig) {
    if (handled && handled->active.exchange(false)) giveBack(*handled);
    resetToDefault(sig);
    // Delivered with the default action as soon as the handler returns.
    raise(sig);
}

}  // namespace

void installTerminalSignals(TerminalSession& session, const SignalActions& actions) {
    handled = &session;
    told = actions;
    for (std::size_t i = 0; i < kHandledCount; ++i) sigaction(kHandled[i], nullptr, &found[i]);
    installed = true;
    install(SIGINT, onBreak);
    install(SIGQUIT, onBreak);
    install(SIGTERM, onTermination);
    install(SIGHUP, onTermination);
    install(SIGWINCH, onResize);
    install(SIGTSTP, onStop);
    install(SIGCONT, onContinue);
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) install(sig, onFatal);
}

void restoreTerminalSignals() {
    if (!installed) return;
    installed = false;
    for (std::size_t i = 0; i < kHandledCount; ++i) sigaction(kHandled[i], &found[i], nullptr);
}

}  // namespace yagi
