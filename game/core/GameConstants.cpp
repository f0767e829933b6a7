// Lazily built statics of GameConstants.
#include "game/core/GameConstants.h"

#include "engine/Layers.h"
#include "engine/PlayerPrefs.h"
#include "game/core/RuntimeScope.h"

namespace {

// Holds values worked out once per run beside one stored switch. The layer indices and the texture
// format live in the static inside State(), while ShowInGameAd goes to the preference store on
// each call, so ResetRuntimeState leaves it alone.
constexpr const char* kShowInGameAdKey = "ShowInGameAd";
// Never a real answer: it marks "not chosen yet".
constexpr rw::RenderTextureFormat kUnchosenFormat = rw::RenderTextureFormat::R16;

struct Statics {
    int32_t layerEnv = rw::LayerMask::NameToLayer("Environment");
    int32_t layerWashable = rw::LayerMask::NameToLayer("Washable");
    rw::RenderTextureFormat rtFormat = kUnchosenFormat;
};

// A function-local static delays the layer lookups until the first call instead of running them at
// program load.
Statics& State() {
    static Statics statics;
    return statics;
}

} // namespace

int32_t GameConstants::Layer_Env() { return State().layerEnv; }

int32_t GameConstants::Layer_Washable() { return State().layerWashable; }

rw::RenderTextureFormat GameConstants::RTFormat() {
    Statics& s = State();
    if (s.rtFormat == kUnchosenFormat) {
        // Reached only while the format is unchosen, so later reads do not register the reset
        // again.
        ForgetWithRuntime(&GameConstants::ResetRuntimeState);
        using rw::RenderTextureFormat;
        // ARGB32 is the last resort and is taken without asking the device.
        if (rw::SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::ARGBHalf))
            s.rtFormat = RenderTextureFormat::ARGBHalf;
        else if (rw::SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::ARGB4444))
            s.rtFormat = RenderTextureFormat::ARGB4444;
        else
            s.rtFormat = RenderTextureFormat::ARGB32;
    }
    return s.rtFormat;
}

bool GameConstants::ShowInGameAd() { return rw::PlayerPrefs::GetInt(kShowInGameAdKey, 1) == 1; }

void GameConstants::ShowInGameAd(bool value) {
    rw::PlayerPrefs::SetInt(kShowInGameAdKey, value ? 1 : 0);
    rw::PlayerPrefs::Save();
}

// Building the fresh Statics looks the layers up again at once; the format waits for the next
// RTFormat call.
void GameConstants::ResetRuntimeState() { State() = Statics{}; }
