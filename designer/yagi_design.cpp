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

// exp((1 + 0.03k) x ln 0.05) for k = 0 to 8, each step rounded to the 80-bit format.
constexpr std::array<ExtendedParts, kMaxDirectors + 1> kDirectorShrink = {{
    {false, 0x3ffa, 0xccccccccccccd000ULL},
    {false, 0x3ffa, 0xbb327355fdc8e149ULL},
    {false, 0x3ffa, 0xab1b6e0d1ae53671ULL},
    {false, 0x3ffa, 0x9c66724b54b8997aULL},
    {false, 0x3ffa, 0x8ef511f362016e58ULL},
    {false, 0x3ffa, 0x82ab7c7affd9cf5eULL},
    {false, 0x3ff9, 0xeee08abbb7c729b6ULL},
    {false, 0x3ff9, 0xda585f05a87e2353ULL},
    {false, 0x3ff9, 0xc793fa4d6a957fc4ULL},
}};

// Stores the value of the step being carried out; a fault is reported by that step.
template <typename Real>
float stored(Real value) {
    ArithmeticFault fault = ArithmeticFault::None;
    const float single = singleOf(value, fault);
    noteArithmeticFault(fault);
    checkArithmetic();
    return single;
}

// a / b with the faults of a division, held until the step ends.
template <typename Real>
Real divided(Real a, Real b) {
    ArithmeticFault fault = ArithmeticFault::None;
    const Real q = quotientOf(a, b, fault);
    noteArithmeticFault(fault);
    return q;
}

// The number of list entries that a director count fills.
int directorsIn(float directorCount) {
    return static_cast<int>(std::clamp(directorCount, 0.0f, static_cast<float>(kMaxDirectors)));
}

}  // namespace

ExtendedParts directorShrinkFactor(int k) {
    return kDirectorShrink[static_cast<std::size_t>(k)];
}

template <typename Real>
YagiDesign computeDesignIn(float frequencyMhz, float directorCount) {
    const Real kHalf{0.5};
    const Real kDrivenFactor{0.94};
    const Real kSpacingFactor{0.15};
    const Real kReflectorSpacingFactor{0.16};
    const Real kFirstSpacingFactor{0.7};
    const Real kSecondSpacingFactor{0.9};

    YagiDesign d;
    d.frequencyMhz = frequencyMhz;
    d.directorCount = directorCount;
    const int directors = directorsIn(directorCount);

    atStep(Location::DesignWavelength);
    d.wavelengthM = stored(divided<Real>(300, d.frequencyMhz));
    atStep(Location::DesignDrivenLength);
    d.drivenLengthM = stored(divided<Real>(300 * kHalf, d.frequencyMhz) * kDrivenFactor);

    // Each director is shorter than the element before it by the factor 0.05^(1 + 0.03k).
    float running = d.drivenLengthM;
    for (int k = 1; k <= directors; ++k) {
        atStep(Location::DesignDirectorLength);
        const Real shrink = extendedFromParts<Real>(directorShrinkFactor(k));
        running = stored(Real{running} - shrink * Real{running});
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
            d.directorSpacingM[i] = stored(Real{d.baseSpacingM});
        }
    }

    // From the frequency, not from the stored wavelength.
    atStep(Location::DesignReflectorSpacing);
    d.reflectorSpacingM = stored(kReflectorSpacingFactor * divided<Real>(300, d.frequencyMhz));

    // The director spacings summed from the spacing unit in one expression.
    atStep(Location::DesignSpacingBase);
    d.baseSpacingM = stored(kSpacingFactor * Real{d.wavelengthM});
    atStep(Location::DesignSpacingSum);
    const Real base{d.baseSpacingM};
    Real sum{0};
    if (directorCount >= 1) sum = kFirstSpacingFactor * base;
    if (directorCount >= 2) sum = sum + kSecondSpacingFactor * base;
    if (directorCount > 2) sum = sum + base * (Real{directorCount} - 2);
    const float spacingSum = stored(sum);

    atStep(Location::DesignBoomLength);
    d.boomLengthM = stored(Real{spacingSum} + Real{d.reflectorSpacingM});
    return d;
}

template <typename Real>
Real reflectorLengthIn(const YagiDesign& design) {
    const Real kReflectorExtra{0.06};
    return kReflectorExtra * Real{design.drivenLengthM} + Real{design.drivenLengthM};
}

template <typename Real>
Real gammaRodSpacingIn(const YagiDesign& design) {
    return Real{design.wavelengthM} * 15;
}

template YagiDesign computeDesignIn<SoftExtended>(float, float);
template SoftExtended reflectorLengthIn<SoftExtended>(const YagiDesign&);
template SoftExtended gammaRodSpacingIn<SoftExtended>(const YagiDesign&);
#ifdef YAGI_X87_LONG_DOUBLE
template YagiDesign computeDesignIn<long double>(float, float);
template long double reflectorLengthIn<long double>(const YagiDesign&);
template long double gammaRodSpacingIn<long double>(const YagiDesign&);
#endif

YagiDesign computeDesign(float frequencyMhz, float directorCount) {
    return computeDesignIn<Extended>(frequencyMhz, directorCount);
}

Extended reflectorLengthM(const YagiDesign& design) {
    return reflectorLengthIn<Extended>(design);
}

Extended elementCount(const YagiDesign& design) {
    return 2 + Extended{design.directorCount};
}

Extended gammaRodSpacingMm(const YagiDesign& design) {
    return gammaRodSpacingIn<Extended>(design);
}

float directorCountOf(float typedCount) {
    atStep(Location::EntryStoreDirectorOffset);
    const float offset = stored(Extended{typedCount} - 2);
    atStep(Location::EntryStoreDirectorCount);
    // The whole part of a single-precision value is one too, so it is taken in single precision.
    return stored(Extended{std::floor(offset)});
}

}  // namespace yagi
