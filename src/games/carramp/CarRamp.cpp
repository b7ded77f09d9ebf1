/*
 * Runs a car along a track through four states: RUN on the ramp, FLY after the lip trigger, HIT
 * once it is downed and END once it rests. The game object creates the car, turns the finger into
 * a press flag and a sideways throw, and the car reads both in its physics step, where the pushes
 * for driving, flying and boosting are made. Triggers and collisions report back to the car
 * through PlayerCar. Reaching END calls the game's CheckEnd, which starts the countdown to the
 * win. Cameras, pickups and pads hold or look up the car, so it must exist before they can act.
 */
#include "games/carramp/CarRamp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/GameApplication.h"
#include "foundation/Logger.h"
#include "minigame/GroundPoint.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/physics3d/Collider.h"
#include "platform/physics3d/Physics.h"
#include "platform/render/Screen.h"
#include "shop/models/AssignModel.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"

namespace CarRamp {

namespace {

using LumaFox::HapticFeedback;
using LumaFox::UIFeedbackType;
using platform::ForceMode;
using platform::Quaternion;
using platform::Vector3;

// Without a sound system the effect is silently skipped, so callers need no check of their own.
void PlaySFX(LumaFox::ExSoundIDs id) {
  if (auto* sounds = LumaFox::SoundSystem::Instance()) sounds->PlaySFX(id);
}

}  // namespace

// The tag is tested on the touching object itself, while the car is searched for on it and
// upwards. An untagged child collider is therefore ignored even when it sits below the car.
Car* PlayerCar(platform::GameObject* obj) {
  if (!obj || !obj->CompareTag("Player")) return nullptr;
  return obj->GetComponentInParent<Car>();
}

// ------------------------------------------------------------------ Game

void Game::Fields(platform::FieldVisitor& v) {
  ::BaseGame::Game<Game, GameItem>::Fields(v);
  v("hud", hud)("carPrefab", carPrefab)("gameCamera", gameCamera)("startPos", startPos)("flagPrefab", flagPrefab)(
      "targetDistance", targetDistance)("ambienceSound", ambienceSound)("maxRestTime", maxRestTime)(
      "steerScale", steerScale);
}

void Game::Awake() {
  ::BaseGame::Game<Game, GameItem>::Awake();
  // Copied once here; the pads read this copy in their BeginGame to choose between star and egg,
  // so a later change of the application's flag does not alter a level already awake.
  hasEasterEgg = GameApplication::Instance()->showEasterEgg;
}

// Creates the car, points the cameras at it, checks the steering value and then resets the run's
// counters. With no prefab, or a prefab lacking the component, `car` stays unset, which is why its
// users in this file test it first.
void Game::BeginGame(bool isRefresh) {
  if (carPrefab) {
    platform::GameObject* go = platform::Instantiate(carPrefab.get(), transform());
    if (go) {
      if (platform::Transform* s = startPos.get()) {
        go->transform()->SetPosition(s->position());
        go->transform()->SetRotation(s->rotation());
      }
      car = go->GetComponent<Car>();
      if (!car) platform::Log::Error("Car ramp: the car template has no CarRamp.Car", go);
    }
  }
  if (gameCamera) gameCamera->SetCar(car.get());
  // The test is negated so that NaN, which fails every ordered comparison, is caught along with
  // zero and negatives; isfinite then catches infinity.
  if (!(steerScale > 0.0f) || !std::isfinite(steerScale)) {
    // A throw of zero, reversed or unbounded would leave the player no steering.
    LumaFox::Logger::Error("Level data is faulty: steerScale " + std::to_string(steerScale) +
                               " is not a positive number; steering uses " + std::to_string(kDefaultSteerScale),
                           "[CarRamp]");
    steerScale = kDefaultSteerScale;
  }
  ::BaseGame::Game<Game, GameItem>::BeginGame(isRefresh);
  curDistance = 0;
  bonusGem = 0;
  ticker = 0;
  bonusMutiplier = 1;
  isEnded = false;
  downTicker_ = 0;
  // A negative value means "not rested yet"; CheckEnd relies on it to record the time just once.
  restTime_ = -1;
  restFault_ = false;
}

void Game::EndGame(bool isRefresh) {
  ::BaseGame::Game<Game, GameItem>::EndGame(isRefresh);
  if (platform::AudioSource* a = ambienceSound.get()) a->Stop();
  // Dropping the reference makes a repeated EndGame skip the stop.
  ambienceSound = nullptr;
}

void Game::UpdateGame(float dt) {
  ::BaseGame::Game<Game, GameItem>::UpdateGame(dt);
  Car* c = car.get();
  // Keeps the farthest whole metre along z: 41.9 gives 41, and rolling back to 40.2 still shows
  // 41. As the count starts at 0, positions behind the origin never show as negative.
  if (c) curDistance = std::max(curDistance, static_cast<int>(std::floor(c->GetPosition().z)));
  // The clock runs only in HIT, so it stands still once the car reaches END and CheckEnd can use
  // it as the rest time. restFault_ limits the report to one line, and the level carries on.
  if (c && c->GetState() == Car::State::HIT) {
    downTicker_ += dt;
    if (!restFault_ && downTicker_ > maxRestTime) {
      restFault_ = true;
      LumaFox::Logger::Error("Level data is faulty: the car has not come to rest " + std::to_string(maxRestTime) +
                                 " seconds after landing",
                             "[CarRamp]");
    }
  }
  if (isEnded) {
    ticker += dt;
    if (ticker > WIN_TIMER) SetWin();
  }
  if (HUD* h = hud.get()) h->ShowInfo(curDistance, bonusMutiplier, bonusGem);
}

// Called by the car on entering END. The flag goes on the plane y = 0, two to the side and four
// ahead: a car resting at (1, 0.5, 120) gets it at (3, 0, 124).
void Game::CheckEnd() {
  ticker = 0;
  isEnded = true;
  if (restTime_ < 0) restTime_ = downTicker_;
  Car* c = car.get();
  if (flagPrefab && c) {
    const Vector3 p = c->GetPosition();
    platform::Instantiate(flagPrefab.get(), Vector3(p.x + 2, 0, p.z + 4), Quaternion::identity(), transform());
  }
}

// Expects the target distance first and the boost time second; with fewer than two tokens nothing
// changes. The boost time is written straight into the car, so it only takes effect if the car
// already exists. Text that is not a number reads as 0.
void Game::LoadData(const std::vector<std::string>& tokens, int numTokens) {
  if (numTokens < 2 || tokens.size() < 2) return;
  targetDistance = static_cast<float>(std::atoi(tokens[0].c_str()));
  if (Car* c = car.get()) c->SetBoostTime(std::strtof(tokens[1].c_str(), nullptr));
}

// The integer division rounds down to a multiple of ten before the cap: multiplier 2 at 57 m gives
// 114, then 11, then 110. Multiplier 3 at 400 m gives 1200, capped to 1000.
void Game::CalculateBonusGem() { bonusGem = std::min((bonusMutiplier * curDistance / 10) * 10, 1000); }

Vector3 Game::GetGroundPosition(platform::Vector2 screenPos) const {
  return ::BaseGame::GroundPointUnder(gameCamera ? gameCamera->viewCamera.get() : nullptr, screenPos);
}

Vector3 Game::GetGroundOffsetPosition(platform::Vector2 screenPos) const {
  const Vector3 ground = GetGroundPosition(screenPos);
  return car ? ground - car->GetPosition() : ground;
}

// Dividing by the height, not the width, makes the result independent of resolution: 500 pixels to
// the right on a screen 2000 high is 0.25, times 16 gives a throw of 4. A screen without height
// yields no steering.
float Game::DragThrow(platform::Vector2 screenPos) const {
  // Read on the screen, not on the ground under a camera that follows the car:
  // seen from low behind it, the ground point under a finger that stays put
  // moves far as the camera rises into the flight, so a drag made then would
  // steer many times harder than it seems to aim, or even the other way.
  const int height = platform::Screen::height();
  if (height <= 0) return 0.0f;
  return (screenPos.x - startDragPosition.x) / static_cast<float>(height) * steerScale;
}

void Game::ProcessPointerDown(platform::PointerEventData* data) {
  // Pointers with an id above 0 are ignored in all three handlers, so an extra finger can neither
  // move the drag's origin nor end the press.
  if (data->pointerId > 0) return;
  isPressing = true;
  isDragging = true;
  startDragPosition = Vector3(data->position.x, data->position.y, 0);
  dragLastPos = startDragPosition;
}

void Game::ProcessDrag(platform::PointerEventData* data) {
  // Without an accepted press there is no valid origin to measure from, so such a drag is dropped.
  if (data->pointerId > 0 || !isDragging) return;
  dragLastPos = Vector3(data->position.x, data->position.y, 0);
  if (Car* c = car.get()) c->SetXThrow(DragThrow(data->position));
}

void Game::ProcessPointerUp(platform::PointerEventData* data) {
  if (data->pointerId > 0) return;
  isPressing = false;
  isDragging = false;
  // Clearing the throw stops the sideways motion at the next physics step; the lean then halves
  // with every step until the car is level.
  if (Car* c = car.get()) c->SetXThrow(0);
}

// ------------------------------------------------------------------ Car

void Car::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("motorWheels", motorWheels)("allWheels", allWheels)("allWheelDisplays", allWheelDisplays)("thrusters", thrusters)(
      "motorSpeed", motorSpeed)("straightForce", straightForce)("boostForce", boostForce)("runForce", runForce)(
      "runDownForce", runDownForce)("flyForce", flyForce)("flyDownForce", flyDownForce)("boostTime", boostTime)(
      "startBoostTime", startBoostTime)("centerOfMass", centerOfMass)("boostSound", boostSound)(
      "wingAnimator", wingAnimator)("starHit", starHit);
}

