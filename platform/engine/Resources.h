// Resources loaded by path, typed: textures (PNG files), JSON data assets, builder
// "prefabs" and shader-variant collection tokens.
//
// Usage:
//   auto data = rw::Resources::Load<rw::JsonAsset>("ScriptableObjects/Inventory/InventoryData");
//   if (!data) ...                         // failed: HasFailed(path) says so too
//   rw::Resources::RegisterPrefab("Prefabs/PolicyPanel", [](rw::Transform* parent) { ... });
//   rw::GameObject* panel = rw::Resources::Load<rw::Prefab>("Prefabs/PolicyPanel")->Instantiate();
//
// Contract: a path has no extension; files are looked up under each asset root in
// order (the RW_ASSETS environment variable, "assets" beside the executable, the
// installed share/rinseworks/assets, the source tree's assets) as <path>.png for
// textures and <path>.json for JSON assets. Objects registered in code under a path
// win over files. A load returns the same shared object for the same path until
// ClearCache(). A failed load returns null, logs one warning naming the path, why
// (when a file was found) and the roots searched, and HasFailed(path) is true until a
// later load succeeds. Files are read without blocking: a pipe, device, socket or
// directory in a file's place is skipped and named in the warning. JSON nested deeper
// than untrusted::kMaxJsonDepth, files over 16 MiB (JSON) or 64 MiB (PNG) and images
// over 8192x8192 pixels are refused.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Texture2D.h"

namespace rw {

class GameObject;
class Transform;

// A JSON data asset; member order is kept as written.
class JsonAsset {
public:
    JsonAsset(std::string path, std::string text, nlohmann::ordered_json json)
        : m_path(std::move(path)), m_text(std::move(text)), m_json(std::move(json)) {}
    const std::string& path() const { return m_path; }
    const std::string& text() const { return m_text; }
    const nlohmann::ordered_json& json() const { return m_json; }

private:
    std::string m_path;
    std::string m_text;
    nlohmann::ordered_json m_json;
};

// A builder registered under a resource path; instantiating runs it and wakes the
// objects it made in execution order (like a scene load).
class Prefab {
public:
    using Builder = std::function<GameObject*(Transform* parent)>;
    Prefab(std::string path, Builder builder) : m_path(std::move(path)), m_builder(std::move(builder)) {}
    const std::string& path() const { return m_path; }
    GameObject* Instantiate(Transform* parent = nullptr) const;

private:
    std::string m_path;
    Builder m_builder;
};

// A named set of shader variants the renderer compiles ahead of play.
class ShaderVariantCollection {
public:
    explicit ShaderVariantCollection(std::string name, std::vector<std::string> variants = {})
        : m_name(std::move(name)), m_variants(std::move(variants)) {}
    const std::string& name() const { return m_name; }
    const std::vector<std::string>& variants() const { return m_variants; }
    int variantCount() const { return static_cast<int>(m_variants.size()); }
    bool isWarmedUp() const { return m_warmedUp; }
    // Compiles the variants (through the renderer's warm-up hook when one is set).
    void WarmUp();
    static void SetWarmUpHook(std::function<void(const ShaderVariantCollection&)> hook);

private:
    std::string m_name;
    std::vector<std::string> m_variants;
    bool m_warmedUp = false;
};

namespace Resources {

template <class T> std::shared_ptr<T> Load(std::string_view path);

template <> std::shared_ptr<Texture2D> Load<Texture2D>(std::string_view path);
template <> std::shared_ptr<JsonAsset> Load<JsonAsset>(std::string_view path);
template <> std::shared_ptr<Prefab> Load<Prefab>(std::string_view path);
template <> std::shared_ptr<ShaderVariantCollection> Load<ShaderVariantCollection>(std::string_view path);

void Register(std::string_view path, std::shared_ptr<Texture2D> texture);
void Register(std::string_view path, std::shared_ptr<JsonAsset> asset);
void Register(std::string_view path, std::shared_ptr<ShaderVariantCollection> collection);
void RegisterPrefab(std::string_view path, Prefab::Builder builder);
// Removes everything registered in code under `path` (any type).
void Unregister(std::string_view path);

bool HasFailed(std::string_view path);
// Forgets files loaded so far (registrations stay).
void ClearCache();
// Forgets the loaded files nobody else holds any more, so their memory goes; held ones
// and registrations stay (a later load of a forgotten path reads it again). Returns
// how many were forgotten.
int UnloadUnusedAssets();

// Where files are looked for, in order; SetAssetRoots replaces the default list.
std::vector<std::filesystem::path> AssetRoots();
void SetAssetRoots(std::vector<std::filesystem::path> roots);
// The first existing file <root>/<relative>, or empty.
std::filesystem::path FindAsset(std::string_view relative);

} // namespace Resources
} // namespace rw
