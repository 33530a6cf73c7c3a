#include "console/core/sgr_sequence.h"

#include <algorithm>
#include <cstring>

namespace yagi {

void SgrGroup::add(char c) {
    if (c == ';' || c == ':') ++numbers;
    if (size < text.size()) text[size++] = c;
}

void SgrGroup::addNumber(int n) {
    // Colour numbers: at most three digits, written without a division loop.
    if (n >= 0 && n < 1000 && std::size_t{size} + 3 <= text.size()) {
        if (n >= 100) text[size++] = static_cast<char>('0' + n / 100);
        if (n >= 10) text[size++] = static_cast<char>('0' + n / 10 % 10);
        text[size++] = static_cast<char>('0' + n % 10);
        return;
    }
    char digits[12];
    std::size_t k = 0;
    do {
        digits[k++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (k > 0) add(digits[--k]);
}

SgrGroup sgrGroup(std::string_view parameters) {
    SgrGroup g{{}, 0, 1};
    for (char c : parameters) g.add(c);
    return g;
}

std::size_t packSgr(const SgrGroup* groups, int count, char* out) {
    // The first group of each sequence, found from the back: starts[0] is the last sequence's.
    std::array<int, 16> starts{};
    int sequences = 0;
    int numbers = 0;
    for (int g = count - 1; g >= 0; --g) {
        const int n = groups[g].numbers;
        if (sequences == 0 || numbers + n > kMaxSgrNumbers) {
            starts[static_cast<std::size_t>(sequences++)] = g;
            numbers = n;
        } else {
            starts[static_cast<std::size_t>(sequences - 1)] = g;
            numbers += n;
        }
    }
    std::size_t length = 0;
    for (int s = sequences - 1; s >= 0; --s) {
        const int first = starts[static_cast<std::size_t>(s)];
        const int end = s == 0 ? count : starts[static_cast<std::size_t>(s - 1)];
        out[length++] = '\x1b';
        out[length++] = '[';
        // A reset standing alone needs no parameter.
        const bool loneReset = end - first == 1 && groups[first].view() == "0" && sequences > 1;
        if (!loneReset) {
            for (int g = first; g < end; ++g) {
                if (g > first) out[length++] = ';';
                const std::string_view text = groups[g].view();
                std::memcpy(out + length, text.data(), text.size());
                length += text.size();
            }
        }
        out[length++] = 'm';
    }
    return length;
}

std::string sgrSequences(const std::vector<std::string>& groups) {
    std::vector<SgrGroup> packed;
    std::size_t room = 0;
    for (const std::string& g : groups) {
        packed.push_back(sgrGroup(g));
        room += 3 + g.size() + 1;
    }
    std::string out(room, '\0');
    out.resize(packSgr(packed.data(), static_cast<int>(packed.size()), out.data()));
    return out;
}

}  // namespace yagi
