#pragma once
// The tool that follows a path: it hovers above the path or is lowered onto
// it, and the game asks it to lower, lift or back off while it reaches the new
// height at its own speed. Also the walkers that knock it back, and the game
// camera item. Each drawing kind instantiates these on its own item class and
// registers them under its own names; `Style` holds what differs per kind.
#include <cstdint>
#include <vector>

#include "minigame/helpers/MovingObject.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Serialization.h"
#include "platform/core/Transform.h"
#include "platform/math/Math.h"
#include "platform/render/Camera.h"

namespace DrawPath {

// The cutting pencil: lowering takes it down onto the path, its rotation is
// set with its position, and it scans the game's walkers by distance.
struct CutStyle {
  static constexpr bool RAISE_TO_LOWER = false;
  static constexpr float TURN_RATE = 0;  // 0: the rotation is set at once, as a local rotation
  static constexpr bool VIBRATES = true;
  static constexpr bool SCANS_OBSTACLES = true;
  static constexpr bool HAS_LASER = false;
};

// The cutting pencil with a laser beam shown while it is lowered.
struct LaserCutStyle : CutStyle {
  static constexpr bool HAS_LASER = true;
};

// The road vehicle: "lowered" means raised onto the road (the height runs the
// other way), it turns smoothly toward the road's direction, and it meets
// obstacles through trigger contacts (the kind's own subclass) instead of a scan.
struct RoadStyle {
  static constexpr bool RAISE_TO_LOWER = true;
  static constexpr float TURN_RATE = 15;
  static constexpr bool VIBRATES = false;
  static constexpr bool SCANS_OBSTACLES = false;
  static constexpr bool HAS_LASER = false;
};

// A walker on a waypoint path (`MovingObject`) that knocks the pencil back.
template <class Item>
class ObstacleT : public Item {
 public:
  static constexpr float ROTATE_SPEED = 10;

  platform::Ref<platform::Transform> display;
  platform::Ref<MovingObject> movingObject;
  platform::Ref<platform::Animator> animator;
  platform::Quaternion nextRotation = platform::Quaternion::identity();

  void Fields(platform::FieldVisitor& v) override {
    Item::Fields(v);
    v("display", display)("movingObject", movingObject)("animator", animator);
  }
  void BeginGame() override {
    Item::BeginGame();
    if (display) nextRotation = display->rotation();
    if (animator) animator->SetBool("IsWalking", true);
  }
  void UpdateGame(float dt) override {
    platform::Transform* d = display.get();
    if (!d) return;
    if (MovingObject* mover = movingObject.get()) {
      d->SetPosition(mover->GetPosition(dt, d->position()));
      if (!(mover->direction == platform::Vector3::zero()))
        nextRotation = platform::Quaternion::LookRotation(mover->direction, platform::Vector3::up());
    }
    d->SetRotation(platform::Quaternion::Slerp(d->rotation(), nextRotation, ROTATE_SPEED * dt));
  }
};

// The game camera item: the main camera that the level's virtual cameras drive.
template <class Item>
class GameCameraT : public Item {
 public:
  platform::Ref<platform::Camera> mainCamera;
  void Fields(platform::FieldVisitor& v) override {
    Item::Fields(v);
    v("mainCamera", mainCamera);
  }
  void Awake() override {
    Item::Awake();
    if (!mainCamera) mainCamera = this->gameObject()->template GetComponent<platform::Camera>();
  }
  float GetCameraDistance(platform::Vector3 point) const {
    const platform::Camera* cam = mainCamera.get();
    const platform::Vector3 from = cam ? cam->transform()->position() : this->transform()->position();
    return platform::Vector3::Distance(from, point);
  }
};

enum class PencilState : int32_t { UP = 0, MOVE_UP = 1, DOWN = 2, MOVE_DOWN = 3, MOVE_BACK = 4 };

template <class Item, class Obstacle, class Style>
class PencilT : public Item {
 public:
  using State = PencilState;
  static constexpr float MIN_DISTANCE = 0.1f;

  // ---- authored
  platform::Ref<platform::GameObject> display;
  float upMaxDistance = 0.5f;
  platform::Ref<platform::Animator> animator;
  float upSpeed = 2, downSpeed = 2;
  platform::Ref<platform::GameObject> lazerFX;  // laser style only

  // ---- run state
  platform::Ref<platform::Transform> cachedTransform;
  platform::Vector3 position, forward, up = platform::Vector3::up();
  float upDistance = 0;
  State state = State::UP;
  std::vector<platform::Ref<Obstacle>> badBoys;

