#pragma once
// Shared bits of the widget tests: a fresh engine, templates of the widget
// folder instantiated by name, and the animator state a widget is in.
#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "support/TestEngine.h"

namespace widgets_test {

class WidgetTest : public ::testing::Test {
 protected:
  // An instance of "UI/Widgets/<name>", or none when the template is missing.
  platform::GameObject* FromTemplate(const std::string& name) {
    const platform::Prefab* prefab = platform::Resources::Load<platform::Prefab>("UI/Widgets/" + name);
    return prefab ? platform::Instantiate(prefab) : nullptr;
  }
  static std::string StateOf(const platform::Animator* animator) {
    return animator ? animator->GetCurrentAnimatorStateInfo(0).name : std::string("<none>");
  }
  // Runs frames of `dt` until `seconds` have passed.
  void Run(float seconds, float dt = 0.1f) {
    const int frames = static_cast<int>(seconds / dt + 0.5f);
    t.Step(frames, dt);
  }

  testing_support::TestEngine t;
};

}  // namespace widgets_test
