// Resource lookup: registrations in code first, then files under the asset roots.
#include "engine/Resources.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

#include "engine/Log.h"

namespace rw {
namespace {

struct Key {
    std::type_index type;
    std::string path;
    bool operator<(const Key& o) const {
        return type != o.type ? type < o.type : path < o.path;
    }
};

struct ResourceState {
    std::map<Key, std::shared_ptr<void>> registered;
    std::map<Key, std::shared_ptr<void>> cache;
    std::set<std::string, std::less<>> failed;
    std::vector<std::filesystem::path> roots;
    bool rootsSet = false;
    std::function<void(const ShaderVariantCollection&)> warmUpHook;
};

ResourceState& State() {
    static ResourceState s;
    return s;
}

std::filesystem::path ExecutableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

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

template <class T> std::shared_ptr<T> Lookup(std::map<Key, std::shared_ptr<void>>& m, std::string_view path) {
    auto it = m.find(Key{typeid(T), std::string(path)});
    return it == m.end() ? nullptr : std::static_pointer_cast<T>(it->second);
}

template <class T> void Remember(std::string_view path, std::shared_ptr<T> value) {
    ResourceState& s = State();
    s.cache[Key{typeid(T), std::string(path)}] = value;
    if (auto it = s.failed.find(path); it != s.failed.end()) s.failed.erase(it);
}

void Fail(std::string_view path, std::string_view what) {
    ResourceState& s = State();
    s.failed.emplace(path);
    std::ostringstream roots;
    for (const auto& r : Resources::AssetRoots()) roots << ' ' << r.string();
    Log::Warning("Resources: cannot load " + std::string(what) + " \"" + std::string(path) +
                 "\" (searched:" + roots.str() + ")");
}

// Common path of every typed load: registered, cached, or read by `read`.
template <class T, class Read> std::shared_ptr<T> LoadWith(std::string_view path, const char* what, Read read) {
    ResourceState& s = State();
    if (auto r = Lookup<T>(s.registered, path)) {
        if (auto it = s.failed.find(path); it != s.failed.end()) s.failed.erase(it);
        return r;
    }
    if (auto c = Lookup<T>(s.cache, path)) return c;
    std::shared_ptr<T> loaded = read();
    if (!loaded) {
        Fail(path, what);
        return nullptr;
    }
    Remember(path, loaded);
    return loaded;
}

} // namespace


void ShaderVariantCollection::WarmUp() {
    if (State().warmUpHook) State().warmUpHook(*this);
    m_warmedUp = true;
}

void ShaderVariantCollection::SetWarmUpHook(std::function<void(const ShaderVariantCollection&)> hook) {
    State().warmUpHook = std::move(hook);
}

namespace Resources {

template <> std::shared_ptr<Texture2D> Load<Texture2D>(std::string_view path) {
    return LoadWith<Texture2D>(path, "texture", [&]() -> std::shared_ptr<Texture2D> {
        auto file = FindAsset(std::string(path) + ".png");
        if (file.empty()) return nullptr;
        auto tex = Texture2D::FromFile(file);
        return tex ? std::make_shared<Texture2D>(std::move(*tex)) : nullptr;
    });
}

template <> std::shared_ptr<JsonAsset> Load<JsonAsset>(std::string_view path) {
    return LoadWith<JsonAsset>(path, "JSON asset", [&]() -> std::shared_ptr<JsonAsset> {
        auto file = FindAsset(std::string(path) + ".json");
        if (file.empty()) return nullptr;
        std::ifstream in(file, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::string text = buffer.str();
        auto json = nlohmann::ordered_json::parse(text, nullptr, false);
        if (json.is_discarded()) {
            Log::Warning("Resources: \"" + file.string() + "\" is not valid JSON");
            return nullptr;
        }
        return std::make_shared<JsonAsset>(std::string(path), std::move(text), std::move(json));
    });
}

template <> std::shared_ptr<Prefab> Load<Prefab>(std::string_view path) {
    return LoadWith<Prefab>(path, "prefab", [] { return std::shared_ptr<Prefab>(); });
}

template <> std::shared_ptr<ShaderVariantCollection> Load<ShaderVariantCollection>(std::string_view path) {
    return LoadWith<ShaderVariantCollection>(path, "shader-variant collection",
                                             [] { return std::shared_ptr<ShaderVariantCollection>(); });
}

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

void Unregister(std::string_view path) {
    auto& reg = State().registered;
    for (auto it = reg.begin(); it != reg.end();) {
        if (it->first.path == path) it = reg.erase(it);
        else ++it;
    }
}

bool HasFailed(std::string_view path) { return State().failed.count(path) > 0; }

void ClearCache() {
    State().cache.clear();
    State().failed.clear();
}

std::vector<std::filesystem::path> AssetRoots() {
    ResourceState& s = State();
    if (!s.rootsSet) {
        s.roots = DefaultRoots();
        s.rootsSet = true;
    }
    return s.roots;
}

void SetAssetRoots(std::vector<std::filesystem::path> roots) {
    State().roots = std::move(roots);
    State().rootsSet = true;
}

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
