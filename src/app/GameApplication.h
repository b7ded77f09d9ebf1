#pragma once
// The application singleton: the player's lasting progress (played levels,
// owned shop items, cash through `PlayerData`) and its file "game.bin", the
// walk through the configured level list, the shop catalogue, and the small
// preference-backed values (gift progress, the age answer, the rating prompt).
//
// Start-up: `Init()` starts the initialisation routine, which starts the
// account service, waits until the game configuration has been handed over
// (`ApplyGameConfig`, which sets IsRemoteConfigLoaded), then loads the gift
// progress, the catalogue and the progress file and builds the level list.
// The level loop waits for IsLevelListReady() before its first
// GetLevelName(), so that the level credited by NextLevel() after a win is
// the level that was played.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameApplicationViews.h"
#include "app/GameParameters.h"
#include "app/LevelHash.h"
#include "app/LevelList.h"
#include "app/PlayerData.h"
#include "app/ProgressFile.h"
#include "foundation/Singleton.h"
#include "foundation/events/BasicEvent.h"
#include "minigame/BaseGame.h"
#include "online/backend/GameConfig.h"
#include "shop/catalogue/ShopCatalogue.h"

namespace LumaFox {
struct UserData;
}
namespace platform {
class Texture2D;
}
class Terminal;

class GameApplication : public LumaFox::Utilities::SingletonPersistentAutoCreate<GameApplication> {
 public:
  using LevelHash = ::LevelHash;

  static constexpr uint16_t DATA_VERSION = ProgressFile::kVersion;
  static constexpr const char* SAVED_FILE_NAME = "game.bin";
  static constexpr const char* HAS_AGE = "hasAge";
  static constexpr const char* HAS_SHOW_RATE = "hasShowRate";
  static constexpr const char* GIFT_PROGRESS = "gift_progress";
  // The egg total, kept beside the gift progress (the progress file has no room for it).
  static constexpr const char* EGG_TOTAL = "egg_total";
  static constexpr const char* RATE_VIEW = "UI/Views/RateView";
  // The shared assets taken when the component was created without them.
  static constexpr const char* PLAYER_DATA_ASSET = "Data/PlayerData";
  static constexpr const char* GAME_PARAMETERS_ASSET = "Data/GameParameters";
  static constexpr const char* INIT_FIREBASE_EVENT_ASSET = "Data/InitFireBaseEvent";

  // ---- settings (shared data assets)
  platform::Ref<PlayerData> playerData;
  platform::Ref<GameParameters> gameParameters;
  // Raised once per run when the finished-level count reaches PushNotificationMinLevel.
  platform::Ref<LumaFox::BasicEvent> InitFireBaseEvent;

  // ---- handed over by the start-up's configuration handler
  std::optional<std::vector<std::string>> levelsData;
  int32_t RatingMinLevel = 10;
  int32_t PushNotificationMinLevel = 15;
  int32_t ATTMinLevel = 5;  // kept; this platform has no tracking prompt
  bool checkiOS145 = false;
  bool showEasterEgg = false;  // list "gift" items in their shop category
  std::string debugCode;
  std::string discordLink = std::string(LumaFox::GameConfig::DEFAULT_DISCORD_LINK);
  int32_t cashEarnPerVideo = 2000;

  // ---- debug state (set by the debug console)
  bool isDebugMode = false;
  std::string testLevelName;
  int32_t testLevelNumber = -1;
  bool isAtTestLevel = false;
  // The console, created under this object when debug mode starts.
  platform::Ref<Terminal> terminal;
  // The aspect ratio forced with "set_res"; below 0 when none.
  float debugScreenRatio = -1.0f;
  // The screen when "set_res" was first used; the ratio stays below 0 until then.
  int32_t originalScreenWidth = 0;
  int32_t originalScreenHeight = 0;
  float originalScreenRatio = -1.0f;

  // ================================================================ start-up
  // Starts the initialisation routine (once).
  void Init();
  // The configuration handler's share for this object: the level list, the
  // thresholds, the flags and codes, and the reward amounts of
  // `gameParameters`; then marks the configuration as loaded.
  void ApplyGameConfig(const LumaFox::GameConfig& config);
  bool IsRemoteConfigLoaded() const { return isRemoteConfigLoaded; }
  void SetRemoteConfigLoaded(bool loaded) { isRemoteConfigLoaded = loaded; }
  // True once the initialisation routine has built the level list (or found
  // the configuration without one, when every name is empty).
  bool IsLevelListReady() const { return isLevelListReady; }
  // Ends on the first frame at which IsLevelListReady() holds.
  platform::Routine WaitForData();

