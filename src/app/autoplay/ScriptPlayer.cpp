#include "app/autoplay/ScriptPlayer.h"

#include "games/ink/DrawCanvas.h"
#include "games/pullthepin/core/Pin.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"

namespace autoplay {

namespace {

// The camera a player sees the level through: in the whole game the boot
// scene's camera is tagged the main camera too, under the level's (deeper) one.
platform::Camera* LevelCamera() {
  platform::Camera* best = nullptr;
  for (platform::Camera* c : platform::Camera::allCameras()) {
    if (!c->isActiveAndEnabled() || !c->gameObject()->CompareTag("MainCamera")) continue;
    if (!best || c->depth >= best->depth) best = c;
  }
  return best ? best : platform::Camera::main();
}

platform::Vector2 ToScreen(platform::Vector2 world) {
  platform::Camera* cam = LevelCamera();
  if (!cam) return world;
  // A level seen from above (the maze) lies on the ground plane: a script's
  // point (X, Y) is the ground point (X, 0, Y) there.
  const bool fromAbove = cam->transform()->forward().y < -0.7f;
  const platform::Vector3 point = fromAbove ? platform::Vector3{world.x, 0, world.y} : platform::Vector3{world.x, world.y, 0};
  platform::Vector3 s = cam->WorldToScreenPoint(point);
  return {s.x, s.y};
}

// A floor point (x, z) seen through the level camera now.
platform::Vector2 GroundToScreen(platform::Vector2 floor) {
  platform::Camera* cam = LevelCamera();
  if (!cam) return floor;
  platform::Vector3 s = cam->WorldToScreenPoint({floor.x, 0, floor.y});
  return {s.x, s.y};
}

}  // namespace

bool ResolveTarget(const Action& a, platform::Vector2& out, std::string& error, bool ground) {
  if (a.zone != Action::Zone::None) {
    const bool showing = a.zone == Action::Zone::Showing;
    const std::string what = std::string(showing ? "the zone showing colour " : "the zone for colour ") +
                             std::to_string(a.colour);
    auto* canvas = platform::FindObjectOfType<InkGame::DrawCanvas>();
    if (!canvas) {
      error = "no colour-fill picture for " + what;
      return false;
    }
    const int zone = showing ? canvas->ZoneShowing(a.colour) : canvas->ZoneFor(a.colour);
    platform::Vector3 p;
    if (zone < 0 || !canvas->AimPoint(zone, p)) {
      error = "no " + what.substr(4);
      return false;
    }
    out = ground ? platform::Vector2{p.x, p.z} : platform::Vector2{p.x, p.y};
    return true;
  }
  if (a.target.empty()) {
    out = {a.x, a.y};
    return true;
  }
  platform::GameObject* obj = platform::GameObject::Find(a.target);
  if (!obj) {
    error = "no object " + a.target;
    return false;
  }
  if (a.knob) {
    auto* pin = obj->GetComponent<PullThePinGame::Pin>();
    if (!pin) {
      error = a.target + " is not a pin";
      return false;
    }
    const platform::Vector3 k = pin->KnobPoint();
    out = {k.x, k.y};
    return true;
  }
  const platform::Vector3 p = obj->transform()->position();
  out = ground ? platform::Vector2{p.x, p.z} : platform::Vector2{p.x, p.y};
  return true;
}

bool ScriptPlayer::Inject(long frame, std::string& error, bool verbose) {
  using K = platform::PointerSample::Kind;
  // Actions starting now are laid out from where their target is now.
  while (next_ < script_.actions.size() && script_.actions[next_].frame <= frame) {
    const Action& a = script_.actions[next_++];
    platform::Vector2 from;
    std::string why;
    if (!ResolveTarget(a, from, why, script_.ground)) {
      error = (a.line > 0 ? "line " + std::to_string(a.line) + ": " : std::string()) + why + " at frame " +
              std::to_string(frame);
      return false;
    }
    // On a floor the finger's screen points are fixed now; otherwise each
    // sample's world point is seen through the camera when it is due.
    const bool screen = script_.ground;
    auto at = [screen](platform::Vector2 p) { return screen ? GroundToScreen(p) : p; };
    if (a.kind == Action::Kind::Tap) {
      samples_.emplace(frame, Sample{K::Down, at(from), screen});
      samples_.emplace(frame + 2, Sample{K::Up, at(from), screen});
      continue;
    }
    const platform::Vector2 to = a.kind == Action::Kind::Drag ? platform::Vector2{from.x + a.dx, from.y + a.dy}
                                                              : platform::Vector2{a.dx, a.dy};
    samples_.emplace(frame, Sample{K::Down, at(from), screen});
    for (int i = 1; i <= a.frames; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(a.frames);
      samples_.emplace(frame + i, Sample{K::Move, at({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}), screen});
    }
    samples_.emplace(frame + a.frames + 1, Sample{K::Up, at(to), screen});
  }
  // Samples due now (and any left behind by a caller that skipped frames).
  while (!samples_.empty() && samples_.begin()->first <= frame) {
    const Sample& sample = samples_.begin()->second;
    const platform::PointerSample::Kind kind = sample.kind;
    const platform::Vector2 world = sample.point;
    platform::PointerSample s;
    s.pointerId = -1;
    s.kind = kind;
    s.position = sample.screen ? sample.point : ToScreen(sample.point);
    platform::Input::InjectPointer(s);
    if (verbose)
      platform::Log::Info("replay: frame " + std::to_string(frame) + " pointer " + std::to_string(static_cast<int>(kind)) +
                          " at world (" + std::to_string(world.x) + ", " + std::to_string(world.y) + "), screen (" +
                          std::to_string(s.position.x) + ", " + std::to_string(s.position.y) + ")");
    samples_.erase(samples_.begin());
  }
  return true;
}

}  // namespace autoplay
