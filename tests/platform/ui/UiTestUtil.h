#pragma once
// Small helpers shared by the UI, text and event tests.
#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace ui_test {

inline platform::RectTransform* NewRect(const std::string& name, platform::Transform* parent = nullptr) {
  platform::GameObject* go = platform::GameObject::Create(name, "RectTransform");
  auto* rt = static_cast<platform::RectTransform*>(go->transform());
  if (parent) rt->SetParent(parent, false);
  return rt;
}

}  // namespace ui_test
