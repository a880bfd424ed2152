/*
 * Builds an assets folder's prefabs and scenes without playing them and collects what is wrong as
 * lines of text, so one pass can report many mistakes. RunValidate is the command: it settles the
 * folders, calls ValidateAssets, prints the findings and turns them into an exit code.
 * ValidateAssets loads everything on one runtime and hands each level scene to a LevelCheck, which
 * first gathers the scene's objects and then tests them. Problems fail the run, while warnings are
 * only printed. Playing the levels through ProveLevels comes last, and only when the data showed
 * no problem.
 */
#include "app/validate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include <unistd.h>

#include "app/options.h"
#include "app/prove.h"
#include "app/registration.h"
#include "engine/assets/assets.h"
#include "engine/core/scene_object.h"
#include "engine/diag/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rope.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime.h"
#include "engine/scene/scene_loader.h"
#include "engine/standard/standard_runtime.h"
#include "engine/storage/data_folder.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/duels/tutorial_trigger.h"
#include "game/flow/game_manager.h"
#include "game/flow/hint.h"
#include "game/flow/ui_controller.h"
#include "game/hands/opponent_behaviour.h"
#include "game/hands/player.h"
#include "game/obstacles/brick_wall.h"
#include "game/obstacles/rope_wall.h"
#include "game/obstacles/slit_wall.h"

namespace app {

namespace {

// Slack for rounding in computed positions, scales and rotations: a height of 0.00005 passes as 0,
// one of 0.001 does not.
constexpr float kTolerance = 1e-4f;

// Recurses up to the root before adding its own name, so the root comes first: C under B under A
// gives "A/B/C".
std::string PathOf(const engine::SceneObject& o) {
    const engine::SceneObject* parent = o.GetTransform().ParentObject();
    return parent ? PathOf(*parent) + "/" + o.Name() : o.Name();
}

// A stream drops trailing zeros, so 1.5 prints as "1.5" where std::to_string would give
// "1.500000".
std::string Number(float v) {
    std::ostringstream out;
    out << (v == 0.0f ? 0.0f : v); // no "-0"
    return out.str();
}

std::string Vector(const engine::Vec3& v) {
    return "[" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + "]";
}

// The checks of one level scene, built but not running.
class LevelCheck {
public:
    // Both lists belong to the caller and must outlive the check. A null `warnings` switches the
    // spacing check off; the problems are collected either way.
    LevelCheck(std::string file, std::vector<std::string>& problems, std::vector<std::string>* warnings)
        : _file(std::move(file)), _problems(problems), _warnings(warnings) {}

    // Call it once per LevelCheck, since _objects is filled here and not cleared. All roots are
    // collected before the first check because Contains and CheckSelfLock search the whole level,
    // also objects that come later in the list.
    void Run(const std::vector<engine::SceneObject*>& roots) {
        for (engine::SceneObject* root : roots)
            Collect(*root);
        std::vector<formhand::Player*> players;
        for (engine::SceneObject* o : _objects) {
            for (auto* p : o->GetComponents<formhand::Player>())
                players.push_back(p);
            // A rope wall passes through several of these tests: where it stands, its rope, and
            // whether it is drawn.
            if (IsHandOrEncounter(*o))
                CheckStanding(*o);
            if (auto* rope = o->GetComponent<formhand::RopeWall>())
                CheckRope(*rope);
            if (IsEncounter(*o))
                CheckSeen(*o);
            if (auto* hint = o->GetComponent<formhand::Hint>())
                CheckHint(*hint);
            // The self-lock test needs the button that CheckLock finds; on null the reason has
            // already been reported.
            if (auto* lock = o->GetComponent<formhand::ButtonActivator>())
                if (const engine::Button* button = CheckLock(*lock, roots))
                    CheckSelfLock(*lock, *button);
        }
        // No Player and two Players are both problems. Those found are still checked below, so
        // their own mistakes show up in the same pass.
        if (players.size() != 1) {
            Report("objects", "a level holds one Player (the level kit's PlayerHand); found " +
                                  std::to_string(players.size()));
        }
        for (formhand::Player* p : players)
            CheckPlayer(*p);
        // Compares encounters in pairs, so it runs once for the level and not per object.
        CheckSpacing();
    }

private:
    // Depth first: an object stands in the list before its descendants, and the reports follow
    // that order.
    void Collect(engine::SceneObject& o) {
        _objects.push_back(&o);
        for (engine::SceneObject* child : o.GetTransform().Children())
            Collect(*child);
    }

