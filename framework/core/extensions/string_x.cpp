/*
 * Turns numbers into grouped or compact display text. The compact path has two stages: a value is
 * first rendered as plain text with "." before its decimals, then Format splits that text at the
 * "." and either shortens it with a suffix or joins the decimals with a comma. Zero travels
 * between the stages as an empty string, which Format shows as "0".
 */
#include "framework/core/extensions/string_x.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "framework/core/extensions/math_x.h"

namespace TovrinTools::Core::Extensions {

std::string StringX::SeparateThousands(int64_t value, const std::string& separator) {
    const std::string s = std::to_string(value);
    const int length = static_cast<int>(s.size());
    int r = 0;
    // The remainder is the size of the leading group: "1234567" has 7 characters, so "1" comes
    // first, then "234" and "567".
    MathX::EuclidianDivision(length, 3, r);
    std::string result = s.substr(0, r);
    for (int a = r; a < length - 2; a += 3)
        result += separator + s.substr(a, 3);
    // A length divisible by three has no leading group, so the loop starts with a separator:
    // ",123,456" becomes "123,456".
    if (!result.empty() && (result[0] == ' ' || result[0] == ','))
        result.erase(0, 1);
    return result;
}

std::string StringX::RenderTwoDecimals(double value) {
    // NaN and the infinities must leave before llround, which has no meaningful result for them.
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    const double magnitude = std::fabs(value);
    std::string text;
    // The limit keeps the hundredths within the range of long long; larger values are printed
    // without decimals.
    if (magnitude * 100.0 < 9.0e18) {
        // Rounded to hundredths, halves away from zero.
        const long long cents = std::llround(magnitude * 100.0);
        const long long whole = cents / 100;
        const int fraction = static_cast<int>(cents % 100);
        if (whole != 0)
            text = std::to_string(whole);
        // 12.5 gives 1250 hundredths, and "50" is trimmed to "5"; 0.05 keeps its padding and gives
        // ".05".
        if (fraction != 0) {
            char digits[4];
            std::snprintf(digits, sizeof digits, "%02d", fraction);
            std::string decimals = digits;
            if (decimals.back() == '0')
                decimals.pop_back();
            text += "." + decimals;
        }
    } else {
        // The largest double has 309 digits before the point, so the buffer holds any finite
        // value.
        char digits[400];
        std::snprintf(digits, sizeof digits, "%.0f", magnitude);
        text = digits;
    }
    // The empty check keeps a value such as -0.001, which rounds to zero, from becoming a lone
    // "-".
    if (!text.empty() && value < 0)
        text.insert(0, "-");
    return text;
}

std::string StringX::ToStringFormated(float value) {
    return Format(RenderTwoDecimals(value));
}

std::string StringX::ToStringFormated(int32_t value) {
    return Format(value == 0 ? "" : std::to_string(value));
}

std::string StringX::ToStringFormated(double value) {
    return Format(RenderTwoDecimals(value));
}

std::string StringX::Format(const std::string& _number) {
    std::vector<std::string> pieces{""};
    for (char c : _number) {
        if (c == '.')
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    const int n = static_cast<int>(pieces[0].size()) - 1;
    if (n > 2) {
        // For "1234567", n is 6, lead is 1 and the suffix index is 2, giving "1.23M". Further
        // digits are cut, not rounded: "1999" gives "1.99K". A "00" pair is dropped, so "1000"
        // gives "1K".
        const int lead = n % 3 + 1;
        const std::string two = _number.substr(lead, 2);
        return _number.substr(0, lead) + (two != "00" ? "." + two : "") + GetSuffix(n / 3);
    }
    // ".5" has an empty whole part and becomes "0,5".
    std::string result = pieces[0].empty() ? "0" : pieces[0];
    if (pieces.size() > 1)
        result += "," + pieces[1];
    return result;
}

std::string StringX::GetSuffix(int numberOfThousands) {
    static const char* const kSuffixes[] = {"K", "M", "B", "T", "Q"};
    if (numberOfThousands < 1)
        return "";
    // Each recursion takes off five steps and adds one "Q": 6 gives "KQ" and 11 gives "KQQ".
    if (numberOfThousands > 5)
        return GetSuffix(numberOfThousands - 5) + "Q";
    return kSuffixes[numberOfThousands - 1];
}

} // namespace TovrinTools::Core::Extensions
