/*
 * Checks how transforms turn Euler angles into rotations, combine local placement up the parent
 * chain, and keep derived data in step with changes. Tables of changes are applied in order to one
 * small hierarchy, so later rows can depend on what earlier rows left behind. Stamps are compared
 * with their earlier values, while the kept world matrix and the active state are compared with a
 * result worked out afresh by walking the parents.
 */
#include <functional>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "engine/core/world.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_registration.h"

namespace {

using engine::Vec3;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_LT(engine::math::MaxDiff(a, b), eps)
        << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

struct EulerCase {
    const char* name;
    Vec3 euler;
    Vec3 forward;
    Vec3 up;
};

class EulerTest : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerTest, AxesAndRoundTrip) {
    const auto& c = GetParam();
    const engine::Quat q = engine::math::EulerToQuat(c.euler);
    ExpectNear(q * engine::math::Forward, c.forward);
    ExpectNear(q * engine::math::Up, c.up);
    // Reading the angles back gives the same rotation.
    const engine::Quat back = engine::math::EulerToQuat(engine::math::QuatToEuler(q));
    // The axes are compared, not the angles, because different Euler angles can describe one
    // rotation, as happens at a pitch of 90 degrees.
    ExpectNear(back * engine::math::Forward, c.forward);
    ExpectNear(back * engine::math::Up, c.up);
}

