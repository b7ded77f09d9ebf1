/*
 * Changes the cash and egg totals and raises the matching event after the new value is stored, so
 * a listener can read it at once. The event also fires when the total stays the same.
 */
#include "app/PlayerData.h"

#include <algorithm>

#include "platform/core/Registry.h"

namespace {

const auto kRegisterPlayerData = platform::Register<PlayerData>("PlayerData");

// Sums in 64 bits so that a large reward cannot wrap the total.
int32_t ClampedSum(int32_t total, int32_t value) {
  // A total of 100 and a value of -250 sum to -150, which is stored as 0.
  const int64_t sum = static_cast<int64_t>(total) + value;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

}  // namespace

void PlayerData::AddCash(int32_t value) {
  totalCash = ClampedSum(totalCash, value);
  CashChangedEvent.Invoke();
}

void PlayerData::AddEgg(int32_t value) {
  totalEgg = ClampedSum(totalEgg, value);
  EggChangedEvent.Invoke();
}

void PlayerData::SetCash(int32_t value) {
  totalCash = value;
  CashChangedEvent.Invoke();
}

void PlayerData::SetEgg(int32_t value) {
  totalEgg = value;
  EggChangedEvent.Invoke();
}

void PlayerData::Fields(platform::FieldVisitor& v) {
  DataAsset::Fields(v);
  v("totalCash", totalCash)("totalEgg", totalEgg);
}
