/*
 * Carries the player's progress from start-up through each win: played levels, owned items and
 * cash. InitRoutine works in a fixed order: account service, configuration, gift progress,
 * catalogue, progress file, level list. Played levels and owned items are kept as hash sets, which
 * LoadData fills, NextLevel and SaveShopItemData extend, and SaveData writes out and mirrors into
 * the cloud record. An adopted cloud record can replace cash and items through SetupUserData,
 * either at once or right after the load. Smaller values go straight to OfflineData instead of the
 * progress file.
 */
#include "app/GameApplication.h"

#include <algorithm>
#include <cctype>

#include "foundation/Logger.h"
#include "foundation/OfflineData.h"
#include "foundation/Utils.h"
#include "online/accounts/AccountManager.h"
#include "online/ads/MaxMediation.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/render/Texture.h"
#include "platform/storage/Files.h"
#include "platform/util/Random.h"
#include "ui/views/UIManager.h"

using LumaFox::Logger;
using LumaFox::OfflineData;

namespace {
const auto kRegisterGameApplication = platform::Register<GameApplication>("GameApplication");
}

// ================================================================ creation

void GameApplication::Awake() {
  SingletonPersistentAutoCreate::Awake();
  // Leaving here keeps a duplicate from subscribing to the cash event; its subscribedPlayerData
  // stays null, so its OnDestroy has nothing to undo.
  if (HasInstance() && Instance() != this) return;  // a duplicate on its way out

  // Only the key's presence counts, so a stored age of 0 is an answer too.
  hasAge = OfflineData::ContainsKey(HAS_AGE);
  hasShowRatingGame = OfflineData::GetBool(HAS_SHOW_RATE, false);

  // Created on first access the component has no settings: take the shared assets.
  if (!playerData) playerData = platform::Resources::Load<PlayerData>(PLAYER_DATA_ASSET);
  if (!gameParameters) gameParameters = platform::Resources::Load<GameParameters>(GAME_PARAMETERS_ASSET);
  if (!InitFireBaseEvent) InitFireBaseEvent = platform::Resources::Load<LumaFox::BasicEvent>(INIT_FIREBASE_EVENT_ASSET);

  savedLevelHashes.clear();
  savedItemHashes.clear();
  if (PlayerData* data = playerData.get()) {
    platform::Ref<GameApplication> self(this);
    // The handler only marks the progress dirty and leaves the writing to CheckSaveData, so a
    // burst of cash changes between two such checks costs one write there.
    cashChangedToken = data->CashChangedEvent += [self] {
      if (self) self->MarkDirty();
    };
    // Remembered apart from playerData, which is public and may be pointed at another asset;
    // OnDestroy must remove the token from the object that issued it.
    subscribedPlayerData = data;
  }

  // The level scenes of the build; the boot scene (index 0) and the demo,
  // bench and test scenes beside the levels are never offered as levels.
  scenesInBuild.clear();
  const auto& scenes = platform::SceneManager::BuildSceneList();
  for (size_t i = 1; i < scenes.size(); ++i)
    if (IsLevelSceneName(scenes[i])) scenesInBuild.push_back(scenes[i]);
}

void GameApplication::OnDestroy() {
  if (PlayerData* data = subscribedPlayerData.get()) data->CashChangedEvent -= cashChangedToken;
  subscribedPlayerData = nullptr;
}

void GameApplication::Fields(platform::FieldVisitor& v) {
  SingletonPersistentAutoCreate::Fields(v);
  v("playerData", playerData)("gameParameters", gameParameters)("InitFireBaseEvent", InitFireBaseEvent);
}

// ================================================================ start-up

void GameApplication::Init() {
  if (isInitStarted) return;
  isInitStarted = true;
  StartCoroutine(InitRoutine());
  // Before the configuration arrives: the asset's own amount.
  if (GameParameters* params = gameParameters.get()) cashEarnPerVideo = params->ShopVideoCash();
}