    void Report(const std::string& place, const std::string& what) {
        _problems.push_back(_file + ": " + place + ": " + what);
    }

    // Compares addresses, not names: an object of the same name outside this level does not count.
    bool Contains(const engine::SceneObject* o) const {
        return std::find(_objects.begin(), _objects.end(), o) != _objects.end();
    }

    // Differs from IsEncounter in two places: Player is included here, and ObjectDestroyer is not,
    // so an ObjectDestroyer alone may stand at another height.
    static bool IsHandOrEncounter(const engine::SceneObject& o) {
        return o.GetComponent<formhand::Player>() || o.GetComponent<formhand::OpponentBehaviour>() ||
               o.GetComponent<formhand::HandTuto>() || o.GetComponent<formhand::BrickWall>() ||
               o.GetComponent<formhand::RopeWall>() || o.GetComponent<formhand::SlitWall>();
    }

    // The sequences move hands by local values that they take for world ones.
    void CheckStanding(const engine::SceneObject& o) {
        const engine::Transform& t = o.GetTransform();
        // This is the world height, so a raised parent shows up here as well as in the walk over
        // the parents below.
        if (std::abs(t.Position().y) > kTolerance)
            Report(PathOf(o),
                   "stands at height " + Number(t.Position().y) + "; hands and encounters stand at height 0");
        // Looks at every ancestor up to the root, but not at the object's own local turn or scale,
        // which are free.
        for (const engine::SceneObject* a = t.ParentObject(); a; a = a->GetTransform().ParentObject()) {
            const engine::Transform& at = a->GetTransform();
            // Holds the first deviation found, in the order moved, turned, scaled, so a parent
            // gets one line at most. The turn is measured by the dot product with the identity
            // rotation; its absolute value is used because a quaternion and its negative are the
            // same rotation. No turn gives 1, a quarter turn about 0.707, which is far outside the
            // tolerance.
            std::string how;
            if (glm::length(at.LocalPosition()) > kTolerance)
                how = "moved to " + Vector(at.LocalPosition());
            else if (std::abs(std::abs(glm::dot(at.LocalRotation(), engine::Quat(1, 0, 0, 0))) - 1.0f) >
                     kTolerance)
                how = "turned by " + Vector(at.LocalEulerAngles());
            else if (glm::length(at.LocalScale() - engine::Vec3(1.0f)) > kTolerance)
                how = "scaled by " + Vector(at.LocalScale());
            if (!how.empty())
                Report(PathOf(o), "its parent " + PathOf(*a) + " is " + how +
                                      "; hands and encounters stand under parents at the origin that "
                                      "neither move, turn nor scale them");
        }
    }

    void CheckPlayer(const formhand::Player& p) {
        const std::string place = PathOf(p.Owner());
        if (p.KeyOpponents.empty())
            Report(place, "Player.KeyOpponents names no opponent: the level can never be won");
        // Holds owner objects, so two entries that lead to the same object count as a repeat.
        std::set<const engine::SceneObject*> seen;
        for (size_t i = 0; i < p.KeyOpponents.size(); ++i) {
            const std::string entry = "Player.KeyOpponents[" + std::to_string(i) + "]";
            const formhand::OpponentBehaviour* opponent = p.KeyOpponents[i].Get();
            // Without an opponent there is no owner to look up, so the remaining tests are skipped
            // for this entry.
            if (!opponent) {
                Report(place, entry + " is empty; it names an opponent of the level by its id");
                continue;
            }
            // Membership is tested first: an opponent from elsewhere is reported at each entry
            // that names it and does not enter `seen`.
            if (!Contains(&opponent->Owner()))
                Report(place, entry + " " + PathOf(opponent->Owner()) + " is not an opponent of this level");
            else if (!seen.insert(&opponent->Owner()).second)
                Report(place, entry + " names " + PathOf(opponent->Owner()) +
                                  " again; each key opponent is listed once");
        }
        CheckScreen(place, "_winScreen", p.WinScreen());
        CheckScreen(place, "_loseScreen", p.LoseScreen());
    }

    // The screen's button moves the game on: without it the level ends for good.
    void CheckScreen(const std::string& place, const char* field,
                     const engine::Handle<engine::SceneObject>& screen) {
        if (!screen) {
            Report(place, std::string("Player.") + field + " is empty");
            return;
        }
        // The count is tested before the first child is asked for, so a screen without children is
        // reported and not read past its end. Only the first child counts; a Button further down
        // does not satisfy the check.
        const engine::Transform& t = screen->GetTransform();
        if (t.ChildCount() == 0 || !t.ChildObject(0).GetComponent<engine::Button>())
            Report(PathOf(*screen),
                   std::string("the screen of Player.") + field + " carries no Button on its first child");
    }