void Car::Awake() {
  cachedTransform = transform();
  body = GetComponent<platform::Rigidbody>();
  // The marker's position is taken relative to its parent, so it has to sit directly under the
  // body for the value to be in the body's own space.
  if (body && centerOfMass) body->SetCenterOfMass(centerOfMass->localPosition());
}

void Car::BeginGame() {
  GameItem::BeginGame();
  state = State::RUN;
  hasThruster = false;
  isEngineOn = false;
  SetWingOpen(false);
  xThrow = 0;
  // Turns the layer index into a one-bit mask for the landing ray, for example index 8 into 0x100.
  // The lower bound of 0 avoids shifting by a negative index, which is undefined.
  layerMask = 1u << static_cast<uint32_t>(std::max(0, platform::LayerMask::NameToLayer("Collider")));
}

bool Car::Pressing() const { return game && game->isPressing; }

// A wheel keeps the last torque it was given, so whoever ends the drive must write 0; SetState
// does that at take-off.
void Car::SetMotorTorque(float torque) {
  for (auto& w : motorWheels)
    if (platform::WheelCollider* wc = w.get()) wc->motorTorque = torque;
}

void Car::SetWingOpen(bool open) {
  if (platform::Animator* a = wingAnimator.get()) a->SetBool("IsOpenWing", open);
}

