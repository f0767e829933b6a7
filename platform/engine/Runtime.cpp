// The runtime: object lifetime, the frame loop, delayed calls and scene loading.
#include "engine/Runtime.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <exception>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/RenderSettings.h"
#include "engine/Resources.h"
#include "engine/Transform.h"

namespace rw {

namespace {
// Tries XDG_DATA_HOME, then HOME, then the working directory. The extra test on the first
// character treats a variable that is set but empty like a missing one, so it cannot yield a path
// relative to nowhere.
std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "rinseworks";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "rinseworks";
    return std::filesystem::current_path() / "rinseworks-data";
}

// remove_if keeps the survivors in their relative order. The behaviour lists depend on that: they
// stay sorted by OrderLess after dead entries are dropped and never need sorting again.
template <class T, class Pred> void EraseIf(std::vector<T>& v, Pred pred) {
    v.erase(std::remove_if(v.begin(), v.end(), pred), v.end());
}
} // namespace

// =============================================================================
// Construction and shutdown
// =============================================================================

Runtime::Runtime(RuntimeOptions options) : m_routines(*this) {
    // Runtimes nest like a stack: each one remembers the runtime it displaced, and the destructor
    // puts that one back. They must therefore be destroyed in the reverse order of their creation.
    m_previous = s_current;
    s_current = this;
    ObjectRegistry::SetCurrent(&m_registry);
    RoutineScheduler::SetCurrent(&m_routines);

    // Device overrides, the random state and the resource cache are reached through statics rather
    // than members, so each new runtime sets them afresh. The destructor does not put the earlier
    // values back.
    DeviceInfo::Current().overrides = options.device;
    Random::InitState(options.seed);
    Resources::ClearCache();

    m_dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    // With in-memory preferences the store gets no file path, and the data directory is still
    // worked out for other uses.
    if (options.inMemoryPrefs) m_prefs = std::make_unique<PreferenceStore>();
    else m_prefs = std::make_unique<PreferenceStore>(m_dataDir / "prefs.json");
    if (options.backgroundPrefsWrites) m_prefs->SetBackgroundWrites(true);
    PreferenceStore::SetCurrent(m_prefs.get());

    // These are starting capacities, not limits. The lists still grow past them, so code that runs
    // callbacks must not hold references into a list that may be appended to.
    m_objects.reserve(1024);
    m_behaviours.reserve(1024);
    m_updateList.reserve(1024);
    m_lateUpdateList.reserve(256);
    m_guiList.reserve(64);
    m_startQueue.reserve(256);
    m_pendingEnlist.reserve(256);
    m_destroyQueue.reserve(64);
    m_invocations.reserve(64);
}

Runtime::~Runtime() {
    // Everything goes, survivors included, with the usual OnDisable/OnDestroy.
    m_shuttingDown = true;  // a load asked for by those callbacks is dropped
    // Clearing the queues drops the load entries and their wake lists, not the objects already
    // built for them: those are in m_objects and go with the other roots below.
    m_pendingLoads.clear();
    m_pendingUnloads.clear();
    // Roots are enough, because DestroyNow walks down from each one. They are copied out first
    // since it also erases from m_objects.
    std::vector<Object*> roots;
    for (GameObject* go : m_objects)
        if (!go->transform()->parent()) roots.push_back(go);
    DestroyNow(roots);
    // RequestUnload does not look at m_shuttingDown, so an OnDestroy may have queued an unload
    // just now; it is dropped here.
    m_pendingLoads.clear();
    m_pendingUnloads.clear();
    m_routines.Clear();
    m_invocations.clear();
    m_scenes.clear();

    // The flush comes after all OnDestroy calls so that preferences they wrote reach the store's
    // output. The hooks then run last-added first, while this runtime is still the current one.
    m_prefs->FlushIfDirty();
    for (auto it = m_shutdownHooks.rbegin(); it != m_shutdownHooks.rend(); ++it) (*it)();

    // The preference store is handed back only if it is still ours; one installed by someone else
    // in the meantime stays in place.
    if (PreferenceStore::Current() == m_prefs.get())
        PreferenceStore::SetCurrent(m_previous ? &m_previous->Prefs() : nullptr);
    s_current = m_previous;
    ObjectRegistry::SetCurrent(m_previous ? &m_previous->m_registry : nullptr);
    RoutineScheduler::SetCurrent(m_previous ? &m_previous->m_routines : nullptr);
}

Runtime& Runtime::Current() {
    assert(s_current && "no rw::Runtime exists: create one before using the engine");
    return *s_current;
}

// =============================================================================
// The frame
// =============================================================================

