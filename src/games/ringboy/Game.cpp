/*
 * Runs the level from its setup to the win. Game::Awake feeds the wall outlines to the visibility
 * checker, which the player's view cone queries on each refresh. Player::UpdateGame moves the
 * seeker by its drag velocity and tests the heart against the cone; a find makes the heart give
 * its place to the enemy and reports to Game::CheckTarget. Once enough are found, Game::UpdateGame
 * steps the camera shot that ends in SetWin. Pickups and roof pieces update themselves, with the
 * game only lowering the alpha that roofs aim for.
 */
#include "games/ringboy/Game.h"

#include <algorithm>
#include <cmath>

#include "app/GameApplication.h"
#include "foundation/Logger.h"
#include "foundation/MathUtils.h"
#include "minigame/CharacterState.h"
#include "minigame/WinCameraShot.h"
#include "minigame/helpers/EmojiHandler.h"
#include "minigame/helpers/HumanAnimationCatcher.h"
#include "minigame/helpers/MovingObject.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/events/EventData.h"
#include "platform/physics3d/Collider.h"
#include "platform/physics3d/Physics.h"
#include "platform/physics3d/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "shop/models/AssignModel.h"
#include "shop/models/CharacterPrefab.h"
#include "shop/models/ShopCharacter.h"
#include "shop/models/ShopModelLoader.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"

