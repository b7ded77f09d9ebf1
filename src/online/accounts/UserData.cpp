/*
 * Converts the user records to and from JSON. Both readers parse into local variables and assign
 * the fields only once every key has passed, so a refused document leaves the record as it was.
 */
#include "online/accounts/UserData.h"

#include <limits>

namespace LumaFox {

namespace {
// An integer key that fits 32 bits; absent keeps `out`.
bool ReadInt32(const platform::Json& in, const char* key, int32_t& out) {
  auto it = in.find(key);
  if (it == in.end() || it->is_null()) return true;
  if (!it->is_number_integer()) return false;
  const int64_t v = it->get<int64_t>();
  // Must come before the signed test: 18446744073709551615 turns into -1 as a signed 64-bit value
  // and would pass the range below.
  if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    return false;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  out = static_cast<int32_t>(v);
  return true;
}
}  // namespace

void FirebaseUserData::WriteJson(platform::Json& out) const { out["v"] = version; }

bool FirebaseUserData::ReadJson(const platform::Json& in) {
  if (!in.is_object()) return false;
  int32_t v = 0;
  if (!ReadInt32(in, "v", v)) return false;
  version = v;
  return true;
}

void UserData::WriteJson(platform::Json& out) const {
  out["g"] = gem;
  if (savedItems)
    out["sih"] = *savedItems;
  else
    out["sih"] = nullptr;
  out["v"] = version;
}

bool UserData::ReadJson(const platform::Json& in) {
  if (!in.is_object()) return false;
  int32_t g = 0, v = 0;
  if (!ReadInt32(in, "g", g) || !ReadInt32(in, "v", v)) return false;
  std::optional<std::vector<std::string>> items;
  if (auto it = in.find("sih"); it != in.end() && !it->is_null()) {
    // The database may hand a list back as an object of indices.
    std::vector<std::pair<size_t, std::string>> indexed;
    if (it->is_array()) {
      for (size_t i = 0; i < it->size(); ++i) {
        if (!(*it)[i].is_string()) return false;
        indexed.emplace_back(i, (*it)[i].get<std::string>());
      }
    } else if (it->is_object()) {
      for (auto e = it->begin(); e != it->end(); ++e) {
        size_t index = 0;
        try {
          size_t used = 0;
          index = std::stoul(e.key(), &used);
          // stoul stops at the first character that is no digit, so "3x" would read as 3;
          // comparing the used length refuses it.
          if (used != e.key().size()) return false;
        } catch (...) {
          return false;
        }
        if (!e.value().is_string()) return false;
        indexed.emplace_back(index, e.value().get<std::string>());
      }
      // Orders by number, since as text "10" comes before "2". Gaps in the indices close up: 0 and
      // 2 give a list of two names.
      std::sort(indexed.begin(), indexed.end());
    } else {
      return false;
    }
    // Created even when there are no names, so an empty list stays distinct from none.
    items.emplace();
    for (auto& [i, name] : indexed) items->push_back(std::move(name));
  }
  gem = g;
  version = v;
  savedItems = std::move(items);
  return true;
}

}  // namespace LumaFox
