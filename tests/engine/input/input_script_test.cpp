#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <vector>

#include "engine/input/input_script.h"
#include "engine/ui/button.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/runtime_fixture.h"

namespace uitest {
namespace {

using engine::Json;

TEST(InputScript, MalformedEventsAreNamedByIndexAndField) {
    struct Case {
        Json doc;
        std::string message;
    };
    const Json ok = {{"time", 0.5}, {"event", "pointer_down"}, {"x", 1}, {"y", 2}};
    const Case cases[] = {
        {Json::object(), "s.json: expected a list of timed events"},
        {{ok, 5}, "s.json: event 1: expected an object with \"time\" and \"event\""},
        {{{{"event", "key_down"}, {"key", "Q"}}}, "s.json: event 0: \"time\" is missing"},
        {{{{"time", "soon"}, {"event", "key_down"}, {"key", "Q"}}},
         "s.json: event 0: \"time\": expected a number"},
        {{{{"time", -1}, {"event", "key_down"}, {"key", "Q"}}},
         "s.json: event 0: \"time\": must not be negative"},
        {{{{"time", 1e12}, {"event", "key_down"}, {"key", "Q"}}},
         "s.json: event 0: \"time\": more than 3600 seconds from the start"},
        {{ok, {{"time", 0.25}, {"event", "pointer_up"}, {"x", 1}, {"y", 2}}},
         "s.json: event 1: \"time\": must not be earlier than the event before"},
        {{{{"time", 0}, {"event", "tap"}}},
         "s.json: event 0: \"event\": \"tap\" is not one of pointer_down, pointer_move, pointer_up, "
         "key_down, key_up"},
        {{ok, {{"time", 1}, {"event", "pointer_move"}, {"x", 1}}}, "s.json: event 1: \"y\" is missing"},
        {{ok, {{"time", 1}, {"event", "pointer_move"}, {"x", 1e300}, {"y", 2}}},
         "s.json: event 1: \"x\": expected a number within the screen's range"},
        {{{{"time", 0}, {"event", "pointer_move"}, {"x", 1}, {"y", 2}, {"pointer", -1}}},
         "s.json: event 0: \"pointer\": expected a whole number from 0 (the mouse) to 31"},
        {{{{"time", 0}, {"event", "key_up"}, {"key", ""}}},
         "s.json: event 0: \"key\": expected the name of a key (\"Q\", \"Space\"...)"},
        {{{{"time", 0}, {"event", "key_up"}, {"key", "Q"}, {"x", 3}}},
         "s.json: event 0: \"x\" does not belong to a key_up event"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc.dump());
        try {
            engine::ParseInputScript(c.doc, "s.json");
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Script files of hostile shapes are read in time linear in their size and refused by event and field.
TEST(InputScript, HostileFilesAreRefusedByEventAndField) {
    std::string manyKeys = R"([{"time":0,"event":"key_down","key":"A")";
    for (int i = 0; i < 300000; ++i)
        manyKeys += ",\"k" + std::to_string(i) + "\":0";
    const std::pair<std::string, std::string> cases[] = {
        {manyKeys + "}]", "event 0: \"k0\" does not belong to a key_down event"},
        {R"([{"time":0,"event":"key_down","key":)" + std::string(200, '[') + std::string(200, ']') + "}]",
         "event 0: \"key\": expected the name of a key"},
    };
    testsupport::TempDir dir;
    const auto file = dir.Path() / "s.json";
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(expected);
        std::ofstream(file) << text;
        try {
            engine::LoadInputScript(file);
            ADD_FAILURE() << "accepted";
        } catch (const engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string() + ": " + expected), std::string::npos)
                << e.what();
        }
    }
}

class InputScriptTest : public RuntimeFixture {};

TEST_F(InputScriptTest, EventsArriveInTheFirstFrameThatReachesTheirTime) {
    // Frames of 1/60 s: 0.04 falls due in frame 3, 0.11 in frame 7.
    In().SetScript(engine::ParseInputScript({{{"time", 0.04}, {"event", "key_down"}, {"key", "Q"}},
                                             {{"time", 0.11}, {"event", "key_up"}, {"key", "q"}}},
                                            "keys.json"));
    struct Frame {
        bool held, down, up;
    };
    const Frame expected[] = {{false, false, false}, {false, false, false}, {true, true, false},
                              {true, false, false},  {true, false, false},  {true, false, false},
                              {false, false, true},  {false, false, false}};
    for (size_t f = 0; f < std::size(expected); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f + 1));
        Rt().Step();
        EXPECT_EQ(engine::Input::GetKey("Q"), expected[f].held);
        EXPECT_EQ(engine::Input::GetKeyDown("q"), expected[f].down);
        EXPECT_EQ(engine::Input::GetKeyUp("Q"), expected[f].up);
    }
}

