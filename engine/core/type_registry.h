#pragma once
// The component registry: every reflected class registers once, with its name, its module, its base class
// and its designer-set fields. The registry drives scene and prefab loading, copying, the JSON serialiser
// for records and the framework's type scans.
//
// Registration is strict, and a mistake is a std::logic_error at start-up naming both classes: a class is
// registered once, after its base; a full name belongs to one class; a short name (the last dotted part,
// by which data names a type) belongs to one class. A field's key in data is the member's name as written
// in the class ("_mass" for `_mass`); a key that was once different stays readable through Alias.

#include <any>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/base/json.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

// A problem with data that a person or a file supplied. The message names the file and the place.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Asset;

// Where a load is in its file, and the references it still has to resolve.
class LoadContext {
public:
    std::string file;
    // Reject names that the type does not know (scene files); records ignore them.
    bool strictFields = true;
    // The longest string and list a field takes (scene and asset files set these: engine/core/data_limits.h).
    size_t maxStringBytes = SIZE_MAX;
    size_t maxListLength = SIZE_MAX;
    // Resolves an id given in the file to the object or component it names; null when unknown.
    std::function<Object*(const std::string& id)> resolveId;
    // Loads an asset by name for a field of that asset type; null when absent.
    std::function<Object*(const std::string& name, const TypeInfo& type)> resolveAsset;

    std::string Place() const;
    [[noreturn]] void Fail(const std::string& what) const;
    // References are resolved once every object of the file exists.
    void Defer(std::function<void()> fixup) { _fixups.push_back(std::move(fixup)); }
    void RunFixups();

    class Scope {
    public:
        Scope(LoadContext& ctx, std::string part) : _ctx(ctx) { _ctx._path.push_back(std::move(part)); }
        ~Scope() { _ctx._path.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LoadContext& _ctx;
    };

private:
    std::vector<std::string> _path;
    std::vector<std::function<void()>> _fixups;
};

// While copying an object tree: references into the copied tree are redirected to the copies.
class CopyContext {
public:
    std::unordered_map<const Object*, Object*> map;
    Object* Map(Object* source) const {
        auto it = map.find(source);
        return it == map.end() ? source : it->second;
    }
};

struct FieldInfo {
    std::string name;                    // the key in data: the member's name as written in the class
    std::vector<std::string> aliases;    // older keys, still read (a file may give only one of the keys)
    std::string (*typeName)() = nullptr; // the value's type in words ("list<float>"), made when asked for
    std::function<Json(const void* owner)> save;
    std::function<void(void* owner, const Json& value, LoadContext& ctx)> load;
    std::function<void(const void* source, void* target, CopyContext& ctx)> copy;
};

struct TypeInfo {
    std::string fullName;  // "TovrinTools.Core.Helpers.AppVersion"; as the type prints itself
    std::string shortName; // the last dotted part, as data files usually name it
    std::string module;    // named group of types, in registration order
    const TypeInfo* base = nullptr;
    // Known only from use, never registered: a plain record that a load or save met first (see Ensure).
    // Such a type is found by its class only, not by name, and is in no module.
    bool implicit = false;
    std::type_index typeIndex = typeid(void);
    bool isAbstract = false;
    bool isComponent = false;
    bool isAsset = false;
    int executionOrder = 0;
    // For components: which per-step moments the class (or a base below Component) overrides, so the
    // world calls only those (kMoment* bits); every bit is set for a class whose overrides are not known.
    static constexpr uint8_t kMomentPhysicsStep = 1, kMomentFrame = 2, kMomentLateFrame = 4, kMomentAll = 7;
    uint8_t moments = kMomentAll;
    std::function<std::unique_ptr<Object>()> createObject; // components and assets
    std::function<void*()> createRecord;                   // plain records (deleted with destroyRecord)
    std::function<void(void*)> destroyRecord;
    std::vector<FieldInfo> fields;              // own fields, in declaration order
    std::map<std::string, std::any> attributes; // class properties other layers attach
    // Whether an object of exactly this type converts to the class of a cast query (see ComponentCast):
    // -1 not asked yet, 0 no, 1 yes. The answer is the same for every object of the type.
    mutable std::vector<int8_t> castAnswers;

