/*
 * A save record that carries its file location among its own described fields. The base class
 * works out the path from saveFileConfig, so the two hooks copy saveConfig there before each save
 * or load.
 */
#include "framework/core/save/scriptable_save_data.h"

namespace TovrinTools::Core::Save {

void ScriptableSaveData::OnBeforeLoad() {
    SaveData::OnBeforeLoad();
    saveFileConfig = saveConfig;
}

void ScriptableSaveData::OnBeforeSave() {
    SaveData::OnBeforeSave();
    saveFileConfig = saveConfig;
}

// SaveData::Load calls this when loading fails; saveConfig is kept, so a later save still knows
// its file.
void ScriptableSaveData::ResetData() {
    SaveData::ResetData();
    score = 0.0f;
}

void ScriptableSaveData::Describe(engine::TypeBuilder<ScriptableSaveData>& t) {
    t.Field("saveConfig", &ScriptableSaveData::saveConfig)
        .Field("lastSaveDate", &ScriptableSaveData::lastSaveDate)
        .Field("score", &ScriptableSaveData::score)
        .Attribute("defaultAssetName", std::string("ScriptableSave"))
        .Attribute("menuPath", std::string("TovrinTools/Core/Save/ScriptableSave"))
        .Attribute("fieldHeadings", std::map<std::string, std::string>{{"saveConfig", "Save config"},
                                                                       {"lastSaveDate", "Data"}});
}

} // namespace TovrinTools::Core::Save
