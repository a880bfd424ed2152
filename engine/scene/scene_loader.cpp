/*
 * Turns a parsed JSON document into a tree of scene objects, either for a scene or as a template
 * to copy from. Each load makes one builder, which counts the document's text, then walks the
 * description recursively, creating a parent before its children and filling in components as it
 * goes. The builder shares one error context, one table of ids and one running size across the
 * whole file. Fixups run after the last object, and only then is the tree handed to the world to
 * be finished. A failure anywhere throws, and the loader destroys the roots made so far before
 * passing the error on.
 */
#include "engine/scene/scene_loader.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/assets/assets.h"
#include "engine/core/data_limits.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// A key added to the format must be added here too, or the file is refused. "prefab" is absent
// because BuildObject sends such an entry to BuildInstance before these keys are checked.
const std::unordered_set<std::string> kObjectKeys = {"id",     "name",       "tag",      "layer",
                                                     "active", "position",   "rotation", "scale",
                                                     "rect",   "components", "children"};
// "rect" and "components" are not accepted on an instance: a copy gets its components from the
// template, and their fields are changed through "overrides".
const std::unordered_set<std::string> kInstanceKeys = {"prefab", "id",        "name",     "tag",
                                                       "layer",  "active",    "position", "rotation",
                                                       "scale",  "overrides", "children"};
const std::unordered_set<std::string> kComponentKeys = {"type", "id", "enabled", "fields"};
// These must match the keys that ApplyRect reads; one listed here but not read there would be
// silently ignored.
const std::unordered_set<std::string> kRectKeys = {"anchorMin", "anchorMax", "pivot", "sizeDelta",
                                                   "anchoredPosition"};

// About the length of the document's text without spaces; walked with a stack of its own, since a document
// handed over already parsed may be nested deeper than any recursion could follow.
size_t TextBytes(const Json& document) {
    // Example: {"id":"a"} counts 2 for the braces, 2 + 4 for the key with its quotes, colon and
    // comma, and 1 + 2 for the quoted value: 11, against 10 characters of real text.
    size_t bytes = 0;
    std::vector<const Json*> stack{&document};
    // Values come off the stack in no particular document order, which does not matter to a sum.
    // The stack holds pointers into the document, so the document must not change during the walk.
    while (!stack.empty()) {
        const Json& v = *stack.back();
        stack.pop_back();
        if (v.is_object()) {
            bytes += 2;
            for (auto it = v.begin(); it != v.end(); ++it) {
                bytes += it.key().size() + 4;
                stack.push_back(&it.value());
            }
        } else if (v.is_array()) {
            bytes += 2 + v.size();
            for (const Json& e : v)
                stack.push_back(&e);
        } else if (v.is_string()) {
            bytes += v.get_ref<const std::string&>().size() + 2;
        } else {
            // Numbers, booleans and null count a flat 4, however long they are when written out.
            bytes += 4;
        }
    }
    return bytes;
}

// Builds the objects of one file and is then thrown away. The context's callbacks capture `this`,
// so a copied or moved builder would still look ids up in the old one.
class Builder {
public:
    Builder(World& world, Assets& assets, const std::string& file, int sceneId)
        : _world(world), _assets(assets), _sceneId(sceneId) {
        _ctx.file = file;
        _ctx.maxStringBytes = limits::kStringBytes;
        _ctx.maxListLength = limits::kListLength;
        // The table is read at the time of the call, so an id further down the file is found only
        // once its object is built. An id that is not in the table gives null.
        _ctx.resolveId = [this](const std::string& id) -> Object* {
            auto it = _ids.find(id);
            return it == _ids.end() ? nullptr : it->second.Get();
        };
        // The field codec puts the file and the place in front of the asset's own error.
        _ctx.resolveAsset = [this](const std::string& name, const TypeInfo& type) -> Object* {
            return _assets.LoadOrThrow(name, &type);
        };
    }

    LoadContext& Ctx() { return _ctx; }
    std::vector<SceneObject*>& Roots() { return _roots; }
    const BuildSize& Size() const { return _size; }

