// Behaviour: the base of every component with lifecycle hooks, routines and delayed
// calls.
//
// Lifecycle (the order the game relies on):
// - On creation of an active object (or when an inactive one first becomes active):
//   Awake, then OnEnable if the behaviour is enabled.
// - Start runs once, before the behaviour's first Update, only while it is enabled
//   and its object active; it runs at the start of the next frame after creation.
// - Every frame, in this order: Start of new behaviours, Update, routines waiting on
//   a frame, on time or on a predicate, due delayed calls, LateUpdate (after every
//   frame's updates), engine late systems (audio, particles, UI layout), rendering, OnGUI (the immediate-mode pass), end-of-frame
//   routines, deferred destruction, scene loads and unloads, the preference write.
// - OnDisable on disable or deactivation, OnDestroy on destruction (only for a
//   behaviour that was awoken).
// - ExecutionOrder() (-2001, -2000, default 0) sorts Awake, OnEnable, Start, Update
//   and LateUpdate; ties keep creation order. A scene or prefab that loads creates all
//   its objects first, then wakes them in that order; a hierarchy switched on (first
//   activation or again) wakes or re-enables its behaviours in that order too. OnDisable
//   on deactivation goes in hierarchy order.
// - Inside any of these callbacks the object graph may change: destruction waits for
//   the end of the frame and scene loads for the callbacks to return.
// - OnApplicationFocus / OnApplicationPause reach every awoken behaviour.
// - Update, LateUpdate and OnGUI cost nothing for classes that do not override them
//   (detected at compile time; override them as public members).
//
// Routines (see Routine.h) stop when the behaviour is destroyed or its object
// deactivated, not when the behaviour is merely disabled. Delayed calls (Invoke) use
// game time, go on while disabled or inactive, and end with the behaviour.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace rw {

using InvokeId = uint64_t;

class Behaviour : public Component {
public:
    bool enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled, awoken, and its object active in the hierarchy.
    bool isActiveAndEnabled() const { return m_activeAndEnabled; }

    virtual int ExecutionOrder() const { return 0; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool hasFocus) {}
    virtual void OnApplicationPause(bool paused) {}

    // Starts a routine now: it runs to its first wait before this returns. Refused
    // (logged, none returned) when the object is inactive.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    // Calls `fn` after `seconds` of game time (then every `repeatRate` seconds when
    // that is > 0). The name lets CancelInvoke/IsInvoking find it.
    InvokeId Invoke(std::string_view name, float seconds, std::function<void()> fn);
    InvokeId InvokeRepeating(std::string_view name, float seconds, float repeatRate, std::function<void()> fn);
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    void CancelInvoke(InvokeId id);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view name) const;

    bool awoken() const { return m_awoken; }
    bool started() const { return m_started; }

protected:
    Behaviour() = default;

private:
    friend class Runtime;
    friend class GameObject;
    friend class RoutineScheduler;
    uint32_t m_liveRoutines = 0;  // slots this behaviour owns: StopAll skips the scan at 0
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_activeAndEnabled = false;
    bool m_listed = false;     // joined the runtime's hook lists
    bool m_inWakeBatch = false;
    bool m_dead = false;
    uint32_t m_hooks = 0;      // HookUpdate | HookLateUpdate | HookGUI
    int m_order = 0;
    uint64_t m_sequence = 0;   // creation order, breaks execution-order ties
};

namespace detail {
enum : uint32_t { HookUpdate = 1, HookLateUpdate = 2, HookGUI = 4 };

// A class "has" a hook when it (or a base below Behaviour) overrides it. An override
// that cannot be named from here (not public) counts as present.
template <class T> constexpr uint32_t HooksOf() {
    uint32_t hooks = 0;
    if constexpr (requires { &T::Update; }) {
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) hooks |= HookUpdate;
    } else {
        hooks |= HookUpdate;
    }
    if constexpr (requires { &T::LateUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) hooks |= HookLateUpdate;
    } else {
        hooks |= HookLateUpdate;
    }
    if constexpr (requires { &T::OnGUI; }) {
        if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Behaviour::*)()>) hooks |= HookGUI;
    } else {
        hooks |= HookGUI;
    }
    return hooks;
}
} // namespace detail

} // namespace rw
