#pragma once
// Stored key-value settings (int, float, string) in one file of the persistent data directory. Saving
// writes a new file, compact, and renames it over the old one, so a crash while saving never loses what was
// saved before. A corrupt file (read, and found wrong) is kept aside under another name, a warning is logged
// and play goes on from the defaults; one that cannot be read at all is left alone and stops the load.

#include <array>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "engine/base/current.h"
#include "engine/storage/data_folder.h"

namespace engine {

class Settings {
public:
    static constexpr const char* kFileName = "settings.json";

    explicit Settings(std::filesystem::path file = {});
    static Settings& Current();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes the file; returns false (and logs an error) when it cannot, keeping the old file.
    bool Save();
    // Why the last save failed; empty when it succeeded (or none was made).
    const std::string& SaveError() const { return _saveError; }
    // Reads the file again, replacing what is in memory. A file that does not parse whole (corrupt, or a
    // value of the wrong type) changes nothing in memory: it is kept aside and a warning is logged. One that
    // cannot be read (permission denied, not a regular file, a symbolic link) changes nothing at all and
    // throws DataError naming it and the reason.
    void Load();

    const std::filesystem::path& File() const { return _file; }
    size_t Size() const { return _values.size(); }
    bool Dirty() const { return _dirty; }
    // True when the file holds what is in memory, as the last save wrote it, and nothing changed since; a
    // save then writes nothing.
    bool Saved() const { return _saved && !_dirty; }
    // What a save writes: the sections "int", "float" and "string" in that order, each by key.
    nlohmann::ordered_json Sections() const;

private:
    using Value = std::variant<int, float, std::string>;
    void SetAside(const std::string& reason);
    // The three sections in `order`, each by key.
    nlohmann::ordered_json Document(const std::array<const char*, 3>& order) const;
    std::filesystem::path _file;
    std::map<std::string, Value> _values;
    bool _dirty = false;
    bool _saved = false;
    std::string _saveError;
    CurrentScope<Settings> _current{*this};

public:
    ~Settings();
};

} // namespace engine
