// The web build links with --wrap=strtod: every call of strtod (the JSON parser's numbers among them) comes
// here, and a short decimal is read without the C library's software long double arithmetic.
#include <cstdlib>

#include "engine/base/short_decimal.h"

extern "C" double __real_strtod(const char* text, char** end);

extern "C" double __wrap_strtod(const char* text, char** end) {
    double value = 0.0;
    const char* after = nullptr;
    if (!engine::ReadShortDecimal(text, value, after))
        return __real_strtod(text, end);
    if (end)
        *end = const_cast<char*>(after);
    return value;
}
