#pragma once

#include "console/core/text.h"

namespace yagi {

// What the data entry screen accepts, for every program that takes a frequency and an element
// count by the same rules.

// The value of an answer (the first field of a typed line, see firstField) as the entry screen
// reads it: converted by parseNumber and stored in single precision. A value beyond the
// single-precision range leaves the overflow pending (see console/arithmetic.h) for the caller to
// report or take.
float enteredValue(const Text& field);

// The frequency is asked again when it is 0 or below.
bool frequencyRefused(float frequencyMhz);
// The element count is asked again when it is above 10 or below 2.
bool elementCountRefused(float elementCount);

}  // namespace yagi
