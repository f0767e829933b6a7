// Camera projection, point conversions and the enabled-camera list.
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/QualitySettings.h"
#include "engine/Transform.h"

namespace rw {

namespace {
// Keeps the list of enabled cameras and converts points between world, viewport and screen space.
// OnEnable and OnDisable maintain the list, in enable order, and the static lookups read it. World
// conversions pass through viewport space: screen points are first mapped through rect, then
// placed in the world using the field of view, aspect and the transform's position and rotation.
// Matrices and conversions are computed afresh on each call, so nothing needs refreshing after a
// field changes.
std::vector<Camera*>& List() {
    static std::vector<Camera*> list;
    return list;
}
uint64_t g_enableCounter = 0;
} // namespace

// Appending keeps the list in enable order, which main() and the tie order of GetAllCameras depend
// on. The search stops a second call from listing the camera twice.
void Camera::OnEnable() {
    if (std::find(List().begin(), List().end(), this) != List().end()) return;
    m_enableSequence = ++g_enableCounter;
    List().push_back(this);
}

void Camera::OnDisable() { std::erase(List(), this); }

Camera* Camera::main() {
    for (Camera* c : List())
        if (c->gameObject()->CompareTag("MainCamera")) return c;
    return List().empty() ? nullptr : List().front();
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    GetAllCameras(out);
    return out;
}

// The strict comparison never swaps equal depths, so cameras with depths 1, 0, 0 come out as
// second, third, first.
void Camera::GetAllCameras(std::vector<Camera*>& out) {
    out.assign(List().begin(), List().end());
    // Insertion sort: stable, and no temporary buffer (there are only a few cameras).
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) std::swap(out[j], out[j - 1]);
}

int Camera::allCamerasCount() { return static_cast<int>(List().size()); }

int Camera::pixelX() const { return static_cast<int>(std::lround(rect.x * Screen::width())); }
int Camera::pixelY() const { return static_cast<int>(std::lround(rect.y * Screen::height())); }
// At least one pixel, so aspect() never divides by zero when rect or the screen collapses.
int Camera::pixelWidth() const { return std::max(1, static_cast<int>(std::lround(rect.width * Screen::width()))); }
int Camera::pixelHeight() const {
    return std::max(1, static_cast<int>(std::lround(rect.height * Screen::height())));
}
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

glm::mat4 Camera::worldToCameraMatrix() const {
    // Rigid pose only: the inverse of rotation-then-translation.
    const Transform* t = transform();
    glm::mat3 r = glm::mat3_cast(t->rotation());
    // A rotation matrix is orthonormal, so its transpose is its inverse.
    glm::mat3 rt = glm::transpose(r);
    glm::mat4 view(rt);
    // Moves the camera's own position to the origin. An unrotated camera at (0, 0, -10) sees the
    // world origin at z = 10.
    view[3] = glm::vec4(-(rt * t->position()), 1.0f);
    return view;
}

glm::mat4 Camera::projectionMatrix() const {
    float n = std::max(nearClipPlane, 1e-4f);
    // Keeps far beyond near, since the projection divides by their difference.
    float f = std::max(farClipPlane, n * 1.001f);
    float fov = std::clamp(fieldOfView, 0.01f, 179.0f);
    // Camera space looks along +z, so the left-handed perspective applies.
    return glm::perspectiveLH_NO(fov * Mathf::Deg2Rad, aspect(), n, f);
}

// Exact inverse of ViewportToScreenPoint, using the unrounded rect rather than pixelX() and
// pixelWidth(). With a screen 800 wide and rect x and width both 0.5, pixel 600 gives (600 - 400)
// / 400 = 0.5.
glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const {
    return {(s.x - rect.x * Screen::width()) / (rect.width * Screen::width()),
            (s.y - rect.y * Screen::height()) / (rect.height * Screen::height()), s.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& v) const {
    return {rect.x * Screen::width() + v.x * rect.width * Screen::width(),
            rect.y * Screen::height() + v.y * rect.height * Screen::height(), v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& v) const {
    // Point at camera-space depth v.z through the viewport position.
    float tanHalf = std::tan(std::clamp(fieldOfView, 0.01f, 179.0f) * 0.5f * Mathf::Deg2Rad);
    // Viewport 0..1 becomes -1..1 about the centre, then widens with depth. At 90 degrees, aspect
    // 1 and depth 10, viewport x = 1 lands 10 units to the right.
    float x = (v.x * 2.0f - 1.0f) * tanHalf * aspect() * v.z;
    float y = (v.y * 2.0f - 1.0f) * tanHalf * v.z;
    const Transform* t = transform();
    return t->position() + t->rotation() * glm::vec3(x, y, v.z);
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

// Behind the camera z is negative and dividing by it mirrors x and y, so check z before using the
// position.
glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec3 c = glm::vec3(worldToCameraMatrix() * glm::vec4(world, 1.0f));
    float tanHalf = std::tan(std::clamp(fieldOfView, 0.01f, 179.0f) * 0.5f * Mathf::Deg2Rad);
    if (std::fabs(c.z) < 1e-12f) return {0.5f, 0.5f, 0.0f};  // on the camera plane: no direction
    float x = c.x / (c.z * tanHalf * aspect());
    float y = c.y / (c.z * tanHalf);
    return {x * 0.5f + 0.5f, y * 0.5f + 0.5f, c.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Ray Camera::ViewportPointToRay(const glm::vec3& v) const {
    // The same floor as in projectionMatrix(), so rays start on the near plane that is drawn.
    float n = std::max(nearClipPlane, 1e-4f);
    glm::vec3 onNear = ViewportToWorldPoint({v.x, v.y, n});
    return Ray(onNear, onNear - transform()->position());
}

Ray Camera::ScreenPointToRay(const glm::vec3& s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

} // namespace rw
