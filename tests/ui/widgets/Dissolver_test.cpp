// The dissolve: the renderer's own material copies readied on the first run,
// a single start, and "_Amount" climbing to 1 over half a second.
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "ui/widgets/Dissolver.h"

namespace {

using namespace platform;
using namespace widgets_test;
using LumaFox::Dissolver;

class DissolverTest : public WidgetTest {
 protected:
  // No frame is run here, so each test decides when the dissolver has its first run: some change
  // the shared material before it, and one starts the dissolve before it.
  void SetUp() override {
    shared = Material::Create(Shader::Find("Custom/Dissolve"));
    ASSERT_NE(shared, nullptr);
    noise = Texture2D::Create(8, 8);
    GameObject* go = GameObject::Create("Coin");
    renderer = go->AddComponent<MeshRenderer>();
    // The same material fills both slots, which makes the tests cover a renderer with more than
    // one material.
    renderer->SetSharedMaterials({shared, shared});
    dissolver = go->AddComponent<Dissolver>();
    dissolver->dissolveTexture = noise;
  }
  // "_Amount" of every material of the renderer, which must agree.
  float Amount() const {
    // -1 means that no material has been read yet. With an empty list it is also what comes back,
    // so an expected amount of 0 cannot pass by accident.
    float amount = -1.0f;
    for (auto& m : dissolver->materials) {
      if (amount >= 0.0f) {
        EXPECT_FLOAT_EQ(m->GetFloat("_Amount"), amount);
      }
      amount = m->GetFloat("_Amount");
    }
    return amount;
  }
  bool KeywordOn() const {
    // Starts out false for an empty list; otherwise having no materials at all would count as
    // every keyword being on.
    bool on = !dissolver->materials.empty();
    for (auto& m : dissolver->materials) on = on && m->IsKeywordEnabled("ENABLE_DISSOLVE");
    return on;
  }

  Material* shared = nullptr;
  Texture2D* noise = nullptr;
  MeshRenderer* renderer = nullptr;
  Dissolver* dissolver = nullptr;
};

TEST_F(DissolverTest, FirstRunReadiesTheRenderersOwnMaterials) {
  // The shared material is set to the opposite of what the copies should have: keyword on, amount
  // 0.7. Copies that read off and 0 were therefore reset by the first run and did not just inherit
  // their values.
  shared->EnableKeyword("ENABLE_DISSOLVE");
  shared->SetFloat("_Amount", 0.7f);
  t.Step();
  ASSERT_EQ(dissolver->materials.size(), 2u);
  for (auto& m : dissolver->materials) {
    EXPECT_NE(m.get(), shared);
    EXPECT_EQ(m->GetTexture("_DissolveTex"), noise);
    EXPECT_FALSE(m->IsKeywordEnabled("ENABLE_DISSOLVE"));
  }
  EXPECT_FLOAT_EQ(Amount(), 0.0f);
  // The renderer must draw with the same copies the dissolver holds, or changes to "_Amount" would
  // never be seen.
  EXPECT_EQ(renderer->sharedMaterials()[0], dissolver->materials[0].get());
  // Others sharing the material keep it as it was.
  EXPECT_TRUE(shared->IsKeywordEnabled("ENABLE_DISSOLVE"));
  EXPECT_FLOAT_EQ(shared->GetFloat("_Amount"), 0.7f);
}

TEST_F(DissolverTest, NothingHappensBeforeTheStart) {
  t.Step();
  EXPECT_FALSE(dissolver->UpdateDissolveStatus(0.3f));
  EXPECT_FALSE(dissolver->UpdateDissolveStatus(1.0f));
  EXPECT_FLOAT_EQ(Amount(), 0.0f);
  EXPECT_FALSE(KeywordOn());
}

TEST_F(DissolverTest, TheAmountClimbsToOneOverHalfASecond) {
  t.Step();
  dissolver->StartDissolver();
  EXPECT_TRUE(KeywordOn());
  struct Step {
    float dt;
    float amount;
    bool over;
  };
  // The amount is the time so far over 0.5: 0.125 gives 0.25, and the fourth step reaches 0.5 and
  // so 1. The fifth still reports true but changes nothing.
  const Step steps[] = {{0.125f, 0.25f, false}, {0.125f, 0.5f, false}, {0.125f, 0.75f, false},
                        {0.125f, 1.0f, true},   {0.125f, 1.0f, true}};
  for (const Step& s : steps) {
    EXPECT_EQ(dissolver->UpdateDissolveStatus(s.dt), s.over);
    EXPECT_FLOAT_EQ(Amount(), s.amount);
  }
  EXPECT_FLOAT_EQ(dissolver->ticker, 0.5f);  // over: no longer advanced
}

TEST_F(DissolverTest, ALongStepCapsTheAmountAtOne) {
  t.Step();
  dissolver->StartDissolver();
  EXPECT_FALSE(dissolver->UpdateDissolveStatus(0.4f));
  EXPECT_FLOAT_EQ(Amount(), 0.8f);
  // 0.4 + 0.4 = 0.8 seconds would give 0.8 / 0.5 = 1.6, so the cap is what brings the amount to
  // exactly 1.
  EXPECT_TRUE(dissolver->UpdateDissolveStatus(0.4f));
  EXPECT_FLOAT_EQ(Amount(), 1.0f);
}

TEST_F(DissolverTest, ASecondStartDoesNotRestart) {
  t.Step();
  dissolver->StartDissolver();
  dissolver->UpdateDissolveStatus(0.25f);
  dissolver->StartDissolver();
  EXPECT_FLOAT_EQ(dissolver->ticker, 0.25f);
  // 0.25 + 0.25 reaches the half second. Had the second start set the ticker back to 0, this call
  // would still return false.
  EXPECT_TRUE(dissolver->UpdateDissolveStatus(0.25f));
}

TEST_F(DissolverTest, StartingBeforeTheFirstRunStillDissolves) {
  dissolver->StartDissolver();
  t.Step();  // the first run must not switch the dissolve off again
  EXPECT_TRUE(KeywordOn());
  // 0.25 / 0.5 gives exactly 0.5, so the frame above added no time of its own: the dissolve
  // advances only by what is passed in here.
  EXPECT_FALSE(dissolver->UpdateDissolveStatus(0.25f));
  EXPECT_FLOAT_EQ(Amount(), 0.5f);
}

}  // namespace
