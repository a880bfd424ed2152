/*
 * Turns a directory mode, directory, name and extension into a file path, checks that those parts
 * cannot lead elsewhere, and makes numbered variants of a name. GetFilePath joins the parts
 * without checking them, so a caller asks StaysInsideItsDirectory before using the result.
 */
#include "framework/core/save/file_configuration.h"

#include <cstdio>
#include <filesystem>

#include "engine/runtime.h"

namespace TovrinTools::Core::Save {

namespace fs = std::filesystem;

namespace {

// Both kinds of slash are refused on every platform, and so is a zero character, which would end
// the path early in calls that take C strings.
bool IsPlainName(const std::string& part) {
    return part != "." && part != ".." && part.find('/') == std::string::npos &&
           part.find('\\') == std::string::npos && part.find('\0') == std::string::npos;
}

} // namespace

FileConfiguration::FileConfiguration(DirectoryMode directoryMode, std::string directory, std::string fileName,
                                     std::string fileExtension)
    : directoryMode(directoryMode), directory(std::move(directory)), fileName(std::move(fileName)),
      fileExtension(std::move(fileExtension)) {}

FileConfiguration::FileConfiguration(const std::string& fullpath) : directoryMode(DirectoryMode::FullPath) {
    const fs::path path(fullpath);
    directory = path.parent_path().string();
    // "/a/run.tar.gz" splits into "/a", "run.tar" and "gz"; the extension loses its dot here
    // because GetFilePath puts one back.
    fileName = path.stem().string();
    const std::string extension = path.extension().string();
    fileExtension = extension.empty() ? "" : extension.substr(1);
}

std::string FileConfiguration::fileDirectory() const {
    if (directoryMode == DirectoryMode::FullPath)
        return directory;
    const fs::path dataDir = engine::Runtime::Current().DataDir();
    return directory.empty() ? dataDir.string() : (dataDir / directory).string();
}

std::string FileConfiguration::GetFilePath() const {
    return (fs::path(fileDirectory()) / (fileName + "." + fileExtension)).string();
}

bool FileConfiguration::StaysInsideItsDirectory() const {
    if (!IsPlainName(fileName) || !IsPlainName(fileExtension))
        return false;
    // Full-path mode takes the directory as given, so only the name and extension are checked.
    if (directoryMode == DirectoryMode::FullPath)
        return true;
    const fs::path dir(directory);
    // Joining a rooted path with operator/ would drop the data directory altogether. A backslash
    // separates parts on Windows only, so elsewhere the loop below would not split at it.
    if (dir.is_absolute() || dir.has_root_path() || directory.find('\\') != std::string::npos)
        return false;
    // Whole parts are compared: "a..b" passes, while "a/../b" is refused even though it would end
    // up inside.
    for (const auto& part : dir)
        if (part == "..")
            return false;
    return true;
}

std::string FileConfiguration::GetFileIterationName(const std::string& fileName, int iteration) {
    if (iteration < 2)
        return fileName;
    char digits[16];
    // The width is a minimum: 2 gives "_0002" and 12345 gives "_12345".
    std::snprintf(digits, sizeof digits, "%04d", iteration);
    return fileName + "_" + digits;
}

FileConfiguration FileConfiguration::CreateIterationFrom(const FileConfiguration& fileConfig,
                                                         int iterationIndex) {
    // A configuration that leads out of its directory is handed back as it is, and so stays refused: as a
    // full path it would be taken at its word, and no file outside is looked at for a free name.
    if (!fileConfig.StaysInsideItsDirectory())
        return fileConfig;
    auto make = [&](int i) {
        return FileConfiguration(DirectoryMode::FullPath, fileConfig.fileDirectory(),
                                 GetFileIterationName(fileConfig.fileName, i), fileConfig.fileExtension);
    };
    if (iterationIndex != -1)
        return make(iterationIndex);
    std::error_code ec;
    // Iterations 0 and 1 both give the plain name, so the first numbered name tried is
    // "mySave_0002" for "mySave".
    for (int i = 0;; ++i) {
        FileConfiguration candidate = make(i);
        if (!fs::exists(candidate.GetFilePath(), ec))
            return candidate;
    }
}

void FileConfiguration::Describe(engine::TypeBuilder<FileConfiguration>& t) {
    t.Field("directoryMode", &FileConfiguration::directoryMode)
        .Field("directory", &FileConfiguration::directory)
        .Field("fileName", &FileConfiguration::fileName)
        .Field("fileExtension", &FileConfiguration::fileExtension);
}

} // namespace TovrinTools::Core::Save
