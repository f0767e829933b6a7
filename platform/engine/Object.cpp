// Object ids, the slot registry and destruction requests.
#include "engine/Object.h"

#include "engine/GameObject.h"
#include "engine/Runtime.h"

namespace rw {

// The code hands out slot and generation pairs for objects, and forwards destroy and survive
// requests to the current runtime. Freed slots are reused last in, first out, with the generation
// telling successive occupants apart.
ObjectRegistry::ObjectRegistry() {
    m_slots.reserve(4096);
    m_slots.emplace_back();  // slot 0: never live
}

ObjectId ObjectRegistry::Register(Object* object) {
    uint32_t slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = static_cast<uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    m_slots[slot].object = object;
    ++m_live;
    return {slot, m_slots[slot].generation};
}

void ObjectRegistry::Release(ObjectId id) {
    // A second Release with the same id stops here, because the first one already advanced the
    // generation; otherwise the slot would enter the free list twice.
    if (id.slot == 0 || id.slot >= m_slots.size() || m_slots[id.slot].generation != id.generation) return;
    Slot& s = m_slots[id.slot];
    s.object = nullptr;
    ++s.generation;  // every outstanding Ref now tests as none
    // After 4294967295 the counter wraps to 0, which is reserved for "none", so it moves on to 1.
    if (s.generation == 0) s.generation = 1;
    m_free.push_back(id.slot);
    --m_live;
}

Object::Object() = default;
Object::~Object() = default;

void Object::Destroy(Object* object, float delay) {
    if (!object) return;
    Runtime::Current().Destroy(object, delay);
}

void Object::DontDestroyOnLoad(Object* object) {
    if (!object) return;
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
    if (go) Runtime::Current().MoveToSurvivors(go);
}

} // namespace rw