void Runtime::Step(float realDeltaSeconds) {
    // The negated comparison also catches NaN, for which every comparison is false. A plain "less
    // than zero" test would let NaN through and spoil the accumulated times for good.
    if (!(realDeltaSeconds >= 0.0f)) realDeltaSeconds = 0.0f;
    m_inFrame = true;
    TimeState& t = m_time;
    ++t.frameCount;
    t.unscaledDeltaTime = realDeltaSeconds;
    // The clamp comes before the scale. With a real step of 0.5, a maximum of 0.1 and a time scale
    // of 2, deltaTime is 0.2 while the unscaled clocks advance by the full 0.5.
    t.deltaTime = std::min(realDeltaSeconds, t.maximumDeltaTime) * t.timeScale;
    t.time += t.deltaTime;
    t.unscaledTime += realDeltaSeconds;
    t.realtime += realDeltaSeconds;

    // Behaviours woken since the last merge join the lists here, before any traversal. Enlist
    // itself touches only m_pendingEnlist, so a behaviour created by an Update later in this frame
    // gets its first Update in the next one.
    MergePendingLists();
    RunStarts();

    for (size_t i = 0, n = m_updateList.size(); i < n; ++i) {
        Behaviour* b = m_updateList[i];
        if (!b->m_activeAndEnabled) continue;
        // RunStarts has already handled what was active at that point. This catches a behaviour
        // switched on since then, by another's Start or Update, so that Start still precedes its
        // first Update. Start may switch the behaviour off again, hence the second check.
        if (!b->m_started) {
            b->m_started = true;
            b->Start();
            if (!b->m_activeAndEnabled) continue;
        }
        b->Update();
    }

    m_routines.ResumeAfterUpdate();
    RunDelayedCalls();

    for (size_t i = 0, n = m_lateUpdateList.size(); i < n; ++i) {
        Behaviour* b = m_lateUpdateList[i];
        // A behaviour switched on too late for its Start this frame is skipped here and in OnGUI;
        // the next frame's RunStarts picks it up from the start queue.
        if (b->m_activeAndEnabled && b->m_started) b->LateUpdate();
    }

    // The size is read anew on each turn, so a system added by a running step also runs this
    // frame. Growth of the vector does not move the running function, because each LateSystem sits
    // behind its own unique_ptr.
    for (size_t i = 0; i < m_lateSystems.size(); ++i)
        if (!m_lateSystems[i]->removed) m_lateSystems[i]->step();
    if (!m_lateSystems.empty() && m_lateSystemsDirty) {
        // Removed systems are freed only after the loop. A step may remove itself, and erasing it
        // at once would destroy the function while it is still executing.
        EraseIf(m_lateSystems, [](const std::unique_ptr<LateSystem>& s) { return s->removed; });
        m_lateSystemsDirty = false;
    }

    if (m_render) m_render();

    for (size_t i = 0, n = m_guiList.size(); i < n; ++i) {
        Behaviour* b = m_guiList[i];
        if (b->m_activeAndEnabled && b->m_started) b->OnGUI();
    }

    m_routines.ResumeEndOfFrame();

    // Due times are in scaled time, so a time scale of zero holds these back. An expired entry is
    // overwritten by the last one, and i stays put to examine the entry moved in: with A, B, C and
    // A due, the list becomes C, B and C is tested next.
    if (!m_delayedDestroys.empty()) {
        for (size_t i = 0; i < m_delayedDestroys.size();) {
            if (m_delayedDestroys[i].due <= t.time) {
                ObjectId id = m_delayedDestroys[i].id;
                m_delayedDestroys[i] = m_delayedDestroys.back();
                m_delayedDestroys.pop_back();
                // The id may no longer resolve if the object was destroyed earlier by other means,
                // and the entry then simply disappears. Destroy with no delay only queues, and the
                // queue is emptied just below, still in this frame.
                if (Object* o = m_registry.Resolve(id)) Destroy(o, 0.0f);
            } else {
                ++i;
            }
        }
    }
    // Destruction and scene changes wait until here because the loops above hold raw pointers and
    // fixed counts. The preference flush follows them so that values written in OnDestroy or Awake
    // are included.
    ProcessDestroyQueue();
    ApplySceneOperations();
    m_prefs->FlushIfDirty();
    // Cleared last: while it is set, scene requests made by callbacks are only queued and do not
    // start a pass of their own in mid-frame.
    m_inFrame = false;
}

// A quit request is noticed between frames; the frame in which it is made still runs to its end.
void Runtime::StepFrames(int frames, float realDeltaSeconds) {
    for (int i = 0; i < frames && !m_quitRequested; ++i) Step(realDeltaSeconds);
}

void Runtime::SendApplicationFocus(bool hasFocus) {
    m_focused = hasFocus;
    CallbackScope scope(*this);
    // Merging first lets behaviours that woke since the last frame hear the message too. Having
    // been awoken is enough to receive it: disabled and inactive behaviours are called as well.
    MergePendingLists();
    for (size_t i = 0, n = m_behaviours.size(); i < n; ++i)
        if (m_behaviours[i]->m_awoken && !m_behaviours[i]->m_dead) m_behaviours[i]->OnApplicationFocus(hasFocus);
}

void Runtime::SendApplicationPause(bool paused) {
    CallbackScope scope(*this);
    MergePendingLists();
    for (size_t i = 0, n = m_behaviours.size(); i < n; ++i)
        if (m_behaviours[i]->m_awoken && !m_behaviours[i]->m_dead) m_behaviours[i]->OnApplicationPause(paused);
}

int Runtime::AddLateSystem(std::function<void()> step) {
    // The id is a running number, not a position, so it stays valid when other systems are swept
    // out of the vector.
    int id = m_nextSystemId++;
    m_lateSystems.push_back(std::make_unique<LateSystem>(LateSystem{id, std::move(step)}));
    return id;
}

void Runtime::RemoveLateSystem(int id) {
    // Marks the entry and leaves erasing to Step, since the caller may be a system that is running
    // right now. An unknown id marks nothing.
    for (auto& s : m_lateSystems)
        if (s->id == id) s->removed = true;
    m_lateSystemsDirty = true;
}

