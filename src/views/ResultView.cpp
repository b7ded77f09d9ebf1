/*
 * Celebrates a finished level and waits for the player to go on. OnLoaded resets the state, picks
 * the praise line and subscribes to language changes; OnUnloaded removes that subscription.
 * OnNextButtonPressed raises ShouldShowNextLevel, at once or after an interstitial, and the view
 * itself starts no level.
 */
#include "views/ResultView.h"

#include "app/GameApplication.h"
#include "foundation/events/EventListener.h"
#include "online/ads/MaxMediation.h"
#include "online/crosspromo/CrossPromo.h"
#include "online/crosspromo/CrossPromoButton.h"
#include "platform/core/Engine.h"
#include "platform/core/Registry.h"
#include "platform/text/Format.h"
#include "platform/util/Random.h"
#include "ui/localization/Localization.h"
#include "ui/sound/SoundSystem.h"
#include "ui/views/UIManager.h"

namespace {
const auto kRegisterResultView = platform::Register<ResultView>("ResultView")
                                     .Method("OnNextButtonPressed", &ResultView::OnNextButtonPressed)
                                     .Method("OnSettingButtonPressed", &ResultView::OnSettingButtonPressed)
                                     .Method("ShowEndText", &ResultView::ShowEndText);
}  // namespace

void ResultView::OnLoaded() {
  UIView::OnLoaded();
  // Cleared on each load, or a flag left from an earlier showing would skip this one.
  ShouldShowNextLevel = false;
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(LumaFox::ExSoundIDs::SFX_CHEER);
  auto* ui = LumaFox::UIManager::Instance();
  if (ui) ui->TriggerConfetti();
  platform::Engine* engine = platform::Engine::Current();
  // Both ends are included, so the id runs from 1 to 68. It is kept in a member so that a language
  // change translates the same phrase instead of drawing another.
  phraseId = engine ? engine->random().RangeInclusive(1, MAX_PHRASE) : 1;
  UpdateTexts();
  // A nonzero token means the view is already subscribed, which prevents a second handler if it is
  // loaded again without an unload.
  if (auto* events = LumaFox::EventListener::Instance(); events && !languageToken_) {
    platform::Ref<ResultView> self(this);
    languageToken_ = events->LanguageChangedEvents += [self] {
      if (self) self->UpdateTexts();
    };
  }
  GameApplication* app = GameApplication::Instance();
  const bool debug = app && app->IsDebugMode();
  const bool lastLevel = app && app->IsAtEndLevel();
  // Hidden at the last level, where nothing follows, except in debug mode. Without an application
  // both flags are false and the button shows.
  if (nextButton) nextButton->SetActive(debug || !lastLevel);
  auto* promo = LumaFox::CrossPromo::Instance();
  if (promo && crossPromoButton)
    promo->UpdateButton(crossPromoButton.get(), ui && ui->IsLayerEmpty(LumaFox::UILayer::OVERLAY));
}

void ResultView::OnUnloaded() {
  if (auto* events = LumaFox::EventListener::Instance(); events && languageToken_)
    events->LanguageChangedEvents -= languageToken_;
  // Zeroed so that the next OnLoaded subscribes again.
  languageToken_ = 0;
  UIView::OnUnloaded();
}

void ResultView::OnStartPlayingAnimHide() {
  UIView::OnStartPlayingAnimHide();
  if (endTextAnimator) endTextAnimator->SetTrigger("hide");
}

void ResultView::UpdateTexts() {
  if (endingPhrase)
    endingPhrase->SetText(LumaFox::Localization::GetTextWithID(platform::Format("ENDING_PHRASE_{0}", phraseId)));
  // The id is empty until ShowEndText is called, and the bubble's text is then left alone.
  if (endText && !endTextId.empty()) endText->SetText(LumaFox::Localization::GetTextWithID(endTextId));
}

void ResultView::ShowEndText(const std::string& id) {
  // Stored so that UpdateTexts can translate the bubble again after a language change.
  endTextId = id;
  if (endText) endText->SetText(LumaFox::Localization::GetTextWithID(id));
  if (endTextAnimator) endTextAnimator->SetTrigger("show");
}

void ResultView::OnNextButtonPressed() {
  GameApplication* app = GameApplication::Instance();
  auto* mediation = LumaFox::MaxMediation::Instance();
  // Debug mode and a missing mediation skip the ad, so the flag is set at once and the poller is
  // not left waiting.
  if ((app && app->IsDebugMode()) || !mediation) {
    ShouldShowNextLevel = true;
    return;
  }
  platform::Ref<ResultView> self(this);
  mediation->ShowInterstitial([self] {
    // The view may be gone by the time the ad calls back.
    if (self) self->ShouldShowNextLevel = true;
  });
}

void ResultView::OnSettingButtonPressed() {
  if (auto* ui = LumaFox::UIManager::Instance()) ui->PushView(SETTING_VIEW, LumaFox::UILayer::FOREGROUND);
}

void ResultView::Fields(platform::FieldVisitor& v) {
  UIView::Fields(v);
  v("endingPhrase", endingPhrase)("endTextAnimator", endTextAnimator)("endText", endText)("nextButton", nextButton)(
      "crossPromoButton", crossPromoButton)("phraseId", phraseId)("ShouldShowNextLevel", ShouldShowNextLevel);
}
