// GameObject: creation, activation and component attachment.
#include "engine/GameObject.h"

#include "engine/Resources.h"
#include "engine/Runtime.h"

namespace rw {

// Ties objects to the current Runtime, which creates them, lists them for lookup and carries out
// activation changes. A component is given to its object before the Runtime is told of it, and
// component shortcuts such as transform() read through that back pointer. Prefab builds run inside
// a wake batch.
GameObject::GameObject(std::string_view name) : m_name(name) {}

GameObject::~GameObject() {
    // Components go in reverse order of attachment, the transform last.
    while (!m_components.empty()) m_components.pop_back();
}

GameObject* GameObject::Create(std::string_view name, Transform* parent) {
    return Runtime::Current().CreateGameObject(name, parent);
}

GameObject* GameObject::Find(std::string_view name) {
    for (GameObject* go : Runtime::Current().AllObjects()) {
        if (go->m_name != name || !go->m_activeInHierarchy || go->IsDestroying()) continue;
        if (go->m_scene && go->m_scene->loaded) return go;
    }
    return nullptr;
}

void GameObject::SetActive(bool active) { Runtime::Current().SetActive(this, active); }

Scene GameObject::scene() const { return m_scene ? Scene(m_scene->handle) : Scene(); }

void GameObject::AttachComponent(std::unique_ptr<Component> c, uint32_t hooks, int order) {
    // The raw pointer is read before the move empties c. Owner and list are set first, so whatever
    // OnComponentAttached runs can already find the component through its object.
    Component* raw = c.get();
    raw->m_gameObject = this;
    m_components.push_back(std::move(c));
    Runtime::Current().OnComponentAttached(this, raw, hooks, order);
}

Transform* Component::transform() const { return m_gameObject->transform(); }
const std::string& Component::name() const { return m_gameObject->name(); }

GameObject* Prefab::Instantiate(Transform* parent) const {
    if (!m_builder) return nullptr;
    Runtime& rt = Runtime::Current();
    rt.BeginWakeBatch();
    GameObject* root = m_builder(parent);
    rt.EndWakeBatch();
    return root;
}

void GameObject::SetLayer(int layer) {
    // Setting the same layer again reports no change.
    if (layer == m_layer) return;
    m_layer = layer;
    Transform::NoteChange();  // colliders on the object take the new layer at the next query
}

} // namespace rw