  void Fields(platform::FieldVisitor& v) override {
    Item::Fields(v);
    v("display", display)("upMaxDistance", upMaxDistance)("animator", animator)("upSpeed", upSpeed)(
        "downSpeed", downSpeed);
    if constexpr (Style::HAS_LASER) v("lazerFX", lazerFX);
  }

  void Awake() override {
    Item::Awake();
    cachedTransform = this->transform();
  }

  void BeginGame() override {
    Item::BeginGame();
    if constexpr (Style::SCANS_OBSTACLES) {
      if (auto* g = this->game.get()) badBoys = g->badBoys;
    }
  }

  // At hover height on the given frame, ready to be lowered.
  void Setup(platform::Vector3 p, platform::Vector3 f, platform::Vector3 u) {
    upDistance = upMaxDistance;
    state = State::UP;
    SetTransform(p, f, u);
  }

  void SetTransform(platform::Vector3 p, platform::Vector3 f, platform::Vector3 u) {
    position = p;
    forward = f;
    up = u;
    Place();
  }

  void MoveUp() {
    if (state != State::DOWN && state != State::MOVE_DOWN) return;
    state = State::MOVE_UP;
    if constexpr (Style::HAS_LASER) ShowLaser(false);
  }
  void MoveDown() {
    if (state != State::UP && state != State::MOVE_UP) return;
    state = State::MOVE_DOWN;
    if constexpr (Style::HAS_LASER) ShowLaser(true);
  }
  void MoveBack() {
    if (state != State::MOVE_BACK) state = State::MOVE_BACK;
  }
  void SetState(State s) { state = s; }
  State GetState() const { return state; }
  void SetActive(bool on) {
    if (platform::GameObject* d = display.get()) d->SetActive(on);
  }
  bool IsUp() const { return state == State::UP; }
  bool IsDown() const { return state == State::DOWN; }
  // Whether the pencil is down on the path for a held finger. One that settled
  // up while the finger was already down (a knock-back still rising when it
  // ended into a press, so the press's MoveDown came too early) is lowered again.
  bool LowerForPress() {
    if (IsDown()) return true;
    if (IsUp()) MoveDown();
    return false;
  }
  void TriggerVibrate() {
    if constexpr (Style::VIBRATES) {
      if (platform::Animator* a = animator.get()) a->SetTrigger("Vibrate");
    }
  }

  void UpdateGame(float dt) override {
    Item::UpdateGame(dt);
    // The two ways the height can go: toward the path (lowering) or away (lifting, backing).
    const bool lowering = state == State::MOVE_DOWN;
    const bool lifting = state == State::MOVE_UP || state == State::MOVE_BACK;
    if (lowering || lifting) {
      const bool rising = Style::RAISE_TO_LOWER ? lowering : lifting;
      if (rising) {
        upDistance += upSpeed * dt;
        if (upDistance >= upMaxDistance) {
          upDistance = upMaxDistance;
          state = lowering ? State::DOWN : State::UP;
        }
      } else {
        upDistance -= downSpeed * dt;
        if (upDistance <= 0) {
          upDistance = 0;
          state = lowering ? State::DOWN : State::UP;
        }
      }
      Place();
    }
    if constexpr (Style::TURN_RATE > 0) {
      if (!(forward == platform::Vector3::zero())) {
        platform::Transform* t = Own();
        t->SetRotation(platform::Quaternion::Slerp(t->rotation(), platform::Quaternion::LookRotation(forward, up),
                                                   Style::TURN_RATE * dt));
      }
    }
    if constexpr (Style::SCANS_OBSTACLES) ScanObstacles();
  }

 protected:
  platform::Transform* Own() { return cachedTransform ? cachedTransform.get() : this->transform(); }

  void Place() {
    platform::Transform* t = Own();
    t->SetLocalPosition(position + up * upDistance);
    if constexpr (Style::TURN_RATE <= 0) {
      if (!(forward == platform::Vector3::zero())) t->SetLocalRotation(platform::Quaternion::LookRotation(forward, up));
    }
  }

  // Walks the walkers in order and stops at the first one that is gone or
  // not in play: the ones behind it are not tested that frame.
  void ScanObstacles() {
    const platform::Vector3 at = Own()->position();
    for (auto& ref : badBoys) {
      Obstacle* o = ref.get();
      if (!o || !o->gameObject()->activeInHierarchy()) break;
      platform::Transform* d = o->display ? o->display.get() : o->transform();
      if (platform::Vector3::Distance(at, d->position()) < MIN_DISTANCE) {
        if (auto* g = this->game.get()) g->TriggerHitBadBoy();
      }
    }
  }

  void ShowLaser(bool on) {
    if (platform::GameObject* fx = lazerFX.get()) fx->SetActive(on);
  }
};

}  // namespace DrawPath
