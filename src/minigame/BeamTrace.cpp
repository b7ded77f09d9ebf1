/*
 * Keeps a beam's corner list and its drawn line in step. A frame runs BeginTrace, then SetEndPoint
 * for a stretch and ContactMirror for a turn, then EndTrace. The steps share latestIndex, the
 * corner being written, and contactMirrorCount, the turns so far.
 */
#include "minigame/BeamTrace.h"

#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace BaseGame {

using platform::Vector3;

void BeamTrace::BeamFields(platform::FieldVisitor& v) {
  v("rayLine", rayLine)("display", display)("eyePoint", eyePoint)("deadFXPoint", deadFXPoint)("sparkFX", sparkFX)(
      "RAYCAST_LENGTH", RAYCAST_LENGTH);
}

Vector3 BeamTrace::EyePosition(const platform::Transform* own) const {
  if (const platform::Transform* eye = eyePoint.get()) return eye->position();
  return own ? own->position() : Vector3::zero();
}

void BeamTrace::InitLaserRay(Vector3 eye) {
  points.assign(2, eye);
  latestIndex = 1;
  contactMirrorCount = 0;
  UpdateLine();
}

void BeamTrace::BeginTrace(Vector3 eye) {
  // From here on corners 0 and 1 exist, which ContactMirror and PlaySpark rely on when they index
  // points.
  if (points.size() < 2) {
    InitLaserRay(eye);
  } else if (points[0] != eye) {
    points[0] = eye;
    if (platform::LineRenderer* line = rayLine.get(); line && line->positionCount() > 0) line->SetPosition(0, eye);
  }
  contactMirrorCount = 0;
  latestIndex = 1;
}

void BeamTrace::SetEndPoint(Vector3 p) {
  const size_t i = static_cast<size_t>(latestIndex);
  if (points.size() <= i) points.resize(i + 1, p);
  points[i] = p;
  if (platform::LineRenderer* line = rayLine.get()) {
    if (line->positionCount() > latestIndex)
      line->SetPosition(latestIndex, p);
    else
      line->SetPositions(points);
  }
}

void BeamTrace::ContactMirror() {
  // Copied by value because push_back may reallocate points. The new corner starts on the mirror,
  // so the next stretch has no length until SetEndPoint moves it.
  const Vector3 corner = points[static_cast<size_t>(latestIndex)];
  ++latestIndex;
  ++contactMirrorCount;
  if (points.size() <= static_cast<size_t>(latestIndex))
    points.push_back(corner);
  else
    points[static_cast<size_t>(latestIndex)] = corner;
  UpdateLine();
}

void BeamTrace::EndTrace() {
  // The eye and the end add two: with one mirror hit 3 points stay, so a beam that had 5 last
  // frame loses its last two.
  const size_t keep = static_cast<size_t>(contactMirrorCount) + 2;
  if (points.size() > keep) points.resize(keep);
  UpdateLine();
}

void BeamTrace::UpdateLine() {
  if (platform::LineRenderer* line = rayLine.get()) line->SetPositions(points);
}

void BeamTrace::PlaySpark() {
  platform::ParticleSystem* spark = sparkFX.get();
  if (!spark) return;
  spark->transform()->SetPosition(points[static_cast<size_t>(latestIndex)]);
  if (!spark->isPlaying()) spark->Play(true);
}

}  // namespace BaseGame
