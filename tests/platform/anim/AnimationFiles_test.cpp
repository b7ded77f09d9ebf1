/*
 * Checks clip and controller data from three sides: keys and lengths built in code, the demo
 * assets loaded through Resources, and JSON with mistakes in it. A fault in the JSON is expected
 * to cost only the faulty element and to leave a message, so the tests that expect one hold a
 * LogCapture while they load. The demo test also plays its controller; the events it expects reach
 * the recorder through the methods registered in Animator_test.cpp, so both files belong in one
 * test program.
 */
#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

using namespace platform;
using anim_tests::AnimTest;

// Each row samples between a key of 0 at 0 s and a key of 10 at 1 s. The first key's interpolation
// and ease rule the whole stretch: OutQuad at 0.5 gives 1 - 0.5 * 0.5 = 0.75, so 7.5, while InQuad
// gives 0.25, so 2.5.
TEST(AnimationTrack, KeysShapeTheWayToTheNextKey) {
  struct Row {
    KeyInterpolation interp;
    Ease ease;
    float time;
    float expected;
  };
  const Row rows[] = {
      {KeyInterpolation::Linear, Ease::Linear, 0.5f, 5.0f},
      {KeyInterpolation::Constant, Ease::Linear, 0.99f, 0.0f},
      {KeyInterpolation::Eased, Ease::OutQuad, 0.5f, 7.5f},
      {KeyInterpolation::Eased, Ease::InQuad, 0.5f, 2.5f},
      {KeyInterpolation::Linear, Ease::Linear, -1.0f, 0.0f},  // before the first key: holds
      {KeyInterpolation::Linear, Ease::Linear, 3.0f, 10.0f},  // after the last key: holds
  };
  for (const Row& r : rows) {
    AnimationTrack track("", "position.x", 1);
    Keyframe& k = track.AddKey(0.0f, {0}, r.interp);
    // Set before the second AddKey, so the reference is not used after the list of keys has grown.
    k.ease = r.ease;
    track.AddKey(1.0f, {10});
    // No row expects -1, so a Sample that writes nothing fails.
    float v = -1;
    track.Sample(r.time, &v);
    EXPECT_NEAR(v, r.expected, 1e-5) << "interpolation " << static_cast<int>(r.interp) << " at " << r.time;
  }
}

// While unset, the length is the latest time of a key or an event: 0.75, then 1.25 once the event
// lies beyond the last key.
TEST(AnimationClip, LengthComesFromKeysAndEventsUnlessSet) {
  AnimationClip clip;
  clip.AddTrack("", "scale", 3).AddKey(0.75f, {1, 1, 1});
  EXPECT_FLOAT_EQ(clip.length(), 0.75f);
  clip.AddEvent(1.25f, "End");
  EXPECT_FLOAT_EQ(clip.length(), 1.25f);
  clip.SetLength(2.0f);
  EXPECT_FLOAT_EQ(clip.length(), 2.0f);
}

TEST_F(AnimTest, TheDemoControllerLoadsWithItsClipsAndRuns) {
  auto* controller = Resources::Load<AnimatorController>("Demo/Anim/Demo");
  ASSERT_NE(controller, nullptr);
  ASSERT_EQ(controller->parameters().size(), 3u);
  EXPECT_EQ(controller->parameters()[1].type, AnimatorControllerParameterType::Trigger);
  EXPECT_FLOAT_EQ(controller->parameters()[2].defaultFloat, 1.0f);
  ASSERT_EQ(controller->layers().size(), 1u);
  const auto& layer = controller->layers()[0];
  ASSERT_EQ(layer.states.size(), 4u);
  auto* bounce = Resources::Load<AnimationClip>("Demo/Anim/Bounce");
  ASSERT_NE(bounce, nullptr);
  // The same pointer, not an equal copy: the state's clip and a direct load of its path share one
  // object.
  EXPECT_EQ(layer.states[1].motion.get(), bounce);
  EXPECT_TRUE(bounce->isLooping());
  EXPECT_EQ(bounce->name, "Bounce");
  EXPECT_EQ(controller->animationClips().size(), 2u);
  EXPECT_EQ(layer.transitions.size(), 4u);

  Animator* a = NewAnimated(controller, "Ball");
  GameObject* sparkle = GameObject::Create("Sparkle");
  sparkle->transform()->SetParent(a->transform(), false);
  // Done before the first frame, so that inactive is the rest value that returns in "Gone" after
  // "Pop" has switched the child on.
  sparkle->SetActive(false);
  t.Step(1);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

  a->SetBool("IsBouncing", true);
  t.Step(1, 0.25f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Bounce"));
  EXPECT_NEAR(a->transform()->localPosition().y, 1.5f, 1e-5);  // OutQuad half way to 2
  // At speed 2 the next frame of 0.5 s moves the clip by 1.0 s.
  a->SetFloat("bounceSpeed", 2.0f);
  t.Step(1, 0.5f);  // 0.25 + 1.0: a new round starts
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"OnBounceLanded:1", "OnBounceLanded:1"}));

  a->SetTrigger("pop");
  t.Step(1, 0.25f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Pop"));
  EXPECT_TRUE(sparkle->activeSelf());
  t.Step(1, 0.5f);
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Gone"));
  EXPECT_EQ(recorder->calls.back(), "OnPopEnd:done");
  // "Gone" drives nothing: the rest pose comes back.
  EXPECT_EQ(a->transform()->localScale(), Vector3(1, 1, 1));
  EXPECT_FALSE(sparkle->activeSelf());
}

