// The runtime: owns every object, scene, routine and delayed call, steps the frame
// loop, and holds the preference store. One runtime is current at a time; tests make
// a fresh one each.
//
// Usage:
//   rw::Runtime runtime({.dataDir = dir, .seed = 7});
//   rw::SceneManager::LoadScene("Sandbox");
//   for (int i = 0; i < 300; ++i) runtime.Step(1.0f / 60.0f);
//
// Contract: see Behaviour.h for the order of one frame. Step(dt) advances time by dt
// of real time (game time by min(dt, cap) * timeScale), so tests are deterministic.
// Destroying the runtime destroys every object (OnDisable, OnDestroy), writes the
// preference store, and runs the shutdown hooks (process-wide singletons reset there).
// Steady-state frames allocate nothing.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/DeviceInfo.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "engine/Routine.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

namespace rw {

struct RuntimeOptions {
    // Where the preference store lives; empty = $XDG_DATA_HOME/rinseworks (or
    // ~/.local/share/rinseworks).
    std::filesystem::path dataDir;
    // Keep preferences in memory only (tests that do not care about files).
    bool inMemoryPrefs = false;
    // Write the preference store's end-of-frame saves on its own I/O thread (the game
    // does; tests that read the file right after a frame leave it off).
    bool backgroundPrefsWrites = false;
    uint32_t seed = 0;
    DeviceOverrides device;
};

struct SceneData {
    int handle = 0;
    std::string name;
    int buildIndex = -1;
    bool loaded = false;       // activated
    bool survivors = false;    // the DontDestroyOnLoad scene
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static Runtime* TryCurrent() { return s_current; }

    // One frame of `realDeltaSeconds` real time.
    void Step(float realDeltaSeconds);
    void StepFrames(int frames, float realDeltaSeconds);

    // Hooks for the presentation layer, called in their place in the frame.
    void SetRenderCallback(std::function<void()> render) { m_render = std::move(render); }
    void SendApplicationFocus(bool hasFocus);
    void SendApplicationPause(bool paused);
    bool HasFocus() const { return m_focused; }

    // Engine systems (audio, particles, UI layout) that step once a frame outside any
    // component. Late systems run after LateUpdate, before rendering, in the order
    // added. Returns an id for RemoveLateSystem.
    int AddLateSystem(std::function<void()> step);
    void RemoveLateSystem(int id);

    // Runs at destruction, newest first (process-wide singletons reset here).
    void AtShutdown(std::function<void()> fn) { m_shutdownHooks.push_back(std::move(fn)); }

    PreferenceStore& Prefs() { return *m_prefs; }
    RoutineScheduler& Routines() { return m_routines; }
    ObjectRegistry& Registry() { return m_registry; }
    TimeState& TimeData() { return m_time; }
    const std::filesystem::path& DataDir() const { return m_dataDir; }
    std::size_t ObjectCount() const { return m_objects.size(); }
    std::size_t UpdateListSize() const { return m_updateList.size(); }

    void RequestQuit() { m_quitRequested = true; }
    bool QuitRequested() const { return m_quitRequested; }

    // ---- used by the object model and the scene manager ----
    GameObject* CreateGameObject(std::string_view name, Transform* parent);
    void OnComponentAttached(GameObject* go, Component* c, uint32_t hooks, int order);
    void SetActive(GameObject* go, bool active);
    void SetEnabled(Behaviour* b, bool enabled);
    void Destroy(Object* object, float delay);
    void MoveToSurvivors(GameObject* go);
    void OnParentChanged(GameObject* go);
    const std::vector<GameObject*>& AllObjects() const { return m_objects; }
    InvokeId AddInvoke(Behaviour* owner, std::string_view name, float delay, float repeat, std::function<void()> fn);
    void CancelInvokes(const Behaviour* owner, std::string_view name, bool allNames, InvokeId id);
    bool IsInvoking(const Behaviour* owner, std::string_view name, bool allNames) const;

    // Scenes
    int RegisterScene(std::string_view name, SceneManager::Builder builder);
    int ReserveScene(std::string_view name);
    int SceneCountInBuild() const { return static_cast<int>(m_builders.size()); }
    std::string SceneNameAt(int buildIndex) const;
    int BuildIndexOf(std::string_view name) const;
    bool HasBuilder(int buildIndex) const;
    std::shared_ptr<AsyncOperation> RequestLoad(int buildIndex, LoadSceneMode mode, bool async);
    std::shared_ptr<AsyncOperation> RequestUnload(int handle);
    SceneData* FindScene(int handle);
    const std::vector<std::unique_ptr<SceneData>>& Scenes() const { return m_scenes; }
    Scene ActiveScene() const { return Scene(m_activeScene); }
    bool SetActiveScene(int handle);
    Callback<Scene, Scene> activeSceneChanged;
    Callback<Scene, LoadSceneMode> sceneLoaded;
    Callback<Scene> sceneUnloaded;

    // A build in progress (scene or prefab): objects made now wake at its end.
    void BeginWakeBatch();
    void EndWakeBatch();

private:
    struct SceneBuilderEntry {
        std::string name;
        SceneManager::Builder builder;
    };
    struct PendingLoad {
        int buildIndex = 0;
        LoadSceneMode mode = LoadSceneMode::Single;
        std::shared_ptr<AsyncOperation> op;
        bool async = false;
        int sceneHandle = 0;             // staged scene once built
        uint64_t builtFrame = 0;
        std::vector<Behaviour*> toWake;  // built, not yet woken
    };
    struct PendingUnload {
        int handle;
        std::shared_ptr<AsyncOperation> op;
    };
    struct Invocation {
        InvokeId id;
        Behaviour* owner;
        std::string name;
        double due;
        float repeat;
        std::function<void()> fn;
        bool cancelled = false;
    };
    struct DelayedDestroy {
        ObjectId id;
        double due;
    };

