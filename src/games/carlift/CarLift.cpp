/*
 * Drives a car along z while presses raise or lower its cabin to get past obstacles. A press
 * reaches the player through the game: it either puts the car into the RUN state or starts a cabin
 * move, which the player's update then eases and ends with a fading wobble. Collisions with
 * obstacles feed back into the same machinery, as a short knock back or a forced cabin move.
 * Contact with an end point raises isTriggerWinCamera, which stops the follow camera and lets the
 * game's update run the closing camera move before declaring the win. BeginGame has to come before
 * play, since it records the cabin heights, camera defaults and ground mask that later steps read.
 */
#include "games/carlift/CarLift.h"

#include <algorithm>
#include <cmath>

#include "foundation/Logger.h"
#include "minigame/CharacterState.h"
#include "minigame/WinCameraShot.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/physics3d/Physics.h"
#include "platform/util/Easing.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"

namespace CarLift {

namespace {

using platform::Quaternion;
using platform::Vector3;

// Searches up through the parents, so a contact with a child collider of the car counts as the car
// itself. Gives null for a null object.
Player* PlayerOf(platform::GameObject* obj) { return obj ? obj->GetComponentInParent<Player>() : nullptr; }

}  // namespace

// ------------------------------------------------------------------ Game

void Game::Fields(platform::FieldVisitor& v) {
  ::BaseGame::Game<Game, GameItem>::Fields(v);
  v("tutorialPath", tutorialPath)("mainCamera", mainCamera)("gameCamera", gameCamera)("player", player)(
      "maxTarget", maxTarget);
}

void Game::Awake() {
  ::BaseGame::Game<Game, GameItem>::Awake();
  camOffset = Vector3(0, 0, 9);
}

void Game::BeginGame(bool isRefresh) {
  ::BaseGame::Game<Game, GameItem>::BeginGame(isRefresh);
  ticker = 0;
  // An unsupported count is logged and the level still begins; CheckTarget handles it by letting
  // the first contact win.
  if (!HasSupportedTargets())
    LumaFox::Logger::Error("Level data is faulty: maxTarget " + std::to_string(maxTarget) +
                               " asks for more than one end point; the first one reached wins",
                           "[CarLift]");
  if (gameCamera) {
    cameraTransform = gameCamera->transform();
    defaultCamPos = cameraTransform->position();
    defaultCamAngle = cameraTransform->eulerAngles();
  }
  defaultOthorSize.clear();
  defaultFoV.clear();
  // A null camera still adds a 0 entry, which keeps both lists index for index with mainCamera.
  for (auto& c : mainCamera) {
    defaultOthorSize.push_back(c ? c->orthographicSize : 0.0f);
    defaultFoV.push_back(c ? c->fieldOfView : 0.0f);
  }
  cameraCount = static_cast<int>(mainCamera.size());
  isTriggerWinCamera = false;
  if (HandTutorialPath* hand = tutorialPath.get()) hand->TriggerTutorial();
}

// Pointer ids above 0 are ignored, so further fingers do not act. The hand is dismissed even when
// there is no player. A press on a car that is not running starts it, and the cabin stays where it
// is; the next presses move the cabin.
void Game::OnPointerDown(platform::BaseEventData* data) {
  auto* p = dynamic_cast<platform::PointerEventData*>(data);
  if (!p || p->pointerId > 0) return;
  if (HandTutorialPath* hand = tutorialPath.get()) hand->Dismiss();
  Player* car = player.get();
  if (!car) return;
  if (car->IsRunning()) {
    car->LiftCabin();
  } else {
    car->SetState(Character::STATE::RUN);
    car->SetRunning(true);
  }
}

// Counts a contact and, once enough are in, arms the win shot. With maxTarget 1 the first contact
// gives target 1 and arms it. The flag then turns later contacts away, so the ticker and
// destination of a shot under way are not reset.
void Game::CheckTarget(Vector3 winPos) {
  if (isTriggerWinCamera) return;
  target += 1;
  // Levels have one end point; with a larger count the first contact still
  // wins (the level is reported faulty when it begins).
  if (target >= maxTarget || !HasSupportedTargets()) {
    ticker = 0;
    isTriggerWinCamera = true;
    camDestPos = winPos + camOffset;
    // The camera has followed the car since BeginGame, so the start point is taken again here;
    // with the old one the shot would begin with a jump.
    if (cameraTransform) defaultCamPos = cameraTransform->position();
  }
}

void Game::UpdateGame(float dt) {
  ::BaseGame::Game<Game, GameItem>::UpdateGame(dt);
  if (!isTriggerWinCamera || ticker >= WIN_TIMER) return;
  const ::BaseGame::WinCameraShot shot{cameraTransform.get(), defaultCamPos, camDestPos, &mainCamera, &defaultFoV, WinFoV};
  const float q = ::BaseGame::StepWinCameraShot(shot, ticker, dt);
  Player* car = player.get();
  if (car) {
    // Each frame closes a fifth of the gap to 0.5, so a speed of 10 becomes 8.1, then 6.58. The
    // car rolls out slowly while the shot runs.
    car->speed = platform::Mathf::Lerp(car->speed, 0.5f, 0.2f);
    for (const auto& c : mainCamera)
      if (platform::Camera* cam = c.get()) cam->transform()->LookAt(car->transform());
  }
  if (q >= 1) SetWin();
}

// ------------------------------------------------------------------ Character

void Character::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("emojiHandler", emojiHandler);
}

