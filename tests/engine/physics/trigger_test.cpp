#include <functional>

#include "engine/core/world.h"
#include "tests/engine/physics/physics_test_support.h"
#include "tests/support/test_registration.h"

using engine::Body;
using engine::Collider;
using engine::SceneObject;
using engine::Vec3;
using physics_test::PhysicsTest;

namespace {

struct Entry {
    std::string who;   // the object told
    std::string other; // the other collider's object
    std::string tag;
    bool otherHasBody;
};

// Notes every trigger call of its object into a shared list.
class TriggerRecorder : public engine::Component {
public:
    std::vector<Entry>* entries = nullptr;
    std::function<void(Collider&)> onEnter;
    void OnTriggerEntered(Collider& other) override {
        entries->push_back(
            {Owner().Name(), other.Object().Name(), other.Tag(), other.AttachedBody() != nullptr});
        if (onEnter)
            onEnter(other);
    }
};

const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
    reg.Register<TriggerRecorder, engine::Component>("Formhand.Tests.Physics.TriggerRecorder",
                                                     "Formhand.Tests");
});

class TriggerTest : public PhysicsTest {
public:
    TriggerRecorder* Record(SceneObject* o) {
        auto* r = o->AddComponent<TriggerRecorder>();
        r->entries = &entries;
        return r;
    }
    template <class C>
    C* MakeTrigger(const std::string& name, const Vec3& position) {
        SceneObject* o = Make(name, position);
        C* c = o->AddComponent<C>();
        c->SetTrigger(true);
        Record(o);
        return c;
    }
    Body* MakePlayer(const Vec3& position) {
        Body* b = MakeBody("Player", position);
        b->Owner().SetTag("Player");
        Record(&b->Owner());
        return b;
    }
    size_t CountFor(const std::string& who) const {
        return std::count_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.who == who; });
    }
    std::vector<Entry> entries;
};

TEST_F(TriggerTest, TellsOncePerEntryAndAgainAfterLeaving) {
    using Factory = std::function<Collider*(TriggerTest&)>;
    const std::pair<const char*, Factory> shapes[] = {
        {"box",
         [](TriggerTest& t) {
             return t.MakeTrigger<engine::BoxCollider>("Zone", {0, 0, 0});
         }},
        {"sphere",
         [](TriggerTest& t) {
             return t.MakeTrigger<engine::SphereCollider>("Zone", {0, 0, 0});
         }},
        {"capsule",
         [](TriggerTest& t) {
             return t.MakeTrigger<engine::CapsuleCollider>("Zone", {0, 0, 0});
         }},
    };
    for (const auto& [name, make] : shapes) {
        SCOPED_TRACE(name);
        entries.clear();
        Collider* zone = make(*this);
        Body* player = MakePlayer({-3, 0, 0});
        player->SetVelocity({5, 0, 0});
        RunSteps(50); // through the zone and out, to x = 2
        player->SetVelocity({0, 0, 0});
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(CountFor("Zone"), 1u);
        EXPECT_EQ(CountFor("Player"), 1u);
        player->SetVelocity({-5, 0, 0}); // back in, and stays
        RunSteps(14);
        player->SetVelocity({0, 0, 0});
        RunSteps(30);
        EXPECT_EQ(CountFor("Zone"), 2u);
        World().DestroyImmediate(&zone->Owner());
        World().DestroyImmediate(&player->Owner());
    }
}

TEST_F(TriggerTest, BothSidesLearnTheOtherObjectItsTagAndBody) {
    MakeTrigger<engine::BoxCollider>("Opponent", {0, 0, 0});
    MakePlayer({0, 0, 0.2f});
    RunSteps(1);
    ASSERT_EQ(entries.size(), 2u);
    // The trigger first, then the entering object.
    EXPECT_EQ(entries[0].who, "Opponent");
    EXPECT_EQ(entries[0].other, "Player");
    EXPECT_EQ(entries[0].tag, "Player");
    EXPECT_TRUE(entries[0].otherHasBody);
    EXPECT_EQ(entries[1].who, "Player");
    EXPECT_EQ(entries[1].other, "Opponent");
    EXPECT_EQ(entries[1].tag, "Untagged");
    EXPECT_FALSE(entries[1].otherHasBody);
}