Vector3 Car::GetPosition() const { return cachedTransform ? cachedTransform->position() : transform()->position(); }

// Measured along the world's z axis and without sign, so rolling backwards counts as speed too.
float Car::GetForwardSpeed() const { return body ? std::abs(body->velocity().z) : 0.0f; }

bool Car::IsAtRest() const {
  if (!body) return true;
  // The engine gives turn rates in radians per second; the rule is in degrees.
  return body->velocity().magnitude() < STOP_SPEED &&
         body->angularVelocity().magnitude() * platform::Mathf::Rad2Deg < STOP_ANGULAR_SPEED;
}

// One physics step: first the pushes for the current state, then brakes, then thrusters. The later
// blocks test `state` again, so a landing found by the ray brakes the wheels and cuts the
// thrusters in the same step. The press is read once so that all blocks agree on it.
void Car::FixedUpdateGame(float dt) {
  platform::Rigidbody* b = body.get();
  platform::Transform* t = cachedTransform.get();
  const bool pressing = Pressing();
  if (b && t) {
    if (state == State::RUN) {
      const Vector3 p = b->position();
      // The pull towards x = 0 grows with the offset: with straightForce 5 a car at x = 2 gets
      // -10. Clearing the sideways velocity every step keeps that pull from building up into a
      // swing across the centre line.
      b->AddForce(Vector3(-p.x * straightForce, 0, 0), ForceMode::Acceleration);
      Vector3 v = b->velocity();
      v.x = 0;
      b->SetVelocity(v);
      // Only the pitch rate survives, so the car can follow the slope of the ramp but gathers no
      // spin to the side.
      b->SetAngularVelocity(Vector3(b->angularVelocity().x, 0, 0));
      Quaternion q = b->rotation();
      q.y = 0;
      b->SetRotation(q.normalized());  // a quaternion edited by component must be made whole again
      b->AddForce(Vector3(0, -runDownForce, 0), ForceMode::Acceleration);
      if (pressing) {
        HapticFeedback::Generate(UIFeedbackType::Soft);
        isEngineOn = true;
        b->AddForce(t->forward() * runForce, ForceMode::Acceleration);
        SetMotorTorque(motorSpeed);
      } else {
        isEngineOn = false;
        SetMotorTorque(0);
      }
    } else if (state == State::FLY) {
      Quaternion q = b->rotation();
      q.x = 0;
      q.y = 0;
      b->SetRotation(q.normalized());
      if (pressing) {
        Vector3 v = b->velocity();
        // Limits the vertical speed before the lift is added, so a press catches a dive at once:
        // falling at 12 becomes 5 in this step. A climb faster than 8 is cut back likewise.
        v.y = std::clamp(v.y, -5.0f, 8.0f);
        b->SetVelocity(v);
        b->AddForce(Vector3(0, flyForce, 0), ForceMode::Acceleration);
        SetMotorTorque(0);
        SetWingOpen(true);
      } else {
        b->AddForce(Vector3(0, -flyDownForce, 0), ForceMode::Acceleration);
        SetWingOpen(false);
      }
      // The throw acts as a rate, not as a target position: a throw of 4 at a step of 0.02 s moves
      // the car 0.16, which is 8 per second for as long as the finger stays there.
      const float d = xThrow * 2.0f * dt;
      Vector3 p = b->position();
      p.x = std::clamp(p.x + d, -LIMIT_RANGE, LIMIT_RANGE);
      b->SetPosition(p);
      // The lean follows the sideways step and closes half the gap each time: 0.16 aims at -4.8
      // degrees, so roll goes 0, -2.4, -3.6. The rotation set next has no pitch or yaw, which
      // keeps the nose pointing along the track in flight.
      roll = platform::Mathf::LerpAngle(roll, d * -30.0f, 0.5f);
      b->SetRotation(Quaternion::Euler(0, 0, roll));
      platform::RaycastHit hit;
      // Wheel colliders raise no collision events, so a landing on the wheels is found by this ray
      // from the position just steered to. Trigger volumes are ignored, or a pad's trigger could
      // pass for ground.
      if (platform::Physics::Raycast(p, Vector3::down(), hit, 10.0f, layerMask, platform::QueryTriggerInteraction::Ignore) &&
          hit.distance < 0.1f) {
        HapticFeedback::Generate(UIFeedbackType::ImpactHeavy);
        PlaySFX(LumaFox::ExSoundIDs::SFX_IMPACT_HARD_1);
        state = State::HIT;
      }
    }
  }
  if (state == State::HIT || state == State::END) {
    for (auto& w : allWheels)
      if (platform::WheelCollider* wc = w.get()) wc->brakeTorque = 10000.0f;
  }
  // Thrusters burn while the finger is down in flight and boost time is left.
  if (state == State::FLY && boostTime > 0 && pressing) {
    // The last step can take the time below zero, hence the lower bound on the reported share: 1.5
    // left of 3 gives 0.5. A start time of 0 reports 0 instead of dividing by it.
    boostTime -= dt;
    if (game) game->UpdateThrusterAmount(std::max(startBoostTime > 0 ? boostTime / startBoostTime : 0.0f, 0.0f));
    hasThruster = true;
    for (auto& th : thrusters)
      if (platform::ParticleSystem* ps = th.get(); ps && !ps->isPlaying()) ps->Play(true);
    if (b && t) b->AddForce(t->forward() * boostForce, ForceMode::Acceleration);
    if (platform::AudioSource* s = boostSound.get(); s && !s->isPlaying()) s->Play();
  } else {
    // Reached when the finger lifts, the boost runs out or the flight ends. The flag makes the
    // particle stop happen once per burn and not on every step.
    if (hasThruster) {
      hasThruster = false;
      for (auto& th : thrusters)
        if (platform::ParticleSystem* ps = th.get()) ps->Stop(true);
    }
    if (platform::AudioSource* s = boostSound.get(); s && s->isPlaying()) s->Stop();
  }
  GameItem::FixedUpdateGame(dt);
}

