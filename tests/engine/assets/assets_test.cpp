/*
 * These tests cover how assets are found by name, loaded, kept and refused. Small asset and
 * component types are registered at startup so that fixture files and inline scene text can name
 * them. Loading through the runtime then shows that a repeated load gives the same object, that
 * bad input gives null and a logged message, and that prefab copies are independent of their
 * template. The last test uses a bare asset store over a temporary folder, because it checks only
 * where a name leads and loads nothing.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/assets.h"
#include "engine/core/data_limits.h"
#include "engine/diag/log.h"
#include "engine/scene/scene_loader.h"
#include "tests/engine/core/test_types.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/test_registration.h"

namespace {

// The default speed of 1 differs from the 4.5 expected from the file, so a load that skipped the
// fields would be noticed.
class Tuning : public engine::Asset {
public:
    static void Describe(engine::TypeBuilder<Tuning>& t) {
        t.Field("speed", &Tuning::speed).Field("names", &Tuning::names);
    }
    float speed = 1.0f;
    std::vector<std::string> names;
};

// An asset that names another of its kind.
class Chained : public engine::Asset {
public:
    static void Describe(engine::TypeBuilder<Chained>& t) { t.Field("next", &Chained::next); }
    // Naming the asset's own kind is what lets a file refer to itself, as the SelfChained asset
    // does.
    engine::Handle<Chained> next;
};

// A component with an asset field, used to show that a name in scene data turns into the same
// object that a direct load returns.
class TunedProbe : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<TunedProbe>& t) { t.Field("tuning", &TunedProbe::tuning); }
    engine::Handle<Tuning> tuning;
};

// Initialising this constant hands over the registration before the tests run. Asset files and
// scene text are read by type name, so a type left out here could not be created from them.
const bool g_registered = testsupport::RegisterAtStartup([](engine::TypeRegistry& reg) {
    reg.Register<Tuning, engine::Asset>("Formhand.Tests.Tuning", "Formhand.Tests");
    reg.Register<TunedProbe, engine::Component>("Formhand.Tests.TunedProbe", "Formhand.Tests");
    reg.Register<Chained, engine::Asset>("Formhand.Tests.Chained", "Formhand.Tests");
});

using AssetsTest = testsupport::RuntimeTest;

TEST_F(AssetsTest, SettingsAssetsLoadOnceByName) {
    auto* t = runtime->GetAssets().Load<Tuning>("Tuning");
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->speed, 4.5f);
    EXPECT_EQ(t->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(t->AssetName(), "Tuning");
    // Compares pointers, not contents: the second load must return the object already held.
    EXPECT_EQ(runtime->GetAssets().Load<Tuning>("Tuning"), t);
}

TEST_F(AssetsTest, MissingWrongOrOutsideAssetsGiveNothing) {
    engine::LogCapture log;
    EXPECT_EQ(runtime->GetAssets().Load("Nothing"), nullptr);
    EXPECT_EQ(log.CountOf(engine::LogLevel::Error), 0u); // a missing asset is no error
    EXPECT_EQ(runtime->GetAssets().Load("../scenes/Main"), nullptr);
    EXPECT_EQ(runtime->GetAssets().Load("/etc/passwd"), nullptr);
    // The prefab exists and loads as a Prefab elsewhere in these tests; asking for it as a Tuning
    // must give null and not an object of the wrong type.
    EXPECT_EQ(runtime->GetAssets().Load<Tuning>("Crowned"), nullptr); // a prefab, not a Tuning

    EXPECT_EQ(runtime->GetAssets().Load("BadTuning"), nullptr);
    // The capture began at the top of the test, so this total also covers the lookups before
    // BadTuning.
    ASSERT_EQ(log.CountOf(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains("BadTuning.json: fields.speed: expected a number"));
    // Probe is a known type, but a component; being registered is not enough to be loaded as an
    // asset.
    EXPECT_EQ(runtime->GetAssets().Load("NotAType"), nullptr);
    EXPECT_TRUE(log.Contains("NotAType.json: type: \"Probe\" is not an asset type"));
}

TEST_F(AssetsTest, AnAssetThatRefersToItselfOrAnOversizedFileIsAnError) {
    engine::LogCapture log;
    // Loading the file needs its "next" asset, which is the same file again. The load must stop
    // with the chain of names and not recurse.
    EXPECT_EQ(runtime->GetAssets().Load("SelfChained"), nullptr);
    EXPECT_TRUE(log.Contains(
        "SelfChained.json: fields.next: an asset that refers to itself: SelfChained -> SelfChained"))
        << log.Texts(engine::LogLevel::Error).at(0);

    const auto big = data.Path() / "big.json";
    // One byte over the limit, the smallest size that must be refused. The temporary stream closes
    // at the end of this statement, so the whole file is on disk before it is read. Spaces alone
    // are not valid JSON either, so the exact message proves that the size was what stopped it.
    std::ofstream(big) << std::string(engine::limits::kFileBytes + 1, ' ');
    try {
        engine::Assets::ReadJsonFile(big);
        ADD_FAILURE() << "accepted";
    } catch (const engine::DataError& e) {
        EXPECT_EQ(std::string(e.what()), big.string() + ": larger than 16 MiB");
    }
}

TEST_F(AssetsTest, AssetFieldsAndPrefabCopies) {
    engine::SceneLoader loader(World(), runtime->GetAssets());
    auto roots = loader.LoadScene(
        engine::Json::parse(
            R"({"objects":[{"components":[{"type":"TunedProbe","fields":{"tuning":"Tuning"}}]}]})"),
        "inline.json", World().ActiveScene());
    ASSERT_EQ(roots.size(), 1u);
    // The handle filled in from the name "Tuning" must point to the shared asset, not to a second
    // copy.
    EXPECT_EQ(roots[0]->GetComponent<TunedProbe>()->tuning.Get(),
              runtime->GetAssets().Load<Tuning>("Tuning"));

    auto* prefab = runtime->GetAssets().Load<engine::Prefab>("Crowned");
    ASSERT_NE(prefab, nullptr);
    engine::SceneObject* holder = World().CreateObject("holder");
    // The copy is made below a holder in the active scene. It must wake up and take the holder's
    // scene, while the prefab's root stays a dormant template.
    engine::SceneObject* copy = World().Instantiate(*prefab->Root(), holder);
    EXPECT_FALSE(copy->IsDormant());
    EXPECT_EQ(copy->SceneId(), holder->SceneId());
    auto* probe = copy->GetComponent<coretest::Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->IsCreated());
    EXPECT_EQ(probe->partner->Owner().Name(), "Jewel");
    // A reference inside the prefab must lead to the copy's own Jewel. If it were copied as it
    // stands, its parent would be the template's root.
    EXPECT_EQ(&probe->partner->Owner().GetTransform().Parent()->Owner(), copy);
    EXPECT_FALSE(prefab->Root()->GetComponent<coretest::Probe>()->IsCreated()); // the template never runs
}

// Where a name is found: the first folder that holds it, a sub-folder's file by its path, a file of a
// registered kind by its own name, and a file added after the folders were first looked in.
TEST(AssetsLocate, FindsTheFirstFolderHoldingANameAndFilesAddedDuringTheRun) {
    testsupport::TempDir root;
    // Creates the parent folders first, because opening a file for writing does not create them.
    const auto write = [&root](const std::string& file) {
        std::filesystem::create_directories((root.Path() / file).parent_path());
        std::ofstream(root.Path() / file) << "{}";
    };
    for (const char* file : {"resources/Both.json", "prefabs/Both.json", "prefabs/hand/Rock.json",
                             "sounds/Clap.wav", "meshes/Cup.obj", "meshes/Cup.txt"})
        write(file);
    engine::Assets assets(root.Path());
    // The loaders return null because Locate never runs them; registering the extension is what
    // makes a .wav or .obj file count as an asset.
    assets.RegisterFileLoader(".wav", [](const std::filesystem::path&) { return nullptr; });
    assets.RegisterFileLoader(".obj", [](const std::filesystem::path&) { return nullptr; });
    const struct {
        std::string name, file; // file empty: not found
    } cases[] = {
        {"Both", "resources/Both.json"},
        {"hand/Rock", "prefabs/hand/Rock.json"},
        {"Clap", "sounds/Clap.wav"},
        {"Clap.wav", "sounds/Clap.wav"},
        {"Cup", "meshes/Cup.obj"},
        {"Cup.txt", ""}, // not a kind of file that is read
        {"hand", ""},
        {"Nothing", ""},
        {"../resources/Both", ""},
    };
    // An empty expected file stands for an empty path; joining it to the root would give the root
    // folder instead.
    for (const auto& c : cases)
        EXPECT_EQ(assets.Locate(c.name), c.file.empty() ? std::filesystem::path() : root.Path() / c.file)
            << c.name;
    // Neither the materials nor the anim folder existed during the lookups above, so whole new
    // folders must be noticed, not just new files in known ones.
    write("materials/Late.json");
    write("anim/Later/Wave.json");
    EXPECT_EQ(assets.Locate("Late"), root.Path() / "materials/Late.json");
    EXPECT_EQ(assets.Locate("Later/Wave"), root.Path() / "anim/Later/Wave.json");
}

} // namespace