    void CheckRope(const formhand::RopeWall& wall) {
        const engine::Rope* rope = wall.Rope.Get();
        if (!rope) {
            Report(PathOf(wall.Owner()), "RopeWall.Rope is empty");
            return;
        }
        // Reads the element count through the type's registered fields: the field is saved as a
        // JSON value and converted to int. If no field of that name is registered the count is 0,
        // which is reported like a rope without elements, so renaming the field means changing
        // this string too.
        const engine::FieldInfo* field = rope->ExactType()->FindField("_elements");
        const int elements = field ? field->save(rope).get<int>() : 0;
        if (elements < 1)
            Report(PathOf(rope->Owner()),
                   "Rope has " + std::to_string(elements) + " elements; a rope has at least one");
    }

    // The locked button, or null when the lock cannot find one (named as a problem).
    const engine::Button* CheckLock(const formhand::ButtonActivator& lock,
                                    const std::vector<engine::SceneObject*>& roots) {
        const std::string place = PathOf(lock.Owner());
        const engine::Button* button = lock.FormationButton.Get();
        const std::string& path = lock.FormationButtonPath;
        // Exactly one of the two ways to name the button may be used: both set is ambiguous,
        // neither set locks nothing.
        if (button && !path.empty()) {
            Report(place, "ButtonActivator names its button twice (FormationButton and FormationButtonPath)");
            return nullptr;
        }
        if (!button && path.empty()) {
            Report(place, "ButtonActivator needs FormationButton or FormationButtonPath");
            return nullptr;
        }
        if (!button) {
            // The part before the first slash names a root, and the rest is searched for beneath
            // it: "Canvas/Menu/Rock" looks for "Menu/Rock" under the root "Canvas". Without a
            // slash, substr takes the whole path as the root's name, and the root itself is the
            // object found.
            const size_t slash = path.find('/');
            const std::string rootName = path.substr(0, slash);
            const engine::Transform* found = nullptr;
            for (engine::SceneObject* root : roots)
                if (root->Name() == rootName) {
                    found = slash == std::string::npos ? &root->GetTransform()
                                                       : root->GetTransform().Find(path.substr(slash + 1));
                    // The first root of that name decides, even when the rest of the path is not
                    // found beneath it; later roots of the same name are not tried.
                    break;
                }
            if (!found) {
                Report(place, "ButtonActivator.FormationButtonPath \"" + path + "\" finds no object");
                return nullptr;
            }
            button = found->Owner().GetComponent<engine::Button>();
            if (!button) {
                Report(place, "ButtonActivator.FormationButtonPath \"" + path + "\" finds " +
                                  PathOf(found->Owner()) + ", which carries no Button");
                return nullptr;
            }
        }
        // Applies to a button found either way. A wrong layout is reported but the button is still
        // returned, so the self-lock check runs on it too.
        const engine::Transform& t = button->GetTransform();
        if (t.ChildCount() < 2 || !t.ChildObject(0).GetComponent<engine::Image>())
            Report(place, "the locked button " + PathOf(button->Owner()) +
                              " needs an icon Image as its first child and a highlight as its second");
        return button;
    }

    // A lock opens when a wall naming it breaks; a wall that only the locked button's form gets through
    // can never be broken, since that form cannot be chosen while the button is locked.
    void CheckSelfLock(const formhand::ButtonActivator& lock, const engine::Button& button) {
        // No value means the button chooses no form, so no wall can depend on it.
        const std::optional<formhand::HandStates> form = formhand::UIController::FormChosenBy(button);
        if (!form)
            return;
        std::string names; // the walls that name the lock, all broken only by the locked form
        for (const engine::SceneObject* o : _objects)
            for (const formhand::BrickWall* wall : o->GetComponents<formhand::BrickWall>()) {
                // Walls that name another lock, or none, have no say in whether this one opens.
                if (wall->Activator.Get() != &lock)
                    continue;
                // One wall that another form breaks is enough to open the lock, so the search ends
                // without a report, whatever walls were gathered before. With a lock on form A,
                // walls needing A and A are a problem; walls needing A and B are not.
                if (wall->PassingForm() != *form)
                    return;
                names += (names.empty() ? "" : ", ") + PathOf(wall->Owner());
            }
        // No wall names the lock, so there is no circle to report here.
        if (names.empty())
            return;
        // The name stands in mid-sentence, so its first letter is made small. The cast to unsigned
        // char is needed because std::tolower is undefined for negative char values.
        std::string formName = formhand::HandStateName(*form);
        formName[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(formName[0])));
        Report(PathOf(lock.Owner()), "locks the " + formName + " button " + PathOf(button.Owner()) +
                                         " until a wall naming it breaks, but only the " + formName +
                                         " breaks " + names + ": the button can never be unlocked");
    }

