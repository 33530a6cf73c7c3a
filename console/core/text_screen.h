#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/core/text.h"

// Foreground in bits 0-3, background in bits 4-6, blink in bit 7.
using CellAttribute = std::uint8_t;

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr CellAttribute kDefaultAttribute = 7;

struct Cell {
    std::uint8_t code = 32;
    CellAttribute attribute = kDefaultAttribute;
    bool operator==(const Cell&) const = default;
};

// The 25x80 colour text screen: the one source of truth for what the terminal shows.
struct TextScreen {
    std::array<Cell, kScreenRows * kScreenColumns> cells{};
    int cursorRow = 1;
    int cursorColumn = 1;
    CellAttribute currentAttribute = kDefaultAttribute;
    bool keyLineShown = false;
    bool cursorShown = false;
    bool inTextMode = false;
    // The display was switched into the text mode during this run (restoreDisplay blanks it).
    bool modeSwitched = false;
};

TextScreen& textScreen();
inline Cell& cellAt(TextScreen& screen, int row, int column) {
    return screen.cells[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1))];
}
inline const Cell& cellAt(const TextScreen& screen, int row, int column) {
    return screen.cells[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1))];
}

// Takes over the display as at system start: a blank grid with the cursor at the top left.
void resetTextScreen();

void setTextMode();
void hideKeyLine();
void setColors(std::optional<int> foreground, std::optional<int> background = std::nullopt);
void clearScreen();
void setCursor(std::optional<int> row, std::optional<int> column = std::nullopt);
void putText(const Text& text);
void newLine();
void writeRaw(const Text& text);
void setCursorShown(bool shown);
Text charFromCode(int code);
void restoreDisplay();

// Hands the grid to the display so that the terminal shows it; called before every wait.
void presentScreen();
