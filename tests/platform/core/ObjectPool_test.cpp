// Pooled object storage: blocks of one size class, slabs that grow as needed,
// blocks reused after a free, and engine objects living in it with their
// handles working as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectPool.h"
#include "platform/core/Resources.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

TEST(ObjectPool, SizesMapToBlocksOfSixteenByteSteps) {
  struct Case {
    size_t size, block;
  };
  for (const Case& c : {Case{1, 16}, Case{16, 16}, Case{17, 32}, Case{100, 112}, Case{1024, 1024}, Case{1025, 0},
                        Case{0, 0}})
    EXPECT_EQ(ObjectPool::BlockSizeOf(c.size), c.block) << c.size;
}

TEST(ObjectPool, GrowsSlabBySlabWithBlocksThatNeverOverlap) {
  ObjectPool pool;
  constexpr size_t kSize = 200, kBlock = 208;
  const size_t perSlab = ObjectPool::kSlabBytes / kBlock;
  std::vector<std::byte*> blocks;
  for (size_t i = 0; i < perSlab * 3 + 5; ++i) {
    auto* p = static_cast<std::byte*>(pool.Allocate(kSize));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
    std::memset(p, static_cast<int>(i & 0xff), kSize);  // the whole block is writable
    blocks.push_back(p);
  }
  EXPECT_EQ(pool.stats().blocksInUse, blocks.size());
  EXPECT_EQ(pool.stats().slabBytes, 4 * ObjectPool::kSlabBytes);
  // Within a slab, blocks made one after another follow each other.
  EXPECT_EQ(blocks[1] - blocks[0], static_cast<ptrdiff_t>(kBlock));
  std::vector<std::byte*> sorted = blocks;
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 1; i < sorted.size(); ++i) EXPECT_GE(sorted[i] - sorted[i - 1], static_cast<ptrdiff_t>(kBlock));
  // Nothing written to one block reached another.
  for (size_t i = 0; i < blocks.size(); ++i)
    ASSERT_EQ(blocks[i][kSize - 1], static_cast<std::byte>(i & 0xff)) << i;
  for (auto* p : blocks) pool.Free(p, kSize);
  EXPECT_EQ(pool.stats().blocksInUse, 0u);
}

TEST(ObjectPool, FreedBlocksAreReusedBeforeTheSlabsGrow) {
  ObjectPool pool;
  std::vector<void*> blocks;
  for (int i = 0; i < 100; ++i) blocks.push_back(pool.Allocate(48));
  const size_t slabBytes = pool.stats().slabBytes;
  std::set<void*> freed;
  for (size_t i = 0; i < blocks.size(); i += 2) {
    pool.Free(blocks[i], 48);
    freed.insert(blocks[i]);
  }
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(freed.count(pool.Allocate(48))) << i;
  EXPECT_EQ(pool.stats().slabBytes, slabBytes);
  // Another size class takes blocks of its own.
  void* other = pool.Allocate(64);
  EXPECT_FALSE(freed.count(other));
  EXPECT_GT(pool.stats().slabBytes, slabBytes);
}

TEST(ObjectPool, LargeRequestsGoToTheGeneralAllocator) {
  ObjectPool pool;
  void* big = pool.Allocate(4096);
  std::memset(big, 1, 4096);
  EXPECT_EQ(pool.stats().blocksInUse, 0u);
  EXPECT_EQ(pool.stats().slabBytes, 0u);
  pool.Free(big, 4096);
}

class Counter : public MonoBehaviour {
 public:
  int calls = 0;
  void Update() override { ++calls; }
};

class Wide : public MonoBehaviour {
 public:
  char payload[2000] = {};  // above the largest size class
  int calls = 0;
  void Update() override { ++calls; }
};

// Destroys a neighbour and makes new objects while the Update hooks are walked.
class Churner : public MonoBehaviour {
 public:
  std::vector<Ref<Counter>>* others = nullptr;
  std::vector<Ref<Counter>>* made = nullptr;
  size_t next = 0;
  void Update() override {
    if (next < others->size()) Destroy((*others)[next++].get()->gameObject());
    made->push_back(GameObject::Create("new")->AddComponent<Counter>());
  }
};

// What an Update walk reads of each component is its block: the engine's
// bookkeeping takes no more than it must, so a behaviour with two floats of
// its own fills an 80-byte block, switches and hook bits all working.
class TwoFloats : public MonoBehaviour {
 public:
  float angle = 0, speed = 1;
  void Update() override { angle += speed; }
};

