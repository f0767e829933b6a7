// Cameras: a perspective view of the scene into a rectangle of the screen, and the
// conversions between screen, viewport and world points.
//
// Usage:
//   auto* cam = go->AddComponent<rw::Camera>();
//   go->SetTag("MainCamera");
//   cam->fieldOfView = 60; cam->backgroundColor = {0.5f, 0.7f, 0.9f, 1};
//   rw::Ray r = rw::Camera::main()->ScreenPointToRay({mouse.x, mouse.y, 0});
//   glm::vec3 s = cam->WorldToScreenPoint(target);    // pixels, z = depth in front
//
// Contract:
// - The camera looks along its transform's forward (+Z) with its up (+Y); scale of
//   the transform is ignored.
// - fieldOfView is the vertical angle in degrees; aspect = pixelWidth / pixelHeight.
// - Screen points are render-target pixels (rw::Screen width x height), origin at
//   the bottom-left; viewport points are 0..1 over the camera's rect. The z of a
//   point is its distance in front of the camera along forward (world units).
// - ScreenPointToRay / ViewportPointToRay start on the near plane and point away
//   from the camera through that pixel (their z is ignored).
// - ScreenToWorldPoint(WorldToScreenPoint(p)) gives back p for any p in front.
// - main() is the first enabled camera tagged "MainCamera", else the first enabled
//   camera, else null. Cameras render in ascending depth, ties in enable order.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Behaviour.h"
#include "engine/Ray.h"

namespace rw {

// A rectangle in normalised viewport space (0..1, origin bottom-left).
struct ViewportRect {
    float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
};

enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera final : public Behaviour {
public:
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    ViewportRect rect;
    float depth = 0.0f;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    uint32_t cullingMask = 0xFFFFFFFFu;

    static Camera* main();
    // Enabled cameras, sorted by depth (stable). GetAllCameras fills `out` (reusing
    // its storage, for renderers that must not allocate every frame).
    static std::vector<Camera*> allCameras();
    static void GetAllCameras(std::vector<Camera*>& out);
    static int allCamerasCount();

    // The camera's rect in render-target pixels.
    int pixelX() const;
    int pixelY() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    glm::mat4 worldToCameraMatrix() const;  // camera space: x right, y up, z forward
    glm::mat4 projectionMatrix() const;     // to GL clip space (-1..1 depth)
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    Ray ViewportPointToRay(const glm::vec3& viewportPoint) const;
    Ray ScreenPointToRay(const glm::vec3& screenPoint) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewportPoint) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screenPoint) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screenPoint) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewportPoint) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    uint64_t m_enableSequence = 0;
};

} // namespace rw