    // The two tests are independent, so a hint can give two lines.
    void CheckHint(const formhand::Hint& hint) {
        if (hint.Text.empty())
            Report(PathOf(hint.Owner()), "Hint.Text is empty; a hint shows a short text");
        if (!hint.GetComponent<engine::BoxCollider>())
            Report(PathOf(hint.Owner()), "a Hint needs a BoxCollider (its volume) on its object");
    }

    // The objects that must be visible and whose triggers must keep apart. The Player is left out,
    // as it is the one that meets them.
    static bool IsEncounter(const engine::SceneObject& o) {
        return o.GetComponent<formhand::OpponentBehaviour>() || o.GetComponent<formhand::HandTuto>() ||
               o.GetComponent<formhand::BrickWall>() || o.GetComponent<formhand::RopeWall>() ||
               o.GetComponent<formhand::SlitWall>() || o.GetComponent<formhand::ObjectDestroyer>();
    }

    // Drawn: an enabled mesh renderer or rope on an active object.
    static bool IsDrawn(const engine::SceneObject& o) {
        // An inactive object hides all beneath it, so the search does not go down into its
        // children. Ancestors of the object first asked about are not looked at.
        if (!o.ActiveSelf())
            return false;
        for (const auto* r : o.GetComponents<engine::MeshRenderer>())
            if (r->Enabled())
                return true;
        for (const auto* r : o.GetComponents<engine::Rope>())
            if (r->Enabled())
                return true;
        for (const engine::SceneObject* child : o.GetTransform().Children())
            if (IsDrawn(*child))
                return true;
        return false;
    }

    void CheckSeen(const engine::SceneObject& o) {
        if (!IsDrawn(o))
            Report(PathOf(o),
                   "nothing of this encounter is drawn (no enabled MeshRenderer or Rope on it or on "
                   "an active object beneath it): a player cannot see it");
    }

    // ---- Encounters closer together than their triggers ----

    struct Footprint {
        const engine::SceneObject* encounter;
        // The bounds start inside out, so the first corner sets both. If no trigger is found, min
        // stays above max, and CheckSpacing recognises an empty footprint by that. The `y` of both
        // vectors holds the world z.
        engine::Vec2 min{1e30f}; // x and z on the ground
        engine::Vec2 max{-1e30f};
    };

    // The ground the triggers of `o` and its descendants cover, in x and z.
    static void AddTriggers(const engine::SceneObject& o, Footprint& f) {
        const engine::Mat4 toWorld = o.GetTransform().LocalToWorld();
        // Widens the footprint by a local box. All eight corners are transformed, since under a
        // rotation any of them can be the outermost. The three bits of `c` pick the signs: c = 5
        // is binary 101, giving +x, -y, +z.
        const auto corners = [&](const engine::Vec3& center, const engine::Vec3& half) {
            for (int c = 0; c < 8; ++c) {
                const engine::Vec3 local =
                    center + engine::Vec3((c & 1) ? half.x : -half.x, (c & 2) ? half.y : -half.y,
                                          (c & 4) ? half.z : -half.z);
                const engine::Vec3 w(toWorld * engine::Vec4(local, 1.0f));
                f.min = glm::min(f.min, engine::Vec2(w.x, w.z));
                f.max = glm::max(f.max, engine::Vec2(w.x, w.z));
            }
        };
        for (const engine::Collider* c : o.GetComponents<engine::Collider>()) {
            // Solid colliders are left out: only triggers are entered.
            if (!c->IsTrigger())
                continue;
            // Spheres and capsules are taken as the box around them, so their footprint can be
            // somewhat larger than the shape: a sphere of radius 0.5 counts as a cube of side 1.
            // The capsule's height is taken along its local y axis.
            if (const auto* box = dynamic_cast<const engine::BoxCollider*>(c))
                corners(box->Center(), box->Size() * 0.5f);
            else if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(c))
                corners(sphere->Center(), engine::Vec3(sphere->Radius()));
            else if (const auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(c))
                corners(capsule->Center(),
                        engine::Vec3(capsule->Radius(), capsule->Height() * 0.5f, capsule->Radius()));
        }
        for (const engine::SceneObject* child : o.GetTransform().Children())
            AddTriggers(*child, f);
    }

