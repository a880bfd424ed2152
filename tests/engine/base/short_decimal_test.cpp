/*
 * Holds engine::ReadShortDecimal to the C library's strtod. Texts of the short form go through
 * ExpectAsStrtod, which compares the value and the place where reading stopped; for texts of other
 * forms the function must return false. Two hand-picked lists mark the edges of the short form,
 * and a random run with a fixed seed covers the ground between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "engine/base/short_decimal.h"

namespace {

// The same double, to the bit, and the same end as the C library's strtod.
void ExpectAsStrtod(const std::string& text) {
    double value = 0.0;
    const char* end = nullptr;
    ASSERT_TRUE(engine::ReadShortDecimal(text.c_str(), value, end)) << text;
    char* libraryEnd = nullptr;
    const double library = std::strtod(text.c_str(), &libraryEnd);
    // Comparing bytes keeps the sign of zero in the check: 0.0 == -0.0 holds, so "-0" read as
    // plain zero would pass with ==.
    EXPECT_EQ(std::memcmp(&value, &library, sizeof value), 0) << text << ": " << value << " vs " << library;
    // For "1e" both must stop after one character, because an exponent without digits is not part
    // of the number.
    EXPECT_EQ(end - text.c_str(), libraryEnd - text.c_str()) << text;
}

TEST(ShortDecimal, ReadsTheShortFormAsStrtodDoes) {
    for (const char* text : {"0",         "-0",
                             "+7",        "0.35",
                             "-12.5",     "1e-3",
                             "2.5E+4",    "9007199254740992",
                             "0.000123",  "1234567.12345678",
                             ".5",        "5.",
                             "1e22",      "1e-22",
                             "4.35e-20",  "0e99999",
                             "-0.0e-400", "1e",
                             "1e+",       "2.5x",
                             "3.25,",     "0.1]",
                             "00012.50",  "8.98846567431157e10"})
        ExpectAsStrtod(text);
}

TEST(ShortDecimal, LeavesEveryOtherFormToTheLibrary) {
    // 9007199254740993 is 2^53 + 1, which no double holds, while 2^53 itself is in the accepted
    // list; 1e23 and 1e-23 are likewise one power past 1e22 and 1e-22 there.
    for (const char* text : {"", "-", ".", "+.e1", " 1", "inf", "nan", "0x1p3", "-0X10", "1e23", "1e-23",
                             "9007199254740993", "12345678901234567890", "1.00000000000000000000"}) {
        double value = 0.0;
        const char* end = nullptr;
        EXPECT_FALSE(engine::ReadShortDecimal(text, value, end)) << text;
    }
}

// Numbers as data files write them, of every length and power the short form takes.
TEST(ShortDecimal, AgreesWithStrtodOnManyNumbers) {
    std::mt19937_64 random(26);
    for (int i = 0; i < 20000; ++i) {
        const int length = 1 + static_cast<int>(random() % 15);
        std::string digits = std::to_string(random() % 1000000000000000ull);
        digits = digits.substr(0, static_cast<size_t>(length));
        const size_t point = random() % (digits.size() + 1);
        std::string text = (random() % 2 ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point);
        // The exponent runs from -7 to 7. Fifteen digits behind the point with e-7 scale by
        // 10^-22, the lowest power in the accepted list, so a wider range would leave the short
        // form.
        if (random() % 3 == 0)
            text += "e" + std::to_string(static_cast<int>(random() % 15) - 7);
        if (text == "." || text == "-.")
            continue;
        ExpectAsStrtod(text);
    }
}

} // namespace