    bool IsA(const TypeInfo& other) const;
    // Own and inherited fields, base class first.
    std::vector<const FieldInfo*> AllFields() const;
    // The field whose key or alias is `key`, own or inherited; null when none.
    const FieldInfo* FindField(const std::string& key) const;
    // The base chain, nearest first.
    std::vector<const TypeInfo*> BaseChain() const;
    bool CanCreate() const { return !isAbstract && (createObject || createRecord); }
};

// ---- Field codecs ----------------------------------------------------------------------------------------

template <class T, class = void>
struct FieldCodec;
template <class T>
class TypeBuilder;

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {};
// A class describes itself only with a Describe of its own: one inherited from a base takes the base's
// builder, so a derived class without one registers with no fields of its own instead of failing.
template <class T>
concept Described = requires(TypeBuilder<T>& builder) {
    T::Describe(builder);
};

float JsonFloat(const Json& v, LoadContext& ctx);
int NextCastQuery();
// A dense number per class that components are searched by.
template <class T>
int CastQuery() {
    static const int id = NextCastQuery();
    return id;
}
void ExpectArray(const Json& v, size_t n, LoadContext& ctx);
// The C++ name with namespaces dotted, as dotted type names are written: a::b::C becomes a.b.C.
std::string Demangle(const char* name);
// The C++ name as the language writes it (a::b::C), for messages.
std::string CppName(std::type_index type);
// The last dotted part of a full name, dots inside template arguments left alone:
// "TovrinTools.Core.Store<Formhand.Game.Card>" gives "Store<Formhand.Game.Card>".
std::string ShortName(const std::string& fullName);
} // namespace detail

