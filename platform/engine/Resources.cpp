// Resource lookup: registrations in code first, then files under the asset roots.
#include "engine/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <stb/stb_image.h>

#include "engine/Log.h"
#include "engine/UntrustedInput.h"

namespace rw {
namespace {

// Turns a path and a requested type into a shared object and remembers the outcome. LoadWith tries
// the registrations, then the cache, then a type-specific reader; for textures and JSON that
// reader gets its bytes from ReadAsset and decodes them. Success ends in Remember and failure in
// Fail. Everything works on one static state object without a lock, so calls must not overlap
// across threads. Objects are keyed by type and path together, so a texture and a JSON asset can
// share a path, while the failure set is keyed by path alone.
struct Key {
    std::type_index type;
    std::string path;
    bool operator<(const Key& o) const {
        return type != o.type ? type < o.type : path < o.path;
    }
};

// Registered and cached objects sit in separate maps, so emptying the cache cannot drop a
// registration. A shared_ptr<void> still destroys the right type, because the deleter travels with
// the pointer.
struct ResourceState {
    std::map<Key, std::shared_ptr<void>> registered;
    std::map<Key, std::shared_ptr<void>> cache;
    std::set<std::string, std::less<>> failed;
    std::vector<std::filesystem::path> roots;
    // Tells a list that was set to empty from one not computed yet: after SetAssetRoots({}) the
    // defaults do not come back.
    bool rootsSet = false;
    std::function<void(const ShaderVariantCollection&)> warmUpHook;
};

ResourceState& State() {
    static ResourceState s;
    return s;
}

// Empty when the link to the running binary cannot be read; DefaultRoots then leaves out both
// roots derived from it.
std::filesystem::path ExecutableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

// The order is the search priority. For a binary in /opt/x/bin: RW_ASSETS if set and not empty,
// /opt/x/bin/assets, /opt/x/share/rinseworks/assets, then the compiled-in directory. Whether they
// exist is not checked here.
std::vector<std::filesystem::path> DefaultRoots() {
    std::vector<std::filesystem::path> roots;
    if (const char* env = std::getenv("RW_ASSETS"); env && *env) roots.emplace_back(env);
    auto exeDir = ExecutableDir();
    if (!exeDir.empty()) {
        roots.push_back(exeDir / "assets");
        roots.push_back(exeDir.parent_path() / "share" / "rinseworks" / "assets");
    }
    roots.emplace_back(RW_SOURCE_ASSETS_DIR);
    return roots;
}

// The cast back from void is valid only because T is part of the key, so whatever is stored under
// it must have been a shared_ptr<T>. A stored null looks the same as no entry.
template <class T> std::shared_ptr<T> Lookup(std::map<Key, std::shared_ptr<void>>& m, std::string_view path) {
    auto it = m.find(Key{typeid(T), std::string(path)});
    return it == m.end() ? nullptr : std::static_pointer_cast<T>(it->second);
}

template <class T> void Remember(std::string_view path, std::shared_ptr<T> value) {
    ResourceState& s = State();
    s.cache[Key{typeid(T), std::string(path)}] = value;
    // The mark may stem from a load of another type under this path, since the set ignores types.
    if (auto it = s.failed.find(path); it != s.failed.end()) s.failed.erase(it);
}

// One warning per failed load: the path, why (when a file was found) and the roots.
void Fail(std::string_view path, std::string_view what, const std::string& why) {
    ResourceState& s = State();
    s.failed.emplace(path);
    std::ostringstream roots;
    for (const auto& r : Resources::AssetRoots()) roots << ' ' << untrusted::PathForLog(r);
    Log::Warning("Resources: cannot load " + std::string(what) + " \"" + std::string(path) + "\"" +
                 (why.empty() ? std::string() : ": " + why) + " (searched:" + roots.str() + ")");
}

// Far above any asset the game ships; a foreign huge file is not read whole.
constexpr std::size_t kMaxJsonAssetBytes = 16u << 20;
// The limit also keeps the byte count (67,108,864) within the int that the stb calls take.
constexpr std::size_t kMaxTextureFileBytes = 64u << 20;
// Decoded size bound: a small file must not claim a picture that fills memory.
constexpr long long kMaxTexturePixels = 8192LL * 8192LL;

// The first regular file <root>/<relative>, read whole without blocking. Entries of
// another kind (a pipe, a device, a directory) are skipped and named in `why`, as is a
// file that is too large or unreadable (which ends the search: it is the asset).
std::optional<untrusted::FileRead> ReadAsset(const std::string& relative, std::size_t maxBytes, std::string& why,
                                             std::filesystem::path* found = nullptr) {
    for (const auto& root : Resources::AssetRoots()) {
        const std::filesystem::path candidate = root / relative;
        untrusted::FileRead read = untrusted::ReadRegularFile(candidate, maxBytes);
        switch (read.status) {
        case untrusted::FileStatus::Ok:
            if (found) *found = candidate;
            return read;
        case untrusted::FileStatus::Missing: continue;
        case untrusted::FileStatus::NotRegular:
            // A later root may still supply the file; this note then goes unused, as LoadWith
            // reports `why` only on failure.
            why += (why.empty() ? "" : "; ") + untrusted::PathForLog(candidate) + " is " + read.what + ", not a file";
            continue;
        case untrusted::FileStatus::TooLarge:
        case untrusted::FileStatus::IoError:
            why += (why.empty() ? "" : "; ") + untrusted::PathForLog(candidate) + " is " +
                   (read.status == untrusted::FileStatus::TooLarge ? read.what : "unreadable (" + read.what + ")");
            // Going on would let a copy in a lower-priority root silently stand in for this one.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Common path of every typed load: registered, cached, or read by `read(why)`.
template <class T, class Read> std::shared_ptr<T> LoadWith(std::string_view path, const char* what, Read read) {
    ResourceState& s = State();
    // Checked before the cache, so a registration takes effect even for a path already loaded from
    // a file. The failure mark is cleared here because Register leaves it alone.
    if (auto r = Lookup<T>(s.registered, path)) {
        if (auto it = s.failed.find(path); it != s.failed.end()) s.failed.erase(it);
        return r;
    }
    if (auto c = Lookup<T>(s.cache, path)) return c;
    std::string why;
    std::shared_ptr<T> loaded = read(why);
    if (!loaded) {
        // The failure is recorded but does not block a retry: the next load searches again and, if
        // it fails, warns again.
        Fail(path, what, why);
        return nullptr;
    }
    Remember(path, loaded);
    return loaded;
}

} // namespace


// The hook runs before the flag is set, so isWarmedUp() is still false inside it on a first call.
// Without a hook the flag is set all the same.
void ShaderVariantCollection::WarmUp() {
    if (State().warmUpHook) State().warmUpHook(*this);
    m_warmedUp = true;
}

void ShaderVariantCollection::SetWarmUpHook(std::function<void(const ShaderVariantCollection&)> hook) {
    State().warmUpHook = std::move(hook);
}

namespace Resources {

template <> std::shared_ptr<Texture2D> Load<Texture2D>(std::string_view path) {
    return LoadWith<Texture2D>(path, "texture", [&](std::string& why) -> std::shared_ptr<Texture2D> {
        const std::string relative = std::string(path) + ".png";
        std::filesystem::path found;
        auto file = ReadAsset(relative, kMaxTextureFileBytes, why, &found);
        if (!file) return nullptr;
        const std::string where = untrusted::PathForLog(found);
        const auto* bytes = reinterpret_cast<const stbi_uc*>(file->text.data());
        const int size = static_cast<int>(file->text.size());
        int w = 0, h = 0, channels = 0;
        // Reads the dimensions without decoding, so the limit below applies before memory for the
        // pixels is taken.
        if (!stbi_info_from_memory(bytes, size, &w, &h, &channels)) {
            why = where + " is not an image";
            return nullptr;
        }
        // Multiplied as long long because 65536 x 65536 would overflow an int. The limit is on
        // area, not on each side: 16384 x 4096 is exactly 67,108,864 and passes.
        if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxTexturePixels) {
            why = where + " claims " + std::to_string(w) + "x" + std::to_string(h) + " pixels (more than " +
                  std::to_string(kMaxTexturePixels) + ")";
            return nullptr;
        }
        // Image rows come top first, while row 0 of a Texture2D is the bottom one. The setting is
        // global to stb_image, so it is made before each decode.
        stbi_set_flip_vertically_on_load(1);
        // The final 4 forces four bytes per pixel whatever the file holds, which the copy as
        // Color32 relies on.
        unsigned char* data = stbi_load_from_memory(bytes, size, &w, &h, &channels, 4);
        if (!data) {
            const char* reason = stbi_failure_reason();
            why = where + " cannot be decoded (" + std::string(reason ? reason : "unknown reason") + ")";
            return nullptr;
        }
        // Only the last path component becomes the name: "UI/Icons/Soap" gives "Soap".
        auto tex = std::make_shared<Texture2D>(std::filesystem::path(relative).stem().string(), w, h);
        std::copy_n(reinterpret_cast<const Color32*>(data), static_cast<size_t>(w) * h, tex->MutablePixels().begin());
        stbi_image_free(data);
        return tex;
    });
}

template <> std::shared_ptr<JsonAsset> Load<JsonAsset>(std::string_view path) {
    return LoadWith<JsonAsset>(path, "JSON asset", [&](std::string& why) -> std::shared_ptr<JsonAsset> {
        std::filesystem::path found;
        auto file = ReadAsset(std::string(path) + ".json", kMaxJsonAssetBytes, why, &found);
        if (!file) return nullptr;
        std::string parseWhy;
        auto json = untrusted::ParseOrderedJson(file->text, &parseWhy);  // nesting bounded
        // The parser signals failure with a discarded value and puts the reason in parseWhy.
        if (json.is_discarded()) {
            why = untrusted::PathForLog(found) + " is " + parseWhy;
            return nullptr;
        }
        return std::make_shared<JsonAsset>(std::string(path), std::move(file->text), std::move(json));
    });
}

// Prefabs have no file form: the reader yields null, so only a registered builder can satisfy this
// load.
template <> std::shared_ptr<Prefab> Load<Prefab>(std::string_view path) {
    return LoadWith<Prefab>(path, "prefab", [](std::string&) { return std::shared_ptr<Prefab>(); });
}

template <> std::shared_ptr<ShaderVariantCollection> Load<ShaderVariantCollection>(std::string_view path) {
    return LoadWith<ShaderVariantCollection>(path, "shader-variant collection",
                                             [](std::string&) { return std::shared_ptr<ShaderVariantCollection>(); });
}

// Replaces an earlier texture under the same path; whoever holds the old one keeps it. Registering
// null acts like having no entry, so the load falls through to cache and files.
void Register(std::string_view path, std::shared_ptr<Texture2D> texture) {
    State().registered[Key{typeid(Texture2D), std::string(path)}] = std::move(texture);
}
void Register(std::string_view path, std::shared_ptr<JsonAsset> asset) {
    State().registered[Key{typeid(JsonAsset), std::string(path)}] = std::move(asset);
}
void Register(std::string_view path, std::shared_ptr<ShaderVariantCollection> collection) {
    State().registered[Key{typeid(ShaderVariantCollection), std::string(path)}] = std::move(collection);
}
void RegisterPrefab(std::string_view path, Prefab::Builder builder) {
    State().registered[Key{typeid(Prefab), std::string(path)}] =
        std::make_shared<Prefab>(std::string(path), std::move(builder));
}

// Keys sort by type first, so entries sharing a path are not adjacent and the whole map is
// scanned.
void Unregister(std::string_view path) {
    auto& reg = State().registered;
    for (auto it = reg.begin(); it != reg.end();) {
        if (it->first.path == path) it = reg.erase(it);
        else ++it;
    }
}

bool HasFailed(std::string_view path) { return State().failed.count(path) > 0; }

// Objects held elsewhere live on, but the next load of their path builds a second, separate
// object.
void ClearCache() {
    State().cache.clear();
    State().failed.clear();
}

int UnloadUnusedAssets() {
    auto& cache = State().cache;
    int forgotten = 0;
    for (auto it = cache.begin(); it != cache.end();) {
        // A count of 1 means the cache holds the last reference.
        if (it->second.use_count() == 1) {
            it = cache.erase(it);
            ++forgotten;
        } else {
            ++it;
        }
    }
    return forgotten;
}

// The defaults are worked out on the first call and kept, so a later change to RW_ASSETS has no
// effect.
std::vector<std::filesystem::path> AssetRoots() {
    ResourceState& s = State();
    if (!s.rootsSet) {
        s.roots = DefaultRoots();
        s.rootsSet = true;
    }
    return s.roots;
}

// The cache is left as it is: assets loaded from the old roots are still returned until they are
// forgotten.
void SetAssetRoots(std::vector<std::filesystem::path> roots) {
    State().roots = std::move(roots);
    State().rootsSet = true;
}

// Unlike a typed load, `relative` must include the extension, and nothing is cached or marked as
// failed. Passing an error_code makes a candidate that cannot be queried count as absent instead
// of throwing.
std::filesystem::path FindAsset(std::string_view relative) {
    for (const auto& root : AssetRoots()) {
        std::error_code ec;
        auto candidate = root / std::string(relative);
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

} // namespace Resources
} // namespace rw