// Lower order first, and creation order among equals: order -2001 with sequence 9 comes before
// order 0 with sequence 3. Sequence numbers are not reused, so no two behaviours tie and plain
// std::sort gives a repeatable result.
bool Runtime::OrderLess(const Behaviour* a, const Behaviour* b) {
    return a->m_order != b->m_order ? a->m_order < b->m_order : a->m_sequence < b->m_sequence;
}

// Sorts only the newcomers, then merges them into lists that are already sorted. A list with
// orders -5, 0, 10 and newcomers 0 and 3 becomes -5, 0, 0, 3, 10, with the older 0 first.
void Runtime::MergePendingLists() {
    if (m_pendingEnlist.empty()) return;
    EraseIf(m_pendingEnlist, [](Behaviour* b) { return b->m_dead; });
    std::sort(m_pendingEnlist.begin(), m_pendingEnlist.end(), OrderLess);
    auto mergeInto = [&](std::vector<Behaviour*>& list, uint32_t hook) {
        size_t before = list.size();
        // A hook of 0 means no filter: the list of all behaviours and the start queue take every
        // newcomer, the others only those whose mask has the matching bit.
        for (Behaviour* b : m_pendingEnlist)
            if (hook == 0 || (b->m_hooks & hook)) list.push_back(b);
        if (list.size() != before)
            std::inplace_merge(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(before), list.end(), OrderLess);
    };
    mergeInto(m_behaviours, 0);
    mergeInto(m_updateList, detail::HookUpdate);
    mergeInto(m_lateUpdateList, detail::HookLateUpdate);
    mergeInto(m_guiList, detail::HookGUI);
    mergeInto(m_startQueue, 0);
    m_pendingEnlist.clear();
}

// The queue holds each behaviour until it has started or died. One that is inactive stays queued,
// perhaps for many frames, and gets its Start in the first frame that finds it active and enabled.
void Runtime::RunStarts() {
    if (m_startQueue.empty()) return;
    bool any = false;
    for (size_t i = 0, n = m_startQueue.size(); i < n; ++i) {
        Behaviour* b = m_startQueue[i];
        if (b->m_started || b->m_dead) {
            any = true;
            continue;
        }
        if (b->m_activeAndEnabled) {
            // Set before the call, so that nothing Start triggers can lead to a second Start.
            b->m_started = true;
            b->Start();
            any = true;
        }
    }
    if (any) EraseIf(m_startQueue, [](Behaviour* b) { return b->m_started || b->m_dead; });
}

// =============================================================================
// Objects, components, activation
// =============================================================================

SceneData* Runtime::SceneForNewObject(Transform* parent) {
    // The order of these choices matters: a child always shares its parent's scene, even during
    // the build of another one, and a scene being built takes its new roots although it is not
    // active yet.
    if (parent) return parent->gameObject()->m_scene;
    if (m_buildingScene) return m_buildingScene;
    if (SceneData* active = FindScene(m_activeScene)) return active;
    // Objects made before any scene loads live in an untitled scene, as in an editor.
    auto scene = std::make_unique<SceneData>();
    scene->handle = m_nextSceneHandle++;
    scene->name = "Untitled";
    scene->loaded = true;
    SceneData* raw = scene.get();
    m_scenes.push_back(std::move(scene));
    // The scene must already be in m_scenes and marked loaded, since SetActiveScene looks it up by
    // handle and refuses it otherwise. The raw pointer outlives growth of the vector because the
    // data is on the heap.
    SetActiveScene(raw->handle);
    return raw;
}

// Created on first use. The survivors flag is what keeps this scene from being unloaded, made
// active or chosen as a replacement for the active one.
SceneData* Runtime::SurvivorScene() {
    for (auto& s : m_scenes)
        if (s->survivors) return s.get();
    auto scene = std::make_unique<SceneData>();
    scene->handle = m_nextSceneHandle++;
    scene->name = "DontDestroyOnLoad";
    scene->loaded = true;
    scene->survivors = true;
    m_scenes.push_back(std::move(scene));
    return m_scenes.back().get();
}

GameObject* Runtime::CreateGameObject(std::string_view name, Transform* parent) {
    // m_objects holds the owning raw pointer, and DestroyNow deletes it. Components, the transform
    // included, belong to the object's own m_components.
    auto* go = new GameObject(name);
    go->m_id = m_registry.Register(go);
    go->m_sequence = ++m_sequence;
    auto transform = std::make_unique<Transform>();
    transform->m_gameObject = go;
    transform->m_id = m_registry.Register(transform.get());
    go->m_transform = transform.get();
    go->m_components.push_back(std::move(transform));
    go->m_scene = SceneForNewObject(parent);
    m_objects.push_back(go);
    if (parent) {
        // The parent link is written directly, without OnParentChanged: a new object has no
        // behaviours yet, so copying the parent's active state is all that is needed.
        go->m_transform->m_parent = parent;
        parent->m_children.push_back(go->m_transform);
        go->m_activeInHierarchy = parent->gameObject()->activeInHierarchy();
    }
    return go;
}

