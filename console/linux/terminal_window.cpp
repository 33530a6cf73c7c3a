#include "console/linux/terminal_window.h"

#include <algorithm>
#include <array>

#include "console/core/grid/text_screen.h"

namespace yagi {

namespace {

// CSI 8 ; rows ; columns t, by plain copying (safe in a signal handler).
std::size_t composeSize(char* buffer, std::size_t capacity, int rows, int columns) noexcept {
    std::array<char, 32> bytes{};
    std::size_t n = 0;
    const auto addNumber = [&](int value) {
        char digits[12];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 && count < 12);
        while (count > 0) bytes[n++] = digits[--count];
    };
    for (const char c : {'\x1b', '[', '8', ';'}) bytes[n++] = c;
    addNumber(rows);
    bytes[n++] = ';';
    addNumber(columns);
    bytes[n++] = 't';
    if (n > capacity) return 0;
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    return n;
}

bool smallerThanTheGrid(TerminalSize size) {
    return size.rows > 0 && size.columns > 0 &&
           (size.rows < kScreenRows || size.columns < kScreenColumns);
}

}  // namespace

std::string growWindow(TerminalSession& session, TerminalSize found) {
    if (!smallerThanTheGrid(found)) return "";
    const int rows = std::max(found.rows, kScreenRows);
    const int columns = std::max(found.columns, kScreenColumns);
    session.foundRows.store(found.rows);
    session.foundColumns.store(found.columns);
    session.grownRows.store(rows);
    session.grownColumns.store(columns);
    std::array<char, 32> buffer{};
    return std::string(buffer.data(), composeSize(buffer.data(), buffer.size(), rows, columns));
}

bool growsWithoutWindow(TerminalFamily family) {
    return family == TerminalFamily::Konsole;
}

std::size_t composeWindowGiveBack(const TerminalSession& session, char* buffer,
                                  std::size_t capacity) noexcept {
    if (session.grownRows.load() == 0) return 0;
    const TerminalSize now = terminalSizeOf(session.outFd);
    if (now.rows != session.grownRows.load() || now.columns != session.grownColumns.load()) {
        return 0;
    }
    return composeSize(buffer, capacity, session.foundRows.load(), session.foundColumns.load());
}

std::size_t composeWindowRetake(const TerminalSession& session, char* buffer,
                                std::size_t capacity) noexcept {
    if (session.grownRows.load() == 0) return 0;
    const TerminalSize now = terminalSizeOf(session.outFd);
    if (!smallerThanTheGrid(now)) return 0;
    return composeSize(buffer, capacity, std::max(now.rows, kScreenRows),
                       std::max(now.columns, kScreenColumns));
}

}  // namespace yagi