    // Counts the document's own data before anything is built.
    void ChargeDocument(const Json& document) {
        // Only the text size is filled in here; objects and components are charged one by one as
        // they are reached.
        BuildSize text;
        text.dataBytes = TextBytes(document);
        Charge(text, false);
    }

    // Calls itself through BuildChildren. Charge refuses an object below the depth limit before
    // its children are visited, which also bounds this recursion.
    SceneObject* BuildObject(const Json& o, SceneObject* parent) {
        if (!o.is_object())
            _ctx.Fail("expected an object description");
        // Must come before the key check, since kObjectKeys would refuse "prefab" as unknown.
        if (o.contains("prefab"))
            return BuildInstance(o, parent);
        CheckKeys(o, kObjectKeys);
        Charge({.objects = 1, .depth = 1}, false);
        const std::string name = o.contains("name") ? GetString(o, "name") : std::string("Object");
        SceneObject* obj = _world.CreateBuildingObject(name, parent, _sceneId);
        // Only parentless objects are listed, because the loaders finish or destroy whole trees by
        // their roots. Listing the object right after its creation lets the cleanup find it if any
        // later step fails.
        if (!parent)
            _roots.push_back(obj);
        RegisterId(o, obj);
        ApplyCommon(o, *obj);
        if (o.contains("rect")) {
            LoadContext::Scope s(_ctx, "rect");
            ApplyRect(o.at("rect"), obj->EnsureRect());
        }
        if (o.contains("components")) {
            LoadContext::Scope s(_ctx, "components");
            const Json& comps = o.at("components");
            if (!comps.is_array())
                _ctx.Fail("expected a list of components");
            for (size_t i = 0; i < comps.size(); ++i) {
                LoadContext::Scope si(_ctx, "[" + std::to_string(i) + "]");
                BuildComponent(comps[i], *obj);
            }
        }
        BuildChildren(o, obj);
        return obj;
    }

private:
    // Counts what is about to be built (one object, one component, a copy of a prefab) against the limits,
    // failing at the current place before anything of it exists.
    void Charge(const BuildSize& add, bool copy) {
        // Every limit is checked before any total changes. `copy` only alters the wording, telling
        // the reader that the excess may come from templates and not from the file's own text.
        const std::string copies = copy ? " (prefab copies included)" : "";
        // Depth is a position, not a sum: a template 3 levels deep placed under 2 levels of
        // objects reaches 2 + 3 = 5.
        if (_depth + add.depth > limits::kHierarchyDepth)
            _ctx.Fail("objects nested deeper than " + std::to_string(limits::kHierarchyDepth) + " levels" +
                      copies);
        if (_size.objects + add.objects > limits::kObjects)
            _ctx.Fail("more than " + std::to_string(limits::kObjects) + " objects in one file" + copies);
        if (_size.components + add.components > limits::kComponents)
            _ctx.Fail("more than " + std::to_string(limits::kComponents) + " components in one file" +
                      copies);
        if (_size.dataBytes + add.dataBytes > limits::kDataBytes)
            _ctx.Fail("more than " + limits::Bytes(limits::kDataBytes) + " of data in one file" + copies);
        _size.objects += add.objects;
        _size.components += add.components;
        _size.dataBytes += add.dataBytes;
        // Keeps the deepest level reached, while the other totals add up. For a template, whose
        // root is built at _depth 0, this ends as the height of its tree.
        _size.depth = std::max(_size.depth, _depth + add.depth);
    }

