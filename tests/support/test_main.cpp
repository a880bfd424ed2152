#include <gtest/gtest.h>

#include <iostream>
#include <stdexcept>

#include "app/registration.h"
#include "engine/core/static_state.h"
#include "engine/diag/log.h"
#include "tests/support/test_registration.h"

namespace {

// Every case starts from the process-wide values of a fresh start, whatever ran before it.
class FreshStaticState : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { engine::StaticState::ResetAll(); }
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // A registration mistake names its classes and ends the program before any test runs.
    if (!app::RegisterOrReport("tests", std::cerr, [] {
            app::RegisterAllTypes();
            testsupport::RunStartupRegistrations();
        }))
        return 1;
    engine::Log::SetQuiet(true);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshStaticState);
    return RUN_ALL_TESTS();
}
