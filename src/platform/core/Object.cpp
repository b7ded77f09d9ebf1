#include "platform/core/Object.h"

#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/Registry.h"

namespace platform {

namespace {
// Generations come from one process-wide counter, so a handle kept from an
// earlier engine (a static singleton slot in a test run) never matches a slot
// of a later engine.
uint32_t NextGeneration() {
  static uint32_t counter = 1;
  if (++counter == 0) counter = 1;
  return counter;
}

// The paths of the objects loaded as resources.
std::unordered_map<const Object*, std::string>& ResourcePaths() {
  static auto* paths = new std::unordered_map<const Object*, std::string>;
  return *paths;
}
}  // namespace

uint32_t ObjectTable::Register(Object* obj) {
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    slots_[slot].gen = NextGeneration();
  }
  slots_[slot].obj = obj;
  return slot;
}

void ObjectTable::Invalidate(uint32_t slot, const Object* obj) {
  if (slot >= slots_.size()) return;
  Slot& s = slots_[slot];
  // Already released (a resource or scene record whose handles died at a
  // destroy point is freed later by its owner), or held by another object now.
  if (!s.obj || s.obj != obj) return;
  s.obj = nullptr;
  s.gen = NextGeneration();
  free_.push_back(slot);
}

Object::Object() {
  if (Engine* e = Engine::Current()) {
    slot_ = e->objects().Register(this);
    gen_ = e->objects().Generation(slot_);
    instanceId_ = e->NextInstanceId();
  }
}

Object::Object(std::string objectName) : Object() { name = std::move(objectName); }

Object::~Object() {
  if (hasResourcePath_) ResourcePaths().erase(this);
  if (slot_ != ObjectTable::kNoSlot) {
    if (Engine* e = Engine::Current()) e->objects().Invalidate(slot_, this);
  }
}

void Object::Fields(FieldVisitor&) {}

const std::string& Object::resourcePath() const {
  static const std::string none;
  if (!hasResourcePath_) return none;
  auto it = ResourcePaths().find(this);
  return it == ResourcePaths().end() ? none : it->second;
}

void Object::SetResourcePath(std::string path) {
  ResourcePaths()[this] = std::move(path);
  hasResourcePath_ = true;
}

std::string Object::TypeName() const { return Registry::Get().NameOf(*this); }

Object* RefBase::GetObject() const {
  if (slot_ == ObjectTable::kNoSlot) return nullptr;
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  Object* o = e->objects().Resolve(slot_, gen_);
  // An object that is being torn down is already gone for its handles.
  return o;
}

void RefBase::Assign(const Object* obj) {
  if (!obj || obj->handleSlot() == ObjectTable::kNoSlot) {
    Reset();
    return;
  }
  slot_ = obj->handleSlot();
  gen_ = obj->handleGeneration();
}

}  // namespace platform
