#pragma once
// The cloud user record of this game: a change counter, the cash and the
// names of the owned shop items. For now only the fields the progress mirror
// touches; it grows with the account service.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace LumaFox {

struct UserData {
  int32_t version = 0;                                  // "v"
  int32_t gem = 0;                                      // "g": the cash total
  std::optional<std::vector<std::string>> savedItems;  // "sih": none until the first name

  bool HasItem(std::string_view name) const {
    return savedItems && std::find(savedItems->begin(), savedItems->end(), name) != savedItems->end();
  }
  // Appends without a duplicate check; callers ask HasItem first.
  void AddSavedItem(const std::string& name) {
    if (!savedItems) savedItems.emplace();
    savedItems->push_back(name);
  }
  void AddGem(int32_t value) { gem = std::max(gem + value, 0); }
  void SetGem(int32_t value) { gem = value; }
};

}  // namespace LumaFox
