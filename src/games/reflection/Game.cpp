/*
 * Runs the level up to the win swing, and dresses its two characters. BeginGame gathers the
 * characters, the cameras' starting values and the beam; the beam reports an arrival through
 * CheckTarget, which arms the swing, and UpdateGame plays it and declares the win. The characters
 * load their models in their own BeginGame and share the state switch in Character. The beam puts
 * the hero into the win state before it calls CheckTarget, and HeroHasWon reads that state so that
 * later arrivals are refused.
 */
#include "games/reflection/Game.h"

#include <algorithm>
#include <cmath>

#include "foundation/Logger.h"
#include "games/reflection/LaserBeam.h"
#include "minigame/CharacterState.h"
#include "minigame/WinCameraShot.h"
#include "minigame/helpers/EmojiHandler.h"
#include "minigame/helpers/HumanAnimationCatcher.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/events/EventData.h"
#include "platform/physics3d/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ParticleSystem.h"
#include "shop/models/CharacterPrefab.h"
#include "shop/models/ShopCharacter.h"
#include "shop/models/ShopModelLoader.h"

namespace ReflectionGame {

using platform::Vector2;
using platform::Vector3;

// ---------------------------------------------------------------- game

void Game::Fields(platform::FieldVisitor& v) {
  Base::Fields(v);
  v("mainCamera", mainCamera)("cameraTransform", cameraTransform)("gameCamera", gameCamera);
  v("player", player)("enemy", enemy)("charactersParent", charactersParent)("maxTarget", maxTarget);
  v("defaultLayer", defaultLayer)("laserAmbience", laserAmbience);
}

void Game::Awake() {
  Base::Awake();
  // Added to the win position to give the rig's destination: a win at (2, 0, 3) sends the rig to
  // (2, 0, -4).
  camOffset = Vector3(0.0f, 0.0f, -7.0f);
  characterLayer = platform::LayerMask::NameToLayer("Character");
  enemyLayer = platform::LayerMask::NameToLayer("Enemy");
  ghostLayer = platform::LayerMask::NameToLayer("Ghost");
}

void Game::OnDestroy() {
  Base::OnDestroy();
  isDestroyed = true;
  if (platform::AudioSource* a = laserAmbience.get(); a && a->isPlaying()) a->Stop();
  laserAmbience = nullptr;
}

void Game::BeginGame(bool isRefresh) {
  Base::BeginGame(isRefresh);
  isDragging = false;
  characters.clear();
  if (platform::Transform* parent = charactersParent.get()) {
    for (Character* c : parent->gameObject()->GetComponentsInChildren<Character>(false)) {
      characters.push_back(c);
      if (c->GetRole() == static_cast<int32_t>(ROLE::GIRL)) ++maxTarget;
    }
  }
  // The rig's pose is taken here, before a swing can move it, because UpdateGame blends from these
  // values on each frame of the swing. Taken later, they would shift the start of the blend.
  if (platform::Transform* rig = cameraTransform.get()) {
    defaultCamPos = rig->position();
    defaultCamAngle = rig->localEulerAngles();
  }
  defaultOthorSize.clear();
  defaultFoV.clear();
  // A null camera still gets an entry, 0 for size and 60 for field of view, so that index i means
  // the same camera in mainCamera and in both lists.
  for (auto& cam : mainCamera) {
    defaultOthorSize.push_back(cam ? cam->orthographicSize : 0.0f);
    defaultFoV.push_back(cam ? cam->fieldOfView : 60.0f);
  }
  cameraCount = static_cast<int32_t>(mainCamera.size());
  isTriggerWinCamera = false;
  laserBeam = nullptr;
  for (LaserBeam* beam : platform::FindObjectsOfType<LaserBeam>()) {
    // The search can also return beams of other loaded scenes; the first one in the level's own
    // scene is kept.
    if (beam->gameObject()->scene() != gameObject()->scene()) continue;
    if (!laserBeam) laserBeam = beam;
  }
  // A beam that already points to this game is not added a second time.
  if (LaserBeam* beam = laserBeam.get(); beam && beam->game.get() != this) AddObject(beam);
}

void Game::UpdateGame(float dt) {
  Base::UpdateGame(dt);
  // Nothing moves until CheckTarget arms the swing, and a ticker at WIN_TIMER or beyond ends the
  // work here.
  if (!isTriggerWinCamera || ticker >= WIN_TIMER) return;
  const ::BaseGame::WinCameraShot shot{cameraTransform.get(), defaultCamPos, camDest, &mainCamera, &defaultFoV, WinFoV};
  const float q = ::BaseGame::StepWinCameraShot(shot, ticker, dt);
  // The rig also pitches to the win's angle.
  if (platform::Transform* rig = cameraTransform.get()) {
    const Vector3 to(WIN_PITCH, 0.0f, 0.0f);
    // Blended from the starting angles, not from the current ones, so q maps straight to a pose: a
    // starting pitch of 10 with q at 0.5 gives 10 + (-30 - 10) * 0.5 = -10. Yaw and roll go to
    // zero the same way.
    rig->SetLocalEulerAngles(defaultCamAngle + (to - defaultCamAngle) * q);
  }
  // The pair turns to face the camera.
  const platform::Quaternion facing = platform::Quaternion::Euler(0.0f, 180.0f, 0.0f);
  if (Player* p = player.get(); p && p->display) p->display->SetLocalRotation(facing);
  if (Enemy* e = enemy.get(); e && e->display) e->display->SetLocalRotation(facing);
  if (q >= 1.0f) SetWin();
}

// Counts one arrival and arms the swing once the count reaches maxTarget. With a maxTarget of 2
// the first call just counts, and the second fixes the camera's destination from its own winPos.
// Calls after that return at once, so a running swing is neither restarted nor redirected.
void Game::CheckTarget(Vector3 winPos) {
  if (isTriggerWinCamera) return;
  target += 1;
  if (target >= maxTarget) {
    isTriggerWinCamera = true;
    ticker = 0;
    camDest = winPos + camOffset;
  }
}

void Game::TriggerFinish() {
  if (isFinished) return;
  isFinished = true;
  if (Player* p = player.get()) p->canFinish = true;
}

// Without a player this is false, so the beam's check on it lets arrivals through.
bool Game::HeroHasWon() const {
  const Player* p = player.get();
  return p && p->GetState() == Character::STATE::WIN;
}

Vector3 Game::GetGroundPosition(Vector2 screenPos) const { return ::BaseGame::GroundDrag::GroundUnder(*this, screenPos); }

Vector3 Game::GetGroundOffsetPosition(Vector2 screenPos) const {
  return ::BaseGame::GroundDrag::GroundUnderRelativeToHero(*this, screenPos);
}

// Touches outside the mirrors keep the drag state as the hide-and-seek seeker
// does, but the hero never walks: his drag speed is never applied.
void Game::OnPointerDown(platform::BaseEventData* data) { ::BaseGame::GroundDrag::PointerDown(*this, data); }
void Game::OnPointerUp(platform::BaseEventData* data) { ::BaseGame::GroundDrag::PointerUp(*this, data); }
void Game::OnDrag(platform::BaseEventData* data) { ::BaseGame::GroundDrag::Drag(*this, data); }

// ---------------------------------------------------------------- characters

void Character::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("animator", animator)("emojiHandler", emojiHandler);
}

