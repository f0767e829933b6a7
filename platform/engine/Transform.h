// Transform: position, rotation and scale of a game object, relative to its parent.
//
// Usage:
//   t->SetLocalPosition({0, 1.6f, 0});
//   t->SetEulerAngles({10, 90, 0});             // degrees: pitch, yaw, roll
//   glm::vec3 aim = t->forward();
//   glm::vec3 tip = t->TransformPoint({0, 0, 0.5f});
//
// Contract:
// - Axes: Y up, forward +Z, right +X. Euler angles are degrees, read back each in
//   0..360, and compose as R = Ry(y) * Rx(x) * Rz(z) (roll first, then pitch, then
//   yaw); positive x pitches forward down, positive y turns forward towards +X.
// - World values are composed from the parent chain (translation, rotation, then
//   non-uniform scale of the parent); setters of world values solve for the local
//   value. World matrices are cached and invalidated down the hierarchy on change.
// - SetParent(parent, worldPositionStays = true) keeps the world pose by default; a
//   child joins its parent's scene. Children keep their sibling order.
#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Component.h"

namespace rw {

enum class Space { World, Self };

class Transform final : public Component {
public:
    Transform() = default;

    // Local
    const glm::vec3& localPosition() const { return m_localPosition; }
    void SetLocalPosition(const glm::vec3& p);
    const glm::quat& localRotation() const { return m_localRotation; }
    void SetLocalRotation(const glm::quat& q);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    const glm::vec3& localScale() const { return m_localScale; }
    void SetLocalScale(const glm::vec3& s);

    // World
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 lossyScale() const;
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    void SetForward(const glm::vec3& direction);

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;

    // Between spaces
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;          // rotation only
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
    glm::vec3 TransformVector(const glm::vec3& v) const;             // rotation and scale
    glm::vec3 InverseTransformVector(const glm::vec3& v) const;

    void Translate(const glm::vec3& delta, Space relativeTo = Space::Self);
    void Rotate(const glm::vec3& eulerDegrees, Space relativeTo = Space::Self);
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});

    // Hierarchy
    Transform* parent() const { return m_parent; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const { return m_children[static_cast<size_t>(index)]; }
    // A direct child by name, or a path "A/B/C" of names; null when not found.
    Transform* Find(std::string_view nameOrPath) const;
    bool IsChildOf(const Transform* ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    // Bumped whenever this transform's world matrix may have changed (renderers and
    // colliders compare it to know when to resync).
    uint64_t worldVersion() const { return m_worldVersion; }
    // Bumped by any transform's change and any object's layer change, in any runtime:
    // a query that saw this value needs no per-collider check while it stays.
    static uint64_t ChangeEpoch() { return s_changeEpoch; }
    static void NoteChange() { ++s_changeEpoch; }

private:
    friend class Runtime;
    friend class GameObject;
    void Invalidate();
    void DetachFromParent();

    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    mutable glm::mat4 m_world{1.0f};
    mutable bool m_worldDirty = true;
    mutable uint64_t m_worldVersion = 1;
    static inline uint64_t s_changeEpoch = 1;
};

} // namespace rw