    // Two encounters whose triggers overlap are entered in the same step, and each acts on the hand.
    void CheckSpacing() {
        // The findings here are only warnings, so without a list for them the work is skipped.
        if (!_warnings)
            return;
        std::vector<Footprint> prints;
        for (const engine::SceneObject* o : _objects)
            if (IsEncounter(*o)) {
                Footprint f{o};
                AddTriggers(*o, f);
                // False for an encounter without triggers, whose bounds are still inside out; it
                // cannot overlap anything.
                if (f.min.x <= f.max.x)
                    prints.push_back(f);
            }
        // Starting `j` after `i` visits each pair once and never compares an encounter with
        // itself.
        for (size_t i = 0; i < prints.size(); ++i)
            for (size_t j = i + 1; j < prints.size(); ++j) {
                const Footprint& a = prints[i];
                const Footprint& b = prints[j];
                // Two rectangles overlap when their ranges overlap on both axes. The comparisons
                // are strict, so touching is allowed: z from 0 to 2 beside z from 2 to 4 gives no
                // warning, while 0 to 2 and 1.5 to 3 does if x overlaps too.
                if (a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y)
                    _warnings->push_back(_file + ": " + PathOf(*a.encounter) + ": stands closer to " +
                                         PathOf(*b.encounter) +
                                         " than their triggers reach: the hand enters both at once");
            }
    }

    std::string _file;
    std::vector<std::string>& _problems;
    std::vector<std::string>* _warnings;
    // Borrowed pointers, valid only until ValidateAssets destroys the scene's roots after Run.
    std::vector<engine::SceneObject*> _objects;
};

// Searching backwards from position 0 can match only at the start, which makes this a prefix test.
bool IsLevelScene(const std::string& name) {
    return name.rfind(formhand::GameManager::kLevelScenePrefix, 0) == 0;
}

void CheckBuildList(const std::vector<std::string>& scenes, const std::string& file,
                    std::vector<std::string>& problems) {
    // The test for an empty list must come first, since front() on an empty vector is undefined.
    if (scenes.empty() || IsLevelScene(scenes.front()))
        problems.push_back(file + ": scenes: the first scene is the main scene, before the levels");
    // Every scene but the first counts as a level. The size is cast before subtracting, so an
    // empty list gives -1 and not a huge unsigned number. For Main, Lvl_0, Lvl_2 the count is 2,
    // so Lvl_0 and Lvl_1 are looked for and Lvl_1 is reported.
    const int levels = static_cast<int>(scenes.size()) - 1;
    if (levels < 2)
        problems.push_back(file +
                           ": scenes: the build holds at least two level scenes, \"Lvl_0\" and \"Lvl_1\"");
    // The game loads "Lvl_" followed by each scene number below the count of level scenes.
    for (int i = 0; i < std::max(levels, 2); ++i) {
        const std::string name = formhand::GameManager::LevelSceneName(i);
        if (std::find(scenes.begin(), scenes.end(), name) == scenes.end())
            problems.push_back(file + ": scenes: no scene \"" + name +
                               "\"; the level scenes are \"Lvl_0\" to \"" +
                               formhand::GameManager::LevelSceneName(std::max(levels, 2) - 1) + "\"");
    }
}

} // namespace

