#include "engine/base/short_decimal.h"

#include <cstdint>

namespace engine {

namespace {
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestPower = 22;
constexpr int kMostDigits = 19; // 10^19 - 1 fits in 64 bits
constexpr uint64_t kExactInteger = uint64_t(1) << 53;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

bool ReadShortDecimal(const char* text, double& value, const char*& end) {
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        return false; // hexadecimal
    uint64_t digits = 0;
    int significant = 0, exponent = 0;
    bool any = false;
    const auto take = [&](char c) {
        any = true;
        if (digits == 0 && c == '0')
            return true; // a leading zero
        if (++significant > kMostDigits)
            return false;
        digits = digits * 10 + static_cast<uint64_t>(c - '0');
        return true;
    };
    for (; IsDigit(*p); ++p)
        if (!take(*p))
            return false;
    if (*p == '.')
        for (++p; IsDigit(*p); ++p) {
            if (!take(*p))
                return false;
            --exponent;
        }
    if (!any)
        return false;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        const bool negativeExponent = *q == '-';
        if (*q == '-' || *q == '+')
            ++q;
        if (IsDigit(*q)) { // else the number ends before the 'e', as strtod reads it
            int written = 0;
            for (; IsDigit(*q); ++q)
                if (written <= 1000)
                    written = written * 10 + (*q - '0');
            exponent += negativeExponent ? -written : written;
            p = q;
        }
    }
    if (digits != 0 && (digits > kExactInteger || exponent < -kLargestPower || exponent > kLargestPower))
        return false;
    const double magnitude = static_cast<double>(digits);
    const double exact = digits == 0    ? 0.0
                         : exponent < 0 ? magnitude / kPowersOfTen[-exponent]
                                        : magnitude * kPowersOfTen[exponent];
    value = negative ? -exact : exact;
    end = p;
    return true;
}

} // namespace engine
