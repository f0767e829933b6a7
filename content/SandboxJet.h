// The Sandbox's water jet: a particle system in front of the camera that sprays while
// the spray touch button is held (left mouse while looking around, Space, the right
// trigger, or a touch on the button) and washes paintable surfaces where it lands.
//
// Usage:
//   GameObject* jet = GameObject::Create("Water Jet", camera->transform());
//   jet->AddComponent<rw::ParticleSystem>();        // world space, collisions on
//   jet->AddComponent<rw::paint::SphereBrush>();
//   jet->AddComponent<rw::paint::ParticlePaintHit>();
//   auto* spray = jet->AddComponent<content::SandboxJet>();
//   spray->sprayButton = sprayBtn;
//   spray->hiss = jet->AddComponent<rw::AudioSource>();   // optional: looped while spraying
//
// Contract: Awake hooks the object's particle system's collisions to its
// ParticlePaintHit, so each reported hit paints there. Every Update the emission
// follows the button: held starts it (and the hiss), released stops emitting; drops
// already in the air finish their flight. No button: the jet never fires.
#pragma once

#include "engine/AudioSource.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "kits/fps/TouchButton.h"
#include "kits/paint/ParticlePaintHit.h"

namespace content {

class SandboxJet : public rw::Behaviour {
public:
    rw::Ref<rw::fps::TouchButton> sprayButton;
    rw::Ref<rw::AudioSource> hiss;

    bool spraying() const { return m_spraying; }
    rw::ParticleSystem* particles() const { return m_system.Get(); }
    rw::paint::ParticlePaintHit* paintHit() const { return m_paint.Get(); }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void SetSpraying(bool on);

    rw::Ref<rw::ParticleSystem> m_system;
    rw::Ref<rw::paint::ParticlePaintHit> m_paint;
    bool m_spraying = false;
};

} // namespace content
