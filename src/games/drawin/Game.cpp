/*
 * Grows a line while a finger is held, then folds it round a closed outline and compares its
 * length with the perimeter. ItemPoints supplies the corners and the perimeter; Game keeps the
 * folded line in positions, where lastIndex marks both the moving end and the corner it is heading
 * for. UpdateGame does the work spread over frames, while SetState runs the entry steps, which may
 * chain several states in one call. The result rests on percentage, fixed at release before the
 * folding adds points.
 */
#include "games/drawin/Game.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/InputWrapper.h"
#include "foundation/Logger.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"

namespace DrawInGame {

using platform::Vector3;

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr const char* SHOW_STATE = "show";

// The unsigned angle between two directions in the x-y plane, in degrees.
float AngleBetween(Vector3 a, Vector3 b) {
  const float la = a.magnitude(), lb = b.magnitude();
  // A zero-length direction has no angle; returning 0 also avoids dividing by zero.
  if (la <= 0 || lb <= 0) return 0;
  // Rounding can push the cosine just past 1, for which acos would give NaN.
  const float c = std::clamp(Vector3::Dot(a, b) / (la * lb), -1.0f, 1.0f);
  return std::acos(c) / kDegToRad;
}

// Turns v about the z axis: counter-clockwise (x towards y) for positive degrees.
Vector3 TurnAboutZ(Vector3 v, float degrees) {
  const float r = degrees * kDegToRad;
  const float c = std::cos(r), s = std::sin(r);
  return Vector3(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

}  // namespace

// ---------------------------------------------------------------- outline

void ItemPoints::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("pointRoot", pointRoot);
}

void ItemPoints::Awake() { ReadCorners(); }

void ItemPoints::BeginGame() {
  GameItem::BeginGame();
  // An outline put together after its creation (tools, tests) reads its corners now.
  if (points.empty()) ReadCorners();
}

// Rebuilds the list and the perimeter from scratch. A unit square's four children give five points
// and a maxDistance of 4; a missing or childless root leaves the list empty and the perimeter 0.
void ItemPoints::ReadCorners() {
  points.clear();
  maxDistance = 0;
  platform::Transform* root = pointRoot.get();
  if (!root || root->childCount() == 0) return;
  for (int i = 0; i < root->childCount(); ++i) points.push_back(root->GetChild(i)->position());
  points.push_back(points.front());
  for (size_t i = 1; i < points.size(); ++i) maxDistance += (points[i] - points[i - 1]).magnitude();
}

// An index out of range gives the zero vector instead of reading past the list.
Vector3 ItemPoints::Item(int index) const {
  if (index < 0 || index >= Length()) return Vector3::zero();
  return points[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------- game

void Game::Fields(platform::FieldVisitor& v) {
  Base::Fields(v);
  v("lineRenderer", lineRenderer)("previewLineRenderer", previewLineRenderer)("animator", animator);
  v("rotateSteps", rotateSteps)("itemPoints", itemPoints)("lineGenerateSpeed", lineGenerateSpeed);
  v("WinPercentage", WinPercentage);
}

void Game::Awake() {
  Base::Awake();
  if (platform::LineRenderer* preview = previewLineRenderer.get()) {
    dashedLineMaterial = preview->material();
    // Scales the win share by the texture's tiling: with a tiling of 20 and a share of 0.8 the
    // shader gets 16.
    if (platform::Material* m = dashedLineMaterial.get())
      m->SetFloat("_Percentage", m->GetTextureScale("_MainTex").x * WinPercentage);
  }
}

void Game::BeginGame(bool isRefresh) {
  Base::BeginGame(isRefresh);
  state = STATE::IDLE;
  if (ItemPoints* outline = itemPoints.get(); outline && previewLineRenderer)
    previewLineRenderer->SetPositions(outline->points);
}

float Game::LineLength() const {
  float total = 0;
  for (size_t i = 1; i < positions.size(); ++i) total += (positions[i] - positions[i - 1]).magnitude();
  return total;
}

void Game::UpdateLine() {
  if (platform::LineRenderer* line = lineRenderer.get()) line->SetPositions(positions);
}

void Game::UpdateGame(float dt) {
  Base::UpdateGame(dt);
  // Scrolls one texture repeat per second; fmod keeps the offset between -1 and 0 however long the
  // game runs.
  if (platform::Material* m = dashedLineMaterial.get())
    m->SetTextureOffset("_MainTex", platform::Vector2(-std::fmod(platform::Time::time(), 1.0f), 0.0f));
  ItemPoints* outline = itemPoints.get();
  switch (state) {
    case STATE::IDLE:
      // A touch that lands on a button (home, skip, replay) is not the attempt.
      if (outline && outline->Length() > 0 && LumaFox::InputWrapper::GetTouchDown(0) &&
          !LumaFox::InputWrapper::IsPointerOverGameObject(0)) {
        // Two equal points: the first stays on the corner, the second, at lastIndex 1, grows away
        // from it.
        positions.assign(2, outline->Item(0));
        lastIndex = 1;
        UpdateLine();
        SetState(STATE::GENERATE_LINE);
      }
      break;
    case STATE::GENERATE_LINE:
      if (LumaFox::InputWrapper::IsTouchOnScreen(0)) {
        // The growth is per update and not scaled by dt: at 0.1, thirty updates make 3 units.
        positions[static_cast<size_t>(lastIndex)] += Vector3::up() * lineGenerateSpeed;
        UpdateLine();
      } else {
        // The guess is the whole line as it was let go, before any swing.
        percentage = outline && outline->maxDistance > 0 ? LineLength() / outline->maxDistance : 0;
        SetState(STATE::ROTATE_LINE);
      }
      break;
    case STATE::ROTATE_LINE: Rotate(dt); break;
    case STATE::RESULT: WaitForShow(dt); break;
    case STATE::FILL_POINT: break;
  }
}

// Swings the last segment about the corner before it; earlier segments already lie on their edges.
// The final step is cut to land exactly on diffAngle: with dt 0.1 the step is 20 degrees, so from
// 80 towards 90 it shrinks to 10.
void Game::Rotate(float dt) {
  if (angle >= diffAngle) return;
  float step = ROTATE_SPEED * dt;
  angle += step;
  if (angle > diffAngle) {
    step -= angle - diffAngle;
    angle = diffAngle;
  }
  const size_t end = static_cast<size_t>(lastIndex);
  const Vector3 pivot = positions[end - 1];
  positions[end] = pivot + TurnAboutZ(positions[end] - pivot, isClockWise ? -step : step);
  UpdateLine();
  if (angle >= diffAngle) SetState(STATE::FILL_POINT);
}

// EnterState receives next by reference and overwrites it to ask for a follow-up; the loop ends
// when an entry leaves it unchanged. Asking for the current state does nothing, and the guard
// bounds the chain.
void Game::SetState(STATE next) {
  // Each entry may ask for the next state at once.
  for (int guard = 0; next != state && guard < 1000; ++guard) {
    state = next;
    EnterState(state, next);
  }
}

void Game::EnterState(STATE s, STATE& request) {
  ItemPoints* outline = itemPoints.get();
  const int count = outline ? outline->Length() : 0;
  const size_t end = static_cast<size_t>(lastIndex);
  switch (s) {
    case STATE::ROTATE_LINE: {
      // Without an outline, or with no edge left to lie on, there is nothing to turn towards.
      if (lastIndex >= count || end >= positions.size()) {
        request = STATE::RESULT;
        return;
      }
      const Vector3 segment = positions[end] - positions[end - 1];
      const Vector3 edge = outline->Item(lastIndex) - outline->Item(lastIndex - 1);
      diffAngle = AngleBetween(segment, edge);
      angle = 0;
      // The sign of the cross product gives the shorter way round: from up (0, 1) to right (1, 0)
      // it is -1, so clockwise.
      isClockWise = segment.x * edge.y - segment.y * edge.x < 0;
      // Rotate returns at once when no angle is left and would never ask for the next state, so an
      // aligned segment skips it.
      if (diffAngle <= 0) request = STATE::FILL_POINT;
      return;
    }
    case STATE::FILL_POINT: {
      const Vector3 segment = positions[end] - positions[end - 1];
      const float d = segment.magnitude();
      const Vector3 corner = outline ? outline->Item(lastIndex) : positions[end];
      const float e = outline ? (corner - outline->Item(lastIndex - 1)).magnitude() : 0;
      // Past this test d is greater than e and so above 0, which makes the division by d below
      // valid.
      if (d - e <= 0) {
        request = STATE::RESULT;  // the line ends on this edge
        return;
      }
      // The surplus keeps the current direction until ROTATE_LINE turns it. On a unit square a
      // line of 3.5 carries over 2.5, 1.5 and 0.5, and ends on the fourth edge.
      const Vector3 overflow = segment * ((d - e) / d);
      positions[end] = corner;
      positions.push_back(corner + overflow);
      UpdateLine();
      lastIndex += 1;
      // Equality means the last edge is filled: a line of 4.2 round a perimeter of 4 stops here
      // with 0.2 sticking out past the first corner.
      request = lastIndex == count ? STATE::RESULT : STATE::ROTATE_LINE;
      return;
    }
    case STATE::RESULT:
      // With the default share of 0.8, a line of 3.5 on a perimeter of 4 gives 0.875 and wins; 4.2
      // gives 1.05 and loses.
      isWin = percentage >= WinPercentage && percentage <= 1.0f;
      LumaFox::Logger::Info("Outline covered " + std::to_string(percentage * 100.0f) + "%: " + (isWin ? "hit" : "miss"));
      resultTicker_ = 0;
      showSeen_ = false;
      if (!isWin) {
        SetLose();
        return;
      }
      if (platform::Animator* a = animator.get()) a->SetTrigger("show");
      if (LumaFox::SoundSystem* sound = LumaFox::SoundSystem::Instance())
        sound->PlayRandomSFX(LumaFox::ExSoundIDs::SFX_COLLECT_ITEM_1, LumaFox::ExSoundIDs::SFX_COLLECT_ITEM_4);
      LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::Selection);
      return;
    case STATE::IDLE:
    case STATE::GENERATE_LINE: return;
  }
}

// The level is won once the "show" clip has played through.
void Game::WaitForShow(float dt) {
  // A loss was settled on entry, and HasEnd stops further calls once the level is over.
  if (!isWin || HasEnd()) return;
  resultTicker_ += dt;
  platform::Animator* a = animator.get();
  // No animator that can play: the win comes after WIN_DELAY alone.
  if (!a || !a->runtimeAnimatorController() || !a->isActiveAndEnabled()) {
    if (resultTicker_ >= WIN_DELAY) SetWin();
    return;
  }
  const platform::AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
  const bool inShow = info.IsName(SHOW_STATE) || info.IsName("Show");
  if (inShow) showSeen_ = true;
  // Either a clip that does not loop has reached its end, or the animator has moved on from a
  // "show" seen earlier. A looping clip ends only the second way.
  if ((inShow && !info.loop && info.normalizedTime >= 1.0f) || (showSeen_ && !inShow)) {
    SetWin();
  } else if (!showSeen_ && resultTicker_ >= SHOW_TIMEOUT) {
    // The time counts from the hit, and the limit no longer applies once "show" has been seen.
    LumaFox::Logger::Error(std::string("The level's animator never played \"show\": the level ends without it"));
    SetWin();
  }
}

static auto registerGame = platform::Register<Game>("DrawInGame.Game");
static auto registerItem = platform::Register<GameItem>("DrawInGame.GameItem");
static auto registerItemPoints = platform::Register<ItemPoints>("DrawInGame.ItemPoints");

}  // namespace DrawInGame
