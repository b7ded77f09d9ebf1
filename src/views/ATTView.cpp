/*
 * Fills the product name into a localized line when the view loads and plays a sound on the next
 * button; a missing text object or sound system just drops that part.
 */
#include "views/ATTView.h"

#include <string>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/text/Format.h"
#include "ui/localization/Localization.h"
#include "ui/sound/SoundSystem.h"

namespace {
const auto kRegisterATTView =
    platform::Register<ATTView>("ATTView").Method("OnNextButtonPressed", &ATTView::OnNextButtonPressed);
}  // namespace

void ATTView::OnLoaded() {
  UIView::OnLoaded();
  if (!attContext1) return;
  const std::string pattern = LumaFox::Localization::GetTextWithID("UI_ATT_CONTEXT_1");
  // The line still reads without the name, so it is shown either way.
  if (pattern.find("{0}") == std::string::npos)
    platform::Log::Info("Message: the text UI_ATT_CONTEXT_1 has no place for the product name");
  // Only the {0} is replaced, so a translation may put the name anywhere in the line; a pattern
  // without it comes out unchanged.
  attContext1->SetText(platform::Format(pattern, platform::Application::productName()));
}

void ATTView::OnNextButtonPressed() {
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(LumaFox::ExSoundIDs::UI_ACCEPT);
}

void ATTView::Fields(platform::FieldVisitor& v) {
  UIView::Fields(v);
  v("attContext1", attContext1);
}