platform::Routine GameApplication::InitRoutine() {
  // The account service's start-up ends within its dependency check's bound.
  if (LumaFox::AccountManager* accounts = LumaFox::AccountManager::Instance()) {
    std::unique_ptr<LumaFox::AccountManagerImpl> backEnd;
    if (platform::cloud::CloudSettings::Current().IsIos())
      backEnd = std::make_unique<LumaFox::AccountManagerIosImpl>();
    else
      backEnd = std::make_unique<LumaFox::AccountManagerAndroidImpl>();
    // An adopted cloud record takes over the cash and items at once, before
    // anything mirrors the device's old values back into it.
    // A sign-in at start may adopt before the progress file is loaded: it is
    // applied right after the load then, or the load would reset the cash.
    accounts->RegisterUserDataAdopted([self = platform::Ref<GameApplication>(this)] {
      GameApplication* app = self.get();
      if (!app) return;
      if (app->isProgressLoaded)
        app->SetupUserData();
      else
        app->isUserDataPending = true;
    });
    co_await accounts->Init(std::move(backEnd), std::make_unique<LumaFox::FirebaseUserDatabase<LumaFox::UserData>>());
  }
  // ApplyGameConfig may run while the account service is still starting: the flag stays set, so
  // this wait does not miss it.
  co_await platform::Until{[this] { return isRemoteConfigLoaded; }};
  // The order matters: InitShop reads showEasterEgg, which the configuration has just set, and
  // LoadData needs the built catalogue to find the items in use.
  LoadGiftProgress();
  InitShop();
  LoadData();
  isProgressLoaded = true;
  if (isUserDataPending) {
    // Cleared before the calls below, because MirrorToCloud returns early while it is set, and
    // SetupUserData reaches MirrorToCloud through SaveData.
    isUserDataPending = false;
    SetupUserData();
    MirrorToCloud();  // the items this device owns join the adopted record
  }
  // GenerateLevelList may have supplied a list already, which then stays. Building the list here,
  // after LoadData, lets UpdateLevelList work from the played levels of the progress file.
  if (!levels.HasList()) {
    levels.TakeList(levelsData);
    UpdateLevelList();
    if (!levelsData) Logger::Error("The game configuration lists no levels");
  }
  // Set even when the configuration lists no levels, otherwise WaitForData would never end.
  isLevelListReady = true;
}

void GameApplication::ApplyGameConfig(const LumaFox::GameConfig& config) {
  levelsData = config.levelsData;
  PushNotificationMinLevel = config.pushNotificationMinLevel;
  RatingMinLevel = config.reviewLevel;
  ATTMinLevel = config.attMinLevel;
  checkiOS145 = config.checkiOS145;
  showEasterEgg = config.showEasterEgg;
  debugCode = config.debugCode;
  // An empty link keeps the one already held, at first the built-in default.
  if (!config.discordLink.empty()) discordLink = config.discordLink;
  if (GameParameters* params = gameParameters.get()) {
    // Parameters equal to a default-constructed GameParam count as not given, so the asset's own
    // defaults are used instead of those values.
    if (config.gameParams == LumaFox::GameParam{})
      params->InitDefaultValue();
    else
      params->data = config.gameParams;
  }
  // Set last: InitRoutine waits for this flag and then reads the fields filled in above.
  isRemoteConfigLoaded = true;
}

platform::Routine GameApplication::WaitForData() {
  // The wait also ends when this object is destroyed, so a caller that resumes cannot take the
  // list for granted without checking that the object still exists.
  co_await platform::Until{[self = platform::Ref<GameApplication>(this)] { return !self || self->IsLevelListReady(); }};
}

// ================================================================ progress file

std::filesystem::path GameApplication::SaveFilePath() const {
  return platform::Application::persistentDataPath() / SAVED_FILE_NAME;
}

// The result speaks only for the file: the mirror into the cloud record runs after a failed encode
// or write as well.
bool GameApplication::SaveData() {
  const std::filesystem::path path = SaveFilePath();
  std::string error;
  bool saved = false;
  if (auto bytes = ProgressFile::Encode(savedLevelHashes, GetCashAmount(), savedItemHashes, &error)) {
    saved = platform::WriteFileAtomic(path, *bytes);
    if (!saved) error = "Could not write " + path.string();
  }
  if (!saved) Logger::Error(error, LumaFox::Utils::SAVE_ERROR_TAG);
  MirrorToCloud();
  return saved;
}

