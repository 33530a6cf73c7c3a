// What the program writes to the terminal for each screen and for small changes, against the
// fewest bytes that screen or change needs (computed from the grid the terminal shows).

#include <cstdio>
#include <string>
#include <vector>

#include "bench/pty_measure.h"

namespace {

struct Step {
    const char* name;
    const char* keys;  // sent after the previous step has settled
    bool wholeScreen;  // a new screen: compared with drawing it from scratch as well
    int waitRow, waitColumn;
    const char* waitText;  // what shows when the step's output is complete
};

// The road through every screen: entry, typed keys, a refused answer, the result at 432 MHz
// with 10 elements, the gamma match, the gain chart, and back.
const Step kSteps[] = {
    {"entry screen (start)", "", true, 5, 10, " BETRIEBSFREQUENZ IN MHZ          ? "},
    {"typed key '4'", "4", false, 5, 46, "4"},
    {"backspace", "\x7f", false, 5, 46, " "},
    {"typed key '0'", "0", false, 5, 46, "0"},
    {"refused answer 0 + Enter", "\r", false, 5, 10, " BETRIEBSFREQUENZ IN MHZ          ? "},
    {"typed 432 + Enter", "432\r", false, 6, 10, " ANZAHL ELEMENTE (MAX.10 - MIN.2) ? "},
    {"result 432 MHz, 10 el.", "10\r", true, 14, 13, " m  ↕"},
    {"gamma match (a)", "a", true, 22, 20, " >>  Zurück zur Berechnung mit ESC "},
    {"result again (CSI 27 u)", "\x1b[27u", true, 14, 13, " m  ↕"},
    {"gain chart (g)", "g", true, 23, 14, " >> ZURÜCK ZUR BERECHNUNG MIT ESCAPE-TASTE"},
    {"result again (CSI 27 u)", "\x1b[27u", true, 14, 13, " m  ↕"},
};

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

// The terminal's set-up at the start (queries, alternate screen, hidden cursor mark) belongs to
// no screen: its length at the front of bytes.
std::size_t setupLength(const std::string& bytes) {
    std::size_t at = 0;
    for (const char* part : {"\x1b[?1049h", "\x1b[?25l", "\x1b[?u", "\x1bP$q q\x1b\\", "\x1b[c"}) {
        const std::string p = part;
        if (bytes.compare(at, p.size(), p) == 0) at += p.size();
    }
    return at;
}

bool fullRepaint(const std::string& bytes) {
    return bytes.find("\x1b[2J") != std::string::npos;
}

int runMode(bool trueColour) {
    std::printf("\n%s\n", trueColour ? "24-bit colour" : "256-colour palette");
    const std::vector<int> widths = {26, 8, 8, 8, 7, 6, 5};
    std::puts(
        tableRow({"step", "written", "least", "update", "ratio", "clear", "goal"}, widths).c_str());
    PtySession t(benchOptions(trueColour));
    Grid before;
    bool haveBefore = false;
    int missed = 0;
    std::size_t setup = 0;
    for (const Step& s : kSteps) {
        const std::size_t start = t.raw.size();
        if (*s.keys != '\0') t.send(s.keys);
        if (!waitForShown(t, s.waitRow, s.waitColumn, s.waitText)) {
            std::fprintf(stderr, "step '%s' did not show its screen\n", s.name);
            return 2;
        }
        std::string written = t.raw.substr(start);
        if (start == 0) {
            setup = setupLength(written);
            written.erase(0, setup);
        }
        const Grid after = snapshot(t);
        const std::size_t fromScratch = leastBytes(nullptr, after);
        const std::size_t update = haveBefore ? leastBytes(&before, after) : fromScratch;
        // The least the terminal needs: the cheaper of an update and a fresh drawing, and only
        // the update where a few cells change.
        const std::size_t least = s.wholeScreen ? std::min(fromScratch, update) : update;
        const double ratio =
            least == 0 ? 0.0 : static_cast<double>(written.size()) / static_cast<double>(least);
        const bool repaint = fullRepaint(written);
        const bool ok = ratio <= 1.25 && (s.wholeScreen || !repaint);
        missed += ok ? 0 : 1;
        std::puts(tableRow({s.name, std::to_string(written.size()), std::to_string(least),
                            haveBefore ? std::to_string(update) : "-", fixed(ratio, 2),
                            repaint ? "yes" : "no", ok ? "met" : "MISSED"},
                           widths)
                      .c_str());
        if (showBytes) std::printf("    %s\n", escaped(written).c_str());
        before = after;
        haveBefore = true;
    }
    std::printf("(set-up at the start, not counted above: %zu bytes)\n", setup);
    return missed;
}

}  // namespace

int main(int argc, char** argv) {
    showBytes = argc > 1 && std::string(argv[1]) == "--show";
    std::puts("Bytes written per screen and per change (goal: at most 1.25 x the least, no full");
    std::puts("repaint for a change of a few cells). least = the cheaper of drawing the screen");
    std::puts("from a clear in its background and updating the previous one; update = the latter.");
    const int missed = runMode(true) + runMode(false);
    return missed == 0 ? 0 : 1;
}