TEST_F(TriggerTest, SwitchedOffCollidersAndObjectsTakeNoPart) {
    using Off = std::function<void(Collider & zone, Body & player)>;
    const std::pair<const char*, Off> cases[] = {
        {"trigger disabled", [](Collider& z, Body&) { z.SetEnabled(false); }},
        {"player collider disabled",
         [](Collider&, Body& p) { p.Owner().GetComponent<Collider>()->SetEnabled(false); }},
        {"trigger object inactive", [](Collider& z, Body&) { z.Owner().SetActive(false); }},
        {"player object inactive", [](Collider&, Body& p) { p.Owner().SetActive(false); }},
    };
    for (const auto& [name, off] : cases) {
        SCOPED_TRACE(name);
        entries.clear();
        Collider* zone = MakeTrigger<engine::BoxCollider>("Zone", {0, 0, 0});
        Body* player = MakePlayer({0, 0, 0.2f});
        off(*zone, *player);
        RunSteps(5);
        EXPECT_TRUE(entries.empty());
        World().DestroyImmediate(&zone->Owner());
        World().DestroyImmediate(&player->Owner());
    }
}

TEST_F(TriggerTest, ReEnablingInsideCountsAsANewEntryButKinematicSwitchesDoNot) {
    Collider* zone = MakeTrigger<engine::BoxCollider>("Zone", {0, 0, 0});
    Body* player = MakePlayer({0, 0, 0.2f});
    RunSteps(2);
    EXPECT_EQ(CountFor("Zone"), 1u);
    player->SetKinematic(true); // the sequences hold the hand still for a moment
    RunSteps(5);
    player->SetKinematic(false);
    RunSteps(5);
    EXPECT_EQ(CountFor("Zone"), 1u);
    zone->SetEnabled(false);
    RunSteps(1);
    zone->SetEnabled(true);
    RunSteps(1);
    EXPECT_EQ(CountFor("Zone"), 2u);
}

TEST_F(TriggerTest, OverlapIsTheShapesNotTheirBoundingBoxes) {
    MakeTrigger<engine::SphereCollider>("Zone", {0, 0, 0})->SetRadius(1.0f);
    // Inside the sphere's bounding box, outside the sphere.
    Body* corner = MakeBody<engine::BoxCollider>("Corner", {0.85f, 0.85f, 0});
    corner->Owner().GetComponent<engine::BoxCollider>()->SetSize(Vec3(0.2f));
    RunSteps(3);
    EXPECT_TRUE(entries.empty());
    corner->GetTransform().SetPosition({0.6f, 0.6f, 0});
    RunSteps(2);
    EXPECT_EQ(CountFor("Zone"), 1u);
}

// A trigger's centre is in its object's space: turned and scaled with it, the sphere is met where it lies.
TEST_F(TriggerTest, AnOffsetTriggerIsMetWhereItsTurnedAndScaledCentreLies) {
    auto* zone = MakeTrigger<engine::SphereCollider>("Zone", {0, 0, 0});
    zone->SetRadius(0.5f);
    zone->SetCenter({1, 0, 0});
    zone->GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)));
    zone->GetTransform().SetLocalScale(Vec3(2.0f));
    // Where an unturned centre would be, and beside the origin: outside the sphere (centre (0, 0, -2), radius
    // 1).
    for (const Vec3& at : {Vec3(2, 0, 0), Vec3(0, 0, -0.7f)})
        MakeBody<engine::BoxCollider>("Outside", at)
            ->Owner()
            .GetComponent<engine::BoxCollider>()
            ->SetSize(Vec3(0.2f));
    RunSteps(3);
    EXPECT_TRUE(entries.empty());
    MakeBody<engine::BoxCollider>("Inside", {0.5f, 0, -2.5f})
        ->Owner()
        .GetComponent<engine::BoxCollider>()
        ->SetSize(Vec3(0.2f));
    RunSteps(2);
    ASSERT_EQ(CountFor("Zone"), 1u);
}

