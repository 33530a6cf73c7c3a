#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace yagi {

// What a terminal cell shows, as read back through libvterm.
struct ShownCell {
    int cp437 = -1;           // the code page 437 code of the glyph, -1 when it has none
    std::string utf8;         // the glyph as UTF-8
    std::uint8_t fg[3] = {};  // foreground RGB (indexed colours in libvterm's own palette)
    std::uint8_t bg[3] = {};
    int fgIndex = -1;  // the palette index of an indexed colour, -1 for RGB or default
    int bgIndex = -1;
    bool fgDefault = false;
    bool bgDefault = false;
    bool blink = false;
    bool bold = false;
};

struct PtyOptions {
    std::string binary;
    int rows = 25;
    int columns = 80;
    // Environment beyond the defaults; a value of nullopt removes the variable.
    std::map<std::string, std::optional<std::string>> environment;
    // Runs the program as a job of a small job-control shell in the terminal's session instead
    // of as the session's only process: the program gets a process group of its own in the
    // foreground, so terminal stops (Ctrl+Z, SIGTSTP) really stop it. The shell takes the
    // foreground back while the program is stopped, reports the stop and continues the program
    // on request; it ends with the program's own status.
    bool jobControl = false;
    // With jobControl: the job starts in the background (as `yagi &` does, or as a second
    // program on a terminal that another process group is using): the shell keeps the
    // foreground until continueJob() hands it over.
    bool startInBackground = false;
    // Answers the kitty keyboard query as kitty does (flags 0, ahead of the device attributes
    // that libvterm answers), so that the program pushes its keyboard flags.
    bool kittyKeyboard = false;
    // What the terminal answers to the XTVERSION query (CSI > 0 q), ahead of the device attributes
    // that libvterm answers, as a terminal that names itself does; empty: no answer, as libvterm.
    std::string versionAnswer;
    // The terminal's answers to the program's queries are kept back until releaseAnswers() (or
    // for good), so that they reach the program at a moment the test chooses, or a test can send
    // them its own way.
    bool holdAnswers = false;
    // Bytes the terminal has shown before the program starts (the state the user left it in).
    std::string terminalSetup;
    // false: the terminal ignores the alternate screen and the cursor save that goes with it,
    // as GNU screen does by default (altscreen off).
    bool alternateScreen = true;
    // Standard error is a pipe whose reading end is closed: writing to it fails (or raises
    // SIGPIPE).
    bool closedStandardError = false;
    // The terminal's descriptor is non-blocking (O_NONBLOCK), as other programs may leave it.
    bool nonBlocking = false;
    // Standard error is the terminal too, as in a shell, instead of a pipe of its own (errText
    // then stays empty: what the program writes there is in raw).
    bool standardErrorOnTerminal = false;
    // The terminal carries out the program's requests to resize its window (CSI 8 ; rows ;
    // columns t), as VTE and konsole do; false: it ignores them, as xterm does by default.
    bool resizesOnRequest = false;
    // The processor the program is kept to, set in the child before the program is started as
    // taskset -c would; -1: any.
    int processor = -1;
    // Resource limits set in the child before the program is started, as ulimit would.
    std::vector<std::pair<int, rlimit>> limits;
    // Started as this user when the tests run as root (limits on processes bind only others);
    // -1: as the tests' own.
    int user = -1;
};

// How long a wait for what the program does may take at most: only a guard against a program
// that hangs, never a guess at how fast the machine is (a sanitizer build on a loaded machine
// with two cores takes seconds for what takes milliseconds on a quiet one).
inline constexpr std::chrono::seconds kHangGuard{60};

