// Registers every scene the game ships with the runtime, in build order: the
// AllScenes values at their own numbers (reserved while they have no builder), then
// the development scenes (Sandbox, WashYard, AdsLab, Empty).
#pragma once

namespace content {

// Registers the scene builders with the current runtime. Safe to call again on a
// fresh runtime (each runtime has its own registry).
void RegisterScenes();

} // namespace content
