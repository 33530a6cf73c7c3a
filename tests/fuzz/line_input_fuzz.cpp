// Any keys typed into an input line, from any starting place on the screen: the line ends at
// Enter with a first field no longer than the line that was left standing (at most 255
// characters, each of code 32 to 254), the cursor never leaves the grid, the cursor mark is
// shown while the user types and hidden again afterwards, and the program never ends or waits
// for keys that were not typed.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <vector>

#include "console/console.h"
#include "console/line_input.h"
#include "console/ports.h"
#include "console/screen.h"

namespace yagi {

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

void requireCursorInGrid() {
    const TextScreen& s = textScreen();
    require(s.cursorRow >= 1 && s.cursorRow <= kScreenRows);
    require(s.cursorColumn >= 1 && s.cursorColumn <= kScreenColumns);
}

// Keys as a test types them; the input line checks the grid every time it takes keys.
struct FuzzKeys : KeySource {
    std::deque<PcKey> script;
    bool typing = false;
    bool collect(std::vector<KeyEvent>& out) override {
        requireCursorInGrid();
        if (typing) require(textScreen().cursorShown);
        while (!script.empty()) {
            out.push_back({KeyEventKind::Key, script.front()});
            script.pop_front();
        }
        return true;
    }
    // Every script ends with Enter, so the line never has to wait for more keys.
    bool wait(int) override { std::abort(); }
};

struct ProgramEnded {};

}  // namespace

}  // namespace yagi

using namespace yagi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    static FuzzKeys keys;
    resetConsole();
    console().ports.keys = &keys;
    console().ports.exitProcess = [](int) { throw ProgramEnded{}; };

    // The first bytes place the cursor and choose the prompt's length.
    setCursor(1 + data[0] % kScreenRows, 1 + data[1] % kScreenColumns);
    const Text prompt(static_cast<std::size_t>(data[2] % 100), 'P');

    // Then the keys: a byte 0 announces a key without a character (the next byte is its key
    // code), every other byte is a character code. The length the line has once each key is
    // taken is followed alongside, up to the first Enter.
    keys.script.clear();
    std::size_t lineLength = 0;
    bool ended = false;
    for (std::size_t i = 3; i < size; ++i) {
        PcKey key{data[i], 0};
        if (data[i] == 0 && i + 1 < size) key.keyCode = data[++i];
        keys.script.push_back(key);
        if (ended) continue;
        const std::uint8_t c = key.character;
        if (c >= 32 && c <= 254) {
            if (lineLength < kMaxLineLength) ++lineLength;
        } else if (c == 8 || (c == 0 && key.keyCode == 75)) {
            if (lineLength > 0) --lineLength;
        } else if (c == 27) {
            lineLength = 0;
        } else if (c == 13) {
            ended = true;
        }
    }
    keys.script.push_back(pc::kEnter);

    // The line takes keys only after it has shown the mark.
    keys.typing = true;
    Text field;
    try {
        field = readLine(prompt, true, true);
    } catch (const ProgramEnded&) {
        std::abort();  // input never ends the program
    }
    keys.typing = false;

    require(field.size() <= lineLength);
    require(field.size() <= kMaxLineLength);
    for (std::size_t i = 0; i < field.size(); ++i) {
        const int code = codeAt(field, i);
        require(code >= 32 && code <= 254);
    }
    requireCursorInGrid();
    require(!textScreen().cursorShown);
    return 0;
}
