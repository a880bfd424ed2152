#include <gtest/gtest.h>

#include <fstream>

#include "engine/diag/log.h"
#include "engine/scene/scene_loader.h"
#include "tests/engine/core/test_types.h"
#include "tests/support/runtime_fixture.h"

namespace {

using coretest::Probe;

class SceneLoadingTest : public testsupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        runtime->Scenes().ReadBuildList();
    }
};

TEST_F(SceneLoadingTest, LoadsObjectsFieldsAndReferences) {
    ASSERT_TRUE(runtime->Scenes().LoadSceneNow("Main"));
    engine::SceneObject* root = World().FindObject("Root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Tag(), "Player");
    EXPECT_EQ(root->SceneName(), "Main");
    EXPECT_LT(engine::math::MaxDiff(root->GetTransform().Position(), {1, 2, 3}), 1e-5f);
    EXPECT_LT(engine::math::MaxDiff(root->GetTransform().LocalScale(), {2, 2, 2}), 1e-5f);

    auto* probe = root->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->count, 7);
    EXPECT_FLOAT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(probe->label, "hello");
    EXPECT_EQ(probe->tint, engine::Color(1, 0, 0, 1));
    EXPECT_EQ(probe->mood, coretest::Mood::Angry);
    EXPECT_TRUE(probe->flag);
    engine::SceneObject* leaf = World().FindObject("Leaf");
    EXPECT_EQ(probe->target.Get(), leaf);
    EXPECT_EQ(probe->partner.Get(), leaf->GetComponent<Probe>()); // an object id names its first Probe
    ASSERT_EQ(probe->targets.size(), 2u);
    EXPECT_EQ(probe->targets[1].Get(), leaf);
    EXPECT_EQ(probe->createdSeen, 1); // references exist before anything is created
    EXPECT_EQ(leaf->GetComponent<Probe>()->partner.Get(), probe);

    // The hidden child exists but is inactive.
    EXPECT_EQ(World().FindObject("Hidden"), nullptr);
    EXPECT_EQ(root->GetTransform().ChildCount(), 2u);
}

TEST_F(SceneLoadingTest, PrefabInstancesCopyTheTemplateAndApplyOverrides) {
    ASSERT_TRUE(runtime->Scenes().LoadSceneNow("Main"));
    engine::SceneObject* crowned = World().FindObject("Crowned one");
    ASSERT_NE(crowned, nullptr);
    EXPECT_LT(engine::math::MaxDiff(crowned->GetTransform().Position(), {5, 0, 0}), 1e-5f);
    engine::Transform* jewel = crowned->GetTransform().Find("Jewel");
    ASSERT_NE(jewel, nullptr);
    auto* jewelProbe = jewel->Owner().GetComponent<Probe>();
    EXPECT_EQ(jewelProbe->count, 42);
    EXPECT_EQ(jewelProbe->target.Get(), World().FindObject("Root"));
    // A reference inside the template points to the instance's own copy.
    EXPECT_EQ(crowned->GetComponent<Probe>()->partner.Get(), jewelProbe);
    // The template itself takes part in nothing.
    EXPECT_EQ(World().FindAll<Probe>().size(), 4u);
}

TEST_F(SceneLoadingTest, LoadingIsAdditiveAndAsynchronousUnloadingIsImmediate) {
    ASSERT_TRUE(runtime->Scenes().LoadSceneNow("Main"));
    ASSERT_TRUE(runtime->Scenes().LoadSceneAsync("Level"));
    EXPECT_EQ(World().FindObject("Level thing"), nullptr); // not before the next frame
    runtime->Step();
    engine::Handle<engine::SceneObject> thing(World().FindObject("Level thing"));
    ASSERT_TRUE(thing);
    EXPECT_TRUE(thing->GetComponent<Probe>()->IsStarted()); // created and started in that frame
    EXPECT_EQ(runtime->Scenes().SceneCountInBuild(), 3);

    // Objects marked persistent outlive the unload; the rest go at once.
    engine::SceneObject* keeper = World().CreateObject("Keeper", nullptr, World().FindScene("Level")->id);
    World().MarkPersistent(keeper);
    EXPECT_TRUE(runtime->Scenes().UnloadScene("Level"));
    EXPECT_FALSE(thing);
    EXPECT_NE(World().FindObject("Keeper"), nullptr);
    EXPECT_NE(World().FindObject("Root"), nullptr);
    EXPECT_FALSE(runtime->Scenes().UnloadScene("Level"));
    EXPECT_EQ(runtime->Scenes().LoadHistory(), (std::vector<std::string>{"Main", "Level"}));
}

