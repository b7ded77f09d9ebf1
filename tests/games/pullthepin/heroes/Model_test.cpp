// The shop model the hero and the girl wear, what happens when it cannot be
// had, and the clip events that the characters of the levels rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/pullthepin/heroes/HeroLevel.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "shop/models/ShopCharacter.h"

namespace heroes_test {
namespace {

// Takes the first child of the character's display as the worn model, and gives null when there is
// no display or nothing hangs on it. Tests that expect a model must check for null before using
// the result.
GameObject* ModelOf(Character* c) {
  Transform* display = c->display.get();
  return display && display->childCount() > 0 ? display->GetChild(0)->gameObject() : nullptr;
}

TEST(Model, EachWearsTheActiveItemOfItsCategoryWithoutTheHomeSceneBehaviour) {
  HeroLevel level;
  // The active items are saved before the characters are placed, so these are the models they find
  // when they dress.
  level.app->SaveShopActiveItem(level.app->FindShopItemData("guy_pirate"));
  level.app->SaveShopActiveItem(level.app->FindShopItemData("girl_witch"));
  Guy* hero = level.AddGuy(-2.0f);
  Girl* girl = level.AddGirl(2.0f);
  level.Begin();

  for (Character* c : std::vector<Character*>{hero, girl}) {
    GameObject* model = ModelOf(c);
    ASSERT_NE(model, nullptr);
    auto* shop = model->GetComponent<ShopCharacter>();
    ASSERT_NE(shop, nullptr);
    // The shop component stays on the model but disabled: its animator, item name and rainbow
    // colour are still read, while its own behaviour must not run during a level.
    EXPECT_FALSE(shop->enabled());
    EXPECT_EQ(c->animator.get(), shop->animator.get());
  }
  EXPECT_EQ(ModelOf(hero)->GetComponent<ShopCharacter>()->ItemName(), "guy_pirate");
  EXPECT_EQ(ModelOf(girl)->GetComponent<ShopCharacter>()->ItemName(), "girl_witch");
  ASSERT_NE(hero->catcher, nullptr);
  ASSERT_NE(girl->catcher, nullptr);
  // The relay has to sit on the animator's own object, which is also where the clip event tests
  // below look for it.
  EXPECT_EQ(hero->catcher->gameObject(), hero->animator->gameObject());
  EXPECT_NE(hero->characterHandler, nullptr);
  EXPECT_NE(girl->characterHandler, nullptr);

  // The rainbow hangs on the model, tinted with the model's colour, and plays when the win clip ends.
  ASSERT_NE(girl->rainbowFX, nullptr);
  EXPECT_EQ(girl->rainbowFX->transform()->parent(), ModelOf(girl)->transform());
  EXPECT_EQ(girl->rainbowFX->transform()->localPosition(), Vector3(0, 0.4f, 0));
  const Color tint = ModelOf(girl)->GetComponent<ShopCharacter>()->rainbowFXColor;
  EXPECT_EQ(girl->rainbowFX->material()->GetColor("_TintColor"), tint);
  EXPECT_FALSE(girl->rainbowFX->isPlaying());
  // The pair stands 4 apart, well beyond the 0.7 push distance, so the meeting only puts both into
  // their win state. The rainbow must then wait for the clip: starting it with the trigger would
  // give a time near 0 and fail the 0.9 second bound.
  hero->TriggerHitOtherCharacter(girl);
  const float waited = level.RunUntil([&] { return girl->rainbowFX->isPlaying(); }, 2.0f);
  EXPECT_GE(waited, 0.9f);
  // Checked without another step, so the hero's rainbow must have started no later than the frame
  // in which the girl's was seen playing.
  EXPECT_TRUE(hero->rainbowFX->isPlaying());
}

TEST(Model, AnActiveItemWhoseTemplateIsMissingFallsBackToTheStartItem) {
  HeroLevel level;
  ShopItemPtr ninja = level.app->FindShopItemData("guy_ninja");
  // The path is changed on the catalogue's own item, before it is made active and before the hero
  // is placed, so dressing him runs into the missing template.
  ninja->prefabPath = "Prefabs/Shop/Guy/no_such_model";
  level.app->SaveShopActiveItem(ninja);
  // The capture has to exist before the hero is added, or an error logged while he is being
  // dressed could be missed.
  LogCapture log;
  Guy* hero = level.AddGuy(0.0f);
  level.Begin();

  ASSERT_NE(ModelOf(hero), nullptr);
  EXPECT_EQ(ModelOf(hero)->GetComponent<ShopCharacter>()->ItemName(), "guy_default");
  EXPECT_NE(hero->animator, nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "guy_default"));
}

TEST(Model, ALevelRunOnItsOwnLoadsTheCatalogueForItsModels) {
  // Without the shop loaded by the fixture, dressing the hero depends on the catalogue being
  // loaded on demand, which the last check confirms.
  HeroLevel level(/*loadShop=*/false);
  Guy* hero = level.AddGuy(0.0f);
  level.Begin();
  ASSERT_NE(ModelOf(hero), nullptr);
  EXPECT_EQ(ModelOf(hero)->GetComponent<ShopCharacter>()->ItemName(), "guy_default");
  EXPECT_TRUE(level.app->IsShopInit());
}

TEST(Model, WithNoModelToBeHadTheCharactersPlayWithoutOne) {
  HeroLevel level;
  // These are the start items that the fallback would otherwise use, so clearing their templates
  // leaves neither character a model to wear.
  for (const char* name : {"guy_default", "girl_default"}) level.app->FindShopItemData(name)->prefabPath = "";
  LogCapture log;
  // The hero gets a speed of 1 so that the half second of frames below also covers a character set
  // to move with no animator.
  Guy* hero = level.AddGuy(-2.0f, 1.0f);
  Girl* girl = level.AddGirl(2.0f);
  level.Begin();
  level.Run(0.5f);

  EXPECT_EQ(ModelOf(hero), nullptr);
  EXPECT_EQ(hero->animator, nullptr);
  EXPECT_EQ(girl->catcher, nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "guy_default names no template"));
  // The rules still work without a model: the meeting, and the girl's death.
  hero->TriggerHitOtherCharacter(girl);
  EXPECT_EQ(girl->GetState(), STATE::WIN);
  // The girl dies straight after the meeting has put her in the win state, and the level must
  // still be lost within that call, even with a target already counted.
  girl->TriggerDead();
  EXPECT_TRUE(level.Lost());
}

