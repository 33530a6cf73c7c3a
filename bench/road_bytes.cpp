// Bytes: what yagi writes to the terminal for each screen, each transition and each typed key
// along the road of one design, against what ncurses writes for the same screens, both walked in
// the same run in 24-bit colour, in 256 colours and in 16 (and once more in 256 colours with
// ncurses kept to its 16 indexed colours, shown beside the goals). The first screen counts
// everything written from the start (terminal set-up included), the end everything written after
// the last Escape.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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

// best and worst cover screens and transitions, not typed keys; whole and differing cover the full
// road. ok stays false unless the mode was walked to its end.
struct ModeResult {
    bool ok = false;
    double whole = 0, best = 1e9, worst = 0;
    std::string worstName;
    int differing = 0;
};

ModeResult runMode(const Mode& mode, bool yagiFirst) {
    ModeResult m;
    const std::vector<RoadStep>& road = designRoad();
    Walked w;
    if (!walkBoth(road, mode, yagiFirst, w)) return m;
    std::printf("\n%s (ncurses: %s)\n", mode.name, mode.peerSetUp);
    const std::vector<int> widths = {30, 7, 8, 7, 7, 6};
    std::puts(tableRow({"step", "yagi", "ncurses", "ratio", "cells≠", "goal"}, widths).c_str());
    std::size_t yagiTotal = 0, peerTotal = 0;
    for (std::size_t i = 0; i < road.size(); ++i) {
        const std::size_t y = w.yagi[i].written.size();
        const std::size_t p = w.peer[i].written.size();
        yagiTotal += y;
        peerTotal += p;
        // The end step has no screen left to compare, as the program has exited by then.
        const int differ =
            road[i].shows.empty() ? 0 : differingCells(mode, w.yagi[i].grid, w.peer[i].grid);
        m.differing += differ;
        const double r = p == 0 ? 0.0 : static_cast<double>(y) / static_cast<double>(p);
        std::string goal = "-";
        // Typed keys have no ratio goal, yet their bytes are already in the totals. For a screen,
        // 400 bytes against 500 give 0.8: MISSED, and the new worst if nothing was higher before.
        if (road[i].kind != StepKind::Key) {
            if (mode.goals) goal = r <= 0.75 ? "met" : "MISSED";
            m.best = std::min(m.best, r);
            // Strictly greater, so of equal ratios the earliest step keeps the name.
            if (r > m.worst) {
                m.worst = r;
                m.worstName = road[i].name;
            }
        }
        std::puts(tableRow({road[i].name, std::to_string(y), std::to_string(p), fixed(r, 3),
                            std::to_string(differ), goal},
                           widths)
                      .c_str());
        if (showBytes) {
            std::printf("    yagi:    %s\n", escaped(w.yagi[i].written).c_str());
            std::printf("    ncurses: %s\n", escaped(w.peer[i].written).c_str());
        }
    }
    // The ratio of the sums, not the mean of the ratios, so large screens weigh more: 10 of 20 and
    // 100 of 1000 bytes give 110 / 1020, about 0.108, not 0.3.
    m.whole = static_cast<double>(yagiTotal) / static_cast<double>(peerTotal);
    std::puts(tableRow({"whole road", std::to_string(yagiTotal), std::to_string(peerTotal),
                        fixed(m.whole, 3), "",
                        !mode.goals       ? "-"
                        : m.whole <= 0.45 ? "met"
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
    std::puts("yagi against ncurses drawing the same screens (goal: at most 0.75 x on each screen");
    std::puts(
        "and transition, 0.45 x over the whole road). cells≠: cells the two show differently.");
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
    // Exit status 2 means that a step did not show, so the comparison is incomplete; 1 is kept for
    // missed goals. It is tested after all four modes have run, so the tables of those that worked
    // are still printed.
    if (!t.ok || !c256.ok || !c16.ok || !c256i.ok) return 2;
    int missed = 0;
    auto goal = [&](const std::string& name, const std::string& now, const std::string& want,
                    bool met) {
        figure(name, now, want, met);
        missed += met ? 0 : 1;
    };
    // Judged on the exact value, not on the printed three decimals: 0.4504 misses a goal of 0.45.
    goal("bytes, whole road, 24-bit", ratio(t.whole) + " ncurses", "≤ 0.45×", t.whole <= 0.45);
    goal("bytes, each screen and transition, 24-bit",
         ratio(t.best) + " to " + ratio(t.worst) + " (worst: " + t.worstName + ")",
         "≤ 0.75× on each", t.worst <= 0.75);
    goal("bytes, whole road, 16/256 colours",
         ratio(c256.whole) + " (256) / " + ratio(c16.whole) + " (16) ncurses", "≤ 0.45× both",
         c256.whole <= 0.45 && c16.whole <= 0.45);
    // On a tie the 256-colour step is named. With worst ratios of 0.70 in 16 colours and 0.60 in
    // 256, the row names the 16-colour step and adds ", 16".
    const bool worst16 = c16.worst > c256.worst;
    goal("bytes, each screen and transition, 16/256 colours",
         ratio(std::min(c256.best, c16.best)) + " to " + ratio(std::max(c256.worst, c16.worst)) +
             " (worst: " + (worst16 ? c16.worstName + ", 16" : c256.worstName + ", 256") + ")",
         "≤ 0.75× on each", c256.worst <= 0.75 && c16.worst <= 0.75);
    // Printed through shownFigure(), so it adds nothing to missed.
    shownFigure("bytes, whole road, 256 colours, ncurses in its 16 indexed colours",
                ratio(c256i.whole) + " ncurses");
    // The mode without byte goals counts here too: the cells must match in all four. Counts are
    // never negative, so a sum of 0 means that each is 0.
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
    // Positions follow typingRoad(): 0 is the start screen, not used here, 1 the typed key and 2
    // Backspace. A step inserted there would shift them.
    const std::size_t typedY = w.yagi[1].written.size(), typedP = w.peer[1].written.size();
    const std::size_t eraseY = w.yagi[2].written.size(), eraseP = w.peer[2].written.size();
    const int typedDiffer = differingCells(trueColour, w.yagi[1].grid, w.peer[1].grid);
    const int eraseDiffer = differingCells(trueColour, w.yagi[2].grid, w.peer[2].grid);
    const int differ = typedDiffer + eraseDiffer;
    // These goals are byte counts, not ratios to ncurses: only yagi's numbers are judged, and 2
    // bytes for a key already miss.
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
    // One row for three conditions. figure() is called directly because goal() would count them as
    // a single miss, while the sum below adds one for each, 3 at most.
    figure("bytes for a typed key / Backspace",
           std::to_string(typedY) + " / " + std::to_string(eraseY) + " (ncurses " +
               std::to_string(typedP) + " / " + std::to_string(eraseP) + ")",
           "≤ 1 / ≤ 4", typedMet && eraseMet && differ == 0);
    missed += (typedMet ? 0 : 1) + (eraseMet ? 0 : 1) + (differ == 0 ? 0 : 1);
    // The count is reduced to 0 or 1, which keeps it apart from status 2.
    return missed == 0 ? 0 : 1;
}
