// The Sandbox's water jet: the spray button drives the emission; hits paint.
#include "content/SandboxJet.h"

#include "engine/GameObject.h"

namespace content {

void SandboxJet::Awake() {
    m_system = GetComponent<rw::ParticleSystem>();
    m_paint = GetComponent<rw::paint::ParticlePaintHit>();
    if (!m_system) return;
    // The listener holds its own reference to the painter and tests it on each hit, so an object
    // without one sprays but paints nothing.
    m_system->onParticleCollision.AddListener([paint = m_paint](const rw::ParticleCollisionEvent& e) {
        if (paint) paint->OnParticleCollision(rw::paint::ParticleHit::From(e));
    });
}

void SandboxJet::Update() {
    rw::fps::TouchButton* button = sprayButton.Get();
    SetSpraying(button && button->Held());
}

// Update no longer runs once disabled, so without this the jet and hiss would carry on.
void SandboxJet::OnDisable() { SetSpraying(false); }

void SandboxJet::SetSpraying(bool on) {
    // Acts on changes only; otherwise a held button would call Play on both every frame.
    if (on == m_spraying) return;
    m_spraying = on;
    if (rw::ParticleSystem* ps = m_system.Get()) {
        if (on)
            ps->Play(false);
        else
            ps->Stop(false, rw::ParticleSystemStopBehavior::StopEmitting);
    }
    if (rw::AudioSource* a = hiss.Get()) {
        if (on && a->isActiveAndEnabled())
            a->Play();
        else if (!on)
            a->Stop();
    }
}

} // namespace content
