// The look of a washer gun's water: streams along the jet's arc and splashes off it.
#include "content/JetStream.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace content {

// Draws a jet of water as ribbons that follow its ballistic arc, and throws droplets where the arc
// lands. Each frame Step turns the time the jet has been on or off into a visible span in metres,
// then Trace rebuilds the arcs, Fill cuts them to that span and Splash emits at those whose
// landing point lies inside it. Fill and Splash read the arcs Trace leaves behind, and all three
// rely on Step having checked that the jet exists.
glm::vec3 JetStream::Bounce(const glm::vec3& incoming, const glm::vec3& normal) {
    // Needs a unit normal. For (3, -4, 0) on a floor with normal (0, 1, 0) the dot product is -4,
    // so 8 is added to y, giving (3, 4, 0).
    return incoming - 2.0f * glm::dot(incoming, normal) * normal;
}

void JetStream::Awake() {
    rw::ParticleRenderer* pr = GetComponent<rw::ParticleRenderer>();
    if (!pr) pr = gameObject()->AddComponent<rw::ParticleRenderer>();
    pr->mode = rw::ParticleRenderMode::Ribbon;
    pr->blend = rw::ParticleBlend::Alpha;
    m_renderer = pr;
}

void JetStream::OnEnable() {
    // The callback captures this, so OnDisable has to remove it before the component can go away.
    m_lateSystem = rw::Runtime::Current().AddLateSystem([this] { Step(rw::Time::deltaTime()); });
}

void JetStream::OnDisable() {
    rw::Runtime::Current().RemoveLateSystem(m_lateSystem);
    m_lateSystem = 0;
    m_on = false;
    // With both timers at zero the span is empty, so enabling again starts with no leftover water.
    m_onFor = m_offFor = 0.0f;
    if (rw::ParticleRenderer* pr = m_renderer.Get()) pr->particles.clear();
}

void JetStream::Step(float dt) {
    rw::ParticleSystem* ps = jet.Get();
    const bool emitting = ps && ps->isEmitting();
    // The timers restart only on a change of state. While the jet is off m_onFor keeps its last
    // value, which holds the head in place as the tail moves towards it.
    if (emitting && !m_on) m_onFor = 0.0f;
    if (!emitting && m_on) m_offFor = 0.0f;
    m_on = emitting;
    m_clock += dt;
    if (m_on)
        m_onFor += dt;
    else
        m_offFor += dt;

    rw::ParticleRenderer* pr = m_renderer.Get();
    if (!ps) {
        if (pr) pr->particles.clear();
        return;
    }
    const float speed = 0.5f * (ps->main.startSpeed.min + ps->main.startSpeed.max);
    // Visible span: from the nozzle (or the tail of water already let go) to its head.
    m_to = m_onFor * speed;
    // At 10 m/s, 0.3 s on puts the head at 3 m; 0.1 s after shut-off the tail is at 1 m, so 1 m to
    // 3 m is still drawn.
    m_from = m_on ? 0.0f : m_offFor * speed;
    if (m_from >= m_to) {
        m_from = m_to = 0.0f;
        if (pr) pr->particles.clear();
        return;
    }
    Trace();
    Fill();
    Splash(dt);
}

void JetStream::Trace() {
    rw::ParticleSystem* ps = jet.Get();
    rw::Transform* t = ps->transform();
    const int n = std::clamp(streams, 1, 16);
    const int segs = std::clamp(segments, 2, 32);
    // Resizing keeps the existing arcs, and clearing their points below keeps the memory, so a
    // steady stream count reuses its buffers.
    m_arcs.resize(static_cast<size_t>(n));
    const bool fan = ps->shape.enabled && ps->shape.shapeType == rw::ParticleShapeType::Fan;
    const float half = glm::radians(std::clamp(ps->shape.angle, 0.0f, 89.9f));
    const float speed = 0.5f * (ps->main.startSpeed.min + ps->main.startSpeed.max);
    const float life = ps->main.startLifetime.max;
    const glm::vec3 g = rw::Physics::gravity * ps->main.gravityModifier;
    const glm::vec3 origin = t->position();
    // A zero mask skips the raycasts, so each arc runs for the full lifetime.
    const uint32_t mask = ps->collision.enabled ? ps->collision.collidesWith : 0u;
    for (int k = 0; k < n; ++k) {
        Arc& arc = m_arcs[static_cast<size_t>(k)];
        // Spreads the streams evenly from -half to +half: five streams at 30 degrees leave at -30,
        // -15, 0, 15 and 30. The test for n > 1 avoids dividing by zero.
        const float a = fan && n > 1 ? half * (2.0f * static_cast<float>(k) / static_cast<float>(n - 1) - 1.0f) : 0.0f;
        const glm::vec3 v0 = t->TransformVector({std::sin(a), 0.0f, std::cos(a)}) * speed;
        arc.points.clear();
        arc.points.push_back(origin);
        arc.landed = false;
        arc.length = 0.0f;
        glm::vec3 p = origin;
        const float h = life / static_cast<float>(segs);
        for (int j = 1; j <= segs; ++j) {
            const float time = h * static_cast<float>(j);
            // Worked out from the origin each time rather than from the previous point, so
            // rounding does not build up along the arc.
            const glm::vec3 q = origin + v0 * time + 0.5f * g * time * time;
            const glm::vec3 d = q - p;
            const float len = glm::length(d);
            // A segment this short has no usable direction and would divide by almost zero; p
            // stays put, so the next segment starts from the last kept point.
            if (len < 1e-6f) continue;
            rw::RaycastHit hit;
            if (mask != 0u && rw::Physics::Raycast(p, d / len, len, mask, hit)) {
                arc.points.push_back(hit.point);
                arc.length += hit.distance;
                arc.landed = true;
                arc.hitPoint = hit.point;
                arc.hitNormal = hit.normal;
                // The time of impact is the segment's start plus the share covered before the hit:
                // with h = 0.1, time = 0.3 and a hit halfway, 0.25 s.
                arc.hitVelocity = v0 + g * (time - h + h * hit.distance / len);
                break;
            }
            arc.points.push_back(q);
            arc.length += len;
            p = q;
        }
    }
}

