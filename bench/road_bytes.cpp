// Bytes: what yagi writes to the terminal for each screen, each transition and each typed key
// along the road of one design, against what ncurses at its best writes for the same screens
// (bench/ncurses_peer.cpp), both walked in the same run in 24-bit colour, in 256 colours and in
// 16 (and once more in 256 colours with ncurses kept to its 16 indexed colours, shown beside the
// goals), and against the two floors of each step (bench/floor.h) found from the screens yagi
// showed. The first screen counts
// everything written from the start (terminal set-up included), the end everything written after
// the last Escape.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/floor.h"
#include "bench/road.h"

namespace yagi {

namespace {

bool showBytes = false;  // --show: print what was written for each step, escaped

// Makes control bytes readable: ESC becomes \e, a carriage return \x0d, while bytes from 0x80 up
// pass through so that UTF-8 glyphs stay legible.
std::string escaped(const std::string& bytes) {
    std::string out;
    for (const char ch : bytes) {
        // Without the cast, a signed char would make the bytes from 0x80 up negative and send them
        // into the branch for those below 0x20.
        const auto b = static_cast<unsigned char>(ch);
        if (b == 0x1b) {
            out += "\\e";
        } else if (b < 0x20 || b == 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", b);
            out += code;
        } else {
            out += ch;
        }
    }
    return out;
}

// After walkBoth() succeeds both lists are as long as the road, and index i is the same step in
// each.
struct Walked {
    std::vector<StepResult> yagi, peer;
};

// A set-up of the terminal's colours, and how ncurses uses them.
struct Mode {
    const char* name;
    ColourSetUp colours;
    PeerColours peer;
    const char* peerSetUp;
    bool goals = true;  // false: shown beside the goals, which it does not count for
};

// Both along the road, the one that goes first alternating from mode to mode.
bool walkBoth(const std::vector<RoadStep>& road, const Mode& mode, bool yagiFirst, Walked& w) {
    std::string error;
    for (int turn = 0; turn < 2; ++turn) {
        // With yagiFirst false, turn 0 gives true == false, so ncurses goes first, and turn 1
        // gives false == false, yagi's turn.
        const bool yagiTurn = (turn == 0) == yagiFirst;
        PtySession t(yagiTurn ? benchOptions(mode.colours) : peerOptions(mode.colours, mode.peer));
        std::vector<StepResult> steps = walk(t, road, error);
        // walk() stops at the first step that does not show, so a short list is the sign of
        // failure and error names the step.
        if (steps.size() != road.size()) {
            std::fprintf(stderr, "%s: %s\n", yagiTurn ? "yagi" : "ncurses", error.c_str());
            return false;
        }
        (yagiTurn ? w.yagi : w.peer) = std::move(steps);
    }
    return true;
}

int differingCells(const Mode& mode, const Grid& yagi, const Grid& peer) {
    // The overload above hides the one of bench/road.h within the unnamed namespace; this call
    // still finds it by argument-dependent lookup, as IndexedColours belongs to yagi.
    return differingCells(yagi, yagiColours(mode.colours), peer,
                          peerColours(mode.colours, mode.peer));
}

struct ModeResult {
    bool ok = false;
    double whole = 0, best = 1e9, worst = 0;
    std::string worstName;
    int differing = 0;
    // Against the floors: the whole road, and the worst step against the row-order floor.
    double wholeStrict = 0, wholeRowOrder = 0, worstRowOrder = 0, wholeWithMoves = 0;
    // The row-order floor with the terminal's own moves against the row-order floor: how close
    // a renderer that writes each changed run once, in row order, can come to it at best.
    double movesOverRowOrder = 0;
    std::string worstRowOrderName;
};

// The bytes of the start that set the terminal up rather than draw: the alternate screen (with
// the title saved, as xterm's entry has it), the queries of the terminal's keyboard protocol,
// cursor shape, name and device, and the cursor shape for typing, as far as the program writes
// them. The floor counts them at their own length.
std::size_t setUpBytes(const std::string& written) {
    std::size_t n = 0;
    for (const char* part : {"\x1b[?1049h", "\x1b[22;0;0t", "\x1b[?u", "\x1bP$q q\x1b\\",
                             "\x1b[>0q", "\x1b[>c", "\x1b[c", "\x1b[3 q"}) {
        if (written.find(part) != std::string::npos) n += std::string(part).size();
    }
    return n;
}

// The floors of each step of the road as yagi walked it: the start from a terminal of unknown
// content with its set-up, the end at the program's own length (the terminal given back).
Floors stepFloor(const std::vector<RoadStep>& road, const std::vector<StepResult>& steps,
                 std::size_t i, ColourSetUp colours) {
    const std::size_t n = steps[i].written.size();
    if (road[i].shows.empty()) return {n, n, n};
    if (i == 0) {
        Floors f = drawingFloor(nullptr, steps[0].grid, colours);
        const std::size_t setUp = setUpBytes(steps[0].written);
        return {f.strict + setUp, f.rowOrder + setUp, f.withMoves + setUp};
    }
    return drawingFloor(&steps[i - 1].grid, steps[i].grid, colours);
}

ModeResult runMode(const Mode& mode, bool yagiFirst) {
    ModeResult m;
    const std::vector<RoadStep>& road = designRoad();
    Walked w;
    if (!walkBoth(road, mode, yagiFirst, w)) return m;
    std::printf("\n%s (ncurses: %s)\n", mode.name, mode.peerSetUp);
    const std::vector<int> widths = {30, 6, 8, 7, 7, 7, 6, 7, 6, 7, 7, 6};
    std::puts(tableRow({"step", "yagi", "ncurses", "×nc", "strict", "×strict", "row", "×row",
                        "moves", "×moves", "cells≠", "goal"},
                       widths)
                  .c_str());
    std::size_t yagiTotal = 0, peerTotal = 0, strictTotal = 0, rowTotal = 0, movesTotal = 0;
    auto over = [](std::size_t a, std::size_t b) {
        return b == 0 ? 0.0 : static_cast<double>(a) / static_cast<double>(b);
    };
    for (std::size_t i = 0; i < road.size(); ++i) {
        const std::size_t y = w.yagi[i].written.size();
        const std::size_t p = w.peer[i].written.size();
        const Floors f = stepFloor(road, w.yagi, i, mode.colours);
        yagiTotal += y;
        peerTotal += p;
        strictTotal += f.strict;
        rowTotal += f.rowOrder;
        movesTotal += f.withMoves;
        const int differ =
            road[i].shows.empty() ? 0 : differingCells(mode, w.yagi[i].grid, w.peer[i].grid);
        m.differing += differ;
        const double r = over(y, p);
        const double toRow = over(y, f.rowOrder);
        std::string goal = "-";
        if (road[i].kind != StepKind::Key) {
            if (mode.goals) goal = toRow <= 1.3 ? "met" : "MISSED";
            m.best = std::min(m.best, r);
            if (r > m.worst) {
                m.worst = r;
                m.worstName = road[i].name;
            }
        }
        if (toRow > m.worstRowOrder) {
            m.worstRowOrder = toRow;
            m.worstRowOrderName = road[i].name;
        }
        std::puts(
            tableRow({road[i].name, std::to_string(y), std::to_string(p), fixed(r, 3),
                      std::to_string(f.strict), fixed(over(y, f.strict), 3),
                      std::to_string(f.rowOrder), fixed(toRow, 3), std::to_string(f.withMoves),
                      fixed(over(y, f.withMoves), 3), std::to_string(differ), goal},
                     widths)
                .c_str());
        if (showBytes) {
            std::printf("    yagi:    %s\n", escaped(w.yagi[i].written).c_str());
            std::printf("    ncurses: %s\n", escaped(w.peer[i].written).c_str());
        }
    }
    m.whole = over(yagiTotal, peerTotal);
    m.wholeStrict = over(yagiTotal, strictTotal);
    m.wholeRowOrder = over(yagiTotal, rowTotal);
    m.wholeWithMoves = over(yagiTotal, movesTotal);
    m.movesOverRowOrder = over(movesTotal, rowTotal);
    std::puts(tableRow({"whole road", std::to_string(yagiTotal), std::to_string(peerTotal),
                        fixed(m.whole, 3), std::to_string(strictTotal), fixed(m.wholeStrict, 3),
                        std::to_string(rowTotal), fixed(m.wholeRowOrder, 3),
                        std::to_string(movesTotal), fixed(m.wholeWithMoves, 3), "",
                        !mode.goals               ? "-"
                        : m.wholeRowOrder <= 1.15 ? "met"
                                                  : "MISSED"},
                       widths)
                  .c_str());
    m.ok = true;
    return m;
}

}  // namespace

}  // namespace yagi

