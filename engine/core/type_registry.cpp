#include "engine/core/type_registry.h"

#include <cxxabi.h>

#include <cstdlib>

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

std::string Demangle(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : name;
    std::free(d);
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

const FieldInfo* TypeInfo::FindField(const std::string& name) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == name)
                return &f;
    return nullptr;
}

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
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
    _byFullName[ref.fullName] = &ref;
    _byShortName.emplace(ref.shortName, &ref);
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
    auto [first, last] = _byShortName.equal_range(name);
    if (first == last || std::next(first) != last)
        return nullptr;
    return first->second;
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
    for (auto it = value.begin(); it != value.end(); ++it) {
        const FieldInfo* f = type.FindField(it.key());
        if (!f) {
            if (ctx.strictFields)
                ctx.Fail("\"" + type.shortName + "\" has no field \"" + it.key() + "\"");
            continue;
        }
        LoadContext::Scope s(ctx, it.key());
        f->load(object, it.value(), ctx);
    }
}

void CopyFields(const void* source, void* target, const TypeInfo& type, CopyContext& ctx) {
    for (const FieldInfo* f : type.AllFields())
        f->copy(source, target, ctx);
}

} // namespace engine
