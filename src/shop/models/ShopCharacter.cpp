/*
 * Moves a shop character toward a target spot, turns it, and runs its speech bubble, giggle and
 * cheer. Init places it at once, whereas SetTarget only stores a goal that Update approaches frame
 * by frame. The animator's walk flag doubles as the memory of last frame's state, so bubble and
 * giggle react only when walking starts or stops. `shouldShowDialog` holds the wish for a bubble,
 * and the bubble animator's flag holds whether it is open now.
 */
#include "shop/models/ShopCharacter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/GameApplication.h"
#include "foundation/events/EventListener.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "shop/models/Hat.h"
#include "ui/localization/LevelTexts.h"
#include "ui/localization/Localization.h"

namespace {

// Distances up to this count as arrived, which absorbs rounding in the position.
constexpr float kWalkEpsilon = 0.00001f;

// Heading in degrees about the vertical axis: +z gives 0, +x gives 90 and -x gives -90.
float Yaw(const platform::Vector3& d) { return std::atan2(d.x, d.z) * platform::Mathf::Rad2Deg; }

// Replaces the whole local rotation, so any pitch or roll on the transform is lost.
void SetYaw(platform::Transform* t, float yaw) {
  if (t) t->SetLocalRotation(platform::Quaternion::Euler(0.0f, yaw, 0.0f));
}

}  // namespace

void ShopCharacter::Awake() {
  cachedTransform = transform();
  // Until Init or SetTarget says otherwise, a placed character stands where it was put.
  pos = targetPos = transform()->position();
  if (platform::Animator* a = animator.get()) display = a->transform();
  // Holds the mesh renderers found at this moment; a hat model instantiated later isn't among them
  // and gets its layer through Hat.
  renderers.clear();
  for (platform::MeshRenderer* r : GetComponentsInChildren<platform::MeshRenderer>(true)) renderers.emplace_back(r);
  if (LumaFox::EventListener* listener = LumaFox::EventListener::Instance()) {
    // The callback captures `this`, so the token is kept for OnDestroy to remove it before the
    // object is gone.
    languageToken_ = listener->LanguageChangedEvents += [this] { UpdateTextOnly(); };
    subscribed_ = true;
  }
}

void ShopCharacter::OnDestroy() {
  StopAllCoroutines();
  if (!subscribed_) return;
  if (LumaFox::EventListener* listener = LumaFox::EventListener::Instance())
    listener->LanguageChangedEvents -= languageToken_;
  subscribed_ = false;
}

void ShopCharacter::Init(const platform::Vector3& position, float startAngle) {
  pos = targetPos = position;
  // All three angles start equal, so Update has no turn left to make; the bubble faces the
  // opposite way, 210 for a start angle of 30.
  angle = lookAtAngle = targetAngle = startAngle;
  dialogAngle = startAngle + 180.0f;
  transform()->SetPosition(position);
  SetYaw(display.get(), angle);
  SetYaw(dialogTransform.get(), dialogAngle);
}

// Nothing moves here: the next Update starts the walk, and `lookAt` becomes the heading once the
// character has arrived.
void ShopCharacter::SetTarget(const platform::Vector3& position, float lookAt) {
  targetPos = position;
  lookAtAngle = lookAt;
}

bool ShopCharacter::IsWalking() const { return platform::Vector3::Distance(pos, targetPos) > kWalkEpsilon; }

void ShopCharacter::Destroy() { platform::Destroy(gameObject()); }

// ---------------------------------------------------------------- speech bubble

bool ShopCharacter::DialogShown() const {
  platform::Animator* a = dialogAnimator.get();
  return a && a->GetBool(SHOW_FLAG);
}

void ShopCharacter::SetDialogShown(bool shown) {
  if (platform::Animator* a = dialogAnimator.get()) a->SetBool(SHOW_FLAG, shown);
}

// Records the wish even while walking; Update opens the bubble on arrival.
void ShopCharacter::ShowDialog() {
  if (shouldShowDialog) return;
  shouldShowDialog = true;
  // A walking character shows it when it stops.
  if (!IsWalking() && !DialogShown()) SetDialogShown(true);
}

void ShopCharacter::HideDialog() {
  if (!shouldShowDialog) return;
  shouldShowDialog = false;
  if (DialogShown()) SetDialogShown(false);
}

// The text id comes from the last level's name, so a language change fetches the same line again
// without opening the bubble.
void ShopCharacter::UpdateTextOnly() {
  const std::string id = LumaFox::LevelTexts::EndTextId(GameApplication::Instance()->GetLastLevelName());
  platform::Log::Error("=====Load text: " + id);
  if (platform::Text* text = endContent.get()) text->SetText(LumaFox::Localization::GetTextWithID(id));
}

void ShopCharacter::UpdateText() {
  UpdateTextOnly();
  ShowDialog();
}

void ShopCharacter::SetEndText(const std::string& value) {
  if (platform::Text* text = endContent.get()) text->SetText(value);
}

// ---------------------------------------------------------------- walking and turning