template <>
struct FieldCodec<bool> {
    static std::string TypeName() { return "bool"; }
    static Json Save(const bool& v) { return v; }
    static void Load(bool& out, const Json& v, LoadContext& ctx) {
        if (v.is_boolean())
            out = v.get<bool>();
        else if (v.is_number_integer())
            out = v.get<int64_t>() != 0;
        else
            ctx.Fail("expected true or false");
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static std::string TypeName() { return "int"; }
    static Json Save(const T& v) { return v; }
    static void Load(T& out, const Json& v, LoadContext& ctx) {
        using Limits = std::numeric_limits<T>;
        // Checked before it is narrowed: 4294967296 would otherwise be 0 in an int.
        bool inRange = false;
        if (v.is_number_unsigned())
            inRange = v.get<uint64_t>() <= static_cast<uint64_t>(Limits::max());
        else if (v.is_number_integer())
            inRange = v.get<int64_t>() >= static_cast<int64_t>(Limits::min()) &&
                      (v.get<int64_t>() < 0 ||
                       static_cast<uint64_t>(v.get<int64_t>()) <= static_cast<uint64_t>(Limits::max()));
        else if (v.is_number_float()) {
            const double d = v.get<double>();
            if (!std::isfinite(d) || d != std::floor(d))
                ctx.Fail("expected a whole number");
            inRange = d >= static_cast<double>(Limits::min()) && d < std::ldexp(1.0, Limits::digits);
        } else {
            ctx.Fail("expected a whole number");
        }
        if (!inRange)
            ctx.Fail("expected a whole number from " + std::to_string(Limits::min()) + " to " +
                     std::to_string(Limits::max()));
        if (v.is_number_float())
            out = static_cast<T>(v.get<double>());
        else if (v.is_number_unsigned())
            out = static_cast<T>(v.get<uint64_t>());
        else
            out = static_cast<T>(v.get<int64_t>());
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static std::string TypeName() { return "float"; }
    static Json Save(const T& v) { return v; }
    static void Load(T& out, const Json& v, LoadContext& ctx) {
        out = static_cast<T>(detail::JsonFloat(v, ctx));
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static std::string TypeName() { return "enum"; }
    static Json Save(const T& v) { return static_cast<int64_t>(v); }
    static void Load(T& out, const Json& v, LoadContext& ctx) {
        if (!v.is_number_integer())
            ctx.Fail("expected the integer value of an enumeration");
        using Underlying = std::underlying_type_t<T>;
        Underlying raw{};
        FieldCodec<Underlying>::Load(raw, v, ctx); // its range checked as for any whole number
        out = static_cast<T>(raw);
    }
};

template <>
struct FieldCodec<std::string> {
    static std::string TypeName() { return "string"; }
    static Json Save(const std::string& v) { return v; }
    static void Load(std::string& out, const Json& v, LoadContext& ctx) {
        if (!v.is_string())
            ctx.Fail("expected a string");
        if (v.get_ref<const std::string&>().size() > ctx.maxStringBytes)
            ctx.Fail("a string longer than " + std::to_string(ctx.maxStringBytes) + " bytes");
        out = v.get<std::string>();
    }
};

template <int N>
struct VecCodec {
    template <class V>
    static Json Save(const V& v) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i)
            a.push_back(v[i]);
        return a;
    }
    template <class V>
    static void Load(V& out, const Json& v, LoadContext& ctx) {
        detail::ExpectArray(v, N, ctx);
        for (int i = 0; i < N; ++i) {
            LoadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
            out[i] = detail::JsonFloat(v[i], ctx);
        }
    }
};

template <>
struct FieldCodec<Vec2> : VecCodec<2> {
    static std::string TypeName() { return "vec2"; }
};
template <>
struct FieldCodec<Vec3> : VecCodec<3> {
    static std::string TypeName() { return "vec3"; }
};
template <>
struct FieldCodec<Vec4> : VecCodec<4> {
    static std::string TypeName() { return "vec4"; }
};

template <>
struct FieldCodec<Color> {
    static std::string TypeName() { return "color"; }
    static Json Save(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
    static void Load(Color& out, const Json& v, LoadContext& ctx);
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string TypeName() { return "list<" + FieldCodec<T>::TypeName() + ">"; }
    static Json Save(const std::vector<T>& v) {
        Json a = Json::array();
        for (const auto& e : v)
            a.push_back(FieldCodec<T>::Save(e));
        return a;
    }
    static void Load(std::vector<T>& out, const Json& v, LoadContext& ctx) {
        if (!v.is_array())
            ctx.Fail("expected a list");
        if (v.size() > ctx.maxListLength)
            ctx.Fail("a list of more than " + std::to_string(ctx.maxListLength) + " entries");
        out.clear();
        out.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            LoadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
            FieldCodec<T>::Load(out[i], v[i], ctx);
        }
    }
    static void Copy(const std::vector<T>& src, std::vector<T>& dst, CopyContext& ctx);
};

// Helpers the handle codec needs without pulling scene headers in here.
namespace detail {
Object* ResolveReference(const std::string& id, const TypeInfo* wanted, bool wantsObject, LoadContext& ctx,
                         const std::function<Object*(Object*)>& cast);
} // namespace detail

template <class T>
struct FieldCodec<Handle<T>> {
    static std::string TypeName() { return "ref<" + detail::Demangle(typeid(T).name()) + ">"; }
    static Json Save(const Handle<T>& h) {
        T* p = h.Get();
        if (!p)
            return nullptr;
        return p->Name();
    }
    static void Load(Handle<T>& out, const Json& v, LoadContext& ctx);
    static void Copy(const Handle<T>& src, Handle<T>& dst, CopyContext& ctx) {
        T* p = src.Get();
        dst = Handle<T>(p ? dynamic_cast<T*>(ctx.Map(p)) : nullptr);
    }
};

template <class T, class = void>
struct HasCopy : std::false_type {};
template <class T>
struct HasCopy<T, std::void_t<decltype(&FieldCodec<T>::Copy)>> : std::true_type {};

template <class T>
void CopyValue(const T& src, T& dst, CopyContext& ctx) {
    if constexpr (HasCopy<T>::value)
        FieldCodec<T>::Copy(src, dst, ctx);
    else
        dst = src;
}

template <class T>
void FieldCodec<std::vector<T>>::Copy(const std::vector<T>& src, std::vector<T>& dst, CopyContext& ctx) {
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i)
        CopyValue(src[i], dst[i], ctx);
}

// Common field checks.
namespace checks {
template <class M>
std::string Positive(const M& v) {
    if constexpr (requires { v.x; }) {
        for (int i = 0; i < M::length(); ++i)
            if (!(v[i] > 0))
                return "every component must be greater than 0";
        return "";
    } else {
        return v > 0 ? "" : "must be greater than 0";
    }
}
template <class M>
std::string NotNegative(const M& v) {
    return v >= 0 ? "" : "must not be negative";
}
} // namespace checks

