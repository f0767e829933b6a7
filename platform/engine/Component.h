// Components: what a game object is made of. Behaviour (Behaviour.h) is the base of
// everything with lifecycle hooks; Transform (Transform.h) is on every object.
//
// Usage:
//   auto* spray = go->AddComponent<WM_Spray>();
//   Light* l = spray->GetComponent<Light>();      // on the same object, or null
//
// Contract: a component belongs to exactly one game object for its whole life and is
// destroyed with it. name() is its object's name.
#pragma once

#include <string>
#include <vector>

#include "engine/Object.h"

namespace rw {

class GameObject;
class Transform;

class Component : public Object {
public:
    GameObject* gameObject() const { return m_gameObject; }
    Transform* transform() const;
    const std::string& name() const override;

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Runtime;
    GameObject* m_gameObject = nullptr;
};

} // namespace rw
