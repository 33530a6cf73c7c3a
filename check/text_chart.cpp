#include "check/text_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace yagi {

namespace {

constexpr int kRows = 8;
constexpr std::size_t kMaxColumns = 61;

std::string label(const char* pattern, double value) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

std::string sweepChart(const std::vector<Figures>& sweep, int designIndex) {
    if (sweep.size() < 2) return "";
    const std::size_t columns = std::min(sweep.size(), kMaxColumns);
    std::vector<std::size_t> source(columns);
    for (std::size_t c = 0; c < columns; ++c) source[c] = c * (sweep.size() - 1) / (columns - 1);
    std::size_t designColumn = 0;
    for (std::size_t c = 0; c < columns; ++c)
        if (std::llabs(static_cast<long long>(source[c]) - designIndex) <
            std::llabs(static_cast<long long>(source[designColumn]) - designIndex))
            designColumn = c;

    double top = -INFINITY;
    double bottom = INFINITY;
    for (std::size_t i : source) {
        top = std::max(top, sweep[i].gainDbi);
        bottom = std::min(bottom, sweep[i].gainDbi);
    }
    if (top - bottom < 1) bottom = top - 1;
    std::vector<std::string> grid(kRows, std::string(columns, ' '));
    for (std::size_t c = 0; c < columns; ++c) {
        const double level = (sweep[source[c]].gainDbi - bottom) / (top - bottom);
        const int row = kRows - 1 - static_cast<int>(std::lround(level * (kRows - 1)));
        for (int r = 0; r < kRows; ++r)
            if (c == designColumn && r != row) grid[static_cast<std::size_t>(r)][c] = '|';
        grid[static_cast<std::size_t>(row)][c] = '*';
    }
    std::string text = "  forward gain over the sweep (dBi)\n";
    for (int r = 0; r < kRows; ++r) {
        std::string axis = r == 0           ? label("%6.1f", top)
                           : r == kRows - 1 ? label("%6.1f", bottom)
                                            : std::string(6, ' ');
        text += "  " + axis + " +" + grid[static_cast<std::size_t>(r)] + "\n";
    }
    text += "         +" + std::string(columns, '-') + "\n";
    // Lowest, design and highest frequency under their columns.
    std::string names(columns + 12, ' ');
    auto place = [&names](std::size_t at, const std::string& what) {
        if (at + what.size() > names.size()) names.resize(at + what.size(), ' ');
        names.replace(at, what.size(), what);
    };
    const std::string low = label("%.4g", sweep.front().mhz);
    const std::string high = label("%.4g MHz", sweep.back().mhz);
    const std::string mid = label("%.4g", sweep[static_cast<std::size_t>(designIndex)].mhz);
    place(10, low);
    const std::size_t midAt = 10 + designColumn - std::min(designColumn, mid.size() / 2);
    if (midAt > 10 + low.size()) place(midAt, mid);
    const std::size_t highAt = 10 + columns - std::min(columns, high.size());
    if (highAt > midAt + mid.size()) place(highAt, high);
    while (!names.empty() && names.back() == ' ') names.pop_back();
    text += names + "\n";
    return text;
}

}  // namespace yagi
