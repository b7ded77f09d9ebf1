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

#include "minigame/Game.h"
#include "minigame/helpers/HandTutorialPath.h"
#include "platform/anim/Timeline.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/math/Math.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"

namespace DrawPath {

template <class P, class C, class State, class Shape, class Pencil, class Obstacle, class Camera>
class CutGame : public BaseGame::Game<P, C> {
 public:
  static constexpr float BACK_TIMER = 0.2f;
  static constexpr float DELAY_TIMER = 0.5f;

  // ---- authored
  platform::Ref<HandTutorialPath> tutorialPath;
  platform::Ref<Camera> gameCamera;
  std::vector<platform::Ref<Shape>> shapes;
  platform::Ref<Pencil> pencil;
  std::vector<platform::Ref<Obstacle>> badBoys;
  float drawSpeed = 1;
  float moveSpeed = 2;
  platform::Ref<platform::Timeline> introSequence;

  // ---- run state
  State state = State::INTRO;
  int numShapes = 0, shapeId = 0;
  bool isPressing = false;
  platform::Vector3 targetPosition, targetUp, targetForward;
  platform::Vector3 curPosition, curUp, curForward;
  float moveTime = 0, moveTimer = 0;
  platform::Ref<platform::AudioSource> ambDrawing;
  float ticker = 0;
  bool canDraw = true;

  void Fields(platform::FieldVisitor& v) override {
    BaseGame::Game<P, C>::Fields(v);
    v("tutorialPath", tutorialPath)("gameCamera", gameCamera)("shapes", shapes)("pencil", pencil)("badBoys", badBoys)(
        "drawSpeed", drawSpeed)("moveSpeed", moveSpeed)("introSequence", introSequence);
  }

  void BeginGame(bool isRefresh) override {
    BaseGame::Game<P, C>::BeginGame(isRefresh);
    isPressing = false;
    ticker = 0;
    canDraw = true;
    std::erase_if(shapes, [](const platform::Ref<Shape>& s) { return !s; });
    numShapes = static_cast<int>(shapes.size());
    shapeId = 0;
    state = State::INTRO;
    if (numShapes == 0) {
      platform::Log::Error("Level data is faulty: the level has no paths to cut", this);
      return;
    }
    if (!pencil) platform::Log::Error("Level data is faulty: the level has no pencil", this);
    Shape* first = shapes[0].get();
    curPosition = first->GetCurrentPosition();
    curUp = first->GetCurrentUp();
    curForward = first->GetCurrentForward();
  }

  Shape* CurrentShape() const {
    return shapeId >= 0 && shapeId < numShapes ? shapes[static_cast<size_t>(shapeId)].get() : nullptr;
  }

  float GetCameraDistance(platform::Vector3 point) const {
    return gameCamera ? gameCamera->GetCameraDistance(point) : 0.0f;
  }

  // Touches: only the first finger (or the mouse) counts; drags are not used.
  void ProcessPointerDown(platform::PointerEventData* data) override {
    if (!data || data->pointerId > 0) return;
    isPressing = true;
    if (HandTutorialPath* hand = tutorialPath.get()) hand->Dismiss();
  }
  void ProcessPointerUp(platform::PointerEventData* data) override {
    if (!data || data->pointerId > 0) return;
    isPressing = false;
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
      case State::MOVE: {
        shapeId += 1;
        Shape* s = CurrentShape();
        if (!s) break;
        targetPosition = s->GetCurrentPosition();
        targetUp = s->GetCurrentUp();
        targetForward = s->GetCurrentForward();
        moveTimer = 0;
        moveTime = moveSpeed > 0 ? platform::Vector3::Distance(curPosition, targetPosition) / moveSpeed : 0;
        break;
      }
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
    BaseGame::Game<P, C>::UpdateGame(dt);
    if (numShapes == 0) return;  // a faulty level: nothing to cut
    Pencil* p = pencil.get();
    switch (state) {
      case State::INTRO:
        if (introSequence && introSequence->isPlaying()) break;
        if (p) {
          p->SetActive(true);
          p->Setup(curPosition, curForward, curUp);
        }
        if (HandTutorialPath* hand = tutorialPath.get()) hand->TriggerTutorial();
        SetState(State::UP);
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

  // The pencil sits on the current shape's current point.
  void FollowShape() {
    Shape* s = CurrentShape();
    if (!s) return;
    curPosition = s->GetCurrentPosition();
    curUp = s->GetCurrentUp();
    curForward = s->GetCurrentForward();
    if (Pencil* p = pencil.get()) p->SetTransform(curPosition, curForward, curUp);
  }

 private:
  void UpdateCutting(float dt) {
    if (!isPressing) {
      SetState(State::UP);
      return;
    }
    Pencil* p = pencil.get();
    if (p && !p->IsDown()) return;
    PlayCuttingSound();
    LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactLight);
    Shape* s = CurrentShape();
    if (!s) return;
    s->Move(drawSpeed * dt);
    FollowShape();
    if (s->HasFinished()) SetState(shapeId + 1 >= numShapes ? State::END : State::MOVE);
  }

  void UpdateGlide(float dt) {
    Pencil* p = pencil.get();
    if (!p || p->IsUp()) {
      moveTimer += dt;
      if (moveTime <= moveTimer) {
        curPosition = targetPosition;
        curUp = targetUp;
        curForward = targetForward;
        if (p) p->SetTransform(curPosition, curForward, curUp);
        SetState(State::UP);
      } else if (p) {
        const float t = moveTimer / moveTime;
        p->SetTransform(platform::Vector3::Lerp(curPosition, targetPosition, t),
                        platform::Vector3::Slerp(curForward, targetForward, t).normalized(),
                        platform::Vector3::Slerp(curUp, targetUp, t).normalized());
      }
    } else {
      // The glide starts only once the pencil has risen.
      p->MoveUp();
    }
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
