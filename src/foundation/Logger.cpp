/*
 * Puts the tag and user id in front of each message and hands the line to the platform log. The
 * writers share Prefix, which reads the id anew for each line, so the id shows up as soon as it is
 * set. Important and Info both log at the Info level; only the header's build check sets them
 * apart.
 */
#include "foundation/Logger.h"

#include "foundation/Singleton.h"
#include "online/backend/DeviceInfo.h"
#include "platform/core/Log.h"

namespace LumaFox {

std::string Logger::Prefix(const std::string& tag) {
  // Reading the instance creates the device facts on first use; a fresh one
  // has no id yet.
  const std::string& id = Utilities::Singleton<SDK::DeviceInfo>::Instance()->lxUID;
  if (id.empty()) return tag;
  // Tag "[Boot]" with id "42" gives "[Boot][42]".
  return tag + "[" + id + "]";
}

void Logger::WriteImportant(const std::string& text, const std::string& tag, const platform::Object* context) {
  platform::Log::Info(Prefix(tag) + text, context);
}

void Logger::WriteError(const std::string& text, const std::string& tag, const platform::Object* context) {
  platform::Log::Error(Prefix(tag) + text, context);
}

void Logger::WriteInfo(const std::string& text, const std::string& tag, const platform::Object* context) {
  platform::Log::Info(Prefix(tag) + text, context);
}

void Logger::WriteWarning(const std::string& text, const std::string& tag, const platform::Object* context) {
  platform::Log::Warning(Prefix(tag) + text, context);
}

}  // namespace LumaFox
