#include "console/core/cursor_shape.h"

#include <array>

namespace yagi {

std::optional<int> cursorShapeOfReport(std::string_view text) {
    constexpr int kLastShape = 6;
    if (text.size() < 3 || text.substr(text.size() - 2) != " q") return std::nullopt;
    int shape = 0;
    for (char c : text.substr(0, text.size() - 2)) {
        if (c < '0' || c > '9') return std::nullopt;
        shape = shape * 10 + (c - '0');
        if (shape > kLastShape) return std::nullopt;
    }
    return shape;
}

const char* cursorShapeSequenceOf(int shape) {
    constexpr std::array<const char*, 7> kSequences = {
        "\x1b[0 q", "\x1b[1 q", "\x1b[2 q", "\x1b[3 q", "\x1b[4 q", "\x1b[5 q", "\x1b[6 q",
    };
    if (shape < 0 || shape >= static_cast<int>(kSequences.size())) return "";
    return kSequences[static_cast<std::size_t>(shape)];
}

}  // namespace yagi
