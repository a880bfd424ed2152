#pragma once
// The base of save records: an asset object whose stored fields are written to one file and read back by
// overwriting the fields of an existing record. T is the concrete record class.

#include <memory>
#include <string>

#include "engine/assets/assets.h"
#include "framework/core/save/file_configuration.h"
#include "framework/core/save/save_manager.h"
#include "framework/register_types.h"

namespace TovrinTools::Core::Save {

template <class T>
class SaveData : public engine::Asset {
public:
    static constexpr const char* defaultSaveExtension = "save";
    static constexpr const char* defaultSaveSubFolder = "";

    // Where the record's file goes; not part of the stored data.
    FileConfiguration saveFileConfig;

    // A record without a file configuration; the caller sets `saveFileConfig` before using its file.
    static std::unique_ptr<T> Create() { return std::make_unique<T>(); }
    static std::unique_ptr<T> Create(const FileConfiguration& saveFileConfig) {
        auto record = std::make_unique<T>();
        record->saveFileConfig = saveFileConfig;
        return record;
    }
    // A record whose file is "<saveName>.save" directly in the persistent data directory.
    static std::unique_ptr<T> Create(const std::string& saveName) {
        return Create(FileConfiguration(FileConfiguration::DirectoryMode::RelativeToPersistentDataPath,
                                        defaultSaveSubFolder, saveName, defaultSaveExtension));
    }

    virtual void ResetData() {}
    virtual void OnBeforeSave() {}
    virtual void OnAfterSave() {}
    virtual void OnBeforeLoad() {}
    virtual void OnAfterLoad() {}

    // False when the configured path is refused (the conflict error is logged). A file that cannot be
    // written throws engine::WriteError naming the file and the reason, before `OnAfterSave()`; the caller
    // decides what a lost save means.
    bool Save() {
        OnBeforeSave();
        const std::string path = saveFileConfig.GetFilePath();
        const bool saved =
            Allowed(path) && SaveManager<T>::Save(*this, path, ExistingFileResolveMode::Replace);
        OnAfterSave();
        return saved;
    }
    // Overwrites the fields the file names; a missing or unreadable file resets the record instead.
    bool Load() {
        OnBeforeLoad();
        const std::string path = saveFileConfig.GetFilePath();
        const bool loaded = Allowed(path) && SaveManager<T>::LoadTo(*this, path);
        if (!loaded)
            ResetData();
        OnAfterLoad();
        return loaded;
    }
    void DeleteFile() {
        if (const std::string path = saveFileConfig.GetFilePath(); Allowed(path))
            SaveManager<T>::DeleteSaveFile(path);
    }

private:
    // A configured name that would lead out of its directory is never used: the conflict error instead.
    bool Allowed(const std::string& path) const {
        if (saveFileConfig.StaysInsideItsDirectory())
            return true;
        SerializationManager::LogConflict(path);
        return false;
    }
};

// Registers a concrete save record T with its base SaveData<T> before it, SaveData<T> below engine::Asset
// under "TovrinTools.Core.Save.SaveData<short name of T>":
//     RegisterSaveData<Progress>("Formhand.Game.Progress", "Formhand.Game");
template <class T>
engine::TypeInfo& RegisterSaveData(const std::string& fullName, const std::string& module) {
    auto& reg = engine::TypeRegistry::Instance();
    reg.Register<SaveData<T>, engine::Asset>(
        "TovrinTools.Core.Save.SaveData<" + engine::detail::ShortName(fullName) + ">", kFrameworkModule);
    return reg.Register<T, SaveData<T>>(fullName, module);
}

} // namespace TovrinTools::Core::Save
