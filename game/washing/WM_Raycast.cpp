// WM_Raycast: the per-frame aim ray, the washing range by camera tilt and the jet
// shrink value.
#include "game/washing/WM_Raycast.h"

#include <algorithm>

#include "game/core/RuntimeScope.h"

namespace {
bool s_resetHooked = false;  // the shared material is forgotten with its runtime
}

void WM_Raycast::Awake() {
    // ColliderMat is static, so no component's destruction releases it; this reset does.
    ForgetOnceWithRuntime(s_resetHooked, [] { ColliderMat.reset(); });
}

void WM_Raycast::Update() {
    rw::Camera* cam = m_PlayerCam.Get();
    rw::Transform* tip = m_ParticleEndPoint.Get();
    if (!cam || !tip) return;

    const glm::vec3 viewport = cam->WorldToViewportPoint(tip->position());
    // Projecting the tip to the viewport and back gives a ray that starts at the camera and passes
    // through the tip as seen on screen.
    m_Ray = cam->ViewportPointToRay(viewport);

    if (rw::Physics::Raycast(m_Ray, hitInfo, kMaxRayLength, ~m_IgnoreLayer)) {
        isDetecting = true;
        rw::Collider* collider = hitInfo.collider.Get();
        ColliderMat = collider ? collider->sharedMaterial : nullptr;
        MachineShouldHide = hitInfo.distance <= m_ShrinkDistance.x;
        const float d = DynamicWashLength();
        IsInWashingRange = hitInfo.distance <= d && ColliderMat != nullptr;
        HitDistance = hitInfo.distance;
    } else if (isDetecting) {
        isDetecting = false;
        IsInWashingRange = false;
    }
}

float WM_Raycast::DynamicWashLength() {
    float pitch = 0.0f;
    if (rw::Camera* cam = m_PlayerCam.Get()) pitch = cam->transform()->eulerAngles().x;
    // Pitch comes as 0..360, so 350 means 10 degrees the other way; folding treats looking up and
    // down alike.
    const float tilt = pitch > 180.0f ? 360.0f - pitch : pitch;
    xAngle = 1.0f - tilt / m_PlayerCamTiltAngle;
    // With the defaults, a tilt of 20 gives xAngle 0.75 and a range of 4 + 0.45 * 0.75 = 4.3375. A
    // level camera gets 4.45, and a tilt of 80 or more gets 4.
    dLength = m_ParticleLengthByAngle.x +
              (m_ParticleLengthByAngle.y - m_ParticleLengthByAngle.x) * std::clamp(xAngle, 0.0f, 1.0f);
    return dLength;
}

float WM_Raycast::FXShrinkValue() const {
    const float a = m_ShrinkDistance.y;
    const float b = m_ShrinkDistance.x;
    // Equal distances would divide by zero below.
    if (a == b) return 0.0f;
    // With the default distances (0, 3), a hit at 1.5 gives (1.5 - 3) / (0 - 3) = 0.5.
    return std::clamp((HitDistance - a) / (b - a), 0.0f, 1.0f);
}

// HitDistance keeps its old value after a miss, so isDetecting has to be tested too.
bool WM_Raycast::CanShrink() const { return isDetecting && HitDistance <= m_ShrinkDistance.y; }

bool WM_Raycast::IsValidDistance(float dis) const { return isDetecting && HitDistance <= dis; }
