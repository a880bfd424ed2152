#pragma once
// The typed front end of the save layer for records of class T.

#include <filesystem>
#include <memory>
#include <string>

#include "framework/core/save/serialization_manager.h"

namespace TovrinTools::Core::Save {

template <class T>
class SaveData;

template <class T>
class SaveManager {
public:
    static bool Save(const SaveData<T>& data, const std::string& filePath,
                     ExistingFileResolveMode fileResolveMode = ExistingFileResolveMode::Replace) {
        engine::TypeRegistry::Instance().Ensure<T>();
        return SerializationManager::SaveToJson(data, filePath, fileResolveMode);
    }
    // A new record of class T from the file; empty when it is missing or unreadable.
    static std::unique_ptr<T> Load(const std::string& filePath) {
        std::unique_ptr<engine::Object> loaded =
            SerializationManager::LoadFromJson(filePath, engine::TypeRegistry::Instance().Ensure<T>());
        if (auto* typed = dynamic_cast<T*>(loaded.get())) {
            loaded.release();
            return std::unique_ptr<T>(typed);
        }
        return nullptr;
    }
    static bool LoadTo(SaveData<T>& data, const std::string& filePath) {
        engine::TypeRegistry::Instance().Ensure<T>();
        return SerializationManager::OverwriteFromJson(data, filePath);
    }
    static void DeleteSaveFile(const std::string& filePath) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(filePath, ec))
            std::filesystem::remove(filePath, ec);
    }
};

} // namespace TovrinTools::Core::Save
