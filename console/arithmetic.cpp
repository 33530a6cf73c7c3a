#include "console/arithmetic.h"

#include <cmath>
#include <limits>

#include "console/failure.h"

namespace yagi {

float storeSingle(long double value) {
    if (std::isnan(value)) {
        noteArithmeticFault(kErrorInvalid);
        return std::numeric_limits<float>::quiet_NaN();
    }
    // volatile keeps the rounding to single precision where it is written.
    volatile float stored = static_cast<float>(value);
    if (std::isinf(stored)) noteArithmeticFault(kErrorOverflow);
    return stored;
}

long double divide(long double a, long double b) {
    if (b == 0.0L) {
        noteArithmeticFault(kErrorDivisionByZero);
        return std::numeric_limits<long double>::quiet_NaN();
    }
    const long double q = a / b;
    if (std::isinf(q) && !std::isinf(a)) noteArithmeticFault(kErrorOverflow);
    if (std::isnan(q))
        noteArithmeticFault(std::isinf(a) && std::isinf(b) ? kErrorDivisionByZero : kErrorInvalid);
    return q;
}

void checkArithmetic() {
    const int fault = takeArithmeticFault();
    if (fault != 0) raiseError(fault);
}

}  // namespace yagi
