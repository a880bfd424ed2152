/*
 * These tests check which live object counts as current for its class: the newest one still alive,
 * in whatever order the others are destroyed. A minimal type shows the rule, and World shows it
 * again along with the error given when none is left.
 */
#include "engine/base/current.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/world.h"

namespace {

struct Desk {
    // Built from the Desk that holds it, so the registration begins and ends with that object.
    engine::CurrentScope<Desk> current{*this};
};

TEST(CurrentScope, TheNewestLiveObjectIsCurrentWhateverOrderTheyGoIn) {
    EXPECT_EQ(engine::CurrentScope<Desk>::Find(), nullptr);
    auto first = std::make_unique<Desk>();
    auto second = std::make_unique<Desk>();
    auto third = std::make_unique<Desk>();
    EXPECT_EQ(engine::CurrentScope<Desk>::Find(), third.get());
    second.reset(); // out of order: the newest stays current
    EXPECT_EQ(engine::CurrentScope<Desk>::Find(), third.get());
    third.reset();
    EXPECT_EQ(engine::CurrentScope<Desk>::Find(), first.get());
    first.reset();
    EXPECT_FALSE(engine::CurrentScope<Desk>::Any());
}

TEST(CurrentScope, AClassWithoutALiveObjectSaysSoByName) {
    {
        auto older = std::make_unique<engine::World>();
        engine::World newer;
        older.reset(); // the older world goes first; the newer one stays current, and then none is
        EXPECT_EQ(&engine::World::Current(), &newer);
    }
    // The closing brace destroyed `newer`, the last world, so nothing is current for the call
    // below.
    EXPECT_FALSE(engine::World::HasCurrent());
    try {
        engine::World::Current();
        ADD_FAILURE() << "expected an error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "no world exists");
    }
}

} // namespace
