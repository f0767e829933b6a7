// WM_Raycast: the washer's aim ray and washing range. Every frame it casts from the
// player's camera through the tip of the water jet and records whether a surface was
// hit, how far, whether that surface is washable and in range (it has a physics
// material and lies within the range for the camera's tilt) and whether the gun is
// so close it must be pulled back.
//
// Usage:
//   ray->m_PlayerCam = camera;  ray->m_ParticleEndPoint = jetTip;
//   ray->m_IgnoreLayer = rw::LayerMask::GetMask({"Player"});
//   if (ray->IsInWashingRange) ...;  float shrink = ray->FXShrinkValue();
//
// Contract:
// - Casts at most 100 units against every layer not in m_IgnoreLayer, once a frame
//   in Update; nothing is allocated per frame.
// - On a hit: isDetecting, ColliderMat (the hit collider's shared material, or none),
//   MachineShouldHide (distance <= m_ShrinkDistance.x), IsInWashingRange (distance
//   <= DynamicWashLength() and ColliderMat set) and HitDistance are updated. On a
//   miss after a hit only isDetecting and IsInWashingRange are cleared; the rest keep
//   their last values.
// - ColliderMat is shared by every WM_Raycast (only the selected gun runs) and is
//   forgotten when the runtime shuts down.
#pragma once

#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/PhysicsMaterial.h"
#include "engine/Ray.h"
#include "engine/Transform.h"

class WM_Raycast : public rw::Behaviour {
public:
    static constexpr float kMaxRayLength = 100.0f;

    rw::Ref<rw::Camera> m_PlayerCam;
    rw::Ref<rw::Transform> m_ParticleEndPoint;
    uint32_t m_IgnoreLayer = 0;
    glm::vec2 m_ParticleLengthByAngle{4.0f, 4.45f};
    float m_PlayerCamTiltAngle = 80.0f;
    glm::vec2 m_ShrinkDistance{0.0f, 3.0f};

    bool MachineShouldHide = false;
    bool IsInWashingRange = false;
    float HitDistance = 0.0f;
    static inline std::shared_ptr<rw::PhysicsMaterial> ColliderMat;

    float xAngle = 0.0f;
    float dLength = 0.0f;
    rw::RaycastHit hitInfo;
    rw::Ray m_Ray;
    bool isDetecting = false;

    // The washing range for the camera's tilt now (stores xAngle and dLength).
    float DynamicWashLength();
    // 0 beyond the shrink start distance, rising to 1 at the hide distance.
    float FXShrinkValue() const;
    bool CanShrink() const;
    bool IsValidDistance(float dis) const;

    void Awake() override;
    void Update() override;
};
