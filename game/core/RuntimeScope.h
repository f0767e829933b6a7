// Process-wide game records (save record, inventory, lazily chosen constants) belong
// to one runtime: they are forgotten when it shuts down, so the next runtime (tests,
// tools, a restarted game loop) loads them afresh.
#pragma once

#include <functional>
#include <utility>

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
