#pragma once

#include <string>
#include <vector>

namespace yagi {

// The most numbers, parameters and sub-parameters together, that one select-graphic-rendition
// sequence carries. mlterm keeps only the first ten of a sequence, so that a reset with both
// 24-bit colours (eleven numbers) loses its background.
inline constexpr int kMaxSgrNumbers = 10;

// The select-graphic-rendition sequences that apply the groups in order, each group one
// rendition ("0", "5", "38;2;r;g;b"). Groups are packed from the last one backwards into
// sequences of at most kMaxSgrNumbers numbers, so that a split leaves the leading reset alone,
// which is then written as CSI m. "" for no groups.
std::string sgrSequences(const std::vector<std::string>& groups);

}  // namespace yagi
