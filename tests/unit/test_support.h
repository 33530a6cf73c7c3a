#pragma once

#include <deque>
#include <string>

#include "console/keyboard.h"
#include "console/platform.h"
#include "console/text_screen.h"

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
};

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
