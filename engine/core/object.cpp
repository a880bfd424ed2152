#include "engine/core/object.h"

#include "engine/core/type_registry.h"

namespace engine {

namespace {
uint64_t g_nextInstanceId = 1;
}

uint32_t SlotTable::Acquire(Object* o, uint32_t& generation) {
    auto& slots = s_slots;
    auto& freeList = s_freeList;
    uint32_t index;
    if (!freeList.empty()) {
        index = freeList.back();
        freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[index].object = o;
    generation = slots[index].generation;
    return index;
}

void SlotTable::Release(uint32_t index) {
    auto& slots = s_slots;
    slots[index].object = nullptr;
    slots[index].generation++;
    s_freeList.push_back(index);
}

size_t SlotTable::LiveCount() {
    return s_slots.size() - s_freeList.size();
}

Object::Object() : _instanceId(g_nextInstanceId++) {
    _slot = SlotTable::Acquire(this, _generation);
}

Object::~Object() {
    SlotTable::Release(_slot);
}

const TypeInfo* Object::Type() const {
    return TypeRegistry::Instance().Find(typeid(*this));
}

const std::string& Object::Name() const {
    return _name;
}

std::string Object::ToString() const {
    const TypeInfo* t = Type();
    return Name() + " (" + (t ? t->fullName : std::string("Object")) + ")";
}

} // namespace engine