// ---------------------------------------------------------------- the clips' events

struct EventCase {
  const char* name;
  const char* model;    // a template whose root or "Model" child holds the animator
  const char* trigger;  // what the character's state machine fires
  std::vector<std::string> expected;  // relay events, in order
};

// These cases use a bare engine and one model template instead of a HeroLevel, so what fires comes
// from the controller and its clips, with no character reacting to the events.
class ClipEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(ClipEvents, TheTriggerPlaysAClipThatFiresItsEventsInOrder) {
  const EventCase c = GetParam();
  testing_support::TestEngine t;
  Prefab* prefab = Resources::Load<Prefab>(c.model);
  ASSERT_NE(prefab, nullptr) << c.model;
  GameObject* go = Instantiate(prefab);
  // The search covers the root as well as its children, which suits both kinds of template: those
  // with the animator on the root and those with it on a "Model" child.
  auto* animator = go->GetComponentInChildren<Animator>();
  ASSERT_NE(animator, nullptr);
  auto* catcher = animator->GetComponent<HumanAnimationCatcher>();
  ASSERT_NE(catcher, nullptr);

  // All seven events are recorded, not just the expected ones, so a stray, repeated or misplaced
  // event makes the lists differ. For the soldiers, PunchHit before Catched would fail although
  // both fired.
  std::vector<std::string> fired;
  catcher->WinEndEvent += [&] { fired.push_back("WinEnd"); };
  catcher->DeadEndEvent += [&] { fired.push_back("DeadEnd"); };
  catcher->PickItemEvent += [&] { fired.push_back("PickItem"); };
  catcher->SlapHitEvent += [&] { fired.push_back("SlapHit"); };
  catcher->ThrowEvent += [&] { fired.push_back("Throw"); };
  catcher->PunchHitEvent += [&] { fired.push_back("PunchHit"); };
  catcher->CatchedEvent += [&] { fired.push_back("Catched"); };

  // Two frames let the animator enter its starting state before the trigger is set.
  t.Step(2);
  animator->SetTrigger(c.trigger);
  // Running on past the clip's end also shows an event that fires a second time, for instance from
  // a clip that repeats.
  t.Step(150);  // three seconds: every clip involved is shorter
  EXPECT_EQ(fired, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Humanoids, ClipEvents,
    ::testing::Values(EventCase{"HeroDies", "Prefabs/Shop/Guy/guy_default", "die", {"DeadEnd"}},
                      EventCase{"HeroPicks", "Prefabs/Shop/Guy/guy_robot", "pick", {"PickItem"}},
                      EventCase{"GirlWins", "Prefabs/Shop/Girl/girl_mermaid", "win", {"WinEnd"}},
                      EventCase{"GirlSlaps", "Prefabs/Shop/Girl/girl_default", "slap", {"SlapHit"}},
                      EventCase{"SoldierScares", "Prefabs/PullThePin/Characters/Models/Soldier", "scare",
                                {"Catched", "PunchHit"}},
                      EventCase{"SoldierAttacks", "Prefabs/PullThePin/Characters/Models/SoldierDesert", "attack",
                                {"Catched", "PunchHit"}},
                      EventCase{"ScientistThrows", "Prefabs/PullThePin/Characters/Models/MadScientist", "attack",
                                {"Throw"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every trigger the character state machine fires is known to every humanoid controller.
TEST(Controllers, KnowEveryParameterTheCharactersSet) {
  // The list is kept by hand: a parameter newly set by the character code has to be added here, or
  // a controller lacking it goes unnoticed.
  const char* kParameters[] = {"IsWalking", "idle", "cheer", "giggle", "win", "attack", "run", "detect",
                               "die", "pick", "dance", "slap", "beingSlap", "give", "grab", "pain",
                               "panic", "tieUp", "walk", "tieChair", "scare", "appal", "hitBalloon"};
  testing_support::TestEngine t;
  for (const char* path : {"Animations/Characters/Human", "Animations/Characters/Soldier",
                           "Animations/Characters/Scientist"}) {
    auto* controller = Resources::Load<AnimatorController>(path);
    ASSERT_NE(controller, nullptr) << path;
    // A negative index means the controller has no such parameter. The check does not stop the
    // test, so one run reports every missing name for every controller.
    for (const char* p : kParameters) EXPECT_GE(controller->FindParameter(p), 0) << path << " lacks " << p;
    // This one must stop the test, because the next line indexes the second layer. That layer has
    // to start at weight 0, so it adds nothing to the pose until its weight is raised.
    ASSERT_GE(controller->layers().size(), 2u) << path;
    EXPECT_EQ(controller->layers()[1].defaultWeight, 0.0f);
  }
}

}  // namespace
}  // namespace heroes_test