void Runtime::OnComponentAttached(GameObject* go, Component* c, uint32_t hooks, int order) {
    c->m_id = m_registry.Register(c);
    auto* b = dynamic_cast<Behaviour*>(c);
    if (!b) return;
    b->m_hooks = hooks;
    b->m_order = order;
    b->m_sequence = ++m_sequence;
    // Inside a batch the wake is put off until everything is attached, so Awake can find siblings
    // added after it. On an inactive object outside a batch nothing happens here; OnParentChanged
    // wakes the behaviour once the object becomes active.
    if (m_wakeBatchDepth > 0) {
        b->m_inWakeBatch = true;
        m_wakeBatch.push_back(b);
    } else if (go->activeInHierarchy()) {
        Wake(b);
    }
}

// A behaviour is enlisted once in its life and stays in the lists while disabled, which is why the
// frame loops test m_activeAndEnabled on each visit.
void Runtime::Enlist(Behaviour* b) {
    if (b->m_listed) return;
    b->m_listed = true;
    m_pendingEnlist.push_back(b);
    m_listsDirty = true;
}

void Runtime::Wake(Behaviour* b) {
    if (b->m_awoken || b->m_dead) return;
    CallbackScope scope(*this);
    // Set before Awake runs: if Awake switches its own object off and on, OnParentChanged finds it
    // awoken and does not call Awake again.
    b->m_awoken = true;
    Enlist(b);
    b->Awake();
    // All conditions are tested after Awake because it can change them. It may have disabled the
    // behaviour or its object, or toggled the object so that OnEnable has already run;
    // m_activeAndEnabled prevents a second call.
    if (b->m_enabled && !b->m_activeAndEnabled && !b->m_dead && b->gameObject()->activeInHierarchy()) {
        b->m_activeAndEnabled = true;
        b->OnEnable();
    }
}

void Runtime::WakeSorted(std::vector<Behaviour*>& list) {
    CallbackScope scope(*this);
    std::stable_sort(list.begin(), list.end(), OrderLess);
    // The marks are cleared for the whole list before the first Awake. An Awake that switches on
    // an object further down can then have it woken at once by OnParentChanged, and Wake ignores
    // it when the loop gets there.
    for (Behaviour* b : list) b->m_inWakeBatch = false;
    for (size_t i = 0; i < list.size(); ++i) {
        Behaviour* b = list[i];
        if (!b->m_dead && b->gameObject()->activeInHierarchy()) Wake(b);
    }
}

void Runtime::BeginWakeBatch() { ++m_wakeBatchDepth; }

// Batches nest, and the outermost end does the waking. The batch is swapped into a local first:
// the depth is zero by now, so components added by an Awake wake immediately instead of growing
// the list being walked.
void Runtime::EndWakeBatch() {
    assert(m_wakeBatchDepth > 0);
    if (--m_wakeBatchDepth > 0) return;
    std::vector<Behaviour*> batch;
    batch.swap(m_wakeBatch);
    WakeSorted(batch);  // a load the builder asked for runs when this returns
}

void Runtime::UpdateActiveInHierarchy(GameObject* go, bool parentActive, std::vector<Behaviour*>& enabled,
                                      std::vector<Behaviour*>& disabled) {
    bool now = parentActive && go->m_activeSelf;
    // An unchanged state ends the descent, since everything below depends on it. If a parent goes
    // off above a child that was already off by itself, the child's subtree is left alone and gets
    // no second OnDisable.
    if (now == go->m_activeInHierarchy) return;
    go->m_activeInHierarchy = now;
    // Behaviours are only collected here. Callbacks start once the whole subtree has its new
    // state, so none of them sees a half-switched hierarchy.
    for (auto& c : go->m_components)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) (now ? enabled : disabled).push_back(b);
    for (Transform* child : go->m_transform->m_children)
        UpdateActiveInHierarchy(child->gameObject(), now, enabled, disabled);
}

void Runtime::SetActive(GameObject* go, bool active) {
    if (go->m_activeSelf == active) return;
    go->m_activeSelf = active;
    // Under an inactive parent only m_activeSelf changes, as the effective state stays false. The
    // flag takes effect when the parent is switched on.
    OnParentChanged(go);
}

void Runtime::OnParentChanged(GameObject* go) {
    // The lists hold raw pointers across callbacks: that is safe because destruction
    // is deferred and scene operations wait for this scope to end.
    CallbackScope scope(*this);
    Transform* parent = go->m_transform->m_parent;
    bool parentActive = parent ? parent->gameObject()->m_activeInHierarchy : true;
    std::vector<Behaviour*> enabled, disabled;
    UpdateActiveInHierarchy(go, parentActive, enabled, disabled);
    for (Behaviour* b : disabled) {
        if (b->m_activeAndEnabled) {
            b->m_activeAndEnabled = false;
            b->OnDisable();
        }
        // Routines stop even for a behaviour that was disabled, because the whole object has gone
        // inactive. SetEnabled, by contrast, does not stop them.
        m_routines.StopAll(b);
    }
    // A hierarchy switched on wakes like a loading scene, in execution order: a -2001
    // manager deep in it is ready before the dependents above it.
    std::stable_sort(enabled.begin(), enabled.end(), OrderLess);
    for (Behaviour* b : enabled) {
        // Each callback may switch objects off (or on again, waking them itself).
        if (b->m_inWakeBatch || b->m_dead || b->gameObject()->m_collected || !b->gameObject()->activeInHierarchy())
            continue;
        if (!b->m_awoken) {
            Wake(b);
        } else if (b->m_enabled && !b->m_activeAndEnabled) {
            b->m_activeAndEnabled = true;
            b->OnEnable();
        }
    }
}

