#pragma once

#include "console/core/text.h"

namespace yagi {

// Compares code by code as unsigned 8-bit values; without a difference the shorter text is the
// smaller. Negative when a < b, 0 when equal, positive when a > b.
int compareTexts(const Text& a, const Text& b);

// Same length and same codes: "n" is not "N", and "" equals only "".
bool textsEqual(const Text& a, const Text& b);

}  // namespace yagi
