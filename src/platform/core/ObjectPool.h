#pragma once
// Pooled storage for engine objects. Objects are taken from blocks of one size
// class (16-byte steps), carved out of large slabs, so that objects of one type
// made one after another sit side by side in memory: a walk over many of them
// (the Update hook list) reads memory in order instead of hopping over the heap,
// and no object pays the general allocator's per-allocation header.
//
// A freed block goes back to its class and is handed out again for the next
// object of that size; slabs stay with the pool for the life of the process
// (the memory is reused, not returned). Sizes above the largest class, and
// over-aligned types, go to the general allocator.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

class ObjectPool {
 public:
  static constexpr size_t kGranularity = 16;
  static constexpr size_t kLargestClass = 1024;
  static constexpr size_t kClasses = kLargestClass / kGranularity;
  static constexpr size_t kSlabBytes = 64 * 1024;

  ObjectPool() = default;
  ~ObjectPool();
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // A block of at least `size` bytes, aligned for any ordinary type.
  void* Allocate(size_t size);
  // Gives back a block from Allocate of the same `size`.
  void Free(void* block, size_t size) noexcept;

  // What the pool holds, for tests and benchmarks.
  struct Stats {
    size_t blocksInUse = 0;
    size_t slabBytes = 0;  // bytes in slabs taken from the general allocator
  };
  Stats stats() const;
  // The size class a request of `size` bytes is served from (its block size), 0 when not pooled.
  static size_t BlockSizeOf(size_t size) {
    return size == 0 || size > kLargestClass ? 0 : (size + kGranularity - 1) / kGranularity * kGranularity;
  }

  // The pool engine game objects come from, and the one their components and
  // every other engine object come from (two, so that a run of objects each
  // with a transform and a behaviour leaves the behaviours side by side).
  static ObjectPool& GameObjects();
  static ObjectPool& Objects();

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  struct SizeClass {
    FreeBlock* free = nullptr;
    std::byte* bump = nullptr;  // the next unused byte of the newest slab
    std::byte* end = nullptr;
  };
  mutable std::mutex mutex_;
  SizeClass classes_[kClasses];
  std::vector<std::byte*> slabs_;
  size_t inUse_ = 0;
};

}  // namespace platform
