// Collider base: joining and leaving the physics world with the behaviour's state.
#include "engine/Collider.h"

#include "engine/GameObject.h"
#include "engine/MeshCollider.h"
#include "engine/PhysicsWorld.h"

namespace rw {

// Covers a collider destroyed while still registered; m_world is set only during registration, so
// otherwise this does nothing.
Collider::~Collider() {
    if (m_world) m_world->Remove(this);
}

void Collider::OnEnable() { PhysicsWorld::Current().Add(this); }

void Collider::OnDisable() {
    if (m_world) m_world->Remove(this);
}

void Collider::SetIsTrigger(bool trigger) {
    // Setting the same value again returns early and queues no rebuild.
    if (trigger == m_isTrigger) return;
    m_isTrigger = trigger;
    ShapeChanged();
}

void Collider::SetStatic(bool isStatic) {
    if (isStatic == m_isStatic) return;
    m_isStatic = isStatic;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (m_world) m_world->ShapeChanged(this);
}

// A collider without an object reports layer 0.
int Collider::layer() const { return gameObject() ? gameObject()->layer() : 0; }

Bounds Collider::bounds() const {
    const MeshShape* mesh = nullptr;
    // The tag must match the real class, because this downcast is unchecked. Other shapes pass
    // null.
    if (m_shape == ColliderShape::Mesh) mesh = static_cast<const MeshCollider*>(this)->shape().get();
    return ShapeBounds(m_shape, WorldPose(), mesh);
}

} // namespace rw