namespace RingBoyGame {

using LumaFox::MathUtils;
using platform::Vector2;
using platform::Vector3;

namespace {

constexpr double kEps = MathUtils::EPS;
constexpr float kRadToDeg = 57.29578f;
constexpr int32_t SFX_PICKUP = 34;
constexpr const char* EASTER_EGG_TAG = "EasterEgg";

}  // namespace

// ---------------------------------------------------------------- game

void Game::Fields(platform::FieldVisitor& v) {
  Base::Fields(v);
  v("mainCamera", mainCamera)("cameraTransform", cameraTransform)("width", width)("height", height);
  v("gameCamera", gameCamera)("obstacleRoot", obstacleRoot)("player", player)("enemy", enemy);
  v("movingHeart", movingHeart)("defaultLayer", defaultLayer)("charactersParent", charactersParent);
  v("maxTarget", maxTarget)("hasEasterEgg", hasEasterEgg);
}

void Game::Awake() {
  Base::Awake();
  // Added to the winning position in CheckTarget to give the camera's destination.
  camOffset = Vector3(1.5f, 0.0f, -4.0f);
  // Has to exist before Player::BeginGame hands it to the view cone.
  visibilityChecker = std::make_unique<VisibilityChecker>(width, height);
  std::vector<Vector2> polygon;
  if (platform::Transform* root = obstacleRoot.get()) {
    for (int i = 0; i < root->childCount(); ++i) {
      platform::Transform* child = root->GetChild(i);
      // Walls switched off in the level do not block the view.
      if (!child || !child->gameObject()->activeSelf()) continue;
      const Path* path = child->gameObject()->GetComponent<Path>();
      if (!path) continue;
      path->Get2DPoints(polygon);
      visibilityChecker->AddPolygon(polygon);
    }
  }
  // Comes after the loop, so that the checker is finalized with all the outlines in it.
  visibilityChecker->SetupFinalize();
}

void Game::BeginGame(bool isRefresh) {
  Base::BeginGame(isRefresh);
  isDragging = false;
  ticker = 0;
  characters.clear();
  if (platform::Transform* parent = charactersParent.get()) {
    for (Character* c : parent->gameObject()->GetComponentsInChildren<Character>(false)) {
      characters.push_back(c);
      // Characters of role 0 are the ones to find, so each adds to the number of finds the win
      // needs. The seeker returns 1 and is not counted.
      if (c->GetRole() == 0) ++maxTarget;
    }
  }
  if (platform::Transform* rig = cameraTransform.get()) {
    defaultCamPos = rig->position();
    defaultCamAngle = rig->eulerAngles();
  }
  defaultOthorSize.clear();
  defaultFoV.clear();
  for (auto& cam : mainCamera) {
    // An empty camera slot still gets an entry, which keeps both lists index for index in step
    // with mainCamera; the win shot receives mainCamera and defaultFoV together.
    defaultOthorSize.push_back(cam ? cam->orthographicSize : 0.0f);
    defaultFoV.push_back(cam ? cam->fieldOfView : 60.0f);
  }
  cameraCount = static_cast<int32_t>(mainCamera.size());
  isTriggerWinCamera = false;
}

// Casts a ray from each camera to the given point and makes the roof pieces on it aim for
// TRANSPARENT_ALPHA. Nothing here makes them solid again: Ceiling::Restore does that, so this has
// to be called every frame while a roof is in the way.
void Game::FadeRoofs(Vector3 towards) {
  // The clamp keeps the shift within the 32 bits of the mask; a layer of -1 becomes layer 0 and
  // gives mask 1.
  const uint32_t mask = 1u << static_cast<uint32_t>(std::clamp(defaultLayer, 0, 31));
  for (auto& cam : mainCamera) {
    if (!cam) continue;
    const Vector3 from = cam->transform()->position();
    const Vector3 d = towards - from;
    const float dist = d.magnitude();
    // A camera exactly at the point has no direction to cast in, and d / dist would divide by
    // zero.
    if (dist <= 0.0f) continue;
    // The ray ends at the point, so roofs beyond it are left alone.
    for (const platform::RaycastHit& hit : platform::Physics::RaycastAll(platform::Ray(from, d / dist), dist, mask)) {
      if (!hit.collider) continue;
      if (Ceiling* roof = hit.collider->gameObject()->GetComponent<Ceiling>()) roof->nextAlpha = Ceiling::TRANSPARENT_ALPHA;
    }
  }
}

void Game::UpdateGame(float dt) {
  Base::UpdateGame(dt);
  if (Player* p = player.get()) FadeRoofs(p->GetPosition());
  // During the win shot the found character is kept clear of roofs as well as the seeker.
  if (isTriggerWinCamera) {
    if (Enemy* e = enemy.get()) FadeRoofs(e->transform()->position());
  }
  // The shot is stepped only while ticker is below WIN_TIMER, and a returned progress of 1 or more
  // wins the level.
  if (isTriggerWinCamera && ticker < WIN_TIMER) {
    const ::BaseGame::WinCameraShot shot{cameraTransform.get(), defaultCamPos, camDest, &mainCamera, &defaultFoV, WinFoV};
    if (::BaseGame::StepWinCameraShot(shot, ticker, dt) >= 1.0f) SetWin();
  }
}

void Game::CheckTarget(Vector3 winPos) {
  // Once the shot has started, further finds must not restart it or move its destination.
  if (isTriggerWinCamera) return;
  target += 1;
  if (target >= maxTarget) {
    ticker = 0;
    isTriggerWinCamera = true;
    camDest = winPos + camOffset;
    // The shot starts from where the rig is now; the position stored in BeginGame may be far from
    // it after the seeker has walked.
    if (platform::Transform* rig = cameraTransform.get()) defaultCamPos = rig->position();
  }
}

Vector3 Game::GetGroundPosition(Vector2 screenPos) const { return ::BaseGame::GroundDrag::GroundUnder(*this, screenPos); }

Vector3 Game::GetGroundOffsetPosition(Vector2 screenPos) const {
  return ::BaseGame::GroundDrag::GroundUnderRelativeToHero(*this, screenPos);
}

// The pointer handlers only pass the game on to GroundDrag, as do the two screen-to-ground
// conversions above.
void Game::OnPointerDown(platform::BaseEventData* data) { ::BaseGame::GroundDrag::PointerDown(*this, data); }
void Game::OnPointerUp(platform::BaseEventData* data) { ::BaseGame::GroundDrag::PointerUp(*this, data); }
void Game::OnDrag(platform::BaseEventData* data) { ::BaseGame::GroundDrag::Drag(*this, data); }

// ---------------------------------------------------------------- characters

void Character::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("animator", animator)("emojiHandler", emojiHandler);
}

void Character::SetWalkFlag(bool on) { ::BaseGame::SetWalkFlag(animator.get(), on); }

void Character::SetState(STATE s) { ::BaseGame::EnterState(*this, s, animator.get(), emojiHandler.get()); }

