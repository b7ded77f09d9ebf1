/*
 * Runs a pooled figure through a timed show, dissolve and finish. BeginGame rewinds state, timer
 * and materials, and UpdateGame then advances ticker. The last change goes through SetState, which
 * raises subCharDisableEvent once per cycle because a repeated state is ignored.
 */
#include "games/pullthepin/badboys/SubChar.h"

#include "games/pullthepin/badboys/Dissolve.h"
#include "platform/core/Registry.h"

namespace PullThePinGame {

void SubChar::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("display", display)("meshRenderer", meshRenderer)("dissolveTexture", dissolveTexture)("emoji", emoji);
}

void SubChar::BeginGame() {
  GameItem::BeginGame();
  state = STATE::DISPLAY;
  ticker = 0.0f;
  Initialize();
}

// A figure back from its pool is whole again.
void SubChar::Initialize() { SetUpDissolve(materials, meshRenderer.get(), dissolveTexture.get()); }

void SubChar::SetState(STATE s) {
  if (s == state) return;
  state = s;
  switch (s) {
    case STATE::DISPLAY:
    case STATE::DISSOLVE:
      ticker = 0.0f;
      break;
    case STATE::DISABLE:
      if (subCharDisableEvent) subCharDisableEvent(gameObject());
      break;
  }
}

void SubChar::SetDissolveAmount(float amount) { PullThePinGame::SetDissolveAmount(materials, amount); }

void SubChar::UpdateGame(float dt) {
  switch (state) {
    case STATE::DISPLAY:
      if (ticker < DISPLAY_TIMER) {
        ticker += dt;
        if (ticker >= DISPLAY_TIMER) {
          state = STATE::DISSOLVE;
          // Time past the limit is dropped, so the dissolve starts from 0.
          ticker = 0.0f;
        }
      }
      break;
    case STATE::DISSOLVE:
      if (ticker < DISSOLVE_TIMER) {
        ticker += dt;
        if (ticker >= DISSOLVE_TIMER) {
          ticker = DISSOLVE_TIMER;
          SetState(STATE::DISABLE);
        }
        // Maps 0 to 0.5 s onto 0 to 1: 0.25 s gives 0.5, and the clamp above makes the last amount
        // exactly 1.
        SetDissolveAmount(2.0f * ticker);
      }
      break;
    case STATE::DISABLE:
      break;
  }
}

static auto reg = platform::Register<SubChar>("PullThePinGame.SubChar");

}  // namespace PullThePinGame
