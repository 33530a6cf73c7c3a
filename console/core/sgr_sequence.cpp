#include "console/core/sgr_sequence.h"

#include <algorithm>

namespace yagi {

namespace {

int numbersIn(const std::string& group) {
    return 1 + static_cast<int>(std::count_if(group.begin(), group.end(),
                                              [](char c) { return c == ';' || c == ':'; }));
}

}  // namespace

std::string sgrSequences(const std::vector<std::string>& groups) {
    // Sequences built from the back, each as its parameters.
    std::vector<std::string> sequences;
    int numbers = 0;
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
        const int n = numbersIn(*g);
        if (sequences.empty() || numbers + n > kMaxSgrNumbers) {
            sequences.insert(sequences.begin(), *g);
            numbers = n;
        } else {
            sequences.front() = *g + ';' + sequences.front();
            numbers += n;
        }
    }
    std::string out;
    for (const std::string& parameters : sequences) {
        out += "\x1b[";
        // A reset standing alone needs no parameter.
        if (parameters != "0" || sequences.size() == 1) out += parameters;
        out += 'm';
    }
    return out;
}

}  // namespace yagi
