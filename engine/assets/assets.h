#pragma once
// Assets by name: settings assets, object templates (prefabs) and the other data files under the assets
// folder. A loaded asset is kept for the run, so every load of one name gives the same object.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/type_registry.h"

namespace engine {

class SceneObject;
class World;

// Base of every asset object: settings assets, prefabs, animation controllers, meshes...
class Asset : public Object {
public:
    const std::string& AssetName() const { return _name; }
    // Reads the asset from its JSON document; the default applies the "fields" object to the stored fields.
    virtual void Read(const Json& document, LoadContext& ctx);
};

// An object template: a dormant object tree that copies are made from.
class Prefab final : public Asset {
public:
    SceneObject* Root() const;
    void SetRoot(SceneObject* root);

private:
    Handle<SceneObject> _root;
};

class Assets {
public:
    explicit Assets(std::filesystem::path root);
    ~Assets();
    static Assets& Current();

    const std::filesystem::path& Root() const { return _root; }
    // The built-in resources folder, where settings assets and templates live.
    std::filesystem::path ResourcesDir() const { return _root / "resources"; }

    // Loads the asset `name` from the resources folder (and the other asset folders), as `wanted` or any
    // asset type when null. Null when there is none, or when it is of another type. Errors in a file that
    // exists are logged with the file and the place.
    Object* Load(const std::string& name, const TypeInfo* wanted = nullptr);
    template <class T>
    T* Load(const std::string& name) {
        return dynamic_cast<T*>(Load(name, &TypeRegistry::Instance().Ensure<T>()));
    }
    // Like Load, but a missing or broken asset throws DataError (for loaders that must report the place).
    Object* LoadOrThrow(const std::string& name, const TypeInfo* wanted);
    // The file that holds the asset `name`, or empty.
    std::filesystem::path Locate(const std::string& name) const;

    // A loader for files of one extension (".obj", ".png", ".ttf"), for assets that are not JSON.
    using FileLoader = std::function<std::unique_ptr<Asset>(const std::filesystem::path& file)>;
    void RegisterFileLoader(const std::string& extension, FileLoader loader);
    // The folders searched, in order, relative to the root.
    void AddSearchFolder(const std::string& folder) { _folders.push_back(folder); }

    // The whole content of a file; throws DataError naming the file when it cannot be read.
    static std::string ReadFileBytes(const std::filesystem::path& file);
    // Reads a JSON file; throws DataError naming the file and the line on malformed text.
    static Json ReadJsonFile(const std::filesystem::path& file);
    // Parses JSON text that came from `file`; throws DataError naming the file and the line when malformed.
    static Json ParseJson(const std::string& text, const std::string& file);

    size_t LoadedCount() const { return _loaded.size(); }

private:
    std::unique_ptr<Asset> LoadFile(const std::filesystem::path& file, const std::string& name);
    std::filesystem::path _root;
    std::vector<std::string> _folders;
    std::unordered_map<std::string, std::unique_ptr<Asset>> _loaded;
    std::unordered_map<std::string, FileLoader> _fileLoaders;
    Assets* _previous = nullptr;
};

} // namespace engine
