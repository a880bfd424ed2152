/*
 * Turns asset names into loaded objects, keeping each finished one under its name so that a later
 * request gets the same pointer. A request looks for a file in the search folders, then builds the
 * asset by a loader chosen by extension, by the prefab reader, or by a registered type filled from
 * JSON. Building can ask for further assets through the same path, so a stack of the names in
 * progress is kept to catch cycles and excessive nesting. File loaders and the prefab reader have
 * to be registered before a name that needs them is requested.
 */
#include "engine/assets/assets.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/json_reader.h"
#include "engine/core/data_limits.h"
#include "engine/core/scene_object.h"
#include "engine/diag/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Asset names are plain names or relative paths inside the assets folder; nothing may climb out of it.
bool SafeName(const std::string& name) {
    // The length is in bytes. The loop below compares whole path parts, so "a..b" passes while
    // "a/../b" is refused.
    if (name.empty() || name.size() > 200)
        return false;
    const fs::path p(name);
    if (p.is_absolute())
        return false;
    for (const auto& part : p)
        if (part == "..")
            return false;
    return name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}
} // namespace

void Asset::Read(const Json& document, LoadContext& ctx) {
    const TypeInfo* type = Type();
    // Relies on Fail not returning, since the type is dereferenced below.
    if (!type)
        ctx.Fail("the asset type is not registered");
    if (document.contains("fields")) {
        LoadContext::Scope s(ctx, "fields");
        LoadFields(this, *type, document.at("fields"), ctx);
    }
}

SceneObject* Prefab::Root() const {
    return _root.Get();
}

void Prefab::SetRoot(SceneObject* root, const BuildSize& size) {
    _root = Handle<SceneObject>(root);
    _size = size;
}

Assets::Assets(fs::path root) : _root(std::move(root)) {
    // The order is the priority: a name listed in two folders resolves to the earlier one.
    _folders = {"resources", "prefabs", "anim", "meshes", "materials", "sprites", "fonts", "sounds"};
}

Assets::~Assets() {}

Assets& Assets::Current() {
    return CurrentScope<Assets>::Get("no asset database exists");
}

void Assets::RegisterFileLoader(const std::string& extension, FileLoader loader) {
    // The extension includes its dot, as path::extension() gives it, and case matters. Registering
    // one again replaces its loader.
    _fileLoaders[extension] = std::move(loader);
}

std::string Assets::ReadWithinLimit(const fs::path& file, bool followLinks) {
    // Opened without waiting: a pipe with no writer would hold the program forever.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        // With O_NOFOLLOW, ELOOP means the last part of the path is a link. When links are
        // followed it means too many links in the path, so that case falls through to the general
        // message.
        if (errno == ELOOP && !followLinks)
            throw UnreadableFile("is a symbolic link, not followed");
        throw UnreadableFile(std::string("cannot be read (") + std::strerror(errno) + ")");
    }
    // Closes the descriptor on every way out, the throws below included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks about the open descriptor rather than the path, so the file checked is the file read
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0)
        throw UnreadableFile(std::string("cannot be read (") + std::strerror(errno) + ")");
    if (!S_ISREG(st.st_mode))
        throw UnreadableFile("is not a regular file");
    // Read in pieces, never past the limit: the size a file system reports may be missing or wrong.
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw UnreadableFile(std::string("cannot be read (") + std::strerror(errno) + ")");
        if (n == 0)
            return text;
        text.append(buffer, static_cast<size_t>(n));
        // Checked after each piece, so the text can pass the limit by at most one buffer before
        // this throws; a file of exactly the limit is accepted. The error is not an
        // UnreadableFile, because the file could be read.
        if (text.size() > limits::kFileBytes)
            throw std::runtime_error("larger than " + limits::Bytes(limits::kFileBytes));
    }
}

std::string Assets::ReadDataFile(const fs::path& file) {
    try {
        return ReadWithinLimit(file);
    } catch (const std::runtime_error& e) {
        // Catches both kinds of failure, as UnreadableFile is itself a std::runtime_error, and
        // puts the file's name in front.
        throw DataError(file.string() + ": " + e.what());
    }
}

Json Assets::ReadJsonFile(const fs::path& file) {
    return ParseJson(ReadDataFile(file), file.string());
}

