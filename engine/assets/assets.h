#pragma once
// Assets by name: settings assets, object templates (prefabs) and the other data files under the assets
// folder. A loaded asset is kept for the run, so every load of one name gives the same object.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/current.h"
#include "engine/core/type_registry.h"

namespace engine {

class SceneObject;
class World;

// A file that could not be read at all (missing, permission denied, not a regular file, a refused link),
// as opposed to one read and found wrong. The message is the reason alone.
class UnreadableFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Base of every asset object: settings assets, prefabs, animation controllers, meshes...
class Asset : public Object {
public:
    const std::string& AssetName() const { return _name; }
    // Reads the asset from its JSON document; the default applies the "fields" object to the stored fields.
    virtual void Read(const Json& document, LoadContext& ctx);
};

// What a scene or prefab file builds, prefab copies included, as its load counts it against the limits of
// engine/core/data_limits.h. A prefab keeps its own, so that each of its instances counts a whole copy.
struct BuildSize {
    std::size_t objects = 0;
    std::size_t components = 0;
    std::size_t dataBytes = 0; // the JSON text the objects come from, without spaces
    int depth = 0;             // levels of objects; a lone object is 1
};

// An object template: a dormant object tree that copies are made from.
class Prefab final : public Asset {
public:
    SceneObject* Root() const;
    void SetRoot(SceneObject* root, const BuildSize& size = {});
    const BuildSize& Size() const { return _size; }

private:
    Handle<SceneObject> _root;
    BuildSize _size;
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
    // The file that holds the asset `name`, or empty. Each folder is listed once, at its first look-up, and
    // a name is looked for in the listings first, so that finding an asset tries no file that is not there
    // (a failed look at a file is what costs most where the files are a script's, in the browser); a name
    // the listings lack is looked for on the disk as before, so a file added during the run is found too.
    std::filesystem::path Locate(const std::string& name) const;

    // A loader for files of one extension (".obj", ".png", ".ttf"), for assets that are not JSON.
    using FileLoader = std::function<std::unique_ptr<Asset>(const std::filesystem::path& file)>;
    void RegisterFileLoader(const std::string& extension, FileLoader loader);
    // Builds the object tree of a prefab file's document (its root, its size); the scene manager gives it,
    // as prefabs are read as scenes are.
    using PrefabReader =
        std::function<SceneObject*(const Json& doc, const std::string& file, BuildSize* size)>;
    void SetPrefabReader(PrefabReader reader) { _prefabReader = std::move(reader); }
    // The folders searched, in order, relative to the root.
    void AddSearchFolder(const std::string& folder) { _folders.push_back(folder); }

    // Reads a JSON file; throws DataError naming the file and the line on malformed text, and on a file
    // larger than limits::kFileBytes or nested deeper than limits::kJsonDepth.
    static Json ReadJsonFile(const std::filesystem::path& file);
    // Parses JSON text from `source` with the same checks.
    static Json ParseJson(const std::string& text, const std::string& source);
    // The whole of a data file; throws DataError when it cannot be read or is larger than limits::kFileBytes.
    static std::string ReadDataFile(const std::filesystem::path& file);
    // The same read, its failure a std::runtime_error without the file's name ("cannot be read (Permission
    // denied)", "larger than 16 MiB"), for readers that name the file their own way; an UnreadableFile when
    // nothing could be read. Only a regular file is read: a pipe or a device is refused at once, never waited
    // on. With `followLinks` false a symbolic link is refused too.
    static std::string ReadWithinLimit(const std::filesystem::path& file, bool followLinks = true);

    size_t LoadedCount() const { return _loaded.size(); }
    // The names of the assets loaded so far, in no order.
    std::vector<std::string> LoadedNames() const {
        std::vector<std::string> names;
        for (const auto& entry : _loaded)
            names.push_back(entry.first);
        return names;
    }

private:
    std::unique_ptr<Asset> LoadFile(const std::filesystem::path& file, const std::string& name);
    // The candidate files of `name` in one folder, in the order they are tried.
    std::vector<std::filesystem::path> Candidates(const std::filesystem::path& base) const;
    // The regular files under `folder`, as paths from it ('/' between the parts), listed once.
    const std::unordered_set<std::string>& Listing(const std::string& folder) const;
    std::filesystem::path _root;
    std::vector<std::string> _folders;
    std::unordered_map<std::string, std::unique_ptr<Asset>> _loaded;
    std::unordered_map<std::string, FileLoader> _fileLoaders;
    PrefabReader _prefabReader;
    // The assets being loaded, outermost first: one that comes back includes itself.
    struct Loading {
        std::string name;
        bool prefab = false;
    };
    std::vector<Loading> _loading;
    mutable std::unordered_map<std::string, std::unordered_set<std::string>> _listings;
    CurrentScope<Assets> _current{*this};
};

} // namespace engine
