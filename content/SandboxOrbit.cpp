// The Sandbox's orbiting camera.
#include "content/SandboxOrbit.h"

#include <algorithm>
#include <cmath>

#include "engine/Input.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace content {

void SandboxOrbit::Start() { Apply(); }

void SandboxOrbit::LateUpdate() {
    using rw::Input::GetKey;
    using rw::KeyCode;
    const float dt = rw::Time::unscaledDeltaTime();
    float turn = 0.0f, tilt = 0.0f;
    // Opposite keys add up to zero, so holding both keeps the camera still.
    if (GetKey(KeyCode::LeftArrow) || GetKey(KeyCode::A)) turn += 1.0f;
    if (GetKey(KeyCode::RightArrow) || GetKey(KeyCode::D)) turn -= 1.0f;
    if (GetKey(KeyCode::UpArrow) || GetKey(KeyCode::W)) tilt += 1.0f;
    if (GetKey(KeyCode::DownArrow) || GetKey(KeyCode::S)) tilt -= 1.0f;
    yaw += turn * turnSpeed * dt;
    pitch += tilt * turnSpeed * dt;
    if (rw::Input::GetMouseButton(rw::MouseButton::Right)) {
        glm::vec2 d = rw::Input::mouseDelta();
        // The mouse delta is already the movement of one frame, so it is not scaled by dt: a delta
        // of 40 turns 10 degrees.
        yaw += d.x * 0.25f;
        pitch -= d.y * 0.25f;
    }
    // Zoom is proportional: from 9, one step in gives 8.1 and one step out gives 10.
    distance *= std::pow(0.9f, rw::Input::mouseScrollDelta());
    Apply();
}

void SandboxOrbit::Apply() {
    // Clamps the stored fields, so input held against a limit does not build up and reversing
    // responds at once.
    pitch = std::clamp(pitch, minPitch, maxPitch);
    distance = std::clamp(distance, minDistance, maxDistance);
    const glm::quat look = rw::Quat::Euler(pitch, yaw, 0.0f);
    transform()->SetPositionAndRotation(target - (look * rw::Vec3::forward) * distance, look);
}

} // namespace content