void Runtime::SetEnabled(Behaviour* b, bool enabled) {
    if (b->m_enabled == enabled) return;
    b->m_enabled = enabled;
    // Before Awake the flag is merely stored, and Wake reads it later to decide on OnEnable.
    // Likewise, enabling a behaviour on an inactive object waits for OnParentChanged.
    if (!b->m_awoken || b->m_dead) return;
    CallbackScope scope(*this);
    if (enabled && !b->m_activeAndEnabled && b->gameObject()->activeInHierarchy()) {
        b->m_activeAndEnabled = true;
        b->OnEnable();
    } else if (!enabled && b->m_activeAndEnabled) {
        b->m_activeAndEnabled = false;
        b->OnDisable();
    }
}

void Runtime::MoveToSurvivors(GameObject* go) {
    if (go->m_transform->m_parent) {
        Log::Warning("DontDestroyOnLoad only works for root objects: \"" + go->name() +
                     "\" has a parent; move it to the root first");
        return;
    }
    SceneData* survivors = SurvivorScene();
    std::vector<GameObject*> subtree;
    CollectSubtree(go, subtree);
    // Only the scene tag changes; nothing is re-created and no callback runs. UnloadScene selects
    // roots by this tag, so the subtree is passed over when its former scene goes.
    for (GameObject* g : subtree) g->m_scene = survivors;
}

// =============================================================================
// Destruction
// =============================================================================

void Runtime::Destroy(Object* object, float delay) {
    if (!object) return;
    // A delayed request stores the id, not the pointer, and leaves m_destroying unset, so the
    // object can still be destroyed sooner by another call.
    if (delay > 0.0f) {
        m_delayedDestroys.push_back({object->id(), m_time.time + delay});
        return;
    }
    if (object->m_destroying) return;
    if (auto* t = dynamic_cast<Transform*>(object)) {
        Log::Error("A Transform cannot be destroyed on its own (\"" + t->name() +
                   "\"): destroy its game object instead");
        return;
    }
    // The flag lets an object enter the queue once, however often it is asked for. The object
    // stays alive and usable until the queue is processed.
    object->m_destroying = true;
    m_destroyQueue.push_back(object);
}

// Parents are listed before their children; DestroyNow walks the result backwards to take a
// subtree apart from the leaves up.
void Runtime::CollectSubtree(GameObject* go, std::vector<GameObject*>& out) const {
    out.push_back(go);
    for (Transform* child : go->m_transform->m_children) CollectSubtree(child->gameObject(), out);
}

void Runtime::ProcessDestroyQueue() {
    // OnDestroy may call Destroy again, which appends to m_destroyQueue. Swapping the queue out
    // keeps the batch stable, and the loop repeats until a round asks for nothing more.
    while (!m_destroyQueue.empty()) {
        std::vector<Object*> batch;
        batch.swap(m_destroyQueue);
        DestroyNow(batch);
    }
}

void Runtime::DestroyNow(const std::vector<Object*>& requested) {
    // Resolve the requests into whole objects and lone components, each once.
    std::vector<GameObject*> objects;
    std::vector<Component*> loneComponents;
    // Whole objects come first, so a component whose object is also going is not handled a second
    // time as a lone one. m_collected removes duplicates: for a request of child and parent, the
    // parent's walk skips the child already taken.
    for (Object* o : requested) {
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            if (go->m_collected) continue;
            std::vector<GameObject*> subtree;
            CollectSubtree(go, subtree);
            for (GameObject* g : subtree) {
                if (g->m_collected) continue;
                g->m_collected = true;
                g->m_destroying = true;
                objects.push_back(g);
            }
        }
    }
    for (Object* o : requested) {
        if (auto* c = dynamic_cast<Component*>(o); c && !c->gameObject()->m_collected && !c->m_collected) {
            c->m_collected = true;
            loneComponents.push_back(c);
        }
    }

    CallbackScope scope(*this);
    std::vector<Behaviour*> behaviours;
    for (GameObject* go : objects)
        for (auto& c : go->m_components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.push_back(b);
    for (Component* c : loneComponents)
        if (auto* b = dynamic_cast<Behaviour*>(c)) behaviours.push_back(b);

    // Callbacks run in two full rounds, every OnDisable and then every OnDestroy, while all the
    // objects are still allocated. One behaviour can therefore still reach another that is being
    // destroyed with it.
    for (Behaviour* b : behaviours) {
        if (b->m_activeAndEnabled) {
            b->m_activeAndEnabled = false;
            b->OnDisable();
        }
        m_routines.StopAll(b);
    }
    for (Behaviour* b : behaviours)
        if (b->m_awoken) b->OnDestroy();
    for (Behaviour* b : behaviours) {
        b->m_dead = true;
        m_routines.StopAll(b);  // in case OnDestroy started one
        // Invocations are only marked here; RunDelayedCalls drops the marked ones on its next
        // pass.
        for (Invocation& inv : m_invocations)
            if (inv.owner == b) inv.cancelled = true;
    }

    // Each of these lists holds raw pointers, so the dead must leave all of them before the memory
    // is freed. A new list of behaviours has to be added here too.
    auto dead = [](Behaviour* b) { return b->m_dead; };
    EraseIf(m_behaviours, dead);
    EraseIf(m_updateList, dead);
    EraseIf(m_lateUpdateList, dead);
    EraseIf(m_guiList, dead);
    EraseIf(m_startQueue, dead);
    EraseIf(m_pendingEnlist, dead);
    EraseIf(m_wakeBatch, dead);
    for (PendingLoad& load : m_pendingLoads) EraseIf(load.toWake, dead);

    // A request still queued for something freed here (asked for before its scene was
    // unloaded outside a frame) would be left pointing at freed memory.
    EraseIf(m_destroyQueue, [](Object* o) {
        if (o->m_collected) return true;
        auto* c = dynamic_cast<Component*>(o);
        return c && c->gameObject()->m_collected;
    });
    for (Component* c : loneComponents) {
        GameObject* go = c->gameObject();
        // The id is released while the component still exists. Erasing its unique_ptr from
        // m_components afterwards is what frees it.
        m_registry.Release(c->m_id);
        auto& comps = go->m_components;
        comps.erase(std::remove_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == c; }),
                    comps.end());
    }
    if (objects.empty()) return;
    // Children were collected after their parents: detach and free them first.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        GameObject* go = *it;
        go->m_transform->DetachFromParent();
        for (auto& c : go->m_components) m_registry.Release(c->m_id);
        m_registry.Release(go->m_id);
    }
    // This must come before the deletes, since the predicate reads m_collected from each object.
    EraseIf(m_objects, [](GameObject* go) { return go->m_collected; });
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) delete *it;
}