TEST(PooledObjects, ABehaviourWithTwoFloatsFillsAnEightyByteBlock) {
  EXPECT_EQ(sizeof(TwoFloats), 80u);
  EXPECT_EQ(ObjectPool::BlockSizeOf(sizeof(TwoFloats)), 80u);
  testing_support::TestEngine t;
  std::vector<TwoFloats*> all;
  for (int i = 0; i < 3; ++i) all.push_back(GameObject::Create("o")->AddComponent<TwoFloats>());
  all[1]->SetEnabled(false);
  t.Step(2);
  EXPECT_EQ(all[0]->angle, 2.0f);
  EXPECT_EQ(all[1]->angle, 0.0f);
  EXPECT_FALSE(all[1]->enabled());
  EXPECT_TRUE(all[0]->started() && all[0]->awakened() && !all[1]->started());
  EXPECT_EQ(all[0]->hooks(), static_cast<uint32_t>(Component::kHookUpdate));
  all[1]->SetEnabled(true);
  all[2]->gameObject()->SetActive(false);
  t.Step(1);
  EXPECT_EQ(all[1]->angle, 1.0f);
  EXPECT_EQ(all[2]->angle, 2.0f);
  EXPECT_EQ(t->HookList(Component::kHookUpdate).size(), 2u);
  EXPECT_EQ(t->CheckHookLists(), "");
}

TEST(PooledObjects, ComponentsMadeInARowSitSideBySide) {
  testing_support::TestEngine t;
  std::vector<Counter*> all;
  for (int i = 0; i < 64; ++i) all.push_back(GameObject::Create("o")->AddComponent<Counter>());
  const size_t block = ObjectPool::BlockSizeOf(sizeof(Counter));
  int adjacent = 0;
  for (size_t i = 1; i < all.size(); ++i)
    adjacent += reinterpret_cast<std::byte*>(all[i]) - reinterpret_cast<std::byte*>(all[i - 1]) ==
                static_cast<ptrdiff_t>(block);
  // All but the few that start a new slab (or reuse a freed block).
  EXPECT_GE(adjacent, 56);
}

TEST(PooledObjects, HandlesStayValidWhileNeighboursAreFreedAndTheirBlocksReused) {
  testing_support::TestEngine t;
  std::vector<Ref<Counter>> others, made;
  for (int i = 0; i < 40; ++i) others.push_back(GameObject::Create("other")->AddComponent<Counter>());
  auto* churner = GameObject::Create("churner")->AddComponent<Churner>();
  churner->others = &others;
  churner->made = &made;
  Ref<Counter> keeper = GameObject::Create("keeper")->AddComponent<Counter>();
  t.Step(30);
  // Thirty destroyed while the list was walked; the rest and the keeper went on.
  int gone = 0;
  for (auto& r : others) gone += r.IsNone();
  EXPECT_EQ(gone, 30);
  for (size_t i = 30; i < others.size(); ++i) EXPECT_EQ(others[i]->calls, 30);
  ASSERT_TRUE(keeper);
  EXPECT_EQ(keeper->calls, 30);
  // The objects made later took the freed blocks; the old handles still read none.
  ASSERT_EQ(made.size(), 30u);
  for (auto& r : made) ASSERT_TRUE(r);
  EXPECT_GE(made.front()->calls, 28);
  for (size_t i = 0; i < 30; ++i) EXPECT_TRUE(others[i].IsNone()) << i;
}

TEST(PooledObjects, ObjectsAboveTheLargestClassLiveAndDieAsOthers) {
  testing_support::TestEngine t;
  Ref<Wide> wide = GameObject::Create("wide")->AddComponent<Wide>();
  t.Step(2);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->calls, 2);
  Destroy(wide->gameObject());
  t.Step(1);
  EXPECT_FALSE(wide);
}

TEST(PooledObjects, ObjectsGoBackToThePoolWhenFreed) {
  testing_support::TestEngine t;
  // One object made and freed first, so that what the engine makes once on
  // first use is made before counting.
  GameObject* first = GameObject::Create("first");
  first->AddComponent<Counter>();
  t.Step(1);
  Destroy(first);
  t.Step(1);
  const size_t before = ObjectPool::Objects().stats().blocksInUse;
  const size_t objectsBefore = ObjectPool::GameObjects().stats().blocksInUse;
  std::vector<GameObject*> made;
  for (int i = 0; i < 20; ++i) {
    made.push_back(GameObject::Create("o"));
    made.back()->AddComponent<Counter>();
  }
  EXPECT_EQ(ObjectPool::Objects().stats().blocksInUse, before + 40);  // a transform and a counter each
  EXPECT_EQ(ObjectPool::GameObjects().stats().blocksInUse, objectsBefore + 20);
  for (GameObject* go : made) Destroy(go);
  t.Step(1);
  EXPECT_EQ(ObjectPool::Objects().stats().blocksInUse, before);
  EXPECT_EQ(ObjectPool::GameObjects().stats().blocksInUse, objectsBefore);
}

}  // namespace

namespace {

class Note : public DataAsset {};

TEST(PooledObjects, ResourcesKnowTheirPathAndOtherObjectsHaveNone) {
  testing_support::TestEngine t;
  auto owned = std::make_unique<Note>();
  Note* note = owned.get();
  t->resources().Put("/Data/note", typeid(Note), std::move(owned));
  EXPECT_EQ(note->resourcePath(), "Data/note");
  GameObject* go = GameObject::Create("plain");
  EXPECT_EQ(go->resourcePath(), "");
  EXPECT_EQ(go->transform()->resourcePath(), "");
  // An object made later in the freed place of a resource has no path.
  t->resources().Clear();
  auto again = std::make_unique<Note>();
  EXPECT_EQ(again->resourcePath(), "");
}

}  // namespace
