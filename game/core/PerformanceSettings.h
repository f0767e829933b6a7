// PerformanceSettings: picks one of six fixed quality profiles from the device's
// memory, once at start-up (it sits in the Splash scene), applies the profile's
// quality level and target frame rate, and keeps the profile for everyone to read.
// It also answers the platform's low-memory warning by freeing what it can.
//
// Usage:
//   splash->AddComponent<PerformanceSettings>();          // runs before everything else
//   const auto& p = PerformanceSettings::CurrentProfile();
//   camera->farClipPlane = p.CamFarClipPlane;
//
// Contract:
// - Execution order -2001: its Awake runs before every other component's, the
//   gameplay controller's (-2000) included.
// - Awake builds the six profiles, sets CurrentProfile to Profile(RamIndex()) and
//   calls SetQuality(). A second PerformanceSettings on the same object logs and
//   removes itself without touching the profile.
// - RamIndex(): the device's memory in MB (DeviceInfo, --memory-mb overrides it):
//   <= 1024 -> 0, <= 2048 -> 1, <= 3072 -> 2, <= 4096 -> 3, <= 6144 -> 4, else 5.
// - SetQuality(): quality level = QualityIndex, then target frame rate = TargetFPS
//   (-1 gives the platform default back).
// - CurrentProfile is all zeros (HasProfile() false) until a PerformanceSettings has
//   woken (or OverrideProfile); it is forgotten when the runtime shuts down.
// - While enabled it listens to rw::Application::lowMemory(). On a warning, when the
//   remote ad settings' OptimizeOnLowMemory is set: unload the assets nobody holds,
//   set the fixed step to 0.0333 s and give freed memory back to the system. A failure
//   there is logged as an error and the game goes on.
// - Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "engine/Behaviour.h"
#include "engine/Callback.h"
#include "engine/Light.h"

class PerformanceSettings : public rw::Behaviour {
public:
    struct PerformanceData {
        int32_t TargetFPS = 0;
        int32_t QualityIndex = 0;
        float CamFarClipPlane = 0.0f;
        float WashingAccuracy = 0.0f;
        int32_t ParticleSkip = 0;
        int32_t ParticleHardness = 0;
        float ParticleSubEmitterPropability = 0.0f;
        bool PostProcessing = false;
        bool DestroyMesh = false;
        bool UseMipMap = false;
        rw::LightRenderMode LightMode = rw::LightRenderMode::Auto;

        PerformanceData() = default;
        // washAccuracy is clamped to 0..1 (NaN counts as 1: nothing is made easier).
        PerformanceData(int32_t gameFPS, int32_t qualityIndex, float farClipPlane, float washAccuracy,
                        int32_t FxSkipCount, int32_t FxHardness, float FxSubEmitterPropability, bool useMipMap,
                        bool postProcess, bool destroyMesh, rw::LightRenderMode lightMode);

        bool operator==(const PerformanceData&) const = default;
    };

    static constexpr int kProfileCount = 6;
    static constexpr float kLowMemoryFixedStep = 0.0333f;

    int ExecutionOrder() const override { return -2001; }

    static const PerformanceData& CurrentProfile();
    static bool HasProfile();
    // Replaces the chosen profile, for tools and tests that tune one value; it counts
    // as chosen. SetQuality() is not called.
    static void OverrideProfile(const PerformanceData& profile);
    // The profile of a memory class (0..5, clamped), as the table gives it.
    static PerformanceData Profile(int ramIndex);
    static int RamIndex();
    static void SetQuality();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The reaction to the platform's warning (also what the listener calls).
    void OnLowMemory();

private:
    static std::array<PerformanceData, kProfileCount> BuildProfiles();

    rw::ListenerId m_lowMemoryListener = rw::kNoListener;
    bool m_duplicate = false;
};
