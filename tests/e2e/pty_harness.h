#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
};

// A program running in a pseudo-terminal whose output is read into a libvterm screen that also
// answers the program's queries.
struct PtySession {
    explicit PtySession(const PtyOptions& options);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    void send(const std::string& bytes);
    // Reads what the program writes for at most timeoutMs; true when something came.
    bool pump(int timeoutMs);
    // Reads output until predicate holds or timeout passes; the predicate's last value.
    bool waitUntil(const std::function<bool()>& predicate,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Reads output until none has come for quietMs.
    void settle(int quietMs = 100, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits for the program to end (reading its output meanwhile); its wait status, or nullopt.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool exited();
    void resize(int rows, int columns);
    void signal(int sig);
    // Closes the terminal's master side: the program's terminal hangs up.
    void hangUp();
    // Throws away what the screen shows, as a terminal that lost its content would.
    void clearScreen();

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
    std::optional<int> status;
    std::string home;

  private:
    void reap();
    void readMaster();
    void readErr();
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
