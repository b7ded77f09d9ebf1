#pragma once
// JSON helpers for top-level arrays, which the record reader cannot take on
// their own: the text is wrapped as the one field `array` of a record.
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "foundation/records/RecordJson.h"

namespace LumaFox {

class JsonHelper {
 public:
  template <class T>
  struct Wrapper {
    std::vector<T> array;
    static constexpr auto Fields() { return std::make_tuple(Records::MakeField("array", &Wrapper::array)); }
  };

  // The elements of a JSON array text; throws Records::RecordJsonError.
  template <class T>
  static std::vector<T> getJsonArray(std::string_view json) {
    return Records::ParseJson<Wrapper<T>>(WrapArray(json)).array;
  }

  // The JSON texts of the elements, between square brackets, separated by commas.
  template <class T>
  static std::string getString(const std::vector<T>& array) {
    std::string out = "[";
    for (size_t i = 0; i < array.size(); ++i) {
      if (i) out += ",";
      out += Records::ToJsonText(array[i]);
    }
    return out + "]";
  }

  // "{ \"array\": " + json + "}".
  static std::string WrapArray(std::string_view json);
};

}  // namespace LumaFox