void Car::UpdateGame(float dt) {
  GameItem::UpdateGame(dt);
  if (state == State::HIT && IsAtRest()) SetState(State::END);
  // Wheels and displays are paired by index, so both lists must be in the same order; surplus
  // entries in the longer one are left alone.
  const size_t n = std::min(allWheels.size(), allWheelDisplays.size());
  for (size_t i = 0; i < n; ++i) {
    platform::WheelCollider* wc = allWheels[i].get();
    platform::Transform* display = allWheelDisplays[i].get();
    if (!wc || !display) continue;
    Vector3 pos;
    Quaternion rot;
    wc->GetWorldPose(pos, rot);
    // Only the rotation is used; the display keeps its own position and does not follow the
    // suspension.
    display->SetRotation(rot);
  }
}

// Entry actions run once per change, because setting the current state again returns early; thus
// the flag is planted once. BeginGame and both landing checks write `state` directly, so an action
// added for RUN or HIT here would not run for them.
void Car::SetState(State newState) {
  if (newState == state) return;
  state = newState;
  switch (state) {
    case State::END:
      if (game) game->CheckEnd();
      break;
    case State::FLY:
      PlaySFX(LumaFox::ExSoundIDs::SFX_WHOOSH_1);
      // Shortens the velocity without turning it: (0, 18, 24) has length 30 and becomes (0, 13.5,
      // 18).
      if (platform::Rigidbody* b = body.get()) b->SetVelocity(Vector3::ClampMagnitude(b->velocity(), MAX_JUMP_SPEED));
      SetMotorTorque(0);
      break;
    case State::RUN:
    case State::HIT:
      break;
  }
}

