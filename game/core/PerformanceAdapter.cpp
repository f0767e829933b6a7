// PerformanceAdapter: the device profile applied to one scene object.
#include "game/core/PerformanceAdapter.h"

#include <string>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "game/core/PerformanceSettings.h"
#include "game/washing/Paint3D_ObjectToBeWashed.h"
#include "kits/paint/MaterialCloner.h"
#include "kits/paint/PaintableTexture.h"
#include "kits/paint/ParticlePaintHit.h"

namespace {
// Only logs and returns, so the caller carries on: OptimizeHitParticle still sets its other half.
// OptimizeWashable and OptimizeLight don't call it, as a missing component is accepted there.
void Missing(const PerformanceAdapter& adapter, const char* kind, const char* component) {
    rw::Log::Error(std::string("PerformanceAdapter (") + kind + ") on \"" + adapter.gameObject()->name() +
                   "\": no " + component + " on the object; add one or change the adapter's kind");
}
} // namespace

void PerformanceAdapter::Awake() {
    if (OnAwake) Optimize();
}

void PerformanceAdapter::Optimize() {
    // Leaving before the switch also keeps m_accuracyApplied false, so a later call, made once a
    // profile exists, still applies the accuracy factor.
    if (!PerformanceSettings::HasProfile()) {
        rw::Log::Warning("PerformanceAdapter on \"" + gameObject()->name() +
                         "\": no device profile chosen yet (PerformanceSettings runs in Splash); left as it is");
        return;
    }
    switch (m_PerfromanceType) {
    case PerfromanceType::ObjectToBeWashed: OptimizeWashable(); break;
    case PerfromanceType::HitParticle: OptimizeHitParticle(); break;
    case PerfromanceType::CameraFarView: OptimizeCamera(); break;
    case PerfromanceType::SceneLight: OptimizeLight(); break;
    case PerfromanceType::DeleteMesh: OptimizeMesh(); break;
    case PerfromanceType::PostProcess:
        // No post-processing effect exists in this engine, so none is ever on the
        // object: as for an object without one, there is nothing to keep or remove.
        break;
    }
}

// Only the target is guarded against repeated calls; the mip-map mode and the cloner activation
// are requested again on each call.
void PerformanceAdapter::OptimizeWashable() {
    auto* washable = GetComponent<Paint3D_ObjectToBeWashed>();
    if (!washable) return;
    const auto& profile = PerformanceSettings::CurrentProfile();
    // Owners may ask again (paint activation after OnAwake); the target shrinks once.
    if (!m_accuracyApplied) {
        // Multiplying in place is not repeatable: a target of 90 with an accuracy of 0.8 becomes
        // 72, and a second pass would make it 57.6. The flag belongs to this adapter, so two
        // adapters on one washable would each apply the factor.
        washable->TargetWashPercentage *= profile.WashingAccuracy;
        m_accuracyApplied = true;
    }
    rw::paint::PaintableTexture* mask = washable->alphaMaskTexture.Get();
    if (!mask) mask = GetComponent<rw::paint::PaintableTexture>();
    if (mask)
        mask->SetMipMaps(profile.UseMipMap ? rw::paint::PaintableTexture::MipMapMode::On
                                           : rw::paint::PaintableTexture::MipMapMode::Off);
    rw::paint::MaterialCloner* cloner = washable->solidCloner.Get();
    if (!cloner) cloner = GetComponent<rw::paint::MaterialCloner>();
    if (cloner) cloner->Activate();
}

// The two halves are looked up independently, and both are plain overwrites, so calling this again
// with the same profile gives the same result.
void PerformanceAdapter::OptimizeHitParticle() {
    const auto& profile = PerformanceSettings::CurrentProfile();
    if (auto* hit = GetComponent<rw::paint::ParticlePaintHit>())
        hit->skip = profile.ParticleSkip;
    else
        Missing(*this, "HitParticle", "ParticlePaintHit");
    if (auto* system = GetComponent<rw::ParticleSystem>())
        system->subEmitters.SetSubEmitterEmitProbability(SubEmitterIndex, profile.ParticleSubEmitterPropability);
    else
        Missing(*this, "HitParticle", "ParticleSystem");
}

void PerformanceAdapter::OptimizeCamera() {
    if (auto* camera = GetComponent<rw::Camera>())
        camera->farClipPlane = PerformanceSettings::CurrentProfile().CamFarClipPlane;
    else
        Missing(*this, "CameraFarView", "Camera");
}

// The intensity is set to a fixed value rather than scaled, so repeated calls don't brighten the
// light further. Any mode but ForcePixel takes it, Auto included.
void PerformanceAdapter::OptimizeLight() {
    auto* light = GetComponent<rw::Light>();
    if (!light) return;
    const rw::LightRenderMode mode = PerformanceSettings::CurrentProfile().LightMode;
    light->renderMode = mode;
    // Vertex lighting looks darker; a brighter light makes up for it.
    if (mode != rw::LightRenderMode::ForcePixel) light->intensity = kVertexLightIntensity;
}

void PerformanceAdapter::OptimizeMesh() {
    // The whole object goes, this adapter with it, not just a mesh component. In the built-in
    // table, memory classes 0 to 3 ask for this and classes 4 and 5 keep the object.
    if (PerformanceSettings::CurrentProfile().DestroyMesh) rw::Object::Destroy(gameObject());
}
