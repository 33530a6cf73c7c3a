#pragma once

#include <string>
#include <vector>

#include "check/figures.h"

namespace yagi {

// The forward gain over the sweep as a small text chart: one column per frequency (at most 61,
// sampled evenly), the design frequency marked with '|' and named below the axis.
std::string sweepChart(const std::vector<Figures>& sweep, int designIndex);

}  // namespace yagi
