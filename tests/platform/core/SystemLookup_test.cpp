// Systems are looked up by type many times a frame, and the answer is kept:
// it must follow systems added later, the run order, and each engine of the
// process having its own.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

class CounterSystem : public EngineSystem {
 public:
  const char* SystemName() const override { return "counter"; }
};
class EarlyCounterSystem : public CounterSystem {
 public:
  const char* SystemName() const override { return "early counter"; }
  int order() const override { return -10; }
};
class OtherSystem : public EngineSystem {
 public:
  const char* SystemName() const override { return "other"; }
};

EngineOptions Bare() {
  EngineOptions o;
  o.createDefaultSystems = false;
  return o;
}

TEST(SystemLookup, FollowsSystemsAddedAfterALookup) {
  testing_support::TestEngine t(Bare());
  Engine& e = t.engine();
  EXPECT_EQ(e.GetSystem<CounterSystem>(), nullptr);  // asked before there is one

  auto owned = std::make_unique<CounterSystem>();
  CounterSystem* counter = owned.get();
  e.AddSystem(std::move(owned));
  EXPECT_EQ(e.GetSystem<CounterSystem>(), counter);
  EXPECT_EQ(e.GetSystem<OtherSystem>(), nullptr);

  // A system of a derived type that runs earlier is now the first of the type.
  auto early = std::make_unique<EarlyCounterSystem>();
  EarlyCounterSystem* first = early.get();
  e.AddSystem(std::move(early));
  EXPECT_EQ(e.GetSystem<CounterSystem>(), first);
  EXPECT_EQ(e.GetSystem<EarlyCounterSystem>(), first);

  auto other = std::make_unique<OtherSystem>();
  OtherSystem* o = other.get();
  e.AddSystem(std::move(other));
  EXPECT_EQ(e.GetSystem<OtherSystem>(), o);
  EXPECT_EQ(e.GetSystem<CounterSystem>(), first);
}

TEST(SystemLookup, EachEngineAnswersWithItsOwnSystems) {
  auto a = std::make_unique<testing_support::TestEngine>();
  RenderSystem* first = RenderSystem::Get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(a->engine().GetSystem<RenderSystem>(), first);
  {
    testing_support::TestEngine bare(Bare());
    // The engine made last is the current one, and it has no renderer.
    EXPECT_EQ(RenderSystem::Get(), nullptr);
    EXPECT_EQ(bare.engine().GetSystem<RenderSystem>(), nullptr);
    // The first engine still answers with its own.
    EXPECT_EQ(a->engine().GetSystem<RenderSystem>(), first);
  }
  a.reset();
  testing_support::TestEngine b;
  RenderSystem* second = RenderSystem::Get();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(b.engine().GetSystem<RenderSystem>(), second);
  b.Step(2);
  EXPECT_EQ(RenderSystem::Get(), second);
}

}  // namespace
