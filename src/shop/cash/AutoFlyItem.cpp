/*
 * Moves one pooled icon along a two-leg flight and hands its share to a callback at the end. Fly
 * only stores the route, share and callback; OnEnable starts the coroutine, so Fly has to run
 * before the object is activated. The callback doubles as the flag for a pending flight: either
 * the end of FlightRoutine or Land takes it and clears it, so a share is paid once.
 */
#include "shop/cash/AutoFlyItem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/util/Easing.h"
#include "platform/util/Random.h"

namespace {
const auto kRegisterAutoFlyItem = platform::Register<AutoFlyItem>("AutoFlyItem");

platform::Vector2 Ease(platform::Ease ease, platform::Vector2 a, platform::Vector2 b, float t) {
  return {platform::EaseValue(ease, a.x, b.x, t), platform::EaseValue(ease, a.y, b.y, t)};
}
}  // namespace

void AutoFlyItem::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("randomDistance", randomDistance)("timer", timer)("spritePacks", spritePacks);
}

void AutoFlyItem::Awake() {
  // The cast gives null on an object whose transform is not a RectTransform; MoveTo then does
  // nothing.
  rectTransform = platform::Ref<platform::RectTransform>(dynamic_cast<platform::RectTransform*>(transform()));
  image = platform::Ref<platform::Image>(GetComponent<platform::Image>());
}

void AutoFlyItem::Fly(platform::Vector2 start, platform::Vector2 destination, double share, Callback done) {
  callbackDone = std::move(done);
  cash = share;
  MoveTo(start);
  from = start;
  to = destination;
  StopFlight();
}

void AutoFlyItem::SetIconPack(IconPack pack) {
  iconPack = pack;
  const auto index = static_cast<size_t>(pack);
  if (!image || index >= spritePacks.size()) return;
  platform::Sprite* sprite = spritePacks[index].get();
  // Only a different sprite marks the icon dirty, and LateUpdate then resizes it once, however
  // many changes the frame had.
  if (image->sprite() != sprite) {
    image->SetSprite(sprite);
    isDirty = true;
  }
}

void AutoFlyItem::LateUpdate() {
  if (!isDirty) return;
  isDirty = false;
  if (image) image->SetNativeSize();
}

void AutoFlyItem::OnEnable() {
  // Activation without a preceding Fly starts no flight.
  if (!callbackDone) return;
  StopFlight();
  flyingCoroutine = StartCoroutine(FlightRoutine(platform::Ref<AutoFlyItem>(this)));
}

void AutoFlyItem::OnApplicationPause(bool paused) {
  if (paused) Land();
}

void AutoFlyItem::Land() {
  if (!callbackDone) return;
  StopFlight();
  // The callback leaves the field before it is called, so it may call Land or Fly on this same
  // icon without the share being paid twice.
  Callback done = std::move(callbackDone);
  callbackDone = nullptr;
  done(cash, this, iconPack);
}

void AutoFlyItem::StopFlight() {
  if (flyingCoroutine) StopCoroutine(flyingCoroutine);
  flyingCoroutine = {};
}

void AutoFlyItem::MoveTo(platform::Vector2 position) {
  if (rectTransform) rectTransform->SetAnchoredPosition(position);
}

platform::Vector2 AutoFlyItem::Position() const {
  return rectTransform ? rectTransform->anchoredPosition() : platform::Vector2{};
}

platform::Routine AutoFlyItem::FlightRoutine(platform::Ref<AutoFlyItem> self) {
  platform::Engine* engine = platform::Engine::Current();
  const float d = self->randomDistance;
  platform::Vector2 offset;
  // Each axis is drawn separately, so the scatter area is a square: with d = 1 a corner lies about
  // 1.41 away.
  if (engine) offset = {engine->random().Range(-d, d), engine->random().Range(-d, d)};
  const float scatterTime = self->timer / 3.0f;
  const platform::Vector2 scatterEnd{self->from.x + offset.x, self->from.y + offset.y};
  float t = 0.0f;
  while (t < 1.0f) {
    co_await platform::EndOfFrame{};
    if (!self) co_return;
    // With timer 1.2 this leg lasts 0.4 s, so a 0.1 s frame adds 0.25. The clamp ends the leg
    // exactly on its target, and a zero duration finishes in one step instead of dividing by zero.
    t = scatterTime > 0.0f ? std::min(1.0f, t + platform::Time::deltaTime() / scatterTime) : 1.0f;
    self->MoveTo(Ease(platform::Ease::OutCubic, self->from, scatterEnd, t));
  }
  const platform::Vector2 start = self->Position();
  const float homingTime = self->timer - scatterTime;
  t = 0.0f;
  while (t < 1.0f) {
    co_await platform::EndOfFrame{};
    if (!self) co_return;
    t = homingTime > 0.0f ? std::min(1.0f, t + platform::Time::deltaTime() / homingTime) : 1.0f;
    self->MoveTo(Ease(platform::Ease::InCubic, start, self->to, t));
  }
  // The handle is dropped before the callback runs, so a StopFlight reached from there does not
  // stop the routine that is still executing.
  self->flyingCoroutine = {};
  Callback done = std::move(self->callbackDone);
  self->callbackDone = nullptr;
  if (done) done(self->cash, self.get(), self->iconPack);
}
