#include "engine/platform/settings.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

#include "engine/assets/assets.h"
#include "engine/diag/log.h"

namespace engine {

namespace fs = std::filesystem;

fs::path DefaultDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "formhand";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "formhand";
    return fs::temp_directory_path() / "formhand";
}

namespace {

// Writes every byte and forces it to the disk; false on any failure.
bool WriteAndSync(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return ::fsync(fd) == 0;
}

// The rename itself reaches the disk only with the directory's entries.
void SyncDirectory(const fs::path& directory) {
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void WriteFileAtomically(const fs::path& path, const std::string& text) {
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    // The new text goes to a file of its own, on the disk before it takes the real name: whenever the program
    // stops, the real name holds either the old text or the new, whole. A leftover temporary file is never
    // read: readers open the real name only.
    const fs::path temp = path.string() + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot write " + temp.string());
    const bool written = WriteAndSync(fd, text);
    if (::close(fd) != 0 || !written) {
        fs::remove(temp, ec);
        throw std::runtime_error("cannot write " + temp.string());
    }
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw std::runtime_error("cannot replace " + path.string());
    }
    SyncDirectory(path.parent_path());
}

Settings::Settings(fs::path file) : _file(std::move(file)) {
    if (!_file.empty())
        Load();
}

Settings::~Settings() {}

Settings& Settings::Current() {
    return CurrentScope<Settings>::Get("no settings exist");
}

void Settings::Load() {
    std::error_code ec;
    if (_file.empty() || !fs::exists(_file, ec)) {
        _values.clear();
        _dirty = false;
        return;
    }
    try {
        // Never past the data file limit: a huge file is set aside, not held in memory.
        const std::string text = Assets::ReadWithinLimit(_file);
        const nlohmann::json doc = nlohmann::json::parse(text);
        if (!doc.is_object())
            throw std::runtime_error("not an object");
        // Read into a fresh table: the settings in memory change only once the whole file has been read.
        std::map<std::string, Value> values;
        auto read = [&](const char* section, auto fits, auto convert) {
            if (!doc.contains(section))
                return;
            const auto& obj = doc.at(section);
            if (!obj.is_object())
                throw std::runtime_error(std::string("\"") + section + "\" is not an object");
            for (auto it = obj.begin(); it != obj.end(); ++it) {
                if (!fits(it.value()))
                    throw std::runtime_error(std::string(section) + "." + it.key() + ": expected " +
                                             (std::string(section) == "int" ? "an " : "a ") + section);
                values[it.key()] = convert(it.value());
            }
        };
        using Limits = std::numeric_limits<int>;
        read(
            "int",
            [](const nlohmann::json& v) {
                if (v.is_number_unsigned())
                    return v.get<uint64_t>() <= static_cast<uint64_t>(Limits::max());
                return v.is_number_integer() && v.get<int64_t>() >= Limits::min() &&
                       v.get<int64_t>() <= Limits::max();
            },
            [](const nlohmann::json& v) -> Value { return v.get<int>(); });
        read(
            "float",
            [](const nlohmann::json& v) {
                // Checked as a double first: a double beyond the float range has no float value.
                return v.is_number() && std::isfinite(v.get<double>()) &&
                       std::abs(v.get<double>()) <= std::numeric_limits<float>::max();
            },
            [](const nlohmann::json& v) -> Value { return v.get<float>(); });
        read(
            "string", [](const nlohmann::json& v) { return v.is_string(); },
            [](const nlohmann::json& v) -> Value { return v.get<std::string>(); });
        _values = std::move(values);
        _dirty = false;
    } catch (const std::exception& e) {
        const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        fs::path aside = _file.string() + ".corrupt-" + std::to_string(stamp);
        for (int i = 1; fs::exists(aside, ec); ++i)
            aside = _file.string() + ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(i);
        fs::rename(_file, aside, ec);
        Log::Warning("Stored settings in " + _file.string() + " could not be read (" + e.what() +
                     "); kept as " + aside.string() + ", starting from the defaults");
    }
}

bool Settings::Save() {
    if (_file.empty())
        return true;
    nlohmann::json doc = {{"int", nlohmann::json::object()},
                          {"float", nlohmann::json::object()},
                          {"string", nlohmann::json::object()}};
    for (const auto& [k, v] : _values) {
        if (auto* i = std::get_if<int>(&v))
            doc["int"][k] = *i;
        else if (auto* fl = std::get_if<float>(&v))
            doc["float"][k] = *fl;
        else
            doc["string"][k] = std::get<std::string>(v);
    }
    try {
        WriteFileAtomically(_file, doc.dump(2) + "\n");
    } catch (const std::exception& e) {
        Log::Error(std::string("Stored settings could not be saved: ") + e.what());
        return false;
    }
    _dirty = false;
    return true;
}

int Settings::GetInt(const std::string& key, int defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return defaultValue;
    if (auto* i = std::get_if<int>(&it->second))
        return *i;
    return defaultValue;
}

float Settings::GetFloat(const std::string& key, float defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return defaultValue;
    if (auto* f = std::get_if<float>(&it->second))
        return *f;
    return defaultValue;
}

std::string Settings::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return defaultValue;
    if (auto* s = std::get_if<std::string>(&it->second))
        return *s;
    return defaultValue;
}

void Settings::SetInt(const std::string& key, int value) {
    _values[key] = value;
    _dirty = true;
}

void Settings::SetFloat(const std::string& key, float value) {
    _values[key] = value;
    _dirty = true;
}

void Settings::SetString(const std::string& key, const std::string& value) {
    _values[key] = value;
    _dirty = true;
}

bool Settings::HasKey(const std::string& key) const {
    return _values.count(key) != 0;
}

void Settings::DeleteKey(const std::string& key) {
    if (_values.erase(key))
        _dirty = true;
}

void Settings::DeleteAll() {
    _values.clear();
    _dirty = true;
}

} // namespace engine