// =============================================================================
// Delayed calls
// =============================================================================

InvokeId Runtime::AddInvoke(Behaviour* owner, std::string_view name, float delay, float repeat,
                            std::function<void()> fn) {
    // 0 stands for no invocation, matching CancelInvokes, where an id of 0 means selection by
    // name.
    if (!fn) return 0;
    InvokeId id = m_nextInvokeId++;
    // The due time is set a hair early so that rounding in the summed frame times does not push a
    // call into the next frame. At time 1.0 with delay 0.5 it is 1.49999, so a frame at 1.499995
    // already fires it. Negative delays count as zero.
    m_invocations.push_back({id, owner, std::string(name), m_time.time + std::max(delay, 0.0f) - 1e-5,
                             std::max(repeat, 0.0f), std::move(fn)});
    return id;
}

// A non-zero id decides alone and the names are ignored. Entries are marked rather than erased
// because a running delayed call may cancel others, or itself, while RunDelayedCalls walks the
// list.
void Runtime::CancelInvokes(const Behaviour* owner, std::string_view name, bool allNames, InvokeId id) {
    for (Invocation& inv : m_invocations) {
        if (inv.owner != owner || inv.cancelled) continue;
        if (id != 0 ? inv.id == id : (allNames || inv.name == name)) inv.cancelled = true;
    }
}

bool Runtime::IsInvoking(const Behaviour* owner, std::string_view name, bool allNames) const {
    return std::any_of(m_invocations.begin(), m_invocations.end(), [&](const Invocation& inv) {
        return inv.owner == owner && !inv.cancelled && (allNames || inv.name == name);
    });
}

void Runtime::RunDelayedCalls() {
    if (m_invocations.empty()) return;
    bool anyDone = false;
    // Calls added by a running call are visited in the same pass, as the size is read again; with
    // zero delay they run in this frame.
    for (size_t i = 0; i < m_invocations.size(); ++i) {
        Invocation& inv = m_invocations[i];
        if (inv.cancelled) {
            anyDone = true;
            continue;
        }
        if (inv.due > m_time.time) continue;
        // The function is moved out before it runs, because an added invocation can reallocate the
        // vector and would move the function under its own feet. The index i stays good, since
        // nothing is erased until the loop ends.
        std::function<void()> fn = std::move(inv.fn);
        const float repeat = inv.repeat;
        // The next time is counted from the due time, not from now, so repeats do not drift. Each
        // pass runs an entry once: due at 1.0 with repeat 0.5 in a frame at 2.2, it runs, moves to
        // 1.5 and catches up in the next frame.
        if (repeat > 0.0f) inv.due += repeat;
        else inv.cancelled = true;
        fn();  // may add invocations: `inv` is not used after this
        // The entry is found again by index, and the function goes back unless the call cancelled
        // itself or its owner cancelled it.
        if (repeat > 0.0f && !m_invocations[i].cancelled) m_invocations[i].fn = std::move(fn);
        else anyDone = true;
    }
    if (anyDone) EraseIf(m_invocations, [](const Invocation& inv) { return inv.cancelled; });
}

// =============================================================================
// Scenes
// =============================================================================

int Runtime::ReserveScene(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index >= 0) return index;  // a builder already there stays
    // An empty builder holds the place, so build indices can be fixed before the builders exist.
    // RequestLoad refuses such a scene until RegisterScene fills it in.
    m_builders.push_back({std::string(name), {}});
    return static_cast<int>(m_builders.size()) - 1;
}

bool Runtime::HasBuilder(int buildIndex) const {
    return buildIndex >= 0 && buildIndex < static_cast<int>(m_builders.size()) &&
           static_cast<bool>(m_builders[static_cast<size_t>(buildIndex)].builder);
}

int Runtime::RegisterScene(std::string_view name, SceneManager::Builder builder) {
    for (size_t i = 0; i < m_builders.size(); ++i) {
        if (m_builders[i].name == name) {
            // Registering a known name replaces its builder and keeps its index, so indices handed
            // out earlier still point to the same scene.
            m_builders[i].builder = std::move(builder);
            return static_cast<int>(i);
        }
    }
    m_builders.push_back({std::string(name), std::move(builder)});
    return static_cast<int>(m_builders.size()) - 1;
}

