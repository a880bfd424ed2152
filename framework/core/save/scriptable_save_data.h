#pragma once
// A ready-made save record asset with its own file configuration and a score.

#include <string>

#include "framework/core/save/save_data.h"

namespace TovrinTools::Core::Save {

class ScriptableSaveData : public SaveData<ScriptableSaveData> {
public:
    FileConfiguration saveConfig;
    // A date and time as text; nothing sets it.
    std::string lastSaveDate;
    float score = 0.0f;

    void OnBeforeLoad() override;
    void OnBeforeSave() override;
    void ResetData() override;

    static void Describe(engine::TypeBuilder<ScriptableSaveData>& t);
};

// Reserved for file utilities.
class SaveFileUtils {};

} // namespace TovrinTools::Core::Save