Json Assets::ParseJson(const std::string& text, const std::string& source) {
    // The parser itself keeps its own stack, but copying, printing and comparing documents recurse, and so
    // do the loaders that walk them: bound the nesting before parsing.
    int depth = 0;
    bool inString = false, escaped = false;
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Exactly kJsonDepth levels pass; the next opening bracket throws. Columns count bytes
            // from 1: after a line break at index 4, lineStart is 5, and a bracket at index 7 is
            // in column 3.
            if (++depth > limits::kJsonDepth)
                throw DataError(source + ": line " + std::to_string(line) + ", column " +
                                std::to_string(i - lineStart + 1) +
                                ": lists and objects nested deeper than " +
                                std::to_string(limits::kJsonDepth) + " levels");
        } else if (c == ']' || c == '}') {
            --depth;
        } else if (c == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    try {
        return ReadJsonText(text);
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors, and numbers too large for any number type.
        throw DataError(source + ": malformed JSON: " + e.what());
    }
}

std::vector<fs::path> Assets::Candidates(const fs::path& base) const {
    std::vector<fs::path> files;
    fs::path json = base;
    // Appends rather than replaces an extension, so "hero.v2" gives "hero.v2.json".
    json += ".json";
    files.push_back(json);
    // The map is unordered, so when two files differ only in a registered extension, which one is
    // tried first is unspecified.
    for (const auto& entry : _fileLoaders) {
        fs::path other = base;
        other += entry.first;
        files.push_back(other);
    }
    // A name may already carry its extension: with ".png" registered, "hero.png" is also tried as
    // it stands, after the longer forms.
    if (_fileLoaders.count(base.extension().string()))
        files.push_back(base);
    return files;
}

const std::unordered_set<std::string>& Assets::Listing(const std::string& folder) const {
    // The entry is made before the folder is read, so a missing or unreadable folder is remembered
    // as an empty listing and not walked again.
    auto [it, added] = _listings.try_emplace(folder);
    if (!added)
        return it->second;
    const fs::path dir = _root / folder;
    std::error_code ec;
    // An error ends the walk and keeps what was found so far. Linked directories are not entered;
    // files below them are left to the disk check in Locate.
    for (fs::recursive_directory_iterator entry(dir, fs::directory_options::skip_permission_denied, ec), end;
         !ec && entry != end; entry.increment(ec))
        if (std::error_code typeError; entry->is_regular_file(typeError))
            it->second.insert(entry->path().lexically_relative(dir).generic_string());
    return it->second;
}

fs::path Assets::Locate(const std::string& name) const {
    if (!SafeName(name))
        return {};
    // All listings are consulted before the disk, so a listed file in a later folder wins over a
    // file added since to an earlier one.
    for (const auto& folder : _folders) {
        const std::unordered_set<std::string>& listed = Listing(folder);
        for (const fs::path& file : Candidates(fs::path(name)))
            if (listed.count(file.generic_string()))
                return _root / folder / file;
    }
    std::error_code ec;
    for (const auto& folder : _folders)
        for (const fs::path& file : Candidates(_root / folder / name))
            if (fs::is_regular_file(file, ec))
                return file;
    return {};
}