    // Held while lifecycle callbacks run: a scene load or unload asked for meanwhile
    // waits until the outermost one returns, so no callback's caller is left holding
    // objects that a load has already freed.
    class CallbackScope {
    public:
        explicit CallbackScope(Runtime& rt) : m_rt(rt) { ++m_rt.m_callbackDepth; }
        ~CallbackScope() {
            if (--m_rt.m_callbackDepth == 0 && m_rt.m_sceneRequestHeld) m_rt.ApplySceneOperationsIfIdle();
        }
        CallbackScope(const CallbackScope&) = delete;
        CallbackScope& operator=(const CallbackScope&) = delete;

    private:
        Runtime& m_rt;
    };
    bool SceneOperationsMayRunNow() const;
    void ApplySceneOperationsIfIdle();

    void Wake(Behaviour* b);
    void WakeSorted(std::vector<Behaviour*>& list);
    void Enlist(Behaviour* b);
    void MergePendingLists();
    void RunStarts();
    void RunDelayedCalls();
    void ProcessDestroyQueue();
    void CollectSubtree(GameObject* go, std::vector<GameObject*>& out) const;
    void DestroyNow(const std::vector<Object*>& objects);
    void ApplySceneOperations();
    void ApplySceneOperationsOnce();
    void BuildScene(size_t pendingIndex);
    void ActivateScene(PendingLoad& load);
    void UnloadScene(int handle, bool announceActiveChange = true);
    void UpdateActiveInHierarchy(GameObject* go, bool parentActive, std::vector<Behaviour*>& enabled,
                                 std::vector<Behaviour*>& disabled);
    SceneData* SceneForNewObject(Transform* parent);
    SceneData* SurvivorScene();
    static bool OrderLess(const Behaviour* a, const Behaviour* b);

    ObjectRegistry m_registry;
    RoutineScheduler m_routines;
    std::unique_ptr<PreferenceStore> m_prefs;
    std::filesystem::path m_dataDir;
    TimeState m_time;
    bool m_focused = true;
    bool m_quitRequested = false;
    std::function<void()> m_render;
    std::vector<std::function<void()>> m_shutdownHooks;
    struct LateSystem {
        int id;
        std::function<void()> step;
        bool removed = false;
    };
    std::vector<std::unique_ptr<LateSystem>> m_lateSystems;
    int m_nextSystemId = 1;
    bool m_lateSystemsDirty = false;

    std::vector<GameObject*> m_objects;          // creation order; owned
    std::vector<Behaviour*> m_behaviours;        // every enlisted behaviour, sorted
    std::vector<Behaviour*> m_updateList;        // sorted by (order, sequence)
    std::vector<Behaviour*> m_lateUpdateList;
    std::vector<Behaviour*> m_guiList;
    std::vector<Behaviour*> m_startQueue;
    std::vector<Behaviour*> m_pendingEnlist;
    bool m_listsDirty = false;
    uint64_t m_sequence = 0;

    std::vector<Object*> m_destroyQueue;
    std::vector<DelayedDestroy> m_delayedDestroys;
    std::vector<Invocation> m_invocations;
    InvokeId m_nextInvokeId = 1;

    int m_wakeBatchDepth = 0;
    std::vector<Behaviour*> m_wakeBatch;
    SceneData* m_buildingScene = nullptr;

    std::vector<SceneBuilderEntry> m_builders;
    std::vector<std::unique_ptr<SceneData>> m_scenes;
    int m_nextSceneHandle = 1;
    int m_activeScene = 0;
    std::vector<PendingLoad> m_pendingLoads;
    std::vector<PendingUnload> m_pendingUnloads;
    bool m_inFrame = false;
    int m_callbackDepth = 0;        // lifecycle callbacks on the stack (CallbackScope)
    bool m_applyingScenes = false;  // ApplySceneOperations is running
    bool m_sceneRequestHeld = false;  // asked for outside a frame, waiting for a scope to end
    bool m_shuttingDown = false;    // the destructor runs: no more scenes are built

    Runtime* m_previous = nullptr;
    static inline Runtime* s_current = nullptr;
};

} // namespace rw

namespace rw {

// The first component of type T on an active object in the loaded scenes (or any
// object, with includeInactive), in creation order; null when none.
template <class T> T* FindObjectOfType(bool includeInactive = false) {
    for (GameObject* go : Runtime::Current().AllObjects()) {
        if (go->IsDestroying() || (!includeInactive && !go->activeInHierarchy())) continue;
        SceneData* s = Runtime::Current().FindScene(go->scene().handle());
        if (!s || !s->loaded) continue;
        if (T* c = go->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (GameObject* go : Runtime::Current().AllObjects()) {
        if (go->IsDestroying() || (!includeInactive && !go->activeInHierarchy())) continue;
        SceneData* s = Runtime::Current().FindScene(go->scene().handle());
        if (!s || !s->loaded) continue;
        for (T* c : go->GetComponents<T>()) out.push_back(c);
    }
    return out;
}

} // namespace rw