// Roll is applied first, then pitch, then yaw. In the last row the roll of 10 leaves forward
// alone, the pitch of 30 makes it (0, -0.5, 0.866), and the yaw of 45 spreads 0.866 over X and Z
// as 0.866 * 0.7071 = 0.6124. Each name becomes part of a test name, so it must be unique and hold
// no spaces.
INSTANTIATE_TEST_SUITE_P(
    Convention, EulerTest,
    ::testing::Values(
        EulerCase{"Identity", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        EulerCase{"Yaw90", {0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
        EulerCase{"Yaw270", {0, 270, 0}, {-1, 0, 0}, {0, 1, 0}},
        EulerCase{"PitchTipsForwardDown", {90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        EulerCase{"Roll", {0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
        EulerCase{"ZThenXThenY", {30, 45, 10}, {0.6124f, -0.5f, 0.6124f}, {0.2254f, 0.8529f, 0.4709f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EulerRead, AnglesLieInZeroTo360) {
    // Pitch -10 comes back as 350 and yaw -90 as 270.
    const Vec3 e = engine::math::QuatToEuler(engine::math::EulerToQuat({-10, -90, 0}));
    ExpectNear(e, {350, 270, 0}, 1e-3f);
}

using TransformTest = testsupport::RuntimeTest;

TEST_F(TransformTest, WorldAndLocalPlacementThroughParents) {
    engine::SceneObject* parent = World().CreateObject("parent");
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetEulerAngles({0, 90, 0});
    parent->GetTransform().SetLocalScale(Vec3(2.0f));
    engine::SceneObject* child = World().CreateObject("child", parent);
    child->GetTransform().SetLocalPosition({0, 0, 1});
    // The local (0, 0, 1) is doubled to (0, 0, 2), turned by the yaw of 90 to (2, 0, 0), then
    // moved by the parent's 10 to x = 12.
    ExpectNear(child->GetTransform().Position(), {12, 0, 0});
    ExpectNear(child->GetTransform().Forward(), {1, 0, 0});

    child->GetTransform().SetPosition({10, 4, 0});
    // The way back: (10, 4, 0) less the parent's position is (0, 4, 0), the yaw leaves Y alone,
    // and dividing by the scale of 2 gives (0, 2, 0).
    ExpectNear(child->GetTransform().LocalPosition(), {0, 2, 0});
    EXPECT_EQ(&parent->GetTransform().Child(0), &child->GetTransform());
}

TEST_F(TransformTest, TheChangeStampAndTheKeptWorldMatrixFollowEveryChangeUpTheHierarchy) {
    engine::SceneObject* root = World().CreateObject("root");
    engine::SceneObject* middle = World().CreateObject("middle", root);
    engine::SceneObject* leaf = World().CreateObject("leaf", middle);
    engine::SceneObject* other = World().CreateObject("other");
    engine::Transform& t = leaf->GetTransform();
    using Change = std::function<void()>;
    // Later rows build on earlier ones: leaf moves from middle to other, and other then goes below
    // root, so the last row changes a link above leaf and not leaf's own.
    const std::pair<const char*, Change> changes[] = {
        {"local position",
         [&] {
             t.SetLocalPosition({1, 0, 0});
         }},
        {"local rotation",
         [&] {
             t.SetLocalRotation(engine::math::EulerToQuat({0, 30, 0}));
         }},
        {"local scale", [&] { t.SetLocalScale(Vec3(2.0f)); }},
        {"local angles",
         [&] {
             t.SetLocalEulerAngles({10, 0, 0});
         }},
        {"world position",
         [&] {
             t.SetPosition({0, 3, 0});
         }},
        {"world rotation",
         [&] {
             t.SetEulerAngles({0, 0, 45});
         }},
        {"the parent's",
         [&] {
             middle->GetTransform().SetLocalPosition({0, 0, 5});
         }},
        {"the root's", [&] { root->GetTransform().SetLocalScale(Vec3(0.5f)); }},
        {"another parent", [&] { t.SetParent(other); }},
        {"a parent's parent", [&] { other->GetTransform().SetParent(root); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        const uint64_t before = t.ChangeStamp();
        (void)t.Position(), (void)t.Rotation(), (void)t.LossyScale(), (void)t.LocalToWorld();
        World().CreateObject("bystander")->GetTransform().SetPosition({9, 9, 9});
        EXPECT_EQ(t.ChangeStamp(), before); // reading it, or changing others, leaves it
        change();
        EXPECT_NE(t.ChangeStamp(), before);
        engine::Mat4 fresh = t.LocalMatrix();
        // Multiplies the local matrices from leaf up to the top, each parent on the left, so no
        // kept world matrix is used. The comparison is exact, without a tolerance.
        for (const engine::Transform* p = t.Parent(); p; p = p->Parent())
            fresh = p->LocalMatrix() * fresh;
        EXPECT_EQ(t.LocalToWorld(), fresh); // the kept matrix was worked out again
    }
}

// The tree stamp of a transform changes with every change below it, and with nothing above or beside it.
TEST_F(TransformTest, TheTreeStampFollowsEveryChangeBelow) {
    engine::SceneObject* root = World().CreateObject("root");
    engine::SceneObject* middle = World().CreateObject("middle", root);
    engine::SceneObject* leaf = World().CreateObject("leaf", middle);
    engine::SceneObject* other = World().CreateObject("other");
    // The order of the rows matters. The fourth sets the position the first one gave, so it is no
    // change at all; once the leaf has gone to other, moving it no longer concerns root; and the
    // last row destroys the child "new" added earlier, which is by then middle's child 0.
    const struct {
        const char* change;
        std::function<void()> apply;
        bool rootChanges, middleChanges;
    } cases[] = {
        {"a leaf moves",
         [&] {
             leaf->GetTransform().SetLocalPosition({1, 2, 3});
         },
         true, true},
        {"the root turns",
         [&] {
             root->GetTransform().SetLocalEulerAngles({0, 30, 0});
         },
         true, false},
        {"another tree moves",
         [&] {
             other->GetTransform().SetLocalPosition({5, 0, 0});
         },
         false, false},
        {"a leaf is set where it is",
         [&] {
             leaf->GetTransform().SetLocalPosition({1, 2, 3});
         },
         false, false},
        {"a child is added", [&] { World().CreateObject("new", middle); }, true, true},
        {"the leaf leaves", [&] { leaf->GetTransform().SetParent(other); }, true, true},
        {"the leaf moves elsewhere",
         [&] {
             leaf->GetTransform().SetLocalPosition({0, 0, 0});
         },
         false, false},
        {"a child is destroyed", [&] { World().DestroyImmediate(&middle->GetTransform().ChildObject(0)); },
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const uint64_t rootBefore = root->GetTransform().TreeStamp();
        const uint64_t middleBefore = middle->GetTransform().TreeStamp();
        c.apply();
        EXPECT_EQ(root->GetTransform().TreeStamp() != rootBefore, c.rootChanges);
        EXPECT_EQ(middle->GetTransform().TreeStamp() != middleBefore, c.middleChanges);
    }
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPlacementOrTheLocalValues) {
    engine::SceneObject* a = World().CreateObject("a");
    a->GetTransform().SetPosition({5, 0, 0});
    engine::SceneObject* b = World().CreateObject("b");
    b->GetTransform().SetPosition({1, 1, 1});

    // Keeps the world place, so the local position becomes (1, 1, 1) - (5, 0, 0) = (-4, 1, 1).
    b->GetTransform().SetParent(a, true);
    ExpectNear(b->GetTransform().Position(), {1, 1, 1});
    ExpectNear(b->GetTransform().LocalPosition(), {-4, 1, 1});

    // A null parent makes b a root again, where local and world are the same (1, 1, 1). Taking a
    // as parent with false then keeps that local value, and the world X becomes 5 + 1 = 6.
    b->GetTransform().SetParent(static_cast<engine::SceneObject*>(nullptr), true);
    b->GetTransform().SetParent(a, false);
    ExpectNear(b->GetTransform().LocalPosition(), {1, 1, 1});
    ExpectNear(b->GetTransform().Position(), {6, 1, 1});
}

TEST_F(TransformTest, LookAtFacesThePointWithWorldUp) {
    engine::SceneObject* o = World().CreateObject("o");
    o->GetTransform().SetPosition({0, 0, 0});
    o->GetTransform().LookAt({-3, 0, 0});
    ExpectNear(o->GetTransform().Forward(), {-1, 0, 0});
    ExpectNear(o->GetTransform().Up(), {0, 1, 0});
    ExpectNear(o->GetTransform().EulerAngles(), {0, 270, 0}, 1e-3f);
}

TEST_F(TransformTest, DeactivatingAParentDeactivatesTheHierarchy) {
    engine::SceneObject* p = World().CreateObject("p");
    engine::SceneObject* c = World().CreateObject("c", p);
    p->SetActive(false);
    // The child's own flag stays set; only its state in the hierarchy follows the parent, so
    // leaving the parent is enough to make it active again.
    EXPECT_TRUE(c->ActiveSelf());
    EXPECT_FALSE(c->ActiveInHierarchy());
    c->GetTransform().SetParent(static_cast<engine::SceneObject*>(nullptr));
    EXPECT_TRUE(c->ActiveInHierarchy());
}

} // namespace

namespace {

// Knows from its own moments whether it is enabled right now.
class Live : public engine::Component {
public:
    bool on = false;
    void OnEnable() override { on = true; }
    void OnDisable() override { on = false; }
};

const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
    reg.Register<Live, engine::Component>("Formhand.Tests.Transform.Live", "Formhand.Tests");
});

// Works out activity the slow way, as the reference for ActiveInHierarchy: an object is active
// when its own flag and those of all its ancestors are set.
bool WalkActive(const engine::SceneObject& o) {
    for (const engine::Transform* t = &o.GetTransform(); t; t = t->Parent())
        if (!t->Owner().ActiveSelf())
            return false;
    return true;
}

TEST_F(TransformTest, ActivityStaysTrueToTheHierarchyThroughAnySequenceOfChanges) {
    std::vector<engine::SceneObject*> objects;
    for (int i = 0; i < 8; ++i) {
        // Makes a binary tree: objects 1 and 2 go below 0, 3 and 4 below 1, 5 and 6 below 2, and 7
        // below 3.
        engine::SceneObject* parent = i == 0 ? nullptr : objects[(i - 1) / 2];
        objects.push_back(World().CreateObject("o" + std::to_string(i), parent));
        objects.back()->AddComponent<Live>();
    }
    // The fixed seed gives the same sequence in each run, so a failing step number can be reached
    // again.
    std::mt19937 rng(7);
    for (int step = 0; step < 400; ++step) {
        engine::SceneObject* o = objects[rng() % objects.size()];
        if (rng() % 3 == 0) {
            // The pick may be o itself or one of its descendants, so refused moves are part of the
            // sequence too.
            engine::SceneObject* p = rng() % 4 == 0 ? nullptr : objects[rng() % objects.size()];
            o->GetTransform().SetParent(p, rng() % 2 == 0); // refused when it would make a cycle
        } else {
            o->SetActive(!o->ActiveSelf());
        }
        for (engine::SceneObject* x : objects) {
            ASSERT_EQ(x->ActiveInHierarchy(), WalkActive(*x)) << "step " << step << " " << x->Name();
            ASSERT_EQ(x->GetComponent<Live>()->on, WalkActive(*x)) << "step " << step;
        }
        // FindAll is expected to leave out components on inactive objects, so its size is the
        // number of active objects, not 8.
        ASSERT_EQ(World().FindAll<Live>().size(),
                  static_cast<size_t>(std::count_if(objects.begin(), objects.end(),
                                                    [](engine::SceneObject* x) { return WalkActive(*x); })));
    }
}

} // namespace
