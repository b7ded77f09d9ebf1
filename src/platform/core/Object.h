#pragma once
// The root of every engine object, and `Ref<T>`, the checked handle that every
// reference outliving the current call uses: a destroyed object reads as none.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/ObjectPool.h"

namespace platform {

class Object;
class FieldVisitor;

// Slot table behind every `Ref`: a slot holds the live object and a generation
// that changes when the object is destroyed, so stale handles read as none.
class ObjectTable {
 public:
  static constexpr uint32_t kNoSlot = 0xffffffffu;

  uint32_t Register(Object* obj);           // returns the slot
  // The object is destroyed: its handles die and its slot is free again. Only
  // the object holding the slot releases it: an object whose handles died
  // earlier and whose slot went to another object since leaves it alone.
  void Invalidate(uint32_t slot, const Object* obj);
  Object* Resolve(uint32_t slot, uint32_t gen) const {
    if (slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    return s.gen == gen ? s.obj : nullptr;
  }
  uint32_t Generation(uint32_t slot) const { return slot < slots_.size() ? slots_[slot].gen : 0; }
  size_t LiveCount() const { return slots_.size() - free_.size(); }

 private:
  struct Slot {
    Object* obj = nullptr;
    uint32_t gen = 1;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

class Object {
 public:
  Object();
  explicit Object(std::string objectName);
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::string name;

  int32_t GetInstanceID() const { return instanceId_; }
  // The registered type name ("PullThePinGame.Game"), or the C++ name when unregistered.
  std::string TypeName() const;
  // The path this object was loaded from when it is a resource; empty otherwise.
  const std::string& resourcePath() const;

  // True once Destroy was called (the object dies at the next destroy point).
  bool IsDestroyPending() const { return destroyPending_; }

  // Serialised fields, one declaration per field; subclasses call their base
  // first. The same description loads, writes back, clones and checks content.
  virtual void Fields(FieldVisitor& v);

  uint32_t handleSlot() const { return slot_; }
  // The generation this object was given with its slot; once its handles have
  // died no live handle carries it any more.
  uint32_t handleGeneration() const { return gen_; }

  // Engine objects come from pooled storage: objects of one size made one
  // after another sit side by side (see ObjectPool).
  static void* operator new(size_t size) { return ObjectPool::Objects().Allocate(size); }
  static void operator delete(void* p, size_t size) noexcept { ObjectPool::Objects().Free(p, size); }
  static void* operator new(size_t size, std::align_val_t align) { return ::operator new(size, align); }
  static void operator delete(void* p, size_t size, std::align_val_t align) noexcept {
    ::operator delete(p, size, align);
  }
  static void* operator new(size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

 protected:
  // Called by the engine at the destroy point; subclasses run their teardown here.
  virtual void OnDestroyPoint() {}

 private:
  friend class Engine;
  friend class ResourceCache;
  friend class ObjectTable;
  friend void Destroy(Object*, float);
  // Only resources have a path; it is kept beside them rather than in every object.
  void SetResourcePath(std::string path);
  uint32_t slot_ = ObjectTable::kNoSlot;
  uint32_t gen_ = 0;
  int32_t instanceId_ = 0;
  bool destroyPending_ = false;
  bool hasResourcePath_ = false;
};

// Untyped part of every handle.
class RefBase {
 public:
  RefBase() = default;
  explicit RefBase(const Object* obj) { Assign(obj); }

  Object* GetObject() const;
  void Reset() {
    slot_ = ObjectTable::kNoSlot;
    gen_ = 0;
  }
  void Assign(const Object* obj);
  bool IsNone() const { return GetObject() == nullptr; }
  // True when the handle was set once (even if the object is gone now).
  bool WasAssigned() const { return slot_ != ObjectTable::kNoSlot; }

  friend bool operator==(const RefBase& a, const RefBase& b) { return a.GetObject() == b.GetObject(); }

 protected:
  uint32_t slot_ = ObjectTable::kNoSlot;
  uint32_t gen_ = 0;
};

// A typed handle. The type is checked when the handle is assigned, so reading
// it back needs no cast check.
template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* obj) : RefBase(obj) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : RefBase(static_cast<const T*>(other.get())) {}

  T* get() const { return static_cast<T*>(GetObject()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  operator T*() const { return get(); }

  Ref& operator=(const T* obj) {
    Assign(obj);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  // A handle of another type to the same object, none when the object is not a U.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }
};

template <class T, class U>
bool operator==(const Ref<T>& a, const U* b) {
  return a.get() == b;
}

}  // namespace platform
