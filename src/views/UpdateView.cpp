#include "views/UpdateView.h"

#include "platform/core/Registry.h"
#include "views/StoreLink.h"

namespace {
const auto kRegisterUpdateView =
    platform::Register<UpdateView>("UpdateView").Method("OnUpdateButtonPressed", &UpdateView::OnUpdateButtonPressed);
}  // namespace

void UpdateView::OnUpdateButtonPressed() { OpenStorePage(); }