// ---- Registry --------------------------------------------------------------------------------------------

namespace detail {
// Throws std::logic_error when two fields of a type (own or inherited) share a key or alias, or a key is
// empty.
void CheckFieldKeys(const TypeInfo& info);
} // namespace detail

template <class T>
class TypeBuilder;

class TypeRegistry {
public:
    // The process's registry, which every layer registers its types in at start-up.
    static TypeRegistry& Instance();
    // A separate, empty registry (tests of registration itself).
    TypeRegistry() = default;
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // Registers T under its full dotted name, in `module`, below Base (void for none), and reads its
    // fields from T::Describe. Throws std::logic_error, naming both classes, when Base is not registered
    // yet, when T is registered already (under any name or base), when another class has the full name or
    // the short name, or when two fields of T and its bases share a key or alias. Nothing is registered
    // then.
    template <class T, class Base = void>
    TypeInfo& Register(const std::string& fullName, const std::string& module);

    // The TypeInfo of T. A plain record (not an engine::Object) that nobody registered is taken as it is
    // met (implicit: found by class only, no base, no module); an object class must be registered before
    // it is used and otherwise throws std::logic_error.
    template <class T>
    const TypeInfo& Ensure();

    template <class T>
    const TypeInfo* Of() const {
        return Find(typeid(T));
    }
    const TypeInfo* Find(std::type_index t) const;
    // By full name, or by short name; implicit types are not found by name.
    const TypeInfo* FindByName(const std::string& name) const;
    // The named modules, in the order their first type was registered.
    const std::vector<std::string>& Modules() const { return _modules; }
    // Types of one module, in registration order.
    std::vector<const TypeInfo*> ModuleTypes(const std::string& module) const;
    // Every registered type, in registration order.
    const std::vector<std::unique_ptr<TypeInfo>>& All() const { return _types; }

private:
    // Throws when `info` (not yet added) conflicts with what is registered.
    void CheckNew(const TypeInfo& info, std::type_index baseType) const;
    // Sets how T is created and reads its fields (T::Describe), checking their keys.
    template <class T>
    static void Fill(TypeInfo& info);
    TypeInfo& Add(std::unique_ptr<TypeInfo> info);
    [[noreturn]] static void ThrowUnregisteredObject(std::type_index type);
    std::vector<std::unique_ptr<TypeInfo>> _types;
    std::unordered_map<std::type_index, TypeInfo*> _byType;
    std::unordered_map<std::string, TypeInfo*> _byFullName;
    std::unordered_map<std::string, TypeInfo*> _byShortName;
    std::vector<std::string> _modules;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : _info(info) {}

    // A designer-set (stored) field. Fields are listed in declaration order. `name`, the field's key in
    // data, is the member's name exactly as written in the class: t.Field("_mass", &Body::_mass).
    // A stored field whose loaded value must pass `check`, which returns an empty string when the value is
    // good and otherwise says what is wrong ("must be greater than 0"); the load then fails at that field.
    template <class M, class C>
    TypeBuilder& Field(const std::string& name, M C::*member,
                       std::type_identity_t<std::function<std::string(const M&)>> check) {
        Field(name, member);
        auto& load = _info.fields.back().load;
        load = [member, check](void* owner, const Json& v, LoadContext& ctx) {
            M& target = static_cast<T*>(owner)->*member;
            FieldCodec<M>::Load(target, v, ctx);
            if (std::string problem = check(target); !problem.empty())
                ctx.Fail(problem);
        };
        return *this;
    }

    template <class M, class C>
    TypeBuilder& Field(const std::string& name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = name;
        f.typeName = &FieldCodec<M>::TypeName;
        f.save = [member](const void* owner) {
            return FieldCodec<M>::Save(static_cast<const T*>(owner)->*member);
        };
        f.load = [member](void* owner, const Json& v, LoadContext& ctx) {
            FieldCodec<M>::Load(static_cast<T*>(owner)->*member, v, ctx);
        };
        f.copy = [member](const void* src, void* dst, CopyContext& ctx) {
            CopyValue(static_cast<const T*>(src)->*member, static_cast<T*>(dst)->*member, ctx);
        };
        _info.fields.push_back(std::move(f));
        return *this;
    }
    // An older key of the field declared last, still read from files (and never written):
    //     t.Field("_mass", &Body::_mass).Alias("mass");
    // A file that gives both keys fails naming both.
    TypeBuilder& Alias(const std::string& oldKey) {
        if (_info.fields.empty())
            throw std::logic_error(_info.fullName + ": Alias(\"" + oldKey + "\") comes before any field");
        _info.fields.back().aliases.push_back(oldKey);
        return *this;
    }
    TypeBuilder& Abstract() {
        _info.isAbstract = true;
        return *this;
    }
    TypeBuilder& Attribute(const std::string& key, std::any value) {
        _info.attributes[key] = std::move(value);
        return *this;
    }
    TypeInfo& Info() { return _info; }

private:
    TypeInfo& _info;
};