// Returns the problems, an empty list meaning none were found. It stops early only when the
// runtime cannot be built or the build list cannot be read, since the later steps need both; after
// that, errors are collected file by file.
std::vector<std::string> ValidateAssets(const std::filesystem::path& assetsDir,
                                        const std::filesystem::path& dataDir,
                                        std::vector<std::string>* warnings) {
    std::vector<std::string> problems;
    std::unique_ptr<engine::Runtime> ownRuntime;
    try {
        ownRuntime = std::make_unique<engine::StandardRuntime>(QuietHeadlessConfig(assetsDir, dataDir));
    } catch (const engine::DataError& e) {
        // Stored settings that cannot be read (a pipe, a link, no permission).
        problems.push_back(e.what());
        return problems;
    }
    engine::Runtime& runtime = *ownRuntime;

    const std::string buildFile = (assetsDir / "build.json").string();
    try {
        runtime.GetScenes().ReadBuildList();
    } catch (const engine::DataError& e) {
        problems.push_back(e.what());
        return problems;
    }
    const std::vector<std::string>& scenes = runtime.GetScenes().BuildScenes();
    // A faulty list does not end the checks: the scenes it does name are still loaded below.
    CheckBuildList(scenes, buildFile, problems);

    const auto prefabs = assetsDir / "prefabs";
    // The folder may be absent, in which case there are no prefabs to check.
    if (std::filesystem::is_directory(prefabs)) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(prefabs))
            if (entry.path().extension() == ".json")
                files.push_back(entry.path());
        // Directory iteration has no fixed order; sorting keeps the report the same from run to
        // run.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            // Caught inside the loop, so one broken prefab does not hide mistakes in the next.
            try {
                runtime.GetAssets().LoadOrThrow(f.stem().string(),
                                                &engine::TypeRegistry::Instance().Ensure<engine::Prefab>());
            } catch (const std::exception& e) {
                problems.push_back(e.what());
            }
        }
    }

    engine::World& world = runtime.GetWorld();
    // Only scenes named in the build list are loaded; other files in the scenes folder are not
    // looked at.
    for (const std::string& name : scenes) {
        const auto file = assetsDir / "scenes" / (name + ".json");
        try {
            const engine::Json doc = engine::Assets::ReadJsonFile(file);
            engine::SceneLoader loader(world, runtime.GetAssets());
            // The scene is added first because the loader needs its id for the objects it builds.
            const int sceneId = world.AddScene(name);
            const auto roots = loader.LoadScene(doc, file.string(), sceneId, false);
            if (IsLevelScene(name))
                LevelCheck(file.string(), problems, warnings).Run(roots);
            // All scenes share one world, so this one's objects are removed before the next is
            // loaded. This must follow the LevelCheck, which works on pointers to them.
            for (engine::SceneObject* root : roots)
                world.DestroyImmediate(root);
        } catch (const std::exception& e) {
            problems.push_back(e.what());
        }
    }
    return problems;
}

// Returns 0 when no problem was found, otherwise 1: for failed registration, a busy data folder or
// any problem in the assets.
int RunValidate(const Options& options) {
    if (!RegisterOrReport("formhand", std::cerr))
        return 1;
    const std::filesystem::path assets = FindAssets(options.assetsDir);
    std::filesystem::path data = options.dataDir;
    // Decides two things further down: a folder of our own is not locked, and it is deleted at the
    // end.
    const bool ownData = data.empty();
    // The process id keeps validations running at the same time out of each other's folders.
    if (ownData)
        data = std::filesystem::temp_directory_path() / ("formhand_validate_" + std::to_string(::getpid()));
    // A data folder given is the player's: no run plays on it meanwhile.
    std::optional<engine::DataFolderLock> dataLock;
    // The lock is held by a variable of the whole function, so it covers both the checks and the
    // played levels. A busy folder ends the command before anything is checked.
    if (!ownData) {
        try {
            dataLock.emplace(data);
        } catch (const engine::DataFolderBusy& e) {
            std::cerr << "formhand: " << e.what() << std::endl;
            return 1;
        }
    }
    std::vector<std::string> warnings;
    std::vector<std::string> problems = ValidateAssets(assets, data, &warnings);
    // Warnings are printed even if problems follow, and they do not change the exit code.
    for (const std::string& w : warnings)
        std::cerr << "warning: " << w << '\n';
    // The levels are played only once their data passes the checks.
    const bool proving = options.prove && problems.empty();
    // The list is empty at this point, so assigning the result loses no earlier problem.
    if (proving)
        problems = ProveLevels(assets, data / "prove");
    // Comes after ProveLevels, which is given a folder beneath this one. A data folder named in
    // the options is never removed. The error_code form reports failure without throwing, so a
    // leftover temporary folder does not change the result.
    if (ownData) {
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
    }
    for (const std::string& p : problems)
        std::cerr << p << '\n';
    if (!problems.empty()) {
        std::cerr << "formhand: " << problems.size() << " problem(s) in " << assets.string() << std::endl;
        return 1;
    }
    std::cout << "formhand: " << assets.string() << " is valid"
              << (proving ? ", and each level was played to a win and to a loss" : "") << std::endl;
    return 0;
}

} // namespace app