// The car has no animator: of the shared cues it shows the win's emoji.
void Character::SetState(STATE next) { ::BaseGame::EnterState(*this, next, nullptr, emojiHandler.get()); }

// ------------------------------------------------------------------ Player

void Player::Fields(platform::FieldVisitor& v) {
  Character::Fields(v);
  v("display", display)("cabin", cabin)("upSpeed", upSpeed)("downSpeed", downSpeed)("wheels", wheels)("starHit",
                                                                                                      starHit);
}

// The mask of -1 covers all layers until BeginGame narrows it, and isReachHeight starts true so
// that MoveUpDown stays idle until the first LiftCabin.
void Player::Awake() {
  cachedTransform = transform();
  raycastMask = -1;
  isReachHeight = true;
}

void Player::BeginGame() {
  body = GetComponent<platform::Rigidbody>();
  if (platform::Transform* c = cabin.get()) {
    minCarHeight = c->position().y;
    maxCarHeight = minCarHeight + 2.0f;
    cabinBasePosition = cabinTargetPosition = c->localPosition();
  }
  // An angle of 90 means level: UpdateGame turns the car by 90 minus direction, which is 0 here.
  direction = targetDirection = 90;
  Character::BeginGame();
  if (platform::Transform* c = cabin.get()) cabinCollider = c->GetComponent<platform::Collider>();
  isRunning = false;
  isBodyUp = false;
  rotateSpeed = 40;
  speed = downSpeed;
  // A negative layer number is raised to 0, because shifting by a negative count is undefined.
  // Layer 8 would give the mask 256.
  raycastMask = 1 << std::max(0, platform::LayerMask::NameToLayer("Ground"));
  SetState(STATE::IDLE);
}

void Player::SetState(STATE next) {
  if (next == state || isWaitingLose) return;
  Character::SetState(next);
  // Tested after the base call, so the body is handed to physics according to the state really
  // held by then. The body is looked up again if BeginGame has not found it.
  if (state == STATE::RUN) {
    if (!body) body = GetComponent<platform::Rigidbody>();
    if (platform::Rigidbody* b = body.get()) {
      b->SetIsKinematic(false);
      b->SetUseGravity(true);
    }
  }
}

Vector3 Player::GetPosition() const { return cachedTransform ? cachedTransform->position() : transform()->position(); }

void Player::SetPosition(Vector3 p) {
  if (platform::Transform* t = cachedTransform.get()) t->SetPosition(p);
}

// Takes a ground normal and keeps its angle in the y-z plane. Flat ground (0, 1, 0) gives 90; a
// normal of (0, 0.866, 0.5) gives 60, which UpdateGame turns into a 30 degree tilt about x.
void Player::SetTargetDirection(Vector3 dir) {
  targetDirection = std::atan2(dir.y, dir.z) * platform::Mathf::Rad2Deg;
}

void Player::StopWobble() {
  if (bounceUpDown) StopCoroutine(bounceUpDown);
  bounceUpDown = {};
}

