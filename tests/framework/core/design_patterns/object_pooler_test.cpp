/*
 * Exercises the static pooling interface against a live world: a template's instances are handed
 * out, parked inactive under that template's container when given back, and handed out again. The
 * fixture builds two templates with the same component class, so the tests can show that pools are
 * separated by template object and not by class. Instances are requested through the component
 * while counts are read through its object, and both lead to the same pool. The pooler sits on a
 * persistent object, so teardown destroys it to give the next test a clean start.
 */
#include "framework/core/design_patterns/object_pooler.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/diag/log.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_registration.h"

namespace {

using TovrinTools::Core::DesignPatterns::ObjectPooler;

struct Bullet : engine::Component {};

const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
    reg.Register<Bullet, engine::Component>("Formhand.Tests.Pool.Bullet", "Formhand.Tests");
});

class ObjectPoolerTest : public testsupport::RuntimeTest {
protected:
    ObjectPoolerTest() : RuntimeTest("framework") {}
    void SetUp() override {
        RuntimeTest::SetUp();
        _template = World().CreateObject("Bullet");
        // A position other than the origin lets a test tell an instance that took the template's
        // place from one left at a default.
        _template->GetTransform().SetPosition({1, 2, 3});
        _bullet = _template->AddComponent<Bullet>();
        _other = World().CreateObject("Spark");
        _otherBullet = _other->AddComponent<Bullet>();
    }
    void TearDown() override {
        // Instance() creates the pooler if the test has not, so there is an owner to destroy here.
        // This has to come before the base teardown, while the world is still usable.
        World().DestroyImmediate(&ObjectPooler::Instance().Owner());
        RuntimeTest::TearDown();
    }
    engine::SceneObject* _template = nullptr;
    engine::SceneObject* _other = nullptr;
    Bullet* _bullet = nullptr;
    Bullet* _otherBullet = nullptr;
};

TEST_F(ObjectPoolerTest, FirstUseCreatesThePersistentPooler) {
    EXPECT_EQ(World().FindObject(ObjectPooler::kObjectName), nullptr);
    ObjectPooler& pooler = ObjectPooler::Instance();
    EXPECT_EQ(pooler.Owner().Name(), "PoolParty (Singleton)");
    EXPECT_TRUE(pooler.Owner().IsPersistent());
    EXPECT_EQ(&ObjectPooler::Instance(), &pooler);
}

TEST_F(ObjectPoolerTest, GivenBackInstancesComeOutInTheOrderGivenBack) {
    Bullet* a = ObjectPooler::Instantiate(*_bullet);
    Bullet* b = ObjectPooler::Instantiate(*_bullet, {5, 0, 0}, engine::Quat(1, 0, 0, 0));
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->Owner().ActiveSelf());
    EXPECT_EQ(a->Owner().GetTransform().Position(), engine::Vec3(1, 2, 3));
    EXPECT_EQ(b->Owner().GetTransform().Position(), engine::Vec3(5, 0, 0));
    ObjectPooler::Destroy(a);
    ObjectPooler::Destroy(b);
    EXPECT_FALSE(a->Owner().ActiveSelf());
    EXPECT_EQ(a->Owner().GetTransform().ParentObject(), ObjectPooler::Container(*_template));
    EXPECT_EQ(ObjectPooler::QueuedCount(*_template), 2u);
    // First in, first out: a was given back before b, so it is handed out first.
    EXPECT_EQ(ObjectPooler::Instantiate(*_bullet), a);
    EXPECT_EQ(ObjectPooler::Instantiate(*_bullet), b);
    EXPECT_EQ(ObjectPooler::InUseCount(*_template), 2u);
    // The number in the name is not the queued count, which is 0 here with two instances in use. A
    // pool filled with five parked instances reads "[5]".
    EXPECT_EQ(ObjectPooler::Container(*_template)->Name(), "[2] Bullet");
}

TEST_F(ObjectPoolerTest, SetPoolSizeFillsANewPoolOnce) {
    ObjectPooler::SetPoolSize(*_bullet, 5);
    EXPECT_EQ(ObjectPooler::QueuedCount(*_template), 5u);
    EXPECT_EQ(ObjectPooler::Container(*_template)->Name(), "[5] Bullet");
    for (engine::SceneObject* parked : ObjectPooler::Container(*_template)->GetTransform().Children())
        EXPECT_FALSE(parked->ActiveSelf());
    // The pool already exists, so the request for 10 leaves it at 5. Passing the object here and
    // the component before shows that both name one pool.
    ObjectPooler::SetPoolSize(*_template, 10);
    EXPECT_EQ(ObjectPooler::QueuedCount(*_template), 5u);
    EXPECT_THROW(ObjectPooler::CreatePool(*_template), std::logic_error);
}