class Component;

template <class T, class Base>
TypeInfo& TypeRegistry::Register(const std::string& fullName, const std::string& module) {
    static_assert(std::is_void_v<Base> || std::is_base_of_v<Base, T>, "Base is not a base class of T");
    static_assert(!std::is_base_of_v<Object, T> || std::is_same_v<T, Object> || !std::is_void_v<Base>,
                  "an object class is registered with its base class: Register<T, Base>");
    auto info = std::make_unique<TypeInfo>();
    info->fullName = fullName;
    info->shortName = detail::ShortName(fullName);
    info->module = module;
    info->typeIndex = typeid(T);
    info->isComponent = std::is_base_of_v<Component, T>;
    info->isAsset = std::is_base_of_v<Asset, T>;
    std::type_index baseType = typeid(void);
    if constexpr (!std::is_void_v<Base>) {
        baseType = typeid(Base);
        info->base = Find(baseType);
    }
    CheckNew(*info, baseType);
    Fill<T>(*info);
    return Add(std::move(info));
}

namespace detail {
// A moment's member pointer names Component's own (empty) moment only when no class between Component and
// T overrides it. An override that T hides from view counts as one.
template <class Pointer>
constexpr bool IsOverride() {
    return !std::is_same_v<Pointer, void (Component::*)()>;
}
template <class T>
concept SeesOnPhysicsStep = requires {
    &T::OnPhysicsStep;
};
template <class T>
concept SeesOnFrame = requires {
    &T::OnFrame;
};
template <class T>
concept SeesOnLateFrame = requires {
    &T::OnLateFrame;
};
template <class T>
constexpr uint8_t OverriddenMoments() {
    uint8_t bits = TypeInfo::kMomentAll;
    if constexpr (SeesOnPhysicsStep<T>)
        if constexpr (!IsOverride<decltype(&T::OnPhysicsStep)>())
            bits &= ~TypeInfo::kMomentPhysicsStep;
    if constexpr (SeesOnFrame<T>)
        if constexpr (!IsOverride<decltype(&T::OnFrame)>())
            bits &= ~TypeInfo::kMomentFrame;
    if constexpr (SeesOnLateFrame<T>)
        if constexpr (!IsOverride<decltype(&T::OnLateFrame)>())
            bits &= ~TypeInfo::kMomentLateFrame;
    return bits;
}
} // namespace detail

template <class T>
void TypeRegistry::Fill(TypeInfo& info) {
    info.typeIndex = typeid(T);
    info.isAbstract = std::is_abstract_v<T>;
    if constexpr (std::is_base_of_v<Component, T>) {
        info.moments = detail::OverriddenMoments<T>();
    }
    if constexpr (std::is_base_of_v<Object, T>) {
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.createObject = [] { return std::unique_ptr<Object>(new T()); };
    } else {
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info.createRecord = [] { return static_cast<void*>(new T()); };
            info.destroyRecord = [](void* p) { delete static_cast<T*>(p); };
        }
    }
    if constexpr (requires { T::ExecutionOrder; })
        info.executionOrder = T::ExecutionOrder;
    // The fields are read before the type is added, so that a mistake in them leaves the registry as it was.
    if constexpr (detail::Described<T>) {
        TypeBuilder<T> builder(info);
        T::Describe(builder);
    }
    detail::CheckFieldKeys(info);
}