// Toggles the cabin between its two limits, starting from wherever it is now, so a press in
// mid-move reverses without a jump. The step of 20 is far larger than the 2 unit range, so the
// clamp picks the end: with limits 1 and 3, a cabin at 1 aims for 21 and gets 3, and on the way
// down aims for -17 and gets 1. isBodyUp must flip after the clamp, which reads the old value, and
// before the speed is chosen.
void Player::LiftCabin() {
  platform::Transform* c = cabin.get();
  if (!c) return;
  cabinBasePosition = c->localPosition();
  Vector3 to = cabinBasePosition;
  to.z = std::clamp(isBodyUp ? to.z - 20.0f : to.z + 20.0f, minCarHeight, maxCarHeight);
  cabinTargetPosition = to;
  ticker = 0;
  isReachHeight = false;
  // A wobble still running would keep writing the cabin's local position and fight the new move.
  StopWobble();
  isBodyUp = !isBodyUp;
  speed = isBodyUp ? upSpeed : downSpeed;
}

// Eases the cabin from base to target over LIFT_TIMER, fast at first: halfway through the time it
// has covered three quarters of the way. Capping the ratio at 1 makes a long last frame land
// exactly on the target, after which the wobble starts from there.
void Player::MoveUpDown(float dt) {
  if (isReachHeight || ticker >= LIFT_TIMER) return;
  platform::Transform* c = cabin.get();
  if (!c) return;
  ticker += dt;
  const float q = platform::Easing::EaseOutQuad(0.0f, 1.0f, std::min(ticker / LIFT_TIMER, 1.0f));
  c->SetLocalPosition(Vector3::Lerp(cabinBasePosition, cabinTargetPosition, q));
  if (q >= 1) {
    isReachHeight = true;
    StopWobble();
    bounceUpDown = StartCoroutine(BounceUpDown(c->localPosition()));
  }
}

// Swings the cabin around pos with a height that shrinks from 0.3 to 0 in about one second of
// steps, some 60 at 1/60. The first swing goes up after a lift and down after a drop, and speed
// sets how quickly it swings.
platform::Routine Player::BounceUpDown(Vector3 pos) {
  float h = 0.3f, t = 0;
  const float step = game ? game->GetDeltaTime() : 1.0f / 60.0f;
  // With a zero step h would never shrink and the loop would not end.
  if (step <= 0) co_return;
  while (h > 0) {
    if (platform::Transform* c = cabin.get()) {
      Vector3 p = pos;
      p.z += std::sin(t * speed) * h * (isBodyUp ? 1.0f : -1.0f);
      c->SetLocalPosition(p);
    }
    t += step;
    h -= 0.3f * step;
    co_await platform::Seconds{step};
  }
}

// Knocks the car back in IDLE, waits half a second, then drives on. The timer runs at four times
// the step, so at 1/60 the loop makes 8 moves of 0.133, about 1.07 units in all. The floor of 1e-3
// on the step keeps the timer advancing when the frame time is zero.
platform::Routine Player::BounceBack() {
  ++bouncesRunning_;
  SetState(STATE::IDLE);
  const float step = game ? std::max(game->GetDeltaTime(), 1e-3f) : 1.0f / 60.0f;
  float timer = 0;
  while (timer <= 0.5f) {
    if (platform::Transform* t = cachedTransform.get()) t->SetPosition(t->position() + Vector3(0, 0, -8.0f * step));
    timer += 4.0f * step;
    co_await platform::Seconds{step};
  }
  co_await platform::Seconds{0.5f};
  --bouncesRunning_;
  SetState(STATE::RUN);
}

