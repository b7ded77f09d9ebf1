#include "games/pullthepin/pieces/BoucingWall.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/physics2d/Collision2D.h"
#include "platform/physics2d/Rigidbody2D.h"
#include "games/pullthepin/core/Sound.h"

namespace PullThePinGame {

using platform::Vector2;
using platform::Vector3;

void BoucingWall::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("boucingForce", boucingForce);
}

void BoucingWall::Awake() {
  GameItem::Awake();
  defaultPos = transform()->position();
  springPos = defaultPos;
}

void BoucingWall::OnCollisionEnter2D(platform::Collision2D& collision) {
  platform::Rigidbody2D* b = collision.rigidbody();
  if (!b) return;
  const Vector3 right = transform()->right();
  // Which way to push is read from where the body stands relative to the
  // world origin, along the wall's right axis: levels put the wall so that
  // the origin lies on the side the body should be thrown to.
  const float s = Vector3::Dot(b->transform()->position().normalized(), right);
  const float f = boucingForce * b->mass();
  const float k = std::min(b->mass() * OFFSET, MAX_OFFSET);
  const float sign = s < 0.0f ? 1.0f : -1.0f;
  b->AddForce(Vector2(right.x, right.y) * (f * sign));
  springPos = defaultPos - right * (k * sign);
  ticker = SPRING_TIMER;
  transform()->SetPosition(springPos);
  PlaySFX(LumaFox::ExSoundIDs::SFX_SPRING_BOUNCE);
}

void BoucingWall::UpdateGame(float dt) {
  if (ticker <= 0.0f) return;
  ticker = std::max(ticker - dt, 0.0f);
  const float u = 4.0f * ticker;
  // Ease-in quad from rest to the jolt, read backwards as the timer runs down.
  transform()->SetPosition(defaultPos + (springPos - defaultPos) * (u * u));
}

static auto registerWall = platform::Register<BoucingWall>("PullThePinGame.BoucingWall");

}  // namespace PullThePinGame
