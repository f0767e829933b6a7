// Game-wide constants: layer indices, material keyword names, the dirt-mask texture
// format and the "ShowInGameAd" switch. A static holder, never instantiated.
//
// Usage:
//   obj->layer = GameConstants::Layer_Env();
//   mat.EnableKeyword(GameConstants::ShaderKeyword_Decal);
//   auto fmt = GameConstants::RTFormat();          // first read asks the device
//   if (GameConstants::ShowInGameAd()) ...
//
// Contract:
// - The layer indices are looked up by name ("Environment", "Washable") once, on the
//   first use of the holder; a missing name gives -1 and nothing checks it.
// - RTFormat starts at the sentinel R16 and, on the first read, becomes ARGBHalf,
//   else ARGB4444, else ARGB32, whichever the device supports first. Later reads do
//   not ask the device again. The choice is per run and never stored.
// - ShowInGameAd reads integer "ShowInGameAd" (default 1): true only for exactly 1.
//   Writing stores 1/0 and asks the preference store to save.
// - ResetRuntimeState() forgets the layer lookup and the format choice so a fresh
//   runtime (engine shutdown, tests) starts again from the first-use state.
// - Main thread only.
#pragma once

#include <cstdint>

#include "engine/DeviceInfo.h"

class GameConstants {
public:
    GameConstants() = delete;

    static constexpr const char* ShaderKeyword_Emission = "EMISSION";
    static constexpr const char* ShaderKeyword_Decal = "DECAL";
    static constexpr const char* ShaderKeyword_DecalEmission = "DECAL_EMISSION";

    static int32_t Layer_Env();
    static int32_t Layer_Washable();

    static rw::RenderTextureFormat RTFormat();

    static bool ShowInGameAd();
    static void ShowInGameAd(bool value);

    static void ResetRuntimeState();
};