void Character::TriggerHitDeadZone() { gameObject()->SetActive(false); }

// Goes further than TriggerHitDeadZone, which hides the object but does not delete the item.
void Character::TurnIntoOtherThing() {
  gameObject()->SetActive(false);
  Delete();
}

// TriggerIdle, TriggerScare and TriggerWin all come through here, so an override of this method
// changes what they do as well.
void Character::SetState(STATE s) { ::BaseGame::EnterState(*this, s, animator.get(), emojiHandler.get()); }

// Loads the shop model for the category and hangs it under the given parent, or under the
// character itself if there is none. A null result has three causes: no model loaded, the model
// could not be created, or it has no rig. In the last case the model is in place and the animator
// has still been looked up, so null does not mean undressed.
CharacterPrefab* Character::DressUp(const char* category, platform::Transform* parent, platform::Prefab* rainbow,
                                    platform::Ref<platform::ParticleSystem>& rainbowFX) {
  ShopModels::LoadedModel loaded = ShopModels::LoadActiveModel(category);
  if (!loaded) {
    LumaFox::Logger::Error(std::string("No character model for the ") + category + " shop category");
    return nullptr;
  }
  platform::GameObject* model = platform::Instantiate(loaded.prefab, parent ? parent : transform());
  if (!model) return nullptr;
  ShopCharacter* shop = model->GetComponent<ShopCharacter>();
  CharacterPrefab* rig = model->GetComponentInChildren<CharacterPrefab>(true);
  if (shop) {
    animator = shop->animator.get();
    shop->SetEnabled(false);
  } else {
    animator = model->GetComponentInChildren<platform::Animator>(true);
  }
  // A model without a rig carries the effect on its own root.
  platform::Transform* rigNode = rig ? rig->transform() : model->transform();
  if (rainbow) {
    if (platform::GameObject* fx = platform::Instantiate(rainbow, rigNode)) {
      fx->transform()->SetLocalPosition(Vector3(0.0f, 0.4f, 0.0f));
      rainbowFX = fx->GetComponent<platform::ParticleSystem>();
      // The tint comes from the shop component, so a model without one keeps the effect's own
      // colour.
      if (platform::ParticleSystem* ps = rainbowFX.get(); ps && shop && ps->material())
        ps->material()->SetColor("_TintColor", shop->rainbowFXColor);
    }
  }
  return rig;
}