  // ================================================================ progress file
  static LevelHash GetHash(std::string_view name) { return LevelHash::Of(name); }
  // Writes "game.bin" whole through a temporary file; on any failure the old
  // file stays and the failure is logged under "[Exception Catched]". Then
  // mirrors the cash and owned items into the cloud user record, if any.
  bool SaveData();
  // Reads "game.bin" (after the catalogue is built) and makes the active
  // shop items owned, saving when that added any.
  void LoadData();
  std::filesystem::path SaveFilePath() const;
  const std::set<LevelHash>& SavedLevelHashes() const { return savedLevelHashes; }
  const std::set<LevelHash>& SavedItemHashes() const { return savedItemHashes; }

  // False for no item or an item already owned; otherwise owns it.
  bool SaveShopItemData(const ShopItemPtr& item, bool saveToDisk);
  bool HasShopItem(const ShopItemData& item) const;
  bool HasShopItem(const ShopItemPtr& item) const { return item && HasShopItem(*item); }

  int32_t GetCashAmount() const;
  int32_t GetEggAmount() const;
  void AddCash(int32_t value, bool saveToDisk);
  void AddEgg(int32_t value, bool saveToDisk);
  void MarkDirty() { isDirty = true; }
  void CheckSaveData();

  // ---- cloud user record (nothing while the account service has none)
  LumaFox::UserData* GetUserData() const;
  // Writes the cash and the names of the owned items into `record`; names
  // already there stay and are not added twice.
  void MirrorToUserData(LumaFox::UserData& record) const;
  // Takes the cloud record over: its cash and, when it lists any, its items.
  void SetupUserData();
  void AddReward(const std::string& name);
  const std::vector<std::string>& PendingRewards() const { return pendingRewards; }

  // ---- preference-backed values
  int32_t GetGiftProgress() const { return giftProgress; }
  void SetGiftProgress(int32_t value);
  void SaveGiftProgress();
  void LoadGiftProgress();
  void InitGiftProgress() { LoadGiftProgress(); }
  // Stored as an integer under "hasAge"; HasAge() follows at the next start.
  void SetAge(int32_t age);
  bool HasAge() const { return hasAge; }
  void SetReadyToShowGift(bool ready) { isShowGiftView = ready; }
  bool IsShowGiftView() const { return isShowGiftView; }
  void SetShowGiftView(bool show) { isShowGiftView = show; }
  int32_t CurEggId() const { return curEggId; }
  void SetCurrentEggId(int32_t id) { curEggId = id; }

  // ================================================================ level list
  void BeginLevel() { levels.BeginLevel(); }
  std::string GetLevelName() const;
  int GetLevelNumber() const;
  int GetLevelIndex() const;
  int GetLevelIndexPos() const { return levels.GetLevelIndexPos(); }
  std::string GetLastLevelName() const { return levels.GetLastLevelName(); }
  bool IsAtEndLevel() const { return levels.IsAtEndLevel(); }
  // Records the current level as played, saves, and fires the prompts due at
  // the new finished-level count; true while unplayed levels remain.
  bool NextLevel();
  // The current level cannot be played (its scene or templates are broken, or
  // it holds no game): it is left out for this run without being recorded as
  // played, and the next unplayed level becomes current. In debug mode a test
  // level is dropped instead. False when there was no level to leave out.
  bool SkipLevel();
  void UpdateLevelList() { levels.UpdateLevelList(savedLevelHashes); }
  // Takes `list` only when no level list exists yet.
  void GenerateLevelList(const std::vector<std::string>& list);
  const LevelList& Levels() const { return levels; }
  // Whether `name` is a level scene of the build (see IsLevelSceneName).
  bool HasScene(const std::string& name) const;
  // The level scenes of the build, in build order: the boot scene, demo,
  // bench and test scenes are not among them.
  const std::vector<std::string>& ScenesInBuild() const { return scenesInBuild; }
  // Level scenes are named by their puzzle kind, "_" and a number
  // ("PullThePin_1"); no other scene is a level.
  static bool IsLevelSceneName(std::string_view name);

  void SetCurrentGame(BaseGame::BaseGame* game);
  BaseGame::BaseGame* GetCurrentGame() const { return currentGame.get(); }

  bool IsDebugMode() const { return isDebugMode; }

