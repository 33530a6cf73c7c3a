#include "console/line_input.h"

#include <cstdint>

#include "console/keyboard.h"
#include "console/core/text_screen.h"

namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kLeftArrowKeyCode = 75;

// Cursor left, blank, cursor left: blanks the cell before the cursor and stands on it.
const Text kErase{'\x1d', ' ', '\x1d'};

bool isBlank(int code) {
    return code == 32 || code == 9 || code == 10;
}

void eraseLast(Text& line) {
    line.pop_back();
    writeRaw(kErase);
}

}  // namespace

Text readLine(const Text& prompt, bool showQuestionMark, bool endLineAfterEnter) {
    writeRaw(prompt);
    if (showQuestionMark) writeRaw("? ");
    const bool wasHidden = !textScreen().cursorShown;
    if (wasHidden) setCursorShown(true);

    Text line;
    for (;;) {
        const PcKey key = nextKey();
        const std::uint8_t c = key.character;
        if (c >= 32 && c <= 254) {
            if (line.size() >= kMaxLineLength) continue;
            const Text typed(1, static_cast<char>(c));
            line += typed;
            writeRaw(typed);
        } else if (c == kBackspace || (c == 0 && key.keyCode == kLeftArrowKeyCode)) {
            if (!line.empty()) eraseLast(line);
        } else if (c == kEscape) {
            while (!line.empty()) eraseLast(line);
        } else if (c == kEnter) {
            break;
        }
        // Every other key is dropped without a trace.
    }

    if (wasHidden) setCursorShown(false);
    if (endLineAfterEnter) newLine();
    return firstField(line);
}

Text firstField(const Text& line) {
    std::size_t start = 0;
    while (start < line.size() && isBlank(codeAt(line, start))) ++start;
    if (start == line.size()) return "";
    if (line[start] == '"') {
        const std::size_t open = start + 1;
        const std::size_t close = line.find('"', open);
        return line.substr(open, close == Text::npos ? Text::npos : close - open);
    }
    const std::size_t comma = line.find(',', start);
    return line.substr(start, comma == Text::npos ? Text::npos : comma - start);
}
