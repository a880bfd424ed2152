/*
 * Checks what an engine::Handle reports once its object or component is gone: it tests false, Get
 * returns null and the arrow operator throws MissingReference. The tests reach that state by
 * immediate, end-of-frame and delayed destruction, and through a destroyed parent.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_registration.h"

namespace {

class Marker : public engine::Component {};

// The initializer runs during static initialization, before main, so the component type is handed
// over for registration before a test adds a Marker.
const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
    reg.Register<Marker, engine::Component>("Formhand.Tests.Handles.Marker", "Formhand.Tests");
});

using HandleTest = testsupport::RuntimeTest;

TEST_F(HandleTest, EmptyAfterDestructionEvenWhenTheSlotIsReused) {
    engine::SceneObject* a = World().CreateObject("a");
    auto* marker = a->AddComponent<Marker>();
    engine::Handle<engine::SceneObject> objectRef(a);
    engine::Handle<Marker> componentRef(marker);
    // Both handles must start out filled, or the false results below would prove nothing.
    ASSERT_TRUE(objectRef && componentRef);

    World().DestroyImmediate(a);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);

    // New objects take the freed slots; the old handles stay empty.
    for (int i = 0; i < 10; ++i)
        World().CreateObject("b")->AddComponent<Marker>();
    EXPECT_EQ(objectRef.Get(), nullptr);
    EXPECT_EQ(componentRef.Get(), nullptr);
    EXPECT_THROW(componentRef->Name(), engine::MissingReference);
}

TEST_F(HandleTest, DestroyWaitsForTheEndOfTheFrame) {
    engine::SceneObject* a = World().CreateObject("a");
    engine::Handle<engine::SceneObject> ref(a);
    World().Destroy(a);
    EXPECT_TRUE(ref); // still there until the frame ends
    runtime->Step();
    EXPECT_FALSE(ref);
}

TEST_F(HandleTest, DelayedDestroyCountsGameTime) {
    engine::Handle<engine::SceneObject> ref(World().CreateObject("a"));
    World().Destroy(ref.Get(), 0.5f);
    // Half speed separates game time from real time: 0.9 s gives 0.45, short of the 0.5 s delay,
    // and 0.2 s more gives 0.55, past it.
    runtime->GetTime().timeScale = 0.5f;
    runtime->RunSeconds(0.9); // 0.45 s of game time
    EXPECT_TRUE(ref);
    runtime->RunSeconds(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(HandleTest, ChildrenGoWithTheirParentAndCastsAreChecked) {
    engine::SceneObject* parent = World().CreateObject("parent");
    engine::SceneObject* child = World().CreateObject("child", parent);
    engine::Handle<engine::Component> asBase(child->AddComponent<Marker>());
    EXPECT_TRUE(engine::HandleCast<Marker>(asBase));
    engine::Handle<engine::SceneObject> childRef(child);
    World().DestroyImmediate(parent);
    EXPECT_FALSE(childRef);
    // The component went with its object, which went with the parent; casting the emptied handle
    // must give an empty one again.
    EXPECT_FALSE(engine::HandleCast<Marker>(asBase));
}

} // namespace