// Meets four cases: no file, a decoded file, a file that does not decode and one that cannot be
// read. The first sets the cash to 0 without asking for a fresh file, so one is written only if an
// item in use becomes owned below. The last two go through startAfresh.
void GameApplication::LoadData() {
  savedLevelHashes.clear();
  savedItemHashes.clear();
  const std::filesystem::path path = SaveFilePath();
  // A file that cannot be read is never half-trusted: it is kept aside for a
  // later look and the game starts as on a first start (which writes a fresh one).
  auto startAfresh = [&](const std::string& why) {
    std::string moveError;
    const auto aside = platform::MoveAside(path, "unreadable", &moveError);
    Logger::Error(path.string() + " cannot be read: " + why + "; " +
                      (aside ? "kept as " + aside->string() : moveError + "; it is left in place") +
                      " and the progress starts afresh",
                  LumaFox::Utils::SAVE_ERROR_TAG);
    if (PlayerData* data = playerData.get()) data->SetCash(0);
    // True only when the old file was moved away, which tells the caller that the path is free for
    // a fresh file.
    return aside.has_value();
  };
  bool writeFresh = false;
  bool leftInPlace = false;  // could not be moved aside: not overwritten at start either
  if (!platform::FileExists(path)) {
    if (PlayerData* data = playerData.get()) data->SetCash(0);
  } else if (auto bytes = platform::ReadFileBytes(path)) {
    ProgressFile::Contents file = ProgressFile::Decode(*bytes);
    if (file.readable()) {
      savedLevelHashes = std::move(file.playedLevels);
      // A cash of 0 or less leaves the asset's starting value.
      if (file.cash && *file.cash >= 1)
        if (PlayerData* data = playerData.get()) data->SetCash(*file.cash);
      savedItemHashes = std::move(file.ownedItems);
    } else {
      writeFresh = startAfresh(file.error);
      leftInPlace = !writeFresh;
    }
  } else {
    writeFresh = startAfresh("the file could not be opened or read");
    leftInPlace = !writeFresh;
  }

  // The items in use are owned, whatever the file says.
  bool addedItem = false;
  // SaveShopItemData has to stand first in the "or": with the operands swapped, the first item
  // added would short-circuit the call for the items after it. Passing false leaves the writing to
  // the single SaveData below.
  for (const ShopItemPtr& item : shop.ActiveItems()) addedItem = SaveShopItemData(item, false) || addedItem;
  // Runs after the loop so that the items just made owned are taken out as well.
  shop.RemoveUnownedItemsIf([this](const ShopItemData& item) { return HasShopItem(item); });
  if ((addedItem || writeFresh) && !leftInPlace) SaveData();
}

bool GameApplication::SaveShopItemData(const ShopItemPtr& item, bool saveToDisk) {
  if (!item || HasShopItem(*item)) return false;
  // Keeps the catalogue's unowned items in step with savedItemHashes; the two must change
  // together.
  shop.RemoveUnownedItem(item.get());
  savedItemHashes.insert(item->GetHash());
  if (saveToDisk) SaveData();
  return true;
}

bool GameApplication::HasShopItem(const ShopItemData& item) const { return savedItemHashes.count(item.GetHash()) > 0; }

int32_t GameApplication::GetCashAmount() const { return playerData ? playerData->TotalCash() : 0; }
int32_t GameApplication::GetEggAmount() const { return playerData ? playerData->TotalEgg() : 0; }

// A negative value passes through and is handed to PlayerData like any other; only 0 is ignored.
void GameApplication::AddCash(int32_t value, bool saveToDisk) {
  if (value == 0 || !playerData) return;
  playerData->AddCash(value);
  if (saveToDisk) SaveData();
}

// The egg total is stored even when saveToDisk is false, since SaveData does not write it;
// LoadGiftProgress reads it back at the next start.
void GameApplication::AddEgg(int32_t value, bool saveToDisk) {
  if (value == 0 || !playerData) return;
  playerData->AddEgg(value);
  // Earned eggs outlive the process, spent ones stay spent.
  OfflineData::SetInt(EGG_TOTAL, playerData->TotalEgg());
  if (saveToDisk) SaveData();
}

// Writes at most once for the changes gathered since the last check; without a change it costs
// only a flag test.
void GameApplication::CheckSaveData() {
  if (!isDirty) return;
  isDirty = false;
  SaveData();
}

// ---- cloud user record

LumaFox::UserData* GameApplication::GetUserData() const {
  LumaFox::AccountManager* accounts = LumaFox::AccountManager::Instance();
  return accounts ? accounts->GetUserData<LumaFox::UserData>() : nullptr;
}

void GameApplication::MirrorToUserData(LumaFox::UserData& record) const {
  record.gem = GetCashAmount();
  for (const ShopItemPtr& item : shop.Items())
    if (!record.HasItem(item->name) && HasShopItem(*item)) record.AddSavedItem(item->name);
}

