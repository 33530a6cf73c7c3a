#pragma once

// An independent rendering of the free-form number text, from MPFR's correctly rounded decimal
// conversion, to check formatNumber against.

#include <mpfr.h>

#include <cstring>
#include <string>

namespace yagi {

// One MPFR number with the precision of the extended format, which holds every long double.
struct ReferenceNumber {
    mpfr_t x;
    ReferenceNumber() { mpfr_init2(x, 64); }
    ~ReferenceNumber() { mpfr_clear(x); }
    ReferenceNumber(const ReferenceNumber&) = delete;
    ReferenceNumber& operator=(const ReferenceNumber&) = delete;
};

// The free-form text of v: 16 digits rounded to the nearest (ties to even); the notation follows
// the exponent of the first digit of the exact value, the exponent shown that of the rounded one.
inline std::string referenceFreeForm(ReferenceNumber& r, long double v) {
    if (v == 0) return " 0 ";
    mpfr_set_ld(r.x, v, MPFR_RNDN);
    mpfr_abs(r.x, r.x, MPFR_RNDN);
    char digits[64];
    mpfr_exp_t rounded;
    mpfr_get_str(digits, &rounded, 10, 16, r.x, MPFR_RNDN);
    // value = 0.d1d2...d16 x 10^rounded; the first digit stands at 10^(rounded-1).
    long shownExponent = static_cast<long>(rounded) - 1;
    long exactExponent = shownExponent;
    if (std::strcmp(digits, "1000000000000000") == 0) {
        char truncated[64];
        mpfr_exp_t e;
        mpfr_get_str(truncated, &e, 10, 17, r.x, MPFR_RNDZ);
        exactExponent = static_cast<long>(e) - 1;
    }
    std::string body;
    auto dropZeros = [](std::string& s) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    };
    if (exactExponent >= -1 && exactExponent <= 15) {
        const std::string d(digits);
        if (shownExponent < 0) {
            body = "." + d;  // the first digit is tenths
        } else {
            const std::size_t whole = static_cast<std::size_t>(shownExponent) + 1;
            body = whole >= d.size() ? d + std::string(whole - d.size(), '0')
                                     : d.substr(0, whole) + "." + d.substr(whole);
        }
        if (body.find('.') != std::string::npos) dropZeros(body);
    } else {
        body = std::string(1, digits[0]) + "." + (digits + 1);
        dropZeros(body);
        std::string e = std::to_string(shownExponent < 0 ? -shownExponent : shownExponent);
        if (e.size() < 3) e = std::string(3 - e.size(), '0') + e;
        body += (exactExponent > 15 ? "E+" : "E-") + e;
    }
    return (v < 0 ? "-" : " ") + body + " ";
}

}  // namespace yagi
