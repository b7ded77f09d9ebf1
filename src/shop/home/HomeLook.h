#pragma once
// The home room's look: its light (the globals that the lit shaders read,
// put back as they were when the room goes: a global nobody had set is taken
// away again, so the shaders fall back on their own light) and the highlight of the characters in front:
// while the global "_MaximizeOutline" is 1, every model part on the
// highlight layer below the scene's characters wears a wide light outline,
// and parts on other layers their own.
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

class HomeLook : public platform::MonoBehaviour {
 public:
  platform::Vector4 lightDir{0.35f, -0.8f, -0.45f, 0.0f};
  platform::Color lightColor{1.0f, 0.95f, 0.85f, 1.0f};
  platform::Color ambient{0.5f, 0.48f, 0.52f, 1.0f};
  platform::Color highlightColor{1.0f, 1.0f, 1.0f, 1.0f};
  float highlightWidth = 0.03f;

  // Applies the highlight rule to every part below the characters now.
  void RefreshHighlight();

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  struct Original {
    float width = 0.0f;
    platform::Color color;
  };
  std::unordered_map<int32_t, Original> originals_;
  // Parts without a line, with the material they were found on.
  std::unordered_map<int32_t, int32_t> lineless_;
  // The light globals as found on enable, by name: none when unset.
  std::array<std::optional<platform::Vector4>, 3> savedLight_;
  bool saved_ = false;
};