void GameApplication::MirrorToCloud() {
  LumaFox::UserData* record = GetUserData();
  // An adopted record waiting for the progress file is not overwritten with
  // the cash and items from before the load.
  if (!record || isUserDataPending) return;
  MirrorToUserData(*record);
  LumaFox::AccountManager* accounts = LumaFox::AccountManager::Instance();
  // The record's contents are updated either way; it is marked as changed only when the account
  // service has Firebase.
  if (accounts && accounts->HasFirebase()) accounts->MarkUserDataChanged();
}

void GameApplication::SetupUserData() {
  LumaFox::UserData* record = GetUserData();
  if (!record) return;
  if (PlayerData* data = playerData.get()) data->SetCash(record->gem);
  // A missing list leaves this device's items alone, while a present but empty one clears them.
  // The hash of each name must match the item's own GetHash, because HasShopItem compares nothing
  // else.
  if (record->savedItems) {
    savedItemHashes.clear();
    for (const std::string& name : *record->savedItems) savedItemHashes.insert(GetHash(name));
  }
  SaveData();
}

// Only queues the name; cash and owned items are not touched here.
void GameApplication::AddReward(const std::string& name) {
  pendingRewards.push_back(name);
  LumaFox::AccountManager* accounts = LumaFox::AccountManager::Instance();
  if (GetUserData() && accounts && accounts->HasFirebase()) accounts->MarkUserDataChanged();
}

// ---- preference-backed values

void GameApplication::SetGiftProgress(int32_t value) {
  if (value == giftProgress) return;
  giftProgress = value;
  SaveGiftProgress();
}

void GameApplication::SaveGiftProgress() { OfflineData::SetInt(GIFT_PROGRESS, giftProgress); }
void GameApplication::LoadGiftProgress() {
  giftProgress = OfflineData::GetInt(GIFT_PROGRESS, 0);
  // Without a stored total the asset keeps its own egg count instead of being reset to 0.
  if (playerData && OfflineData::ContainsKey(EGG_TOTAL)) playerData->SetEgg(OfflineData::GetInt(EGG_TOTAL, 0));
}
void GameApplication::SetAge(int32_t age) { OfflineData::SetInt(HAS_AGE, age); }

// ================================================================ level list

std::string GameApplication::GetLevelName() const {
  // A test level's name overrides the list in debug mode, while the position in the list stays
  // where it was.
  if (isDebugMode && !testLevelName.empty()) return testLevelName;
  return levels.GetLevelName();
}

int GameApplication::GetLevelNumber() const {
  if (isDebugMode && !testLevelName.empty()) {
    // -1 means that no number was given. The number drawn instead is not stored, so two calls for
    // the same test level can differ.
    if (testLevelNumber != -1) return testLevelNumber;
    // A number from 1 to the list's length - 1; 1 for a list of one entry.
    const int upper = std::max(levels.ListLength(), 2);
    platform::Engine* engine = platform::Engine::Current();
    return engine ? engine->random().Range(1, upper) : 1;
  }
  return levels.GetLevelNumber();
}

int GameApplication::GetLevelIndex() const {
  // A test level stands outside the list walk, so it has no index.
  if (isDebugMode && !testLevelName.empty()) return -1;
  return levels.GetLevelIndex();
}

bool GameApplication::NextLevel() {
  platform::Log::Error("=====NextLevel Triggered");
  if (isDebugMode) {
    // A test level spans two calls: with isAtTestLevel unset, the first call finds the name and
    // sets the flag, and the second clears name, number and flag. Both calls still go on to the
    // list walk below.
    if (isAtTestLevel) {
      isAtTestLevel = false;
      testLevelNumber = -1;
      testLevelName.clear();
    } else if (!testLevelName.empty()) {
      isAtTestLevel = true;
    }
    // Debug runs start the list over instead of running out of levels.
    if (levels.GetLevelIndexPos() >= levels.UnplayedCount() - 1) {
      levels.SetLevelIndexPos(0);
      savedLevelHashes.clear();
      SaveData();
      UpdateLevelList();
      return true;
    }
  }
  // Past the end there is nothing to record, so the call changes no progress.
  if (levels.GetLevelIndexPos() >= levels.UnplayedCount()) return false;

  // Taken before Advance, because the level to credit is the one just left. A negative position
  // stands for no level: the walk moves on, but nothing is recorded or saved.
  const int played = levels.GetLevelIndexPos();
  levels.Advance();
  if (played >= 0) {
    if (auto hash = levels.UnplayedHashAt(played)) savedLevelHashes.insert(*hash);
    SaveData();
  }
  // These compare the finished-level count with their thresholds, so they must follow Advance to
  // see the new count.
  CheckShowRating();
  RegisterPN();
  ShowBanner();
  return levels.GetLevelIndexPos() < levels.UnplayedCount();
}

