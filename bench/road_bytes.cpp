// Bytes: what yagi writes to the terminal for each screen, each transition and each typed key
// along the road of one design, against what ncurses writes for the same screens, both walked in
// the same run in 24-bit and in 16 indexed colours. The first screen counts everything written
// from the start (terminal set-up included), the end everything written after the last Escape.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/road.h"

namespace yagi {

namespace {

bool showBytes = false;  // --show: print what was written for each step, escaped

std::string escaped(const std::string& bytes) {
    std::string out;
    for (const char ch : bytes) {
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

struct Walked {
    std::vector<StepResult> yagi, peer;
};

// Both along the road, the one that goes first alternating with the colour mode.
bool walkBoth(const std::vector<RoadStep>& road, bool trueColour, Walked& w) {
    std::string error;
    for (int turn = 0; turn < 2; ++turn) {
        const bool yagiTurn = (turn == 0) == trueColour;
        PtySession t(yagiTurn ? benchOptions(trueColour) : peerOptions(trueColour));
        std::vector<StepResult> steps = walk(t, road, error);
        if (steps.size() != road.size()) {
            std::fprintf(stderr, "%s: %s\n", yagiTurn ? "yagi" : "ncurses", error.c_str());
            return false;
        }
        (yagiTurn ? w.yagi : w.peer) = std::move(steps);
    }
    return true;
}

struct ModeResult {
    bool ok = false;
    double whole = 0, best = 1e9, worst = 0;
    std::string worstName;
    int differing = 0;
};

ModeResult runMode(bool trueColour) {
    ModeResult m;
    const std::string mode = trueColour ? "24-bit" : "16 indexed";
    const std::vector<RoadStep>& road = designRoad();
    Walked w;
    if (!walkBoth(road, trueColour, w)) return m;
    std::printf(
        "\n%s colours (ncurses: %s)\n", mode.c_str(),
        trueColour ? "PC palette in colours 16-31 by init_color" : "the 16 indexed colours");
    const std::vector<int> widths = {30, 7, 8, 7, 7, 6};
    std::puts(tableRow({"step", "yagi", "ncurses", "ratio", "cells≠", "goal"}, widths).c_str());
    std::size_t yagiTotal = 0, peerTotal = 0;
    for (std::size_t i = 0; i < road.size(); ++i) {
        const std::size_t y = w.yagi[i].written.size();
        const std::size_t p = w.peer[i].written.size();
        yagiTotal += y;
        peerTotal += p;
        const int differ =
            road[i].shows.empty() ? 0 : differingCells(w.yagi[i].grid, w.peer[i].grid);
        m.differing += differ;
        const double r = p == 0 ? 0.0 : static_cast<double>(y) / static_cast<double>(p);
        std::string goal = "-";
        if (road[i].kind != StepKind::Key) {
            const bool met = r <= 0.75;
            goal = met ? "met" : "MISSED";
            m.best = std::min(m.best, r);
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
    m.whole = static_cast<double>(yagiTotal) / static_cast<double>(peerTotal);
    std::puts(tableRow({"whole road", std::to_string(yagiTotal), std::to_string(peerTotal),
                        fixed(m.whole, 3), "", m.whole <= 0.45 ? "met" : "MISSED"},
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
    int missed = 0;
    for (const bool trueColour : {true, false}) {
        const ModeResult m = runMode(trueColour);
        const std::string mode = trueColour ? ", 24-bit" : ", 16 colours";
        if (!m.ok) return 2;
        const bool sameScreens = m.differing == 0;
        const bool wholeMet = m.whole <= 0.45;
        const bool eachMet = m.worst <= 0.75;
        figure("bytes, whole road" + mode, ratio(m.whole) + " ncurses", "≤ 0.45×", wholeMet);
        figure("bytes, each screen and transition" + mode,
               ratio(m.best) + " to " + ratio(m.worst) + " (worst: " + m.worstName + ")",
               "≤ 0.75× on each", eachMet);
        figure("cells shown unlike ncurses" + mode, std::to_string(m.differing), "0", sameScreens);
        missed += (wholeMet ? 0 : 1) + (eachMet ? 0 : 1) + (sameScreens ? 0 : 1);
    }

    // A typed key and Backspace on the input line.
    std::puts("\nTyping on the input line of the entry screen, bytes (goal: at most 1 and 4)");
    const std::vector<int> widths = {30, 7, 8, 7, 6};
    std::puts(tableRow({"key", "yagi", "ncurses", "cells≠", "goal"}, widths).c_str());
    Walked w;
    if (!walkBoth(typingRoad(), true, w)) return 2;
    const std::size_t typedY = w.yagi[1].written.size(), typedP = w.peer[1].written.size();
    const std::size_t eraseY = w.yagi[2].written.size(), eraseP = w.peer[2].written.size();
    const int differ = differingCells(w.yagi[1].grid, w.peer[1].grid) +
                       differingCells(w.yagi[2].grid, w.peer[2].grid);
    const bool typedMet = typedY <= 1, eraseMet = eraseY <= 4;
    std::puts(tableRow({"typed key", std::to_string(typedY), std::to_string(typedP),
                        std::to_string(differingCells(w.yagi[1].grid, w.peer[1].grid)),
                        typedMet ? "met" : "MISSED"},
                       widths)
                  .c_str());
    std::puts(tableRow({"Backspace", std::to_string(eraseY), std::to_string(eraseP),
                        std::to_string(differingCells(w.yagi[2].grid, w.peer[2].grid)),
                        eraseMet ? "met" : "MISSED"},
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
