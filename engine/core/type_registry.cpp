#include "engine/core/type_registry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace engine {

std::string LoadContext::Place() const {
    // A place deep in a file keeps its first and last parts, so that the message stays readable.
    constexpr size_t kEnds = 12;
    std::string out;
    bool joined = false; // the next part follows another directly
    for (size_t i = 0; i < _path.size(); ++i) {
        if (_path.size() > 3 * kEnds && i == kEnds) {
            out += " ...(" + std::to_string(_path.size() - 2 * kEnds) + " parts)... ";
            i = _path.size() - kEnds;
        } else if (joined && !_path[i].empty() && _path[i][0] != '[') {
            out += '.';
        }
        out += _path[i];
        joined = true;
    }
    return out.empty() ? "(top level)" : out;
}

void LoadContext::Fail(const std::string& what) const {
    throw DataError(file + ": " + Place() + ": " + what);
}

void LoadContext::RunFixups() {
    auto fixups = std::move(_fixups);
    _fixups.clear();
    for (auto& f : fixups)
        f();
}

namespace detail {

float JsonFloat(const Json& v, LoadContext& ctx) {
    if (!v.is_number())
        ctx.Fail("expected a number");
    const double d = v.get<double>();
    // A double beyond the float range would turn into infinity here.
    if (!std::isfinite(d) || !std::isfinite(static_cast<float>(d)))
        ctx.Fail("expected a finite number");
    return static_cast<float>(d);
}

int NextCastQuery() {
    static int next = 0;
    return next++;
}

void ExpectArray(const Json& v, size_t n, LoadContext& ctx) {
    if (!v.is_array() || v.size() != n)
        ctx.Fail("expected a list of " + std::to_string(n) + " numbers");
}

namespace {
std::string DemangleRaw(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : name;
    std::free(d);
    return out;
}
} // namespace

std::string CppName(std::type_index type) {
    return DemangleRaw(type.name());
}

std::string ShortName(const std::string& fullName) {
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < fullName.size(); ++i) {
        if (fullName[i] == '<')
            ++depth;
        else if (fullName[i] == '>')
            --depth;
        else if (fullName[i] == '.' && depth == 0)
            start = i + 1;
    }
    return fullName.substr(start);
}

std::string Demangle(const char* name) {
    const std::string out = DemangleRaw(name);
    // Written the way dotted type names are: a::b::C becomes a.b.C.
    std::string dotted;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == ':' && i + 1 < out.size() && out[i + 1] == ':') {
            dotted += '.';
            ++i;
        } else {
            dotted += out[i];
        }
    }
    return dotted;
}

} // namespace detail

void FieldCodec<Color>::Load(Color& out, const Json& v, LoadContext& ctx) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4))
        ctx.Fail("expected a colour as a list of 3 or 4 numbers");
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < v.size(); ++i) {
        LoadContext::Scope s(ctx, "[" + std::to_string(i) + "]");
        c[i] = detail::JsonFloat(v[i], ctx);
    }
    out = Color(c[0], c[1], c[2], c[3]);
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other)
            return true;
    return false;
}

std::vector<const TypeInfo*> TypeInfo::BaseChain() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = base; t; t = t->base)
        chain.push_back(t);
    return chain;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base)
        chain.push_back(t);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& f : (*it)->fields)
            out.push_back(&f);
    return out;
}

const FieldInfo* TypeInfo::FindField(const std::string& key) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == key || std::find(f.aliases.begin(), f.aliases.end(), key) != f.aliases.end())
                return &f;
    return nullptr;
}

namespace detail {

void CheckFieldKeys(const TypeInfo& info) {
    struct Key {
        const std::string* key;
        const FieldInfo* field;
        const TypeInfo* owner;
    };
    std::vector<Key> seen;
    auto describe = [](const Key& k) {
        std::string d = "field \"" + k.field->name + "\"";
        if (*k.key != k.field->name)
            d += " (alias \"" + *k.key + "\")";
        return d + " of " + k.owner->fullName;
    };
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = &info; t; t = t->base)
        chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const FieldInfo& f : (*it)->fields) {
            if (f.name.empty())
                throw std::logic_error(info.fullName + ": a field of " + (*it)->fullName +
                                       " has an empty key");
            std::vector<const std::string*> keys{&f.name};
            for (const std::string& a : f.aliases)
                keys.push_back(&a);
            for (const std::string* key : keys) {
                const Key here{key, &f, *it};
                for (const Key& k : seen)
                    if (*k.key == *key)
                        throw std::logic_error("cannot register " + info.fullName + ": the key \"" + *key +
                                               "\" belongs to both " + describe(k) + " and " +
                                               describe(here));
                seen.push_back(here);
            }
        }
    }
}

} // namespace detail

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

