#include "console/numbers.h"

#include <cmath>

#include "console/core/error_numbers.h"
#include "console/core/number_format.h"
#include "console/failure.h"

namespace yagi {

Text formatNumber(long double value) {
    if (!std::isfinite(value)) raiseError(kErrorOverflow);
    return freeFormText(value);
}

Text formatWithPattern(const Text& pattern, long double value) {
    if (!std::isfinite(value)) raiseError(kErrorOverflow);
    return patternText(pattern, value);
}

}  // namespace yagi
