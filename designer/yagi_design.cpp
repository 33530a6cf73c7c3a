#include "designer/yagi_design.h"

#include <algorithm>
#include <cmath>

#include "console/arithmetic.h"
#include "designer/locations.h"

namespace yagi {

// Each formula is evaluated in extended precision from the stored single-precision operands,
// in the operand order written, and every result is stored in single precision. Constants
// with a fraction are the double nearest to the decimal, widened.

namespace {

using Real = long double;

constexpr Real kHalf = 0.5;
constexpr Real kDrivenFactor = 0.94;
constexpr Real kReflectorExtra = 0.06;
constexpr Real kDirectorBase = 0.05;
constexpr Real kDirectorStep = 0.03;
constexpr Real kSpacingFactor = 0.15;
constexpr Real kReflectorSpacingFactor = 0.16;
constexpr Real kFirstSpacingFactor = 0.7;
constexpr Real kSecondSpacingFactor = 0.9;

// Stores the value of the step being carried out; a fault is reported by that step.
float stored(Real value) {
    const float single = storeSingle(value);
    checkArithmetic();
    return single;
}

// The number of list entries that a director count fills.
int directorsIn(float directorCount) {
    return static_cast<int>(std::clamp(directorCount, 0.0f, static_cast<float>(kMaxDirectors)));
}

}  // namespace

YagiDesign computeDesign(float frequencyMhz, float directorCount) {
    YagiDesign d;
    d.frequencyMhz = frequencyMhz;
    d.directorCount = directorCount;
    const int directors = directorsIn(directorCount);

    atStep(Location::DesignWavelength);
    d.wavelengthM = stored(divide(300, d.frequencyMhz));
    atStep(Location::DesignDrivenLength);
    d.drivenLengthM = stored(divide(300 * kHalf, d.frequencyMhz) * kDrivenFactor);

    // Each director is shorter than the element before it by the factor 0.05^(1 + 0.03k).
    float running = d.drivenLengthM;
    for (int k = 1; k <= directors; ++k) {
        atStep(Location::DesignDirectorLength);
        const Real exponent = 1 + kDirectorStep * static_cast<Real>(k);
        const Real shrink = std::exp(exponent * std::log(kDirectorBase));
        running = stored(running - shrink * running);
        d.directorLengthM[static_cast<std::size_t>(k)] = running;
    }

    for (int k = 1; k <= directors; ++k) {
        const auto i = static_cast<std::size_t>(k);
        atStep(Location::DesignBaseSpacing);
        d.baseSpacingM = stored(kSpacingFactor * Real{d.wavelengthM});
        atStep(Location::DesignDirectorSpacing);
        if (k == 1) {
            d.directorSpacingM[i] = stored(kFirstSpacingFactor * Real{d.baseSpacingM});
        } else if (k == 2) {
            d.directorSpacingM[i] = stored(kSecondSpacingFactor * Real{d.baseSpacingM});
        } else {
            d.directorSpacingM[i] = stored(d.baseSpacingM);
        }
    }

    // From the frequency, not from the stored wavelength.
    atStep(Location::DesignReflectorSpacing);
    d.reflectorSpacingM = stored(kReflectorSpacingFactor * divide(300, d.frequencyMhz));

    // The director spacings summed from the spacing unit in one expression.
    atStep(Location::DesignSpacingBase);
    d.baseSpacingM = stored(kSpacingFactor * Real{d.wavelengthM});
    atStep(Location::DesignSpacingSum);
    const Real base = d.baseSpacingM;
    Real sum = 0;
    if (directorCount >= 1) sum = kFirstSpacingFactor * base;
    if (directorCount >= 2) sum = sum + kSecondSpacingFactor * base;
    if (directorCount > 2) sum = sum + base * (Real{directorCount} - 2);
    const float spacingSum = stored(sum);

    atStep(Location::DesignBoomLength);
    d.boomLengthM = stored(Real{spacingSum} + Real{d.reflectorSpacingM});
    return d;
}

long double reflectorLengthM(const YagiDesign& design) {
    return kReflectorExtra * Real{design.drivenLengthM} + Real{design.drivenLengthM};
}

long double elementCount(const YagiDesign& design) {
    return 2 + Real{design.directorCount};
}

long double gammaRodSpacingMm(const YagiDesign& design) {
    return Real{design.wavelengthM} * 15;
}

float directorCountOf(float typedCount) {
    atStep(Location::EntryStoreDirectorOffset);
    const float offset = stored(Real{typedCount} - 2);
    atStep(Location::EntryStoreDirectorCount);
    return stored(std::floor(Real{offset}));
}

}  // namespace yagi