  // ================================================================ debug mode
  // Turns debug mode on for the rest of the process (a second call does
  // nothing): the ads go off, the console "Terminal" is created with its
  // eleven commands, and the in-game view shows its debug button.
  void EnableDebugMode();
  const std::string& GetDebugCode() const { return debugCode; }
  void SetDebugCode(const std::string& code) { debugCode = code; }
  Terminal* GetTerminal() const;
  // Shows the in-game view's debug button when that view is active.
  void EnableDebugButton();
  // Shows or hides the HUD of the active in-game view, if any.
  void EnableHUD(bool visible);
  // Forgets all progress and starts over from the first level of the list.
  void ResetGame();
  // Forces the aspect ratio `targetRatio` (width / height) by narrowing or
  // shortening the remembered screen size.
  void SetResolution(float targetRatio);
  // Restores the remembered screen size.
  void ResetResolution();
  // The console commands; each takes the parsed arguments.
  void GoToLevel(const std::vector<std::string>& args);
  void ForceNextLevel(const std::vector<std::string>& args);
  void ForcePrevLevel(const std::vector<std::string>& args);
  void ClearSave(const std::vector<std::string>& args);
  void WhoAmI(const std::vector<std::string>& args);
  void SetResolution(const std::vector<std::string>& args);
  void ResetResolution(const std::vector<std::string>& args);
  void HideHUD(const std::vector<std::string>& args);
  void ShowHUD(const std::vector<std::string>& args);
  void ShowMediation(const std::vector<std::string>& args);
  bool IsAtTestLevel() const { return !testLevelName.empty(); }
  bool HasShowRatingGame() const { return hasShowRatingGame; }
  bool HasRegisteredPN() const { return hasRegisteredPN; }
  bool IsShowBanner() const { return isShowBanner; }
  void HideBanner();
  // The reward screen leaves by itself once it has paid: sets `view`'s
  // force-skip flag, or that of the first view on the foreground layer that
  // can leave by itself when none is given. This platform has no tracking
  // prompt to show first.
  void CheckShowATT(ForceSkippableView* view = nullptr);
  static bool IsOSSupportATT() { return false; }
  static bool NeedRequestAuthorizationTracking() { return false; }

  // ================================================================ shop catalogue
  bool InitShop() { return shop.InitShop(showEasterEgg); }
  bool IsShopInit() const { return shop.IsShopInit(); }
  const ShopCatalogue& Shop() const { return shop; }
  ShopCategoryPtr FindShopCategoryData(std::string_view name) const { return shop.FindShopCategoryData(name); }
  ShopItemPtr FindShopItemData(std::string_view name) const { return shop.FindShopItemData(name); }
  const std::vector<ShopItemPtr>& GetShopItemList(std::string_view category) const {
    return shop.GetShopItemList(category);
  }
  ShopItemPtr FindStartShopItem(std::string_view category) const { return shop.FindStartShopItem(category); }
  ShopItemPtr GetShopActiveItem(std::string_view category) const { return shop.GetShopActiveItem(category); }
  void SaveShopActiveItem(const ShopItemPtr& item) { shop.SaveShopActiveItem(item); }
  ShopItemPtr GetRandomGiftItem() const;
  ShopItemPtr GetRandomUnownedItem() const;
  bool HasUnownedItem() const { return shop.HasUnownedItem(); }
  static platform::Texture2D* GetResourceTexture(const std::string& path);

  // ---- engine hooks
  void Awake() override;
  void OnDestroy() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  platform::Routine InitRoutine();
  void MirrorToCloud();
  void CheckShowRating();
  void RegisterPN();
  void ShowBanner();
  void RegisterDebugCommands();
  // Wins the current level when a game is running (the level loop then
  // takes the normal road of a win).
  void WinCurrentLevel();
  // Writes a line to the console's log, when there is a console.
  void ConsoleLog(const std::string& text, bool isError = false);

  std::set<LevelHash> savedLevelHashes;
  std::set<LevelHash> savedItemHashes;
  ShopCatalogue shop;
  LevelList levels;
  std::vector<std::string> scenesInBuild;
  platform::Ref<BaseGame::BaseGame> currentGame;
  std::vector<std::string> pendingRewards;
  int cashChangedToken = 0;
  platform::Ref<PlayerData> subscribedPlayerData;
  int32_t giftProgress = 0;
  int32_t curEggId = 0;
  bool isDirty = false;
  bool isShowGiftView = false;
  bool hasAge = false;
  bool isRemoteConfigLoaded = false;
  bool isLevelListReady = false;
  bool isInitStarted = false;
  // An adopted cloud record waits here until the progress file is loaded.
  bool isProgressLoaded = false;
  bool isUserDataPending = false;
  bool hasShowRatingGame = false;
  bool hasRegisteredPN = false;
  bool isShowBanner = false;
};
