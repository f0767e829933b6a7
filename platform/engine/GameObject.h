// Scene objects: a name, a layer, an active flag, a transform and components.
//
// Usage:
//   rw::GameObject* van = rw::GameObject::Create("Van");
//   van->transform()->SetParent(yard->transform());
//   auto* washable = van->AddComponent<Paint3D_ObjectToBeWashed>();
//   van->SetActive(false);
//
// Contract:
// - activeSelf is the object's own flag; activeInHierarchy is true when it and all
//   its parents are active. Changing either runs OnEnable/OnDisable (and first-time
//   Awake) of the behaviours whose activeInHierarchy changed, and deactivation stops
//   their routines. Switching on wakes them in execution order (see Behaviour.h),
//   not in hierarchy order.
// - A new object goes into the scene being built (inside a scene builder), else the
//   parent's scene, else the active scene. Parenting moves the child to the parent's
//   scene.
// - AddComponent on an active object wakes the component at once (Awake, OnEnable),
//   except inside a scene or prefab build, which wakes everything at its end.
// - Searches: GetComponent(s) look at this object; ...InChildren at this object and
//   its descendants depth-first (inactive ones only when asked); ...InParent at this
//   object and its ancestors.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace rw {

class Transform;
struct SceneData;
class Scene;

class GameObject final : public Object {
public:
    static GameObject* Create(std::string_view name = "GameObject", Transform* parent = nullptr);
    // The first active object with this name in the loaded scenes, or null.
    static GameObject* Find(std::string_view name);

    const std::string& name() const override { return m_name; }
    void SetName(std::string_view name) { m_name = std::string(name); }
    int layer() const { return m_layer; }
    void SetLayer(int layer);
    const std::string& tag() const { return m_tag; }
    void SetTag(std::string_view tag) { m_tag = std::string(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    Transform* transform() const { return m_transform; }
    Scene scene() const;

    template <class T, class... Args> T* AddComponent(Args&&... args);
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    ~GameObject() override;

private:
    friend class Runtime;
    friend class Transform;
    explicit GameObject(std::string_view name);
    void AttachComponent(std::unique_ptr<Component> c, uint32_t hooks, int order);
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    Transform* m_transform = nullptr;
    SceneData* m_scene = nullptr;
    std::vector<std::unique_ptr<Component>> m_components;
    uint64_t m_sequence = 0;
};

} // namespace rw

#include "engine/Transform.h"

namespace rw {

template <class T, class... Args> T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    uint32_t hooks = 0;
    int order = 0;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        hooks = detail::HooksOf<T>();
        order = raw->ExecutionOrder();
    }
    AttachComponent(std::move(owned), hooks, order);
    return raw;
}

template <class T> T* GameObject::GetComponent() const {
    for (const auto& c : m_components)
        if (!static_cast<Object*>(c.get())->IsDestroying())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : m_components)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
    return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !m_activeInHierarchy) return;
    for (const auto& c : m_components) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (int i = 0; i < m_transform->childCount(); ++i) {
        m_transform->GetChild(i)->gameObject()->CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T> T* GameObject::GetComponentInParent() const {
    for (Transform* t = m_transform; t; t = t->parent())
        if (T* c = t->gameObject()->template GetComponent<T>()) return c;
    return nullptr;
}

// Component's forwarding searches.
template <class T> T* Component::GetComponent() const { return m_gameObject->GetComponent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const { return m_gameObject->GetComponents<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return m_gameObject->GetComponentsInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return m_gameObject->GetComponentInParent<T>(); }

} // namespace rw
