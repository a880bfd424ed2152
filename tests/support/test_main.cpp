#include <gtest/gtest.h>

#include <iostream>
#include <stdexcept>

#include "app/registration.h"
#include "engine/diag/log.h"
#include "tests/support/test_registration.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // A registration mistake names its classes and ends the program before any test runs.
    if (!app::RegisterOrReport("tests", std::cerr, [] {
            app::RegisterAllTypes();
            testsupport::RunStartupRegistrations();
        }))
        return 1;
    engine::Log::SetQuiet(true);
    return RUN_ALL_TESTS();
}
