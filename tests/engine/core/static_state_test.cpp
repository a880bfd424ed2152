/*
 * Checks that process-wide engine values can be put back to their starting state, and that a name
 * belongs to one such value only. The first test works from a table: each row changes one value,
 * resets everything, then asks whether that value is fresh again. The second expects a repeated
 * name to throw.
 */
#include "engine/core/static_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/diag/log.h"
#include "engine/platform/quality.h"
#include "engine/platform/screen.h"

namespace {

TEST(StaticState, ResetAllBringsEveryEngineValueBackToItsStart) {
    // A row's name must match the registered name exactly, because it is looked up before the
    // change is made.
    const struct {
        const char* name;
        std::function<void()> change;
        std::function<bool()> isFresh;
    } cases[] = {
        {"Log.counts", [] { engine::Log::Error("counted"); },
         [] { return engine::Log::Count(engine::LogLevel::Error) == 0; }},
        {"Screen.info",
         [] {
             engine::Screen::Set({640, 480, 640, 96.0f});
         },
         [] { return engine::Screen::Width() == 1080 && engine::Screen::Dpi() == 440.0f; }},
        {"QualitySettings.resolutionScalingFixedDpiFactor",
         [] { engine::QualitySettings::SetResolutionScalingFixedDpiFactor(2.0f); },
         [] { return engine::QualitySettings::ResolutionScalingFixedDpiFactor() == 1.0f; }},
    };
    const std::vector<std::string> registered = engine::StaticState::Names();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(std::find(registered.begin(), registered.end(), c.name), registered.end());
        c.change();
        engine::StaticState::ResetAll();
        EXPECT_TRUE(c.isFresh());
    }
}

TEST(StaticState, ANameRegisteredTwiceIsAnError) {
    try {
        // "Log.counts" is already in the registered list, so this call is the second one.
        engine::StaticState::Register("Log.counts", [] {});
        ADD_FAILURE() << "expected an error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "process-wide state \"Log.counts\" is registered twice");
    }
}

} // namespace
