// Scenes: built by C++ builder functions registered under their names, with build
// indices in registration order.
//
// Usage:
//   rw::SceneManager::Reserve("Splash");                           // index 0, no builder yet
//   rw::SceneManager::Register("Splash", [](rw::Scene s) { ...create objects... });
//   rw::SceneManager::LoadScene("MainMenu");                       // single mode
//   auto op = rw::SceneManager::LoadSceneAsync("GameCanvas", rw::LoadSceneMode::Additive);
//   op->allowSceneActivation = false;  ...  op->progress() reaches 0.9 and waits
//
// Contract:
// - Loads and unloads are requests; they are carried out at the end of the frame
//   (after deferred destruction), so nothing changes under a traversal. Outside a
//   frame they are carried out at once, unless asked for from a lifecycle callback or
//   a scene or prefab build: then as soon as the outermost of those returns.
// - Single mode unloads every loaded scene (destroying its objects) except the one
//   that keeps objects marked DontDestroyOnLoad, then loads the new one and makes it
//   the active scene. Additive mode adds one scene; the active scene stays.
// - A load builds all objects of the scene first, then wakes them in execution
//   order (Awake, OnEnable). Start follows in the next frame.
// - An asynchronous load builds at the end of the frame it was asked in (progress
//   0.9), and activates at a later frame's end once allowSceneActivation is true
//   (progress 1, isDone, completed fires). A synchronous load does both at once.
// - The first scene loaded becomes active. activeSceneChanged fires (old, new) on
//   every change; sceneLoaded after activation; sceneUnloaded after unload.
// - Loading an unregistered name or index logs an error and returns null.
// - A reserved name keeps its build index without a builder (the game's scenes that
//   have no content yet). Loading it logs an error naming the scene, returns null and
//   changes nothing: the current scene stays.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Callback.h"

namespace rw {

class GameObject;
struct SceneData;

enum class LoadSceneMode { Single, Additive };

// A value handle to a loaded (or loading) scene; invalid when default or unloaded.
class Scene {
public:
    Scene() = default;
    explicit Scene(int handle) : m_handle(handle) {}
    bool IsValid() const;
    bool isLoaded() const;
    std::string name() const;
    int buildIndex() const;
    int handle() const { return m_handle; }
    std::vector<GameObject*> GetRootGameObjects() const;
    int rootCount() const;
    bool operator==(const Scene&) const = default;

private:
    int m_handle = 0;
};

class AsyncOperation {
public:
    float progress() const { return m_progress; }
    bool isDone() const { return m_done; }
    bool allowSceneActivation = true;
    Callback<AsyncOperation&> completed;

private:
    friend class Runtime;
    float m_progress = 0.0f;
    bool m_done = false;
};

namespace SceneManager {
using Builder = std::function<void(Scene)>;

// Registers a builder; returns its build index (registration order). Registering a
// name again replaces the builder and keeps the index (a reserved name gets its
// builder this way).
int Register(std::string_view name, Builder builder);
// Takes the next build index for a name without a builder; returns the index. A name
// already registered keeps its index and builder.
int Reserve(std::string_view name);
// True when the build index (or name) has a builder, i.e. it can be loaded.
bool HasBuilder(int buildIndex);
bool HasBuilder(std::string_view name);
int sceneCountInBuildSettings();
std::string GetSceneNameByBuildIndex(int buildIndex);
int GetBuildIndexByName(std::string_view name);

void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene scene);
std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);

Scene GetActiveScene();
bool SetActiveScene(Scene scene);
Scene GetSceneByName(std::string_view name);
int sceneCount();              // loaded scenes (the survivors' scene not counted)
Scene GetSceneAt(int index);

Callback<Scene, Scene>& activeSceneChanged();
Callback<Scene, LoadSceneMode>& sceneLoaded();
Callback<Scene>& sceneUnloaded();
} // namespace SceneManager

} // namespace rw
