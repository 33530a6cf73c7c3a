#pragma once

#include "console/core/text.h"

namespace yagi {

// Reads the number at the start of a text, after leading blanks: a decimal number with optional
// sign, point and exponent (E or D), or a 16-bit whole number in the radix forms &H (hex),
// &O / &Q / & (octal) and &B (binary). Anything that is not a number, or breaks a limit (more
// than 18 digits, an exponent beyond the range), reads as 0. Never fails; the rest of the text
// is ignored.
long double parseNumber(const Text& text);

}  // namespace yagi
