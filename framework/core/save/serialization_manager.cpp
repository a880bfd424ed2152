/*
 * Writes objects to files as JSON or binary and reads them back, keeping no state between calls. A
 * save first settles its final path, creating the directory if needed, and then writes the file in
 * one atomic step. A load checks that the file exists, reads it whole and hands the content to the
 * serializer. Failed loads are logged and come back as false or null, whereas a failed write
 * reaches the caller as an exception.
 */
#include "framework/core/save/serialization_manager.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/assets.h"
#include "engine/diag/log.h"
#include "engine/serial/json_serializer.h"
#include "engine/storage/data_folder.h"

namespace TovrinTools::Core::Save {

namespace fs = std::filesystem;

namespace {

// Bounds the search for a free name, since each step asks the file system again.
constexpr int kMaxIncrements = 1000;

// The overload with an error code does not throw for file system errors; a query that fails counts
// as no file.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// Pads to four digits because NextCandidate reads back exactly four characters as the counter: 7
// becomes "0007".
std::string FourDigits(int n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", n);
    return digits;
}

// The candidate after `candidate`: its counter after the last underscore of the file name moved on by one,
// or "_0001" added to its name. The search stays inside the file name, so a directory such as "run_2024"
// is never read as the counter and the file never moves to another directory.
std::string NextCandidate(const std::string& candidate, const std::string& extension) {
    const fs::path path(candidate);
    const std::string name = path.filename().string();
    const auto underscore = name.rfind('_');
    // For "save_0001.save" the four characters after the underscore are "0001", which leads to
    // "save_0002.save". For "my_save.save" they are "save", not digits, so the result is
    // "my_save_0001.save".
    if (underscore != std::string::npos && name.size() - underscore - 1 >= 4) {
        const std::string counter = name.substr(underscore + 1, 4);
        bool digits = true;
        // The cast matters because isdigit is undefined for negative values, which a plain char
        // can hold.
        for (char c : counter)
            digits = digits && std::isdigit(static_cast<unsigned char>(c));
        if (digits)
            return (path.parent_path() /
                    (name.substr(0, underscore + 1) + FourDigits(std::stoi(counter) + 1) + extension))
                .string();
    }
    // The stem leaves out the extension, so the counter lands before it: "save.save" becomes
    // "save_0001.save".
    return (path.parent_path() / (path.stem().string() + "_0001" + extension)).string();
}

// The whole file, never more than the data file limit: a save file of gigabytes is refused, not read. Only a
// regular file is read, never through a symbolic link.
std::string ReadText(const std::string& filePath) {
    std::string s;
    try {
        s = engine::Assets::ReadWithinLimit(filePath, false);
    } catch (const std::runtime_error& e) {
        // Puts the path in front of the reason, so the debug line written by LogLoadFailure names
        // the file.
        throw engine::DataError(filePath + ": " + e.what());
    }
    // Drops a leading UTF-8 byte order mark, which some editors add; rfind with position 0 tests
    // only the start of the text.
    if (s.rfind("\xEF\xBB\xBF", 0) == 0)
        s.erase(0, 3);
    return s;
}

// Shared first step of both save formats. On true, newFilePath is the path to write to, which may
// differ from filePath; on false the conflict is already logged and nothing may be written.
bool ResolveOrReport(const std::string& filePath, std::string& newFilePath, ExistingFileResolveMode mode) {
    if (SerializationManager::ResolvePathConflict(filePath, newFilePath, mode))
        return true;
    SerializationManager::LogConflict(filePath);
    return false;
}

void LogLoadFailure(const std::string& filePath, const std::exception& e) {
    engine::Log::Error("[Save] Error, fail to load file at " + filePath);
    engine::Log::Debug(e.what());
}

} // namespace

void SerializationManager::LogConflict(const std::string& filePath) {
    engine::Log::Error("[Save] Error, can not solve conflict with file path name " + filePath);
}

bool SerializationManager::ResolvePathConflict(const std::string& filePath, std::string& newFilePath,
                                               ExistingFileResolveMode fileResolveMode) {
    const fs::path directory = fs::path(filePath).parent_path();
    std::error_code ec;
    // A bare file name has an empty parent path and needs no directory made.
    if (!directory.empty() && !fs::is_directory(directory, ec)) {
        fs::create_directories(directory, ec);
        // The second look confirms that a directory is really there; a regular file in its place
        // makes the save fail here instead of at the write.
        if (ec || !fs::is_directory(directory, ec)) {
            newFilePath = filePath;
            return false;
        }
    }
    return ResolveExistingFile(fileResolveMode, filePath, newFilePath);
}

bool SerializationManager::ResolveExistingFile(ExistingFileResolveMode mode, const std::string& fullPath,
                                               std::string& newFullPath) {
    // Set before the mode is looked at, so the output holds a path whatever is returned.
    newFullPath = fullPath;
    switch (mode) {
    case ExistingFileResolveMode::Replace:
        // The old file is not removed here; it stays until the finished new one is renamed over
        // it.
        return true;
    case ExistingFileResolveMode::Ignore:
        return false;
    case ExistingFileResolveMode::Increment: {
        // Taken once from the original path, dot included, so each candidate keeps the same
        // extension.
        const std::string extension = fs::path(fullPath).extension().string();
        // The path itself is tested first, so a free name is used unchanged. With "save.save" and
        // "save_0001.save" taken, two steps lead to "save_0002.save".
        for (int made = 0; Exists(newFullPath) && made < kMaxIncrements;) {
            newFullPath = NextCandidate(newFullPath, extension);
            if (++made == kMaxIncrements)
                engine::Log::Message("count OUT, more than 1000 file with same user name");
        }
        return true;
    }
    }
    // Reached only with a mode value that is none of the cases above.
    return false;
}

bool SerializationManager::SaveToJson(const engine::Object& dataToSave, const std::string& filePath,
                                      ExistingFileResolveMode fileResolveMode) {
    std::string newFilePath;
    if (!ResolveOrReport(filePath, newFilePath, fileResolveMode))
        return false;
    // A new file renamed over the old one: a failed write never leaves half a file where a good one was. The
    // failure itself (a full disk, a folder that cannot be written) is the caller's to handle.
    engine::WriteFileAtomically(newFilePath, engine::JsonSerializer::ToJson(dataToSave));
    return true;
}

// Fills an existing object instead of making a new one. SaveData::Load resets the record when this
// returns false.
bool SerializationManager::OverwriteFromJson(engine::Object& dataToOverwrite, const std::string& filePath) {
    if (!Exists(filePath)) {
        engine::Log::Warning("[Save] Error, can not load from path " + filePath + ", file does not exist");
        return false;
    }
    try {
        engine::JsonSerializer::Overwrite(ReadText(filePath), dataToOverwrite, filePath);
        return true;
    } catch (const std::exception& e) {
        LogLoadFailure(filePath, e);
        return false;
    }
}

// A missing file and an unreadable one both give null; otherwise the caller owns the new object.
std::unique_ptr<engine::Object> SerializationManager::LoadFromJson(const std::string& filePath,
                                                                   const engine::TypeInfo& type) {
    if (!Exists(filePath)) {
        engine::Log::Warning("[Save] Error, can not load from path " + filePath);
        return nullptr;
    }
    try {
        return engine::JsonSerializer::CreateFromJson(ReadText(filePath), type, filePath);
    } catch (const std::exception& e) {
        LogLoadFailure(filePath, e);
        return nullptr;
    }
}

bool SerializationManager::SaveToBinary(const engine::Object& dataToSave, const std::string& filePath,
                                        ExistingFileResolveMode fileResolveMode) {
    std::string newFilePath;
    if (!ResolveOrReport(filePath, newFilePath, fileResolveMode))
        return false;
    const std::vector<uint8_t> bytes = engine::JsonSerializer::ToBinary(dataToSave);
    // The string serves as a byte container here: built from a range, it keeps zero bytes instead
    // of stopping at the first.
    engine::WriteFileAtomically(newFilePath, std::string(bytes.begin(), bytes.end()));
    return true;
}

// Takes no expected type, unlike LoadFromJson, so a caller that needs a certain class has to test
// the object it gets.
std::unique_ptr<engine::Object> SerializationManager::LoadFromBinary(const std::string& filePath) {
    if (!Exists(filePath)) {
        engine::Log::Error("[Save] Error, can not load from path " + filePath);
        return nullptr;
    }
    try {
        const std::string text = ReadText(filePath);
        return engine::JsonSerializer::FromBinary(std::vector<uint8_t>(text.begin(), text.end()), filePath);
    } catch (const std::exception& e) {
        LogLoadFailure(filePath, e);
        return nullptr;
    }
}

} // namespace TovrinTools::Core::Save
