/*
 * Builds the escape sequences that bring a terminal from one grid to another; sending them is left
 * to the caller. renderChanges walks the cells and joins a cursor move, attributeSgr and
 * glyphBytes for those that differ, while TerminalState carries the cursor and attribute from one
 * call to the next. Each returned string must therefore reach the terminal, in order, or the state
 * no longer matches it. composeRestore and composeReentry fill a caller's buffer instead, without
 * allocating.
 */
#include "console/terminal_render.h"

#include <array>
#include <cstring>

#include "console/cp437.h"

namespace {

// Indexed by the PC colour number: bit 0 is blue, bit 1 green, bit 2 red, and 8 to 15 are the
// bright versions. Colour 6 has its green halved, which makes it brown.
constexpr std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The PC numbers the colours blue, green, red; the terminal's indexed colours red, green, blue.
constexpr std::array<int, 8> kIndexedColour = {0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int value) {
    out += std::to_string(value);
}

void appendParameter(std::string& params, const std::string& p) {
    if (!params.empty()) params += ';';
    params += p;
}

std::string rgbParameter(int selector, Rgb c) {
    return std::to_string(selector) + ";2;" + std::to_string(c.red) + ';' +
           std::to_string(c.green) + ';' + std::to_string(c.blue);
}

// In indexed mode, bright red (12) keeps its low bits 4, which map to 1, and gives 91. The Linux
// console gets 31, and attributeSgr adds the bold that brightens it.
std::string foregroundParameter(int colour, const DisplayOptions& o) {
    if (o.trueColor) return rgbParameter(38, kPalette[static_cast<std::size_t>(colour)]);
    const int base = kIndexedColour[static_cast<std::size_t>(colour & 7)];
    if (colour < 8 || o.linuxConsole) return std::to_string(30 + base);
    return std::to_string(90 + base);
}

// Takes colours 0 to 7 only, the size of the index table; attributeSgr cuts the background to
// three bits.
std::string backgroundParameter(int colour, const DisplayOptions& o) {
    if (o.trueColor) return rgbParameter(48, kPalette[static_cast<std::size_t>(colour)]);
    return std::to_string(40 + kIndexedColour[static_cast<std::size_t>(colour)]);
}

// The Linux console shows the bright foregrounds through bold.
bool usesBold(const DisplayOptions& o) {
    return o.linuxConsole && !o.trueColor;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // Three-byte example: U+2588 splits into 2, 0x16 and 0x08 and becomes E2 96 88.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void moveTo(std::string& out, int row, int column) {
    out += "\x1b[";
    appendNumber(out, row);
    out += ';';
    appendNumber(out, column);
    out += 'H';
}

const char* cursorShapeSequence(const DisplayOptions& o) {
    return o.linuxConsole ? "\x1b[?2c" : "\x1b[3 q";
}

const char* cursorDefaultShapeSequence(const DisplayOptions& o) {
    return o.linuxConsole ? "\x1b[?0c" : "\x1b[0 q";
}

// Appends text at length, as far as capacity allows; plain copying, safe in a signal handler.
void appendRaw(char* buffer, std::size_t capacity, std::size_t& length, const char* text) {
    const std::size_t n = std::strlen(text);
    // A sequence that does not fit is left out whole, since a cut one would swallow the text after
    // it. No terminating zero is stored; the length alone marks the end.
    if (length + n > capacity) return;
    std::memcpy(buffer + length, text, n);
    length += n;
}

}  // namespace

Rgb colourRgb(int colour) {
    // The mask keeps the index inside the table for any int: 17 gives colour 1.
    return kPalette[static_cast<std::size_t>(colour & 15)];
}

std::string glyphBytes(std::uint8_t code, const DisplayOptions& options) {
    std::string out;
    if (options.utf8) {
        char32_t c = cp437ToUnicode(code);
        // Control codes, including 0x7F to 0x9F, become a blank: the terminal would act on them
        // instead of advancing one column, as renderChanges assumes.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) c = U' ';
        appendUtf8(out, c);
    } else {
        char c = cp437ToAscii(code);
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
        out += c;
    }
    return out;
}

