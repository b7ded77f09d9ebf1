/*
 * Adds the girl's face changes, layer moves and losses to what Character does; several of the
 * overrides run the base version first and then act. BeginGame sets up the shop model before the
 * base begins, and links the model's clip relay back to OnSlapEnd and OnWinEndEvent.
 * CheckHitTarget sets the speed of her run, while UpdateGame counts the inherited ticker to turn a
 * long balloon hit into a loss.
 */
#include "games/pullthepin/heroes/Girl.h"

#include "games/pullthepin/heroes/HeroModel.h"
#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"
#include "platform/physics2d/Rigidbody2D.h"

namespace PullThePinGame {

void Girl::BeginGame() {
  if (!modelReady_) {
    modelReady_ = true;
    HeroModel::SetUp(*this, SHOP_CATEGORY, rainBowPref.get(), rainbowFX);
    // Without an animator both refs keep their old values, so the code that uses them tests for
    // null first.
    if (platform::Animator* a = animator.get()) {
      catcher = a->GetComponent<HumanAnimationCatcher>();
      characterHandler = a->GetComponent<CharacterPrefab>();
    }
    if (HumanAnimationCatcher* relay = catcher.get()) {
      // The model's relay may outlive the girl: it calls her only while she exists.
      platform::Ref<Girl> self(this);
      relay->SlapHitEvent = [self] {
        if (self) self->OnSlapEnd();
      };
      relay->WinEndEvent = [self] {
        if (self) self->OnWinEndEvent();
      };
    }
  }
  Character::BeginGame();
}

void Girl::UpdateGame(float dt) {
  Character::UpdateGame(dt);
  // Once ticker has reached the limit this condition fails, so SetLose is called on the crossing
  // frame only. At dt 0.5 that is the fourth frame from zero.
  if (state == STATE::HIT_BALLOON && ticker < HIT_BALLOON_TIMER) {
    ticker += dt;
    if (ticker >= HIT_BALLOON_TIMER) SetLose();
  }
}

// Changes nothing but her face. The meeting with the hero is carried out by
// Guy::CheckHitCharacter, which calls TriggerWin on both.
void Girl::TriggerHitOtherCharacter(Character* other) {
  if (!other || state == STATE::FALL || other->GetState() == STATE::FALL) return;
  CharacterPrefab* rig = characterHandler.get();
  if (!rig) return;
  switch (other->GetRole()) {
    case ROLE::GUY: rig->SetFace(CharacterPrefab::HAPPY); break;
    case ROLE::BAD_BOY: rig->SetFace(CharacterPrefab::SAD); break;
    case ROLE::GIRL: break;
  }
}

void Girl::TriggerHitDeadZone() {
  Character::TriggerHitDeadZone();
  SetLose();
}

void Girl::TriggerSlap() {
  if (state == STATE::SLAP) return;
  Character::TriggerSlap();
  if (CharacterPrefab* rig = characterHandler.get()) rig->SetFace(CharacterPrefab::ANGRY);
}

void Girl::TriggerDetected() {
  Character::TriggerDetected();
  HeroModel::MoveToGhostLayer(*this);
}

void Girl::TriggerDead() {
  Character::TriggerDead();
  SetLose();
}

void Girl::TriggerWin() {
  Character::TriggerWin();
  if (CharacterPrefab* rig = characterHandler.get()) rig->SetFace(CharacterPrefab::HAPPY);
  HeroModel::MoveToGhostLayer(*this);
}

bool Girl::CheckHitTarget(platform::GameObject* obj) {
  Character* other = obj ? obj->GetComponent<Character>() : nullptr;
  if (!other || other->GetRole() != ROLE::GUY) return false;
  LookAtPos(other->transform()->position());
  // Tested before speed is overwritten below, since afterwards a standing girl could no longer be
  // told from a running one.
  if (speed == 0.0f) {
    lastState = STATE::WALK;
    SetState(STATE::WALK);
  }
  // Taken from startSpeed rather than speed, so repeated sightings do not add up: a startSpeed of
  // 1 gives 3 every time.
  speed = 3.0f * startSpeed;
  return true;
}

void Girl::SetState(STATE s) {
  Character::SetState(s);
  // A detected girl stays where she was caught, even when her state was sealed.
  if (s == STATE::DETECTED)
    if (platform::Rigidbody2D* rb = body.get()) rb->SetBodyType(platform::RigidbodyType2D::Static);
}

void Girl::OnWinEndEvent() { HeroModel::PlayRainbow(rainbowFX.get()); }

void Girl::OnSlapEnd() {
  if (slapCallback) slapCallback();
}

void Girl::Fields(platform::FieldVisitor& v) {
  Character::Fields(v);
  v("rainBowPref", rainBowPref)("rainbowFX", rainbowFX)("catcher", catcher)("characterHandler", characterHandler);
}

static auto registerGirl = platform::Register<Girl>("PullThePinGame.Girl")
                               .Method("OnWinEndEvent", &Girl::OnWinEndEvent)
                               .Method("OnSlapEnd", &Girl::OnSlapEnd);

}  // namespace PullThePinGame