// A program running in a pseudo-terminal whose output is read into a libvterm screen that also
// answers the program's queries.
struct PtySession {
    explicit PtySession(const PtyOptions& options);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    void send(const std::string& bytes);
    // With holdAnswers: sends the answers kept back so far.
    void releaseAnswers();
    // Reads what the program writes for at most timeoutMs; true when something came.
    bool pump(int timeoutMs);
    // Reads output until predicate holds or timeout passes; the predicate's last value.
    bool waitUntil(const std::function<bool()>& predicate,
                   std::chrono::milliseconds timeout = kHangGuard);
    // How many of the bytes sent the program has not read yet (the terminal's input queue).
    int inputPending() const;
    // Reads output until the program has read every byte sent (timeout only guards against a
    // hang); true when it has.
    bool waitUntilRead(std::chrono::milliseconds timeout = kHangGuard);
    // Reads output until none has come for quietMs.
    void settle(int quietMs = 100, std::chrono::milliseconds timeout = kHangGuard);
    // Waits for the program to end (reading its output meanwhile); its wait status, or nullopt.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = kHangGuard);
    bool exited();
    void resize(int rows, int columns);
    // Sends the signal to the program (with jobControl to the program, not to its shell).
    void signal(int sig);
    // Closes the terminal's master side: the program's terminal hangs up.
    void hangUp();
    // Throws away what the screen shows, as a terminal that lost its content would.
    void clearScreen();
    // Sends the signal to the program's whole process group.
    void signalGroup(int sig);
    // With jobControl: waits until the shell reports the program stopped; true when it did.
    bool waitForStop(std::chrono::milliseconds timeout = kHangGuard);
    // As waitForStop, without reading what the program writes meanwhile (a terminal that does
    // not read).
    bool waitForStopUnread(std::chrono::milliseconds timeout = kHangGuard);
    // With jobControl: the shell gives the foreground back to the stopped program and sends its
    // group SIGCONT.
    void continueJob();
    // With jobControl: the shell sends the stopped program's group SIGCONT and keeps the
    // foreground itself, as `bg` does.
    void continueJobInBackground();

    ShownCell cell(int row, int column) const;                                     // counted from 1
    std::string rowText(int row, int firstColumn = 1, int lastColumn = 80) const;  // UTF-8
    int cursorRow() const;                                                         // counted from 1
    int cursorColumn() const;
    // The pseudo-terminal's settings now, and as they were before the program started.
    termios currentTermios() const;

    pid_t pid = -1;
    int master = -1;
    int errRead = -1;
    int pidFd = -1;
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    termios initialTermios{};
    std::string raw;      // every byte the program wrote to the terminal
    std::string errText;  // what it wrote to standard error
    bool cursorVisible = true;
    bool cursorBlink = false;
    int cursorShape = 0;
    bool altScreen = false;
    bool answerKitty = false;   // kittyKeyboard: the query is still to be answered
    std::string versionAnswer;  // still to be sent when the program asks for the version
    bool holdingAnswers = false;
    std::string heldAnswers;  // with holdAnswers: the answers not sent yet
    bool ignoreAlternateScreen = false;
    bool resizeOnRequest = false;
    // Every window size the program asked for (CSI 8 ; rows ; columns t), in order.
    std::vector<std::pair<int, int>> sizeRequests;
    std::size_t sizeRequestsSeen = 0;  // raw has been looked through up to here
    std::optional<int> status;
    rusage usage{};  // the program's own resource use, all its threads, once it has ended
    std::string home;
    // With jobControl: the program itself (pid is then its shell), the signals that stopped it
    // in order, and whether it is stopped now.
    pid_t programPid = -1;
    std::vector<int> stops;
    bool jobStopped = false;
    int jobReportFd = -1;   // the shell's reports: one byte per stop, the stopping signal
    int jobControlFd = -1;  // a byte here continues the stopped program

  private:
    void reap();
    void readMaster();
    void noteSizeRequests();
    void readErr();
    void readJobReports();
};

// The bytes of a Unicode character in UTF-8.
std::string utf8Of(char32_t c);

struct PlainRun {
    int status = -1;
    std::string errText;
};
// Runs the program with standard input and output that are not a terminal.
PlainRun runWithoutTerminal(const std::string& binary);

// Whether the settings show the terminal's ordinary line mode as it was before.
bool sameLineSettings(const termios& a, const termios& b);

}  // namespace yagi
