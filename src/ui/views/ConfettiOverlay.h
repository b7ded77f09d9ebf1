#pragma once
// Draws the particles of a particle system as flat coloured flakes on top of
// every canvas, so a confetti burst shows over full-screen views. The
// particles are projected through `viewCamera`; the particle system's own
// drawing by the scene cameras is switched off. Each flake takes a colour of
// `palette` (times the particle's colour) and flutters as it turns. Nothing
// is drawn while a full-screen ad shows.
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/render/UIDraw.h"

namespace platform {
class Camera;
class ParticleSystem;
}  // namespace platform

namespace LumaFox {

class ConfettiOverlay : public platform::MonoBehaviour {
 public:
  // None: the particle system on this object.
  platform::Ref<platform::ParticleSystem> particles;
  // None: the main camera.
  platform::Ref<platform::Camera> viewCamera;
  // Empty: the particles' own colours.
  std::vector<platform::Color> palette;
  // A flake's height over its width.
  float flakeAspect = 0.6f;
  // Flutter turns per second (the flake's width swings with it).
  float flutterSpeed = 1.5f;

  // Appends one command with a quad per live particle (nothing when idle).
  void Draw(std::vector<platform::UIDrawCommand>& out) const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  int token_ = 0;
};

}  // namespace LumaFox
