#include "engine/base/json_reader.h"

#include <functional>
#include <string_view>

namespace engine {

namespace {

// Objects of up to this many keys are searched key by key; a larger one gets an index.
constexpr size_t kIndexFrom = 16;

// The events of nlohmann's parser, building the document as its own DOM reader does, except that a key is
// added without comparing it with every key before it.
class DocumentBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    DocumentBuilder(Json& root, int maxDepth) : _root(root), _maxDepth(maxDepth) {}

    bool TooDeep() const { return _tooDeep; }

    bool null() { return Place(nullptr) != nullptr; }
    bool boolean(bool value) { return Place(value) != nullptr; }
    bool number_integer(number_integer_t value) { return Place(value) != nullptr; }
    bool number_unsigned(number_unsigned_t value) { return Place(value) != nullptr; }
    bool number_float(number_float_t value, const string_t&) { return Place(value) != nullptr; }
    bool string(string_t& value) { return Place(std::move(value)) != nullptr; }
    bool binary(binary_t& value) { return Place(std::move(value)) != nullptr; }

    bool start_object(std::size_t) { return Open(Json::value_t::object); }
    bool start_array(std::size_t) { return Open(Json::value_t::array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(string_t& key) {
        Frame& top = _open.back();
        auto& entries = static_cast<Json::object_t::Container&>(top.value->get_ref<Json::object_t&>());
        if (Json* existing = Find(top, entries, key)) {
            _element = existing; // the first place, the last value
            return true;
        }
        entries.emplace_back(std::move(key), nullptr);
        _element = &entries.back().second;
        if (!top.slots.empty())
            Insert(top, entries, entries.size() - 1);
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        throw error;
    }

private:
    struct Frame {
        Json* value;
        // Positions of the object's entries plus one (0 is a free slot) in the low half, their key's hash
        // tag (`Tag`) in the high half, by the hash of their key: a search compares keys only when their tags
        // agree.
        std::vector<uint64_t> slots;
    };
    using Entries = Json::object_t::Container;

    static size_t Hash(std::string_view key) { return std::hash<std::string_view>{}(key); }
    // The part of a hash a slot keeps beside its entry's position: the high half of a 64-bit hash, or the
    // whole of a 32-bit one (the web's), which has no high half to take.
    static uint64_t Tag(size_t hash) {
        if constexpr (sizeof(size_t) > 4)
            return static_cast<uint64_t>(hash) >> 32;
        else
            return hash;
    }

    // The value of `key` in the open object, or nullptr.
    Json* Find(Frame& top, Entries& entries, const std::string& key) {
        if (entries.size() < kIndexFrom) {
            for (auto& entry : entries)
                if (entry.first == key)
                    return &entry.second;
            return nullptr;
        }
        if ((entries.size() + 1) * 2 > top.slots.size())
            Rebuild(top, entries);
        const size_t mask = top.slots.size() - 1;
        const size_t hash = Hash(key);
        for (size_t i = hash & mask; top.slots[i] != 0; i = (i + 1) & mask)
            if ((top.slots[i] >> 32) == Tag(hash) &&
                entries[(top.slots[i] & 0xffffffffu) - 1].first == key)
                return &entries[(top.slots[i] & 0xffffffffu) - 1].second;
        return nullptr;
    }

    // An index of twice (at least) as many slots as entries, so that a search ends soon at a free slot.
    static void Rebuild(Frame& top, const Entries& entries) {
        size_t size = 64;
        while (size < (entries.size() + 1) * 4)
            size *= 2;
        top.slots.assign(size, 0);
        for (size_t i = 0; i < entries.size(); ++i)
            Insert(top, entries, i);
    }

    static void Insert(Frame& top, const Entries& entries, size_t position) {
        const size_t mask = top.slots.size() - 1;
        const size_t hash = Hash(entries[position].first);
        size_t i = hash & mask;
        while (top.slots[i] != 0)
            i = (i + 1) & mask;
        top.slots[i] = (Tag(hash) << 32) | (position + 1);
    }

    template <class Value>
    Json* Place(Value&& value) {
        if (_open.empty()) {
            _root = Json(std::forward<Value>(value));
            return &_root;
        }
        Json& top = *_open.back().value;
        if (top.is_array()) {
            auto& list = top.get_ref<Json::array_t&>();
            list.emplace_back(std::forward<Value>(value));
            return &list.back();
        }
        *_element = Json(std::forward<Value>(value));
        return _element;
    }

    bool Open(Json::value_t kind) {
        if (_maxDepth > 0 && static_cast<int>(_open.size()) >= _maxDepth) {
            _tooDeep = true;
            return false;
        }
        _open.push_back({Place(kind), {}});
        return true;
    }

    bool Close() {
        _open.pop_back();
        return true;
    }

    Json& _root;
    int _maxDepth;
    bool _tooDeep = false;
    std::vector<Frame> _open;
    Json* _element = nullptr; // the value of the key just read
};

} // namespace

Json ReadJsonText(const std::string& text) {
    Json out;
    DocumentBuilder builder(out, 0);
    Json::sax_parse(text, &builder);
    return out;
}

Json ReadJsonText(std::istream& in) {
    Json out;
    DocumentBuilder builder(out, 0);
    Json::sax_parse(in, &builder);
    return out;
}

bool ReadCbor(const std::vector<uint8_t>& bytes, int maxDepth, Json& out, bool& tooDeep) {
    DocumentBuilder builder(out, maxDepth);
    const bool read = Json::sax_parse(bytes, &builder, nlohmann::json::input_format_t::cbor);
    tooDeep = builder.TooDeep();
    return read && !tooDeep;
}

} // namespace engine
