#pragma once
// The game's test fixture: a scene of a fixture area (tests/fixtures/<area>) loaded on fresh static state,
// with its player's hand found; timelines of it are read with tests/support/timeline.h.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/static_state.h"
#include "engine/core/world.h"
#include "engine/diag/log.h"
#include "engine/runtime.h"
#include "game/hands/player.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/timeline.h"

namespace gametest {

// A scene of a fixture area loaded at once on fresh static state, with its player's hand found. With no
// scene named, a case loads its own with LoadScene.
class SceneTest : public testsupport::RuntimeTest {
protected:
    SceneTest(std::string area, std::string scene = "")
        : RuntimeTest(std::move(area)), _scene(std::move(scene)) {}
    void SetUp() override {
        engine::StaticState::ResetAll();
        RuntimeTest::SetUp();
        runtime->GetScenes().ReadBuildList();
        if (!_scene.empty())
            LoadScene(_scene);
    }
    void LoadScene(const std::string& scene) {
        ASSERT_TRUE(runtime->GetScenes().LoadSceneNow(scene)) << Errors();
        player = World().FindFirst<formhand::Player>();
        ASSERT_NE(player, nullptr);
    }
    std::string Errors() const {
        std::string out;
        for (const auto& line : log.Texts(engine::LogLevel::Error))
            out += line + "\n";
        return out;
    }
    template <class T>
    std::vector<testsupport::Change<T>> Record(double seconds, const std::function<T()>& sample,
                                               testsupport::Moments at = {}) {
        return testsupport::Record<T>(*runtime, seconds, sample, std::move(at));
    }
    // The trace's marks from the first event named `origin`, or from the time `from` (testsupport::Marks).
    std::vector<testsupport::Mark> Marks(const std::string& origin, const testsupport::MarkFilter& filter) {
        return testsupport::Marks(runtime->GetTrace(), origin, filter);
    }
    std::vector<testsupport::Mark> Marks(double from, const testsupport::MarkFilter& filter) {
        return testsupport::Marks(runtime->GetTrace(), from, filter);
    }

    engine::LogCapture log;
    formhand::Player* player = nullptr;

private:
    std::string _scene;
};

} // namespace gametest
