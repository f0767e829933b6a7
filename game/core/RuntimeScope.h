// Process-wide game records (save record, inventory, lazily chosen constants) belong
// to one runtime: they are forgotten when it shuts down, so the next runtime (tests,
// tools, a restarted game loop) loads them afresh.
#pragma once

#include <functional>
#include <utility>

#include "engine/Object.h"
#include "engine/Runtime.h"

inline void ForgetWithRuntime(std::function<void()> reset) {
    if (rw::Runtime* rt = rw::Runtime::TryCurrent()) rt->AtShutdown(std::move(reset));
}

// ForgetWithRuntime for a reset that must be registered once per runtime however often
// it is asked for (every Awake of a singleton, say): `hooked` is set while `reset` waits
// for the current runtime's shutdown and cleared when it has run.
inline void ForgetOnceWithRuntime(bool& hooked, std::function<void()> reset) {
    if (hooked) return;
    rw::Runtime* rt = rw::Runtime::TryCurrent();
    if (!rt) return;
    hooked = true;
    rt->AtShutdown([&hooked, reset = std::move(reset)] {
        reset();
        hooked = false;
    });
}

// The registered instance of a game singleton (`static T* Instance()`): a weak handle,
// so a destroyed one tests as none, forgotten when the runtime shuts down (a handle
// from an earlier runtime would resolve against the next one's objects).
//
//   namespace { RuntimeInstance<InGameShop> s_instance; }
//   InGameShop* InGameShop::Instance() { return s_instance.Get(); }
//   void InGameShop::Awake() { s_instance.Claim(this); }   // the first live one wins
template <class T>
class RuntimeInstance {
public:
    T* Get() const { return m_ref.Get(); }
    explicit operator bool() const { return static_cast<bool>(m_ref); }
    // Registers `instance` (replacing any other).
    void Set(T* instance) {
        m_ref = instance;
        ForgetOnceWithRuntime(m_hooked, [this] { m_ref.Reset(); });
    }
    // Registers `candidate` unless a live instance is registered; true when it did.
    bool Claim(T* candidate) {
        if (m_ref) return false;
        Set(candidate);
        return true;
    }
    void Reset() { m_ref.Reset(); }

private:
    rw::Ref<T> m_ref;
    bool m_hooked = false;
};