    // A misspelt key fails the load instead of being ignored. The scope puts the offending key
    // into the reported place.
    void CheckKeys(const Json& o, const std::unordered_set<std::string>& allowed) {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!allowed.count(it.key())) {
                LoadContext::Scope s(_ctx, it.key());
                _ctx.Fail("unknown key \"" + it.key() + "\"");
            }
    }

    // The key must be present: at() throws the JSON library's own exception otherwise, without the
    // file and place. Callers test contains() first.
    std::string GetString(const Json& o, const char* key) {
        LoadContext::Scope s(_ctx, key);
        std::string out;
        FieldCodec<std::string>::Load(out, o.at(key), _ctx);
        return out;
    }

    // Objects and components share one table, so a component cannot reuse an object's id. Ids
    // inside a template belong to the template's own load; of a copied tree, only the instance's
    // root can get an id in this file.
    void RegisterId(const Json& o, Object* target) {
        if (!o.contains("id"))
            return;
        const std::string id = GetString(o, "id");
        if (_ids.count(id)) {
            // GetString has already closed its own scope, so the key is entered again for the
            // error's place.
            LoadContext::Scope s(_ctx, "id");
            _ctx.Fail("the id \"" + id + "\" is used twice");
        }
        _ids[id] = Handle<Object>(target);
    }

    // Used for both new objects and template copies. An absent key leaves the present value alone,
    // so an instance that gives only "position" keeps the template's rotation and scale.
    void ApplyCommon(const Json& o, SceneObject& obj) {
        if (o.contains("name"))
            obj.SetName(GetString(o, "name"));
        if (o.contains("tag"))
            obj.SetTag(GetString(o, "tag"));
        if (o.contains("layer")) {
            LoadContext::Scope s(_ctx, "layer");
            int layer = 0;
            FieldCodec<int>::Load(layer, o.at("layer"), _ctx);
            obj.SetLayer(layer);
        }
        if (o.contains("active")) {
            LoadContext::Scope s(_ctx, "active");
            bool active = true;
            FieldCodec<bool>::Load(active, o.at("active"), _ctx);
            obj.SetActive(active);
        }
        Transform& t = obj.GetTransform();
        if (o.contains("position")) {
            LoadContext::Scope s(_ctx, "position");
            Vec3 p;
            FieldCodec<Vec3>::Load(p, o.at("position"), _ctx);
            t.SetLocalPosition(p);
        }
        if (o.contains("rotation")) {
            LoadContext::Scope s(_ctx, "rotation");
            Vec3 e;
            FieldCodec<Vec3>::Load(e, o.at("rotation"), _ctx);
            t.SetLocalEulerAngles(e);
        }
        if (o.contains("scale")) {
            LoadContext::Scope s(_ctx, "scale");
            const Json& v = o.at("scale");
            // A bare number scales all axes alike: 2 means (2, 2, 2). Anything else must load as a
            // vector.
            Vec3 sc(1.0f);
            if (v.is_number())
                sc = Vec3(detail::JsonFloat(v, _ctx));
            else
                FieldCodec<Vec3>::Load(sc, v, _ctx);
            t.SetLocalScale(sc);
        }
    }

    void ApplyRect(const Json& r, LayoutRect& rect) {
        if (!r.is_object())
            _ctx.Fail("expected a rectangle description");
        CheckKeys(r, kRectKeys);
        // A missing key keeps the rectangle's present value.
        auto vec = [&](const char* key, Vec2& out) {
            if (!r.contains(key))
                return;
            LoadContext::Scope s(_ctx, key);
            FieldCodec<Vec2>::Load(out, r.at(key), _ctx);
        };
        vec("anchorMin", rect.anchorMin);
        vec("anchorMax", rect.anchorMax);
        vec("pivot", rect.pivot);
        vec("sizeDelta", rect.sizeDelta);
        vec("anchoredPosition", rect.anchoredPosition);
    }

    // The type is checked and the component charged before it is added, so a refused component
    // never reaches the object.
    void BuildComponent(const Json& c, SceneObject& obj) {
        if (!c.is_object())
            _ctx.Fail("expected a component description");
        CheckKeys(c, kComponentKeys);
        if (!c.contains("type"))
            _ctx.Fail("a component names its \"type\"");
        const std::string typeName = GetString(c, "type");
        const TypeInfo* type = TypeRegistry::Instance().FindByName(typeName);
        // The registry also knows types that are not components; they get the same error as an
        // unknown name.
        if (!type || !type->isComponent) {
            LoadContext::Scope s(_ctx, "type");
            _ctx.Fail("unknown component type \"" + typeName + "\"");
        }
        if (type->isAbstract || !type->createObject) {
            LoadContext::Scope s(_ctx, "type");
            _ctx.Fail("the component type \"" + typeName + "\" cannot be created (abstract)");
        }
        Charge({.components = 1}, false);
        Component* comp = obj.AddComponent(*type);
        RegisterId(c, comp);
        if (c.contains("enabled")) {
            LoadContext::Scope s(_ctx, "enabled");
            bool enabled = true;
            FieldCodec<bool>::Load(enabled, c.at("enabled"), _ctx);
            comp->SetEnabled(enabled);
        }
        if (c.contains("fields")) {
            LoadContext::Scope s(_ctx, "fields");
            LoadFields(comp, *type, c.at("fields"), _ctx);
        }
    }

    void BuildChildren(const Json& o, SceneObject* obj) {
        if (!o.contains("children"))
            return;
        LoadContext::Scope s(_ctx, "children");
        const Json& children = o.at("children");
        if (!children.is_array())
            _ctx.Fail("expected a list of children");
        // Siblings share one level: while a root's children are built _depth is 1, so each is
        // charged as level 1 + 1 = 2.
        ++_depth;
        for (size_t i = 0; i < children.size(); ++i) {
            LoadContext::Scope si(_ctx, "[" + std::to_string(i) + "]");
            BuildObject(children[i], obj);
        }
        --_depth; // a failure abandons the whole file, so no guard is needed on the way out
    }

    // Copies a template, then applies the instance's own values over the copy. Overrides run
    // before the extra children are built, so an override's path can reach only objects that came
    // from the template.
    SceneObject* BuildInstance(const Json& o, SceneObject* parent) {
        CheckKeys(o, kInstanceKeys);
        const std::string prefabName = GetString(o, "prefab");
        Prefab* prefab = nullptr;
        {
            LoadContext::Scope s(_ctx, "prefab");
            try {
                prefab = dynamic_cast<Prefab*>(
                    _assets.LoadOrThrow(prefabName, &TypeRegistry::Instance().Ensure<Prefab>()));
            } catch (const DataError& e) {
                // Failing again through the context adds this file and place to the asset's own
                // message.
                _ctx.Fail(e.what());
            }
            if (!prefab || !prefab->Root())
                _ctx.Fail("no prefab named \"" + prefabName + "\"");
        }
        // Copy the template's tree as building objects of this scene, as Instantiate does.
        Charge(prefab->Size(), true);
        // The charge above covers the whole tree at once, before the copy exists: ten instances of
        // a 50-object template add 500 objects.
        SceneObject* obj = _world.CopyBuilding(*prefab->Root(), parent, _sceneId);
        if (!parent)
            _roots.push_back(obj);
        RegisterId(o, obj);
        ApplyCommon(o, *obj);
        if (o.contains("overrides")) {
            LoadContext::Scope s(_ctx, "overrides");
            const Json& list = o.at("overrides");
            if (!list.is_array())
                _ctx.Fail("expected a list of overrides");
            for (size_t i = 0; i < list.size(); ++i) {
                LoadContext::Scope si(_ctx, "[" + std::to_string(i) + "]");
                ApplyOverride(list[i], *obj);
            }
        }
        BuildChildren(o, obj);
        return obj;
    }

    // Changes fields of a component the copy already has and never adds one. Without "path" the
    // target is the instance's root.
    void ApplyOverride(const Json& ov, SceneObject& root) {
        if (!ov.is_object())
            _ctx.Fail("expected an override");
        for (auto it = ov.begin(); it != ov.end(); ++it)
            if (it.key() != "path" && it.key() != "component" && it.key() != "fields") {
                LoadContext::Scope s(_ctx, it.key());
                _ctx.Fail("unknown key \"" + it.key() + "\"");
            }
        SceneObject* target = &root;
        if (ov.contains("path")) {
            const std::string path = GetString(ov, "path");
            Transform* t = root.GetTransform().Find(path);
            if (!t) {
                LoadContext::Scope s(_ctx, "path");
                _ctx.Fail("the prefab has no child \"" + path + "\"");
            }
            target = &t->Owner();
        }
        if (!ov.contains("component"))
            _ctx.Fail("an override names its \"component\"");
        const std::string typeName = GetString(ov, "component");
        const TypeInfo* type = TypeRegistry::Instance().FindByName(typeName);
        // An unknown type name and a missing component end in the same error.
        Component* comp = type ? target->GetComponent(*type) : nullptr;
        if (!comp) {
            LoadContext::Scope s(_ctx, "component");
            _ctx.Fail("\"" + target->Name() + "\" has no component \"" + typeName + "\"");
        }
        if (ov.contains("fields")) {
            LoadContext::Scope s(_ctx, "fields");
            // Uses the class of the component actually found, not the one named, so if the lookup
            // gives a derived class its own fields are accepted too.
            LoadFields(comp, *comp->Type(), ov.at("fields"), _ctx);
        }
    }

    World& _world;
    Assets& _assets;
    int _sceneId;
    LoadContext _ctx;
    // Filled during the build and read through resolveId.
    std::unordered_map<std::string, Handle<Object>> _ids;
    std::vector<SceneObject*> _roots;
    // Running totals for the whole file, template copies included.
    BuildSize _size;
    int _depth = 0; // levels of objects above the one being built
};

} // namespace