TEST_F(InputScriptTest, ScriptedTapsGoThroughTheEventSystem) {
    engine::SceneObject* canvas = MakeCanvas();
    auto* button = MakeImage("Play", canvas, {440, 250}, {640, 350})->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    In().LoadScript("tests/fixtures/input/tap.json");
    EXPECT_DOUBLE_EQ(In().ScriptEnd(), 2.5);
    Rt().RunSeconds(0.15);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(engine::Input::PointerPosition(), engine::Vec2(540, 300));
    Rt().RunSeconds(0.1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(In().ScriptEventsPlayed(), 2u);
}

TEST_F(InputScriptTest, KeysHeldAcrossFramesAndRepeatedDownsCountOnce) {
    Key(engine::InputEventKind::KeyDown, "W");
    Key(engine::InputEventKind::KeyDown, "W");
    Key(engine::InputEventKind::KeyDown, "E");
    Rt().Step();
    EXPECT_TRUE(engine::Input::GetKey("W"));
    EXPECT_TRUE(engine::Input::GetKeyDown("W"));
    Rt().RunFrames(3);
    EXPECT_TRUE(engine::Input::GetKey("W"));
    EXPECT_FALSE(engine::Input::GetKeyDown("W"));
    Key(engine::InputEventKind::KeyUp, "W");
    Rt().Step();
    EXPECT_FALSE(engine::Input::GetKey("W"));
    EXPECT_TRUE(engine::Input::GetKey("E"));
}

// What reads true in the frame that handles a press and its release at once, and in the frame after.
struct TapCase {
    const char* name;
    std::vector<engine::InputEvent> events; // all handled in one frame
    int clicks;                             // of a button under (540, 300)
};

class TapInOneFrame : public InputScriptTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapInOneFrame, CountsAsHeldDownAndUpInThatFrame) {
    const TapCase& c = GetParam();
    engine::SceneObject* canvas = MakeCanvas();
    auto* button = MakeImage("Play", canvas, {440, 250}, {640, 350})->AddComponent<engine::Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Rt().Step();
    for (const engine::InputEvent& e : c.events)
        In().Push(e);
    const engine::InputEvent& first = c.events.front();
    const bool isKey = first.kind == engine::InputEventKind::KeyDown;
    // Held, went down, went up: of the key Q, or of the events' pointer.
    const auto read = [&] {
        return isKey ? std::array{engine::Input::GetKey("Q"), engine::Input::GetKeyDown("Q"),
                                  engine::Input::GetKeyUp("Q")}
                     : std::array{engine::Input::GetPointer(first.pointerId),
                                  engine::Input::GetPointerDown(first.pointerId),
                                  engine::Input::GetPointerUp(first.pointerId)};
    };
    Rt().Step();
    EXPECT_EQ(read(), (std::array{true, true, true}));
    EXPECT_EQ(clicks, c.clicks);
    Rt().Step();
    EXPECT_EQ(read(), (std::array{false, false, false}));
}

using Kind = engine::InputEventKind;
const engine::Vec2 kOnButton{540, 300};

INSTANTIATE_TEST_SUITE_P(
    Input, TapInOneFrame,
    ::testing::Values(
        TapCase{"Key", {{Kind::KeyDown, 0, {}, "Q"}, {Kind::KeyUp, 0, {}, "q"}}, 0},
        TapCase{
            "MouseButton", {{Kind::PointerDown, 0, kOnButton, ""}, {Kind::PointerUp, 0, kOnButton, ""}}, 1},
        TapCase{"Finger", {{Kind::PointerDown, 2, kOnButton, ""}, {Kind::PointerUp, 2, kOnButton, ""}}, 1},
        TapCase{"FingerOffTheButton",
                {{Kind::PointerDown, 1, {100, 100}, ""}, {Kind::PointerUp, 1, {100, 100}, ""}},
                0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace uitest
