#pragma once
// Where a save record's file lives: a directory (inside the persistent data directory, or a full path), a
// file name and an extension.

#include <cstdint>
#include <string>

#include "engine/core/type_registry.h"

namespace TovrinTools::Core::Save {

class FileConfiguration {
public:
    enum class DirectoryMode : int32_t { RelativeToPersistentDataPath = 0, FullPath = 1 };

    DirectoryMode directoryMode = DirectoryMode::RelativeToPersistentDataPath;
    std::string directory;
    std::string fileName = "mySave";
    std::string fileExtension = "save";

    FileConfiguration() = default;
    FileConfiguration(DirectoryMode directoryMode, std::string directory, std::string fileName,
                      std::string fileExtension);
    // Full-path mode from a file path: its directory, its name without extension and its extension.
    explicit FileConfiguration(const std::string& fullpath);

    // The directory the file goes to: `directory` itself in full-path mode, otherwise `directory` inside the
    // persistent data directory.
    std::string fileDirectory() const;
    std::string GetFilePath() const;

    // True when the name parts cannot lead out of the file's directory: the file name and extension hold no
    // separators and are not "." or "..", and a relative directory is not absolute and has no ".." part.
    bool StaysInsideItsDirectory() const;

    // `fileName` unchanged below 2, otherwise followed by "_" and at least four digits.
    static std::string GetFileIterationName(const std::string& fileName, int iteration);
    // A full-path copy of `fileConfig` named for `iterationIndex`, or with -1 for the first free name;
    // `fileConfig` itself when it leads out of its directory.
    static FileConfiguration CreateIterationFrom(const FileConfiguration& fileConfig,
                                                 int iterationIndex = -1);

    static void Describe(engine::TypeBuilder<FileConfiguration>& t);
};

using DirectoryMode = FileConfiguration::DirectoryMode;

} // namespace TovrinTools::Core::Save
