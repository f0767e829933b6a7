// PerformanceSettings: the device profile by memory size, and the low-memory reaction.
#include "game/core/PerformanceSettings.h"

#include "kits/paint/PreparedMaskCache.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/DeviceInfo.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/QualitySettings.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "game/ads/AdsManager.h"
#include "game/core/RuntimeScope.h"

namespace {

// The one record behind the static functions, shared by all instances. The values in current mean
// something only while chosen is true.
struct ProfileState {
    PerformanceSettings::PerformanceData current;
    bool chosen = false;
    bool hooked = false;
};

// A function-local static is built on first use, so callers don't depend on the initialisation
// order of other globals.
ProfileState& State() {
    static ProfileState s;
    return s;
}

// Awake and OverrideProfile both store through here, so the profile and its chosen flag are set
// together.
void Choose(const PerformanceSettings::PerformanceData& profile) {
    ProfileState& s = State();
    s.current = profile;
    s.chosen = true;
    // The reset clears both parts as well: a zeroed record left marked as chosen would pass the
    // HasProfile() check in PerformanceAdapter::Optimize. The lambda calls State() again instead
    // of capturing the local reference.
    ForgetOnceWithRuntime(s.hooked, [] {
        State().current = PerformanceSettings::PerformanceData{};
        State().chosen = false;
    });
}

} // namespace

// The parameter order differs from the member order: useMipMap comes before postProcess and
// destroyMesh here, but is declared after them. The rows in BuildProfiles follow the parameters,
// and swapped bools would still compile. NaN is tested first because std::clamp would hand it back
// unchanged; 1.5 becomes 1 and -0.2 becomes 0.
PerformanceSettings::PerformanceData::PerformanceData(int32_t gameFPS, int32_t qualityIndex, float farClipPlane,
                                                      float washAccuracy, int32_t FxSkipCount, int32_t FxHardness,
                                                      float FxSubEmitterPropability, bool useMipMap, bool postProcess,
                                                      bool destroyMesh, rw::LightRenderMode lightMode)
    : TargetFPS(gameFPS),
      QualityIndex(qualityIndex),
      CamFarClipPlane(farClipPlane),
      WashingAccuracy(std::isnan(washAccuracy) ? 1.0f : std::clamp(washAccuracy, 0.0f, 1.0f)),
      ParticleSkip(FxSkipCount),
      ParticleHardness(FxHardness),
      ParticleSubEmitterPropability(FxSubEmitterPropability),
      PostProcessing(postProcess),
      DestroyMesh(destroyMesh),
      UseMipMap(useMipMap),
      LightMode(lightMode) {}

// ==== profiles ========================================================================

std::array<PerformanceSettings::PerformanceData, PerformanceSettings::kProfileCount>
PerformanceSettings::BuildProfiles() {
    using rw::LightRenderMode;
    // Small devices trade draw distance, lighting, post-processing, paint density and
    // optional meshes for frame time; up to 2 GB the frame rate is capped at 30.
    return {{
        {30, 0, 50.0f, 1.0f, 4, 10, 0.0f, true, false, true, LightRenderMode::ForceVertex},
        {30, 1, 50.0f, 1.0f, 3, 10, 0.0f, true, false, true, LightRenderMode::ForceVertex},
        {-1, 2, 75.0f, 1.0f, 2, 10, 0.0f, true, false, true, LightRenderMode::ForceVertex},
        {-1, 2, 100.0f, 1.0f, 2, 10, 0.0f, true, true, true, LightRenderMode::ForceVertex},
        {60, 3, 250.0f, 1.0f, 1, 5, 0.05f, true, true, false, LightRenderMode::ForcePixel},
        {60, 3, 500.0f, 1.0f, 1, 3, 0.1f, true, true, false, LightRenderMode::ForcePixel},
    }};
}

// Clamping keeps the lookup inside the table: -1 gives profile 0 and 9 gives profile 5. The result
// is a copy, since the table is a temporary.
PerformanceSettings::PerformanceData PerformanceSettings::Profile(int ramIndex) {
    return BuildProfiles()[static_cast<size_t>(std::clamp(ramIndex, 0, kProfileCount - 1))];
}