void Player::UpdateGame(float dt) {
  Character::UpdateGame(dt);
  platform::Rigidbody* b = body.get();
  if (state == STATE::RUN) {
    if (b) {
      Vector3 v = b->velocity();
      // Only z is replaced, so gravity keeps its hold on the y velocity.
      v.z = speed;
      b->SetVelocity(v);
    }
    MoveUpDown(dt);
    for (auto& w : wheels)
      if (platform::Transform* wt = w.get()) wt->Rotate(wt->right(), speed * dt * 100.0f, platform::Space::World);
  } else if (state == STATE::IDLE) {
    if (b) {
      Vector3 v = b->velocity();
      // Forward speed is held at zero so that it does not work against the position steps of
      // BounceBack. The cabin move goes on below, so a lift begun before the hit still finishes.
      v.z = 0;
      b->SetVelocity(v);
    }
    MoveUpDown(dt);
  }
  // Tilt with the ground under the car.
  platform::Transform* t = cachedTransform.get();
  // The ray starts half a unit above the car and points along the car's own down. Without a hit
  // the last tilt stays. The turn is limited by rotateSpeed: at 40 degrees a second, a 1/60 frame
  // turns at most 0.67 degrees.
  if (!t) return;
  platform::RaycastHit hit;
  if (platform::Physics::Raycast(t->position() + Vector3(0, 0.5f, 0), -t->up(), hit, 10.0f,
                                 static_cast<uint32_t>(raycastMask), platform::QueryTriggerInteraction::Ignore)) {
    SetTargetDirection(hit.normal);
    direction = platform::Mathf::MoveTowardsAngle(direction, targetDirection, rotateSpeed * dt);
    t->SetRotation(Quaternion::Euler(90.0f - direction, 0, 0));
  }
}

// Reacts to obstacles by where their centre lies from the cabin's centre, or from the car's
// position if the cabin has no collider. One mainly in front knocks the car back; otherwise the
// cabin moves away from it, down from one above when raised and up from one below when lowered.
void Player::OnCollisionEnter(platform::Collision& collision) {
  platform::GameObject* other = collision.gameObject;
  platform::Collider* otherCollider = collision.collider;
  const bool obstacle = (other && other->GetComponentInParent<Obstacle>()) ||
                        (otherCollider && otherCollider->gameObject()->GetComponentInParent<Obstacle>());
  if (!obstacle || !otherCollider) return;
  const Vector3 cabinCentre = cabinCollider ? cabinCollider->bounds().center : GetPosition();
  const Vector3 d = otherCollider->bounds().center - cabinCentre;
  LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactMedium);
  if (auto* sounds = LumaFox::SoundSystem::Instance()) sounds->PlaySFX(LumaFox::ExSoundIDs::SFX_SPRING_BOUNCE);
  if (platform::ParticleSystem* fx = starHit.get()) fx->Play();
  // Ahead means z is positive and larger than the height difference: y 1 and z 2 count, y 2 and z
  // 1 do not. The first test avoids dividing by a height difference near zero.
  const bool ahead = std::abs(d.y) < 1e-6f ? d.z > 0 : (std::abs(d.z / d.y) > 1 && d.z > 0);
  if (ahead) {
    StartCoroutine(BounceBack());
  } else if ((d.y > 0 && isBodyUp) || (d.y <= 0 && !isBodyUp)) {
    LiftCabin();
  }
}

// ------------------------------------------------------------------ GameCamera

void GameCamera::LateUpdateGame(float dt) {
  // Once the win shot is armed it moves the camera itself, and following the car here would
  // overwrite it.
  if (game && game->isTriggerWinCamera) return;
  GameItem::LateUpdateGame(dt);
  Player* p = player.get();
  if (p && p->IsActive() && cachedTransform) cachedTransform->SetPosition(p->GetPosition() + Vector3(0, 0, -Z_OFFSET));
}

// ------------------------------------------------------------------ end point, confetti

void EndPoint::OnTriggerEnter(platform::Collider* other) {
  // The win move closes in on the part of the car that reached the end point.
  Player* p = other ? PlayerOf(other->gameObject()) : nullptr;
  if (p && game) game->CheckTarget(other->transform()->position());
}

void Confetti::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("confetti", confetti);
}

// Plays for the car alone; other colliders entering the trigger are ignored, as is a missing
// particle system.
void Confetti::OnTriggerEnter(platform::Collider* other) {
  if (other && PlayerOf(other->gameObject()))
    if (platform::ParticleSystem* fx = confetti.get()) fx->Play();
}

// The quoted names are plain text apart from the C++ names, so renaming a class leaves its
// registered name unchanged.
static auto registerGame = platform::Register<Game>("CarLift.Game");
static auto registerPlayer = platform::Register<Player>("CarLift.Player");
static auto registerCamera = platform::Register<GameCamera>("CarLift.GameCamera");
static auto registerEndPoint = platform::Register<EndPoint>("CarLift.EndPoint");
static auto registerObstacle = platform::Register<Obstacle>("CarLift.Obstacle");
static auto registerConfetti = platform::Register<Confetti>("CarLift.Confetti");

}  // namespace CarLift
