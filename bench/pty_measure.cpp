#include "bench/pty_measure.h"

#include <poll.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace yagi {

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;
std::uint32_t colourKey(const std::uint8_t rgb[3], int index) {
    if (index >= 0) return kIndexedColourFlag | static_cast<std::uint32_t>(index);
    return static_cast<std::uint32_t>(rgb[0]) << 16 | static_cast<std::uint32_t>(rgb[1]) << 8 |
           rgb[2];
}

}  // namespace

PtyOptions benchOptions(ColourSetUp colours) {
    PtyOptions o;
    o.binary = YAGI_BINARY;
    o.environment["COLORTERM"] =
        colours == ColourSetUp::TrueColour ? std::optional<std::string>("truecolor") : std::nullopt;
    o.environment["TERM"] = colours == ColourSetUp::Colours16 ? "xterm-16color" : "xterm-256color";
    // The terminal names itself as xterm does, so the program writes to it what it writes to
    // xterm (the repeat of a glyph, the moves to the start of a row), as ncurses does from the
    // entry.
    o.versionAnswer = "\x1bP>|XTerm(379)\x1b\\";
    return o;
}

PtyOptions benchOptions(bool trueColour) {
    return benchOptions(trueColour ? ColourSetUp::TrueColour : ColourSetUp::Colours256);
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
    // The pen: the colours the next glyph is written in.
    VTermState* state = vterm_obtain_state(t.vt);
    const auto pen = [&](VTermAttr attr, bool foreground) {
        VTermValue v{};
        vterm_state_get_penattr(state, attr, &v);
        VTermColor c = v.color;
        if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) {
            return kNoColour;
        }
        if (VTERM_COLOR_IS_INDEXED(&c)) return kIndexedColourFlag | c.indexed.idx;
        vterm_screen_convert_color_to_rgb(t.screen, &c);
        const std::uint8_t rgb[3] = {c.rgb.red, c.rgb.green, c.rgb.blue};
        return colourKey(rgb, -1);
    };
    g.penFg = pen(VTERM_ATTR_FOREGROUND, true);
    g.penBg = pen(VTERM_ATTR_BACKGROUND, false);
    return g;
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

bool paste(PtySession& t, const std::string& bytes, int timeoutMs) {
    std::size_t done = 0;
    const std::int64_t deadline = nowNs() + static_cast<std::int64_t>(timeoutMs) * 1000000;
    while (done < bytes.size() && nowNs() < deadline) {
        pollfd p{t.master, POLLIN | POLLOUT, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        if ((p.revents & POLLIN) != 0) t.pump(0);
        if ((p.revents & POLLOUT) != 0) {
            const ssize_t n = ::write(t.master, bytes.data() + done,
                                      std::min<std::size_t>(4096, bytes.size() - done));
            if (n > 0) done += static_cast<std::size_t>(n);
        }
        if ((p.revents & (POLLHUP | POLLERR)) != 0) return false;
    }
    return done == bytes.size();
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
    s.p99 = values[std::min(values.size() - 1, values.size() * 99 / 100)];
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

}  // namespace yagi
