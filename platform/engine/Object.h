// The base of everything that lives in a scene (objects and components), and the weak
// handle that refers to one.
//
// Usage:
//   rw::Ref<Light> m_Light = someLight;     // a weak reference
//   if (m_Light) m_Light->intensity = 2;    // tests as none once the light is destroyed
//   rw::Object::Destroy(gameObject());      // deferred to the end of the frame
//
// Contract:
// - Every Object has an id: a slot index plus a generation. When the object is
//   destroyed its slot's generation moves on, so every Ref to it tests as none from
//   then on and a later object in the same slot is never mistaken for it.
// - Destroy is deferred to the end of the frame (or `delay` seconds of game time
//   later). Until then the object is alive and Refs still resolve; IsDestroying()
//   tells that destruction is pending.
// - Refs resolve against the current runtime's registry; main thread only.
#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace rw {

class Object;
class GameObject;

struct ObjectId {
    uint32_t slot = 0;
    uint32_t generation = 0;  // 0 never names a live object
    bool operator==(const ObjectId&) const = default;
};

// Slot table behind every Ref. Slot 0 is reserved so a default ObjectId is none.
class ObjectRegistry {
public:
    ObjectRegistry();
    ObjectId Register(Object* object);
    void Release(ObjectId id);
    Object* Resolve(ObjectId id) const {
        if (id.slot >= m_slots.size()) return nullptr;
        const Slot& s = m_slots[id.slot];
        return s.generation == id.generation ? s.object : nullptr;
    }
    std::size_t LiveCount() const { return m_live; }

    static ObjectRegistry* Current() { return s_current; }
    static void SetCurrent(ObjectRegistry* registry) { s_current = registry; }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_free;
    std::size_t m_live = 0;
    static inline ObjectRegistry* s_current = nullptr;
};

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return m_id; }
    virtual const std::string& name() const = 0;
    bool IsDestroying() const { return m_destroying; }

    // Destroys a game object (with its children and components) or a component at the
    // end of this frame, or after `delay` seconds of game time. Null is ignored.
    static void Destroy(Object* object, float delay = 0.0f);
    // Moves a root game object (or the object of a component) to the scene that
    // survives single-mode scene loads.
    static void DontDestroyOnLoad(Object* object);

protected:
    Object();

private:
    friend class Runtime;
    ObjectId m_id;
    bool m_destroying = false;
    bool m_collected = false;  // gathered for destruction this pass
};

// A weak handle: an ObjectId that resolves to T* while the object lives, else none.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_id(object ? static_cast<const Object*>(object)->id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : m_id(other.id()) {}

    T* Get() const {
        ObjectRegistry* reg = ObjectRegistry::Current();
        return reg ? static_cast<T*>(reg->Resolve(m_id)) : nullptr;
    }
    T* operator->() const {
        T* p = Get();
        assert(p && "dereferenced a Ref that is none: test it first");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    ObjectId id() const { return m_id; }
    void Reset() { m_id = {}; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    ObjectId m_id;
};

} // namespace rw
