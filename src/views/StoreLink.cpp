/*
 * Builds the store address from the running application's own identifier, so each build opens its
 * own page without a setting.
 */
#include "views/StoreLink.h"

#include "platform/core/Application.h"
#include "platform/text/Format.h"
#include "ui/sound/SoundSystem.h"

std::string StorePageLink() { return platform::Format("market://details?id={0}", platform::Application::identifier()); }

void OpenStorePage() {
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(LumaFox::ExSoundIDs::UI_ACCEPT);
  platform::Application::OpenURL(StorePageLink());
}
