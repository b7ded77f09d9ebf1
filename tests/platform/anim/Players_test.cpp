/*
 * Drives clip players and tweens by hand-chosen frame times and compares the resulting transforms,
 * events and callbacks with values worked out in advance. Each test builds its objects on the
 * AnimTest fixture, starts something, then calls t.Step(count, dt), and nothing moves between
 * those calls. Clip events reach components on the player's own object, through EventRecorder or
 * the TickLog registered below. The tween tests follow one life cycle: creation, optional delay,
 * easing, then completion, a kill or the loss of the target.
 */
#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Tween.h"

using namespace platform;
using anim_tests::AnimTest;
using anim_tests::EventRecorder;

// ---------------------------------------------------------------- legacy player

TEST_F(AnimTest, TheLegacyPlayerPlaysAClipByNameAndStopsAtItsEnd) {
  AnimationClip* spin = NewClip("Spin", 1.0f, WrapMode::Clamp);
  auto& rot = spin->AddTrack("", "rotation.z", 1);
  rot.AddKey(0.0f, {0});
  rot.AddKey(1.0f, {180});
  spin->AddEvent(1.0f, "End");
  AnimationClip* idle = NewClip("Idle", 1.0f, WrapMode::Loop);
  GameObject* go = GameObject::Create("Legacy");
  // The recorder must sit on the same object as the player, since the clip's events are delivered
  // there.
  recorder = go->AddComponent<EventRecorder>();
  Animation* anim = go->AddComponent<Animation>();
  anim->clips = {Ref<AnimationClip>(spin), Ref<AnimationClip>(idle)};
  EXPECT_FALSE(anim->isPlaying());  // no default clip when it was enabled

  EXPECT_FALSE(anim->Play("Nope"));
  ASSERT_TRUE(anim->Play("Spin"));
  t.Step(1, 0.5f);
  EXPECT_TRUE(anim->IsPlaying("Spin"));
  EXPECT_NEAR(go->transform()->localEulerAngles().z, 90.0f, 1e-3);
  // The clock goes from 0.5 to 1.25 s, beyond the one-second clip. The pose must rest on the last
  // key, 180, and the event placed exactly at the end must still fire, once.
  t.Step(1, 0.75f);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_NEAR(go->transform()->localEulerAngles().z, 180.0f, 1e-3);
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"End"});

  ASSERT_TRUE(anim->Play("Idle"));
  // Ten seconds is ten laps of the looping clip, so it must still be playing where the clamped one
  // had stopped.
  t.Step(20, 0.5f);
  EXPECT_TRUE(anim->IsPlaying("Idle"));
}

TEST_F(AnimTest, TheLegacyPlayerPlaysItsDefaultClipWhenEnabled) {
  AnimationClip* clip = NewClip("Pulse", 1.0f, WrapMode::Loop);
  clip->AddTrack("", "scale.x", 1).AddKey(0.0f, {2});
  GameObject* go = GameObject::Create("Legacy");
  // The object is switched off while it is set up, so that the default clip is already in place
  // when SetActive(true) enables the player. No call to Play follows.
  go->SetActive(false);
  Animation* anim = go->AddComponent<Animation>();
  anim->clip = clip;
  go->SetActive(true);
  EXPECT_TRUE(anim->IsPlaying("Pulse"));
  t.Step(1);
  EXPECT_FLOAT_EQ(go->transform()->localScale().x, 2.0f);
  go->SetActive(false);
  EXPECT_FALSE(anim->isPlaying());
}

// Writes the name of its object into one list shared by all, at each "Tick" event.
class TickLog : public MonoBehaviour {
 public:
  // Shared by all instances, because the order between objects is what is tested; a list per
  // component would lose it.
  static inline std::vector<std::string> names;
};
const auto kRegisterTickLog = Register<TickLog>("AnimTests.TickLog").MethodFn("Tick", [](TickLog& l) {
  TickLog::names.push_back(l.gameObject()->name);
});

// The players are advanced in hierarchy order, which follows the scene as it
// changes from frame to frame: siblings reordered, players added between
// others, an object switched off and on again.
TEST_F(AnimTest, PlayersAreAdvancedInHierarchyOrderAsItChanges) {
  AnimationClip* tick = NewClip("Tick", 0.1f, WrapMode::Loop);
  tick->AddTrack("", "scale.x", 1).AddKey(0.0f, {1});
  // The clip lasts 0.1 s and frame() steps 0.1 s, so each frame is one lap and passes this event
  // once: one name per running player.
  tick->AddEvent(0.05f, "Tick");
  auto player = [&](const std::string& name, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent);
    go->AddComponent<TickLog>();
    Animation* anim = go->AddComponent<Animation>();
    anim->clip = tick;
    // The component was enabled on adding, before it had a clip, so it has to be started by hand.
    anim->Play("Tick");
    return go;
  };
  GameObject* a = player("a");
  GameObject* b = player("b");
  GameObject* c = player("c");
  auto frame = [&] {
    TickLog::names.clear();
    t.Step(1, 0.1f);
    return TickLog::names;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(frame(), (Names{"a", "b", "c"}));
  EXPECT_EQ(frame(), (Names{"a", "b", "c"}));
  c->transform()->SetAsFirstSibling();
  EXPECT_EQ(frame(), (Names{"c", "a", "b"}));
  // Created last, yet expected between a and b: a child comes right after its parent, whatever the
  // order of creation.
  player("a1", a->transform());
  EXPECT_EQ(frame(), (Names{"c", "a", "a1", "b"}));
  // As a child of c, b now moves ahead of a, although a was not touched.
  b->transform()->SetParent(c->transform());
  EXPECT_EQ(frame(), (Names{"c", "b", "a", "a1"}));
  // Switching off the parent silences its child a1 as well.
  a->SetActive(false);
  EXPECT_EQ(frame(), (Names{"c", "b"}));
  a->SetActive(true);
  // Only a is played by hand. a1 gets no such call and still ticks in the next frame, because
  // enabling it starts its default clip.
  a->GetComponent<Animation>()->Play("Tick");
  EXPECT_EQ(frame(), (Names{"c", "b", "a", "a1"}));
  // b was moved under c and goes with it.
  Destroy(c);
  EXPECT_EQ(frame(), (Names{"a", "a1"}));
}

