#include "bench/pty_measure.h"

#include <poll.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr std::uint32_t kIndexedFlag = 0x1000000;

std::uint32_t colourKey(const std::uint8_t rgb[3], int index) {
    if (index >= 0) return kIndexedFlag | static_cast<std::uint32_t>(index);
    return static_cast<std::uint32_t>(rgb[0]) << 16 | static_cast<std::uint32_t>(rgb[1]) << 8 |
           rgb[2];
}

std::size_t digits(long value) {
    return std::to_string(value).size();
}

// The length of the parameter that selects a colour: "38;2;R;G;B", "38;5;N" for an entry of the
// 256-colour palette beyond the first 16, or "3x" / "9x".
std::size_t colourParameterLength(std::uint32_t key) {
    if ((key & kIndexedFlag) != 0) {
        const auto index = static_cast<long>(key & ~kIndexedFlag);
        return index < 16 ? 2 : 5 + digits(index);
    }
    return 5 + digits(key >> 16) + 1 + digits((key >> 8) & 0xFF) + 1 + digits(key & 0xFF);
}

bool isBlank(const GridCell& c) {
    return c.glyph == " ";
}

// The colours in force on the terminal; unknown parts are -1. With `any` set the first cell
// written finds its colours in force (the least an update can need).
struct Pen {
    long fg = -1;
    long bg = -1;
    int blink = -1;
    bool any = false;
};

// Bytes for the colour change that one cell needs, and the pen afterwards.
std::size_t penCost(Pen& pen, const GridCell& cell) {
    const bool needsFg = !isBlank(cell);
    if (pen.any) {
        pen = Pen{needsFg ? static_cast<long>(cell.fg) : -1, cell.bg, cell.blink ? 1 : 0, false};
        return 0;
    }
    std::size_t params = 0;
    int count = 0;
    if (pen.bg != static_cast<long>(cell.bg)) {
        params += colourParameterLength(cell.bg);
        ++count;
        pen.bg = cell.bg;
    }
    if (needsFg && pen.fg != static_cast<long>(cell.fg)) {
        params += colourParameterLength(cell.fg);
        ++count;
        pen.fg = cell.fg;
    }
    if (needsFg && pen.blink != (cell.blink ? 1 : 0)) {
        params += cell.blink ? 1 : 2;
        ++count;
        pen.blink = cell.blink ? 1 : 0;
    }
    if (count == 0) return 0;
    return 3 + params + static_cast<std::size_t>(count - 1);
}

// The shortest escape sequence that moves the cursor (the program writes no control
// characters, so neither does the least): row 0 is an unknown position, column 81 the wait for
// the automatic wrap after the last column, which a glyph at column 1 of the next row uses.
std::size_t moveCost(int fromRow, int fromColumn, int row, int column) {
    auto relative = [](int n) { return n == 1 ? std::size_t{3} : 3 + digits(n); };
    const std::size_t cup =
        column == 1 ? (row == 1 ? 3 : 3 + digits(row)) : 4 + digits(row) + digits(column);
    if (fromRow == 0) return cup;
    if (fromColumn == kColumns + 1) return row == fromRow + 1 && column == 1 ? 0 : cup;
    if (fromRow == row && fromColumn == column) return 0;
    std::size_t best = cup;
    if (fromRow == row) {
        best = std::min(best, relative(std::abs(column - fromColumn)));  // CUF, CUB
        best = std::min(best, relative(column));                         // CHA
    } else if (row > fromRow && column == 1) {
        best = std::min(best, relative(row - fromRow));  // CNL
    }
    return best;
}

}  // namespace

PtyOptions benchOptions(bool trueColour) {
    PtyOptions o;
    o.binary = YAGI_BINARY;
    o.environment["COLORTERM"] =
        trueColour ? std::optional<std::string>("truecolor") : std::nullopt;
    return o;
}

std::int64_t nowNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

Grid snapshot(const PtySession& t) {
    Grid g;
    g.cells.reserve(kRows * kColumns);
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            const ShownCell s = t.cell(r, c);
            g.cells.push_back(
                GridCell{s.utf8, colourKey(s.fg, s.fgIndex), colourKey(s.bg, s.bgIndex), s.blink});
        }
    }
    g.cursorRow = t.cursorRow();
    g.cursorColumn = t.cursorColumn();
    g.cursorVisible = t.cursorVisible;
    return g;
}