template <class T>
const TypeInfo& TypeRegistry::Ensure() {
    if (auto* t = Find(typeid(T)))
        return *t;
    if constexpr (std::is_base_of_v<Object, T>) {
        ThrowUnregisteredObject(typeid(T));
    } else {
        auto info = std::make_unique<TypeInfo>();
        info->fullName = detail::Demangle(typeid(T).name());
        info->shortName = detail::ShortName(info->fullName);
        info->implicit = true;
        Fill<T>(*info);
        return Add(std::move(info));
    }
}

// ---- Reference codec (needs the registry)
// ------------------------------------------------------------------

class SceneObject;

template <class T>
void FieldCodec<Handle<T>>::Load(Handle<T>& out, const Json& v, LoadContext& ctx) {
    if (v.is_null()) {
        out = Handle<T>();
        return;
    }
    if (!v.is_string())
        ctx.Fail("expected the id of an object or component, or null");
    const std::string id = v.get<std::string>();
    if constexpr (std::is_base_of_v<Asset, T>) {
        const TypeInfo& type = TypeRegistry::Instance().Ensure<T>();
        Object* a = nullptr;
        try {
            a = ctx.resolveAsset ? ctx.resolveAsset(id, type) : nullptr;
        } catch (const DataError& e) {
            // The asset's own error, and where this file asks for it.
            ctx.Fail("the asset \"" + id + "\" cannot be used: " + e.what());
        }
        if (!a)
            ctx.Fail("no asset named \"" + id + "\"");
        T* typed = dynamic_cast<T*>(a);
        if (!typed)
            ctx.Fail("asset \"" + id + "\" is not a " + type.shortName);
        out = Handle<T>(typed);
    } else {
        const std::string place = ctx.Place();
        Handle<T>* target = &out;
        ctx.Defer([target, id, place, &ctx] {
            const TypeInfo* wanted = nullptr;
            if constexpr (!std::is_same_v<T, SceneObject> && !std::is_same_v<T, Object>)
                wanted = &TypeRegistry::Instance().Ensure<T>();
            Object* o = detail::ResolveReference(id, wanted, std::is_same_v<T, SceneObject>, ctx,
                                                 [](Object* p) -> Object* { return dynamic_cast<T*>(p); });
            if (!o)
                throw DataError(ctx.file + ": " + place + ": no " + (wanted ? wanted->shortName : "object") +
                                " with the id \"" + id + "\" in this file");
            *target = Handle<T>(static_cast<T*>(o));
        });
    }
}

// Nested records with a static Describe: JSON objects of their fields.
template <class T>
struct FieldCodec<T, std::enable_if_t<detail::Described<T> && !std::is_base_of_v<Object, T>>> {
    // By the C++ name, so that describing a field registers nothing.
    static std::string TypeName() { return detail::Demangle(typeid(T).name()); }
    static Json Save(const T& v);
    static void Load(T& out, const Json& v, LoadContext& ctx);
    // References in the record's stored fields are redirected like those of components.
    static void Copy(const T& src, T& dst, CopyContext& ctx);
};

// Writes all stored fields of `object` (of type `type`) as a JSON object, base fields first.
Json SaveFields(const void* object, const TypeInfo& type);
// Applies the fields named in `value`; unnamed fields keep their values (overwrite mode). A failure part-way
// leaves the fields before it applied: load into a fresh object (JsonSerializer::Overwrite reads into a
// copy).
void LoadFields(void* object, const TypeInfo& type, const Json& value, LoadContext& ctx);
// Copies every stored field from one object to another of the same type.
void CopyFields(const void* source, void* target, const TypeInfo& type, CopyContext& ctx);

template <class T>
Json FieldCodec<T, std::enable_if_t<detail::Described<T> && !std::is_base_of_v<Object, T>>>::Save(
    const T& v) {
    return SaveFields(&v, TypeRegistry::Instance().Ensure<T>());
}

template <class T>
void FieldCodec<T, std::enable_if_t<detail::Described<T> && !std::is_base_of_v<Object, T>>>::Load(
    T& out, const Json& v, LoadContext& ctx) {
    LoadFields(&out, TypeRegistry::Instance().Ensure<T>(), v, ctx);
}

template <class T>
void FieldCodec<T, std::enable_if_t<detail::Described<T> && !std::is_base_of_v<Object, T>>>::Copy(
    const T& src, T& dst, CopyContext& ctx) {
    dst = src;
    CopyFields(&src, &dst, TypeRegistry::Instance().Ensure<T>(), ctx);
}

} // namespace engine
