// PerformanceAdapter: applies the part of the device profile (PerformanceSettings)
// that concerns its own scene object: a washable object's target and dirt-mask mip
// maps, a water effect's paint density and sub-emitter, a camera's draw distance, a
// light's render mode, an optional mesh, a post-processing effect.
//
// Usage (content):
//   auto* perf = camera->gameObject()->AddComponent<PerformanceAdapter>();
//   perf->m_PerfromanceType = PerformanceAdapter::PerfromanceType::CameraFarView;
//   // a washable object: OnAwake = false, paint activation calls Optimize()
//
// Contract, Optimize() by m_PerfromanceType (profile = PerformanceSettings::CurrentProfile()):
// - ObjectToBeWashed: with a Paint3D_ObjectToBeWashed on the object (else nothing):
//   TargetWashPercentage *= WashingAccuracy (once per adapter, however often it is
//   asked), its dirt mask's mip maps On when UseMipMap else Off, its material cloner
//   activated. The mask and the cloner are the object's references, else the ones on
//   the object.
// - HitParticle: the object's ParticlePaintHit skip = ParticleSkip; sub-emitter
//   SubEmitterIndex of its ParticleSystem gets ParticleSubEmitterPropability.
// - CameraFarView: the object's Camera farClipPlane = CamFarClipPlane.
// - SceneLight: with a Light on the object (else nothing): renderMode = LightMode;
//   intensity 1.75 unless the mode is ForcePixel (then unchanged).
// - DeleteMesh: when DestroyMesh, the object is destroyed with its children.
// - PostProcess: the engine has no post-processing effect component, so there is never
//   one to keep or remove: nothing happens (as for an object without one).
// - A kind that expects a component the object lacks (HitParticle, CameraFarView) logs
//   an error naming what to add; what it can still set (the other HitParticle half) it
//   sets.
// - Before any PerformanceSettings has chosen a profile (a scene started without
//   Splash), Optimize logs a warning and changes nothing: the all-zero record would
//   make every object clean at once and hide the scene behind a zero draw distance.
// - Awake calls Optimize() when OnAwake is set.
// - Main thread only.
#pragma once

#include <cstdint>

#include "engine/Behaviour.h"

class PerformanceAdapter : public rw::Behaviour {
public:
    enum class PerfromanceType : int32_t {
        ObjectToBeWashed = 0,
        HitParticle = 1,
        CameraFarView = 2,
        SceneLight = 3,
        DeleteMesh = 4,
        PostProcess = 5,
    };

    static constexpr float kVertexLightIntensity = 1.75f;

    bool OnAwake = true;
    PerfromanceType m_PerfromanceType = PerfromanceType::ObjectToBeWashed;
    int32_t SubEmitterIndex = 0;

    void Awake() override;
    void Optimize();

private:
    void OptimizeWashable();
    void OptimizeHitParticle();
    void OptimizeCamera();
    void OptimizeLight();
    void OptimizeMesh();

    bool m_accuracyApplied = false;
};
