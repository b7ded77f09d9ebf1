// The object pool: copies made up front, last returned handed out first,
// new copies when the stack runs dry or its top was destroyed, returns of
// objects that were never handed out, and the bulk returns.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "foundation/pool/GameObjectPool.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "support/TestEngine.h"

using namespace platform;
using namespace LumaFox;

namespace {

// Two empty components that differ just in type, so that a typed Get can be asked for one the copy
// has and one it lacks.
class Coin : public MonoBehaviour {};
class Gem : public MonoBehaviour {};
// The name must match the "$type" in the prefab's JSON below. Registering at namespace scope gets
// it done before any test builds a copy.
const auto kRegisterCoin = Register<Coin>("Tests.PoolCoin");
const auto kRegisterGem = Register<Gem>("Tests.PoolGem");

// Each test gets its own fixture, and with it a fresh engine, prefab and parent. The pools are
// locals of the test bodies, so they are destroyed while the engine is still alive.
class Pool : public ::testing::Test {
 protected:
  void SetUp() override {
    auto prefab = std::make_unique<Prefab>();
    // The position (1, 2, 0) is deliberately not zero: a pool that kept the template's own
    // placement would fail the checks for a local position of zero.
    prefab->tree = std::make_shared<const Json>(Json::parse(R"({
      "name": "Coin", "transform": {"position": [1, 2, 0]}, "components": [{"$type": "Tests.PoolCoin"}]})"));
    // Ownership of the prefab moves to the resources here, so coin is a borrowed pointer, fetched
    // again by path.
    t->resources().Put("Tests/Coin", typeid(Prefab), std::move(prefab));
    coin = Resources::Load<Prefab>("Tests/Coin");
    parent = GameObject::Create("parent")->transform();
    parent->SetPosition({10, 0, 0});
  }

  testing_support::TestEngine t;
  Prefab* coin = nullptr;
  Transform* parent = nullptr;
};

TEST_F(Pool, ConstructionMakesInactiveCopiesAtTheOriginOfTheParent) {
  GameObjectPool pool(coin, 3, parent);
  EXPECT_EQ(pool.max_size, 3);
  ASSERT_EQ(pool.deactiveGroup.size(), 3u);
  EXPECT_TRUE(pool.activeGroup.empty());
  for (auto& ref : pool.deactiveGroup) {
    ASSERT_TRUE(ref);
    EXPECT_FALSE(ref->activeSelf());
    EXPECT_EQ(ref->transform()->parent(), parent);
    // Made at the origin, then placed under the parent keeping that local
    // placement (keeping the world one would put it at -10 locally).
    EXPECT_EQ(ref->transform()->localPosition(), Vector3::zero());
    EXPECT_EQ(ref->transform()->position(), Vector3(10, 0, 0));
  }
  EXPECT_EQ(parent->childCount(), 3);

  // A count of zero or less makes no copies up front; it is not an error.
  EXPECT_TRUE(GameObjectPool(coin, 0, parent).deactiveGroup.empty());
  EXPECT_TRUE(GameObjectPool(coin, -2, parent).deactiveGroup.empty());
}

TEST_F(Pool, GetNeverRefusesAndTracksWhatIsHandedOut) {
  GameObjectPool pool(coin, 3, parent);
  std::vector<GameObject*> out;
  // The first three calls empty the stack, and the fourth finds nothing there and makes a new
  // copy, so max_size does not limit how many are out at once.
  for (int i = 0; i < 4; ++i) out.push_back(pool.Get());
  EXPECT_EQ(std::set<GameObject*>(out.begin(), out.end()).size(), 4u) << "a fourth copy was made";
  EXPECT_TRUE(pool.deactiveGroup.empty());
  ASSERT_EQ(pool.activeGroup.size(), 4u);
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(pool.activeGroup[i].get(), out[i]) << "in the order handed out";
    EXPECT_FALSE(out[i]->activeSelf()) << "handed out inactive: the caller activates";
  }
  EXPECT_EQ(parent->childCount(), 4);
}

TEST_F(Pool, TheLastReturnedIsHandedOutFirst) {
  // Starting with no copies means both come from Get, so the order on the stack is decided by the
  // returns alone.
  GameObjectPool pool(coin, 0, parent);
  GameObject* a = pool.Get();
  GameObject* b = pool.Get();
  a->SetActive(true);
  b->SetActive(true);
  // The back of deactiveGroup is the top of the stack: a goes in first, b lands on top and is
  // therefore handed out first.
  pool.Deactive(a);
  pool.Deactive(b);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(pool.activeGroup.empty());
  EXPECT_EQ(pool.Get(), b);
  EXPECT_EQ(pool.Get(), a);
}

TEST_F(Pool, ADestroyedTopIsDroppedAndReplacedWithoutLookingFurtherDown) {
  GameObjectPool pool(coin, 2, parent);
  GameObject* below = pool.deactiveGroup[0].get();
  Destroy(pool.deactiveGroup[1].get());
  // Destroy takes effect during the step; before it, the object would still be alive on the stack.
  t.Step(1);

  // The dead top entry is popped and a new copy is made in its place, so the stack goes from two
  // entries to one.
  GameObject* got = pool.Get();
  ASSERT_NE(got, nullptr);
  EXPECT_NE(got, below);
  ASSERT_EQ(pool.deactiveGroup.size(), 1u);
  EXPECT_EQ(pool.deactiveGroup[0].get(), below) << "the copy below stays for the next Get";
  EXPECT_EQ(got->transform()->parent(), parent);
}

