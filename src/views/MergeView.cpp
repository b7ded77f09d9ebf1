/*
 * Shows the `gem` amount of the local and the remote record and passes the player's pick to the
 * AccountManager. Init must run first, since it fills the texts and sets `hasRemote`. Both picks
 * go through Choose into End, which the template can also call directly; `ended` lets only the
 * first of these calls take effect.
 */
#include "views/MergeView.h"

#include <string>

#include "app/GameApplication.h"
#include "online/accounts/AccountManager.h"
#include "online/accounts/UserData.h"
#include "platform/core/Registry.h"
#include "ui/sound/SoundSystem.h"

namespace {
const auto kRegisterMergeView = platform::Register<MergeView>("MergeView")
                                    .Method("SelectLocal", &MergeView::SelectLocal)
                                    .Method("SelectRemote", &MergeView::SelectRemote)
                                    .Method("End", &MergeView::End);
}  // namespace

void MergeView::Init(EndCallback callback) {
  endCallback = std::move(callback);
  auto* accounts = LumaFox::AccountManager::Instance();
  LumaFox::UserData* local = accounts ? accounts->GetUserData<LumaFox::UserData>() : nullptr;
  LumaFox::UserData* remote = accounts ? accounts->GetRemoteUserData<LumaFox::UserData>() : nullptr;
  hasRemote = remote != nullptr;
  // With 120 locally and no remote record the texts read "120" and "-".
  if (coinLocalText) coinLocalText->SetText(local ? std::to_string(local->gem) : std::string(MISSING));
  if (coinRemoteText) coinRemoteText->SetText(remote ? std::to_string(remote->gem) : std::string(MISSING));
  if (remoteButton) remoteButton->SetInteractable(hasRemote);
}

void MergeView::SelectLocal() { Choose(true); }

void MergeView::SelectRemote() {
  // Checked here as well as on the button, because `remoteButton` is optional; the refusal is a
  // sound and the view stays open.
  if (!hasRemote) {
    if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(LumaFox::ExSoundIDs::UI_BACK);
    return;
  }
  Choose(false);
}

void MergeView::Choose(bool local) {
  if (ended) return;
  if (auto* sound = LumaFox::SoundSystem::Instance()) sound->PlaySFX(LumaFox::ExSoundIDs::UI_ACCEPT);
  if (auto* accounts = LumaFox::AccountManager::Instance()) {
    // Read before SetMergeResult, because settling the conflict would hide that there was one.
    conflictResolved = accounts->GetDataConflictType() != LumaFox::DataConflictType::NONE;
    accounts->SetMergeResult(local);
  }
  End();
}

void MergeView::End() {
  if (ended) return;
  ended = true;
  // Without a settled conflict the device record is the one mirrored from
  // the game, maybe older than the cash gained since: nothing is applied.
  if (conflictResolved && GameApplication::HasInstance()) GameApplication::Instance()->SetupUserData();
  // With a callback set, closing is left to its owner; otherwise the view closes itself.
  if (endCallback)
    endCallback(this);
  else
    OnClose();
}

void MergeView::Fields(platform::FieldVisitor& v) {
  UIView::Fields(v);
  v("coinLocalText", coinLocalText)("coinRemoteText", coinRemoteText)("remoteButton", remoteButton);
}
