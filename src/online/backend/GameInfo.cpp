#include "online/backend/GameInfo.h"

#include "foundation/Utils.h"
#include "platform/core/Application.h"
#include "platform/core/Registry.h"

namespace LumaFox {

namespace {
const auto kRegisterGameInfo = platform::Register<GameInfo>("GameInfo");
}

GameInfo* GameInfo::Load() { return platform::Resources::Load<GameInfo>(ASSET_PATH); }
void GameInfo::ApplyDeploymentSettings() {}
std::string GameInfo::BaseURL() const { return apiURL.empty() ? std::string() : Utils::DecodeBase64(apiURL); }
bool GameInfo::HasBackend() const { return !BaseURL().empty(); }
void GameInfo::SetBackendAddress(std::string_view address) {
  std::string a(address);
  if (!a.empty() && a.back() != '/') a += '/';
  apiURL = a.empty() ? std::string() : Utils::EncodeBase64(a);
}
std::string GameInfo::Endpoint(std::string_view path) const { return BaseURL() + std::string(path); }
std::string GameInfo::BundleId() const { return bundleId.empty() ? platform::Application::identifier() : bundleId; }
std::string GameInfo::AppVersion() const { return buildVersion + "-" + buildNumber; }
int32_t GameInfo::BuildNumberValue() const { return 0; }
void GameInfo::Fields(platform::FieldVisitor& v) { DataAsset::Fields(v); }
void GameInfo::OnLoaded() { ApplyDeploymentSettings(); }

}  // namespace LumaFox