// Gives the sequence that changes the terminal from attribute from to attribute to; a negative
// from means unknown, so everything is reset and set anew. From -1 to 0x1E (yellow on blue) yields
// parameters 0;93;44 in indexed mode, or 0;1;33;44 on the Linux console.
std::string attributeSgr(int from, CellAttribute to, const DisplayOptions& options) {
    const int fg = to & 0x0F;
    const int bg = (to >> 4) & 0x07;
    const bool blink = (to & 0x80) != 0;
    std::string params;
    if (from < 0) {
        params = "0";
        if (usesBold(options) && fg >= 8) appendParameter(params, "1");
        if (blink) appendParameter(params, "5");
        appendParameter(params, foregroundParameter(fg, options));
        appendParameter(params, backgroundParameter(bg, options));
    } else {
        const int oldFg = from & 0x0F;
        const int oldBg = (from >> 4) & 0x07;
        const bool oldBlink = (from & 0x80) != 0;
        // Bold changes only when the foreground crosses between 0-7 and 8-15; 22 takes it off
        // without touching the colours.
        if (usesBold(options) && (fg >= 8) != (oldFg >= 8)) {
            appendParameter(params, fg >= 8 ? "1" : "22");
        }
        if (blink != oldBlink) appendParameter(params, blink ? "5" : "25");
        if (fg != oldFg) appendParameter(params, foregroundParameter(fg, options));
        if (bg != oldBg) appendParameter(params, backgroundParameter(bg, options));
    }
    // An unchanged attribute must give nothing at all, because a sequence with no parameters is a
    // full reset.
    if (params.empty()) return "";
    return "\x1b[" + params + "m";
}

// previous must be what the terminal shows now, since cells equal in both grids are skipped. With
// full set it is ignored and the whole grid is sent.
std::string renderChanges(const TextScreen& previous, const TextScreen& next,
                          const DisplayOptions& options, bool full, TerminalState& state) {
    std::string out;
    if (full) {
        out += "\x1b[?25l\x1b[0m\x1b[2J";
        state = TerminalState{};
    }
    bool hidden = false;
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell& cell = cellAt(next, row, column);
            if (!full && cell == cellAt(previous, row, column)) continue;
            // Hidden before the first changed cell, so the cursor is not seen jumping about during
            // the repaint; the end of the function shows it again if wanted.
            if (!hidden && state.cursorVisible) {
                out += "\x1b[?25l";
                state.cursorVisible = false;
            }
            hidden = true;
            // Neighbouring changed cells share one move: for columns 5 to 7 only column 5 needs
            // it.
            if (state.row != row || state.column != column) moveTo(out, row, column);
            out += attributeSgr(state.attribute, cell.attribute, options);
            state.attribute = cell.attribute;
            out += glyphBytes(cell.code, options);
            state.row = row;
            // After the last column the terminal's cursor waits to wrap: treat it as unknown.
            state.column = column < kScreenColumns ? column + 1 : 0;
            // Rows and columns start at 1, so 0 matches no position and the next cell or the
            // cursor mark gets an explicit move.
            if (state.column == 0) state.row = 0;
        }
    }
    if (next.cursorShown) {
        if (!state.cursorShaped) {
            out += cursorShapeSequence(options);
            state.cursorShaped = true;
        }
        if (state.row != next.cursorRow || state.column != next.cursorColumn) {
            moveTo(out, next.cursorRow, next.cursorColumn);
            state.row = next.cursorRow;
            state.column = next.cursorColumn;
        }
        if (!state.cursorVisible) {
            out += "\x1b[?25h";
            state.cursorVisible = true;
        }
    } else if (state.cursorVisible) {
        out += "\x1b[?25l";
        state.cursorVisible = false;
    }
    return out;
}

const char* enterSequence(const DisplayOptions& options) {
    // The Linux console is not switched to an alternate screen, which is why composeRestore clears
    // it rather than switching back.
    return options.linuxConsole ? "\x1b[?25l" : "\x1b[?1049h\x1b[?25l";
}

std::string tooSmallNotice(const DisplayOptions& options) {
    return std::string("\x1b[?25l\x1b[0m\x1b[2J\x1b[H") +
           (options.utf8 ? "Terminal zu klein: 80x25 n\xc3\xb6tig"
                         : "Terminal zu klein: 80x25 noetig");
}

std::size_t composeRestore(char* buffer, std::size_t capacity, const DisplayOptions& options,
                           bool kittyPushed, bool cursorShaped, bool textMode) {
    std::size_t length = 0;
    // Comes before leaving the alternate screen: terminals with the kitty protocol keep a separate
    // keyboard mode stack for each screen. composeReentry mirrors this by entering first and
    // pushing afterwards.
    if (kittyPushed) appendRaw(buffer, capacity, length, kKittyPop);
    appendRaw(buffer, capacity, length, "\x1b[0m");
    if (cursorShaped) appendRaw(buffer, capacity, length, cursorDefaultShapeSequence(options));
    appendRaw(buffer, capacity, length, "\x1b[?25h");
    if (textMode) {
        appendRaw(buffer, capacity, length, options.linuxConsole ? "\x1b[2J\x1b[H" : "\x1b[?1049l");
    }
    return length;
}

std::size_t composeReentry(char* buffer, std::size_t capacity, const DisplayOptions& options,
                           bool kittyPushed, bool textMode) {
    std::size_t length = 0;
    if (textMode) appendRaw(buffer, capacity, length, enterSequence(options));
    if (kittyPushed) appendRaw(buffer, capacity, length, kKittyPush);
    return length;
}