TEST_F(TriggerTest, TriggersPushNothing) {
    MakeTrigger<engine::BoxCollider>("Zone", {0, 0, 0})->SetSize(Vec3(2.0f));
    Body* player = MakePlayer({-2, 0, 0});
    player->SetVelocity({4, 0, 0});
    RunSteps(50);
    EXPECT_NEAR(player->Velocity().x, 4.0f, 1e-4f);
    EXPECT_NEAR(player->GetTransform().Position().x, 2.0f, 1e-3f);
}

TEST_F(TriggerTest, SceneryNeverTellsScenery) {
    MakeTrigger<engine::BoxCollider>("Zone", {0, 0, 0});
    MakeGround()->SetName("Floor"); // overlaps the zone, has no body
    SceneObject* post = Make("Post", {0, 0, 0});
    post->AddComponent<engine::BoxCollider>();
    RunSteps(3);
    EXPECT_TRUE(entries.empty());
}

TEST_F(TriggerTest, ATriggerMovedByCodeFindsWhatItMovesOnto) {
    auto* zone = MakeTrigger<engine::BoxCollider>("Zone", {10, 0, 0});
    MakePlayer({0, 0, 0});
    RunSteps(2);
    EXPECT_TRUE(entries.empty());
    zone->GetTransform().SetPosition({0.3f, 0, 0});
    RunSteps(2);
    EXPECT_EQ(CountFor("Zone"), 1u);
}

// A trigger below other objects follows them in the step after they move, and one that nothing moved is not
// looked at: a change pushes to the colliders below it.
TEST_F(TriggerTest, ATriggerFollowsWhatMovesAboveItInTheSameStepAndAStillOneIsLeftAlone) {
    enum class Moved {
        Nothing,
        Grandparent,
        Parent,
        Itself,
        Sibling,
        ParentToWhereItIs,
        Reparented,
        Elsewhere
    };
    struct Case {
        const char* what;
        Moved moved;
        bool follows;              // onto the player: told in the step after the move
        bool putElsewhere = false; // before: moved from its parent to an object elsewhere
    };
    const Case cases[] = {
        {"nothing", Moved::Nothing, false},
        {"its grandparent", Moved::Grandparent, true},
        {"its parent", Moved::Parent, true},
        {"itself", Moved::Itself, true},
        {"a sibling", Moved::Sibling, false},
        {"its parent, to where it stands", Moved::ParentToWhereItIs, false},
        {"put under an object that stands on the player", Moved::Reparented, true},
        {"its old parent, once it was put elsewhere", Moved::Parent, false, true},
        {"its new parent, once it was put there", Moved::Elsewhere, true, true},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += 50.0f; // each case apart from the others
        const Vec3 player(x, 0, 10);
        MakePlayer(player);
        SceneObject* grandparent = Make("Grandparent", {x, 0, 0});
        SceneObject* parent = Make("Parent", {x, 0, 0});
        parent->GetTransform().SetParent(grandparent);
        SceneObject* sibling = Make("Sibling", {x, 0, 0});
        sibling->GetTransform().SetParent(parent);
        auto* zone = MakeTrigger<engine::BoxCollider>("Zone", {x, 0, 0});
        zone->GetTransform().SetParent(parent);
        SceneObject* onPlayer = Make("OnPlayer", player);
        SceneObject* elsewhere = Make("Elsewhere", {x, 0, -10});
        if (c.putElsewhere)
            zone->GetTransform().SetParent(elsewhere);
        RunSteps(3); // joined and asleep again
        entries.clear();
        const uint64_t looks = zone->Syncs();
        switch (c.moved) {
        case Moved::Nothing:
            break;
        case Moved::Grandparent:
            grandparent->GetTransform().SetPosition(player);
            break;
        case Moved::Parent:
            parent->GetTransform().SetPosition(player);
            break;
        case Moved::Itself:
            zone->GetTransform().SetPosition(player);
            break;
        case Moved::Sibling:
            sibling->GetTransform().SetPosition(player);
            break;
        case Moved::ParentToWhereItIs:
            parent->GetTransform().SetPosition({x, 0, 0});
            break;
        case Moved::Reparented:
            zone->GetTransform().SetParent(onPlayer, false);
            break;
        case Moved::Elsewhere:
            elsewhere->GetTransform().SetPosition(player - Vec3(0, 0, 10)); // the trigger 10 ahead of it
            break;
        }
        RunSteps(1);
        EXPECT_EQ(CountFor("Zone"), c.follows ? 1u : 0u);
        // Looked at in the step after the move, and in the next while it stays awake; then left alone.
        RunSteps(4);
        EXPECT_EQ(zone->Syncs() - looks, c.follows ? 2u : 0u);
        for (SceneObject* o : {grandparent, onPlayer, elsewhere})
            World().DestroyImmediate(o);
    }
}