void ShopCharacter::Update() {
  const float dt = platform::Time::deltaTime();
  // Taken before the step, while the difference still gives the direction of travel.
  const platform::Vector3 direction = targetPos - pos;
  // MoveTowards stops at the target instead of overshooting, so the walk test below can turn
  // false.
  pos = platform::Vector3::MoveTowards(pos, targetPos, speed * dt);
  const bool walking = IsWalking();

  platform::Animator* a = animator.get();
  const bool wasWalking = a && a->GetBool(WALK_FLAG);
  // While walking the character faces its path; from the arrival frame on it turns to
  // `lookAtAngle`.
  float heading = walking ? Yaw(direction) : lookAtAngle;
  // True only in the frame where walking starts or stops, so the triggers and bubble changes below
  // fire once per walk.
  if (a && walking != wasWalking) {
    if (walking) {
      // Setting off ends a running giggle and closes the bubble, but `shouldShowDialog` stays set,
      // so the bubble reopens on arrival.
      ClearGiggle();
      if (DialogShown()) SetDialogShown(false);
    } else if (shouldShowDialog && !DialogShown()) {
      SetDialogShown(true);
    }
    a->SetBool(WALK_FLAG, walking);
    if (!walking) a->SetTrigger("idle");
  }
  targetAngle = heading;
  // Turns the shorter way, at most `rotateSpeed * dt` degrees: a speed of 360 and a 0.02 s frame
  // allow 7.2.
  angle = platform::Mathf::MoveTowardsAngle(angle, targetAngle, rotateSpeed * dt);
  // The bubble swings round slowly, a degree a frame, whatever the frame rate.
  dialogAngle = platform::Mathf::MoveTowardsAngle(dialogAngle, lookAtAngle + 180.0f, 1.0f);

  transform()->SetPosition(pos);
  // Only the display child and the bubble are turned; the root just moves, so the two yaws stay
  // independent.
  SetYaw(display.get(), angle);
  SetYaw(dialogTransform.get(), dialogAngle);
}

// ---------------------------------------------------------------- cheer and giggle

void ShopCharacter::TriggerGiggle() {
  if (IsWalking()) return;
  // A second tap restarts the giggle, so two routines never drive the layer weight at once.
  if (giggleCoroutine.IsRunning()) StopCoroutine(giggleCoroutine);
  giggleCoroutine = StartCoroutine(GiggleRoutine());
}

platform::Routine ShopCharacter::GiggleRoutine() {
  platform::Animator* a = animator.get();
  if (a) {
    a->SetTrigger("giggle");
    // The giggle plays on its own animator layer, raised to full weight here and faded out below.
    a->SetLayerWeight(GIGGLE_LAYER, 1.0f);
  }
  ticker = 0.0f;
  while (ticker < ANIM_TIMER) {
    co_await platform::NextFrame{};
    ticker += platform::Time::deltaTime();
  }
  // The ticker now counts down, and the weight is twice the seconds left: 0.25 s gives 0.5. The
  // max() keeps the last step, where the ticker may drop below zero, from giving a negative
  // weight.
  ticker = BLEND_TIMER;
  while (ticker > 0.0f) {
    co_await platform::NextFrame{};
    ticker -= platform::Time::deltaTime();
    // Looked up again after each wait, because the animator may have gone in the meantime.
    if (platform::Animator* live = animator.get()) live->SetLayerWeight(GIGGLE_LAYER, std::max(ticker * 2.0f, 0.0f));
  }
  if (platform::Animator* live = animator.get()) live->SetLayerWeight(GIGGLE_LAYER, 0.0f);
  giggleCoroutine = {};
}

// Stopping the routine skips its fade, so the layer weight has to be reset here. The layer count
// is checked first for animators that have no giggle layer.
void ShopCharacter::ClearGiggle() {
  if (giggleCoroutine.IsRunning()) StopCoroutine(giggleCoroutine);
  giggleCoroutine = {};
  platform::Animator* a = animator.get();
  if (a && a->layerCount() > GIGGLE_LAYER && a->GetLayerWeight(GIGGLE_LAYER) > 0.0f) a->SetLayerWeight(GIGGLE_LAYER, 0.0f);
}

// Ignored while walking, like the giggle, so the cheer doesn't interrupt the walk animation.
void ShopCharacter::TriggerCheer() {
  if (IsWalking()) return;
  StartCoroutine(CheerRoutine());
}

platform::Routine ShopCharacter::CheerRoutine() {
  if (platform::Animator* a = animator.get()) a->SetTrigger("cheer");
  ticker = 0.0f;
  while (ticker < ANIM_TIMER) {
    co_await platform::NextFrame{};
    ticker += platform::Time::deltaTime();
  }
  // The cheer has no layer to fade, so the idle trigger ends it after ANIM_TIMER seconds.
  if (platform::Animator* a = animator.get()) a->SetTrigger("idle");
}

void ShopCharacter::SetRenderersLayer(int layer) {
  // Layers run from 0 to 31, so the -1 of an unresolved layer is refused before it reaches a
  // renderer.
  if (layer < 0 || layer > 31) {
    platform::Log::Error("ShopCharacter " + itemName + ": no render layer " + std::to_string(layer), this);
    return;
  }
  for (auto& r : renderers)
    if (platform::Renderer* renderer = r.get()) renderer->gameObject()->layer = layer;
  // The hat may still be loading; its own routine waits a frame for the model.
  if (Hat* hat = GetComponentInChildren<Hat>(true)) hat->SetRenderersLayer(layer);
}

void ShopCharacter::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("rainbowFXColor", rainbowFXColor)("animator", animator)("dialogAnimator", dialogAnimator)("endContent", endContent);
  v("dialogTransform", dialogTransform)("targetPos", targetPos)("lookAtAngle", lookAtAngle)("speed", speed);
  v("rotateSpeed", rotateSpeed)("itemName", itemName)("shouldShowDialog", shouldShowDialog);
}

static auto registerShopCharacter = platform::Register<ShopCharacter>("ShopCharacter")
                                        .Method("TriggerGiggle", &ShopCharacter::TriggerGiggle)
                                        .Method("TriggerCheer", &ShopCharacter::TriggerCheer)
                                        .Method("ShowDialog", &ShopCharacter::ShowDialog)
                                        .Method("HideDialog", &ShopCharacter::HideDialog);
