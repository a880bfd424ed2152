/*
 * Checks components that clone themselves and take the clones back into a pool, along with the
 * helpers for copying fields and finding or adding components. The fixture places a Coin template
 * under a displaced parent, and the template is already inactive when a test body starts. A copy
 * knows both the object it was cloned from and the first template, and it is the first template's
 * pool that it returns to. The remaining component classes serve the field copying and search
 * tests.
 */
#include "framework/core/design_patterns/prototype.h"

#include <gtest/gtest.h>

#include "framework/core/extensions/scene_object_x.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_registration.h"

namespace {

using TovrinTools::Core::DesignPatterns::Prototype;
using TovrinTools::Core::Extensions::ComponentX;
using TovrinTools::Core::Extensions::SceneObjectX;

class Coin : public Prototype<Coin> {
public:
    int value = 1;
    // Neither counter is listed in Describe, unlike value. They record hook calls on their own
    // object: a copy handed out, given back and handed out again reads clones 2 and unclones 1.
    int clones = 0;
    int unclones = 0;
    static void Describe(engine::TypeBuilder<Coin>& t) { t.Field("value", &Coin::value); }

protected:
    void OnClone() override { ++clones; }
    void OnUnclone() override { ++unclones; }
};

struct Base : engine::Component {
    int inherited = 0;
    static void Describe(engine::TypeBuilder<Base>& t) { t.Field("inherited", &Base::inherited); }
};
// Its fields are split over two classes, which shows whether a copy reaches into the base part.
struct Derived : Base {
    int own = 0;
    static void Describe(engine::TypeBuilder<Derived>& t) { t.Field("own", &Derived::own); }
};
// Has a field of the same name and type as Derived but is unrelated to it, so a copy that matched
// by field name alone would show up.
struct Other : engine::Component {
    int own = 0;
    static void Describe(engine::TypeBuilder<Other>& t) { t.Field("own", &Other::own); }
};

const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
    reg.Register<Coin, engine::Component>("Tests.Coin", "Tests");
    reg.Register<Base, engine::Component>("Tests.Base", "Tests");
    reg.Register<Derived, Base>("Tests.Derived", "Tests");
    reg.Register<Other, engine::Component>("Tests.Other", "Tests");
});

class PrototypeTest : public testsupport::RuntimeTest {
protected:
    PrototypeTest() : RuntimeTest("framework") {}
    void SetUp() override {
        RuntimeTest::SetUp();
        _parent = World().CreateObject("Row");
        _parent->GetTransform().SetPosition({10, 0, 0});
        engine::SceneObject* o = World().CreateObject("Coin", _parent);
        // With the parent at (10, 0, 0) the world position is (11, 2, 3), so a copy that mixed up
        // local and world coordinates would not match.
        o->GetTransform().SetLocalPosition({1, 2, 3});
        o->GetTransform().SetLocalEulerAngles({0, 90, 0});
        o->GetTransform().SetLocalScale({2, 2, 2});
        _template = o->AddComponent<Coin>();
        _template->value = 5;
        Rt().Step();
    }
    engine::SceneObject* _parent = nullptr;
    Coin* _template = nullptr;
};

TEST_F(PrototypeTest, TemplateHidesAndCloneAppearsBesideIt) {
    EXPECT_FALSE(_template->Owner().ActiveSelf());
    EXPECT_TRUE(_template->isOriginal());
    Coin& copy = _template->Clone();
    EXPECT_TRUE(copy.Owner().ActiveSelf());
    // The copy becomes a sibling of the template and not its child; as a child of an inactive
    // object it could not appear.
    EXPECT_EQ(copy.Owner().GetTransform().ParentObject(), _parent);
    EXPECT_EQ(copy.Owner().GetTransform().LocalPosition(), _template->Owner().GetTransform().LocalPosition());
    // Compared with a tolerance because the angles may come back with rounding error.
    EXPECT_LT(engine::math::MaxDiff(copy.Owner().GetTransform().LocalEulerAngles(), {0, 90, 0}), 1e-3f);
    EXPECT_EQ(copy.Owner().GetTransform().LocalScale(), engine::Vec3(2));
    EXPECT_EQ(copy.Owner().Rect(), nullptr);
    EXPECT_EQ(copy.value, 5);
    EXPECT_EQ(copy.clones, 1);
    EXPECT_FALSE(copy.isOriginal());
    EXPECT_EQ(&copy.original(), _template);
    // Checks again after a frame, because the copy is a Coin too and must not hide itself as the
    // template does.
    Rt().Step();
    EXPECT_TRUE(copy.Owner().ActiveSelf());
}

TEST_F(PrototypeTest, HandedBackCopiesAreReusedLastInFirstOut) {
    Coin& a = _template->Clone();
    Coin& b = _template->Clone();
    a.Unclone();
    b.Unclone();
    EXPECT_FALSE(a.Owner().ActiveSelf());
    EXPECT_EQ(a.unclones, 1);
    // Counted with both copies in the pool. If the next two clones leave the number unchanged,
    // they were reused and not created.
    const size_t objects = World().ObjectCount();
    EXPECT_EQ(&_template->Clone(), &b);
    EXPECT_EQ(&_template->Clone(), &a);
    EXPECT_EQ(World().ObjectCount(), objects);
    EXPECT_EQ(a.clones, 2);
}

