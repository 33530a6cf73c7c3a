#pragma once

namespace yagi {

// The error numbers of failure reports.
inline constexpr int kErrorInvalid = 5;  // argument out of range, or invalid arithmetic
inline constexpr int kErrorOverflow = 6;
inline constexpr int kErrorDivisionByZero = 11;

}  // namespace yagi