// ---------------------------------------------------------------- tweens

TEST_F(AnimTest, ATweenEasesToItsTargetAndCompletesOnce) {
  GameObject* go = GameObject::Create("Panel");
  go->transform()->SetLocalPosition({0, 0, 0});
  int completed = 0;
  TweenHandle h = Tween::MoveLocal(go->transform(), {0, 10, 0}, 1.0f, Ease::OutQuad).OnComplete([&] { ++completed; });
  EXPECT_TRUE(h.IsActive());
  t.Step(1, 0.5f);
  // OutQuad at half time gives 1 - (1 - 0.5)^2 = 0.75, hence 7.5 of 10.
  EXPECT_NEAR(go->transform()->localPosition().y, 7.5f, 1e-5);
  // This reaches 1.1 s, past the end. The position is compared exactly, so the last step must land
  // on the target without overshoot or rounding.
  t.Step(1, 0.6f);
  EXPECT_EQ(go->transform()->localPosition(), Vector3(0, 10, 0));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(h.IsActive());
  t.Step(3);
  EXPECT_EQ(completed, 1);
}

TEST_F(AnimTest, TweensStartFromWhereTheTargetIsAfterTheirDelay) {
  GameObject* go = GameObject::Create("Box");
  Tween::Scale(go->transform(), {3, 3, 3}, 1.0f).SetDelay(0.5f);
  go->transform()->SetLocalScale({2, 2, 2});  // before the tween starts
  t.Step(1, 0.5f);
  EXPECT_EQ(go->transform()->localScale(), Vector3(2, 2, 2));
  // The first half second was used up by the delay, so this one is half of the tween: midway from
  // 2 to 3. The 2 was set after the tween was created, so the start value is read when the delay
  // is over.
  t.Step(1, 0.5f);
  EXPECT_EQ(go->transform()->localScale(), Vector3(2.5f, 2.5f, 2.5f));
}

TEST_F(AnimTest, KillingATweenStopsItAndCanCompleteIt) {
  GameObject* go = GameObject::Create("Box");
  int completed = 0;
  TweenHandle a = Tween::Rotate(go->transform(), {0, 0, 90}, 1.0f).OnComplete([&] { ++completed; });
  t.Step(1, 0.5f);
  // A plain kill leaves the rotation where it was, 45 of 90 degrees, and skips the completion
  // callback.
  a.Kill();
  t.Step(1, 1.0f);
  EXPECT_NEAR(go->transform()->localEulerAngles().z, 45.0f, 1e-3);
  EXPECT_EQ(completed, 0);

  Tween::Rotate(go->transform(), {0, 0, 10}, 1.0f).OnComplete([&] { ++completed; });
  EXPECT_TRUE(Tween::IsTweening(go));
  // With true the tween jumps to its end value and calls OnComplete. The result counts the tweens
  // killed; the one killed earlier is no longer among them.
  EXPECT_EQ(Tween::Kill(go, true), 1);
  EXPECT_NEAR(go->transform()->localEulerAngles().z, 10.0f, 1e-3);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(Tween::IsTweening(go->transform()));
}

TEST_F(AnimTest, ATweenOfADestroyedObjectStopsSilently) {
  GameObject* go = GameObject::Create("Box");
  int completed = 0;
  TweenHandle h = Tween::Move(go->transform(), {5, 0, 0}, 1.0f).OnComplete([&] { ++completed; });
  // The tween only yields values from 0 to 1, so -1 remains only if the callback never ran.
  float seen = -1;
  // A value tween has no transform to watch, so the object passed last ties its life to go.
  Tween::Value(0.0f, 1.0f, 0.5f, [&](float v) { seen = v; }, Ease::Linear, go);
  Destroy(go);
  t.Step(5, 0.5f);
  EXPECT_FALSE(h.IsActive());
  EXPECT_EQ(completed, 0);
  EXPECT_FLOAT_EQ(seen, -1.0f);
}

TEST_F(AnimTest, ValueTweensAndChainsFromCompletions) {
  std::vector<float> seen;
  Tween::Value(0.0f, 4.0f, 1.0f, [&](float v) { seen.push_back(v); }).OnComplete([&] {
    Tween::Value(4.0f, 0.0f, 0.5f, [&](float v) { seen.push_back(v); });
  });
  // Four steps give three values: 2, then 4 with the completion, then 0 from the chained tween.
  // That tween first advances in the step after its creation, and the fourth step finds nothing
  // left to run.
  t.Step(4, 0.5f);
  EXPECT_EQ(seen, (std::vector<float>{2.0f, 4.0f, 0.0f}));
}

TEST_F(AnimTest, UnscaledTweensIgnoreTheTimeScale) {
  float scaled = 0, unscaled = 0;
  Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { scaled = v; });
  Tween::Value(0.0f, 1.0f, 1.0f, [&](float v) { unscaled = v; }).SetUnscaledTime();
  Time::SetTimeScale(0.0f);
  t.Step(1, 0.5f);
  // The scale is global, so it is put back before the checks.
  Time::SetTimeScale(1.0f);
  EXPECT_FLOAT_EQ(scaled, 0.0f);
  EXPECT_FLOAT_EQ(unscaled, 0.5f);
}