TEST_F(Pool, ReturnsOfObjectsNeverHandedOutArePushedButNeverTwice) {
  GameObjectPool pool(coin, 1, parent);
  GameObject* stranger = GameObject::Create("stranger");
  // The pool accepts an object it did not make and from then on treats it like one of its own
  // copies, so a later Get may hand it out.
  pool.Deactive(stranger);
  EXPECT_FALSE(stranger->activeSelf());
  ASSERT_EQ(pool.deactiveGroup.size(), 2u);
  EXPECT_EQ(pool.deactiveGroup.back().get(), stranger);

  // Returned again while it waits on the stack: still listed once, so two
  // Gets hand out two different objects.
  pool.Deactive(stranger);
  GameObject* first = pool.deactiveGroup[0].get();
  // The check for duplicates has to cover the whole stack and not just its top, because this copy
  // lies underneath the stranger.
  pool.Deactive(first);
  EXPECT_EQ(pool.deactiveGroup.size(), 2u);
  GameObject* x = pool.Get();
  GameObject* y = pool.Get();
  EXPECT_NE(x, y);
  EXPECT_EQ(pool.activeGroup.size(), 2u);

  pool.Deactive(nullptr);  // nothing to take back
  EXPECT_TRUE(pool.deactiveGroup.empty());
}

TEST_F(Pool, TypedGetReturnsTheComponentOrPutsTheCopyBack) {
  GameObjectPool pool(coin, 2, parent);
  Coin* c = pool.Get<Coin>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(pool.activeGroup.size(), 1u);
  EXPECT_EQ(pool.activeGroup[0].get(), c->gameObject());

  // This call takes the second copy, finds no Gem on it and returns it to the stack. The counts
  // therefore stay at one out and one waiting, and the caller, who gets null, has nothing to give
  // back.
  EXPECT_EQ(pool.Get<Gem>(), nullptr);
  EXPECT_EQ(pool.activeGroup.size(), 1u) << "the copy without the component went straight back";
  EXPECT_EQ(pool.deactiveGroup.size(), 1u);
}

TEST_F(Pool, LiveObjectsServeAsTemplatesToo) {
  // The original stays where it is and is not handed out; the pool gives out copies of it.
  GameObject* original = GameObject::Create("Gem");
  original->AddComponent<Gem>();
  original->transform()->SetPosition({5, 5, 5});
  GameObjectPool pool(original, 1, parent);
  Gem* g = pool.Get<Gem>();
  ASSERT_NE(g, nullptr);
  EXPECT_NE(g->gameObject(), original);
  EXPECT_EQ(g->transform()->parent(), parent);
  EXPECT_EQ(g->transform()->localPosition(), Vector3::zero()) << "made at the origin, placed under the parent";
}

TEST_F(Pool, CleanUpReturnsUpToTheCapAndDestroysTheRest) {
  GameObjectPool pool(coin, 2, parent);
  // Refs and not raw pointers, because two of these objects are destroyed below and the test then
  // asks whether they are gone.
  std::vector<Ref<GameObject>> out;
  for (int i = 0; i < 4; ++i) {
    out.emplace_back(pool.Get());
    out.back()->SetActive(true);
  }
  // With all four out and a cap of 2, the walk from the end puts out[3] and then out[2] on the
  // empty stack. The stack is then full, so out[1] and out[0] are destroyed.
  pool.CleanUpObjects();
  t.Step(1);
  EXPECT_TRUE(pool.activeGroup.empty());
  ASSERT_EQ(pool.deactiveGroup.size(), 2u);
  EXPECT_EQ(pool.deactiveGroup[0].get(), out[3].get()) << "walked from the last handed out";
  EXPECT_EQ(pool.deactiveGroup[1].get(), out[2].get());
  EXPECT_FALSE(out[3]->activeSelf());
  EXPECT_FALSE(out[0]) << "beyond the cap: destroyed";
  EXPECT_FALSE(out[1]);

  // Surplus on the stack goes too.
  pool.Deactive(GameObject::Create("extra"));
  // The extra object made three waiting. The cap is applied here and not in Deactive, so a stack
  // can exceed it until the next clean-up.
  pool.CleanUpObjects();
  t.Step(1);
  EXPECT_EQ(pool.deactiveGroup.size(), 2u);
}

TEST_F(Pool, ClearAllDestroysEveryCopy) {
  GameObjectPool pool(coin, 3, parent);
  Ref<GameObject> handed = pool.Get();
  // One copy is out and two are waiting, and both groups are destroyed. Whoever still holds a
  // handed-out copy loses it, so a raw pointer to it must not be used afterwards.
  pool.ClearAll();
  t.Step(1);
  EXPECT_TRUE(pool.activeGroup.empty());
  EXPECT_TRUE(pool.deactiveGroup.empty());
  EXPECT_FALSE(handed);
  EXPECT_EQ(parent->childCount(), 0);
  // With the stack empty this Get makes a new copy, so the template must outlive a cleared pool as
  // well.
  EXPECT_NE(pool.Get(), nullptr) << "the pool still works afterwards";
}

}  // namespace
