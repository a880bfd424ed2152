#include "engine/serial/json_serializer.h"

#include "engine/assets/assets.h"
#include "engine/base/json_reader.h"
#include "engine/core/data_limits.h"

namespace engine {

namespace {

const TypeInfo& TypeOf(const Object& object) {
    const TypeInfo* type = object.Type();
    if (!type)
        throw DataError("an object of an unregistered type cannot be serialised");
    return *type;
}

std::string Dump(const Json& value) {
    // Strings that are not valid UTF-8 are written with replacement characters instead of failing.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string JsonSerializer::ToJson(const void* object, const TypeInfo& type) {
    return Dump(SaveFields(object, type));
}

Json JsonSerializer::Fields(const Object& object) {
    return SaveFields(dynamic_cast<const void*>(&object), TypeOf(object));
}

std::string JsonSerializer::ToJson(const Object& object) {
    return Dump(Fields(object));
}

Json JsonSerializer::Parse(const std::string& text, const std::string& source) {
    // Syntax errors, numbers too large for any number type and nesting past the limit name the source.
    return Assets::ParseJson(text, source);
}

void JsonSerializer::Apply(const Json& value, void* object, const TypeInfo& type, const std::string& source) {
    LoadContext ctx;
    ctx.file = source;
    ctx.strictFields = false;
    // Asset fields (a list of elements) name their assets.
    ctx.resolveAsset = [](const std::string& name, const TypeInfo& wanted) -> Object* {
        return Assets::Current().LoadOrThrow(name, &wanted);
    };
    LoadFields(object, type, value, ctx);
    ctx.RunFixups();
}

void JsonSerializer::ApplyWhole(const Json& value, void* object, const TypeInfo& type,
                                const std::string& source) {
    // The text is read into a fresh copy of the object's stored fields; the object takes them only once
    // the whole text has been read, so a value of the wrong kind half-way changes nothing.
    std::unique_ptr<Object> freshObject;
    std::unique_ptr<void, std::function<void(void*)>> freshRecord(nullptr, type.destroyRecord);
    void* staged = nullptr;
    if (!type.isAbstract && type.createObject) {
        freshObject = type.createObject();
        staged = dynamic_cast<void*>(freshObject.get());
    } else if (!type.isAbstract && type.createRecord) {
        freshRecord.reset(type.createRecord());
        staged = freshRecord.get();
    } else {
        throw std::logic_error("\"" + type.fullName +
                               "\" cannot be read over: it has no fresh copy to read into");
    }
    CopyContext copy;
    CopyFields(object, staged, type, copy);
    Apply(value, staged, type, source);
    CopyFields(staged, object, type, copy);
}

void JsonSerializer::Overwrite(const std::string& text, void* object, const TypeInfo& type,
                               const std::string& source) {
    ApplyWhole(Parse(text, source), object, type, source);
}

void JsonSerializer::Overwrite(const std::string& text, Object& object, const std::string& source) {
    ApplyWhole(Parse(text, source), dynamic_cast<void*>(&object), TypeOf(object), source);
}

std::unique_ptr<Object> JsonSerializer::CreateFromJson(const std::string& text, const TypeInfo& type,
                                                       const std::string& source) {
    if (!type.createObject || type.isAbstract)
        throw DataError(source + ": \"" + type.fullName + "\" cannot be created");
    const Json value = Parse(text, source);
    std::unique_ptr<Object> made = type.createObject();
    Apply(value, dynamic_cast<void*>(made.get()), type, source);
    return made;
}

std::vector<uint8_t> JsonSerializer::ToBinary(const Object& object) {
    Json doc = Json::object();
    doc["type"] = TypeOf(object).fullName;
    doc["fields"] = Fields(object);
    return Json::to_cbor(doc);
}

std::unique_ptr<Object> JsonSerializer::FromBinary(const std::vector<uint8_t>& bytes,
                                                   const std::string& source) {
    Json doc;
    try {
        // The binary reader recurses once per level, so a few megabytes of nested lists would end the
        // program: lists and maps nested deeper than the JSON limit are refused.
        bool tooDeep = false;
        if (!ReadCbor(bytes, limits::kJsonDepth, doc, tooDeep))
            throw DataError(source + ": unreadable binary data: " +
                            (tooDeep ? "lists and maps nested deeper than " +
                                           std::to_string(limits::kJsonDepth) + " levels"
                                     : std::string("incomplete")));
    } catch (const nlohmann::json::exception& e) {
        throw DataError(source + ": unreadable binary data: " + e.what());
    }
    if (!doc.is_object() || !doc.contains("type") || !doc["type"].is_string())
        throw DataError(source + ": type: expected the name of a registered type");
    const TypeInfo* type = TypeRegistry::Instance().FindByName(doc["type"].get<std::string>());
    if (!type || !type->createObject || type->isAbstract)
        throw DataError(source + ": type: \"" + doc["type"].get<std::string>() + "\" cannot be created");
    std::unique_ptr<Object> made = type->createObject();
    Apply(doc.contains("fields") ? doc["fields"] : Json::object(), dynamic_cast<void*>(made.get()), *type,
          source);
    return made;
}

} // namespace engine