void Player::Fields(platform::FieldVisitor& v) {
  Character::Fields(v);
  v("display", display)("body", body)("fov", fov)("viewAngle", viewAngle)("viewRange", viewRange);
  v("speed", speed)("moveScale", moveScale)("rotateSpeed", rotateSpeed)("rainBowPref", rainBowPref);
  v("catcher", catcher);
}

void Player::SetState(STATE s) {
  // Worked out before the base call, which may change state; compared afterwards, the new state
  // would look like the old one.
  const bool changes = s != state && !isWaitingLose;
  Character::SetState(s);
  if (changes && s == STATE::RUN) {
    if (platform::Rigidbody* b = body.get()) {
      // UpdateGame moves the seeker by setting the body's velocity, which needs a body that is not
      // kinematic.
      b->SetIsKinematic(false);
      b->SetUseGravity(true);
    }
  }
}

// Builds the seeker in an order that matters: the model first, then the animator and rig node
// found in it, then what hangs on them. SetState comes last because it uses both the animator and
// the body.
void Player::BeginGame() {
  cachedTransform = transform();
  ShopModels::LoadedModel loaded = ShopModels::LoadActiveModel("guy");
  platform::GameObject* model = nullptr;
  if (loaded) {
    platform::Transform* parent = display ? display.get() : transform();
    model = platform::Instantiate(loaded.prefab, parent);
  } else {
    // The level goes on without a model: the nodes below fall back to the player's own transform
    // and the animator may stay empty.
    LumaFox::Logger::Error("The seeker has no character model: neither the active nor the start \"guy\" item loads");
  }
  ShopCharacter* shop = model ? model->GetComponent<ShopCharacter>() : nullptr;
  CharacterPrefab* rig = model ? model->GetComponentInChildren<CharacterPrefab>(true) : nullptr;
  if (shop) {
    animator = shop->animator.get();
    // The component is switched off for play, but its animator and rainbow colour are still read.
    shop->SetEnabled(false);
  } else if (model) {
    animator = model->GetComponentInChildren<platform::Animator>(true);
  }
  // First choice is the CharacterPrefab node, then the model's root, then the player itself, so
  // there is always a node to attach to.
  platform::Transform* rigNode = rig ? rig->transform() : (model ? model->transform() : transform());
  // Passing false keeps the cone's local offset under its new parent instead of its place in the
  // world.
  if (FieldOfView* f = fov.get()) f->transform()->SetParent(rigNode, false);
  if (rainBowPref) {
    if (platform::GameObject* fx = platform::Instantiate(rainBowPref.get(), rigNode)) {
      fx->transform()->SetLocalPosition(Vector3(0.0f, 0.4f, 0.0f));
      rainbowFX = fx->GetComponent<platform::ParticleSystem>();
      if (platform::ParticleSystem* ps = rainbowFX.get(); ps && shop && ps->material())
        ps->material()->SetColor("_TintColor", shop->rainbowFXColor);
    }
  }
  rotateTransform = animator ? animator->transform() : rigNode;
  body = GetComponent<platform::Rigidbody>();
  outPosition = transform()->position();
  // Equal values, so the seeker does not turn until a drag gives it a new heading.
  direction = targetDirection = 180.0f;

  GameItem::BeginGame();

  // A catcher set in the level data takes precedence over the one beside the animator.
  if (!catcher && animator) catcher = animator->GetComponent<HumanAnimationCatcher>();
  characterHandler = animator ? animator->GetComponent<CharacterPrefab>() : rig;
  // The token stays negative until the subscription is made, so a second BeginGame does not
  // subscribe twice.
  if (HumanAnimationCatcher* c = catcher.get(); c && winEndToken_ < 0) {
    // The handler holds a Ref instead of a bare this, and does nothing if the player is gone when
    // the event fires.
    platform::Ref<Player> self(this);
    winEndToken_ = (c->WinEndEvent += [self]() {
      if (Player* p = self.get())
        if (platform::ParticleSystem* ps = p->rainbowFX.get(); ps && !ps->isPlaying()) ps->Play(true);
    });
  }
  if (Game* g = game.get()) {
    enemy = g->enemy;
    movingHeart = g->movingHeart;
    if (FieldOfView* f = fov.get()) f->Init(g->GetVisibilityChecker(), viewAngle, viewRange);
  }
  isRunning = false;
  dragVelocity = Vector3::zero();
  SetState(STATE::RUN);
}

