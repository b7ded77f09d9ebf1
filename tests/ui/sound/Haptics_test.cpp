// Haptic cues and the sound trigger that UI controls call.
#include "SoundFixture.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Registry.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundTrigger.h"

namespace sound_tests {
namespace {

using LumaFox::HapticFeedback;
using LumaFox::SoundTrigger;
using LumaFox::UIFeedbackType;
using Cues = std::vector<UIFeedbackType>;

// The cue list is static and outlives a single test, so it is cleared before each one. No sound
// system is built here; a test that needs one calls MakeSound itself.
class Haptics : public SoundFixture {
 protected:
  void SetUp() override { HapticFeedback::ClearCues(); }
};

TEST_F(Haptics, CuesAreKeptInOrderUpToTheLatestFew) {
  HapticFeedback::Generate(UIFeedbackType::Selection);
  HapticFeedback::Generate(UIFeedbackType::Error);
  HapticFeedback::Generate(UIFeedbackType::Soft);
  EXPECT_EQ(HapticFeedback::LastCues(), (Cues{UIFeedbackType::Selection, UIFeedbackType::Error, UIFeedbackType::Soft}));

  // This many light cues push out the three from above, and the success cue then pushes out one
  // light cue. The list stays at kKeptCues entries, with a light cue in front and the success cue
  // at the back.
  for (size_t i = 0; i < HapticFeedback::kKeptCues; ++i) HapticFeedback::Generate(UIFeedbackType::ImpactLight);
  HapticFeedback::Generate(UIFeedbackType::Success);
  ASSERT_EQ(HapticFeedback::LastCues().size(), HapticFeedback::kKeptCues);
  EXPECT_EQ(HapticFeedback::LastCues().front(), UIFeedbackType::ImpactLight) << "the oldest cues went";
  EXPECT_EQ(HapticFeedback::LastCues().back(), UIFeedbackType::Success);
}

// Triggers built from scene content, as the view templates wire them.
TEST_F(Haptics, TheSoundTriggerPlaysItsEffectAndCue) {
  // Without a sound system in place, the trigger would have nothing to play its effect through.
  ASSERT_NE(MakeSound(), nullptr);
  struct Case {
    // A piece of JSON that is spliced into the component's object, so fields left out keep the
    // component's defaults.
    const char* fields;
    int playedId;  // -1: no effect
    Cues cues;
  };
  // The rows cover both fields together, each one alone and both at -1. A missing field acts like
  // -1, while hapticID 0 is a real cue, Selection.
  const Case cases[] = {
      {R"("ID": 11, "hapticID": 0)", 11, {UIFeedbackType::Selection}},
      {R"("ID": 12, "hapticID": 6)", 12, {UIFeedbackType::Error}},
      {R"("ID": 26)", 26, {}},
      {R"("hapticID": 2)", -1, {UIFeedbackType::ImpactMedium}},
      {R"("ID": -1, "hapticID": -1)", -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    HapticFeedback::ClearCues();
    const auto tree = platform::Json::parse(std::string(R"({"objects": [{"name": "Button", "components": [{"$type": "LumaFox.SoundTrigger", )") +
                                            c.fields + "}]}]}");
    platform::Scene* scene = t->scenes().LoadFromJson(tree, "Buttons", "");
    ASSERT_NE(scene, nullptr);
    auto* trigger = scene->GetRootGameObjects().at(0)->GetComponent<SoundTrigger>();
    ASSERT_NE(trigger, nullptr);

    const size_t before = sound->gameObject()->GetComponentsInChildren<AudioSource>().size();
    // The method is looked up by its name, so this also checks that it is registered as
    // "TriggerSFX" and can be called without arguments.
    const auto* method = platform::Registry::Get().FindMethod(*trigger, "TriggerSFX");
    ASSERT_NE(method, nullptr);
    method->call(trigger, {});

    if (c.playedId >= 0) {
      // Exactly one source may play the clip: none would mean a lost effect, two a doubled one.
      // The steps at the end of each round keep earlier effects out of this count.
      EXPECT_EQ(PlayingWith(static_cast<ExSoundIDs>(c.playedId)).size(), 1u);
    } else {
      EXPECT_EQ(sound->gameObject()->GetComponentsInChildren<AudioSource>().size(), before) << "no effect";
    }
    EXPECT_EQ(HapticFeedback::LastCues(), c.cues);
    // The button is removed before the next round builds one of the same name.
    platform::Destroy(scene->GetRootGameObjects().at(0));
    t.Step(100);  // every effect ends
  }
}

// MakeSound is not called, so there is no sound system to ask. The effect is dropped without an
// error, and the cue must not depend on it.
TEST_F(Haptics, WithoutASoundSystemTheTriggerStillGivesItsCue) {
  auto* trigger = platform::GameObject::Create("Button")->AddComponent<SoundTrigger>();
  trigger->ID = ExSoundIDs::UI_ACCEPT;
  trigger->hapticID = UIFeedbackType::Warning;
  trigger->TriggerSFX();
  EXPECT_EQ(HapticFeedback::LastCues(), (Cues{UIFeedbackType::Warning}));
}

}  // namespace
}  // namespace sound_tests
