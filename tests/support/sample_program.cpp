// The program with the sample scene's components registered too, for the tests that run it on fixture
// scenes holding them (the shipped program knows only the game's own).
#include "app/registration.h"
#include "app/run.h"
#include "app/sample/register_types.h"

int main(int argc, char** argv) {
    app::RegisterAllTypesOrExit("formhand", sample::RegisterSampleTypes);
    return app::RunCommandLine(argc, argv);
}