void Player::Move(Vector3 move) {
  // Moves add up and the total length is capped at speed. With the default scale 3 and speed 3, a
  // move of 0.5 from rest gives 1.5, while a move of 2 would give 6 and is cut to 3.
  dragVelocity = Vector3::ClampMagnitude(dragVelocity + move * moveScale, speed);
}

Vector3 Player::GetPosition() const { return transform()->position(); }
bool Player::IsActive() const { return gameObject()->activeInHierarchy(); }
void Player::SetPosition(Vector3 p) { transform()->SetPosition(p); }
// With x before z the heading is measured from +z towards +x: (0, 0, 1) gives 0 and (1, 0, 0)
// gives 90.
void Player::SetTargetDirection(Vector3 dir) { targetDirection = std::atan2(dir.x, dir.z) * kRadToDeg; }

void Player::UpdateGame(float dt) {
  platform::Rigidbody* b = body.get();
  if (state == STATE::WIN && b) {
    const Vector3 v = b->velocity();
    // Stops the walk but keeps the vertical speed, so gravity still acts.
    b->SetVelocity(Vector3(0.0f, v.y, 0.0f));
  } else if (state == STATE::RUN) {
    Vector3 v = b ? b->velocity() : Vector3::zero();
    if (static_cast<double>(dragVelocity.magnitude()) < kEps) {
      // Without a drag the seeker stops at once instead of sliding on.
      v = Vector3(0.0f, v.y, 0.0f);
    } else {
      targetDirection = std::atan2(dragVelocity.x, dragVelocity.z) * kRadToDeg;
      v = Vector3(dragVelocity.x, v.y, dragVelocity.z);
    }
    // Without a rigid body the position is advanced by hand, on the ground plane only.
    if (b)
      b->SetVelocity(v);
    else
      transform()->SetPosition(transform()->position() + Vector3(v.x, 0.0f, v.z) * dt);
    if (v.magnitude() < MIN_SPEED) {
      isRunning = false;
      SetWalkFlag(false);
    } else {
      isRunning = true;
      SetWalkFlag(true);
    }
    // Runs before the cone is refreshed below, so the heart is tested against the arcs of the last
    // refresh.
    UpdateTarget();
  }
  // Limits the turn to rotateSpeed degrees a second, the shorter way round: at the default 540 and
  // a frame of 1/60 s that is at most 9 degrees.
  direction = platform::Mathf::MoveTowardsAngle(direction, targetDirection, rotateSpeed * dt);
  if (platform::Transform* r = rotateTransform.get()) r->SetRotation(platform::Quaternion::Euler(0.0f, direction, 0.0f));
  if (FieldOfView* f = fov.get()) f->UpdateVisibility();
}

void Player::UpdateTarget() {
  Obstacle* heart = movingHeart.get();
  FieldOfView* f = fov.get();
  // Without a heart or a cone nothing can be found.
  if (!heart || !f) return;
  const Vector3 p = GetPosition();
  const Vector3 h = heart->GetDisplayPosition();
  float angle, distance;
  // At the same point there is no direction from which to take an angle.
  if (MathUtils::IsSamePoint(p, h)) {
    angle = MathUtils::NormalizeAngle(transform()->eulerAngles().y);
    distance = 0.0f;
  } else {
    distance = (h - p).magnitude();
    angle = MathUtils::GetNormalizeAngle2D(h - p);
  }
  if (!f->IsInView(angle, distance)) return;
  platform::Log::Info("Find the quib", this);
  // Has to come before the rest: it shows the enemy and moves it to the heart's place, and both
  // the cheer and the midpoint below depend on that.
  heart->GetCaught();
  TriggerWin();
  Enemy* e = enemy.get();
  if (e) {
    ShopCharacter* enemyModel = e->model ? e->model->GetComponent<ShopCharacter>() : nullptr;
    const bool isEgg = e->model && (enemyModel ? enemyModel->gameObject()->CompareTag(EASTER_EGG_TAG)
                                               : e->model->CompareTag(EASTER_EGG_TAG));
    // An egg does not cheer; it opens the gift view instead.
    if (isEgg) {
      if (GameApplication* app = GameApplication::Instance()) app->SetShowGiftView(true);
    } else {
      e->TriggerWin();
    }
  }
  f->gameObject()->SetActive(false);
  // The camera aims at the midpoint of the pair, or at the seeker if there is no enemy. With the
  // seeker at (0, 0, 0) and the enemy at (2, 0, 4) the midpoint is (1, 0, 2), and camOffset makes
  // the destination (2.5, 0, -2).
  if (Game* g = game.get()) g->CheckTarget(e ? (p + e->transform()->position()) * 0.5f : p);
}