TEST_F(PrototypeTest, CopyOfACopyGoesBackToTheFirstTemplate) {
    Coin& first = _template->Clone();
    Coin& second = first.Clone();
    // The two links differ here: second came from first, but its original is the template. That is
    // why giving it back raises the template's pooled count to 1 and leaves that of first at 0.
    EXPECT_EQ(second.ClonedFrom(), &first);
    EXPECT_EQ(&second.Original(), _template);
    second.Unclone();
    EXPECT_EQ(first.PooledCount(), 0u);
    EXPECT_EQ(_template->PooledCount(), 1u);
    EXPECT_EQ(&_template->Clone(), &second);
}

TEST_F(PrototypeTest, UncloneOnATemplateDoesNothing) {
    // A template has no original to return to, so the call neither pools it nor runs the hook.
    _template->Unclone();
    EXPECT_EQ(_template->PooledCount(), 0u);
    EXPECT_EQ(_template->unclones, 0);
}

TEST_F(PrototypeTest, DestroyingTheTemplateTakesItsPoolAndFreesCopiesInUse) {
    Coin& pooled = _template->Clone();
    Coin& inUse = _template->Clone();
    // Handles are needed because one of the copies is destroyed below, which would leave a plain
    // reference dangling.
    engine::Handle<Coin> pooledRef(pooled), inUseRef(inUse);
    pooled.Unclone();
    World().Destroy(&_template->Owner());
    Rt().Step();
    Rt().Step();
    EXPECT_TRUE(pooledRef.IsEmpty());
    ASSERT_FALSE(inUseRef.IsEmpty());
    // With its template gone the surviving copy counts as an original, so Unclone leaves it active
    // like any other template.
    EXPECT_TRUE(inUseRef->isOriginal());
    inUseRef->Unclone();
    EXPECT_TRUE(inUseRef->Owner().ActiveSelf());
}

TEST_F(PrototypeTest, UserInterfaceCopiesTakeTheLayoutRectangle) {
    engine::LayoutRect& rect = _template->Owner().EnsureRect();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 0.5f};
    rect.pivot = {0, 1};
    rect.sizeDelta = {30, 40};
    // The template has a rectangle now, so the copy gets one too; without one, as in the first
    // test, the copy's Rect() is null.
    const engine::LayoutRect* copied = _template->Clone().Owner().Rect();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->anchorMin, rect.anchorMin);
    EXPECT_EQ(copied->anchorMax, rect.anchorMax);
    EXPECT_EQ(copied->pivot, rect.pivot);
    EXPECT_EQ(copied->sizeDelta, rect.sizeDelta);
}

TEST_F(PrototypeTest, CopyFieldsOfCopiesOwnFieldsOfTheSameClassOnly) {
    engine::SceneObject* o = World().CreateObject("Fields");
    auto* from = o->AddComponent<Derived>();
    from->own = 7;
    from->inherited = 9;
    auto* to = o->AddComponent<Derived>();
    EXPECT_EQ(ComponentX::CopyFieldsOf(*to, *from), to);
    EXPECT_EQ(to->own, 7);
    // The source holds 9 here, but that field is declared by Base, and the copy covers just the
    // fields Derived declares itself.
    EXPECT_EQ(to->inherited, 0);

    auto* other = o->AddComponent<Other>();
    // A class mismatch returns null and writes nothing, even though both classes have a field
    // called own.
    EXPECT_EQ(ComponentX::CopyFieldsOf(*other, *from), nullptr);
    EXPECT_EQ(other->own, 0);
    EXPECT_EQ(SceneObjectX::CopyComponent<Other>(*o, *from), nullptr);
    // The failed copy still added its component: one from AddComponent above plus one from
    // CopyComponent makes two.
    EXPECT_EQ(o->GetComponents<Other>().size(), 2u);
    Derived* copy = SceneObjectX::CopyComponent<Derived>(*o, *from);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->own, 7);
}

TEST_F(PrototypeTest, SceneObjectHelpers) {
    engine::SceneObject* o = World().CreateObject("Holder");
    EXPECT_EQ(SceneObjectX::FindClosestObjectsOfType<Other>({0, 0, 0}), nullptr);
    Other* first = SceneObjectX::GetOrAddComponent<Other>(*o);
    EXPECT_EQ(SceneObjectX::GetOrAddComponent<Other>(*o), first);

    // Seen from (0, 0, 10), where the search starts, these lie 5, 2 and 2 away. The tie goes to
    // the second, which was created before the third. Once it is inactive the search skips it and
    // the third wins.
    const engine::Vec3 places[] = {{5, 0, 0}, {-2, 0, 0}, {2, 0, 0}};
    std::vector<Other*> found;
    for (const auto& p : places) {
        engine::SceneObject* near = World().CreateObject("Near");
        near->GetTransform().SetPosition(p + engine::Vec3(0, 0, 10));
        found.push_back(near->AddComponent<Other>());
    }
    EXPECT_EQ(SceneObjectX::FindClosestObjectsOfType<Other>({0, 0, 10}), found[1]);
    found[1]->Owner().SetActive(false);
    EXPECT_EQ(SceneObjectX::FindClosestObjectsOfType<Other>({0, 0, 10}), found[2]);

    engine::SceneObject* child = World().CreateObject("Child", o);
    engine::SceneObject* grandchild = World().CreateObject("Grandchild", child);
    // Without the last argument just the object itself changes; with true the change reaches
    // children and grandchildren.
    SceneObjectX::SetLayer(*o, 3);
    EXPECT_EQ(o->Layer(), 3);
    EXPECT_EQ(child->Layer(), 0);
    SceneObjectX::SetLayer(*o, 4, true);
    EXPECT_EQ(child->Layer(), 4);
    EXPECT_EQ(grandchild->Layer(), 4);
}

} // namespace
