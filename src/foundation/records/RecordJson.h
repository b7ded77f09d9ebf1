#pragma once
// The JSON form of plain records: a compact object of the record's fields in
// declaration order, keyed by field name. Reading leaves a field at its
// default when its key is missing, and fails with RecordJsonError when a value
// has the wrong kind. Keys the record does not know are ignored.
#include <cmath>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/records/RecordFields.h"
#include "platform/core/Json.h"

namespace LumaFox::Records {

class RecordJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where reading is, for messages, and the keys nobody asked for.
struct JsonReadContext {
  std::string path;
  std::vector<std::string>* unknownKeys = nullptr;  // set: collect "path.key" of unknown keys
};

template <class T, class Enable = void>
struct JsonCodec;

namespace detail {
[[noreturn]] inline void Mismatch(const JsonReadContext& ctx, const char* expected) {
  throw RecordJsonError((ctx.path.empty() ? std::string("value") : ctx.path) + ": expected " + expected);
}
inline std::string Child(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}
// The shortest decimal text of a float, as a double: 0.1f is written as 0.1.
inline double FloatForJson(float f) {
  if (!std::isfinite(f)) return 0.0;
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf - 1, f);
  *res.ptr = '\0';
  return std::strtod(buf, nullptr);
}
}  // namespace detail

template <>
struct JsonCodec<std::string> {
  static platform::Json Write(const std::string& v) { return v; }
  static void Read(const platform::Json& j, std::string& v, const JsonReadContext& ctx) {
    if (j.is_null()) {
      v.clear();
    } else if (j.is_string()) {
      v = j.get<std::string>();
    } else {
      detail::Mismatch(ctx, "a string");
    }
  }
};

template <>
struct JsonCodec<bool> {
  static platform::Json Write(bool v) { return v; }
  static void Read(const platform::Json& j, bool& v, const JsonReadContext& ctx) {
    if (!j.is_boolean()) detail::Mismatch(ctx, "true or false");
    v = j.get<bool>();
  }
};

template <class I>
struct JsonCodec<I, std::enable_if_t<std::is_same_v<I, int32_t> || std::is_same_v<I, int64_t>>> {
  static platform::Json Write(I v) { return v; }
  static void Read(const platform::Json& j, I& v, const JsonReadContext& ctx) {
    if (j.is_number_integer() && !j.is_number_unsigned()) {
      const int64_t x = j.get<int64_t>();
      if (x < std::numeric_limits<I>::min() || x > std::numeric_limits<I>::max()) detail::Mismatch(ctx, "a smaller integer");
      v = static_cast<I>(x);
    } else if (j.is_number_unsigned()) {
      const uint64_t x = j.get<uint64_t>();
      if (x > static_cast<uint64_t>(std::numeric_limits<I>::max())) detail::Mismatch(ctx, "a smaller integer");
      v = static_cast<I>(x);
    } else {
      detail::Mismatch(ctx, "an integer");
    }
  }
};

template <>
struct JsonCodec<float> {
  static platform::Json Write(float v) { return detail::FloatForJson(v); }
  static void Read(const platform::Json& j, float& v, const JsonReadContext& ctx) {
    if (!j.is_number()) detail::Mismatch(ctx, "a number");
    v = j.get<float>();
  }
};

template <>
struct JsonCodec<double> {
  static platform::Json Write(double v) { return std::isfinite(v) ? v : 0.0; }
  static void Read(const platform::Json& j, double& v, const JsonReadContext& ctx) {
    if (!j.is_number()) detail::Mismatch(ctx, "a number");
    v = j.get<double>();
  }
};

template <class E>
struct JsonCodec<std::vector<E>> {
  static platform::Json Write(const std::vector<E>& list) {
    platform::Json out = platform::Json::array();
    for (const auto& e : list) {
      if constexpr (std::is_same_v<E, bool>)
        out.push_back(JsonCodec<bool>::Write(static_cast<bool>(e)));
      else
        out.push_back(JsonCodec<E>::Write(e));
    }
    return out;
  }
  static void Read(const platform::Json& j, std::vector<E>& list, const JsonReadContext& ctx) {
    list.clear();
    if (j.is_null()) return;
    if (!j.is_array()) detail::Mismatch(ctx, "an array");
    list.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      JsonReadContext inner{ctx.path + "[" + std::to_string(i) + "]", ctx.unknownKeys};
      E e{};
      JsonCodec<E>::Read(j[i], e, inner);
      list.push_back(std::move(e));
    }
  }
};

template <class V>
struct JsonCodec<std::optional<V>> {
  static platform::Json Write(const std::optional<V>& v) { return v ? JsonCodec<V>::Write(*v) : platform::Json(nullptr); }
  static void Read(const platform::Json& j, std::optional<V>& v, const JsonReadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    V value{};
    JsonCodec<V>::Read(j, value, ctx);
    v = std::move(value);
  }
};

template <FieldRecord R>
struct JsonCodec<R> {
  static platform::Json Write(const R& record) {
    platform::Json out = platform::Json::object();
    ForEachField<R>([&](const auto& field) {
      out[std::string(field.name)] = JsonCodec<std::decay_t<decltype(record.*(field.member))>>::Write(record.*(field.member));
    });
    return out;
  }
  static void Read(const platform::Json& j, R& record, const JsonReadContext& ctx) {
    if (!j.is_object()) detail::Mismatch(ctx, "an object");
    ForEachField<R>([&](const auto& field) {
      auto it = j.find(std::string(field.name));
      if (it == j.end()) return;
      JsonReadContext inner{detail::Child(ctx.path, field.name), ctx.unknownKeys};
      JsonCodec<std::decay_t<decltype(record.*(field.member))>>::Read(*it, record.*(field.member), inner);
    });
    if (ctx.unknownKeys) {
      for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        ForEachField<R>([&](const auto& field) { known = known || field.name == it.key(); });
        if (!known) ctx.unknownKeys->push_back(detail::Child(ctx.path, it.key()));
      }
    }
  }
};

// ---- entry points

template <class T>
platform::Json ToJson(const T& value) {
  return JsonCodec<T>::Write(value);
}

// Compact text, UTF-8; bytes that are not UTF-8 are replaced rather than refused.
template <class T>
std::string ToJsonText(const T& value) {
  return ToJson(value).dump(-1, ' ', false, platform::Json::error_handler_t::replace);
}

// Reads into `value`, whose defaults stand for missing keys.
template <class T>
void FromJson(const platform::Json& j, T& value, std::vector<std::string>* unknownKeys = nullptr) {
  JsonCodec<T>::Read(j, value, JsonReadContext{"", unknownKeys});
}

// Parses text into a default-constructed T; throws RecordJsonError on bad JSON
// or values of the wrong kind.
template <class T>
T ParseJson(std::string_view text, std::vector<std::string>* unknownKeys = nullptr) {
  platform::Json j = platform::Json::parse(text, nullptr, false);
  if (j.is_discarded()) throw RecordJsonError("the text is not valid JSON");
  T value{};
  FromJson(j, value, unknownKeys);
  return value;
}

}  // namespace LumaFox::Records
