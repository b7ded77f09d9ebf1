/*
 * Plays a campaign's sprite sheet on a tile by moving a one-cell window over the texture.
 * SetContent takes the texture, name and grid from CrossPromo and resets the animation, Update
 * advances the frame by elapsed time, and DrawFrame turns the frame number into a scale and
 * offset. Hide ends this by clearing hasContent_, which stops both Update and taps. The texture
 * belongs to CrossPromo and may vanish at any frame; only the material made in Awake is destroyed
 * here.
 */
#include "online/crosspromo/CrossPromoButton.h"

#include <algorithm>
#include <cmath>

#include "online/ads/NativeAdPanel.h"
#include "online/crosspromo/CrossPromo.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/core/Time.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace LumaFox {

namespace {
const auto kRegisterCrossPromoButton = platform::Register<CrossPromoButton>("LumaFox.CrossPromoButton")
                                           .Method("OnButtonPressed", &CrossPromoButton::OnButtonPressed);

void SetActive(const platform::Ref<platform::GameObject>& object, bool active) {
  if (object) object->SetActive(active);
}
}  // namespace

void CrossPromoButton::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("GameName", GameName)("image", image)("animator", animator)("normalPanel", normalPanel)(
      "nativeAdPanel", nativeAdPanel)("replacementObject", replacementObject);
}

// Each tile animates its own cells, so it draws through its own material.
void CrossPromoButton::Awake() {
  if (!image || !image->material()) return;
  if (platform::Material* own = platform::Material::Create(image->material())) {
    ownMaterial_ = own;
    image->SetMaterial(own);
  }
}

void CrossPromoButton::OnDestroy() {
  // Only the material made in Awake is destroyed; the one it was made from may be in use by other
  // tiles.
  if (ownMaterial_) platform::Destroy(ownMaterial_.get());
}

void CrossPromoButton::SetContent(int index) {
  // Activated before anything else, because the animator check at the end fails while the object
  // is inactive.
  gameObject()->SetActive(true);
  SetActive(normalPanel, true);
  SetActive(replacementObject, false);
  if (nativeAdPanel) nativeAdPanel->gameObject()->SetActive(false);

  index_ = index;
  CrossPromo* promo = CrossPromo::Instance();
  platform::Texture2D* texture = promo ? promo->GetTexture(index) : nullptr;
  shownTexture_ = texture;
  if (image) {
    image->SetTexture(texture);
    image->SetEnabled(texture != nullptr);
  }
  if (GameName) GameName->SetText(promo ? promo->GetGameName(index) : std::string());

  const platform::Vector2 grid = promo ? promo->GetGridSize(index) : platform::Vector2(0, 0);
  // A sheet smaller than one cell still shows, as a single frame.
  crossPromoRow_ = std::max(1, static_cast<int>(std::lround(grid.y)));
  // Rounding absorbs sheets that are not an exact multiple of the cell: 1000 pixels at 256 per
  // cell is about 3.9 and counts as 4 columns. The minimum of 1 also keeps the divisions here and
  // in DrawFrame valid.
  crossPromoCol_ = std::max(1, static_cast<int>(std::lround(grid.x)));
  crossPromoScale_ = platform::Vector2(1.0f / static_cast<float>(crossPromoCol_), 1.0f / static_cast<float>(crossPromoRow_));

  crossPromoFrame_ = 0;
  crossPromoTime_ = 0;
  hasContent_ = true;
  DrawFrame();
  if (animator && animator->isActiveAndEnabled()) animator->SetTrigger("show");
}

void CrossPromoButton::Hide() {
  // Triggered before deactivation, since afterwards isActiveAndEnabled would be false and the
  // trigger would be skipped.
  if (animator && animator->isActiveAndEnabled()) animator->SetTrigger("hide");
  gameObject()->SetActive(false);
  SetActive(replacementObject, true);
  hasContent_ = false;
  shownTexture_ = nullptr;
  if (image) image->SetTexture(nullptr);
}

void CrossPromoButton::OnButtonPressed() {
  if (!hasContent_ || index_ == NATIVE_AD_INDEX) return;
  if (CrossPromo* promo = CrossPromo::Instance()) promo->OnCrossPromoTap(index_);
}

void CrossPromoButton::Update() {
  if (!hasContent_ || index_ == NATIVE_AD_INDEX) return;
  // The rotation may free the sheet while this tile still shows it: draw
  // nothing rather than a blank square.
  if (!shownTexture_) {
    if (image && image->enabled()) image->SetEnabled(false);
    return;
  }
  const int frames = crossPromoRow_ * crossPromoCol_;
  const int before = crossPromoFrame_;
  crossPromoTime_ += platform::Time::deltaTime();
  // Leftover time is carried over, so the speed does not depend on the frame rate: a step of 0.12
  // seconds from zero advances two cells and keeps about 0.02.
  while (crossPromoTime_ > CROSS_PROMO_FRAME_TIME) {
    crossPromoTime_ -= CROSS_PROMO_FRAME_TIME;
    ++crossPromoFrame_;
  }
  if (frames > 0) crossPromoFrame_ %= frames;
  // Redraws only on a change. A sheet with one cell wraps back to frame 0 each time and is never
  // redrawn.
  if (crossPromoFrame_ != before) DrawFrame();
}

// The cell of the current frame, counted left to right from the top row
// (texture rows run bottom-up).
void CrossPromoButton::DrawFrame() {
  const int column = crossPromoFrame_ % crossPromoCol_;
  // With 8 columns and 4 rows, frame 10 is column 2 of the second row from the top, which is row 4
  // - 1 - 1 = 2 from the bottom; the offset becomes 0.25 and 0.5. SetContent must have run first,
  // as the column count starts at 0.
  const int row = crossPromoRow_ - 1 - crossPromoFrame_ / crossPromoCol_;
  textureST_ = platform::Vector4(crossPromoScale_.x, crossPromoScale_.y, crossPromoScale_.x * static_cast<float>(column),
                                 crossPromoScale_.y * static_cast<float>(row));
  if (ownMaterial_) ownMaterial_->SetVector(TEXTURE_ST, textureST_);
  // The vector holds scale then offset, while the rectangle takes offset then size, hence the
  // swapped order.
  if (image) image->SetUVRect(platform::Rect(textureST_.z, textureST_.w, textureST_.x, textureST_.y));
}

}  // namespace LumaFox
