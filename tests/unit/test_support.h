#pragma once

#include <deque>
#include <string>

#include "console/keyboard.h"
#include "console/platform.h"
#include "console/core/text_screen.h"

// Thrown where the program would end, so that a test can see how it ended.
struct ProgramExit {
    int status;
};

// Keys that a test types; wait() throws when the script has run out, so a test that waits
// for more keys than it typed fails instead of hanging.
struct ScriptedKeys : KeySource {
    std::deque<PcKey> script;
    void collect() override {
        while (!script.empty()) {
            pushKey(script.front());
            script.pop_front();
        }
    }
    void wait(int) override { throw ProgramExit{-1}; }
    void type(const std::string& chars) {
        for (char c : chars) script.push_back(PcKey{static_cast<std::uint8_t>(c), 0});
    }
    void press(PcKey key) { script.push_back(key); }
};

// The editing keys and some keys without a character, as the PC keyboard reports them.
namespace pc {
inline constexpr PcKey kEnter{13, 28};
inline constexpr PcKey kBackspace{8, 14};
inline constexpr PcKey kCtrlH{8, 35};
inline constexpr PcKey kEscape{27, 1};
inline constexpr PcKey kTab{9, 15};
inline constexpr PcKey kCtrlC{3, 46};
inline constexpr PcKey kLeft{0, 75};
inline constexpr PcKey kRight{0, 77};
inline constexpr PcKey kUp{0, 72};
inline constexpr PcKey kDown{0, 80};
inline constexpr PcKey kHome{0, 71};
inline constexpr PcKey kEnd{0, 79};
inline constexpr PcKey kPageUp{0, 73};
inline constexpr PcKey kPageDown{0, 81};
inline constexpr PcKey kInsert{0, 82};
inline constexpr PcKey kDelete{0, 83};
inline constexpr PcKey kF1{0, 59};
inline constexpr PcKey kF10{0, 68};
inline constexpr PcKey kF12{0, 134};
inline constexpr PcKey kAltA{0, 30};
}  // namespace pc

// Counts what the console hands to the display and keeps the last grid presented.
struct RecordingDisplay : Display {
    int entered = 0, presented = 0, restored = 0;
    TextScreen shown;
    void enterTextMode() override { ++entered; }
    void present(const TextScreen& screen) override {
        ++presented;
        shown = screen;
    }
    void restore(const TextScreen&) override { ++restored; }
};

// A fresh console for each test: start-of-run state, the fakes installed, exits throwing.
struct ConsoleFixture {
    ScriptedKeys keys;
    RecordingDisplay display;
    ConsoleFixture();
    ~ConsoleFixture();
};

// Runs f and returns the exit status it ended the program with; fails the test if it returns.
int exitStatusOf(const std::function<void()>& f);

// The characters of a row from firstColumn to lastColumn, as codes.
std::string rowText(const TextScreen& screen, int row, int firstColumn = 1,
                    int lastColumn = kScreenColumns);
inline std::string rowText(int row, int firstColumn = 1, int lastColumn = kScreenColumns) {
    return rowText(textScreen(), row, firstColumn, lastColumn);
}
