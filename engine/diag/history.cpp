/*
 * Packs each entry's values into one flat integer list and unpacks them into JSON on request. Add
 * writes a fixed number of slots per entry, so AsJson can find a value by arithmetic alone; both
 * must walk the same first kMaxValues of _values. Entries are only appended, which lets AsJson
 * keep the objects it has already built.
 */
#include "engine/diag/history.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

void History::Add(double time, std::initializer_list<int> numbers, std::initializer_list<std::string> names) {
    auto number = numbers.begin();
    auto name = names.begin();
    for (size_t i = 0; i < _values.size() && i < kMaxValues; ++i) {
        if (_values[i].kind == Kind::Name) {
            if (name == names.end())
                throw std::logic_error("a history entry without its name \"" + _values[i].key + "\"");
            // A new name takes the next index in _names and a known one keeps its own: adding a,
            // b, a stores 0, 1, 0.
            auto [it, added] = _nameIndex.try_emplace(*name++, static_cast<int32_t>(_names.size()));
            if (added)
                _names.push_back(it->first);
            _entryValues.push_back(it->second);
        } else {
            if (number == numbers.end())
                throw std::logic_error("a history entry without its value \"" + _values[i].key + "\"");
            _entryValues.push_back(*number++);
        }
    }
    _times.push_back(time);
}

const Json& History::AsJson() const {
    if (_jsonEntries == _times.size() && _json.size() == _times.size())
        return _json;
    const size_t width = std::min(_values.size(), kMaxValues);
    for (size_t n = _json.size(); n < _times.size(); ++n) {
        Json line = {{"time", _times[n]}};
        for (size_t i = 0; i < width; ++i) {
            const Value& v = _values[i];
            // With two values per entry, value 1 of entry 3 sits at 3 * 2 + 1 = 7.
            const int32_t value = _entryValues[n * width + i];
            if (v.kind == Kind::Name)
                line[v.key] = _names[static_cast<size_t>(value)];
            else if (v.kind == Kind::Number)
                line[v.key] = value;
            else if (value != 0)
                line[v.key] = true;
        }
        _json.push_back(std::move(line));
    }
    _jsonEntries = _times.size();
    return _json;
}

} // namespace engine
