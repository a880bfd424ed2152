/*
 * Checks World::Instantiate on a small tree whose components refer to each other and to an object
 * outside it. References into the source tree must lead to the matching parts of the copy, while
 * references to the outside stay as they are. The copy is placed either under a parent, keeping
 * its local position, or at a given world pose.
 */
#include <gtest/gtest.h>

#include "tests/engine/core/test_types.h"
#include "tests/support/runtime_fixture.h"

namespace {

using coretest::Probe;
using InstantiateTest = testsupport::RuntimeTest;

TEST_F(InstantiateTest, DeepCopyRedirectsInnerReferencesAndKeepsOuterOnes) {
    engine::SceneObject* outside = World().CreateObject("outside");
    engine::SceneObject* src = World().CreateObject("hand");
    engine::SceneObject* model = World().CreateObject("model", src);
    model->GetTransform().SetLocalPosition({0, 1, 0});
    auto* p = src->AddComponent<Probe>();
    p->count = 3;
    p->label = "designer value";
    p->target = engine::Handle<engine::SceneObject>(model);
    p->targets = {engine::Handle<engine::SceneObject>(outside), engine::Handle<engine::SceneObject>(model)};
    auto* inner = model->AddComponent<Probe>();
    p->partner = engine::Handle<Probe>(inner);
    // Disabled so that the copy has a state other than the default to carry over.
    inner->SetEnabled(false);

    engine::SceneObject* parent = World().CreateObject("parent");
    parent->GetTransform().SetPosition({10, 0, 0});
    // The parent stands at x = 10 and the source keeps x = 1 locally, so the copy must end up at x
    // = 11 in the world.
    src->GetTransform().SetLocalPosition({1, 0, 0});
    engine::SceneObject* copy = World().Instantiate(*src, parent);

    EXPECT_EQ(copy->Name(), "hand(Clone)");
    EXPECT_EQ(copy->GetTransform().ParentObject(), parent);
    EXPECT_LT(engine::math::MaxDiff(copy->GetTransform().Position(), {11, 0, 0}),
              1e-5f); // local placement kept
    auto* cp = copy->GetComponent<Probe>();
    // Stops here if the copy shares the source's component, as the checks below would then compare
    // the source with itself.
    ASSERT_NE(cp, p);
    EXPECT_EQ(cp->count, 3);
    EXPECT_EQ(cp->label, "designer value");
    engine::SceneObject* copiedModel = &copy->GetTransform().ChildObject(0);
    EXPECT_EQ(cp->target.Get(), copiedModel);
    EXPECT_EQ(cp->partner.Get(), copiedModel->GetComponent<Probe>());
    EXPECT_FALSE(cp->partner->Enabled());
    EXPECT_EQ(cp->targets[0].Get(), outside);
    EXPECT_EQ(cp->targets[1].Get(), copiedModel);
    EXPECT_TRUE(cp->IsCreated());

    // Destroying the original leaves the copy intact.
    World().DestroyImmediate(src);
    EXPECT_EQ(cp->target.Get(), copiedModel);
}

TEST_F(InstantiateTest, CopyAtAWorldPose) {
    engine::SceneObject* src = World().CreateObject("src");
    engine::SceneObject* copy = World().Instantiate(*src, {1, 2, 3}, engine::math::EulerToQuat({0, 90, 0}));
    EXPECT_LT(engine::math::MaxDiff(copy->GetTransform().Position(), {1, 2, 3}), 1e-5f);
    // A turn of 90 degrees about Y must bring the forward direction onto +X.
    EXPECT_LT(engine::math::MaxDiff(copy->GetTransform().Forward(), {1, 0, 0}), 1e-5f);
}

} // namespace
