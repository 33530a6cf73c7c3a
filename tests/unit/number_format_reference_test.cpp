// formatNumber against an exact decimal conversion, on a fixed sample of values.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console/numbers.h"
#include "tests/unit/format_reference.h"

namespace yagi {

namespace {

// Checks every value; reports the first few that differ and how many did.
void expectAllMatch(const std::vector<long double>& values) {
    ReferenceNumber r;
    int differing = 0;
    for (long double v : values) {
        const std::string expected = referenceFreeForm(r, v);
        const std::string actual = formatNumber(v);
        if (actual != expected && ++differing <= 10) {
            ADD_FAILURE() << "value " << static_cast<double>(v) << " (hex " << std::hexfloat << v
                          << std::defaultfloat << "): got [" << actual << "], expected ["
                          << expected << "]";
        }
    }
    EXPECT_EQ(differing, 0) << "of " << values.size() << " values";
}

void addWithNegative(std::vector<long double>& values, long double v) {
    values.push_back(v);
    values.push_back(-v);
}

TEST(NumberFormatReference, PowersOfTwoInTheSingleRange) {
    std::vector<long double> values;
    for (int e = -149; e <= 127; ++e) addWithNegative(values, std::ldexp(1.0L, e));
    expectAllMatch(values);
}

// The singles on either side of each power of ten, where the notation and the digit count
// change and a carry is most likely.
TEST(NumberFormatReference, SinglesNextToPowersOfTen) {
    std::vector<long double> values;
    for (int k = -45; k <= 38; ++k) {
        const float nearest = static_cast<float>(std::pow(10.0L, k));
        float below = nearest, above = nearest;
        for (int step = 0; step < 8; ++step) {
            addWithNegative(values, below);
            addWithNegative(values, above);
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, std::numeric_limits<float>::infinity());
        }
    }
    expectAllMatch(values);
}

TEST(NumberFormatReference, RandomSingleBitPatterns) {
    std::mt19937 random(20240611);
    std::vector<long double> values;
    values.reserve(1'000'000);
    while (values.size() < 1'000'000) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (std::isfinite(f)) values.push_back(f);
    }
    expectAllMatch(values);
}

// Extended values with all 64 significand bits in use: inside the single range, where the
// fast conversion is used, and across the whole extended range.
TEST(NumberFormatReference, RandomExtendedValues) {
    std::mt19937_64 random(77);
    std::vector<long double> values;
    for (int i = 0; i < 200'000; ++i) {
        const long double significand =
            std::ldexp(static_cast<long double>(random() | (std::uint64_t{1} << 63)), -64);
        const int exponent = static_cast<int>(random() % 300) - 150;
        values.push_back(std::ldexp(significand, exponent));
    }
    for (int i = 0; i < 3'000; ++i) {
        const long double significand =
            std::ldexp(static_cast<long double>(random() | (std::uint64_t{1} << 63)), -64);
        const int exponent = static_cast<int>(random() % 6600) - 3300;  // below 10^±999
        values.push_back(std::ldexp(significand, exponent));
    }
    addWithNegative(values, std::numeric_limits<double>::max());
    addWithNegative(values, std::numeric_limits<double>::denorm_min());
    addWithNegative(values, std::numeric_limits<long double>::denorm_min() * 1e300L);
    expectAllMatch(values);
}

}  // namespace

}  // namespace yagi
