// Transform: local pose, cached world matrix, hierarchy.
#include "engine/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Runtime.h"

namespace rw {

// ---- pose -----------------------------------------------------------------------

void Transform::SetLocalPosition(const glm::vec3& p) {
    m_localPosition = p;
    Invalidate();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    // Normalized on entry because rotation() hands a root's local rotation back as it is.
    m_localRotation = Quat::Normalize(q);
    Invalidate();
}
glm::vec3 Transform::localEulerAngles() const { return Quat::EulerAngles(m_localRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(Quat::Euler(degrees)); }
void Transform::SetLocalScale(const glm::vec3& s) {
    m_localScale = s;
    Invalidate();
}

// Refreshes lazily: a dirty transform first asks its parent, which refreshes itself the same way
// up the chain. The reference points at the cache, so a later recompute changes what it shows.
const glm::mat4& Transform::localToWorldMatrix() const {
    if (m_worldDirty) {
        // Read right to left: a point is scaled, then rotated, then moved, so the local position
        // is not affected by this transform's own scale.
        glm::mat4 local = glm::translate(glm::mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                          glm::scale(glm::mat4(1.0f), m_localScale);
        m_world = m_parent ? m_parent->localToWorldMatrix() * local : local;
        m_worldDirty = false;
    }
    return m_world;
}

// Inverted anew on each call, as only the forward matrix is cached; keep the result when
// converting many points.
glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }

void Transform::SetPosition(const glm::vec3& p) {
    // Goes through the parent's full inverse matrix, scale included. Under an unrotated parent at
    // x = 10 with scale 2, world x = 14 is stored as local x = 2.
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(p) : p;
    Invalidate();
}

// Multiplies quaternions up the chain instead of extracting them from the world matrix, where
// scale is mixed in.
glm::quat Transform::rotation() const {
    return m_parent ? Quat::Normalize(m_parent->rotation() * m_localRotation) : m_localRotation;
}

void Transform::SetRotation(const glm::quat& q) {
    // World rotation is parent * local, so the parent's inverse goes on the left to solve for
    // local.
    m_localRotation = m_parent ? Quat::Normalize(Quat::Inverse(m_parent->rotation()) * q) : Quat::Normalize(q);
    Invalidate();
}

glm::vec3 Transform::eulerAngles() const { return Quat::EulerAngles(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(Quat::Euler(degrees)); }

// Takes the world rotation out of the matrix and reads the diagonal. Rotated children of
// non-uniformly scaled parents also have shear off the diagonal, which is dropped, so the result
// is then an approximation.
glm::vec3 Transform::lossyScale() const {
    const glm::mat4& m = localToWorldMatrix();
    glm::mat3 rs = glm::mat3_cast(Quat::Inverse(rotation())) * glm::mat3(m);
    return {rs[0][0], rs[1][1], rs[2][2]};
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    SetPosition(p);
    SetRotation(q);
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
void Transform::SetForward(const glm::vec3& direction) { SetRotation(Quat::LookRotation(direction)); }

// ---- between spaces ----------------------------------------------------------------

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    // w = 1 lets the translation apply; the vector versions pass w = 0 to leave it out.
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
    return Quat::Inverse(rotation()) * d;
}
glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(v, 0.0f));
}
glm::vec3 Transform::InverseTransformVector(const glm::vec3& v) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(v, 0.0f));
}

void Transform::Translate(const glm::vec3& delta, Space relativeTo) {
    // The Self case turns the delta but does not scale it, so one unit is one world unit at any
    // scale. With a yaw of 90 degrees, a delta of +Z moves along world +X.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space relativeTo) {
    glm::quat r = Quat::Euler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (relativeTo == Space::Self) SetLocalRotation(m_localRotation * r);
    else SetRotation(r * rotation());
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    glm::quat r = Quat::AngleAxis(degrees, axis);
    // Swings the offset from the pivot, then turns the object by the same amount so it keeps
    // facing the pivot as before.
    SetPosition(point + r * (position() - point));
    SetRotation(r * rotation());
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is kept.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(Quat::LookRotation(dir, worldUp));
}

// ---- hierarchy -------------------------------------------------------------------

void Transform::Invalidate() {
    ++s_changeEpoch;
    // A dirty leaf has no cache to drop, but its version still rises so that whoever compares
    // versions sees this change too. A dirty transform with children carries on below, because
    // their versions must rise as well.
    if (m_worldDirty && m_children.empty()) {
        ++m_worldVersion;
        return;
    }
    m_worldDirty = true;
    ++m_worldVersion;
    for (Transform* c : m_children) c->Invalidate();
}

// Does not invalidate; SetParent does that once the new link and local pose are in place.
void Transform::DetachFromParent() {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    // Starts at the new parent itself, so parenting to oneself is refused too. A cycle would make
    // the upward walks and Invalidate run without end.
    for (Transform* p = parent; p; p = p->m_parent) {
        if (p == this) {
            Log::Error("SetParent: \"" + name() + "\" cannot become a child of its own descendant");
            return;
        }
    }
    // The world pose has to be read before the link changes, since it is derived from the old
    // parent chain.
    glm::vec3 worldPos = position();
    glm::quat worldRot = rotation();
    glm::vec3 worldScale = lossyScale();
    DetachFromParent();
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    if (worldPositionStays) {
        m_localPosition = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
        m_localRotation = parent ? Quat::Normalize(Quat::Inverse(parent->rotation()) * worldRot) : worldRot;
        glm::vec3 ps = parent ? parent->lossyScale() : glm::vec3(1.0f);
        // An axis the parent scales to nearly zero cannot be divided out, so the world scale is
        // taken as local. Otherwise a world scale of 6 under a parent scale of 2 becomes 3.
        auto safeDiv = [](float a, float b) { return std::abs(b) > 1e-12f ? a / b : a; };
        m_localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
    }
    Invalidate();
    GameObject* go = gameObject();
    if (parent) {
        // Moves the whole subtree into the parent's scene, with an explicit stack instead of
        // recursion. Detaching to no parent leaves the scene as it was.
        std::vector<Transform*> stack{this};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->gameObject()->m_scene = parent->gameObject()->m_scene;
            for (Transform* c : t->m_children) stack.push_back(c);
        }
    }
    Runtime::Current().OnParentChanged(go);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return const_cast<Transform*>(t);
}

// Consumes one name per pass and takes the first sibling that matches, without backtracking: if
// two children are called "A", "A/B" searches only the first. An empty path gives null, and "A/"
// finds the same child as "A".
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : current->m_children)
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return current == this ? nullptr : const_cast<Transform*>(current);
}

// Counts a transform as a child of itself; a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!m_parent) return 0;
    auto& s = m_parent->m_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& s = m_parent->m_children;
    // Removed before clamping, so the index means the final position: in [A, B, C], moving A to 2
    // gives [B, C, A].
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

// Any index past the end works here, because SetSiblingIndex clamps it.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

} // namespace rw