void Enemy::Fields(platform::FieldVisitor& v) {
  Character::Fields(v);
  v("display", display)("rainBowPref", rainBowPref);
}

void Enemy::BeginGame() {
  cachedTransform = transform();
  Game* g = game.get();
  const bool egg = g && g->hasEasterEgg;
  platform::Prefab* prefab = platform::Resources::Load<platform::Prefab>(egg ? "HideAndSeek/EasterEgg" : "Skins/Pomkin");
  if (!prefab) {
    // The level still needs someone to find: the active "girl" character.
    ShopModels::LoadedModel loaded = ShopModels::LoadActiveModel("girl");
    prefab = loaded.prefab;
  }
  platform::Transform* parent = display ? display.get() : transform();
  // A model kept from an earlier BeginGame is used again, not doubled.
  if (prefab && !model) {
    model = platform::Instantiate(prefab, parent);
    if (platform::GameObject* m = model.get()) {
      m->transform()->SetLocalRotation(platform::Quaternion::Euler(0.0f, 180.0f, 0.0f));
      if (ShopCharacter* shop = m->GetComponent<ShopCharacter>()) {
        animator = shop->animator.get();
        shop->SetEnabled(false);
      } else {
        animator = m->GetComponentInChildren<platform::Animator>(true);
      }
      if (animator) catcher = animator->GetComponent<HumanAnimationCatcher>();
    }
  }
  GameItem::BeginGame();
  // Hidden only after the model is built; the heart stands in for the character until
  // Obstacle::GetCaught shows this node.
  if (display) display->gameObject()->SetActive(false);
  // Assigned directly, so no state change is played on the hidden character.
  state = STATE::IDLE;
}

// ---------------------------------------------------------------- heart, pickups, roofs, camera

void Obstacle::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("display", display)("movingObject", movingObject);
}

void Obstacle::UpdateGame(float dt) {
  // After the catch the heart stays where it was found.
  if (!isMoving) return;
  GameItem::UpdateGame(dt);
  platform::Transform* d = display.get();
  // Only the display node wanders; the item's own transform stays put, which is why callers ask
  // for GetDisplayPosition.
  if (d && movingObject) d->SetPosition(movingObject->GetPosition(dt, d->position()));
}

// Swaps the heart for the enemy: stops the heart, hides it and shows the enemy in its place.
// Without a game or an enemy the heart still stops and disappears.
void Obstacle::GetCaught() {
  isMoving = false;
  Game* g = game.get();
  Enemy* e = g ? g->enemy.get() : nullptr;
  const Vector3 h = GetDisplayPosition();
  if (e && e->display) e->display->gameObject()->SetActive(true);
  if (display) display->gameObject()->SetActive(false);
  // The height is dropped so that the character stands on the floor: a heart at (2, 1.5, 3) puts
  // it at (2, 0, 3).
  if (e) e->transform()->SetPosition(Vector3(h.x, 0.0f, h.z));
}

Vector3 Obstacle::GetDisplayPosition() const {
  return display ? display->position() : transform()->position();
}

void Sphere::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("starHitPrefab", starHitPrefab);
}

void Sphere::Awake() {
  GameApplication* app = GameApplication::Instance();
  show = app && app->showEasterEgg;
  // Egg pickups appear only when the application asks for them; without an application they stay
  // hidden.
  if (gameObject()->CompareTag(EASTER_EGG_TAG) && !show) gameObject()->SetActive(false);
}

void Sphere::BeginGame() {
  GameItem::BeginGame();
  if (Game* g = game.get()) character = g->player;
}

