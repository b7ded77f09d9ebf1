/*
 * Serves small requests from per-size free lists and, when a list is empty, by advancing a pointer
 * through a slab. Allocate and Free both derive the size class from the size they are given, so
 * the two sizes must round to the same block. One mutex guards the lists, the slabs and the
 * counter; sizes outside the classes bypass all three.
 */
#include "platform/core/ObjectPool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define LUMAFOX_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define LUMAFOX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define LUMAFOX_POISON(p, n) ((void)(p), (void)(n))
#define LUMAFOX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace platform {

ObjectPool::~ObjectPool() {
  for (std::byte* slab : slabs_) {
    LUMAFOX_UNPOISON(slab, kSlabBytes);
    ::operator delete(slab);
  }
}

void* ObjectPool::Allocate(size_t size) {
  const size_t block = BlockSizeOf(size);
  if (block == 0) return ::operator new(size);
  std::lock_guard lock(mutex_);
  // A request of 40 bytes rounds up to a 48-byte block, which is class 48 / 16 - 1 = 2.
  SizeClass& c = classes_[block / kGranularity - 1];
  void* out;
  if (c.free) {
    FreeBlock* b = c.free;
    // The link to the next free block is stored in the block itself, so it must be unpoisoned
    // before it is read.
    LUMAFOX_UNPOISON(b, block);
    c.free = b->next;
    out = b;
  } else {
    if (c.bump == nullptr || static_cast<size_t>(c.end - c.bump) < block) {
      auto* slab = static_cast<std::byte*>(::operator new(kSlabBytes));
      slabs_.push_back(slab);
      c.bump = slab;
      // The end is cut to whole blocks: for 48-byte blocks 65536 / 48 * 48 = 65520, and the last
      // 16 bytes stay unused.
      c.end = slab + kSlabBytes / block * block;
      // Bytes not yet handed out read as freed memory to the address checker.
      LUMAFOX_POISON(slab, kSlabBytes);
    }
    out = c.bump;
    c.bump += block;
    LUMAFOX_UNPOISON(out, block);
  }
  ++inUse_;
  return out;
}

void ObjectPool::Free(void* p, size_t size) noexcept {
  if (!p) return;
  const size_t block = BlockSizeOf(size);
  if (block == 0) {
    ::operator delete(p);
    return;
  }
  std::lock_guard lock(mutex_);
  SizeClass& c = classes_[block / kGranularity - 1];
  auto* b = static_cast<FreeBlock*>(p);
  // The link overwrites the start of the dead object and has to be written before the block is
  // poisoned.
  b->next = c.free;
  c.free = b;
  LUMAFOX_POISON(b, block);
  --inUse_;
}

ObjectPool::Stats ObjectPool::stats() const {
  std::lock_guard lock(mutex_);
  return Stats{inUse_, slabs_.size() * kSlabBytes};
}

// Never destroyed: objects held by statics elsewhere may be freed during exit.
ObjectPool& ObjectPool::GameObjects() {
  static auto* pool = new ObjectPool;
  return *pool;
}
ObjectPool& ObjectPool::Objects() {
  static auto* pool = new ObjectPool;
  return *pool;
}

}  // namespace platform
