#include <gtest/gtest.h>

#include <sstream>

#include "engine/base/json_reader.h"

namespace {

using engine::Json;

// `n` keys "k0", "k1"... each with its number, and `extra` after them.
std::string Keys(size_t n, const std::string& extra = "") {
    std::string out = "{";
    for (size_t i = 0; i < n; ++i)
        out += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return out + extra + "}";
}

std::string Nested(int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// Every shape reads as the library's own parser reads it: the same values, keys in the order given, a key
// given twice in its first place with its last value, in small objects and in indexed large ones alike.
TEST(JsonReader, ReadsEveryShapeAsTheLibraryDoes) {
    const std::string cases[] = {
        "null",
        "[1, -2, 3.5, 18446744073709551615, -9223372036854775808, 1e308, true, false, null]",
        R"({"b": 1, "a": {"d": [], "c": {}}, "z": "\u00e9\n"})",
        R"({"a": 1, "b": 2, "a": 3})",
        Keys(20, R"(,"k3":"again","k19":[1])"),
        Keys(1000, R"(,"k0":{"inner":1},"k999":null)"),
        Keys(5000),
        "[" + Keys(40) + "," + Keys(40) + "]",
        Nested(256),
        R"(["a", {"x": [{"y": {"z": [1, {"k": "v"}]}}]}])",
        "\"" + std::string(100000, 'x') + "\"",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 120));
        const Json read = engine::ReadJsonText(text);
        const Json expected = Json::parse(text);
        EXPECT_EQ(read.dump(), expected.dump());
        std::istringstream in(text);
        EXPECT_EQ(engine::ReadJsonText(in).dump(), expected.dump());
    }
}

TEST(JsonReader, MalformedTextFailsWithTheLibrarysMessage) {
    const std::string cases[] = {"",      "{",           R"({"a" 1})", "[1,]",
                                 "[1] 2", R"({"a":1,})", "1e999999",   Keys(100, ",")};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 120));
        std::string expected, got;
        try {
            const Json unused = Json::parse(text);
        } catch (const nlohmann::json::exception& e) {
            expected = e.what();
        }
        try {
            const Json unused = engine::ReadJsonText(text);
        } catch (const nlohmann::json::exception& e) {
            got = e.what();
        }
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(got, expected);
    }
}

} // namespace