void Car::NotifyFly() {
  // Only a driving car can take off, so touching the trigger again in flight or after landing
  // changes nothing.
  if (state == State::RUN) SetState(State::FLY);
}

// The push scales with the vertical speed, and its absolute value makes it point up for a falling
// car: falling at 6 with an upForce of 50 gives 300. With no vertical speed there is no push, only
// the effects.
void Car::HitEnergyPad(float upForce) {
  HapticFeedback::Generate(UIFeedbackType::ImpactHeavy);
  PlaySFX(LumaFox::ExSoundIDs::SFX_SPRING_BOUNCE);
  if (platform::ParticleSystem* fx = starHit.get()) fx->Play();
  if (platform::Rigidbody* b = body.get())
    b->AddForce(Vector3(0, upForce * std::abs(b->velocity().y), 0), ForceMode::Acceleration);
}

void Car::PickUpStar() {
  HapticFeedback::Generate(UIFeedbackType::ImpactMedium);
  PlaySFX(LumaFox::ExSoundIDs::SFX_PICKUP);
  if (platform::ParticleSystem* fx = starHit.get()) fx->Play();
}

void Car::OnCollisionEnter(platform::Collision& collision) {
  switch (state) {
    case State::RUN:
      break;
    case State::FLY: {
      HapticFeedback::Generate(UIFeedbackType::ImpactHeavy);
      PlaySFX(LumaFox::ExSoundIDs::SFX_IMPACT_HARD_1);
      platform::GameObject* other = collision.gameObject;
      const bool pad = other && other->GetComponent<EnergyPad>();
      // An energy pad keeps the flight going, while any other contact, even one without an object,
      // downs the car. The pad component must be on the touched object itself, as parents are not
      // searched.
      if (!pad) state = State::HIT;
      break;
    }
    case State::HIT:
    case State::END:
      HapticFeedback::Generate(UIFeedbackType::ImpactMedium);
      PlaySFX(LumaFox::ExSoundIDs::SFX_IMPACT_HARD_2);
      break;
  }
}

