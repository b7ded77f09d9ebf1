#pragma once
// Composite formatting with indexed placeholders, culture-invariant:
//   Format("{0}_{1}", "level", 3)      -> "level_3"
//   Format("{1:00}", "x", 5)           -> "05"
//   Format("{0:n0}", 1234567)          -> "1,234,567"
//   Format("{0:0.0} / {0:F2}", 2.345)  -> "2.3 / 2.35"   (halves round away from zero)
//   Format("{0}", 1.5f)                -> "1.5"          (shortest text that reads back the same)
// A placeholder that cannot be applied (bad index, unknown or unfitting format,
// missing brace) is left in the result as written; formatting never throws.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

// One argument of a composite format: integers, floats, text and booleans.
class FormatArg {
 public:
  enum class Kind { Int, UInt, Float, Double, Bool, String };

  template <class T>
    requires(std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
  FormatArg(T v) : kind_(Kind::Int), i_(v) {}
  template <class T>
    requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>)
  FormatArg(T v) : kind_(Kind::UInt), u_(v) {}
  template <class T>
    requires std::is_enum_v<T>
  FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
  FormatArg(char c) : kind_(Kind::String), s_(1, c) {}
  FormatArg(float v) : kind_(Kind::Float), d_(v) {}
  FormatArg(double v) : kind_(Kind::Double), d_(v) {}
  FormatArg(bool v) : kind_(Kind::Bool), b_(v) {}
  FormatArg(const char* v) : kind_(Kind::String), s_(v ? v : "") {}
  FormatArg(std::string v) : kind_(Kind::String), s_(std::move(v)) {}
  FormatArg(std::string_view v) : kind_(Kind::String), s_(v) {}

  Kind kind() const { return kind_; }
  int64_t asInt() const { return i_; }
  uint64_t asUInt() const { return u_; }
  double asDouble() const { return d_; }
  bool asBool() const { return b_; }
  const std::string& asString() const { return s_; }

 private:
  Kind kind_;
  int64_t i_ = 0;
  uint64_t u_ = 0;
  double d_ = 0;
  bool b_ = false;
  std::string s_;
};

std::string FormatArgs(std::string_view format, std::span<const FormatArg> args);

template <class... A>
std::string Format(std::string_view format, const A&... args) {
  if constexpr (sizeof...(A) == 0) {
    return FormatArgs(format, {});
  } else {
    const FormatArg list[] = {FormatArg(args)...};
    return FormatArgs(format, list);
  }
}

// One value with a format string ("n0", "F2", "00", "0.##", "D3", "X", "P0",
// "G", "R", ""), as a placeholder's part after the colon. An unusable format
// string gives nullopt-like failure: `ok` is set false and the result is empty.
std::string FormatValue(const FormatArg& value, std::string_view formatString, bool* ok = nullptr);

// General text of a number: the shortest digits that read back as the same
// value, in fixed notation unless the number is very large or very small
// (1.5f -> "1.5", 2.0f -> "2", 1e-5f -> "1E-05", 1e7f -> "1E+07").
std::string NumberToString(float value);
std::string NumberToString(double value);

}  // namespace platform