// The reference points at the shared record, so a later Choose or the runtime reset changes what
// its holder sees; copy it to keep a snapshot.
const PerformanceSettings::PerformanceData& PerformanceSettings::CurrentProfile() { return State().current; }

bool PerformanceSettings::HasProfile() { return State().chosen; }

void PerformanceSettings::OverrideProfile(const PerformanceData& profile) { Choose(profile); }

// The first bound that fits wins, so the checks must stay in ascending order. Bounds are
// inclusive: 2048 gives 1, 2049 gives 2. The result is 0 to 5, which Awake uses as an index
// without clamping; a new class needs a new table row and a new kProfileCount.
int PerformanceSettings::RamIndex() {
    const int m = rw::SystemInfo::systemMemorySize();
    if (m <= 1024) return 0;
    if (m <= 2048) return 1;
    if (m <= 3072) return 2;
    if (m <= 4096) return 3;
    if (m <= 6144) return 4;
    return 5;
}

// Reads the shared record, so a profile must be chosen first; before that it would apply quality
// level 0 and a frame rate of 0.
void PerformanceSettings::SetQuality() {
    const PerformanceData& p = CurrentProfile();
    rw::QualitySettings::SetQualityLevel(p.QualityIndex, true);
    rw::Application::SetTargetFrameRate(p.TargetFPS);
}

// ==== lifecycle =======================================================================

void PerformanceSettings::Awake() {
    // Meeting itself first means this component is the first in the list and may go on; meeting
    // another one first makes it the duplicate. Either way the loop ends in its first pass.
    for (PerformanceSettings* other : GetComponents<PerformanceSettings>()) {
        if (other == this) break;
        // One per object: the first one owns the profile and the listener.
        m_duplicate = true;
        rw::Log::Warning("PerformanceSettings: \"" + gameObject()->name() +
                         "\" already has one; remove the second PerformanceSettings");
        rw::Object::Destroy(this);
        return;
    }
    const auto profiles = BuildProfiles();
    Choose(profiles[static_cast<size_t>(RamIndex())]);
    SetQuality();
}

// The stored id doubles as the registered flag, so a repeated enable adds no second listener. The
// m_duplicate test keeps a component that Awake has rejected from listening.
void PerformanceSettings::OnEnable() {
    if (m_duplicate || m_lowMemoryListener != rw::kNoListener) return;
    m_lowMemoryListener = rw::Application::lowMemory().AddListener([this] { OnLowMemory(); });
}

// The listener captures this, so it must be removed before the component goes away. Resetting the
// id lets the next OnEnable register again.
void PerformanceSettings::OnDisable() {
    if (m_lowMemoryListener == rw::kNoListener) return;
    rw::Application::lowMemory().RemoveListener(m_lowMemoryListener);
    m_lowMemoryListener = rw::kNoListener;
}

// The settings lookup sits inside the try, so its exceptions are caught too. A throw skips the
// remaining steps: if unloading fails, the fixed step stays as it was.
void PerformanceSettings::OnLowMemory() {
    try {
        if (!AdsManager::RemoteSettings().OptimizeOnLowMemory) return;
        // The count covers only this call; the masks cleared next are not in the logged number.
        const int unloaded = rw::Resources::UnloadUnusedAssets();
        // The prepared dirt masks kept for a quick reload are unused assets too.
        rw::paint::PreparedMaskCache::Clear();
        // About 30 fixed steps per second. Nothing in this class sets the earlier step back
        // afterwards.
        rw::Time::SetFixedDeltaTime(kLowMemoryFixedStep);
        // Comes after the unloading and the cache clearing, so that the memory they freed can be
        // given back too.
        rw::Application::ReleaseFreeMemory();
        rw::Log::Info("PerformanceSettings: low memory; unloaded " + std::to_string(unloaded) + " unused assets");
    } catch (const std::exception& e) {
        rw::Log::Error(std::string("PerformanceSettings: low-memory handling failed: ") + e.what());
    } catch (...) {
        rw::Log::Error("PerformanceSettings: low-memory handling failed");
    }
}
