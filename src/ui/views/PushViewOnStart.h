#pragma once
// Pushes a list of views when its scene starts, in order, each on its layer;
// optionally bursts the confetti once the last one is shown. Handy for scenes
// that open on a screen of their own (and for looking at views on their own).
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Serialization.h"
#include "ui/views/UILayer.h"

namespace LumaFox {

struct ViewToPush : platform::Serializable {
  std::string path;
  UILayer layer = UILayer::FOREGROUND;
  void Fields(platform::FieldVisitor& v) override { v("path", path)("layer", layer); }
};

class PushViewOnStart : public platform::MonoBehaviour {
 public:
  std::vector<ViewToPush> views;
  bool triggerConfetti = false;

  void Start() override;
  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace LumaFox
