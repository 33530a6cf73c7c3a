// What one present knows about the grid to be shown: which cells are blank, each row's blank
// tail, the glyph that follows each cell, and the bytes of the glyphs and colour changes it has
// built, each built once; with the comparisons of cells the change finder and the painters
// share.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/core/grid/text_screen.h"
#include "console/core/render/colour_changes.h"
#include "console/core/render/display_options.h"

namespace yagi {

// The bytes that show one code's glyph; never a control character.
std::string glyphBytes(std::uint8_t code, const DisplayOptions& options);

namespace render {

// Two cells the same (the compiler compares them as one 16-bit word).
inline bool same(const Cell& a, const Cell& b) {
    return a.code == b.code && a.attribute == b.attribute;
}

inline bool erasable(const Cell& c) {
    return (c.code == 32 || c.code == 0) && (c.attribute & 0x80) == 0;
}

// The background and blink bits: all a blank cell shows.
inline constexpr CellAttribute kBackgroundBits = 0xF0;

// Two cells look alike: the same glyph in the same colours, or both blank on one background
// (the foreground of a blank is never seen).
inline bool lookAlike(const Cell& a, const Cell& b) {
    if (same(a, b)) return true;
    return erasable(a) && erasable(b) &&
           (a.attribute & kBackgroundBits) == (b.attribute & kBackgroundBits);
}

// The colours a blank cell of attribute `blank` is written in: its background, and as
// foreground `foreground` (the one in force, or the one of the glyph that follows).
inline CellAttribute blankColours(CellAttribute blank, int foreground) {
    return static_cast<CellAttribute>((blank & kBackgroundBits) | (foreground & 0x0F));
}

inline constexpr std::size_t kCells = kScreenRows * kScreenColumns;

// The row and column of each cell index, without a division.
struct Place {
    std::uint8_t row;
    std::uint8_t column;
};
inline constexpr std::array<Place, kCells> kPlaces = [] {
    std::array<Place, kCells> places{};
    for (std::size_t i = 0; i < kCells; ++i) {
        places[i] = {static_cast<std::uint8_t>(i / kScreenColumns + 1),
                     static_cast<std::uint8_t>(i % kScreenColumns + 1)};
    }
    return places;
}();

inline std::size_t indexOf(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
}

// What one call of renderChanges knows about the grid to be shown, and the bytes of the glyphs
// and colour changes it has built, each built once.
struct RenderContext {
    const DisplayOptions& options;
    const TextScreen& next;
    // The attribute of the first glyph that is not blank at or after each cell on its row, -1
    // when none.
    std::array<std::int16_t, kCells> nextGlyph;
    // The first column from which each row is blank to its end on one background (81: none).
    std::array<int, kScreenRows + 1> tail{};
    // The bytes of each code's glyph (at most four, UTF-8), filled in as the codes are met; a
    // size of 0: not yet.
    struct GlyphBytes {
        std::array<char, 4> bytes;
        std::uint8_t size = 0;
    };
    std::array<GlyphBytes, 256> glyphs{};
    // The glyphs that are not blank and not the same as the cell before them on the row, and
    // the attributes of the glyphs that are not blank.
    int glyphRuns = 0;
    int glyphAttributes = 0;
    // Each cell is blank (erasable); the blanks on each background; the foreground of the first
    // glyph that is not blank (the default one where there is none), and of the first on each
    // background (-1: none).
    std::array<bool, kCells> blank;
    std::array<int, 8> blanks{};
    int firstForeground = kDefaultAttribute & 0x0F;
    std::array<int, 8> firstForegroundOn;
    // The colour changes built so far (the first kKeptColourChanges of them kept).
    struct Sgr {
        int from;
        int to;
        std::uint8_t size;
        std::array<char, kMaxSgrBytes> bytes;
    };
    static constexpr std::size_t kKeptColourChanges = 48;
    std::array<Sgr, kKeptColourChanges> sgr;
    std::size_t sgrCount = 0;
    Sgr spare;
    ColourGroups colourGroups{options};

    RenderContext(const DisplayOptions& o, const TextScreen& n);
    std::string_view glyph(std::uint8_t code) {
        GlyphBytes& g = glyphs[code];
        if (g.size == 0) {
            const std::string bytes = glyphBytes(code, options);
            bytes.copy(g.bytes.data(), g.bytes.size());
            g.size = static_cast<std::uint8_t>(std::min(bytes.size(), g.bytes.size()));
        }
        return {g.bytes.data(), g.size};
    }
    std::string_view colourChange(int from, CellAttribute to) {
        for (std::size_t k = 0; k < sgrCount; ++k) {
            const Sgr& e = sgr[k];
            if (e.from == from && e.to == to) return {e.bytes.data(), e.size};
        }
        Sgr& e = sgrCount < sgr.size() ? sgr[sgrCount++] : spare;
        e.from = from;
        e.to = to;
        e.size = static_cast<std::uint8_t>(colourGroups.write(from, to, e.bytes.data()));
        return {e.bytes.data(), e.size};
    }
    int glyphAfter(int row, int column) const {
        if (row > kScreenRows) return -1;
        return nextGlyph[indexOf(row, column)];
    }
};

// Defined here, so that the one pass over the grid is compiled into the present that uses it.
inline RenderContext::RenderContext(const DisplayOptions& o, const TextScreen& n)
    : options(o), next(n) {
    std::array<bool, 256> seen{};
    bool glyphSeen = false;
    firstForegroundOn.fill(-1);
    for (int row = 1; row <= kScreenRows; ++row) {
        int glyph = -1;
        std::array<int, 8> rowFirstOn;  // the row's first glyph on each background
        rowFirstOn.fill(-1);
        for (int column = kScreenColumns; column >= 1; --column) {
            const std::size_t i = indexOf(row, column);
            const Cell& c = n.cells[i];
            const bool isBlank = erasable(c);
            blank[i] = isBlank;
            if (isBlank) {
                ++blanks[static_cast<std::size_t>((c.attribute >> 4) & 7)];
            } else {
                glyph = c.attribute;
                rowFirstOn[static_cast<std::size_t>((c.attribute >> 4) & 7)] = c.attribute & 0x0F;
                if (column == 1 || !same(n.cells[i - 1], c)) ++glyphRuns;
                if (!seen[c.attribute]) {
                    seen[c.attribute] = true;
                    ++glyphAttributes;
                }
            }
            nextGlyph[i] = static_cast<std::int16_t>(glyph);
        }
        // The first glyph of the first row that has one.
        if (!glyphSeen && glyph >= 0) {
            firstForeground = glyph & 0x0F;
            glyphSeen = true;
        }
        for (std::size_t b = 0; b < 8; ++b) {
            if (firstForegroundOn[b] < 0) firstForegroundOn[b] = rowFirstOn[b];
        }
        const Cell& last = cellAt(n, row, kScreenColumns);
        int column = kScreenColumns + 1;
        if (erasable(last)) {
            column = kScreenColumns;
            while (column > 1 && lookAlike(cellAt(n, row, column - 1), last)) --column;
        }
        tail[static_cast<std::size_t>(row)] = column;
    }
}

}  // namespace render

}  // namespace yagi