void Character::ListenForWinEnd(HumanAnimationCatcher* catcher) {
  // BeginGame may run again with the same catcher; a second subscription would call the handler
  // twice for one win.
  if (!catcher || listened_.get() == catcher) return;
  listened_ = catcher;
  // The handler can outlive the character, so it holds a Ref and checks it on each call instead of
  // capturing this.
  platform::Ref<Character> self(this);
  winEndToken_ = (catcher->WinEndEvent += [self]() {
    Character* c = self.get();
    if (!c) return;
    platform::ParticleSystem* ps = nullptr;
    // Player and Enemy each declare their own rainbowFX and Character has none, hence the casts.
    // An effect that is already playing is left to run on.
    if (auto* p = dynamic_cast<Player*>(c)) ps = p->rainbowFX.get();
    if (auto* e = dynamic_cast<Enemy*>(c)) ps = e->rainbowFX.get();
    if (ps && !ps->isPlaying()) ps->Play(true);
  });
}

void Player::Fields(platform::FieldVisitor& v) {
  Character::Fields(v);
  v("display", display)("viewAngle", viewAngle)("viewRange", viewRange)("speed", speed)("moveScale", moveScale);
  v("rotateSpeed", rotateSpeed)("rainBowPref", rainBowPref)("catcher", catcher);
}

void Player::BeginGame() {
  cachedTransform = transform();
  // An animator that is already set, by the level or by an earlier begin, skips the dressing, so
  // no second model is created. The lines below read the animator, so this has to come first.
  if (!animator) DressUp("guy", display.get(), rainBowPref.get(), rainbowFX);
  rotateTransform = animator ? animator->transform() : transform();
  body = GetComponent<platform::Rigidbody>();
  if (platform::Transform* r = rotateTransform.get()) direction = r->eulerAngles().y;
  GameItem::BeginGame();
  // A catcher set through the fields is kept; the animator's is the fallback. Enemy differs: its
  // catcher is replaced whenever it has an animator.
  if (!catcher && animator) catcher = animator->GetComponent<HumanAnimationCatcher>();
  characterHandler = animator ? animator->GetComponent<CharacterPrefab>() : nullptr;
  ListenForWinEnd(catcher.get());
  isRunning = false;
  dragVelocity = Vector3::zero();
}

Vector3 Player::GetPosition() const { return transform()->position(); }

// Adds to the stored velocity and caps its length at speed. With the default values, (0, 0, 2)
// plus a move of (0, 0, 1) makes (0, 0, 5), which is cut to (0, 0, 3).
void Player::Move(Vector3 move) { dragVelocity = Vector3::ClampMagnitude(dragVelocity + move * moveScale, speed); }

void Enemy::Fields(platform::FieldVisitor& v) {
  Character::Fields(v);
  v("display", display)("rainBowPref", rainBowPref);
}

void Enemy::BeginGame() {
  cachedTransform = transform();
  // Dressing comes before the catcher lookup, which needs the animator that DressUp finds.
  if (!animator) DressUp("girl", display.get(), rainBowPref.get(), rainbowFX);
  if (animator) catcher = animator->GetComponent<HumanAnimationCatcher>();
  characterHandler = animator ? animator->GetComponent<CharacterPrefab>() : nullptr;
  ListenForWinEnd(catcher.get());
  GameItem::BeginGame();
}

// ---------------------------------------------------------------- registration

static auto registerGame = platform::Register<Game>("ReflectionGame.Game")
                               .Method("End", &Game::End)
                               .Method("TriggerFinish", &Game::TriggerFinish)
                               .Method("TriggerLaserAmbience", &Game::TriggerLaserAmbience)
                               .Method("StopLaserAmbience", &Game::StopLaserAmbience);
// These registrations run during static initialisation, so they must not rely on objects that
// other source files initialise.
static auto registerItem = platform::Register<GameItem>("ReflectionGame.GameItem");
static auto registerCharacter = platform::Register<Character>("ReflectionGame.Character");
static auto registerPlayer = platform::Register<Player>("ReflectionGame.Player");
static auto registerEnemy = platform::Register<Enemy>("ReflectionGame.Enemy");
static auto registerGameCamera = platform::Register<GameCamera>("ReflectionGame.GameCamera");
static auto registerPath = platform::Register<Path>("ReflectionGame.Path");

}  // namespace ReflectionGame
