#pragma once
// The player's cash and egg totals, a shared data asset ("Data/PlayerData").
// Each total has a changed notification. Only the cash reaches the progress
// file; the eggs start from the asset's value at every start.
#include <cstdint>

#include "platform/core/Action.h"
#include "platform/core/Resources.h"

class PlayerData : public platform::DataAsset {
 public:
  platform::Action<> CashChangedEvent;
  int32_t totalCash = 0;
  platform::Action<> EggChangedEvent;
  int32_t totalEgg = 0;

  // The total moves by `value` but never below 0.
  void AddCash(int32_t value);
  void AddEgg(int32_t value);
  // The total becomes `value` as given, negative values included.
  void SetCash(int32_t value);
  void SetEgg(int32_t value);
  bool IsEnoughCash(int32_t value) const { return totalCash >= value; }
  bool IsEnoughEgg(int32_t value) const { return totalEgg >= value; }
  int32_t TotalCash() const { return totalCash; }
  int32_t TotalEgg() const { return totalEgg; }

  void Fields(platform::FieldVisitor& v) override;
};