// ------------------------------------------------------------------ GameCamera

void GameCamera::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("viewCamera", viewCamera)("runCamera", runCamera)("flyCamera", flyCamera);
}

// Passing null detaches both cameras, which happens when the level could not create its car.
void GameCamera::SetCar(Car* c) {
  car = c;
  platform::Transform* t = c ? c->transform() : nullptr;
  for (platform::VirtualCamera* vc : {runCamera.get(), flyCamera.get()}) {
    if (!vc) continue;
    vc->follow = t;
    vc->lookAt = t;
  }
}

void GameCamera::UpdateGame(float dt) {
  GameItem::UpdateGame(dt);
  Car* c = car.get();
  platform::VirtualCamera* fly = flyCamera.get();
  if (!c || !fly) return;
  // The higher priority wins the view, and the run camera's own priority is not set here. It has
  // to lie between 9 and 11 for the switch to work both ways.
  fly->priority = c->GetState() == Car::State::FLY ? HIGH_PRIORITY : LOW_PRIORITY;
}

// ------------------------------------------------------------------ HUD

void HUD::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("Content", Content)("distanceText", distanceText);
}

void HUD::ShowInfo(int distance, int /*bonusMul*/, int /*bonusGem*/) {
  platform::Text* text = distanceText.get();
  if (!text) return;
  if (!text->gameObject()->activeSelf()) text->gameObject()->SetActive(true);
  text->SetText(std::to_string(distance) + "m");
}

// ------------------------------------------------------------------ Sphere

void Sphere::BeginGame() {
  GameItem::BeginGame();
  if (game) character = game->car;
}

void Sphere::UpdateGame(float dt) {
  // A pickup that is not shown (the star of a pad that shows the egg, or the
  // reverse) is out of play.
  if (!gameObject()->activeInHierarchy()) return;
  if (!character && game) character = game->car;
  Car* c = character.get();
  if (!c) return;
  const Vector3 here = transform()->position();
  const Vector3 carPos = c->GetPosition();
  // The distance includes height, but the pull below keeps the star at its own height. A star 4
  // above the car is therefore drawn along, yet never comes within the pickup distance of 3.
  const float d = (carPos - here).magnitude();
  if (d < MIN_DISTANCE) {
    c->PickUpStar();
    if (gameObject()->CompareTag("EasterEgg")) {
      if (GameApplication* app = GameApplication::Instance()) {
        if (auto* model = GetComponent<AssignModel>()) app->SetCurrentEggId(model->eggId);
        app->SetShowGiftView(true);
      }
    }
    Delete();
  } else if (d < MAX_DISTANCE) {
    transform()->SetPosition(Vector3::MoveTowards(here, Vector3(carPos.x, here.y, carPos.z), speed * dt));
  }
}

// ------------------------------------------------------------------ pads

void DoubleCashPad::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("cashMultiplier", cashMultiplier)("starRoot", starRoot)("starPrefabs", starPrefabs);
}

void DoubleCashPad::BeginGame() {
  GameItem::BeginGame();
  // Both entries are needed to choose between them; with fewer, the pad leaves its objects as they
  // are. Only the shown one is handed to the game.
  if (!game || starPrefabs.size() < 2) return;
  platform::GameObject* star = starPrefabs[0].get();
  platform::GameObject* egg = starPrefabs[1].get();
  platform::GameObject* shown = game->hasEasterEgg ? egg : star;
  platform::GameObject* hidden = game->hasEasterEgg ? star : egg;
  if (hidden) hidden->SetActive(false);
  if (!shown) return;
  shown->SetActive(true);
  if (Sphere* s = shown->GetComponent<Sphere>()) game->AddObject(s);
}

