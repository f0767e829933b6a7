// Particle collisions to paint: skip count, pressure, brush dispatch.
#include "kits/paint/ParticlePaintHit.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace rw::paint {

// Turns particle collisions into brush strokes and a pressure reading. Each hit received while
// enabled updates the count, the latest hit and the pressure, but only one in every skip + 1 goes
// on to the cached brushes. Pressure multiplies a speed share by a distance share: with the
// default settings, speed 10 at distance 4.25 gives 0.5 * 0.5 = 0.25.
float ParticlePaintHit::Pressure(float speed, float distance, float fullSpeed, float fadeStart, float fadeEnd) {
    const float speedFactor = fullSpeed > 0.0f ? std::clamp(speed / fullSpeed, 0.0f, 1.0f) : 1.0f;
    float distanceFactor = 1.0f;
    if (distance > fadeStart) {
        distanceFactor = fadeEnd > fadeStart ? std::clamp((fadeEnd - distance) / (fadeEnd - fadeStart), 0.0f, 1.0f) : 0.0f;
    }
    return speedFactor * distanceFactor;
}

void ParticlePaintHit::RefreshBrushes() {
    const size_t count = gameObject()->components().size();
    // The cached brushes are kept while the component count is unchanged and each reference is
    // alive; an empty cache is looked up again at each painted hit.
    if (count == m_componentCount && !m_brushes.empty()) {
        bool alive = true;
        for (const auto& b : m_brushes) alive = alive && static_cast<bool>(b);
        if (alive) return;
    }
    m_componentCount = count;
    m_brushes.clear();
    for (const auto& c : gameObject()->components())
        if (auto* b = dynamic_cast<SphereBrush*>(c.get()); b && !b->IsDestroying()) m_brushes.emplace_back(b);
}

void ParticlePaintHit::OnParticleCollision(const ParticleHit& hit) {
    if (!isActiveAndEnabled()) return;
    const uint64_t index = m_received++;
    m_latest = hit;
    m_pressure = Pressure(hit.speed, hit.distance, fullPressureSpeed, pressureFadeStart, pressureFadeEnd);
    // With skip 3 the period is 4, so hits 0, 4 and 8 paint. Widening before adding 1 keeps the
    // largest int from overflowing.
    const uint64_t period = static_cast<uint64_t>(std::max(skip, 0)) + 1;
    if (index % period != 0) return;
    ++m_painted;
    RefreshBrushes();
    for (const auto& b : m_brushes)
        if (SphereBrush* brush = b.Get()) brush->HandleHitPoint(hit.point);
}

} // namespace rw::paint
