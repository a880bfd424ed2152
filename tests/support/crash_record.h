#pragma once
// The save record that tests/support/save_writer.cpp writes over and over and the crash test reads back.
// Every field of one save comes from the same generation number, so a file that mixes two saves shows.

#include <string>
#include <vector>

#include "framework/core/save/save_data.h"

namespace testsupport {

class CrashRecord : public TovrinTools::Core::Save::SaveData<CrashRecord> {
public:
    static constexpr const char* kFileName = "progress.save";
    // Enough entries that a save takes more than one write of the disk.
    static constexpr int kMarks = 2000;
    static constexpr int kSettingKeys = 200;

    int generation = -1;
    std::string name;
    std::vector<int> marks;

    void Fill(int g) {
        generation = g;
        name = "generation " + std::to_string(g);
        marks.assign(kMarks, g);
    }
    // True when every field comes from `generation`.
    bool Whole() const {
        if (name != "generation " + std::to_string(generation) || static_cast<int>(marks.size()) != kMarks)
            return false;
        for (int m : marks)
            if (m != generation)
                return false;
        return true;
    }

    static void Describe(engine::TypeBuilder<CrashRecord>& t) {
        t.Field("generation", &CrashRecord::generation)
            .Field("name", &CrashRecord::name)
            .Field("marks", &CrashRecord::marks);
    }
    static void Register() {
        static const bool registered = [] {
            TovrinTools::Core::Save::RegisterSaveData<CrashRecord>("Tests.CrashRecord", "Tests");
            return true;
        }();
        (void)registered;
    }
};

} // namespace testsupport
