#include "check/design_input.h"

#include "console/arithmetic.h"
#include "console/line_input.h"
#include "designer/entry_rules.h"
#include "designer/yagi_design.h"

namespace yagi {

namespace {

// The answer as the entry screen would take it from a typed line; false when it is empty or its
// value does not fit in single precision.
bool readValue(const std::string& arg, float& value) {
    const Text line = arg.substr(0, kMaxLineLength);
    const Text field = firstField(line);
    if (field.empty()) return false;
    value = enteredValue(field);
    return takeArithmeticFault() == 0;
}

}  // namespace

bool designFits(float frequencyMhz) {
    // The longest stored length is the boom, at most 1.31 wavelengths.
    storeSingle(divide(300, frequencyMhz) * 2);
    return takeArithmeticFault() == 0;
}

DesignInput readDesignInput(const std::string& frequencyArg, const std::string& elementArg) {
    DesignInput in;
    float frequency = 0;
    if (!readValue(frequencyArg, frequency)) {
        in.error = "frequency '" + frequencyArg + "' is not a number that fits";
        return in;
    }
    if (frequencyRefused(frequency)) {
        in.error = "frequency '" + frequencyArg + "' must be above 0 MHz";
        return in;
    }
    if (!designFits(frequency)) {
        in.error = "frequency '" + frequencyArg + "' is too small: its wavelength overflows";
        return in;
    }
    float elements = 0;
    if (!readValue(elementArg, elements) || elementCountRefused(elements)) {
        in.error = "element count '" + elementArg + "' must be from 2 to 10";
        return in;
    }
    in.frequencyMhz = frequency;
    in.directorCount = directorCountOf(elements);
    return in;
}

}  // namespace yagi
