/*
 * Checks the JSON form of described types: Describe lists a type's fields, and ToJson, Overwrite
 * and FromJson work from that list. Record covers a string, numbers, an enumeration, a nested type
 * and a list, and its default values are the baseline that the tests compare against. A failed
 * read must throw a DataError whose message begins with the source name, followed by the field
 * path where one is known.
 */
#include "engine/serial/json_serializer.h"

#include <gtest/gtest.h>

namespace {

// Stored as its integer, and the 32-bit type sets the accepted range: 4294967298 is 2^32 + 2,
// which cut to 32 bits would pass for Angry.
enum class Mood : int32_t { Calm = 0, Angry = 2 };

struct Inner {
    int hits = 1;
    static void Describe(engine::TypeBuilder<Inner>& t) { t.Field("hits", &Inner::hits); }
};

struct Record {
    std::string title = "none";
    int count = 3;
    float speed = 1.5f;
    Mood mood = Mood::Angry;
    Inner inner;
    std::vector<int> marks{4, 5};
    static void Describe(engine::TypeBuilder<Record>& t) {
        t.Field("title", &Record::title)
            .Field("count", &Record::count)
            .Field("speed", &Record::speed)
            .Field("mood", &Record::mood)
            .Field("inner", &Record::inner)
            .Field("marks", &Record::marks);
    }
};

TEST(JsonSerializer, WritesStoredFieldsCompactInDeclarationOrder) {
    EXPECT_EQ(engine::JsonSerializer::ToJson(Record{}),
              R"({"title":"none","count":3,"speed":1.5,"mood":2,"inner":{"hits":1},"marks":[4,5]})");
}

TEST(JsonSerializer, OverwriteChangesOnlyTheNamedFields) {
    Record r;
    r.title = "kept";
    // Fields missing from the text keep their values, and a name the record does not have is
    // skipped without an error.
    engine::JsonSerializer::Overwrite(R"({"count":9,"inner":{"hits":7},"unknown":true})", r, "mem");
    EXPECT_EQ(r.title, "kept");
    EXPECT_EQ(r.count, 9);
    EXPECT_EQ(r.inner.hits, 7);
    EXPECT_EQ(r.mood, Mood::Angry);
}

TEST(JsonSerializer, RoundTripsARecord) {
    Record r;
    r.title = "a \"quoted\" name";
    r.mood = Mood::Calm;
    // Empty, unlike the default of 4 and 5, so the read has to replace the list rather than keep
    // or extend it.
    r.marks = {};
    const Record back = engine::JsonSerializer::FromJson<Record>(engine::JsonSerializer::ToJson(r), "mem");
    EXPECT_EQ(back.title, r.title);
    EXPECT_EQ(back.mood, Mood::Calm);
    EXPECT_TRUE(back.marks.empty());
}

// A text that fails half-way changes nothing: the fields before the bad one are not applied either.
TEST(JsonSerializer, BadTextNamesTheSourceAndTheFieldAndLeavesTheRecordAsItWas) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{\"count\":", "slot.save: malformed JSON"},
        {"{\"count\":1e999}", "slot.save: malformed JSON"}, // a number beyond every number type
        {"[1,2]", "slot.save: (top level): expected an object of fields"},
        {R"({"count":"many"})", "slot.save: count: expected a whole number"},
        {R"({"mood":"Calm"})", "slot.save: mood: expected the integer value of an enumeration"},
        {R"({"mood":4294967298})", "slot.save: mood: expected a whole number from -2147483648 to 2147483647"},
        {R"({"inner":{"hits":[]}})", "slot.save: inner.hits: expected a whole number"},
        {R"({"title":"new","count":4,"speed":"fast"})", "slot.save: speed: expected a number"},
        {R"({"title":"new","inner":{"hits":2},"marks":[1,"x"]})",
         "slot.save: marks[1]: expected a whole number"},
    };
    for (const auto& c : cases) {
        Record r;
        try {
            engine::JsonSerializer::Overwrite(c.text, r, "slot.save");
            ADD_FAILURE() << c.text;
        } catch (const engine::DataError& e) {
            // rfind with position 0 is a prefix test, so the message may go on after the expected
            // part.
            EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
        }
        EXPECT_EQ(engine::JsonSerializer::ToJson(r), engine::JsonSerializer::ToJson(Record{})) << c.text;
    }
}

} // namespace
