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
