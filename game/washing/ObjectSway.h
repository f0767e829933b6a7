// ObjectSway: sways the object it sits on (the gun in view) against the look swipe,
// so it lags behind the look motion and eases back to rest when the finger stops.
//
// Usage:
//   auto* sway = gunHolder->AddComponent<ObjectSway>();
//   sway->amount = 0.002f;  sway->maxAmount = 0.06f;  sway->smoothAmount = 6.0f;
//
// Contract:
// - Start takes the rest local position (initPos).
// - LateUpdate: with a user-interface manager and its touch pad, mouseX/mouseY become
//   -(swipe x/y * amount), clamped to [-maxAmount, maxAmount]; otherwise they keep
//   their last values. The local position moves towards initPos + (mouseX, mouseY, 0)
//   by clamp(frame time * smoothAmount, 0, 1) of the way (game time: pause freezes it).
// - OnDisable puts the object back at initPos, once that is known (a sway disabled
//   before its first frame leaves the object where it is).
#pragma once

#include <glm/glm.hpp>

#include "engine/Behaviour.h"

class ObjectSway : public rw::Behaviour {
public:
    float amount = 0.0f;        // scene value: sway per pixel of swipe
    float maxAmount = 0.0f;     // scene value: largest offset per axis
    float smoothAmount = 0.0f;  // scene value: per second

    glm::vec3 initPos{0.0f};
    glm::vec3 finalPos{0.0f};
    float mouseX = 0.0f;
    float mouseY = 0.0f;

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;
};
