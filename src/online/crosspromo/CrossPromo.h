#pragma once
// Promotes the maker's other apps on animated tiles: fetches the campaign list
// from the backend (kept across restarts in "promo_save_v2"), drops campaigns
// of installed apps, downloads each campaign's sprite sheet into
// "CrossPromoData", and rotates the campaigns over the tiles. A built-in
// default campaign stands in when no campaign image is ready.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "online/crosspromo/CrossPromoRecords.h"
#include "platform/core/Routine.h"
#include "platform/math/Math.h"

namespace platform {
class Texture2D;
}

namespace LumaFox {

class GameInfo;
class CrossPromoButton;

class CrossPromo : public Utilities::SingletonPersistent<CrossPromo> {
 public:
  // One campaign in memory.
  struct CrossPromoData {
    CrossPromoResponse response;
    platform::Ref<platform::Texture2D> texture;  // the sprite sheet, or none
    int32_t cellSize = 256;
    platform::Vector2 textureSize{0, 0};  // pixels
    platform::Vector2 gridSize{0, 0};     // columns, rows
    bool hasResponse = true;              // false only for a default campaign without "cp_def.bin"
  };

  static constexpr const char* TAG = "[CrossPromo]";
  static constexpr const char* IMPORTANT_TAG = "[CROSSPROMOTE]";
  static constexpr const char* LINK_TAG = "[Xpromo]";
  static constexpr const char* PROMO_API = "player/promo/fetch/v2";
  static constexpr const char* PROMO_DIR = "CrossPromoData";
  static constexpr const char* PROMO_DATA_NAME = "data";
  static constexpr const char* PROMO_DATA_EXT = ".bin";
  static constexpr const char* PROMO_SAVE = "promo_save_v2";
  static constexpr const char* DEFAULT_DATA_PATH = "cp_def.bin";
  static constexpr const char* DEFAULT_IMAGE_PATH = "cp_def_img.bin";
  static constexpr int REQUEST_TIMEOUT = 5;
  // Image downloads and link requests go to campaign hosts: each has its own
  // time-out, so a host that hangs holds only its own campaign.
  static constexpr int IMAGE_TIMEOUT = 20;
  static constexpr int LINK_TIMEOUT = 10;
  // The largest campaign list and campaign image taken.
  static constexpr uint64_t MAX_REPLY_BYTES = 2u * 1024u * 1024u;
  static constexpr uint64_t MAX_IMAGE_BYTES = 4u * 1024u * 1024u;
  // The largest chunk a campaign download writes at once.
  static constexpr size_t DOWNLOAD_BUFFER = 64 * 1024;

  // Set by the start-up from the configuration's `showCrossPromote`.
  bool IsEnableCP() const { return isEnableCP; }
  void SetEnableCP(bool value) { isEnableCP = value; }

  // Routine: loads the default campaign from the read-only data files.
  platform::Routine LoadDefaultData();
  // Starts the campaign fetch unless one is running.
  void CheckCrossPromoLink(const GameInfo& gameInfo);
  bool IsFetching() const;

  // Gives a tile its next campaign (or the default one, or hides it).
  void UpdateButton(CrossPromoButton* button, bool allowNativeAds);
  // Reports a click (not for the default, -1) and opens the store page.
  void OnCrossPromoTap(int index);

  // Lookups: -1 is the default campaign; other values are clamped to the list.
  platform::Texture2D* GetTexture(int index) const;
  platform::Vector2 GetGridSize(int index) const;
  std::string GetGameName(int index) const;
  bool HasDefaultCrossPromo() const;
  bool HasCrossPromo() const { return !cpData.empty(); }
  bool HasTexture(int index) const;
  // Destroys every campaign texture and empties the list.
  void DisposeCPData();

  // The campaigns in list order (for views and tests).
  const std::vector<CrossPromoData>& campaigns() const { return cpData; }
  const CrossPromoData& defaultCampaign() const { return defaultData; }

  // The folder of campaign images and the file of list position `index`
  // ("data.bin", "data1.bin", ...).
  static std::filesystem::path PromoFolder();
  static std::string PromoFileName(int index);

  void OnDestroy() override;

 private:
  struct FetchInfo {
    bool hasBackend = false;  // false: no address is configured, nothing is sent
    std::string url;
    std::string token;
    std::string lxUid;
    std::string platform;
    std::string bundleId;
  };
  platform::Routine CheckingCrossPromoURL(FetchInfo info);
  platform::Routine DownloadingPromoAsset(int index, std::string imageLink);
  // Removes the image file of list position `index`, left by an older list.
  static void DeletePromoFile(int index);
  void PreloadingImage(int index);
  static void UpdateCrossPromoImageInfo(CrossPromoData& data);
  // Parses a stored or received reply; on failure logs, drops "promo_save_v2" and gives none.
  std::optional<std::vector<CrossPromoResponse>> ParseReply(const std::string& text);
  void SendImpression(int index);
  void SendRequest(const std::string& url);
  int Clamp(int index) const;
  const CrossPromoData* Find(int index) const;

  bool isEnableCP = false;
  std::vector<CrossPromoResponse> cpResponses;
  std::vector<CrossPromoData> cpData;
  int32_t crossPromoIndex = 0;
  int32_t lastPromoIndex = -1;
  platform::RoutineHandle fetching;
  CrossPromoData defaultData = DefaultWithoutResponse();
  static CrossPromoData DefaultWithoutResponse() {
    CrossPromoData d;
    d.hasResponse = false;
    return d;
  }
};

}  // namespace LumaFox