TEST_F(ObjectPoolerTest, EarlyGiveBackCancelsTheDelayedOne) {
    Bullet* a = ObjectPooler::Instantiate(*_bullet);
    ObjectPooler::Destroy(a, 1.0f);
    // A second delayed give-back throws while one is pending, but the immediate one below is
    // accepted and cancels the timer.
    EXPECT_THROW(ObjectPooler::Destroy(a, 2.0f), std::logic_error);
    EXPECT_TRUE(ObjectPooler::HasPendingGiveBack(a->Owner()));
    ObjectPooler::Destroy(a);
    EXPECT_FALSE(ObjectPooler::HasPendingGiveBack(a->Owner()));
    EXPECT_EQ(ObjectPooler::Instantiate(*_bullet), a);
    // Runs past the 1.0 s due time. The instance is in use again by now, so a timer left running
    // would wrongly park it.
    Rt().RunSeconds(1.5);
    EXPECT_TRUE(a->Owner().ActiveSelf());
    EXPECT_EQ(ObjectPooler::InUseCount(*_template), 1u);
}

TEST_F(ObjectPoolerTest, DelayedGiveBackWaitsInGameTime) {
    Bullet* a = ObjectPooler::Instantiate(*_bullet);
    ObjectPooler::Destroy(a, 0.5f);
    Rt().RunSeconds(0.4);
    EXPECT_TRUE(a->Owner().ActiveSelf());
    // 0.4 + 0.2 = 0.6 s, which is past the 0.5 s delay.
    Rt().RunSeconds(0.2);
    EXPECT_FALSE(a->Owner().ActiveSelf());
    EXPECT_EQ(ObjectPooler::QueuedCount(*_template), 1u);
}

TEST_F(ObjectPoolerTest, UnknownAndMissingObjectsAreLogged) {
    engine::LogCapture log;
    engine::Handle<engine::SceneObject> stranger(World().CreateObject("Stranger"));
    ObjectPooler::Destroy(stranger);
    ObjectPooler::Destroy(engine::Handle<engine::SceneObject>());
    Rt().Step();
    EXPECT_TRUE(stranger.IsEmpty());
    // The handle emptied when its object was destroyed, so it gives the same message as the
    // default handle above.
    ObjectPooler::Destroy(stranger);
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              (std::vector<std::string>{"Stranger (SceneObject) template not found, destroying",
                                        "The object you want to destroy is null",
                                        "The object you want to destroy is null"}));
}

TEST_F(ObjectPoolerTest, ReleaseGivesBackOneTemplatesInstancesOnly) {
    ObjectPooler::Instantiate(*_bullet);
    ObjectPooler::Instantiate(*_bullet);
    Bullet* spark = ObjectPooler::Instantiate(*_otherBullet);
    ObjectPooler::ReleasePoolObjects(*_template);
    EXPECT_EQ(ObjectPooler::InUseCount(*_template), 0u);
    EXPECT_EQ(ObjectPooler::QueuedCount(*_template), 2u);
    EXPECT_TRUE(spark->Owner().ActiveSelf());
    ObjectPooler::ReleaseAllPoolsObjects();
    EXPECT_FALSE(spark->Owner().ActiveSelf());
    engine::SceneObject* none = World().CreateObject("None");
    EXPECT_THROW(ObjectPooler::ReleasePoolObjects(*none), std::out_of_range);
}

TEST_F(ObjectPoolerTest, InstanceDestroyedWithItsSceneOnlyLogsWhenGivenBack) {
    Bullet* a = ObjectPooler::Instantiate(*_bullet);
    engine::Handle<Bullet> ref(a);
    World().Destroy(&a->Owner());
    Rt().Step();
    // Capture starts after the object is gone, so the log holds just what the give-back writes.
    engine::LogCapture log;
    ObjectPooler::Destroy(engine::Handle<engine::Component>(ref));
    EXPECT_EQ(log.Texts(engine::LogLevel::Error),
              std::vector<std::string>{"The object you want to destroy is null"});
    EXPECT_NE(ObjectPooler::Instantiate(*_bullet), nullptr);
}

} // namespace