std::size_t leastBytes(const Grid* before, const Grid& after) {
    std::size_t bytes = 0;
    Pen pen;
    int row = 0, column = 0;  // where the terminal's cursor stands, 0: unknown
    std::uint32_t clearBg = 0;
    if (before == nullptr) {
        std::map<std::uint32_t, int> blanks;
        for (const GridCell& c : after.cells) {
            if (isBlank(c)) ++blanks[c.bg];
        }
        int best = -1;
        for (const auto& [bg, n] : blanks) {
            if (n > best) {
                best = n;
                clearBg = bg;
            }
        }
        bytes += 3 + colourParameterLength(clearBg) + 4;  // SGR background, ED 2
        pen.bg = clearBg;
    } else {
        pen.any = true;
        row = before->cursorRow;
        column = before->cursorColumn;
    }
    auto differs = [&](std::size_t i) {
        const GridCell& c = after.cells[i];
        if (before == nullptr) return !isBlank(c) || c.bg != clearBg;
        const GridCell& b = before->cells[i];
        if (c.glyph != b.glyph || c.bg != b.bg) return true;
        return !isBlank(c) && (c.fg != b.fg || c.blink != b.blink);
    };
    for (int r = 1; r <= kRows; ++r) {
        int lastWritten = 0;  // column of the last cell written on this row
        for (int c = 1; c <= kColumns; ++c) {
            const auto i = static_cast<std::size_t>((r - 1) * kColumns + (c - 1));
            if (!differs(i)) continue;
            std::size_t reach = moveCost(row, column, r, c);
            Pen penAfter = pen;
            if (lastWritten > 0 && c > lastWritten + 1) {
                // Writing the unchanged cells between may be shorter than a move.
                Pen bridged = pen;
                std::size_t bridge = 0;
                for (int g = lastWritten + 1; g < c; ++g) {
                    const GridCell& gc =
                        after.cells[static_cast<std::size_t>((r - 1) * kColumns + g - 1)];
                    bridge += penCost(bridged, gc) + gc.glyph.size();
                }
                if (bridge < reach) {
                    reach = bridge;
                    penAfter = bridged;
                }
            }
            pen = penAfter;
            bytes += reach;
            bytes += penCost(pen, after.cells[i]) + after.cells[i].glyph.size();
            lastWritten = c;
            row = r;
            column = c + 1;
        }
    }
    const bool wasVisible = before != nullptr && before->cursorVisible;
    if (after.cursorVisible) {
        bytes += moveCost(row, column, after.cursorRow, after.cursorColumn);
        if (!wasVisible) bytes += 6;
    } else if (wasVisible) {
        bytes += 6;
    }
    return bytes;
}

bool waitForShown(PtySession& t, int row, int column, const std::string& utf8, int quietMs) {
    const bool shown =
        t.waitUntil([&] { return t.rowText(row, column, 80).compare(0, utf8.size(), utf8) == 0; });
    t.settle(quietMs);
    return shown;
}

bool waitForEntryPrompt(PtySession& t, int row) {
    const std::string prompt =
        row == 5 ? " BETRIEBSFREQUENZ IN MHZ          ? " : " ANZAHL ELEMENTE (MAX.10 - MIN.2) ? ";
    return waitForShown(t, row, 10, prompt);
}

bool waitForResultScreen(PtySession& t) {
    return t.waitUntil([&] { return t.rowText(22, 2, 21) == "    Neuberechnung N "; }) &&
           waitForShown(t, 14, 13, " m  ↕");
}

std::size_t drainQuiet(PtySession& t, int quietMs) {
    const std::size_t before = t.raw.size();
    t.settle(quietMs);
    return t.raw.size() - before;
}

std::int64_t timedExchange(PtySession& t, const std::string& bytes, std::size_t expected,
                           int timeoutMs) {
    std::string got;
    char buffer[16384];
    const std::int64_t start = nowNs();
    t.send(bytes);
    std::int64_t end = -1;
    const std::int64_t deadline = start + static_cast<std::int64_t>(timeoutMs) * 1000000;
    while (got.size() < expected) {
        const std::int64_t left = deadline - nowNs();
        if (left <= 0) break;
        pollfd p{t.master, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left / 1000000) + 1) <= 0) continue;
        const ssize_t n = ::read(t.master, buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    }
    if (got.size() >= expected) end = nowNs();
    t.raw += got;
    vterm_input_write(t.vt, got.data(), got.size());
    return end < 0 ? -1 : end - start;
}

std::int64_t processCpuNs(pid_t pid) {
    std::int64_t total = 0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(dir, ec)) {
        std::ifstream in(task.path() / "schedstat");
        std::int64_t ns = 0;
        if (in >> ns) total += ns;
    }
    return total;
}

long processCpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold blanks: the fields are counted after its closing parenthesis.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

long statusKb(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

Summary summarise(std::vector<double> values) {
    Summary s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    s.min = values.front();
    s.max = values.back();
    s.median = values[values.size() / 2];
    s.p90 = values[std::min(values.size() - 1, values.size() * 9 / 10)];
    return s;
}

std::string tableRow(const std::vector<std::string>& columns, const std::vector<int>& widths) {
    std::string out;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        std::string cell = columns[i];
        const int width = i < widths.size() ? widths[i] : 0;
        // Pad by characters, not bytes (a cell may hold UTF-8).
        int shown = 0;
        for (const char ch : cell) shown += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
        if (shown < width) cell += std::string(static_cast<std::size_t>(width - shown), ' ');
        out += cell;
        if (i + 1 < columns.size()) out += "  ";
    }
    return out;
}

std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}
