#pragma once
// Shared pieces of the animation tests: an engine, clips and controllers kept
// alive for the test, and a component that records the animation events it gets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "support/TestEngine.h"

namespace anim_tests {

// Receives clip events: each call is written down as "<method>" or "<method>:<argument>".
class EventRecorder : public platform::MonoBehaviour {
 public:
  std::vector<std::string> calls;
  void Record(const std::string& method, const platform::MethodArg& arg) {
    std::string entry = method;
    if (auto* i = std::get_if<int>(&arg)) entry += ":" + std::to_string(*i);
    if (auto* s = std::get_if<std::string>(&arg)) entry += ":" + *s;
    if (auto* f = std::get_if<float>(&arg)) entry += ":" + std::to_string(*f);
    calls.push_back(entry);
  }
};

class AnimTest : public ::testing::Test {
 protected:
  testing_support::TestEngine t;

  platform::AnimationClip* NewClip(const std::string& name, float length, platform::WrapMode wrap) {
    auto clip = std::make_unique<platform::AnimationClip>();
    clip->name = name;
    clip->SetLength(length);
    clip->wrapMode = wrap;
    platform::AnimationClip* raw = clip.get();
    owned_.push_back(std::move(clip));
    return raw;
  }
  platform::AnimatorController* NewController() {
    auto c = std::make_unique<platform::AnimatorController>();
    platform::AnimatorController* raw = c.get();
    owned_.push_back(std::move(c));
    return raw;
  }
  // An object with an animator running `controller` and an event recorder.
  platform::Animator* NewAnimated(platform::AnimatorController* controller, const std::string& name = "Animated") {
    platform::GameObject* go = platform::GameObject::Create(name);
    recorder = go->AddComponent<EventRecorder>();
    platform::Animator* a = go->AddComponent<platform::Animator>();
    a->SetRuntimeAnimatorController(controller);
    return a;
  }
  void TearDown() override { owned_.clear(); }

  EventRecorder* recorder = nullptr;

 private:
  std::vector<std::unique_ptr<platform::Object>> owned_;
};

}  // namespace anim_tests