bool GameApplication::SkipLevel() {
  // Dropping a test level leaves the list and its position untouched.
  if (isDebugMode && !testLevelName.empty()) {
    testLevelName.clear();
    testLevelNumber = -1;
    isAtTestLevel = false;
    return true;
  }
  return levels.DropCurrent();
}

// Also releases those waiting in WaitForData, even if InitRoutine has not finished; InitRoutine
// later finds this list and keeps it. The list is built from the played hashes known at the time
// of the call.
void GameApplication::GenerateLevelList(const std::vector<std::string>& list) {
  if (levels.HasList()) return;
  levels.TakeList(list);
  UpdateLevelList();
  isLevelListReady = true;
}

bool GameApplication::HasScene(const std::string& name) const {
  return std::find(scenesInBuild.begin(), scenesInBuild.end(), name) != scenesInBuild.end();
}

// Splits at the last underscore: "PullThePin_1" has it at index 10, leaving ten letters before it
// and one digit after. "_1" and "PullThePin_" fail the first test, and "Pull_Pin_1" fails because
// the kind part still holds an underscore. The casts are needed because the character tests are
// undefined for negative char values.
bool GameApplication::IsLevelSceneName(std::string_view name) {
  const size_t bar = name.rfind('_');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == name.size()) return false;
  if (!std::isalpha(static_cast<unsigned char>(name.front()))) return false;
  for (size_t i = 0; i < bar; ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  for (size_t i = bar + 1; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

void GameApplication::CheckShowATT(ForceSkippableView* view) {
  if (!view) {
    LumaFox::UIManager* ui = LumaFox::UIManager::Instance();
    view = ui ? ui->GetActiveView<ForceSkippableView>(LumaFox::UILayer::FOREGROUND) : nullptr;
  }
  if (view) view->SetForceSkip(true);
}

void GameApplication::SetCurrentGame(BaseGame::BaseGame* game) {
  if (currentGame.get() != game) currentGame = game;
}

void GameApplication::CheckShowRating() {
  if (hasShowRatingGame || levels.FinishedLevelCount() < RatingMinLevel) return;
  // Remembered in the preferences before the view is pushed, so the prompt is not repeated in
  // later runs, even if no UIManager is there to show it.
  hasShowRatingGame = true;
  OfflineData::SetBool(HAS_SHOW_RATE, true);
  if (LumaFox::UIManager* ui = LumaFox::UIManager::Instance()) ui->PushView(RATE_VIEW, LumaFox::UILayer::OVERLAY);
}

void GameApplication::RegisterPN() {
  if (hasRegisteredPN || levels.FinishedLevelCount() < PushNotificationMinLevel) return;
  // Unlike the rating flag this one is not stored, so each run that reaches the threshold raises
  // the event again.
  hasRegisteredPN = true;
  if (LumaFox::BasicEvent* channel = InitFireBaseEvent.get()) channel->Raise();
}

void GameApplication::ShowBanner() {
  LumaFox::MaxMediation* ads = LumaFox::MaxMediation::Instance();
  // While the ads are not initialized the flag stays unset, so the next finished level tries
  // again.
  if (isShowBanner || !ads || !ads->IsInitialized()) return;
  isShowBanner = true;
  ads->ShowBanner();
}

void GameApplication::HideBanner() {
  if (!isShowBanner) return;
  // Clearing the flag lets the next ShowBanner call bring the banner back.
  isShowBanner = false;
  if (LumaFox::MaxMediation* ads = LumaFox::MaxMediation::Instance()) ads->HideBanner();
}

// ================================================================ shop catalogue

ShopItemPtr GameApplication::GetRandomGiftItem() const {
  // Drawing from the engine's random source makes the pick follow the run's seed; without an
  // engine there is no item.
  platform::Engine* engine = platform::Engine::Current();
  return engine ? shop.GetRandomGiftItem(engine->random()) : nullptr;
}

ShopItemPtr GameApplication::GetRandomUnownedItem() const {
  platform::Engine* engine = platform::Engine::Current();
  return engine ? shop.GetRandomUnownedItem(engine->random()) : nullptr;
}

platform::Texture2D* GameApplication::GetResourceTexture(const std::string& path) {
  return platform::Resources::Load<platform::Texture2D>(path);
}
