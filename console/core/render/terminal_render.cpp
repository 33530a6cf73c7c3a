// How a present is chosen. renderChanges turns the grid the terminal shows into the grid to be
// shown:
// 1. One pass over the grid to be shown (RenderContext, render_context.h) finds the blank cells,
//    their backgrounds, each row's blank tail and the glyph that follows each cell.
// 2. The change finder (Changes, change_finder.h) lists the cells that look unlike those shown;
//    a blank's foreground is never seen, so blanks are compared by their background.
// 3. Two ways are weighed: updating those cells, or clearing the screen in the background of
//    most blanks and writing what the clear leaves. A one-pass guess of each way's bytes
//    (guessedBytes, clearAtLeast, below) leaves a way that is clearly longer unpainted; where
//    the guesses are close, both are painted and the shorter is taken.
// 4. Each way is painted (cell_painter.h) in two orders, row by row and one attribute after the
//    other, and the shorter is taken; a painting stops as soon as it cannot be chosen.
// 5. Then the cursor mark: hidden while a long write is under way, placed and shown where a line
//    is typed, with the typing colours set, so that a typed key is its glyph alone.
// The terminal's start and end sequences are in terminal_sequences.h, the colour changes in
// colour_changes.h, the cursor's moves in cursor_moves.h, and what the terminal carries out (its
// colours, the repeat, the line ends, the moves to a row's start, the locale's glyphs) in
// display_options.h.
#include "console/core/render/terminal_render.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "console/core/grid/cp437.h"
#include "console/core/render/cell_painter.h"
#include "console/core/render/change_finder.h"
#include "console/core/render/cursor_moves.h"
#include "console/core/render/render_context.h"

