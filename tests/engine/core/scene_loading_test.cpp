/*
 * Checks how scene, prefab and build list files become objects, and how bad ones are refused. The
 * fixture tests go through the scene manager, which reports a failed load by returning false and
 * logging; the table of bad scenes and the prefab limit test call SceneLoader directly and expect
 * a DataError that names the file and the place in it. After a refusal they compare the world with
 * its state before, since a failed load must leave nothing behind. Small helpers build the texts
 * that go just past a limit.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/assets.h"
#include "engine/core/data_limits.h"
#include "engine/diag/log.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_manager.h"
#include "engine/standard/standard_runtime.h"
#include "tests/engine/core/test_types.h"
#include "tests/support/runtime_fixture.h"

namespace {

using coretest::Probe;

class SceneLoadingTest : public testsupport::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // Scenes are loaded by name from this list, and a name outside it is refused, so it has to
        // be read before a test loads anything.
        runtime->GetScenes().ReadBuildList();
    }
};

TEST_F(SceneLoadingTest, LoadsObjectsFieldsAndReferences) {
    ASSERT_TRUE(runtime->GetScenes().LoadSceneNow("Main"));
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
    // The search by name passes over inactive objects; the child count shows that the hidden one
    // was loaded all the same.
    EXPECT_EQ(root->GetTransform().ChildCount(), 2u);
}

// The four probes counted at the end are those of Root, Leaf, the crowned object and its jewel; a
// probe of the template showing up would raise the number.
TEST_F(SceneLoadingTest, PrefabInstancesCopyTheTemplateAndApplyOverrides) {
    ASSERT_TRUE(runtime->GetScenes().LoadSceneNow("Main"));
    engine::SceneObject* crowned = World().FindObject("Crowned one");
    ASSERT_NE(crowned, nullptr);
    EXPECT_LT(engine::math::MaxDiff(crowned->GetTransform().Position(), {5, 0, 0}), 1e-5f);
    engine::Transform* jewel = crowned->GetTransform().Find("Jewel");
    ASSERT_NE(jewel, nullptr);
    auto* jewelProbe = jewel->Owner().GetComponent<Probe>();
    EXPECT_EQ(jewelProbe->count, 42);
    // Root belongs to the scene and not to the prefab, so this reference has to be resolved among
    // the scene's objects.
    EXPECT_EQ(jewelProbe->target.Get(), World().FindObject("Root"));
    // A reference inside the template points to the instance's own copy.
    EXPECT_EQ(crowned->GetComponent<Probe>()->partner.Get(), jewelProbe);
    // The template itself takes part in nothing.
    EXPECT_EQ(World().FindAll<Probe>().size(), 4u);
}

TEST_F(SceneLoadingTest, LoadingIsAdditiveAndAsynchronousUnloadingIsImmediate) {
    ASSERT_TRUE(runtime->GetScenes().LoadSceneNow("Main"));
    ASSERT_TRUE(runtime->GetScenes().LoadSceneAsync("Level"));
    EXPECT_EQ(World().FindObject("Level thing"), nullptr); // not before the next frame
    runtime->Step();
    engine::Handle<engine::SceneObject> thing(World().FindObject("Level thing"));
    ASSERT_TRUE(thing);
    EXPECT_TRUE(thing->GetComponent<Probe>()->IsStarted()); // created and started in that frame
    EXPECT_EQ(runtime->GetScenes().SceneCountInBuild(), 3);

    // Objects marked persistent outlive the unload; the rest go at once.
    engine::SceneObject* keeper = World().CreateObject("Keeper", nullptr, World().FindScene("Level")->id);
    // The keeper was created in the scene "Level" on purpose: in another scene it would survive
    // the unload without being marked.
    World().MarkPersistent(keeper);
    EXPECT_TRUE(runtime->GetScenes().UnloadScene("Level"));
    EXPECT_FALSE(thing);
    EXPECT_NE(World().FindObject("Keeper"), nullptr);
    EXPECT_NE(World().FindObject("Root"), nullptr);
    // The scene is gone by now, so a second unload reports false, while the history below still
    // lists it.
    EXPECT_FALSE(runtime->GetScenes().UnloadScene("Level"));
    EXPECT_EQ(runtime->GetScenes().LoadHistory(), (std::vector<std::string>{"Main", "Level"}));
}

TEST_F(SceneLoadingTest, ASceneOutsideTheBuildIsRefused) {
    engine::LogCapture log;
    EXPECT_FALSE(runtime->GetScenes().LoadSceneAsync("Nowhere"));
    EXPECT_TRUE(log.Contains("Nowhere"));
}

TEST_F(SceneLoadingTest, AMisspeltFieldNamesTheFileAndTheField) {
    ASSERT_TRUE(runtime->GetScenes().LoadSceneNow("Main"));
    const size_t before = World().ObjectCount();
    engine::LogCapture log;
    EXPECT_FALSE(runtime->GetScenes().LoadSceneNow("Broken"));
    const auto errors = log.Texts(engine::LogLevel::Error);
    // One mistake gives one message; the checks below index the first entry, so an empty list has
    // to stop the test here.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Broken.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("objects[0].components[0].fields"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"cuont\""), std::string::npos) << errors[0];
    EXPECT_EQ(World().ObjectCount(), before); // the loaded scenes are untouched
    EXPECT_FALSE(runtime->GetScenes().IsLoaded("Broken"));
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// made of letters and digits.
struct BadScene {
    const char* name;
    std::string json;
    const char* expected; // part of the message
};

// Every object of the loaded scenes: its scene, flags, placement and components with their stored fields.
std::string Snapshot(engine::World& world) {
    std::string out;
    world.ForEachObject(true, [&](engine::SceneObject& o) {
        const engine::Vec3 p = o.GetTransform().LocalPosition();
        // to_string writes six decimals, so a smaller shift of an object does not show in the
        // text.
        out += o.Name() + " in " + o.SceneName() + (o.ActiveSelf() ? " on " : " off ") + std::to_string(p.x) +
               "," + std::to_string(p.y) + "," + std::to_string(p.z);
        // SaveFields gets an untyped address together with the component's real type. The
        // dynamic_cast to const void* gives the start of the whole object, which need not be where
        // its Component part starts.
        for (const auto& c : o.Components())
            out += " " + c->Type()->shortName + (c->IsCreated() ? "+" : "-") +
                   engine::SaveFields(dynamic_cast<const void*>(c.get()), *c->Type()).dump();
        out += "\n";
        return true;
    });
    return out;
}

// `levels` objects inside each other.
std::string Nested(int levels, const std::string& innermost = "{}") {
    // The innermost object counts as a level: Nested(3) gives {"children":[{"children":[{}]}]}.
    // Each wrapper adds one object but two JSON levels, so Nested(101) in a scene opens 203 JSON
    // levels, below the parser's 256, and is refused by the limit of 100 objects instead.
    std::string out;
    for (int i = 0; i < levels - 1; ++i)
        out += R"({"children":[)";
    out += innermost;
    for (int i = 0; i < levels - 1; ++i)
        out += "]}";
    return out;
}

// A list of `n` copies of `entry`.
std::string Repeated(const std::string& entry, size_t n) {
    // Repeated("{}", 3) gives [{},{},{}], and n = 0 gives an empty list. With a limit plus one as
    // n, the last index equals the limit, which is why the message for too many objects names
    // objects[100000].
    std::string out = "[";
    for (size_t i = 0; i < n; ++i)
        out += (i ? "," : "") + entry;
    return out + "]";
}

// One object of `n` keys "k0", "k1"... after the scene's own.
std::string ManyKeys(size_t n) {
    // ManyKeys(2) gives {"objects":[],"k0":0,"k1":0}; the object list is valid, so the refusal
    // must come from the extra keys, at k0.
    std::string out = R"({"objects":[])";
    for (size_t i = 0; i < n; ++i)
        out += ",\"k" + std::to_string(i) + "\":0";
    return out + "}";
}

class BadSceneTest : public SceneLoadingTest, public ::testing::WithParamInterface<BadScene> {
protected:
    void SetUp() override {
        SceneLoadingTest::SetUp();
        // A loaded scene, which a failed load must leave as it is (its template stays loaded too).
        ASSERT_TRUE(runtime->GetScenes().LoadSceneNow("Main"));
        // Takes the components of Main through their first frame, before the test records the
        // state to compare with.
        runtime->Step();
    }
};

TEST_P(BadSceneTest, IsRejectedWithItsPlaceAndLeavesNothingBehind) {
    const auto& c = GetParam();
    const size_t before = World().ObjectCount();
    const std::string loaded = Snapshot(World());
    engine::SceneLoader loader(World(), runtime->GetAssets());
    try {
        // Parsing belongs inside the try as well: a text nested too deep is refused by ParseJson,
        // before the loader sees it.
        loader.LoadScene(engine::Assets::ParseJson(c.json, "bad.json"), "bad.json", World().AddScene("bad"));
        FAIL() << "accepted " << c.json.substr(0, 200);
    } catch (const engine::DataError& e) {
        const std::string msg = e.what();
        // rfind with position 0 can match only at the start, so the message has to begin with the
        // file's name.
        EXPECT_EQ(msg.rfind("bad.json: ", 0), 0u) << msg;
        EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
    }
    // The count shows objects left over from the failed load; the snapshot shows changes to those
    // that were there before.
    EXPECT_EQ(World().ObjectCount(), before);
    EXPECT_EQ(Snapshot(World()), loaded);
}

// Column 1664 of the deepest text follows from its build. The 12 characters {"objects":[ open two
// levels, and each {"children":[ adds 13 characters and two levels. After 127 of these, 256 levels
// are open at column 12 + 127 * 13 = 1663, so the next brace is one too many. In the case with
// many nested lists, 4 outer levels and 250 inner ones make 254, so parsing succeeds and the tag
// is refused for its type. The prefab at level 100 fails because its child would be level 101.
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
        BadScene{"NotAnObject", R"([1,2])", "expected a JSON object"},
        // Hostile files: each asks for unbounded depth, memory or time, and is refused at its place.
        BadScene{"NestedTenThousandDeep", R"({"objects":[)" + Nested(10000) + "]}",
                 "bad.json: line 1, column 1664: lists and objects nested deeper than 256 levels"},
        BadScene{"ObjectsNestedTooDeep", R"({"objects":[)" + Nested(101) + "]}",
                 "bad.json: objects[0].children[0].children[0].children[0].children[0].children[0] ...(178 "
                 "parts)... children[0].children[0].children[0].children[0].children[0].children[0]: objects "
                 "nested deeper than 100 levels"},
        BadScene{"ObjectsNestedTooDeepThroughAPrefab",
                 R"({"objects":[)" + Nested(100, R"({"prefab":"Crowned"})") + "]}",
                 "objects nested deeper than 100 levels (prefab copies included)"},
        BadScene{
            "PrefabIncludingItself", R"({"objects":[{"prefab":"SelfIncluding"}]})",
            "SelfIncluding.json: prefab.children[0].prefab: a prefab that includes itself: SelfIncluding "
            "-> SelfIncluding"},
        BadScene{"PrefabsIncludingEachOther", R"({"objects":[{"prefab":"LoopB"}]})",
                 "LoopA.json: prefab.children[0].children[0].prefab: a prefab that includes itself: LoopB -> "
                 "LoopA -> LoopB"},
        BadScene{"WholeNumberPastItsType",
                 R"({"objects":[{"components":[{"type":"Probe","fields":{"count":4294967296}}]}]})",
                 "fields.count: expected a whole number from -2147483648 to 2147483647"},
        BadScene{"WholeNumberPastAnyType",
                 R"({"objects":[{"components":[{"type":"Probe","fields":{"count":1e300}}]}]})",
                 "fields.count: expected a whole number from -2147483648 to 2147483647"},
        BadScene{"MillionElementRope",
                 R"({"objects":[{"components":[{"type":"Rope","fields":{"elements":1000000}}]}]})",
                 "objects[0].components[0].fields.elements: more than 1000 rope elements"},
        BadScene{"LongString",
                 R"({"objects":[{"components":[{"type":"Probe","fields":{"label":")" +
                     std::string(engine::limits::kStringBytes + 1, 'x') + R"("}}]}]})",
                 "fields.label: a string longer than 65536 bytes"},
        BadScene{"LongList",
                 R"({"objects":[{"components":[{"type":"Probe","fields":{"targets":)" +
                     Repeated("null", engine::limits::kListLength + 1) + "}}]}]}",
                 "fields.targets: a list of more than 10000 entries"},
        BadScene{"OneObjectOfManyKeys", ManyKeys(300000), "bad.json: k0: unknown key \"k0\""},
        BadScene{"LongKey", R"({"objects":[{")" + std::string(100000, 'k') + R"(":1}]})",
                 "objects[0].kkkkkkkkkkkkkkkkkkkk"},
        BadScene{"ListsNestedToTheLimitMany",
                 R"({"objects":[{"name":"a","tag":)" +
                     Repeated(std::string(250, '[') + std::string(250, ']'), 2000) + "}]}",
                 "objects[0].tag: expected a string"},
        BadScene{"TooManyObjects", R"({"objects":)" + Repeated("{}", engine::limits::kObjects + 1) + "}",
                 "objects[100000]: more than 100000 objects in one file"},
        BadScene{"TooManyComponents",
                 R"({"objects":[{"components":)" +
                     Repeated(R"({"type":"Probe"})", engine::limits::kComponents + 1) + "}]}",
                 "objects[0].components[200000]: more than 200000 components in one file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Prefab files that each look harmless but multiply: copies count whole against the limits of one file.
TEST(ScenePrefabCopies, CountWholeAgainstTheLimits) {
    // Both folders are declared before the runtime that uses them, so they are removed after it.
    testsupport::TempDir assets, data;
    std::filesystem::create_directories(assets.Path() / "prefabs");
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before anything reads it.
    auto write = [&](const std::string& name, const std::string& prefab) {
        std::ofstream(assets.Path() / "prefabs" / (name + ".json")) << R"({"prefab":)" << prefab << "}";
    };
    auto instances = [](const std::string& name, size_t n) {
        return R"({"children":)" + Repeated(R"({"prefab":")" + name + R"("})", n) + "}";
    };
    // Ten children, each an instance of the prefab below with ten children... eight levels: 10^8 objects.
    write("Fan0", R"({"children":)" + Repeated("{}", 10) + "}");
    // Fan0 is 11 objects, Fan1 is 1 + 10 * 11 = 111, and so on up to Fan3 with 11111. In Fan4 the
    // first nine children bring the count to 1 + 9 * 11111 = 100000, exactly the limit, so the
    // tenth, children[9], is the one refused.
    for (int i = 1; i < 8; ++i)
        write("Fan" + std::to_string(i), instances("Fan" + std::to_string(i - 1), 10));
    // Few objects, each a copy of a lot of data.
    write("Fat",
          R"({"components":[{"type":"Probe","fields":{"label":")" + std::string(60000, 'x') + R"("}}]})");
    // Prefabs inside prefabs, twenty deep.
    write("Chain0", "{}");
    // Chain19 needs Chain18 and so on down to Chain0, twenty files open inside each other against
    // a limit of 16, though each adds a single object.
    for (int i = 1; i < 20; ++i)
        write("Chain" + std::to_string(i), instances("Chain" + std::to_string(i - 1), 1));

    engine::StandardRuntime runtime(testsupport::ConfigFor(assets.Path().string(), data));
    engine::World& world = runtime.GetWorld();
    // A label of 60000 bytes is allowed by itself, but 1000 copies hold 60000000 bytes, while 32
    // MiB is 33554432; the limit is passed at about the 560th copy, well before the object count
    // matters.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"objects":[{"prefab":"Fan7"}]})",
         "Fan4.json: prefab.children[9]: more than 100000 objects in one file (prefab copies included)"},
        {R"({"objects":)" + Repeated(R"({"prefab":"Fat"})", 1000) + "}",
         ": more than 32 MiB of data in one file (prefab copies included)"},
        {R"({"objects":[{"prefab":"Chain19"}]})",
         "assets loaded inside each other more than 16 deep: Chain19 -> Chain18 -> "},
    };
    for (const auto& [scene, expected] : cases) {
        SCOPED_TRACE(expected);
        engine::SceneLoader loader(world, runtime.GetAssets());
        // The cases share one world, so each gets a scene of its own for the check that it stays
        // empty.
        const int sceneId = world.AddScene("bad");
        try {
            loader.LoadScene(engine::Json::parse(scene), "bad.json", sceneId);
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& e) {
            // The message starts with the place in the scene that asked for the prefab, even when
            // the fault lies in a file further in, whose own place comes later in the text.
            EXPECT_EQ(std::string(e.what()).rfind("bad.json: objects[", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
        // Copies made before the limit was reached must be gone again.
        EXPECT_TRUE(world.RootObjects(sceneId).empty());
    }
}

// A build list read over a good one: refused with its file and place, and the good list stays the build.
TEST(BuildList, AHostileListIsRefusedWithItsPlaceAndTheBuildStaysAsItWas) {
    const struct {
        std::string json;
        const char* expected; // part of the message, after the file's name
    } cases[] = {
        {R"({"scenes":["Main","Lev)", "malformed JSON"},
        {R"(["Main"])", "expected an object with the list \"scenes\""},
        {R"({"scenes":"Main"})", "scenes: "},
        {R"({"scenes":["Main",7]})", "scenes[1]: "},
        {R"({"scenes":[]})", "scenes: the build holds no scene"},
        {R"({"scenes":["Main","../../etc/passwd"]})", "scenes[1]: a scene name is a plain file name"},
        {R"({"scenes":["/tmp/Main"]})", "scenes[0]: a scene name is a plain file name"},
        {R"({"scenes":["levels\\Main"]})", "scenes[0]: a scene name is a plain file name"},
        {R"({"scenes":["Main\u0000x"]})", "scenes[0]: a scene name is a plain file name"},
        {R"({"scenes":)" + Repeated(R"("Main")", engine::limits::kListLength + 1) + "}",
         "scenes: a list of more than 10000 entries"},
        {R"({"scenes":[")" + std::string(engine::limits::kStringBytes + 1, 'a') + R"("]})",
         "a string longer than 65536 bytes"},
        {R"({"scenes":)" + std::string(300, '[') + std::string(300, ']') + "}",
         "nested deeper than 256 levels"},
    };
    testsupport::TempDir dir;
    const auto file = dir.Path() / "build.json";
    engine::World world;
    engine::Assets assets(dir.Path());
    engine::SceneManager scenes(world, assets);
    std::ofstream(file) << R"({"scenes":["Main","Level"]})";
    scenes.ReadBuildList();
    // One scene manager goes through all the cases, so the good list has to survive each refusal
    // and not just the first.
    for (const auto& c : cases) {
        // Some texts run to tens of thousands of characters; a failure shows the first 80.
        SCOPED_TRACE(c.json.substr(0, 80));
        std::ofstream(file, std::ios::trunc) << c.json;
        try {
            scenes.ReadBuildList();
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& e) {
            const std::string msg = e.what();
            EXPECT_EQ(msg.rfind(file.string() + ": ", 0), 0u) << msg;
            EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
        }
        EXPECT_TRUE(scenes.InBuild("Main"));
        // Several refused lists hold "Main" as a valid entry, but none holds "Level", so this is
        // the check that catches a list taken over in part.
        EXPECT_TRUE(scenes.InBuild("Level"));
    }
}

TEST_F(SceneLoadingTest, MalformedJsonNamesTheFile) {
    const auto file = data.Path() / "broken.json";
    // Broken syntax, and a number too large for any number type.
    for (const char* text : {"{ \"objects\": [ ", "{ \"objects\": [ [[666666e666666666]] ] }"}) {
        { std::ofstream(file) << text; }
        try {
            engine::Assets::ReadJsonFile(file);
            ADD_FAILURE() << text;
        } catch (const engine::DataError& e) {
            // The number is far beyond the largest double, about 1.8e308. Its syntax is correct,
            // yet it must be reported in the same way as broken syntax, as a DataError with the
            // file's name.
            EXPECT_NE(std::string(e.what()).find("broken.json: malformed JSON"), std::string::npos)
                << e.what();
        }
    }
}

} // namespace
