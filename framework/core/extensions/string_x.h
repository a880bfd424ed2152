#pragma once
// Number texts: digit groups, the "#.##" rendering and the compact display with magnitude suffixes
// (1234 shows as 1.23K, 12.25 as 12,25).

#include <cstdint>
#include <string>

namespace TovrinTools::Core::Extensions {

class StringX {
public:
    // Digit groups of three from the left end of the text, the minus sign counting as a digit.
    static std::string SeparateThousands(int64_t value, const std::string& separator);
    static std::string ToStringFormated(float value);
    static std::string ToStringFormated(int32_t value);
    static std::string ToStringFormated(double value);
    static std::string Format(const std::string& _number);
    // "K", "M", "B", "T", "Q" for 1 to 5; above 5 the suffix of (n - 5) followed by "Q".
    static std::string GetSuffix(int numberOfThousands);
    // The value as the custom pattern "#.##" renders it: no leading zero, up to two decimals, "" for zero.
    static std::string RenderTwoDecimals(double value);
};

} // namespace TovrinTools::Core::Extensions
