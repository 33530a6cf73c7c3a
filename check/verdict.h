#pragma once

#include <string>
#include <vector>

#include "check/figures.h"

namespace yagi {

// The plain-language verdict: where the antenna works best against where it was asked to, and
// whether its feed needs a match. Each entry is one sentence or two.
std::vector<std::string> verdictOf(double designMhz, double diameterMm, const Figures& atDesign,
                                   const SweepSummary& summary, double gammaRodSpacingMm);

// An impedance as R + jX ohm, for instance "38.8 - j7.2 ohm".
std::string impedanceText(double resistanceOhm, double reactanceOhm);

// An antenna whose gain at the asked frequency lies within this of its best works there.
inline constexpr double kFlatTopDb = 0.2;

// A feed is taken as matched up to this SWR on a 50 ohm line.
inline constexpr double kMatchedSwr = 1.5;

}  // namespace yagi
