#pragma once
// File operations for save records: the directory and existing-file conflict step, JSON and binary saving,
// loading into a new object and overwriting an existing one. Problems are logged with the "[Save] Error,"
// messages and answered with false or empty; errors while writing a file reach the caller.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/type_registry.h"

namespace TovrinTools::Core::Save {

// Declared for callers; records are always saved as JSON.
enum class SaveFormat : int32_t { Json = 0, Binary = 1 };

class SerializationManager {
public:
    enum class ExistingFileResolveMode : int32_t { Replace = 0, Increment = 1, Ignore = 2 };

    // Creates the file's directory when it is missing, then resolves an existing file by `fileResolveMode`.
    static bool
    ResolvePathConflict(const std::string& filePath, std::string& newFilePath,
                        ExistingFileResolveMode fileResolveMode = ExistingFileResolveMode::Replace);
    static bool ResolveExistingFile(ExistingFileResolveMode mode, const std::string& fullPath,
                                    std::string& newFullPath);

    // False, with the conflict error logged, when the conflict step refuses the path. A file that cannot be
    // written (a full disk, a folder that cannot be written, more than the readers take) throws
    // engine::WriteError naming the file and the reason, and the file there stays as it was.
    static bool SaveToJson(const engine::Object& dataToSave, const std::string& filePath,
                           ExistingFileResolveMode fileResolveMode = ExistingFileResolveMode::Replace);
    // A new object of `type` from the file; empty after a logged problem.
    static std::unique_ptr<engine::Object> LoadFromJson(const std::string& filePath,
                                                        const engine::TypeInfo& type);
    // Applies the file to `dataToOverwrite`: the fields the file names change, the others stay.
    static bool OverwriteFromJson(engine::Object& dataToOverwrite, const std::string& filePath);

    // As SaveToJson, in the binary format.
    static bool SaveToBinary(const engine::Object& dataToSave, const std::string& filePath,
                             ExistingFileResolveMode fileResolveMode = ExistingFileResolveMode::Replace);
    static std::unique_ptr<engine::Object> LoadFromBinary(const std::string& filePath);

    // The conflict error, also used when a configured name would lead out of its directory.
    static void LogConflict(const std::string& filePath);
};

using ExistingFileResolveMode = SerializationManager::ExistingFileResolveMode;

} // namespace TovrinTools::Core::Save