void Sphere::UpdateGame(float dt) {
  // The player may have been unset when BeginGame ran, so the lookup is repeated until it
  // succeeds.
  if (!character)
    if (Game* g = game.get()) character = g->player;
  Player* p = character.get();
  if (!p) return;
  const Vector3 pos = transform()->position();
  const Vector3 to = p->GetPosition() - pos;
  const float d = to.magnitude();
  // Under MIN_DISTANCE the pickup is collected, under MAX_DISTANCE it drifts to the seeker, and
  // farther away it rests. Only eggs have an effect and open the gift view; other pickups are
  // simply deleted.
  if (d < MIN_DISTANCE) {
    if (gameObject()->CompareTag(EASTER_EGG_TAG)) {
      platform::Log::Info("Catch Easter Egg", this);
      if (starHitPrefab) {
        Game* g = game.get();
        // Parented to the level and not to the pickup, which is deleted below.
        platform::Instantiate(starHitPrefab.get(), pos, platform::Quaternion::identity(), g ? g->LevelRoot() : nullptr);
      }
      LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactMedium);
      if (LumaFox::SoundSystem* s = LumaFox::SoundSystem::Instance()) s->PlaySFX(SFX_PICKUP);
      if (GameApplication* app = GameApplication::Instance()) {
        const AssignModel* assign = GetComponent<AssignModel>();
        app->SetCurrentEggId(assign ? assign->eggId : 0);
        app->SetShowGiftView(true);
      }
    }
    Delete();
  } else if (d < MAX_DISTANCE) {
    // Covers speed * dt along the way, never more than the distance left. At distance 1 and a
    // frame of 0.02 s it moves 0.02. This branch has d of at least MIN_DISTANCE, so the division
    // cannot meet zero.
    transform()->SetPosition(pos + to * (std::min(speed * dt, d) / d));
  }
}

void Ceiling::Awake() {
  meshRenderer = GetComponent<platform::MeshRenderer>();
  if (platform::MeshRenderer* r = meshRenderer.get()) material = r->material();
  characterLayer = platform::LayerMask::NameToLayer("Character");
  nextAlpha = currentAlpha = 1.0f;
}

void Ceiling::Start() { StartCoroutine(Restore()); }

// Aims for solid again every half second. While a roof is in the way FadeRoofs lowers the aim
// again each frame; once it is clear, the roof starts to return within half a second, and nobody
// has to track which roofs were faded.
platform::Routine Ceiling::Restore() {
  for (;;) {
    co_await platform::Seconds{0.5};
    nextAlpha = 1.0f;
  }
}

void Ceiling::UpdateGame(float dt) {
  const float before = currentAlpha;
  // At speed 4 the fade from 1 to 0.5 takes 0.125 s. The min and max below stop the step from
  // passing the aim.
  const float step = speed * dt;
  if (currentAlpha < nextAlpha)
    currentAlpha = std::min(currentAlpha + step, nextAlpha);
  else if (currentAlpha > nextAlpha)
    currentAlpha = std::max(currentAlpha - step, nextAlpha);
  // The material is written only when the alpha has moved, and its colour is read back first so
  // that only the alpha changes.
  if (currentAlpha != before)
    if (platform::Material* m = material.get()) {
      platform::Color c = m->GetColor("_Color");
      c.a = currentAlpha;
      m->SetColor("_Color", c);
    }
}

// ---------------------------------------------------------------- registration

static auto registerGame = platform::Register<Game>("RingBoyGame.Game").Method("End", &Game::End);
static auto registerItem = platform::Register<GameItem>("RingBoyGame.GameItem");
static auto registerCharacter = platform::Register<Character>("RingBoyGame.Character");
static auto registerPlayer = platform::Register<Player>("RingBoyGame.Player");
static auto registerEnemy = platform::Register<Enemy>("RingBoyGame.Enemy");
static auto registerObstacle = platform::Register<Obstacle>("RingBoyGame.Obstacle");
static auto registerSphere = platform::Register<Sphere>("RingBoyGame.Sphere");
static auto registerCeiling = platform::Register<Ceiling>("RingBoyGame.Ceiling");
// GameCamera and Path add nothing to their base classes, but they are registered here under this
// game's own names.
static auto registerGameCamera = platform::Register<GameCamera>("RingBoyGame.GameCamera");
static auto registerPath = platform::Register<Path>("RingBoyGame.Path");

}  // namespace RingBoyGame