std::unique_ptr<Asset> Assets::LoadFile(const fs::path& file, const std::string& name) {
    const std::string ext = file.extension().string();
    if (ext != ".json") {
        auto it = _fileLoaders.find(ext);
        if (it == _fileLoaders.end())
            throw DataError(file.string() + ": no loader for this kind of file");
        std::unique_ptr<Asset> a = it->second(file);
        // A null result passes through; LoadOrThrow turns it into an error.
        if (a)
            a->_name = name;
        return a;
    }
    const Json doc = ReadJsonFile(file);
    if (!doc.is_object())
        throw DataError(file.string() + ": expected a JSON object");
    if (doc.contains("prefab")) {
        // Needs the entry LoadOrThrow has just pushed. It is set before the reader runs, so that a
        // cycle met while reading is worded as a prefab's.
        _loading.back().prefab = true;
        if (!_prefabReader)
            throw DataError(file.string() + ": a prefab is read only with a scene manager");
        BuildSize size;
        SceneObject* root = _prefabReader(doc, file.string(), &size);
        auto prefab = std::make_unique<Prefab>();
        prefab->_name = name;
        prefab->SetRoot(root, size);
        return prefab;
    }
    LoadContext ctx;
    ctx.file = file.string();
    ctx.maxStringBytes = limits::kStringBytes;
    ctx.maxListLength = limits::kListLength;
    // References re-enter LoadOrThrow while this file is still on the loading stack. A failure
    // inside is raised again through this document's context. The capture of ctx by reference
    // holds because ctx lives until this call ends.
    ctx.resolveAsset = [this, &ctx](const std::string& n, const TypeInfo& t) -> Object* {
        try {
            return LoadOrThrow(n, &t);
        } catch (const DataError& e) {
            ctx.Fail(e.what());
        }
    };
    if (!doc.contains("type") || !doc.at("type").is_string())
        ctx.Fail("an asset file names its \"type\" (or holds a \"prefab\")");
    const std::string typeName = doc.at("type").get<std::string>();
    const TypeInfo* type = TypeRegistry::Instance().FindByName(typeName);
    // The isAsset test is what justifies the static_cast to Asset below.
    if (!type || !type->isAsset || !type->createObject) {
        LoadContext::Scope s(ctx, "type");
        ctx.Fail("\"" + typeName + "\" is not an asset type");
    }
    std::unique_ptr<Object> made = type->createObject();
    std::unique_ptr<Asset> asset(static_cast<Asset*>(made.release()));
    asset->_name = name;
    asset->Read(doc, ctx);
    // Runs after the whole document is read and before the asset is cached, so an exception here
    // leaves nothing under the name.
    ctx.RunFixups();
    return asset;
}

Object* Assets::LoadOrThrow(const std::string& name, const TypeInfo* wanted) {
    // The key is the name as requested, not the file: "hero" and "hero.png" can lead to one file
    // yet give two objects.
    auto cached = _loaded.find(name);
    Asset* a = nullptr;
    if (cached != _loaded.end()) {
        a = cached->second.get();
    } else {
        const fs::path file = Locate(name);
        if (file.empty())
            throw DataError("no asset named \"" + name + "\" under " + _root.string());
        // An asset that is still loading further out has been asked for again: it includes itself.
        auto chain = [&](size_t from) {
            std::string out;
            for (size_t i = from; i < _loading.size(); ++i)
                out += _loading[i].name + " -> ";
            return out + name;
        };
        for (size_t i = 0; i < _loading.size(); ++i)
            if (_loading[i].name == name)
                throw DataError(std::string(_loading[i].prefab ? "a prefab that includes itself: "
                                                               : "an asset that refers to itself: ") +
                                chain(i));
        // Up to kAssetNesting assets may be in progress at once; one more is refused, with the
        // whole chain in the message.
        if (_loading.size() >= static_cast<size_t>(limits::kAssetNesting))
            throw DataError("assets loaded inside each other more than " +
                            std::to_string(limits::kAssetNesting) + " deep: " + chain(0));
        _loading.push_back({name, false});
        // Takes the name off the stack on success and on exceptions alike; a name left behind
        // would make the next request for it look like a cycle.
        struct Pop {
            std::vector<Loading>& loading;
            ~Pop() { loading.pop_back(); }
        } pop{_loading};
        std::unique_ptr<Asset> loaded = LoadFile(file, name);
        if (!loaded)
            throw DataError(file.string() + ": the asset could not be read");
        a = loaded.get();
        // Cached only once complete, so a failed load is tried afresh next time. The raw pointer
        // stays valid because the move transfers ownership without moving the object.
        _loaded[name] = std::move(loaded);
    }
    // Checked for cached assets too, and after caching: a request for the wrong type throws, but
    // the asset stays loaded for a later request of the right type.
    if (wanted && (!a->Type() || !a->Type()->IsA(*wanted)))
        throw DataError("asset \"" + name + "\" is a " + (a->Type() ? a->Type()->shortName : "?") +
                        ", not a " + wanted->shortName);
    return a;
}

Object* Assets::Load(const std::string& name, const TypeInfo* wanted) {
    // A missing or unacceptable name gives null without a log entry, whereas a file that exists
    // but fails is logged below.
    if (!_loaded.count(name) && Locate(name).empty()) // a cached asset needs no look at the disk
        return nullptr;
    try {
        // Only DataError becomes null; other exceptions reach the caller.
        return LoadOrThrow(name, wanted);
    } catch (const DataError& e) {
        Log::Error(e.what());
        return nullptr;
    }
}

} // namespace engine
