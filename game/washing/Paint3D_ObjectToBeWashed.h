// Paint3D_ObjectToBeWashed: one washable object. It watches its counter and, the
// first time the object reaches its target, marks it clean, makes it shine (with a
// sound), moves it to the "Environment" layer, removes its dirt mask and may ask for
// the in-game ad. Aiming the selection ray at it shows it in the stats panel.
//
// Usage (content):
//   auto* obj = van->AddComponent<Paint3D_ObjectToBeWashed>();
//   obj->ObjectName = "Van";
//   obj->TargetWashPercentage = 95;
//   ... alphaMaskTexture, alphaCounter and solidCloner default to the ones on the object
//
// Contract:
// - Start copies TargetWashPercentage into alphaCounter.TargetPercentage.
// - LateUpdate, while not isCleaned: once the counter is activated and has reached
//   its target (refreshed from the latest count first, by the same test the
//   objective counts it in full with), becomes clean (once, never back):
//   IsInteractable = false, the shine starts (0.35 s up, 0.35 s down) and, with ShowAd
//   and a user interface present, the in-game ad is asked for.
// - Shine: plays the clip bank's ObjectiveComplete once at volume 1 through the
//   AudioManager (nothing without them); on the cloned material enables
//   "EMISSION", disables "DECAL_EMISSION" and sweeps "_EmissionColor" from
//   startEmission to endEmission; at the peak the object goes to the "Environment"
//   layer and "DECAL" is switched off; after the fall "EMISSION" and "DECAL" are off,
//   the pixel counter takes its last count of the mask (FinishCounting), and the dirt
//   mask is deactivated and its component destroyed. The cloned material
//   is solidCloner's copy (activated on demand), else the renderer's own copy.
// - FindDirtLeft answers "where is dirt left" for tools and the autoplay bot.
// - Main thread only.
#pragma once

#include <vector>

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Material.h"
#include "engine/Routine.h"
#include "game/washing/Interaction.h"
#include "game/washing/Paint3D_AlphaChannelCounter.h"
#include "kits/paint/MaterialCloner.h"
#include "kits/paint/PaintableTexture.h"

class Paint3D_ObjectToBeWashed : public Interaction {
public:
    bool ShowAd = true;
    std::string ObjectName = "Use Object Name Here!";
    float TargetWashPercentage = 100.0f;
    rw::Ref<rw::paint::PaintableTexture> alphaMaskTexture;
    rw::Ref<Paint3D_AlphaChannelCounter> alphaCounter;
    rw::Ref<rw::paint::MaterialCloner> solidCloner;
    glm::vec4 startEmission{0.0f, 0.0f, 0.0f, 0.0f};
    glm::vec4 endEmission{1.0f, 1.0f, 1.0f, 1.0f};
    glm::vec4 previewEmission{1.0f, 0.5f, 0.0f, 1.0f};
    // The engine's materials address properties by name, so the "id" is the name.
    std::string ColorEmissionID = "_EmissionColor";


    bool isCleaned() const { return m_isCleaned; }

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    void OnRaycastEnter() override;
    void OnRaycastExit() override;

    // The material the shine and the remaining-dirt preview change: the cloner's copy,
    // else the renderer's own copy; null without a renderer.
    rw::Material* SurfaceMaterial();
    bool shining() const { return m_shine.IsRunning(); }
    int shinesStarted() const { return m_shines; }

    // The world point of the dirt texel nearest to `from` (every `stride`-th texel in
    // each direction is looked at), using the counter's dirt rule. False when the mask
    // is gone, not active, or holds no dirt.
    bool FindDirtLeft(const glm::vec3& from, glm::vec3* worldPoint, int stride = 4) const;
    // Every such dirt point (world space), by the same rule; empty when none is left.
    void CollectDirtLeft(std::vector<glm::vec3>& points, int stride = 8) const;

private:
    template <class Visit> bool ForEachDirt(int stride, Visit&& visit) const;
    rw::Routine Shine(float duration);
    void SetEmission(rw::Material* material, float t);

    bool m_isCleaned = false;
    rw::RoutineHandle m_shine;
    int m_shines = 0;
};