std::vector<SceneObject*> SceneLoader::LoadScene(const Json& document, const std::string& file, int sceneId,
                                                 bool activate) {
    Builder b(_world, _assets, file, sceneId);
    try {
        // Runs first, so an oversized document is refused before any object is made; it accepts
        // any kind of JSON value, so the object check can follow.
        b.ChargeDocument(document);
        if (!document.is_object())
            b.Ctx().Fail("expected a JSON object with \"objects\"");
        for (auto it = document.begin(); it != document.end(); ++it)
            if (it.key() != "objects") {
                LoadContext::Scope s(b.Ctx(), it.key());
                b.Ctx().Fail("unknown key \"" + it.key() + "\"");
            }
        // A document without "objects" is valid and gives an empty list.
        if (document.contains("objects")) {
            LoadContext::Scope s(b.Ctx(), "objects");
            const Json& objects = document.at("objects");
            if (!objects.is_array())
                b.Ctx().Fail("expected a list of objects");
            for (size_t i = 0; i < objects.size(); ++i) {
                LoadContext::Scope si(b.Ctx(), "[" + std::to_string(i) + "]");
                b.BuildObject(objects[i], nullptr);
            }
        }
        // Has to wait for the last object, so that the first object in the list can name one that
        // comes later. It stays inside the try so that a failing fixup also removes the tree.
        b.Ctx().RunFixups();
    } catch (...) {
        // Nothing of a broken file stays behind; nothing of it was created yet.
        for (SceneObject* r : b.Roots())
            _world.DestroyImmediate(r);
        throw;
    }
    // Without `activate` the roots are returned still in the building state, and finishing them is
    // left to the caller.
    if (activate)
        _world.FinishBuilding(b.Roots());
    return b.Roots();
}

SceneObject* SceneLoader::LoadPrefab(const Json& document, const std::string& file, BuildSize* size) {
    Builder b(_world, _assets, file, kAssetScene);
    SceneObject* root = nullptr;
    try {
        b.ChargeDocument(document);
        LoadContext::Scope s(b.Ctx(), "prefab");
        const Json& o = document.at("prefab");
        // Only the template's root is barred from being an instance; its descendants may be
        // instances, and their copies count towards this template's size.
        if (o.is_object() && o.contains("prefab"))
            b.Ctx().Fail("a template cannot itself be an instance of another template");
        root = b.BuildObject(o, nullptr);
        b.Ctx().RunFixups();
    } catch (...) {
        for (SceneObject* r : b.Roots())
            _world.DestroyImmediate(r);
        throw;
    }
    _world.FinishBuilding(b.Roots()); // dormant: marks the tree built, runs nothing
    // Written only on success, with the totals of the whole tree, so that each later copy can be
    // charged without walking it again.
    if (size)
        *size = b.Size();
    return root;
}

} // namespace engine
