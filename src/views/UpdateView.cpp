/*
 * Fills the cross-promotion tile when the update prompt loads and passes the button press to the
 * shared store link.
 */
#include "views/UpdateView.h"

#include "online/backend/GameInfo.h"
#include "online/crosspromo/CrossPromo.h"
#include "online/crosspromo/CrossPromoButton.h"
#include "platform/core/Registry.h"
#include "ui/views/UIManager.h"
#include "views/StoreLink.h"

namespace {
const auto kRegisterUpdateView =
    platform::Register<UpdateView>("UpdateView").Method("OnUpdateButtonPressed", &UpdateView::OnUpdateButtonPressed);
}  // namespace

void UpdateView::OnLoaded() {
  UIView::OnLoaded();
  auto* promo = LumaFox::CrossPromo::Instance();
  auto* ui = LumaFox::UIManager::Instance();
  // The overlay is checked once, at load; later changes to it do not update the tile. Without a
  // view manager the flag is false.
  if (promo && crossPromoButton) promo->UpdateButton(crossPromoButton.get(), ui && ui->IsLayerEmpty(LumaFox::UILayer::OVERLAY));
}

void UpdateView::OnUpdateButtonPressed() { OpenStorePage(); }

void UpdateView::Fields(platform::FieldVisitor& v) {
  UIView::Fields(v);
  v("gameInfo", gameInfo)("crossPromoButton", crossPromoButton);
}