TEST_F(TriggerTest, ABodyAsleepIsFoundByTriggersThatAppearOrMoveOntoItAndToldOnce) {
    Body* player = MakePlayer({0, 0, 0});
    RunSteps(150); // still for three seconds: asleep
    ASSERT_TRUE(player->IsSleeping());
    MakeTrigger<engine::BoxCollider>("Appears", {0.3f, 0, 0});
    auto* mover = MakeTrigger<engine::BoxCollider>("Mover", {10, 0, 0});
    RunSteps(3);
    EXPECT_EQ(CountFor("Appears"), 1u);
    mover->GetTransform().SetPosition({-0.3f, 0, 0});
    RunSteps(3);
    EXPECT_EQ(CountFor("Mover"), 1u);
    RunSteps(150); // everything asleep inside both
    EXPECT_EQ(CountFor("Appears"), 1u);
    EXPECT_EQ(CountFor("Mover"), 1u);
    player->SetVelocity({0, 0, 8}); // out of both and back into both
    RunSteps(15);
    player->SetVelocity({0, 0, -8});
    RunSteps(15);
    player->SetVelocity({0, 0, 0});
    RunSteps(5);
    EXPECT_EQ(CountFor("Appears"), 2u);
    EXPECT_EQ(CountFor("Mover"), 2u);
}

TEST_F(TriggerTest, EntriesComeInCreationOrderAndAPendingOneForADestroyedObjectIsDropped) {
    MakeTrigger<engine::BoxCollider>("First", {0, 0, 0});
    auto* second = MakeTrigger<engine::BoxCollider>("Second", {0, 0.1f, 0});
    SceneObject* secondObject = &second->Owner();
    Body* player = MakePlayer({0, 0.05f, 0});
    // The first call destroys the second trigger's object before its own entry is told.
    auto* recorder = player->Owner().GetComponent<TriggerRecorder>();
    recorder->onEnter = [&](Collider& other) {
        if (other.Object().Name() == "First" && secondObject) {
            World().DestroyImmediate(secondObject);
            secondObject = nullptr;
        }
    };
    RunSteps(1);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].who, "First");
    EXPECT_EQ(entries[1].who, "Player");
    EXPECT_EQ(entries[1].other, "First");
    EXPECT_EQ(Physics().TriggerEventCount(), 1u);
}

TEST_F(TriggerTest, ATriggerOnTheBodysOwnObjectIgnoresItsBodyAndFindsOthers) {
    Body* player = MakePlayer({0, 0, 0});
    auto* reach = player->Owner().AddComponent<engine::SphereCollider>();
    reach->SetTrigger(true);
    reach->SetRadius(2.0f);
    RunSteps(2);
    EXPECT_TRUE(entries.empty());
    SceneObject* post = Make("Post", {1.5f, 0, 0});
    post->AddComponent<engine::BoxCollider>();
    Record(post);
    RunSteps(2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].who, "Player");
    EXPECT_EQ(entries[0].other, "Post");
}

} // namespace