namespace {
// "Formhand.Game.Player" (formhand::Player)
std::string Named(const TypeInfo& t) {
    const std::string cpp = detail::CppName(t.typeIndex);
    return "\"" + t.fullName + "\" (" + cpp + ")";
}
} // namespace

void TypeRegistry::CheckNew(const TypeInfo& info, std::type_index baseType) const {
    // Written only for a mistake: the C++ name is read out of the compiler's mangled one.
    const auto what = [&info] { return "cannot register " + Named(info); };
    if (info.fullName.empty())
        throw std::logic_error("cannot register " + detail::CppName(info.typeIndex) +
                               ": its full name is empty");
    if (baseType != typeid(void) && (!info.base || info.base->implicit))
        throw std::logic_error(what() + ": its base " + detail::CppName(baseType) +
                               " is not registered yet; register the base first");
    if (const TypeInfo* existing = Find(info.typeIndex)) {
        if (existing->implicit)
            throw std::logic_error(what() + ": the class was used before it was registered (and taken as \"" +
                                   existing->fullName + "\"); register it at start-up, before any use");
        const auto baseOf = [](const TypeInfo* b) {
            return b ? " below " + b->fullName : std::string(" without a base");
        };
        throw std::logic_error(what() + baseOf(info.base) + ": the class is registered already, as \"" +
                               existing->fullName + "\"" + baseOf(existing->base) +
                               "; a class is registered once");
    }
    if (auto it = _byFullName.find(info.fullName); it != _byFullName.end())
        throw std::logic_error(what() + ": the full name belongs to " + Named(*it->second) +
                               " already; give each class its own name");
    if (auto it = _byShortName.find(info.shortName); it != _byShortName.end())
        throw std::logic_error(what() + ": its short name \"" + info.shortName + "\" belongs to " +
                               Named(*it->second) +
                               " already, and data names types by short name; give the class another name");
}

void TypeRegistry::ThrowUnregisteredObject(std::type_index type) {
    throw std::logic_error(detail::CppName(type) +
                           " is used (added, referenced or loaded) but not registered; register it with "
                           "TypeRegistry::Register<T, Base>(\"Full.Name\", module) in its layer's "
                           "registration function");
}

TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    TypeInfo& ref = *info;
    for (const TypeInfo* t = ref.base; t; t = t->base) {
        if (t->isComponent)
            ref.isComponent = true;
        if (t->isAsset)
            ref.isAsset = true;
    }
    if (!ref.module.empty() && std::find(_modules.begin(), _modules.end(), ref.module) == _modules.end())
        _modules.push_back(ref.module);
    _byType[ref.typeIndex] = &ref;
    if (!ref.implicit) {
        _byFullName[ref.fullName] = &ref;
        _byShortName[ref.shortName] = &ref;
    }
    _types.push_back(std::move(info));
    return ref;
}

const TypeInfo* TypeRegistry::Find(std::type_index t) const {
    auto it = _byType.find(t);
    return it == _byType.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindByName(const std::string& name) const {
    if (auto it = _byFullName.find(name); it != _byFullName.end())
        return it->second;
    auto it = _byShortName.find(name);
    return it == _byShortName.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::ModuleTypes(const std::string& module) const {
    std::vector<const TypeInfo*> out;
    for (const auto& t : _types)
        if (t->module == module)
            out.push_back(t.get());
    return out;
}

Json SaveFields(const void* object, const TypeInfo& type) {
    Json out = Json::object();
    for (const FieldInfo* f : type.AllFields())
        out[f->name] = f->save(object);
    return out;
}

void LoadFields(void* object, const TypeInfo& type, const Json& value, LoadContext& ctx) {
    if (!value.is_object())
        ctx.Fail("expected an object of fields");
    // The key each field was given by, to catch a field given both by its key and by an alias.
    std::vector<std::pair<const FieldInfo*, const std::string*>> given;
    for (auto it = value.begin(); it != value.end(); ++it) {
        const FieldInfo* f = type.FindField(it.key());
        if (!f) {
            if (ctx.strictFields)
                ctx.Fail("\"" + type.shortName + "\" has no field \"" + it.key() + "\"");
            continue;
        }
        for (const auto& [field, key] : given)
            if (field == f) {
                LoadContext::Scope s(ctx, it.key());
                ctx.Fail("the field \"" + f->name + "\" of \"" + type.shortName + "\" is given twice, as \"" +
                         *key + "\" and as \"" + it.key() + "\"; keep only \"" + f->name + "\"");
            }
        given.emplace_back(f, &it.key());
        LoadContext::Scope s(ctx, it.key());
        f->load(object, it.value(), ctx);
    }
}

void CopyFields(const void* source, void* target, const TypeInfo& type, CopyContext& ctx) {
    for (const FieldInfo* f : type.AllFields())
        f->copy(source, target, ctx);
}

} // namespace engine
