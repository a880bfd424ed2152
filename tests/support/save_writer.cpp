// A test helper: saves stored settings and a save record in the data directory given as its argument, over
// and over, each save of the next generation, and writes "<generation>\n" to stdout after both files of a
// generation are saved. It starts from the generation found on disk, plus one. It never stops by itself:
// the crash test kills it.

#include <cstdio>
#include <string>
#include <unistd.h>

#include "app/registration.h"
#include "engine/diag/log.h"
#include "engine/storage/settings.h"
#include "tests/support/crash_record.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: save_writer DATA_DIR\n");
        return 2;
    }
    app::RegisterAllTypes();
    testsupport::CrashRecord::Register();
    engine::Log::SetQuiet(true);
    const std::string dir = argv[1];
    engine::Settings settings(dir + "/" + engine::Settings::kFileName);
    auto record = testsupport::CrashRecord::Create(
        TovrinTools::Core::Save::FileConfiguration(dir + "/" + testsupport::CrashRecord::kFileName));
    record->Load();
    int generation = std::max(settings.GetInt("generation", -1), record->generation) + 1;
    for (;; ++generation) {
        settings.SetInt("generation", generation);
        settings.SetString("name", "generation " + std::to_string(generation));
        for (int k = 0; k < testsupport::CrashRecord::kSettingKeys; ++k)
            settings.SetInt("key" + std::to_string(k), generation);
        if (!settings.Save())
            return 1;
        record->Fill(generation);
        if (!record->Save())
            return 1;
        const std::string line = std::to_string(generation) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return 1;
    }
}
