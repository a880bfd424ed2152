/*
 * Checks that app::RegisterOrReport turns a registration mistake into false and one line of text,
 * and that repeating the program's own registration changes nothing. The first test passes a
 * callback that fills a local registry, so its mistake stays out of the shared one. The second
 * uses the default registration and reads TypeRegistry::Instance(), which must already be filled
 * when the test starts.
 */
#include "app/registration.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/component.h"
#include "engine/core/type_registry.h"

namespace {

struct Base : engine::Component {};
struct Derived : Base {};

// A registration mistake is one line naming the classes, and the program is told to stop.
TEST(Registration, AMistakeIsReportedOnOneLineInsteadOfEscaping) {
    std::ostringstream err;
    const bool registered = app::RegisterOrReport("formhand", err, [] {
        engine::TypeRegistry reg;
        reg.Register<engine::Object>("Formhand.Engine.Object", "Formhand.Engine");
        reg.Register<engine::Component, engine::Object>("Formhand.Engine.Component", "Formhand.Engine");
        // Object and Component are registered base first. Base itself is not, so this call is the
        // one that fails.
        reg.Register<Derived, Base>("Formhand.Tests.Derived", "Formhand.Tests");
    });
    EXPECT_FALSE(registered);
    EXPECT_EQ(err.str(), "formhand: type registration: cannot register \"Formhand.Tests.Derived\" "
                         "((anonymous namespace)::Derived): its base (anonymous namespace)::Base is not "
                         "registered yet; register the base first\n");
}

TEST(Registration, EveryLayerRegistersOncePerProcess) {
    // The test program registered at its start; asking again registers nothing twice.
    const size_t count = engine::TypeRegistry::Instance().All().size();
    std::ostringstream err;
    EXPECT_TRUE(app::RegisterOrReport("formhand", err));
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(engine::TypeRegistry::Instance().All().size(), count);
    const engine::TypeInfo* component = engine::TypeRegistry::Instance().Of<engine::Component>();
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->fullName, "Formhand.Engine.Component");
    EXPECT_EQ(component->module, "Formhand.Engine");
    // Compares pointers: the base must be the registry's own entry for Object, not an equal copy.
    EXPECT_EQ(component->base, engine::TypeRegistry::Instance().Of<engine::Object>());
}

} // namespace
