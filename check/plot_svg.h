#pragma once

#include <string>

#include "check/check_run.h"

namespace yagi {

// One SVG picture: the E-plane and H-plane patterns at the design frequency as polar plots
// (dB below the forward gain), and the sweep: forward gain and front-to-back in dB, and the feed
// resistance and reactance in ohm, against frequency with the design frequency marked.
std::string plotSvg(const PreparedCheck& prepared, const Analysis& analysis, double diameterMm);

}  // namespace yagi
