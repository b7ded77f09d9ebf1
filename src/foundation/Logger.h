#pragma once
// The one way the game writes to the platform log. A line is the tag, the
// device's backend user id in brackets once it is known, and the message, run
// together. Info and Warning are silent in release builds.
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Object.h"

namespace LumaFox {

class Logger {
 public:
  static constexpr const char* TAG = "[LumaFox]";

  template <class M>
  static void Important(const M& mess, const std::string& tag = TAG, const platform::Object* context = nullptr) {
    WriteImportant(Text(mess), tag, context);
  }
  template <class M>
  static void Error(const M& message, const std::string& tag = TAG, const platform::Object* context = nullptr) {
    WriteError(Text(message), tag, context);
  }
  template <class M>
  static void Info(const M& mess, const std::string& tag = TAG, const platform::Object* context = nullptr) {
    if constexpr (kDebugLines) WriteInfo(Text(mess), tag, context);
  }
  template <class M>
  static void Warning(const M& mess, const std::string& tag = TAG, const platform::Object* context = nullptr) {
    if constexpr (kDebugLines) WriteWarning(Text(mess), tag, context);
  }

  // Nothing reads it; kept as the flag's documented value.
  static bool _isDebug() { return false; }

  // The tag with the bracketed user id once the id is known.
  static std::string Prefix(const std::string& tag);

#ifdef LUMAFOX_DEBUG_BUILD
  static constexpr bool kDebugLines = true;
#else
  static constexpr bool kDebugLines = false;
#endif

 private:
  template <class M>
  static std::string Text(const M& m) {
    if constexpr (std::is_convertible_v<const M&, std::string_view>) {
      return std::string(std::string_view(m));
    } else if constexpr (std::is_same_v<M, bool>) {
      return m ? "True" : "False";
    } else {
      std::ostringstream out;
      out << m;
      return out.str();
    }
  }
  static void WriteImportant(const std::string& text, const std::string& tag, const platform::Object* context);
  static void WriteError(const std::string& text, const std::string& tag, const platform::Object* context);
  static void WriteInfo(const std::string& text, const std::string& tag, const platform::Object* context);
  static void WriteWarning(const std::string& text, const std::string& tag, const platform::Object* context);
};

}  // namespace LumaFox
