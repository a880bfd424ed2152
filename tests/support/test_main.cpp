#include <gtest/gtest.h>

#include <iostream>
#include <stdexcept>

#include "app/sample/register_types.h"
#include "engine/core/static_state.h"
#include "engine/diag/log.h"
#include "engine/standard/register_types.h"
#include "tests/support/test_registration.h"
#if defined(FORMHAND_TESTS_APP)
#include "app/registration.h"
#else
#if defined(FORMHAND_TESTS_FRAMEWORK) || defined(FORMHAND_TESTS_GAME)
#include "framework/register_types.h"
#endif
#if defined(FORMHAND_TESTS_GAME)
#include "game/register_types.h"
#endif
#if defined(FORMHAND_TESTS_GAME) || defined(FORMHAND_TESTS_UI)
#include "ui/register_types.h"
#endif
#endif

namespace {

// Every case starts from the process-wide values of a fresh start, whatever ran before it.
class FreshStaticState : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { engine::StaticState::ResetAll(); }
};

// The types of the layers this program links, in the program's order (engine, framework, game, user
// interface), then the sample scene's components and the tests' own types.
void RegisterTypes() {
#if defined(FORMHAND_TESTS_APP)
    app::RegisterAllTypes();
#else
    engine::RegisterEngineTypes();
#if defined(FORMHAND_TESTS_FRAMEWORK) || defined(FORMHAND_TESTS_GAME)
    TovrinTools::Core::RegisterFrameworkTypes();
#endif
#if defined(FORMHAND_TESTS_GAME)
    formhand::RegisterGameTypes();
#endif
#if defined(FORMHAND_TESTS_GAME) || defined(FORMHAND_TESTS_UI)
    formhand::ui::RegisterUiTypes();
#endif
#endif
    sample::RegisterSampleTypes();
    testsupport::RunStartupRegistrations();
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // A registration mistake names its classes and ends the program before any test runs.
    try {
        RegisterTypes();
    } catch (const std::logic_error& e) {
        std::cerr << "tests: type registration: " << e.what() << std::endl;
        return 1;
    }
    engine::Log::SetQuiet(true);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshStaticState);
    return RUN_ALL_TESTS();
}
