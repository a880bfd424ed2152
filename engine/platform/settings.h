#pragma once
// Stored key-value settings (int, float, string) in one file of the persistent data directory. Saving
// writes a new file and renames it over the old one, so a crash while saving never loses what was saved
// before. A corrupt or unreadable file is kept aside under another name, a warning is logged and play goes
// on from the defaults.

#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include "engine/core/current.h"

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
    // Writes the file; returns false (and logs an error) when it cannot.
    bool Save();
    // Reads the file again, replacing what is in memory. A file that cannot be read whole (corrupt, or a
    // value of the wrong type) changes nothing in memory: it is kept aside and a warning is logged.
    void Load();

    const std::filesystem::path& File() const { return _file; }
    size_t Size() const { return _values.size(); }
    bool Dirty() const { return _dirty; }

private:
    using Value = std::variant<int, float, std::string>;
    std::filesystem::path _file;
    std::map<std::string, Value> _values;
    bool _dirty = false;
    CurrentScope<Settings> _current{*this};

public:
    ~Settings();
};

// The per-user data directory: $XDG_DATA_HOME/formhand, else ~/.local/share/formhand.
std::filesystem::path DefaultDataDirectory();
// Writes `text` to `path` through a temporary file and a rename. Throws std::runtime_error on failure.
void WriteFileAtomically(const std::filesystem::path& path, const std::string& text);

} // namespace engine
