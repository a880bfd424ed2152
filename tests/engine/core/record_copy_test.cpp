/*
 * Checks that World::Instantiate also redirects object references that sit inside records, here
 * the Link entries of a list field. A Linker on the root holds one link into its own tree and one
 * to an object outside; the copy must point to its own child and to the same outside object.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/runtime.h"
#include "engine/standard/standard_runtime.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_registration.h"

namespace recordcopy {

struct Link {
    engine::Handle<engine::SceneObject> target;
    int weight = 0;
    // Link is no component and is not registered by itself; this lists its fields for the type
    // system.
    static void Describe(engine::TypeBuilder<Link>& t) {
        t.Field("target", &Link::target).Field("weight", &Link::weight);
    }
};

class Linker : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<Linker>& t) { t.Field("links", &Linker::links); }
    std::vector<Link> links;
};

const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
    reg.Register<Linker, engine::Component>("Formhand.Tests.RecordCopy.Linker", "Formhand.Tests");
});

namespace {

// References inside records of a copied tree point into the copy, like plain reference fields.
TEST(RecordCopy, ReferencesInRecordsFollowTheCopiedTree) {
    // Declared before the runtime, so it is destroyed after it and the folder outlasts its user.
    testsupport::TempDir data;
    engine::StandardRuntime rt(testsupport::ConfigFor("tests/fixtures/core", data));
    engine::SceneObject* root = rt.GetWorld().CreateObject("Root");
    engine::SceneObject* child = rt.GetWorld().CreateObject("Child", root);
    engine::SceneObject* outside = rt.GetWorld().CreateObject("Outside");
    auto* linker = root->AddComponent<Linker>();
    linker->links = {{child, 1}, {outside, 2}};
    engine::SceneObject* copy = rt.GetWorld().Instantiate(*root);
    const auto& links = copy->GetComponent<Linker>()->links;
    // Stops before the indexing below if entries were lost.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].target.Get(), &copy->GetTransform().ChildObject(0));
    EXPECT_EQ(links[0].weight, 1);
    EXPECT_EQ(links[1].target.Get(), outside);
}

} // namespace
} // namespace recordcopy