std::string Runtime::SceneNameAt(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(m_builders.size())) return {};
    return m_builders[static_cast<size_t>(buildIndex)].name;
}

int Runtime::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < m_builders.size(); ++i)
        if (m_builders[i].name == name) return static_cast<int>(i);
    return -1;
}

SceneData* Runtime::FindScene(int handle) {
    for (auto& s : m_scenes)
        if (s->handle == handle) return s.get();
    return nullptr;
}

bool Runtime::SetActiveScene(int handle) {
    SceneData* scene = FindScene(handle);
    // A scene that is built but not yet activated is refused, as is the survivor scene. Choosing
    // the scene that is already active succeeds without an event.
    if (!scene || !scene->loaded || scene->survivors) return false;
    if (m_activeScene == handle) return true;
    Scene previous(m_activeScene);
    // Assigned before the event, so listeners that ask for the active scene get the new one.
    m_activeScene = handle;
    activeSceneChanged.Invoke(previous, Scene(handle));
    return true;
}

std::shared_ptr<AsyncOperation> Runtime::RequestLoad(int buildIndex, LoadSceneMode mode, bool async) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(m_builders.size())) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it has not been registered (SceneManager::Register)");
        return nullptr;
    }
    if (!HasBuilder(buildIndex)) {
        Log::Error("Scene '" + SceneNameAt(buildIndex) + "' (build index " + std::to_string(buildIndex) +
                   ") couldn't be loaded because it has no builder yet: register one with "
                   "SceneManager::Register; the current scene stays");
        return nullptr;
    }
    if (m_shuttingDown) return nullptr;
    auto op = std::make_shared<AsyncOperation>();
    PendingLoad load;
    load.buildIndex = buildIndex;
    load.mode = mode;
    load.op = op;
    load.async = async;
    m_pendingLoads.push_back(std::move(load));
    // When the runtime is idle this runs the request at once: a non-async load made between frames
    // can already be finished when the caller receives the operation.
    ApplySceneOperationsIfIdle();
    return op;
}