using namespace yagi;

int main(int argc, char** argv) {
    showBytes = argc > 1 && std::string(argv[1]) == "--show";
    std::puts(
        "Bytes written along the road 145 Enter 5 Enter A Esc G Esc N 432 Enter 10 Enter Esc,");
    std::puts(
        "yagi against ncurses drawing the same screens at its best (its blanks in the colours");
    std::puts("that cost it least), and against the floors");
    std::puts("(bench/floor.h): strict, and row-order, where a gap within a row costs the cheaper");
    std::puts("of rewriting it and the shortest forward move (goal: at most 1.15 x the row-order");
    std::puts(
        "floor over the road, 1.3 x on each step); moves: the row-order floor with each move");
    std::puts(
        "at the cost of the terminal's shortest cursor move. cells≠: cells shown differently.");
    const char* kPalette = "the PC palette in colours 16-31 by init_color";
    const Mode trueColour = {"24-bit colours, xterm-256color with COLORTERM=truecolor",
                             ColourSetUp::TrueColour, PeerColours::Best, kPalette};
    const Mode colours256 = {"256 colours, xterm-256color", ColourSetUp::Colours256,
                             PeerColours::Best, kPalette};
    const Mode colours16 = {"16 colours, xterm-16color", ColourSetUp::Colours16, PeerColours::Best,
                            "the 16 indexed colours; the terminal has no colours 16-31"};
    const Mode colours256Indexed = {"256 colours, xterm-256color, ncurses kept to 16 colours",
                                    ColourSetUp::Colours256, PeerColours::Indexed16,
                                    "the 16 indexed colours, not redefining any", false};
    const ModeResult t = runMode(trueColour, true);
    const ModeResult c256 = runMode(colours256, false);
    const ModeResult c16 = runMode(colours16, true);
    const ModeResult c256i = runMode(colours256Indexed, false);
    if (!t.ok || !c256.ok || !c16.ok || !c256i.ok) return 2;
    int missed = 0;
    auto goal = [&](const std::string& name, const std::string& now, const std::string& want,
                    bool met) {
        figure(name, now, want, met);
        missed += met ? 0 : 1;
    };
    shownFigure(
        "bytes, whole road, against ncurses at its best",
        ratio(t.whole) + " 24-bit / " + ratio(c256.whole) + " 256 / " + ratio(c16.whole) + " 16");
    const bool worst16 = c16.worst > c256.worst;
    shownFigure("bytes, each screen and transition, against ncurses at its best",
                ratio(t.best) + " to " + ratio(t.worst) + " (worst: " + t.worstName + ") 24-bit; " +
                    ratio(std::min(c256.best, c16.best)) + " to " +
                    ratio(std::max(c256.worst, c16.worst)) + " (worst: " +
                    (worst16 ? c16.worstName + ", 16" : c256.worstName + ", 256") + ") 16/256");
    goal("bytes, whole road, against the row-order floor (strict floor)",
         ratio(t.wholeRowOrder) + " (" + ratio(t.wholeStrict) + ") 24-bit / " +
             ratio(c256.wholeRowOrder) + " (" + ratio(c256.wholeStrict) + ") 256 / " +
             ratio(c16.wholeRowOrder) + " (" + ratio(c16.wholeStrict) + ") 16",
         "≤ 1.15× in each",
         t.wholeRowOrder <= 1.15 && c256.wholeRowOrder <= 1.15 && c16.wholeRowOrder <= 1.15);
    goal("bytes, worst step against the row-order floor",
         ratio(t.worstRowOrder) + " (" + t.worstRowOrderName + ") 24-bit / " +
             ratio(c256.worstRowOrder) + " (" + c256.worstRowOrderName + ") 256 / " +
             ratio(c16.worstRowOrder) + " (" + c16.worstRowOrderName + ") 16",
         "≤ 1.3× on each",
         t.worstRowOrder <= 1.3 && c256.worstRowOrder <= 1.3 && c16.worstRowOrder <= 1.3);
    shownFigure("bytes, whole road, against the row-order floor with the terminal's moves",
                ratio(t.wholeWithMoves) + " 24-bit / " + ratio(c256.wholeWithMoves) + " 256 / " +
                    ratio(c16.wholeWithMoves) + " 16");
    shownFigure("the row-order floor with the terminal's moves, against the row-order floor",
                ratio(t.movesOverRowOrder) + " 24-bit / " + ratio(c256.movesOverRowOrder) +
                    " 256 / " + ratio(c16.movesOverRowOrder) + " 16");
    shownFigure("bytes, whole road, 256 colours, ncurses in its 16 indexed colours",
                ratio(c256i.whole) + " ncurses");
    goal("cells shown unlike ncurses, 24-bit / 256 / 16 / 256 against 16",
         std::to_string(t.differing) + " / " + std::to_string(c256.differing) + " / " +
             std::to_string(c16.differing) + " / " + std::to_string(c256i.differing),
         "0", t.differing + c256.differing + c16.differing + c256i.differing == 0);

    // A typed key and Backspace on the input line.
    std::puts("\nTyping on the input line of the entry screen, bytes (goal: at most 1 and 4)");
    const std::vector<int> widths = {30, 7, 8, 7, 6};
    std::puts(tableRow({"key", "yagi", "ncurses", "cells≠", "goal"}, widths).c_str());
    Walked w;
    if (!walkBoth(typingRoad(), trueColour, true, w)) return 2;
    const std::size_t typedY = w.yagi[1].written.size(), typedP = w.peer[1].written.size();
    const std::size_t eraseY = w.yagi[2].written.size(), eraseP = w.peer[2].written.size();
    const int typedDiffer = differingCells(trueColour, w.yagi[1].grid, w.peer[1].grid);
    const int eraseDiffer = differingCells(trueColour, w.yagi[2].grid, w.peer[2].grid);
    const int differ = typedDiffer + eraseDiffer;
    const bool typedMet = typedY <= 1, eraseMet = eraseY <= 4;
    std::puts(tableRow({"typed key", std::to_string(typedY), std::to_string(typedP),
                        std::to_string(typedDiffer), typedMet ? "met" : "MISSED"},
                       widths)
                  .c_str());
    std::puts(tableRow({"Backspace", std::to_string(eraseY), std::to_string(eraseP),
                        std::to_string(eraseDiffer), eraseMet ? "met" : "MISSED"},
                       widths)
                  .c_str());
    if (showBytes) {
        for (std::size_t i = 1; i < 3; ++i) {
            std::printf("    yagi: %s   ncurses: %s\n", escaped(w.yagi[i].written).c_str(),
                        escaped(w.peer[i].written).c_str());
        }
    }
    figure("bytes for a typed key / Backspace",
           std::to_string(typedY) + " / " + std::to_string(eraseY) + " (ncurses " +
               std::to_string(typedP) + " / " + std::to_string(eraseP) + ")",
           "≤ 1 / ≤ 4", typedMet && eraseMet && differ == 0);
    missed += (typedMet ? 0 : 1) + (eraseMet ? 0 : 1) + (differ == 0 ? 0 : 1);
    return missed == 0 ? 0 : 1;
}
