#pragma once
// The drawn beam of the laser kinds: the polyline from the eye through each
// mirror corner to the end of the last stretch, rebuilt every frame. A laser
// holds one of these and walks its own physics (2D or 3D) between
// BeginTrace and EndTrace, telling it where each stretch ends and where it
// turns; the line and the spark follow.
#include <cstdint>
#include <vector>

#include "platform/core/Serialization.h"
#include "platform/math/Math.h"

namespace platform {
class LineRenderer;
class ParticleSystem;
class Transform;
}  // namespace platform

namespace BaseGame {

class BeamTrace {
 public:
  platform::Ref<platform::LineRenderer> rayLine;
  // The laser's model; its forward vector is the beam's direction.
  platform::Ref<platform::Transform> display;
  // Where the beam starts.
  platform::Ref<platform::Transform> eyePoint;
  // Where the laser's own explosion is shown.
  platform::Ref<platform::Transform> deadFXPoint;
  // Optional: sparks at the beam's end.
  platform::Ref<platform::ParticleSystem> sparkFX;
  // The beam's corners: the eye, one point per mirror hit, the end.
  std::vector<platform::Vector3> points;
  // The corner the current stretch writes.
  int32_t latestIndex = 1;
  // Length searched by each stretch of the beam.
  float RAYCAST_LENGTH = 10.0f;
  int32_t contactMirrorCount = 0;

  // Where the beam starts: the eye, or `own` (the laser's own transform) without one.
  platform::Vector3 EyePosition(const platform::Transform* own) const;

  // The fields every laser's scene entry has.
  void BeamFields(platform::FieldVisitor& v);

  // A beam of no length at `eye`, shown at once.
  void InitLaserRay(platform::Vector3 eye);
  // A new frame's trace from `eye`: the first stretch writes corner 1 again.
  void BeginTrace(platform::Vector3 eye);
  // The current stretch ends at `p`.
  void SetEndPoint(platform::Vector3 p);
  // The current stretch's end becomes a mirror corner; the next stretch
  // writes the corner after it.
  void ContactMirror();
  // The beam is shorter than last frame: drop the corners it no longer has,
  // and show it.
  void EndTrace();
  // Gives the line the positions of `points`.
  void UpdateLine();
  // Sparks where the current stretch ends (when the laser has them).
  void PlaySpark();
};

}  // namespace BaseGame
