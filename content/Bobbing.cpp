// A boat riding the swell.
#include "content/Bobbing.h"

#include <cmath>

#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace content {

// Records the pose found at Start, then rebuilds the pose from it and the clock in each Update, so
// offsets never add up and drift.
void Bobbing::Start() {
    m_position = transform()->position();
    m_rotation = transform()->rotation();
    m_started = true;
    for (rw::Collider* c : gameObject()->GetComponentsInChildren<rw::Collider>(true)) c->SetStatic(false);
}

void Bobbing::Update() {
    if (!m_started) return;
    // The 0.1 s floor keeps a zero or negative period from dividing by zero or running backwards.
    const float w = 6.2831853f / std::max(period, 0.1f), t = rw::Time::time();
    // 0.8 + 0.2 = 1, which bounds the sum to +-heave.
    const float up = heave * (0.8f * std::sin(w * t) + 0.2f * std::sin(w * 2.3f * t + 1.1f));
    const float r = roll * std::sin(w * 0.9f * t + 0.6f), p = pitch * std::sin(w * 0.7f * t + 2.2f);
    const glm::quat tilt = glm::angleAxis(glm::radians(r), glm::vec3(1, 0, 0)) *
                           glm::angleAxis(glm::radians(p), glm::vec3(0, 0, 1));
    transform()->SetPositionAndRotation(m_position + glm::vec3(0.0f, up, 0.0f), m_rotation * tilt);
}

} // namespace content
