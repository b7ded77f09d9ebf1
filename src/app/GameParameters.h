#pragma once
// The reward amounts, a shared data asset ("Data/GameParameters"): cash per
// finished level and per shop video, the reward multiplier and the gift
// progress per level. The game configuration may replace them at start-up.
#include <cstdint>

#include "online/backend/GameConfig.h"
#include "platform/core/Resources.h"

class GameParameters : public platform::DataAsset {
 public:
  LumaFox::GameParam data;

  int32_t LevelCash() const { return data.levelCash; }
  int32_t ShopVideoCash() const { return data.shopVideoCash; }
  int32_t Multiplier() const { return data.multiplier; }
  int32_t GiftProgressLevelInc() const { return data.giftProgressLevelInc; }

  // Fills the built-in amounts, but only when all four are 0.
  void InitDefaultValue();
  void SetGameData(const LumaFox::GameParam& param) { data = param; }

  void Fields(platform::FieldVisitor& v) override;
};
