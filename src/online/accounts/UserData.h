#pragma once
// The cloud user record: a change counter in the base of every stored user
// record, and this game's record with the cash and the names of the owned shop
// items. Stored as JSON: {"g":250,"sih":null,"v":3} ("g" cash, "sih" item
// names or null before the first, "v" the change counter).
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Json.h"

namespace LumaFox {

class FirebaseUserData {
 public:
  FirebaseUserData() = default;
  virtual ~FirebaseUserData() = default;
  virtual void Reset() { version = 0; }
  virtual void Copy(const FirebaseUserData& other) { version = other.version; }
  // Takes `other` when its version is higher; true when it did.
  bool Merge(const FirebaseUserData* other) {
    if (!other || version >= other->version) return false;
    Copy(*other);
    return true;
  }
  // The record's keys into `out` (an object).
  virtual void WriteJson(platform::Json& out) const;
  // Reads the record's keys from `in`; false (and the record unchanged in
  // meaning) when `in` is not an object or a key has the wrong type or range.
  virtual bool ReadJson(const platform::Json& in);

  int32_t version = 0;  // "v"
};

class UserData : public FirebaseUserData {
 public:
  UserData() { Reset(); }
  void Reset() override {
    savedItems.reset();
    gem = 0;
    version = 0;
  }
  void Copy(const FirebaseUserData& other) override {
    version = other.version;
    if (const auto* o = dynamic_cast<const UserData*>(&other)) {
      gem = o->gem;
      if (o->savedItems)
        savedItems = *o->savedItems;
      else
        savedItems.reset();
    }
  }
  void WriteJson(platform::Json& out) const override;
  bool ReadJson(const platform::Json& in) override;

  bool HasItem(std::string_view name) const {
    return savedItems && std::find(savedItems->begin(), savedItems->end(), name) != savedItems->end();
  }
  // Appends without a duplicate check; callers ask HasItem first.
  void AddSavedItem(const std::string& name) {
    if (!savedItems) savedItems.emplace();
    savedItems->push_back(name);
  }
  void AddGem(int32_t value) {
    const int64_t sum = static_cast<int64_t>(gem) + value;
    gem = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
  }
  void SetGem(int32_t value) { gem = value; }

  int32_t gem = 0;                                      // "g": the cash total
  std::optional<std::vector<std::string>> savedItems;  // "sih": none until the first name
};

}  // namespace LumaFox
