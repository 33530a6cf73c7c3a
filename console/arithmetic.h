#pragma once

#include "console/core/error_numbers.h"
#include "console/failure.h"

namespace yagi {

// The arithmetic mode of the designer: expressions in extended precision (long double), every
// stored value rounded to single precision. Faults are not trapped by the hardware; each helper
// here tests its result and records the first fault as pending, which checkArithmetic reports at
// the end of the step that caused it.

// Stores an extended-precision value into a single-precision variable: rounds to the nearest
// (ties to even); a value beyond the single-precision range is an overflow, a NaN invalid.
float storeSingle(long double value);
// a / b with the faults of a division: x/0 and 0/0 are error 11.
long double divide(long double a, long double b);

// Reports a pending fault (does not return then), with the location of the step just ended.
void checkArithmetic();

}  // namespace yagi