TEST_F(SceneLoadingTest, ASceneOutsideTheBuildIsRefused) {
    engine::LogCapture log;
    EXPECT_FALSE(runtime->Scenes().LoadSceneAsync("Nowhere"));
    EXPECT_TRUE(log.Contains("Nowhere"));
}

TEST_F(SceneLoadingTest, AMisspeltFieldNamesTheFileAndTheField) {
    ASSERT_TRUE(runtime->Scenes().LoadSceneNow("Main"));
    const size_t before = World().ObjectCount();
    engine::LogCapture log;
    EXPECT_FALSE(runtime->Scenes().LoadSceneNow("Broken"));
    const auto errors = log.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Broken.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("objects[0].components[0].fields"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"cuont\""), std::string::npos) << errors[0];
    EXPECT_EQ(World().ObjectCount(), before); // the loaded scenes are untouched
    EXPECT_FALSE(runtime->Scenes().IsLoaded("Broken"));
}

struct BadScene {
    const char* name;
    const char* json;
    const char* expected; // part of the message
};

class BadSceneTest : public SceneLoadingTest, public ::testing::WithParamInterface<BadScene> {
protected:
    void SetUp() override {
        SceneLoadingTest::SetUp();
        // The template's dormant tree is loaded once and kept; count objects without it.
        ASSERT_NE(runtime->GetAssets().Load<engine::Prefab>("Crowned"), nullptr);
    }
};

TEST_P(BadSceneTest, IsRejectedWithItsPlaceAndLeavesNothingBehind) {
    const auto& c = GetParam();
    const size_t before = World().ObjectCount();
    engine::SceneLoader loader(World(), runtime->GetAssets());
    try {
        loader.LoadScene(engine::Json::parse(c.json), "bad.json", World().AddScene("bad"));
        FAIL() << "accepted " << c.json;
    } catch (const engine::DataError& e) {
        const std::string msg = e.what();
        EXPECT_EQ(msg.rfind("bad.json: ", 0), 0u) << msg;
        EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
    }
    EXPECT_EQ(World().ObjectCount(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneTest,
    ::testing::Values(
        BadScene{"UnknownComponent", R"({"objects":[{"components":[{"type":"Nope"}]}]})",
                 "objects[0].components[0].type: unknown component type \"Nope\""},
        BadScene{"UnknownField", R"({"objects":[{"components":[{"type":"Probe","fields":{"nope":1}}]}]})",
                 "has no field \"nope\""},
        BadScene{"WrongType", R"({"objects":[{"components":[{"type":"Probe","fields":{"count":"seven"}}]}]})",
                 "fields.count: expected a whole number"},
        BadScene{"BadVector", R"({"objects":[{"position":[1,2]}]})",
                 "objects[0].position: expected a list of 3 numbers"},
        BadScene{"NotPositive", R"({"objects":[{"components":[{"type":"Probe","fields":{"speed":0}}]}]})",
                 "fields.speed: must be greater than 0"},
        BadScene{
            "Dangling",
            R"({"objects":[{"name":"a","children":[{"components":[{"type":"Probe","fields":{"target":"ghost"}}]}]}]})",
            "objects[0].children[0].components[0].fields.target: no object with the id \"ghost\""},
        BadScene{"UnknownKey", R"({"objects":[{"nmae":"x"}]})", "objects[0].nmae: unknown key"},
        BadScene{"DuplicateId", R"({"objects":[{"id":"a"},{"id":"a"}]})",
                 "objects[1].id: the id \"a\" is used twice"},
        BadScene{"Abstract", R"({"objects":[{"components":[{"type":"Component"}]}]})", "cannot be created"},
        BadScene{"MissingPrefab", R"({"objects":[{"prefab":"Nothing"}]})", "objects[0].prefab"},
        BadScene{"BadOverride",
                 R"({"objects":[{"prefab":"Crowned","overrides":[{"path":"Gem","component":"Probe"}]}]})",
                 "overrides[0].path: the prefab has no child \"Gem\""},
        BadScene{"NotAnObject", R"([1,2])", "expected a JSON object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneLoadingTest, MalformedJsonNamesTheFile) {
    const auto file = data.Path() / "broken.json";
    // Broken syntax, and a number too large for any number type.
    for (const char* text : {"{ \"objects\": [ ", "{ \"objects\": [ [[666666e666666666]] ] }"}) {
        { std::ofstream(file) << text; }
        try {
            engine::Assets::ReadJsonFile(file);
            ADD_FAILURE() << text;
        } catch (const engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find("broken.json: malformed JSON"), std::string::npos)
                << e.what();
        }
    }
}

} // namespace
