/*
 * Posts the bundle id to the backend and compares the build number in the reply's message with the
 * running build's. StartCheckingNewVersion starts a coroutine that waits for the reply and hands
 * it to ReadReply, which sets the two result flags. A failed check leaves both flags as they were,
 * so a later call can try again.
 */
#include "views/NewVersionChecker.h"

#include <charconv>
#include <exception>
#include <optional>

#include "foundation/Logger.h"
#include "foundation/Utils.h"
#include "online/backend/GameInfo.h"
#include "online/config/RemoteConfig.h"
#include "platform/core/Registry.h"
#include "platform/net/Http.h"

namespace {

const auto kRegisterNewVersionChecker = platform::Register<NewVersionChecker>("NewVersionChecker");

// A whole decimal 32-bit number, blanks around it allowed; none otherwise.
std::optional<int32_t> ParseBuildNumber(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  // std::from_chars accepts no leading plus, so it is dropped first: " +42 " is read as 42.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Both tests are needed: "12a" parses 12 but stops before the end, while 2147483648 is consumed
  // whole and reported as out of range.
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

void NewVersionChecker::StartCheckingNewVersion(const LumaFox::GameInfo& gameInfo) {
  if (IsChecking() || isNewVersionChecked) return;
  // The request is built now, so the caller's settings asset need not outlive it.
  const VersionData body(gameInfo.BundleId(), "android");
  platform::HttpRequest request =
      LumaFox::Utils::GetRequest(gameInfo.Endpoint(UPDATER_API), "POST", gameInfo.lumafoxToken,
                                 LumaFox::Utils::GetBodyRawFromSerializeClass(body), REQUEST_TIMEOUT);
  checkingCoroutine =
      StartCoroutine(CheckRoutine(platform::Ref<NewVersionChecker>(this), std::move(request), gameInfo.buildNumber));
}

platform::Routine NewVersionChecker::CheckRoutine(platform::Ref<NewVersionChecker> self, platform::HttpRequest request,
                                                  std::string buildNumber) {
  auto op = platform::Http::Send(std::move(request));
  co_await op;
  // The checker may be destroyed while the request is in flight, so it is tested before any member
  // is touched.
  if (!self) co_return;
  self->ReadReply(op->response, buildNumber);
  // Cleared only after the reply is read, so IsChecking covers the reading too.
  self->checkingCoroutine = {};
}

void NewVersionChecker::ReadReply(const platform::HttpResponse& response, const std::string& buildNumber) {
  if (!response.succeeded()) {
    LumaFox::Logger::Error("Error: " + platform::EscapeForLog(response.errorText), LumaFox::Logger::TAG);
    return;
  }
  if (response.statusCode != 200) return;
  const std::string text(response.body.begin(), response.body.end());
  LumaFox::ResponseData data;
  try {
    data = LumaFox::Records::ParseJson<LumaFox::ResponseData>(text);
  } catch (const std::exception& e) {
    LumaFox::Logger::Error("Unreadable reply: " + platform::EscapeForLog(e.what()), TAG);
    return;
  }
  LumaFox::Logger::Info(
      "Response data: " + platform::EscapeForLog(text) + " vs data: " + platform::EscapeForLog(data.message), TAG);
  if (data.message.empty()) return;
  const std::optional<int32_t> ours = ParseBuildNumber(buildNumber);
  const std::optional<int32_t> store = ParseBuildNumber(data.message);
  if (!ours || !store) return;
  // Set only when both numbers are readable; every earlier return leaves the check open to a
  // retry.
  isNewVersionChecked = true;
  // Store 120 against our 118 sets the flag; an equal or lower store build leaves it alone.
  if (*store > *ours) hasNewBuildVersion = true;
}
