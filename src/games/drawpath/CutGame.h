#pragma once
// The cut stage of the cutting games: while the first finger is down the
// pencil lowers and cuts along each path in turn; between paths it lifts and
// glides to the next start; a walker touching it knocks it back a little.
// After the last path an outro sequence plays. The shoe game ends there; the
// cut-and-paint game goes on to paint (it overrides `OnOutroDone`).
//
// P is the kind's game class, C its item class; State is the kind's state
// enumeration, whose values 0 to 6 are the cut stage's.
#include <string>
#include <vector>

#include "games/drawpath/PathGame.h"
#include "minigame/helpers/HandTutorialPath.h"
#include "platform/anim/Timeline.h"
#include "platform/audio/AudioSource.h"
#include "platform/math/Math.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"

namespace DrawPath {

template <class P, class C, class State, class Shape, class Pencil, class Obstacle, class Camera>
class CutGame : public PathGame<P, C, State, Shape, Pencil> {
  using Paths = PathGame<P, C, State, Shape, Pencil>;

 public:
  using Paths::canDraw;
  using Paths::curForward;
  using Paths::CurrentShape;
  using Paths::curPosition;
  using Paths::curUp;
  using Paths::isPressing;
  using Paths::numShapes;
  using Paths::pencil;
  using Paths::shapeId;
  using Paths::shapes;
  using Paths::state;
  using Paths::ticker;
  using Paths::tutorialPath;

  static constexpr float BACK_TIMER = 0.2f;
  static constexpr float DELAY_TIMER = 0.5f;

  // ---- authored
  platform::Ref<Camera> gameCamera;
  std::vector<platform::Ref<Obstacle>> badBoys;
  float drawSpeed = 1;
  float moveSpeed = 2;
  platform::Ref<platform::Timeline> introSequence;

  // ---- run state
  platform::Ref<platform::AudioSource> ambDrawing;

  void Fields(platform::FieldVisitor& v) override {
    Paths::Fields(v);
    v("tutorialPath", tutorialPath)("gameCamera", gameCamera)("shapes", shapes)("pencil", pencil)("badBoys", badBoys)(
        "drawSpeed", drawSpeed)("moveSpeed", moveSpeed)("introSequence", introSequence);
  }

  void BeginGame(bool isRefresh) override {
    Paths::BeginGame(isRefresh);
    this->BeginPaths("Level data is faulty: the level has no paths to cut",
                     "Level data is faulty: the level has no pencil");
  }

  float GetCameraDistance(platform::Vector3 point) const {
    return gameCamera ? gameCamera->GetCameraDistance(point) : 0.0f;
  }

  // A walker touched the pencil.
  void TriggerHitBadBoy() {
    // The pencil is not in play before the intro has ended: a walker that
    // crosses its resting place then knocks nothing back.
    if (!canDraw || state == State::INTRO) return;
    LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactMedium);
    if (auto* sounds = LumaFox::SoundSystem::Instance()) sounds->PlaySFX(LumaFox::ExSoundIDs::SFX_IMPACT_HARD_1);
    if (Pencil* p = pencil.get()) p->TriggerVibrate();
    ticker = 0;
    SetState(State::BACK);
    canDraw = false;
  }

  // Ignored for the current state and while a knock-back runs.
  virtual void SetState(State next) {
    if (next == state || !canDraw) return;
    state = next;
    Pencil* p = pencil.get();
    switch (next) {
      case State::UP:
        if (p) p->MoveUp();
        if (platform::AudioSource* a = ambDrawing.get(); a && a->isPlaying()) a->Pause();
        break;
      case State::DOWN:
        if (p) p->MoveDown();
        break;
      case State::MOVE:
        this->AimAtNextShape(moveSpeed);
        break;
      case State::BACK:
        if (p) p->MoveBack();
        break;
      case State::END:
        if (p) p->MoveUp();
        for (auto& o : badBoys)
          if (Obstacle* ob = o.get()) ob->gameObject()->SetActive(false);
        if (platform::AudioSource* a = ambDrawing.get(); a && a->isPlaying()) a->Stop();
        break;
      case State::OUTRO:
        if (p) p->SetActive(false);
        if (platform::Timeline* t = OutroSequence()) t->Play();
        break;
      default:
        OnEnterState(next);
        break;
    }
  }

  void UpdateGame(float dt) override {
    Paths::UpdateGame(dt);
    if (numShapes == 0) return;  // a faulty level: nothing to cut
    Pencil* p = pencil.get();
    switch (state) {
      case State::INTRO:
        if (introSequence && introSequence->isPlaying()) break;
        this->StartPaths();
        break;
      case State::UP:
        if (isPressing) SetState(State::DOWN);
        break;
      case State::DOWN:
        UpdateCutting(dt);
        break;
      case State::MOVE:
        UpdateGlide(dt);
        break;
      case State::BACK:
        ticker += dt;
        if (ticker <= BACK_TIMER) {
          LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactLight);
          if (Shape* s = CurrentShape()) s->Move(-drawSpeed * dt);
          FollowShape();
        }
        if (ticker > DELAY_TIMER) {
          canDraw = true;
          SetState(isPressing ? State::DOWN : State::UP);
        }
        break;
      case State::END:
        if (!p || p->IsUp()) SetState(State::OUTRO);
        break;
      case State::OUTRO:
        if (platform::Timeline* t = OutroSequence(); !t || !t->isPlaying()) OnOutroDone();
        break;
      default:
        UpdateOtherState(dt);
        break;
    }
  }

 protected:
  // ---- what a kind adds
  virtual platform::Timeline* OutroSequence() = 0;
  virtual void OnOutroDone() { this->SetWin(); }
  virtual void OnEnterState(State) {}
  virtual void UpdateOtherState(float) {}

  using Paths::FollowShape;

 private:
  void UpdateCutting(float dt) {
    if (!isPressing) {
      SetState(State::UP);
      return;
    }
    Pencil* p = pencil.get();
    if (p && !p->LowerForPress()) return;
    PlayCuttingSound();
    LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactLight);
    Shape* s = CurrentShape();
    if (!s) return;
    s->Move(drawSpeed * dt);
    FollowShape();
    if (s->HasFinished()) SetState(shapeId + 1 >= numShapes ? State::END : State::MOVE);
  }

  void UpdateGlide(float dt) {
    // The glide starts only once the pencil has risen.
    if (!this->GlideStep(dt)) pencil->MoveUp();
  }

  void PlayCuttingSound() {
    platform::AudioSource* a = ambDrawing.get();
    if (!a) {
      if (started_) return;  // the sound system had no source to give
      started_ = true;
      if (auto* sounds = LumaFox::SoundSystem::Instance()) ambDrawing = sounds->PlayAmbience(LumaFox::ExSoundIDs::AMB_DRAWING);
      return;
    }
    if (a->isPlaying()) return;
    if (a->isPaused())
      a->UnPause();
    else
      a->Play();
  }

  bool started_ = false;
};

}  // namespace DrawPath
