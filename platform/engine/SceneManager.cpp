// The scene-manager facade over the current runtime.
#include "engine/SceneManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace rw {

// Turns the public scene calls into lookups and requests on the current Runtime. A Scene carries
// just an int handle that is looked up again on each query, so one kept after its scene is gone
// yields fallback values instead of touching freed data. Loading by name first resolves to a build
// index and unloading by name to a handle, then both take the same route as the other overloads.
bool Scene::IsValid() const { return m_handle != 0 && Runtime::Current().FindScene(m_handle) != nullptr; }

bool Scene::isLoaded() const {
    SceneData* s = Runtime::Current().FindScene(m_handle);
    return s && s->loaded;
}

std::string Scene::name() const {
    SceneData* s = Runtime::Current().FindScene(m_handle);
    return s ? s->name : std::string();
}

int Scene::buildIndex() const {
    SceneData* s = Runtime::Current().FindScene(m_handle);
    return s ? s->buildIndex : -1;
}

// Scans every object in the runtime, in creation order, so the cost grows with all scenes
// together. Inactive objects are included.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    SceneData* s = Runtime::Current().FindScene(m_handle);
    if (!s) return roots;
    for (GameObject* go : Runtime::Current().AllObjects())
        if (go->scene() == *this && !go->transform()->parent()) roots.push_back(go);
    return roots;
}

int Scene::rootCount() const { return static_cast<int>(GetRootGameObjects().size()); }

namespace SceneManager {

int Register(std::string_view name, Builder builder) {
    return Runtime::Current().RegisterScene(name, std::move(builder));
}
int Reserve(std::string_view name) { return Runtime::Current().ReserveScene(name); }
bool HasBuilder(int buildIndex) { return Runtime::Current().HasBuilder(buildIndex); }
bool HasBuilder(std::string_view name) {
    Runtime& rt = Runtime::Current();
    return rt.HasBuilder(rt.BuildIndexOf(name));
}
int sceneCountInBuildSettings() { return Runtime::Current().SceneCountInBuild(); }
std::string GetSceneNameByBuildIndex(int buildIndex) { return Runtime::Current().SceneNameAt(buildIndex); }
int GetBuildIndexByName(std::string_view name) { return Runtime::Current().BuildIndexOf(name); }

namespace {
// Catches only unknown names. A reserved name has an index but no builder, so it passes here and
// is left to RequestLoad.
int IndexOrLog(std::string_view name) {
    int index = Runtime::Current().BuildIndexOf(name);
    if (index < 0)
        Log::Error("Scene '" + std::string(name) +
                   "' couldn't be loaded because it has not been registered (SceneManager::Register)");
    return index;
}
} // namespace

void LoadScene(std::string_view name, LoadSceneMode mode) {
    int index = IndexOrLog(name);
    if (index >= 0) Runtime::Current().RequestLoad(index, mode, false);
}
void LoadScene(int buildIndex, LoadSceneMode mode) { Runtime::Current().RequestLoad(buildIndex, mode, false); }

std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    int index = IndexOrLog(name);
    return index >= 0 ? Runtime::Current().RequestLoad(index, mode, true) : nullptr;
}
std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    return Runtime::Current().RequestLoad(buildIndex, mode, true);
}

std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene scene) { return Runtime::Current().RequestUnload(scene.handle()); }
// Without a match the handle passed on is 0, the invalid one.
std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name) {
    return Runtime::Current().RequestUnload(GetSceneByName(name).handle());
}

Scene GetActiveScene() { return Runtime::Current().ActiveScene(); }
bool SetActiveScene(Scene scene) { return Runtime::Current().SetActiveScene(scene.handle()); }

// Does not test loaded, so a scene still waiting for activation can be returned. Among equal names
// the first in the list wins.
Scene GetSceneByName(std::string_view name) {
    for (const auto& s : Runtime::Current().Scenes())
        if (s->name == name && !s->survivors) return Scene(s->handle);
    return Scene();
}

int sceneCount() {
    int n = 0;
    for (const auto& s : Runtime::Current().Scenes())
        if (s->loaded && !s->survivors) ++n;
    return n;
}

// Skips the same scenes as sceneCount, so valid indices end at sceneCount() - 1. With A loaded, B
// not yet loaded and C loaded, index 1 gives C; a negative or too large index gives an invalid
// Scene.
Scene GetSceneAt(int index) {
    int n = 0;
    for (const auto& s : Runtime::Current().Scenes()) {
        if (!s->loaded || s->survivors) continue;
        if (n++ == index) return Scene(s->handle);
    }
    return Scene();
}

// Refers to a member of the current runtime, so handlers do not carry over to the next one and the
// reference must not outlive its runtime.
Callback<Scene, Scene>& activeSceneChanged() { return Runtime::Current().activeSceneChanged; }
Callback<Scene, LoadSceneMode>& sceneLoaded() { return Runtime::Current().sceneLoaded; }
Callback<Scene>& sceneUnloaded() { return Runtime::Current().sceneUnloaded; }

} // namespace SceneManager
} // namespace rw
