#pragma once
// What happened in a run, kept compactly for its report: each entry is a time and a few values, each a whole
// number, a name (each name is kept once, however often it comes) or a flag written only when set. The
// entries come out as the JSON objects the report holds, "time" first and then the values under their keys.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/json.h"

namespace engine {

class History {
public:
    enum class Kind { Number, Name, Flag };
    struct Value {
        std::string key;
        Kind kind;
    };
    static constexpr size_t kMaxValues = 3;

    explicit History(std::vector<Value> values) : _values(std::move(values)) {}

    // One entry; `numbers` holds the whole numbers and flags, `names` the names, each in the order of the
    // values of their kind.
    void Add(double time, std::initializer_list<int> numbers, std::initializer_list<std::string> names = {});
    size_t Size() const { return _times.size(); }
    // Every entry, as a JSON list of objects (made again only after new entries).
    const Json& AsJson() const;

private:
    std::vector<Value> _values;
    // Each entry's time, and its values one after the other (_values.size() for each entry).
    std::vector<double> _times;
    std::vector<int32_t> _entryValues;
    std::vector<std::string> _names;
    std::unordered_map<std::string, int32_t> _nameIndex;
    mutable Json _json = Json::array();
    mutable size_t _jsonEntries = 0;
};

} // namespace engine