std::shared_ptr<AsyncOperation> Runtime::RequestUnload(int handle) {
    SceneData* scene = FindScene(handle);
    if (!scene || scene->survivors) {
        Log::Error("UnloadSceneAsync: the scene is not loaded");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    // The handle is stored instead of the pointer, because the scene may be gone by the time the
    // request is reached; UnloadScene then does nothing.
    m_pendingUnloads.push_back({handle, op});
    ApplySceneOperationsIfIdle();
    return op;
}

void Runtime::BuildScene(size_t pendingIndex) {
    // The builder may ask for more loads, which moves m_pendingLoads: look the entry
    // up again after it instead of holding a reference across it.
    PendingLoad& load = m_pendingLoads[pendingIndex];
    const int buildIndex = load.buildIndex;
    auto scene = std::make_unique<SceneData>();
    scene->handle = m_nextSceneHandle++;
    scene->name = m_builders[static_cast<size_t>(load.buildIndex)].name;
    scene->buildIndex = load.buildIndex;
    SceneData* raw = scene.get();
    m_scenes.push_back(std::move(scene));
    // A handle other than 0 marks this load as built, so a later pass does not build it again. The
    // frame number lets an async load wait for at least one more frame.
    load.sceneHandle = raw->handle;
    load.builtFrame = m_time.frameCount;

    SceneData* outerBuild = m_buildingScene;
    // The caller's unfinished batch is set aside so that m_wakeBatch collects this scene's
    // behaviours alone. The raised depth also defers their Awake until activation.
    std::vector<Behaviour*> outerBatch;
    outerBatch.swap(m_wakeBatch);
    ++m_wakeBatchDepth;
    m_buildingScene = raw;
    // A scene that replaces the others starts from the default sky, fog and ambient
    // light; one added on top (an interface) keeps the scene's.
    if (load.mode == LoadSceneMode::Single) RenderSettings::ResetEnvironment();
    try {
        // The builder is copied because it may register further scenes, which can reallocate
        // m_builders while it runs.
        SceneManager::Builder builder = m_builders[static_cast<size_t>(buildIndex)].builder;
        if (builder) builder(Scene(raw->handle));
    } catch (const std::exception& e) {
        Log::Error("Building scene \"" + raw->name + "\" failed: " + e.what());
    }
    m_buildingScene = outerBuild;
    --m_wakeBatchDepth;
    // The index is still right: builds happen inside a scene pass, where new requests are appended
    // at the end and a nested pass returns at once.
    PendingLoad& built = m_pendingLoads[pendingIndex];
    built.toWake.swap(m_wakeBatch);
    m_wakeBatch.swap(outerBatch);
    built.op->m_progress = 0.9f;
}

void Runtime::ActivateScene(PendingLoad& load) {
    // Remembered because unloading the old scene sets m_activeScene to 0, and the change event
    // must still name the scene that was replaced.
    const int replacedActive = m_activeScene;
    if (load.mode == LoadSceneMode::Single) {
        // Handles are gathered first since UnloadScene erases from m_scenes. Scenes not yet marked
        // loaded are spared: they belong to this load or to others still waiting.
        std::vector<int> toUnload;
        for (auto& s : m_scenes) {
            if (s->survivors || s->handle == load.sceneHandle || !s->loaded) continue;
            toUnload.push_back(s->handle);
        }
        // The replaced scene hands over straight to the new one: one change event.
        for (int h : toUnload) UnloadScene(h, /*announceActiveChange=*/false);
        m_time.timeSinceLevelLoadStart = m_time.time;
    }
    SceneData* scene = FindScene(load.sceneHandle);
    if (!scene) return;
    // Marked loaded before anything wakes, so that an Awake can already make this scene the active
    // one.
    scene->loaded = true;
    WakeSorted(load.toWake);
    load.toWake.clear();
    // An additive scene becomes active only if there is no active scene. When scene 5 replaces
    // scene 3, the active handle is 0 here and a single event reports 3 to 5; SetActiveScene would
    // have reported 0 as the previous one.
    if (load.mode == LoadSceneMode::Single || !FindScene(m_activeScene)) {
        if (m_activeScene == 0) {
            Scene previous(replacedActive);
            m_activeScene = scene->handle;
            activeSceneChanged.Invoke(previous, Scene(scene->handle));
        } else {
            SetActiveScene(scene->handle);
        }
    }
    load.op->m_progress = 1.0f;
    load.op->m_done = true;
    // Listeners run after Awake and OnEnable of the new scene but before its Start calls, which
    // wait for the next frame's RunStarts.
    load.op->completed.Invoke(*load.op);
    sceneLoaded.Invoke(Scene(scene->handle), load.mode);
}

void Runtime::UnloadScene(int handle, bool announceActiveChange) {
    SceneData* scene = FindScene(handle);
    if (!scene) return;
    std::vector<Object*> roots;
    for (GameObject* go : m_objects)
        if (go->m_scene == scene && !go->transform()->parent()) roots.push_back(go);
    DestroyNow(roots);
    // Done while the scene's data still exists, because objects point to it through m_scene until
    // they are freed.
    ProcessDestroyQueue();  // whatever OnDestroy asked for goes too
    bool wasActive = m_activeScene == handle;
    EraseIf(m_scenes, [&](const std::unique_ptr<SceneData>& s) { return s->handle == handle; });
    if (wasActive) {
        Scene previous(handle);
        m_activeScene = 0;
        // The first loaded ordinary scene in list order takes over; if none is left, 0 stands for
        // no active scene.
        for (auto& s : m_scenes) {
            if (s->loaded && !s->survivors) {
                m_activeScene = s->handle;
                break;
            }
        }
        if (announceActiveChange) activeSceneChanged.Invoke(previous, Scene(m_activeScene));
        else m_activeScene = 0;  // the scene being activated takes over
    }
    sceneUnloaded.Invoke(Scene(handle));
}

bool Runtime::SceneOperationsMayRunNow() const {
    // Outside a frame nothing is being traversed, unless a callback, a build or a scene
    // operation is still on the stack; those hand over when they return.
    return !m_inFrame && m_callbackDepth == 0 && m_wakeBatchDepth == 0 && !m_applyingScenes && !m_shuttingDown;
}

void Runtime::ApplySceneOperationsIfIdle() {
    // Marks that a request was put off outside a frame, where no end of frame is coming to collect
    // it.
    if (SceneOperationsMayRunNow()) ApplySceneOperations();
    else if (!m_inFrame) m_sceneRequestHeld = true;  // the frame's end would take it otherwise
}

void Runtime::ApplySceneOperations() {
    if (m_pendingUnloads.empty() && m_pendingLoads.empty()) return;
    if (m_applyingScenes) return;  // the running pass below picks up what is asked meanwhile
    m_applyingScenes = true;
    do {
        ApplySceneOperationsOnce();
    } while (!m_pendingUnloads.empty());  // asked for by the callbacks of the last pass
    m_applyingScenes = false;
    m_sceneRequestHeld = false;  // this pass saw every request made meanwhile
}

void Runtime::ApplySceneOperationsOnce() {
    while (!m_pendingUnloads.empty()) {
        // Taken off the queue before it runs, since callbacks during the unload may append
        // requests and reallocate the vector.
        PendingUnload u = std::move(m_pendingUnloads.front());
        m_pendingUnloads.erase(m_pendingUnloads.begin());
        UnloadScene(u.handle);
        u.op->m_progress = 1.0f;
        u.op->m_done = true;
        u.op->completed.Invoke(*u.op);
    }
    // Loads activate in request order: a held activation holds back the ones after it.
    bool held = false;
    for (size_t i = 0; i < m_pendingLoads.size();) {
        // Building is not held back by earlier loads; only activation is. A scene behind a held
        // one is therefore built and ready when its turn comes.
        if (m_pendingLoads[i].sceneHandle == 0) BuildScene(i);
        PendingLoad& built = m_pendingLoads[i];
        // An async load built in frame 10 can activate in frame 11 at the earliest, so its caller
        // gets to see the progress of 0.9 and can hold it through allowSceneActivation.
        bool ready = !built.async || (built.op->allowSceneActivation && m_time.frameCount > built.builtFrame);
        if (held || !ready) {
            held = true;
            ++i;
            continue;
        }
        // Moved out first, because callbacks during activation may request loads and reallocate
        // the vector. i is not advanced: the next entry has slid into this position.
        PendingLoad activating = std::move(m_pendingLoads[i]);
        m_pendingLoads.erase(m_pendingLoads.begin() + static_cast<std::ptrdiff_t>(i));
        ActivateScene(activating);
    }
}

} // namespace rw
