#pragma once
// The JSON serialiser for records and asset objects. A record is a plain struct with a static Describe; an
// asset object is an engine::Asset whose type is registered. Text is written compact, the stored fields in
// declaration order (base class first), enumerations as integers and nested described records as objects.
// Reading overwrites: every stored field the text names takes its value, every other field keeps its own, and
// names the type does not know are skipped. Malformed text or a value of the wrong kind throws DataError
// naming the source and the field.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/type_registry.h"

namespace engine {

class JsonSerializer {
public:
    // Compact text of the stored fields of `object`, whose registered type is `type`.
    static std::string ToJson(const void* object, const TypeInfo& type);
    // An asset object, by its own registered type.
    static std::string ToJson(const Object& object);
    template <class T>
    static std::string ToJson(const T& value) {
        if constexpr (std::is_base_of_v<Object, T>)
            return ToJson(static_cast<const Object&>(value));
        else
            return ToJson(&value, TypeRegistry::Instance().Ensure<T>());
    }

    // Applies `text` to `object` in overwrite mode. `source` names where the text came from, for errors. The
    // object changes only when the whole text is good: after a DataError it is as it was.
    static void Overwrite(const std::string& text, void* object, const TypeInfo& type,
                          const std::string& source);
    static void Overwrite(const std::string& text, Object& object, const std::string& source);
    template <class T>
    static void Overwrite(const std::string& text, T& value, const std::string& source) {
        if constexpr (std::is_base_of_v<Object, T>)
            Overwrite(text, static_cast<Object&>(value), source);
        else
            Overwrite(text, &value, TypeRegistry::Instance().Ensure<T>(), source);
    }

    // A new record of type T from `text` (fields the text does not name keep their initial values).
    template <class T>
    static T FromJson(const std::string& text, const std::string& source) {
        static_assert(!std::is_base_of_v<Object, T>, "objects are made with CreateFromJson");
        T value{};
        Overwrite(text, value, source);
        return value;
    }
    // A new object of the registered object type `type` from `text`.
    static std::unique_ptr<Object> CreateFromJson(const std::string& text, const TypeInfo& type,
                                                  const std::string& source);

    // A binary form of an object: its full type name and its stored fields, as CBOR.
    static std::vector<uint8_t> ToBinary(const Object& object);
    // The object a ToBinary buffer holds, created by its registered type.
    static std::unique_ptr<Object> FromBinary(const std::vector<uint8_t>& bytes, const std::string& source);

    // The JSON value (not text) of an object's stored fields.
    static Json Fields(const Object& object);

private:
    static void Apply(const Json& value, void* object, const TypeInfo& type, const std::string& source);
    // Apply through a fresh object of the type, copied back when the whole value has been read.
    static void ApplyWhole(const Json& value, void* object, const TypeInfo& type, const std::string& source);
    static Json Parse(const std::string& text, const std::string& source);
};

} // namespace engine
