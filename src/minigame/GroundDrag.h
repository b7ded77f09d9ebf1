#pragma once
// Games seen from above whose hero is dragged over the ground by a finger: the
// point of the ground under a touch, the camera that follows the running hero,
// and the pointer handling that turns a drag into the hero's moves.
//
// A game using them has `player` and `gameCamera` handles (its hero, with
// Stop(), Move(delta) and GetPosition(); its GroundFollowCamera) and the drag
// state `isDragging` and `dragLastPos`; its pointer hooks call the ones here.
#include "minigame/Game.h"
#include "minigame/GroundPoint.h"
#include "platform/core/Serialization.h"
#include "platform/events/EventData.h"
#include "platform/math/Math.h"

namespace BaseGame {

// The camera rig of such a game: while the hero runs it stays above him, at
// Z_OFFSET behind; once the game has started its win shot it leaves the rig
// to the game. TPlayer's STATE::RUN is the running state.
template <class TItem, class TPlayer>
class GroundFollowCamera : public TItem {
 public:
  static constexpr float Z_OFFSET = 1.0f;
  platform::Ref<TPlayer> player;
  platform::Ref<platform::Transform> cachedTransform;
  platform::Ref<platform::Camera> mainCamera;

  void Fields(platform::FieldVisitor& v) override {
    TItem::Fields(v);
    v("player", player)("mainCamera", mainCamera);
  }
  void Awake() override { cachedTransform = this->transform(); }
  void LateUpdateGame(float) override {
    auto* g = this->game.get();
    if (g && g->isTriggerWinCamera) return;
    TPlayer* p = player.get();
    if (p && p->GetState() == TPlayer::STATE::RUN)
      this->transform()->SetPosition(p->GetPosition() + platform::Vector3(0.0f, 0.0f, -Z_OFFSET));
  }
  platform::Vector3 GetGroundPosition(platform::Vector2 screenPos) const {
    return GroundPointUnder(mainCamera.get(), screenPos);
  }
};

// The pointer handling of the dragged hero. Only the first pointer counts.
// A press stops the hero and notes the ground under the finger relative to
// him; each drag step moves him by how far that point went since the last
// step; a drag off every collider (nothing under the finger) drops the drag,
// and the next step over one picks it up again without a move; a release stops
// him.
namespace GroundDrag {

// The ground under a screen position through the game's camera (zero without one).
template <class TGame>
platform::Vector3 GroundUnder(const TGame& g, platform::Vector2 screenPos) {
  if (auto* cam = g.gameCamera.get()) return cam->GetGroundPosition(screenPos);
  return platform::Vector3::zero();
}

// The same, relative to the hero when there is one.
template <class TGame>
platform::Vector3 GroundUnderRelativeToHero(const TGame& g, platform::Vector2 screenPos) {
  const platform::Vector3 ground = GroundUnder(g, screenPos);
  const auto* p = g.player.get();
  return p ? ground - p->GetPosition() : ground;
}

inline platform::PointerEventData* FirstPointer(platform::BaseEventData* data) {
  auto* e = dynamic_cast<platform::PointerEventData*>(data);
  return e && e->pointerId <= 0 ? e : nullptr;
}

template <class TGame>
void PointerDown(TGame& g, platform::BaseEventData* data) {
  platform::PointerEventData* e = FirstPointer(data);
  if (!e) return;
  g.isDragging = true;
  if (auto* p = g.player.get()) p->Stop();
  g.dragLastPos = GroundUnderRelativeToHero(g, e->position);
}

template <class TGame>
void PointerUp(TGame& g, platform::BaseEventData* data) {
  if (!FirstPointer(data)) return;
  g.isDragging = false;
  if (auto* p = g.player.get()) p->Stop();
}

template <class TGame>
void Drag(TGame& g, platform::BaseEventData* data) {
  platform::PointerEventData* e = FirstPointer(data);
  if (!e) return;
  if (!e->pointerCurrentRaycast.gameObject) {
    g.isDragging = false;
    return;
  }
  const platform::Vector3 pos = GroundUnderRelativeToHero(g, e->position);
  if (g.isDragging) {
    if (auto* p = g.player.get()) p->Move(pos - g.dragLastPos);
  } else {
    g.isDragging = true;
  }
  g.dragLastPos = pos;
}

}  // namespace GroundDrag

}  // namespace BaseGame
