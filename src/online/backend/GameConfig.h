#pragma once
// The game configuration record, as the backend sends it (JSON keyed by field
// name) and as the cached and built-in configuration files hold it (a whole
// record file). A key the document lacks leaves its field at the default here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "foundation/records/RecordFields.h"
#include "online/ads/AdsFrequencyDef.h"

namespace LumaFox {

// The reward parameters. All zero selects the game's built-in defaults.
struct GameParam {
  int32_t levelCash = 0;
  int32_t shopVideoCash = 0;
  int32_t multiplier = 0;
  int32_t giftProgressLevelInc = 0;

  static constexpr const char* kRecordType = "GameParam";
  static constexpr auto Fields() {
    using R = GameParam;
    using Records::MakeField;
    return std::make_tuple(MakeField("levelCash", &R::levelCash), MakeField("shopVideoCash", &R::shopVideoCash),
                           MakeField("multiplier", &R::multiplier),
                           MakeField("giftProgressLevelInc", &R::giftProgressLevelInc));
  }
  bool operator==(const GameParam&) const = default;
};

struct GameConfig {
  // The community-chat address shipped with the build.
  static constexpr std::string_view DEFAULT_DISCORD_LINK = "https://discord.gg/lumafox";

  std::string cfgId = "localConfig";
  int32_t pushNotificationMinLevel = 15;
  std::string debugCode;
  int32_t reviewLevel = 5;
  bool showCrossPromote = false;
  std::optional<std::vector<std::string>> levelsData;     // none until configured
  std::optional<SDK::AdsFrequencyDef> adsFrequencyDef;  // none until configured
  GameParam gameParams;
  std::string discordLink = std::string(DEFAULT_DISCORD_LINK);
  float audioAdsTimer = 30.0f;
  int32_t attMinLevel = 5;
  bool checkiOS145 = false;
  bool showEasterEgg = false;

  static constexpr const char* kRecordType = "GameConfig";
  static constexpr auto Fields() {
    using R = GameConfig;
    using Records::MakeField;
    return std::make_tuple(
        MakeField("cfgId", &R::cfgId), MakeField("pushNotificationMinLevel", &R::pushNotificationMinLevel),
        MakeField("debugCode", &R::debugCode), MakeField("reviewLevel", &R::reviewLevel),
        MakeField("showCrossPromote", &R::showCrossPromote), MakeField("levelsData", &R::levelsData),
        MakeField("adsFrequencyDef", &R::adsFrequencyDef), MakeField("gameParams", &R::gameParams),
        MakeField("discordLink", &R::discordLink), MakeField("audioAdsTimer", &R::audioAdsTimer),
        MakeField("attMinLevel", &R::attMinLevel), MakeField("checkiOS145", &R::checkiOS145),
        MakeField("showEasterEgg", &R::showEasterEgg));
  }
  bool operator==(const GameConfig&) const = default;

  // The record of a JSON document; throws Records::RecordJsonError.
  static GameConfig FromJson(std::string_view json);
  std::string ToJson() const;
};

}  // namespace LumaFox
