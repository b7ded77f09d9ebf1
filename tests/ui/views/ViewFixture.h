#pragma once
// A headless engine with the view manager built from its shared template, and
// view templates made in the test: each view records its hooks in a journal
// and, when asked, plays a "manual" show or hide animation that lasts until
// the test ends it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "support/TestEngine.h"
#include "ui/views/UIManager.h"

namespace view_tests {

using LumaFox::UILayer;
using LumaFox::UIManager;
using LumaFox::UIView;

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// A view that writes "<template name>.<hook>" for each hook the manager calls.
class JournalView : public UIView {
 public:
  bool manualAnimation = false;

  std::string Tag() const {
    std::string n = gameObject()->name;
    auto cut = n.find("(Clone)");
    return cut == std::string::npos ? n : n.substr(0, cut);
  }
  void Note(const std::string& hook) const { Journal().push_back(Tag() + "." + hook); }

  void OnEnable() override { Note("OnEnable"); }
  void OnLoaded() override { Note("OnLoaded"); }
  void OnUnloaded() override { Note("OnUnloaded"); }
  void OnActivated() override { Note("OnActivated"); }
  void OnDeactivated() override { Note("OnDeactivated"); }
  void PlayShowAnimation() override {
    Note("PlayShowAnimation");
    if (manualAnimation) isInMenuTransision = true;
    else UIView::PlayShowAnimation();
  }
  void PlayHideAnimation() override {
    Note("PlayHideAnimation");
    if (manualAnimation) isInMenuTransision = true;
    else UIView::PlayHideAnimation();
  }
  void Fields(platform::FieldVisitor& v) override {
    UIView::Fields(v);
    v("manualAnimation", manualAnimation);
  }
};

inline const auto kRegisterJournalView = platform::Register<JournalView>("ViewTests.JournalView");

struct ViewSpec {
  bool fullscreen = true;
  bool manual = false;
  bool withView = true;
};

class ViewFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Journal().clear();
    auto* prefab = platform::Resources::Load<platform::Prefab>("UI/UIManager");
    ASSERT_NE(prefab, nullptr) << "no template UI/UIManager";
    platform::Instantiate(prefab);
    manager = UIManager::Instance();
    ASSERT_NE(manager, nullptr);
    t.Step();
  }

  // Registers a view template named `name` at "UI/Views/<name>".
  std::string MakeTemplate(const std::string& name, ViewSpec spec = {}) {
    platform::Json components = platform::Json::array();
    if (spec.withView)
      components.push_back({{"$type", "ViewTests.JournalView"},
                            {"isFullscreen", spec.fullscreen},
                            {"manualAnimation", spec.manual}});
    platform::Json node = {
        {"name", name},
        {"layer", "UI"},
        {"transform",
         {{"$type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}},
        {"components", components}};
    std::string path = "UI/Views/" + name;
    auto prefab = std::make_unique<platform::Prefab>();
    prefab->tree = std::make_shared<const platform::Json>(std::move(node));
    t->resources().Put(path, typeid(platform::Prefab), std::move(prefab));
    return path;
  }

  // Pushes and returns the view if its callback ran within the call.
  JournalView* PushNow(const std::string& path, UILayer layer = UILayer::FOREGROUND) {
    UIView* shown = nullptr;
    manager->PushView(path, layer, [&](UIView* v) { shown = v; });
    return dynamic_cast<JournalView*>(shown);
  }

  // A pop runs until the end of its frame.
  void PopAndSettle(UILayer layer = UILayer::FOREGROUND) {
    manager->PopView(layer);
    t.Step();
  }

  std::vector<std::string> TakeJournal() {
    std::vector<std::string> out = std::move(Journal());
    Journal().clear();
    return out;
  }

  testing_support::TestEngine t;
  UIManager* manager = nullptr;
};

}  // namespace view_tests
