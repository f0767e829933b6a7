// Water drops for the Sandbox fountain.
#include "content/SandboxFountain.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ParticleRenderer.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace content {

// The shifts and XORs in Next() turn a zero state into zero again, so a zero seed is replaced by
// 1.
void SandboxFountain::Awake() { m_state = seed ? seed : 1; }

// Xorshift step. The low 24 bits fit a float exactly, and dividing by their maximum makes both 0
// and 1 possible.
float SandboxFountain::Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return static_cast<float>(m_state & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

void SandboxFountain::Update() {
    auto* pr = GetComponent<rw::ParticleRenderer>();
    if (!pr) return;
    const float dt = rw::Time::deltaTime();
    auto& ps = pr->particles;
    // Ages run parallel to the particles by index, so every add or removal below must touch both.
    m_ages.resize(ps.size(), 0.0f);

    // Move, age, and drop the ones that landed (swap-remove keeps it linear).
    for (size_t i = 0; i < ps.size();) {
        rw::ParticleInstance& p = ps[i];
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
        m_ages[i] += dt;
        // A drop still rising below the floor is kept, so a nozzle set under floorHeight still
        // works.
        if ((p.position.y < floorHeight && p.velocity.y < 0.0f) || m_ages[i] > maxLifetime) {
            // The last drop moves into slot i and has not been stepped yet, hence no ++i.
            ps[i] = ps.back();
            ps.pop_back();
            m_ages[i] = m_ages.back();
            m_ages.pop_back();
            continue;
        }
        const float fadeFrom = maxLifetime * 0.75f;
        // With maxLifetime 2.5 the fade starts at 1.875 s; at 2.1875 s the factor is 0.5.
        float fade = m_ages[i] > fadeFrom ? 1.0f - (m_ages[i] - fadeFrom) / (maxLifetime - fadeFrom) : 1.0f;
        p.color.a = color.a * std::clamp(fade, 0.0f, 1.0f);
        ++i;
    }

    const glm::vec3 nozzle = transform()->position() + glm::vec3(0.0f, nozzleHeight, 0.0f);
    // The fraction carries over: 260 per second at 1/60 s is 4.33, so 4 drops spawn and 0.33
    // waits.
    m_carry += rate * dt;
    while (m_carry >= 1.0f) {
        m_carry -= 1.0f;
        // Braces evaluate left to right, which fixes the order of the random draws and keeps runs
        // repeatable.
        glm::vec3 v{(Next() * 2.0f - 1.0f) * spread, speed * (0.85f + 0.15f * Next()), (Next() * 2.0f - 1.0f) * spread};
        // Spawn part-way into the frame so a steady rate does not come out in bands.
        float t = Next() * dt;
        ps.push_back({nozzle + v * t, v, size * (0.7f + 0.6f * Next()), color});
        m_ages.push_back(t);
    }
}

} // namespace content