namespace yagi {

namespace render {

namespace {

// Smaller updates are never shorter drawn anew from a clear.
constexpr std::size_t kClearAtLeast = 16;

// The clear guessed at its colour change and erase.
constexpr std::size_t kClearCost = 10;

// A way guessed longer than another by more than a twelfth is not painted: the guesses of the
// screens' ways are within that of their order.
bool clearlyLonger(std::size_t guess, std::size_t other) {
    return guess > other && guess - other > other / 12;
}

// The cursor mark is hidden while more than this many bytes are written, so that it is not
// seen wandering over the screen; a smaller write reaches the terminal in one piece.
constexpr std::size_t kHideCursorAbove = 256;

// About the bytes paintDifferences writes for the changes, found in one pass over them without
// painting: each glyph's bytes, a blank a byte, a gap of a few cells rewritten and a longer one
// a move, an erased row tail an erase and a move, a colour change where the glyphs' attribute
// changes along the rows. Only to tell a clearly longer way from a shorter one.
std::size_t guessedBytes(const Changes& changes, RenderContext& context) {
    const DisplayOptions& o = context.options;
    const std::size_t colourChange = o.trueColor ? 20 : o.palette256 ? 11 : 5;
    constexpr std::size_t kMove = 6;
    constexpr int kRewrittenGap = 3;
    std::size_t bytes = 0;
    int last = -1;  // the index of the last changed cell written, -1 before the first
    int erasedRow = 0;
    int attribute = -1;
    for (int k = 0; k < changes.count; ++k) {
        const int index = changes.cells[static_cast<std::size_t>(k)];
        const Place place = kPlaces[static_cast<std::size_t>(index)];
        const auto r = static_cast<std::size_t>(place.row);
        const bool isBlank = context.blank[static_cast<std::size_t>(index)];
        if (isBlank && place.column >= context.tail[r] && o.backgroundErase &&
            changes.inTail[r] >= 3) {
            if (erasedRow != place.row) bytes += kMove + 3;
            erasedRow = place.row;
            continue;
        }
        const int gap = index - last - 1;
        if (last < 0) {
            bytes += kMove;
        } else if (gap > 0) {
            const bool rewritten =
                kPlaces[static_cast<std::size_t>(last)].row == place.row && gap <= kRewrittenGap;
            bytes += rewritten ? static_cast<std::size_t>(gap) : kMove;
        }
        last = index;
        const Cell& cell = context.next.cells[static_cast<std::size_t>(index)];
        if (isBlank) {
            ++bytes;
            continue;
        }
        if (cell.attribute != attribute) bytes += colourChange;
        attribute = cell.attribute;
        // A glyph of code page 437 is one byte, or in UTF-8 beyond ASCII two or three.
        bytes += cell.code < 0x80 || !o.utf8 ? 1 : cp437ToUnicode(cell.code) < 0x800 ? 2 : 3;
    }
    return bytes;
}

// No more bytes than paintFromClear writes, found without painting: the clear (three bytes at
// least); every glyph that is not blank must be written, and a glyph not the same as the one
// before it on its row costs a byte at least (no repeat reaches it); each attribute of those
// glyphs but one (the one the clear may leave in force) needs a colour change of four bytes at
// least.
std::size_t clearAtLeast(const RenderContext& context) {
    return 3 + static_cast<std::size_t>(context.glyphRuns) +
           4 * static_cast<std::size_t>(std::max(0, context.glyphAttributes - 1));
}

// The attribute a clear paints: the background of most blanks; as foreground that of the first
// glyph on that background, whose colours are then in force (the painting takes them first,
// with no colour change at all); where no glyph stands on it, the foreground in force (`from`,
// -1: unknown), which the clear then need not change, else that of the first glyph.
CellAttribute clearAttribute(const RenderContext& context, int from) {
    const std::array<int, 8>& blanks = context.blanks;
    int background = (kDefaultAttribute >> 4) & 7;
    for (int b = 0; b < 8; ++b) {
        if (blanks[static_cast<std::size_t>(b)] > blanks[static_cast<std::size_t>(background)])
            background = b;
    }
    const int first = context.firstForegroundOn[static_cast<std::size_t>(background)];
    const int foreground = first >= 0 ? first : from >= 0 ? from & 0x0F : context.firstForeground;
    return static_cast<CellAttribute>(background << 4 | foreground);
}

// The cells a clear in clearAttribute leaves to be written. Without background-colour erase
// the clear leaves the default colours: every cell is written.
Changes changesAfterClear(const RenderContext& context, int from) {
    return Changes(nullptr, Cell{32, clearAttribute(context, from)}, context,
                   !context.options.backgroundErase);
}

// Clears the screen in the attribute of most of its blank cells, then writes the rest (the
// changes after that clear), into out. Where that would not be shorter than `shorter` bytes,
// returns false and stops as soon as that is known.
bool paintFromClear(RenderContext& context, TerminalState& state, std::string& out,
                    const Changes& afterClear, std::size_t shorter = kUnlimited) {
    const CellAttribute attribute = clearAttribute(context, state.attribute);
    Painter p{context, state, {}};
    p.add(context.colourChange(state.attribute, attribute));
    state.attribute = attribute;
    // From the top left corner erasing to the end of the screen clears it all.
    const bool atHome = state.row == 1 && state.column == 1;
    p.add(atHome ? "\x1b[J" : "\x1b[2J");
    const std::size_t cleared = p.length;
    // Erasing leaves the cursor where it was, but not necessarily waiting to wrap.
    if (state.column == kWrapPending) state.row = state.column = 0;
    // The cells' bytes from which the whole cannot be shorter (the home move below saves one).
    std::size_t limit = kUnlimited;
    if (shorter != kUnlimited) {
        if (shorter + 1 <= cleared) return false;
        limit = shorter + 1 - cleared;
    }
    if (!paintDifferences(afterClear, p, limit)) return false;
    // A clear followed by the move to the top left corner: the move first, then the erase to
    // the end of the screen, one byte shorter.
    constexpr std::string_view kHome = "\x1b[H";
    out = p.take();
    if (!atHome && std::string_view(out).substr(cleared, kHome.size()) == kHome) {
        out.replace(cleared - 4, 4 + kHome.size(), "\x1b[H\x1b[J");
    }
    return out.size() < shorter;
}

}  // namespace

}  // namespace render

std::string renderChanges(const TextScreen& previous, const TextScreen& next,
                          const DisplayOptions& options, bool full, TerminalState& state) {
    using namespace render;
    std::string out;
    RenderContext context(options, next);
    // After a full repaint the cursor mark is shown or hidden explicitly: the terminal may have
    // been used by others meanwhile.
    bool markUnknown = false;
    if (full) {
        state = TerminalState{};
        paintFromClear(context, state, out, changesAfterClear(context, state.attribute));
        if (out.size() > kHideCursorAbove) {
            out.insert(0, "\x1b[?25l");
        } else {
            markUnknown = true;
        }
    } else {
        // The cheaper of updating the changed cells and drawing the screen anew from a clear.
        TerminalState updated = state;
        const Changes changed(&previous, Cell{}, context, false);
        const std::size_t guess = guessedBytes(changed, context);
        std::optional<Changes> afterClear;
        std::size_t clearGuess = 0;
        if (guess > kClearAtLeast && guess > clearAtLeast(context)) {
            afterClear.emplace(changesAfterClear(context, state.attribute));
            clearGuess = kClearCost + guessedBytes(*afterClear, context);
        }
        if (afterClear && clearlyLonger(guess, clearGuess)) {
            // Drawn anew from a clear, the update being far longer.
            TerminalState cleared = state;
            paintFromClear(context, cleared, out, *afterClear);
            updated = cleared;
        } else {
            Painter p{context, updated, {}};
            paintDifferences(changed, p);
            out = p.take();
            // Where the clear was not guessed at, the update's own length decides.
            const bool clearHopeless = afterClear && clearlyLonger(clearGuess, guess);
            if (out.size() > kClearAtLeast && out.size() > clearAtLeast(context) &&
                !clearHopeless) {
                if (!afterClear) afterClear.emplace(changesAfterClear(context, state.attribute));
                TerminalState cleared = state;
                std::string fresh;
                if (paintFromClear(context, cleared, fresh, *afterClear, out.size())) {
                    out = std::move(fresh);
                    updated = cleared;
                }
            }
        }
        const bool wasVisible = state.cursorVisible;
        state = updated;
        if (wasVisible && out.size() > kHideCursorAbove) {
            out.insert(0, "\x1b[?25l");
            state.cursorVisible = false;
        }
    }
    if (next.cursorShown) {
        if (!state.cursorShaped && mayShapeCursor(options)) {
            out += cursorTypingShape(options);
            state.cursorShaped = true;
        }
        out += moveSequence(state.row, state.column, next.cursorRow, next.cursorColumn, false,
                            options.lineEnds, options.lineStartMoves)
                   .view();
        state.row = next.cursorRow;
        state.column = next.cursorColumn;
        if (!state.cursorVisible || markUnknown) {
            out += "\x1b[?25h";
            state.cursorVisible = true;
        }
        // Typed characters appear in the current colours: they are set now, so that a key
        // typed next is written as its glyph alone.
        const auto typing = next.currentAttribute;
        out += context.colourChange(state.attribute, typing);
        state.attribute = typing;
    } else if (state.cursorVisible || markUnknown) {
        out += "\x1b[?25l";
        state.cursorVisible = false;
    }
    return out;
}

}  // namespace yagi
