#include "engine/storage/settings.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/diag/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The events of the JSON parser, keeping of a settings file only its sections "int", "float" and
// "string": each key with its value (a list or an object as an empty one: only its type counts), in the
// file's order. A section given twice is the last one given; whatever else the file holds is only parsed.
struct SectionsReader {
    using Json = nlohmann::ordered_json;
    enum State { kAbsent, kObject, kNotObject };
    struct Section {
        State state = kAbsent;
        std::vector<std::pair<std::string, Json>> entries;
    };

    static int IndexOf(std::string_view name) {
        return name == "int" ? 0 : name == "float" ? 1 : name == "string" ? 2 : -1;
    }

    bool rootIsObject = false;
    Section sections[3];

    bool null() { return Value(nullptr); }
    bool boolean(bool value) { return Value(value); }
    bool number_integer(Json::number_integer_t value) { return Value(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return Value(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Value(value); }
    bool string(Json::string_t& value) { return Value(std::move(value)); }
    bool binary(Json::binary_t&) { return Value(Json::value_t::binary); }
    bool start_object(std::size_t) { return Open(Json::value_t::object); }
    bool start_array(std::size_t) { return Open(Json::value_t::array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(Json::string_t& key) {
        if (_depth == 1)
            _key = IndexOf(key);
        else if (_depth == 2 && _open >= 0) {
            // The same key again at once takes the place of the one before: its last value is the one read.
            auto& entries = sections[_open].entries;
            if (entries.empty() || entries.back().first != key)
                entries.emplace_back(std::move(key), nullptr);
        }
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        throw error;
    }

private:
    template <class V>
    bool Value(V&& value) {
        if (_depth == 0) {
            rootIsObject = false;
        } else if (_depth == 1 && _key >= 0) {
            sections[_key].state = kNotObject;
            sections[_key].entries.clear();
        } else if (_depth == 2 && _open >= 0) {
            sections[_open].entries.back().second = Json(std::forward<V>(value));
        }
        return true;
    }
    bool Open(Json::value_t kind) {
        if (_depth == 0 && kind == Json::value_t::object) {
            rootIsObject = true;
        } else if (_depth == 1 && _key >= 0 && kind == Json::value_t::object) {
            sections[_key].state = kObject;
            sections[_key].entries.clear();
            _open = _key;
        } else {
            Value(kind);
        }
        ++_depth;
        return true;
    }
    bool Close() {
        if (--_depth == 1)
            _open = -1;
        return true;
    }

    int _depth = 0; // containers open
    int _key = -1;  // the section whose value comes next in the top object, or -1
    int _open = -1; // the section whose object is open, or -1
};

bool FitsInt(const nlohmann::ordered_json& v) {
    using Limits = std::numeric_limits<int>;
    if (v.is_number_unsigned())
        return v.get<uint64_t>() <= static_cast<uint64_t>(Limits::max());
    return v.is_number_integer() && v.get<int64_t>() >= Limits::min() && v.get<int64_t>() <= Limits::max();
}

bool FitsFloat(const nlohmann::ordered_json& v) {
    // Checked as a double first: a double beyond the float range has no float value.
    return v.is_number() && std::isfinite(v.get<double>()) &&
           std::abs(v.get<double>()) <= std::numeric_limits<float>::max();
}

// One section of the file ("int", "float" or "string") into `values`; a value that does not fit the
// section throws. By key, so that a wrong value is found in the same order whatever the file's order, and
// each key goes to the end of its section in constant time. A file this program saved is sorted already; a
// merge sort has no bad orders, and keeps a key given twice in the file's order.
template <class Fits, class Convert>
void ReadSection(SectionsReader& reader, const char* section, Fits fits, Convert convert,
                 std::map<std::string, std::variant<int, float, std::string>>& values) {
    SectionsReader::Section& entries = reader.sections[SectionsReader::IndexOf(section)];
    if (entries.state == SectionsReader::kAbsent)
        return;
    if (entries.state == SectionsReader::kNotObject)
        throw std::runtime_error(std::string("\"") + section + "\" is not an object");
    std::vector<std::pair<std::string_view, size_t>> sorted;
    sorted.reserve(entries.entries.size());
    for (size_t i = 0; i < entries.entries.size(); ++i)
        sorted.emplace_back(entries.entries[i].first, i);
    auto byKey = [](const auto& x, const auto& y) { return x.first < y.first; };
    if (!std::is_sorted(sorted.begin(), sorted.end(), byKey))
        std::stable_sort(sorted.begin(), sorted.end(), byKey);
    for (size_t i = 0; i < sorted.size(); ++i) {
        // A key given twice keeps its last value.
        if (i + 1 < sorted.size() && sorted[i + 1].first == sorted[i].first)
            continue;
        auto& [key, value] = entries.entries[sorted[i].second];
        if (!fits(value))
            throw std::runtime_error(std::string(section) + "." + key + ": expected " +
                                     (std::string(section) == "int" ? "an " : "a ") + section);
        values.insert_or_assign(values.end(), std::move(key), convert(value));
    }
}

} // namespace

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
        // Read in time linear in its size, straight into the three sections.
        SectionsReader reader;
        nlohmann::ordered_json::sax_parse(text, &reader);
        if (!reader.rootIsObject)
            throw std::runtime_error("not an object");
        // Read into a fresh table: the settings in memory change only once the whole file has been read.
        std::map<std::string, Value> values;
        ReadSection(
            reader, "int", FitsInt, [](const nlohmann::ordered_json& v) -> Value { return v.get<int>(); },
            values);
        ReadSection(
            reader, "float", FitsFloat,
            [](const nlohmann::ordered_json& v) -> Value { return v.get<float>(); }, values);
        ReadSection(
            reader, "string", [](const nlohmann::ordered_json& v) { return v.is_string(); },
            [](const nlohmann::ordered_json& v) -> Value { return v.get<std::string>(); }, values);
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
    // The sections in the order of their names, as a document sorted by name would give them.
    const nlohmann::ordered_json doc = Document({"float", "int", "string"});
    try {
        // Compact: the file stays as small as the settings, and within what the next start reads.
        std::string text = doc.dump();
        text += '\n';
        WriteFileAtomically(_file, text);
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
    return Document({"int", "float", "string"});
}

nlohmann::ordered_json Settings::Document(const std::array<const char*, 3>& order) const {
    // The sections by index of the type their values hold: int, float, string.
    size_t counts[3] = {0, 0, 0};
    for (const auto& entry : _values)
        ++counts[entry.second.index()];
    using Entries = nlohmann::ordered_json::object_t::Container;
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const char* name : order)
        doc[name] = nlohmann::ordered_json::object();
    Entries* sections[3];
    const char* names[3] = {"int", "float", "string"};
    for (size_t i = 0; i < 3; ++i) {
        sections[i] = &static_cast<Entries&>(doc[names[i]].get_ref<nlohmann::ordered_json::object_t&>());
        sections[i]->reserve(counts[i]);
    }
    // The keys are unique and sorted: each is appended, never searched for.
    for (const auto& [k, v] : _values) {
        if (auto* i = std::get_if<int>(&v))
            sections[0]->emplace_back(k, *i);
        else if (auto* fl = std::get_if<float>(&v))
            sections[1]->emplace_back(k, *fl);
        else
            sections[2]->emplace_back(k, std::get<std::string>(v));
    }
    return doc;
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
