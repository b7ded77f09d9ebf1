#pragma once
// Draws the particles of a particle system as flat coloured flakes over the
// screens: through `layer`, a graphic on a canvas of its own between the
// foreground views (the reward screen it celebrates) and the overlay layer
// (prompts and toasts, which the player must read, stay over it); without
// one, on top of every canvas. The
// particles are projected through `viewCamera`; the particle system's own
// drawing by the scene cameras is switched off. Each flake takes a colour of
// `palette` (times the particle's colour) and flutters as it turns. Nothing
// is drawn while a full-screen ad shows.
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/render/UIDraw.h"
#include "platform/ui/Graphic.h"

namespace platform {
class Camera;
class ParticleSystem;
}  // namespace platform

namespace LumaFox {

class ConfettiOverlay;

// The confetti's flakes as a graphic of the canvas it stands on: drawn in
// that canvas's place among the others, and never in the way of a tap.
class ConfettiLayer : public platform::Graphic {
 public:
  platform::Ref<ConfettiOverlay> confetti;

  ConfettiLayer() { raycastTarget = false; }
  void Fields(platform::FieldVisitor& v) override;

 protected:
  void OnPopulateMesh(platform::VertexHelper& vh) override;
};

class ConfettiOverlay : public platform::MonoBehaviour {
 public:
  // Where the flakes are drawn among the canvases; none: over all of them.
  platform::Ref<ConfettiLayer> layer;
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
  void LateUpdate() override;
  void OnDestroy() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  int token_ = 0;
  bool drawn_ = false;  // the layer held flakes at its last refresh
};

}  // namespace LumaFox