void DoubleCashPad::OnCollisionEnter(platform::Collision& collision) {
  if (!game || !PlayerCar(collision.gameObject)) return;
  // The value replaces the previous one and is not multiplied in: touching a 2 pad and then a 5
  // pad leaves 5.
  game->bonusMutiplier = cashMultiplier;
}

void DoubleCashPad::OnTriggerEnter(platform::Collider* other) {
  if (!game || !other || !PlayerCar(other->gameObject())) return;
  game->bonusMutiplier = cashMultiplier;
}

void EnergyPad::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("flyForce", flyForce);
}

void EnergyPad::OnTriggerEnter(platform::Collider* other) {
  // This flyForce is the pad's own strength, unrelated to the car's field of the same name.
  if (Car* c = other ? PlayerCar(other->gameObject()) : nullptr) c->HitEnergyPad(flyForce);
}

void CarFlyDetector::OnTriggerEnter(platform::Collider* other) {
  if (Car* c = other ? PlayerCar(other->gameObject()) : nullptr) c->NotifyFly();
}

// ------------------------------------------------------------------ AntiRollBar

void AntiRollBar::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("body", body)("WheelL", WheelL)("WheelR", WheelR)("AntiRoll", AntiRoll);
}

void AntiRollBar::FixedUpdate() {
  platform::Rigidbody* b = body.get();
  platform::WheelCollider* l = WheelL.get();
  platform::WheelCollider* r = WheelR.get();
  if (!b || !l || !r) return;
  // Gives how far the suspension is extended, with 1 for a wheel off the ground. A contact at
  // local y -0.45 with radius 0.35 and suspension 0.2 gives 0.5.
  auto travel = [](platform::WheelCollider* w, platform::WheelHit& hit) {
    if (!w->GetGroundHit(hit)) return 1.0f;
    const float local = w->transform()->InverseTransformPoint(hit.point).y;
    return w->suspensionDistance > 0 ? (-local - w->radius) / w->suspensionDistance : 0.0f;
  };
  platform::WheelHit hitL, hitR;
  const float travelL = travel(l, hitL);
  const float travelR = travel(r, hitR);
  const bool groundedL = l->isGrounded();
  const bool groundedR = r->isGrounded();
  // With travel 0.25 left and 0.5 right, the force is -1250 at the default strength: the more
  // compressed left side is pushed up by 1250 and the right side down by the same. A wheel in the
  // air gets no push, though its travel of 1 still counts in the difference.
  const float force = (travelL - travelR) * AntiRoll;
  isOnGround = groundedL || groundedR;
  if (groundedL) b->AddForceAtPosition(l->transform()->up() * -force, l->transform()->position());
  if (groundedR) b->AddForceAtPosition(r->transform()->up() * force, r->transform()->position());
}

// Registration runs during static initialisation. The strings are independent of the C++ names, so
// renaming a class does not require changing its string.
static auto registerGame = platform::Register<Game>("CarRamp.Game");
static auto registerCar = platform::Register<Car>("CarRamp.Car");
static auto registerCamera = platform::Register<GameCamera>("CarRamp.GameCamera");
static auto registerHud = platform::Register<HUD>("CarRamp.HUD");
static auto registerSphere = platform::Register<Sphere>("CarRamp.Sphere");
static auto registerCashPad = platform::Register<DoubleCashPad>("CarRamp.DoubleCashPad");
static auto registerEnergyPad = platform::Register<EnergyPad>("CarRamp.EnergyPad");
static auto registerFlyDetector = platform::Register<CarFlyDetector>("CarRamp.CarFlyDetector");
static auto registerAntiRoll = platform::Register<AntiRollBar>("CarRamp.AntiRollBar");

}  // namespace CarRamp
