/*
 * Finds the first differing code within the common length, or else lets the lengths decide;
 * equality is that same walk ending in 0.
 */
#include "console/core/text_compare.h"

#include <algorithm>

namespace yagi {

int compareTexts(const Text& a, const Text& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int difference = codeAt(a, i) - codeAt(b, i);
        if (difference != 0) return difference;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool textsEqual(const Text& a, const Text& b) {
    return compareTexts(a, b) == 0;
}

}  // namespace yagi
