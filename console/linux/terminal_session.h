#pragma once

#include <termios.h>

#include <atomic>
#include <functional>
#include <string_view>

#include "console/core/render/terminal_render.h"

namespace yagi {

struct TerminalSize {
    int rows = 0;  // 0: unknown
    int columns = 0;
};

// The terminal taken over by the program: its descriptors, its settings as found, and the
// flags that the signal handlers share with the program's thread.
struct TerminalSession {
    int inFd = -1;
    int outFd = -1;
    // The terminal opened once more, non-blocking, for the writes that must not wait (at a
    // termination, from a dying signal handler). A description of its own: switching outFd to
    // non-blocking for such a write would race with another thread doing the same and switching
    // it back, leaving the write to wait after all. -1: not to be had; outFd is switched then.
    int noWaitFd = -1;
    termios original{};
    termios raw{};
    bool haveTermios = false;
    DisplayOptions options{};
    // Written by the signal handlers to wake the program's wait.
    int wakeRead = -1;
    int wakeWrite = -1;

    std::atomic<bool> active{false};          // raw mode in force, the terminal is ours
    std::atomic<bool> textMode{false};        // the grid's own screen has been entered
    std::atomic<bool> kittySupported{false};  // the terminal speaks the kitty keyboard protocol
    std::atomic<bool> kittyPushed{false};     // our keyboard flags are on the terminal's stack
    std::atomic<bool> cursorShaped{false};    // the cursor shape has been changed
    std::atomic<bool> repaintNeeded{false};   // size changed or the program was continued
    std::atomic<int> startCursorShape{-1};    // the cursor shape the terminal reported, -1: none
    // The terminal has named itself as one that carries out the repeat of a glyph (CSI n b) and
    // the moves to the start of a row (CSI n E, CSI n F); an entry's rep alone does not say so
    // (mosh takes the xterm entries and carries out neither).
    std::atomic<bool> knownTerminal{false};
    // The window's size found at the first start and the size the program asked it to grow to
    // (terminal_window); 0 where it did not ask.
    std::atomic<int> foundRows{0}, foundColumns{0}, grownRows{0}, grownColumns{0};
    // The terminal's answers to the start-up queries are in: its device attributes have come,
    // or the time they had is over. A window too small is asked to grow only then, since the
    // answers tell whether it can.
    std::atomic<bool> answersIn{false};
    // The terminal has named itself as one that takes the size asked for without growing its
    // window (terminal_window): its window is never asked to grow.
    std::atomic<bool> growsWithoutWindow{false};
    // The terminal shows the notice of a window too small instead of the grid: keys typed
    // meanwhile are dropped, since the screens they would act on cannot be seen.
    std::atomic<bool> noticeShown{false};
    // When the program's thread began the write to the terminal under way (monotonicMs), 0: none.
    std::atomic<long long> writingSince{0};

    // The flag that tells the session termination has been asked for (not 0: the signal); once
    // it is set, writes and the restore no longer wait for a terminal that does not read. Given
    // by whoever starts the session; none: never asked.
    const std::atomic<int>* termination = nullptr;

    // What a break does while the terminal does not take the program's output: the program's
    // thread waits in its write and would act on the break only once the terminal reads again,
    // so the program is to end at once (with the signal's status: SIGQUIT for Ctrl+\). Given by
    // whoever starts the session; none: the break waits for the program's next look.
    void (*breakAtOnce)(int) noexcept = nullptr;

    // How bytes reach the terminal (tests record them instead).
    std::function<void(std::string_view)> write;
    // Runs each time a write that waits for the terminal to take more wakes (at least every
    // 100 ms), inputReady when the terminal's input has something: takes the keys typed
    // meanwhile, so that the break and the suspend key act while the terminal does not read.
    // Returns whether the input is still to be watched during this write (false: no room for
    // more keys, or the terminal gone). None: the input waits for the write to end.
    std::function<bool(bool inputReady)> whileWriting;
    // The terminal's size (tests give a fixed one).
    std::function<TerminalSize()> size;
    // Runs just before the terminal is given back (collects late answers to queries).
    std::function<void()> beforeRestore;
    // Runs once the grid's screen has been entered for the first time (sends the queries, which
    // no terminal may misread on the user's screen).
    std::function<void()> afterFirstEnter;
};

// The display options with what the terminal's answers have told so far. Async-signal-safe.
DisplayOptions displayOptionsNow(const TerminalSession& session) noexcept;

// Settings for the program's raw mode, derived from the settings found.
termios rawModeOf(const termios& original);
// What carriage returns and line feeds written to a terminal of these output settings do.
LineEnds lineEndsOf(tcflag_t outputFlags);

// Writes all bytes to fd, retrying after interruptions and waiting while a non-blocking
// descriptor takes no more; gives up when the terminal is gone. Once termination is asked for
// (termination, when given, is not 0), writes only what the terminal takes without waiting,
// through noWaitFd when there is one. Async-signal-safe.
void writeAllTo(int fd, std::string_view bytes, const std::atomic<int>* termination = nullptr,
                int noWaitFd = -1) noexcept;

// Writes all bytes to the session's terminal as writeAllTo does; while the terminal takes no
// more, also watches its input and runs whileWriting (when the session has it and a description
// of its own that does not wait, through which the bytes go then). For the program's thread.
void writeToTerminal(TerminalSession& session, std::string_view bytes);

// The size of the terminal on fd, or unknown.
TerminalSize terminalSizeOf(int fd);

// Reads the descriptors' settings, switches to raw mode and opens the wake pipe; started in the
// background, waits (stopped by SIGTTOU) until the program is in the foreground. False when the
// terminal cannot be used (errno says why).
bool beginSession(TerminalSession& session, int inFd, int outFd);

// Puts the settings found back, after the output written so far has gone out unless now is set
// (or the session's termination flag is set). Async-signal-safe.
void restoreTermios(const TerminalSession& session, bool now = false) noexcept;

// Whether the terminal does not take the program's output: a write to it has been under way for
// a quarter second (a screen takes a terminal that reads a few milliseconds). Async-signal-safe.
bool outputStalled(const TerminalSession& session) noexcept;

// Wakes the program's wait. Async-signal-safe.
void wakeProgram(const TerminalSession& session) noexcept;
// Empties the wake pipe.
void drainWakePipe(const TerminalSession& session);

// Milliseconds of a monotonic clock.
long long monotonicMs() noexcept;  // async-signal-safe

// Asks the terminal for kitty keyboard flags once it is known to support them and the grid's
// screen is in use (the flags belong to the screen they are pushed on).
void pushKittyFlagsIfReady(TerminalSession& session);

}  // namespace yagi
