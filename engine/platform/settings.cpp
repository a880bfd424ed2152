#include "engine/platform/settings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/diag/log.h"
#include "engine/serial/json_reader.h"

namespace engine {

namespace fs = std::filesystem;

Settings::Settings(fs::path file) : _file(std::move(file)) {
    if (!_file.empty())
        Load();
}

Settings::~Settings() {}

Settings& Settings::Current() {
    return CurrentScope<Settings>::Get("no settings exist");
}

void Settings::Load() {
    _saved = false;
    std::error_code ec;
    if (_file.empty() || fs::symlink_status(_file, ec).type() == fs::file_type::not_found) {
        _values.clear();
        _dirty = false;
        return;
    }
    // A file that cannot be read (permission denied, a pipe, a link) says nothing about the progress in it:
    // it is left where it is and the start stops. Only a file read and found wrong is set aside.
    std::string text;
    try {
        // Never past the data file limit: a huge file is set aside, not held in memory.
        text = Assets::ReadWithinLimit(_file, false);
    } catch (const UnreadableFile& e) {
        throw DataError(_file.string() + ": " + e.what() +
                        "; the stored settings there are left as they are");
    } catch (const std::exception& e) {
        SetAside(e.what());
        return;
    }
    try {
        // Read in time linear in its size, a key given twice keeping its last value.
        const nlohmann::ordered_json doc = ReadJsonText(text);
        if (!doc.is_object())
            throw std::runtime_error("not an object");
        // Read into a fresh table: the settings in memory change only once the whole file has been read.
        std::map<std::string, Value> values;
        std::vector<const nlohmann::ordered_json::object_t::value_type*> sorted;
        auto read = [&](const char* section, auto fits, auto convert) {
            if (!doc.contains(section))
                return;
            const auto& obj = doc.at(section);
            if (!obj.is_object())
                throw std::runtime_error(std::string("\"") + section + "\" is not an object");
            // By key, so that a wrong value is found in the same order whatever the file's order, and each
            // key goes to the end of its section in constant time.
            sorted.clear();
            sorted.reserve(obj.size());
            for (const auto& entry : obj.get_ref<const nlohmann::ordered_json::object_t&>())
                sorted.push_back(&entry);
            std::sort(sorted.begin(), sorted.end(),
                      [](const auto* a, const auto* b) { return a->first < b->first; });
            for (const auto* entry : sorted) {
                if (!fits(entry->second))
                    throw std::runtime_error(std::string(section) + "." + entry->first + ": expected " +
                                             (std::string(section) == "int" ? "an " : "a ") + section);
                values.insert_or_assign(values.end(), entry->first, convert(entry->second));
            }
        };
        using Limits = std::numeric_limits<int>;
        read(
            "int",
            [](const nlohmann::ordered_json& v) {
                if (v.is_number_unsigned())
                    return v.get<uint64_t>() <= static_cast<uint64_t>(Limits::max());
                return v.is_number_integer() && v.get<int64_t>() >= Limits::min() &&
                       v.get<int64_t>() <= Limits::max();
            },
            [](const nlohmann::ordered_json& v) -> Value { return v.get<int>(); });
        read(
            "float",
            [](const nlohmann::ordered_json& v) {
                // Checked as a double first: a double beyond the float range has no float value.
                return v.is_number() && std::isfinite(v.get<double>()) &&
                       std::abs(v.get<double>()) <= std::numeric_limits<float>::max();
            },
            [](const nlohmann::ordered_json& v) -> Value { return v.get<float>(); });
        read(
            "string", [](const nlohmann::ordered_json& v) { return v.is_string(); },
            [](const nlohmann::ordered_json& v) -> Value { return v.get<std::string>(); });
        _values = std::move(values);
        _dirty = false;
    } catch (const std::exception& e) {
        SetAside(e.what());
    }
}

void Settings::SetAside(const std::string& reason) {
    std::error_code ec;
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    fs::path aside = _file.string() + ".corrupt-" + std::to_string(stamp);
    for (int i = 1; fs::exists(aside, ec); ++i)
        aside = _file.string() + ".corrupt-" + std::to_string(stamp) + "-" + std::to_string(i);
    fs::rename(_file, aside, ec);
    Log::Warning("Stored settings in " + _file.string() + " could not be read (" + reason + "); kept as " +
                 aside.string() + ", starting from the defaults");
}

bool Settings::Save() {
    if (_file.empty() || Saved())
        return true;
    nlohmann::json doc = {{"int", nlohmann::json::object()},
                          {"float", nlohmann::json::object()},
                          {"string", nlohmann::json::object()}};
    // The settings are sorted, so each goes to the end of its section in constant time.
    auto add = [&](const char* section, const std::string& key, nlohmann::json value) {
        auto& object = doc[section].get_ref<nlohmann::json::object_t&>();
        object.emplace_hint(object.end(), key, std::move(value));
    };
    for (const auto& [k, v] : _values) {
        if (auto* i = std::get_if<int>(&v))
            add("int", k, *i);
        else if (auto* fl = std::get_if<float>(&v))
            add("float", k, *fl);
        else
            add("string", k, std::get<std::string>(v));
    }
    try {
        // Compact: the file stays as small as the settings, and within what the next start reads.
        WriteFileAtomically(_file, doc.dump() + "\n");
    } catch (const std::exception& e) {
        _saveError = e.what();
        Log::Error(std::string("Stored settings could not be saved: ") + e.what());
        return false;
    }
    _saveError.clear();
    _dirty = false;
    _saved = true;
    return true;
}

nlohmann::ordered_json Settings::Sections() const {
    nlohmann::ordered_json sections = {{"int", nlohmann::ordered_json::object()},
                                       {"float", nlohmann::ordered_json::object()},
                                       {"string", nlohmann::ordered_json::object()}};
    auto& ints = sections["int"].get_ref<nlohmann::ordered_json::object_t&>();
    auto& floats = sections["float"].get_ref<nlohmann::ordered_json::object_t&>();
    auto& strings = sections["string"].get_ref<nlohmann::ordered_json::object_t&>();
    // The keys are unique and sorted: each is appended, never searched for.
    using Entries = nlohmann::ordered_json::object_t::Container;
    for (const auto& [k, v] : _values) {
        if (auto* i = std::get_if<int>(&v))
            static_cast<Entries&>(ints).emplace_back(k, *i);
        else if (auto* fl = std::get_if<float>(&v))
            static_cast<Entries&>(floats).emplace_back(k, *fl);
        else
            static_cast<Entries&>(strings).emplace_back(k, std::get<std::string>(v));
    }
    return sections;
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
