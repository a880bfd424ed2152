#include <gtest/gtest.h>

#include "app/registration.h"
#include "engine/diag/log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    app::RegisterAllTypes();
    engine::Log::SetQuiet(true);
    return RUN_ALL_TESTS();
}
