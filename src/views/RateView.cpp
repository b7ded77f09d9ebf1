/*
 * Registers the view and its button handler by name; the handler only opens the store page.
 */
#include "views/RateView.h"

#include "platform/core/Registry.h"
#include "views/StoreLink.h"

namespace {
const auto kRegisterRateView =
    platform::Register<RateView>("RateView").Method("OnRatingButtonPressed", &RateView::OnRatingButtonPressed);
}  // namespace

void RateView::OnRatingButtonPressed() { OpenStorePage(); }
