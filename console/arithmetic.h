#pragma once

#include "console/core/arithmetic_faults.h"
#include "console/core/extended.h"

// The arithmetic mode of the designer: expressions in extended precision (Extended), every
// stored value rounded to single precision. Faults are not trapped by the hardware; each helper
// here tests its result and records the first fault as pending, which checkArithmetic reports at
// the end of the step that caused it.

inline constexpr int kErrorInvalid = 5;
inline constexpr int kErrorOverflow = 6;
inline constexpr int kErrorDivisionByZero = 11;

// Records a fault unless one is pending already (later faults before the next check are dropped).
void noteArithmeticFault(int errorNumber);
// The same with the error number of a fault (none: nothing).
void noteArithmeticFault(ArithmeticFault fault);
// The pending fault's error number, or 0; clears it.
int takeArithmeticFault();
// No fault pending (start of a run, tests).
void resetArithmetic();

// Stores an extended-precision value into a single-precision variable: rounds to the nearest
// (ties to even); a value beyond the single-precision range is an overflow, a NaN invalid.
float storeSingle(Extended value);
// a / b with the faults of a division: x/0 and 0/0 are error 11.
Extended divide(Extended a, Extended b);

// Reports a pending fault (does not return then), with the location of the step just ended.
void checkArithmetic();
