/*
 * Builds a snapping list of ages, follows the entry the user stops on, and hands the chosen age to
 * the application. OnLoaded fills the list and seeds `age`; after that PageChange keeps `age` in
 * step with the list, and OnAgreePressed stores whatever it holds at that moment. Two flags guard
 * the flow: `isActionPressed` lets one agreement through, and `isClosed` makes closing happen once
 * and ends the banner watch in LateUpdate.
 */
#include "views/AgeView.h"

#include <string>

#include "app/GameApplication.h"
#include "foundation/Logger.h"
#include "online/ads/MaxMediation.h"
#include "online/backend/TrackingManager.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/ScrollRect.h"
#include "ui/localization/Localization.h"
#include "ui/sound/SoundSystem.h"
#include "views/BuildLinks.h"

namespace {
const auto kRegisterAgeView = platform::Register<AgeView>("AgeView")
                                  .Method("PageChange", &AgeView::PageChange)
                                  .Method("OnAgreePressed", &AgeView::OnAgreePressed)
                                  .Method("OnShowLoading", &AgeView::OnShowLoading)
                                  .Method("OnPrivacyButtonPressed", &AgeView::OnPrivacyButtonPressed)
                                  .Method("OnTermsButtonPressed", &AgeView::OnTermsButtonPressed)
                                  .Method("OnOlderPressed", &AgeView::OnOlderPressed)
                                  .Method("OnYoungerPressed", &AgeView::OnYoungerPressed)
                                  .Method("AddButton", &AgeView::AddButton)
                                  .Method("RemoveButton", &AgeView::RemoveButton);
}  // namespace

void AgeView::OnLoaded() {
  // With an age already stored the view closes at once: the base OnLoaded does not run, no entries
  // are built and the banner is not hidden here.
  if (GameApplication::Instance()->HasAge()) {
    OnClose();
    return;
  }
  UIView::OnLoaded();
  isActionPressed = false;
  isClosed = false;
  if (VSS) {
    // Ages run downwards, so page i shows startAge - i: with 100, page 0 is 100 and page 99 is 1.
    for (int32_t shown = startAge; shown >= endAge; --shown) VSS->AddChild(MakeEntry(shown));
    // Half of startAge serves as both page index and age, which agree for an even startAge: page
    // 50 shows 100 - 50 = 50.
    const int opening = startAge / 2;
    VSS->startingScreen = opening;
    VSS->GoToScreen(opening, true);
    age = opening;
  }
  if (consentDesc) consentDesc->SetText(LumaFox::Localization::GetTextWithID("UI_AGE_CONSENT_TERM"));
  if (auto* mediation = LumaFox::MaxMediation::Instance()) mediation->HideBanner();
}

platform::GameObject* AgeView::MakeEntry(int32_t shownAge) {
  if (!AgeButton || !VSS || !VSS->scrollRect() || !VSS->scrollRect()->content) return nullptr;
  platform::GameObject* entry = platform::Instantiate(AgeButton.get(), VSS->scrollRect()->content.get(), false);
  entry->name = std::to_string(shownAge);
  if (auto* text = entry->GetComponentInChildren<platform::Text>(true)) text->SetText(std::to_string(shownAge));
  return entry;
}

void AgeView::PageChange(int page) {
  if (!VSS) return;
  auto pages = VSS->Pages();
  if (page < 0 || page >= static_cast<int>(pages.size())) return;
  // Reads the label rather than computing from the index, so the result does not depend on how the
  // pages are numbered. A missing text gives 0, and so does one that std::stoi rejects by
  // throwing.
  auto* text = pages[static_cast<size_t>(page)]->GetComponentInChildren<platform::Text>(true);
  try {
    age = text ? std::stoi(text->text()) : 0;
  } catch (const std::exception& e) {
    LumaFox::Logger::Error(std::string("The age entry is not a number: ") + e.what());
    age = 0;
  }
  platform::Log::Info("Age: " + std::to_string(age));
}

void AgeView::OnAgreePressed() {
  if (isActionPressed) return;
  isActionPressed = true;
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(LumaFox::ExSoundIDs::UI_ACCEPT);
  GameApplication::Instance()->SetAge(age);
  platform::Log::Info("Set Age: " + std::to_string(age));
  if (auto* tracking = LumaFox::SDK::TrackingManager::Instance()) tracking->SendEvent("selected_age", std::to_string(age));
  OnClose();
}

void AgeView::OnShowLoading(bool shown) {
  // Hiding the loading indicator re-arms the agree button; showing it changes nothing.
  if (!shown) isActionPressed = false;
}

void AgeView::OnPrivacyButtonPressed() {
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(LumaFox::ExSoundIDs::UI_ACCEPT);
  platform::Application::OpenURL(std::string(BuildLinks::PRIVACY_POLICY));
}

void AgeView::OnTermsButtonPressed() {
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(LumaFox::ExSoundIDs::UI_ACCEPT);
  platform::Application::OpenURL(std::string(BuildLinks::TERMS_OF_USE));
}

void AgeView::OnOlderPressed() {
  if (VSS) VSS->PreviousScreen();
}

void AgeView::OnYoungerPressed() {
  if (VSS) VSS->NextScreen();
}

void AgeView::AddButton() {
  if (!VSS) return;
  VSS->AddChild(MakeEntry(static_cast<int32_t>(VSS->pageCount())));
}

void AgeView::RemoveButton() {
  if (!VSS) return;
  // Stays null if the list hands nothing back, in which case there is nothing to switch off.
  platform::GameObject* removed = nullptr;
  VSS->RemoveChild(VSS->CurrentPage(), removed);
  if (removed) removed->SetActive(false);
}

void AgeView::OnClose() {
  // A repeated close would otherwise reach UIView::OnClose again.
  if (isClosed) return;
  isClosed = true;
  UIView::OnClose();
}

void AgeView::LateUpdate() {
  if (isClosed) return;
  if (auto* mediation = LumaFox::MaxMediation::Instance(); mediation && mediation->shouldShowBanner)
    mediation->HideBanner();
}

void AgeView::OnUnloaded() {
  UIView::OnUnloaded();
  // Counterpart of the hiding in OnLoaded and LateUpdate.
  if (auto* mediation = LumaFox::MaxMediation::Instance()) mediation->ShowBanner();
}

void AgeView::Fields(platform::FieldVisitor& v) {
  UIView::Fields(v);
  v("VSS", VSS)("AgeButton", AgeButton)("startAge", startAge)("endAge", endAge)("consentDesc", consentDesc)("age", age);
}