void JetStream::Fill() {
    rw::ParticleRenderer* pr = m_renderer.Get();
    if (!pr) return;
    rw::ParticleSystem* ps = jet.Get();
    auto& out = pr->particles;
    out.clear();
    const bool fan = ps->shape.enabled && ps->shape.shapeType == rw::ParticleShapeType::Fan;
    // At least 1, because Trace clamps the stream count, so the division below is defined.
    const int n = static_cast<int>(m_arcs.size());
    // A fan's streams share its width: each covers a little more than its slice.
    const float fanSpread =
        fan ? 2.0f * std::tan(glm::radians(std::clamp(ps->shape.angle, 0.0f, 89.9f))) / static_cast<float>(n) * 0.9f
            : 0.0f;
    const float scale = glm::length(ps->transform()->TransformVector({1.0f, 0.0f, 0.0f}));
    uint32_t strip = 0;
    for (const Arc& arc : m_arcs) {
        const float end = std::min(m_to, arc.length);
        if (m_from >= end || arc.points.size() < 2) {
            // An arc that draws nothing still uses up its two strip numbers. The ripple's phase
            // depends on the number, so the other streams would jump if it shifted.
            strip += 2;
            continue;
        }
        // Two strips: the soft sheath first, the bright core over it.
        for (int layer = 0; layer < 2; ++layer, ++strip) {
            const glm::vec4 colour = layer == 0 ? sheathColor : coreColor;
            const float widthScale = layer == 0 ? 1.8f : 0.6f;
            float walked = 0.0f;
            auto emit = [&](const glm::vec3& p, float dist) {
                // A slow ripple down the stream keeps it from reading as a glass rod.
                const float ripple = 1.0f + 0.12f * std::sin(dist * 9.0f - m_clock * 45.0f + static_cast<float>(strip));
                // With scale 1 and no fan, the core 2 m out is (0.012 + 0.02 * 2) * 0.6, about
                // 0.031 m wide before the ripple.
                const float w = (coreWidth * scale + (spread + fanSpread) * dist) * widthScale * ripple;
                glm::vec4 c = colour;
                // Thinning out towards a free end; full to the wall where it lands.
                if (!arc.landed) c.a *= std::clamp(1.0f - dist / std::max(arc.length, 1e-3f), 0.0f, 1.0f);
                out.push_back({p, glm::vec3(0.0f), w, c, strip});
            };
            // Clips the arc to the span from m_from to end. With points at 0, 1, 2 and 3 m and a
            // span of 0.5 to 2.2, it emits 0.5, 1, 2 and 2.2.
            for (size_t i = 0; i + 1 < arc.points.size(); ++i) {
                const glm::vec3 a = arc.points[i], b = arc.points[i + 1];
                const float len = glm::length(b - a);
                const float s0 = walked, s1 = walked + len;
                walked = s1;
                if (s1 <= m_from) continue;
                if (s0 >= end) break;
                if (s0 >= m_from) {
                    emit(a, s0);
                } else {
                    emit(glm::mix(a, b, (m_from - s0) / len), m_from);
                }
                if (s1 >= end) {
                    emit(glm::mix(a, b, std::clamp((end - s0) / len, 0.0f, 1.0f)), end);
                    break;
                }
                // The summed lengths can fall just short of end through rounding; this still
                // closes the strip at the last point.
                if (i + 2 == arc.points.size()) emit(b, s1);
            }
        }
    }
}

void JetStream::Splash(float dt) {
    rw::ParticleSystem* drops = splash.Get();
    if (!drops) return;
    int landed = 0;
    for (const Arc& arc : m_arcs)
        if (arc.landed && m_to >= arc.length && m_from < arc.length) ++landed;
    if (landed == 0) {
        // Drops the saved fraction, so the next landing starts its count afresh.
        m_splashCarry = 0.0f;
        return;
    }
    // Carries fractions between frames: 90 a second at 60 frames is 1.5 a frame, emitted as 1,
    // then 2.
    m_splashCarry += splashPerSecond * dt;
    int count = static_cast<int>(m_splashCarry);
    m_splashCarry -= static_cast<float>(count);
    // Round the landed arcs, so a fan splashes all along its line.
    int k = static_cast<int>(m_clock * 97.0f);
    // Ends because at least one arc passed the same test above; without that early return it would
    // spin forever.
    while (count > 0) {
        const Arc& arc = m_arcs[static_cast<size_t>(k++ % static_cast<int>(m_arcs.size()))];
        if (!(arc.landed && m_to >= arc.length && m_from < arc.length)) continue;
        // At most two droplets per visit, so 5 are shared out as 2, 2 and 1 over successive landed
        // arcs.
        const int here = std::min(count, 2);
        count -= here;
        // Off the surface along the reflected jet, the splash's own cone scattering it
        // about the surface's normal.
        const glm::vec3 n = glm::normalize(arc.hitNormal);
        // One splash system serves all the arcs, so it is moved to each hit before emitting there.
        drops->transform()->SetPositionAndRotation(arc.hitPoint + n * 0.02f, rw::Quat::LookRotation(n));
        drops->EmitAt(here, arc.hitPoint + n * 0.02f, Bounce(arc.hitVelocity, n) * bounceShare);
    }
}

} // namespace content
