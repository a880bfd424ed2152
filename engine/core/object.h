#pragma once
// Objects and generation-checked handles.
//
// Every engine object (scene object, component, asset) owns one slot in a process-wide slot table. A
// Handle<T> stores the slot index and the generation that the slot had when the handle was taken. When the
// object is destroyed its slot's generation moves on, so every handle to it reads as empty from then on and
// no handle ever reaches freed memory.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

struct TypeInfo;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t SlotIndex() const { return _slot; }
    uint32_t Generation() const { return _generation; }
    // A number that is unique for the run, for logs and traces.
    uint64_t InstanceId() const { return _instanceId; }

    // The registered type of this object, or null for a type nobody registered.
    const TypeInfo* Type() const;
    // "Name (TypeName)", the way the engine prints an object.
    virtual std::string ToString() const;
    virtual const std::string& Name() const;
    virtual void SetName(std::string name) { _name = std::move(name); }

    // True once destruction has begun (the object still exists until its slot is released).
    bool IsBeingDestroyed() const { return _destroying; }

protected:
    std::string _name;

private:
    friend class World;
    friend class Assets;
    uint32_t _slot;
    uint32_t _generation;
    uint64_t _instanceId;
    bool _destroying = false;
};

// The slot table behind handles. Single-threaded: all engine objects live on the main thread.
class SlotTable {
public:
    static Object* Resolve(uint32_t index, uint32_t generation) {
        if (index >= s_slots.size())
            return nullptr;
        const Slot& s = s_slots[index];
        return s.generation == generation ? s.object : nullptr;
    }
    static size_t LiveCount();

private:
    friend class Object;
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    // Constant-initialised, so they exist before any static constructor runs.
    static inline std::vector<Slot> s_slots;
    static inline std::vector<uint32_t> s_freeList;
    static uint32_t Acquire(Object* o, uint32_t& generation);
    static void Release(uint32_t index);
};

// Thrown when code goes through an empty handle. Engine callbacks catch it and log it, so one stale
// reference in a sequence step never takes the program down.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const T* object) {
        if (object) {
            _index = object->SlotIndex();
            _generation = object->Generation();
        }
    }
    Handle(const T& object) : Handle(&object) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Handle(const Handle<U>& other) : Handle(other.Get()) {}

    T* Get() const {
        Object* o = SlotTable::Resolve(_index, _generation);
        return o ? static_cast<T*>(o) : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsEmpty() const { return Get() == nullptr; }
    T* operator->() const { return &Deref(); }
    T& operator*() const { return Deref(); }
    T& Deref() const {
        T* p = Get();
        if (!p)
            throw MissingReference("a reference to an object that no longer exists was used");
        return *p;
    }
    void Reset() {
        _index = UINT32_MAX;
        _generation = 0;
    }
    // Same object (two empty handles compare equal, as do handles to destroyed objects).
    bool operator==(const Handle& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    uint32_t Index() const { return _index; }

private:
    uint32_t _index = UINT32_MAX;
    uint32_t _generation = 0;
};

// A checked downcast of a handle.
template <class T, class U>
Handle<T> HandleCast(const Handle<U>& h) {
    return Handle<T>(dynamic_cast<T*>(h.Get()));
}

} // namespace engine