TEST(AnimationFiles, FaultyElementsAreReportedAndSkipped) {
  LogCapture cap;
  Json clipJson = Json::parse(R"({
    "wrapMode": "Sideways",
    "tracks": [
      { "keys": [ { "time": 0, "value": 1 } ] },
      { "property": "position", "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 1, "value": [1, 1] },
                                          { "time": 2, "value": [2, 2, 2], "interpolation": "Wobbly" } ] }
    ],
    "events": [ { "time": 0.5 }, { "time": 0.7, "function": "Ok" } ]
  })");
  // The second track survives with two of its three keys: the one with two values is dropped, the
  // one with the unknown interpolation stays. An unknown wrapMode falls back to Clamp.
  auto clip = AnimationClip::FromJson(clipJson, "Broken.anim.json");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->wrapMode, WrapMode::Clamp);
  ASSERT_EQ(clip->tracks().size(), 1u);
  EXPECT_EQ(clip->tracks()[0].keys().size(), 2u);
  ASSERT_EQ(clip->events().size(), 1u);
  EXPECT_TRUE(cap.Contains("Broken.anim.json: unknown wrapMode \"Sideways\""));
  EXPECT_TRUE(cap.Contains("track 0 has no \"property\""));
  EXPECT_TRUE(cap.Contains("has 2 values, not 3"));
  EXPECT_TRUE(cap.Contains("unknown interpolation \"Wobbly\""));
  EXPECT_TRUE(cap.Contains("event 0 needs a \"time\" and a \"function\""));

  Json controllerJson = Json::parse(R"({
    "parameters": [ { "name": "on", "type": "Bool" }, { "name": "n", "type": "Number" } ],
    "layers": [ { "states": [ { "name": "A" }, { "name": "B" } ],
                  "transitions": [ { "from": "A", "to": "C", "conditions": [ { "parameter": "on", "mode": "If" } ] },
                                   { "from": "A", "to": "B", "conditions": [ { "parameter": "on", "mode": "Greater" } ] },
                                   { "from": "A", "to": "B" },
                                   { "from": "A", "to": "B", "conditions": [ { "parameter": "on", "mode": "IfNot" } ] } ] } ]
  })");
  // Only the last transition is left: the first leads to a state that does not exist, the second
  // compares a Bool with Greater, and the third has nothing that says when to go. The unnamed
  // layer becomes "Base Layer".
  auto controller = AnimatorController::FromJson(controllerJson, "Broken.controller.json");
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->parameters().size(), 1u);
  ASSERT_EQ(controller->layers().size(), 1u);
  EXPECT_EQ(controller->layers()[0].name, "Base Layer");
  EXPECT_EQ(controller->layers()[0].transitions.size(), 1u);
  EXPECT_TRUE(cap.Contains("parameter 1 needs a \"name\" and a \"type\""));
  EXPECT_TRUE(cap.Contains("transition 0 needs a \"from\""));
  EXPECT_TRUE(cap.Contains("condition on \"on\" with mode \"Greater\" does not fit"));
  EXPECT_TRUE(cap.Contains("transition 2 has neither conditions nor an exit time"));
}

TEST_F(AnimTest, AMissingClipYieldsNoneAndIsReported) {
  LogCapture cap;
  EXPECT_EQ(Resources::Load<AnimationClip>("Demo/Anim/NoSuchClip"), nullptr);
  EXPECT_TRUE(cap.Contains("Demo/Anim/NoSuchClip"));
}
