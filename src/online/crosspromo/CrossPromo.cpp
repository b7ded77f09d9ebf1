/*
 * Fetches promotion campaigns and deals them out to tiles through cpData, where a list position
 * ties everything together: it names the image file on disk, it is what UpdateButton hands to a
 * tile, and it comes back from the tile in lookups and taps, with -1 for the default campaign.
 * CheckCrossPromoLink starts the routine that rebuilds the list and runs the downloads. Images
 * reach memory separately through PreloadingImage, which the fetch calls for position 0 and
 * UpdateButton for the position after the one shown. The textures are destroyed here, so a tile
 * must cope with its sheet disappearing.
 */
#include "online/crosspromo/CrossPromo.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <system_error>

#include "foundation/JsonHelper.h"
#include "foundation/Logger.h"
#include "foundation/OfflineData.h"
#include "foundation/ToFileDownloadHandler.h"
#include "foundation/Utils.h"
#include "online/backend/DeviceInfo.h"
#include "online/backend/GameInfo.h"
#include "online/backend/LumaFoxSDK.h"
#include "online/backend/TrackingManager.h"
#include "online/crosspromo/CrossPromoButton.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/net/Http.h"
#include "platform/render/ImageIO.h"
#include "platform/render/Texture.h"
#include "platform/storage/Files.h"

namespace LumaFox {

namespace {

const auto kRegisterCrossPromo = platform::Register<CrossPromo>("LumaFox.CrossPromo");

bool Failed(const platform::HttpResponse& r) { return r.isNetworkError() || r.isHttpError(); }

// The number before the first "x" of a resolution such as "128x128".
std::optional<int32_t> LeadingNumber(const std::string& resolution) {
  std::string_view s(resolution);
  // Without an "x", find gives npos and substr keeps the whole text, so "128" reads the same as
  // "128x128".
  s = s.substr(0, s.find('x'));
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // from_chars accepts a minus sign but no plus sign, so a leading plus is dropped first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int32_t value = 0;
  const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
  // The number must use up all the text before the "x": "128px" leaves "128p", parsing stops at
  // the "p", and the result is none rather than 128. Numbers too large for int32_t also give none.
  if (s.empty() || res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

// A new texture of the decoded bytes; none (and the texture freed) when they are
// no image. The header is checked first: only PNG and JPEG images up to the
// size cap are decoded; `why` says what was wrong.
platform::Texture2D* DecodeTexture(const std::vector<uint8_t>& bytes, std::string* why = nullptr) {
  platform::ImageInfo info;
  if (!platform::ReadImageInfo(bytes.data(), bytes.size(), info, why)) return nullptr;
  platform::Texture2D* texture = platform::Texture2D::Create(2, 2);
  if (!texture) return nullptr;
  if (!texture->LoadImage(bytes)) {
    if (why) *why = "the image cannot be decoded";
    platform::Destroy(texture);
    return nullptr;
  }
  texture->Apply();
  return texture;
}

// Clears the reference after destroying, so a second call on the same field does nothing and
// HasTexture turns false at once.
void DestroyTexture(platform::Ref<platform::Texture2D>& texture) {
  if (texture) platform::Destroy(texture.get());
  texture = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- files

std::filesystem::path CrossPromo::PromoFolder() {
  // The folder is created on demand at each call. If that fails the path is still returned, and
  // the file operations of the callers have to handle the failure themselves.
  const std::filesystem::path folder = platform::Application::persistentDataPath() / PROMO_DIR;
  if (!platform::CreateDirectories(folder)) Logger::Error("Cannot create the folder " + folder.string(), TAG);
  return folder;
}

std::string CrossPromo::PromoFileName(int index) {
  return std::string(PROMO_DATA_NAME) + (index > 0 ? std::to_string(index) : std::string()) + PROMO_DATA_EXT;
}

void CrossPromo::DeletePromoFile(int index) {
  // Removing a file that does not exist sets no error code, so callers may delete a position
  // without checking whether it ever had an image.
  if (auto path = Utils::FileInFolder(PromoFolder(), PromoFileName(index))) {
    std::error_code ec;
    std::filesystem::remove(*path, ec);
    if (ec) Logger::Error("Cannot delete " + path->string() + ": " + ec.message(), TAG);
  }
}

// ---------------------------------------------------------------- default campaign

platform::Routine CrossPromo::LoadDefaultData() {
  // The object can be destroyed while the routine is suspended, so self is tested after each
  // co_await before a member is touched.
  platform::Ref<CrossPromo> self(this);
  std::string text;
  co_await Utils::GetStreamingAssetText(DEFAULT_DATA_PATH, [&text](const std::string& t) { text = t; });
  if (!self) co_return;
  if (!text.empty()) {
    try {
      defaultData.response = Records::ParseJson<CrossPromoResponse>(text);
      // Set only after parsing has succeeded. If ParseJson throws, this stays false, and
      // HasDefaultCrossPromo keeps the default campaign off the tiles even when its image loads.
      defaultData.hasResponse = true;
    } catch (const std::exception& e) {
      Logger::Important(platform::EscapeForLog(e.what()), IMPORTANT_TAG);
    }
  }
  co_await platform::NextFrame{};
  if (!self) co_return;

  std::vector<uint8_t> bytes;
  co_await Utils::GetStreamingAssetData(DEFAULT_IMAGE_PATH, [&bytes](const std::vector<uint8_t>& b) { bytes = b; });
  if (!self) co_return;
  if (!bytes.empty()) {
    DestroyTexture(defaultData.texture);
    std::string why;
    if (platform::Texture2D* texture = DecodeTexture(bytes, &why)) {
      defaultData.texture = texture;
      defaultData.textureSize = platform::Vector2(static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    } else {
      Logger::Important(std::string(DEFAULT_IMAGE_PATH) + " is no image: " + why, IMPORTANT_TAG);
    }
  }
  co_await platform::NextFrame{};
  if (!self) co_return;
  // Comes last because the grid needs both the parsed resolution and the decoded texture; with
  // either one missing the call changes nothing.
  UpdateCrossPromoImageInfo(defaultData);
}

// ---------------------------------------------------------------- fetch

void CrossPromo::CheckCrossPromoLink(const GameInfo& gameInfo) {
  // The fetch routine keeps running until its downloads have ended, so this also prevents a second
  // fetch from reassigning list positions while images are still being written under them.
  if (IsFetching()) return;
  // The values are copied into info, which the routine then owns, so it holds no reference to
  // gameInfo across its suspensions.
  FetchInfo info;
  info.hasBackend = gameInfo.HasBackend();
  info.url = gameInfo.Endpoint(PROMO_API);
  info.token = gameInfo.lumafoxToken;
  info.lxUid = SDK::DeviceInfo::Instance()->LXUID();
  info.platform = SDK::DeviceInfo::Instance()->Platform();
  info.bundleId = gameInfo.BundleId();
  fetching = StartCoroutine(CheckingCrossPromoURL(std::move(info)));
}

bool CrossPromo::IsFetching() const { return fetching.IsRunning(); }

std::optional<std::vector<CrossPromoResponse>> CrossPromo::ParseReply(const std::string& text) {
  try {
    return JsonHelper::getJsonArray<CrossPromoResponse>(text);
  } catch (const std::exception& e) {
    Logger::Important(platform::EscapeForLog(e.what()), IMPORTANT_TAG);
    OfflineData::ClearKey(PROMO_SAVE);
    return std::nullopt;
  }
}

platform::Routine CrossPromo::CheckingCrossPromoURL(FetchInfo info) {
  std::optional<std::vector<CrossPromoResponse>> responses;
  if (!info.hasBackend) {
    // Offline by configuration: the path alone would be taken for a host
    // name, so nothing is sent and the stored reply stands in.
    Logger::Error("Error: no backend address is configured", TAG);
  } else {
    CrossPromoRequest body{info.lxUid, info.platform, info.bundleId};
    platform::HttpRequest request =
        Utils::GetRequest(info.url, "POST", info.token, Utils::GetBodyRawFromSerializeClass(body), REQUEST_TIMEOUT);
    request.maxResponseBytes = MAX_REPLY_BYTES;
    auto op = platform::Http::Send(std::move(request));
    co_await op;
    if (Failed(op->response)) {
      Logger::Error("Error: " + platform::EscapeForLog(op->response.errorText), TAG);
    } else if (op->response.statusCode == 200) {
      const std::string text = op->response.text();
      // Parsed before it is stored, so text that cannot be parsed never becomes the saved reply. A
      // status that is neither 200 nor an error leaves responses unset and leads to the stored
      // reply below.
      responses = ParseReply(text);
      if (responses) OfflineData::SetString(PROMO_SAVE, text);
    }
  }
  if (!responses || responses->empty()) {
    // Offline, or the backend had nothing: the last reply that parsed stands in.
    const std::string stored = OfflineData::GetString(PROMO_SAVE, "");
    if (!stored.empty()) responses = ParseReply(stored);
  }

  // The old campaigns stay usable while the request is under way and go only now. This happens
  // before the empty check, so when no list is available the tiles move to the default campaign.
  DisposeCPData();
  if (!responses || responses->empty()) co_return;
  cpResponses = std::move(*responses);

  // The downloads run side by side, each bounded by its own time-out: a
  // campaign host that hangs delays no other campaign.
  std::vector<std::pair<int, platform::RoutineHandle>> downloads;
  // The loop holds a reference into cpResponses across a suspension. That works because only this
  // routine assigns the vector, and CheckCrossPromoLink lets one fetch run at a time.
  for (const CrossPromoResponse& response : cpResponses) {
    if (SDK::LumaFoxSDK::IsAppInstalled(response.bundleId)) continue;
    // Positions count only the campaigns kept. If the first of three belongs to an installed app,
    // the second gets position 0 and the third position 1, so an index into cpData must not be
    // used on cpResponses.
    const int index = static_cast<int>(cpData.size());
    CrossPromoData data;
    data.response = response;
    cpData.push_back(std::move(data));
    if (!response.imageLink.empty()) {
      // The index and a copy of the link are passed, not a pointer into cpData, because later
      // push_back calls can move its elements.
      downloads.emplace_back(index, StartCoroutine(DownloadingPromoAsset(index, response.imageLink)));
    } else {
      // An older list's image at this position is not this campaign's.
      DeletePromoFile(index);
    }
    co_await platform::NextFrame{};
  }
  // The first campaign's image is preloaded as soon as it is in, while slower
  // hosts are still being waited for.
  bool preloaded = false;
  for (;;) {
    // Downloads are added in list order, so only the front entry can belong to position 0. If the
    // front has another position, campaign 0 has no image link and there is nothing to wait for.
    const bool firstDone = downloads.empty() || downloads.front().first != 0 || !downloads.front().second.IsRunning();
    if (!preloaded && firstDone && !cpData.empty()) {
      // Harmless when campaign 0 has no file: PreloadingImage returns and the campaign stays
      // without a texture.
      PreloadingImage(0);
      preloaded = true;
    }
    if (std::none_of(downloads.begin(), downloads.end(), [](const auto& d) { return d.second.IsRunning(); })) break;
    co_await platform::NextFrame{};
  }
}

platform::Routine CrossPromo::DownloadingPromoAsset(int index, std::string imageLink) {
  auto handler = ToFileDownloadHandler::InFolder(PromoFolder(), PromoFileName(index), DOWNLOAD_BUFFER);
  // With no handler there is nowhere to write the image, so no request is sent.
  if (!handler) co_return;
  platform::HttpRequest request = Utils::GetRequest(imageLink, "GET", std::nullopt, {}, IMAGE_TIMEOUT);
  // Campaign images may live behind a content host's redirects; no backend
  // header is sent with them.
  request.redirects = platform::RedirectPolicy::AnyHost;
  request.maxResponseBytes = MAX_IMAGE_BYTES;
  request.downloadHandler = handler;
  auto op = platform::Http::Send(std::move(request));
  co_await op;
  if (Failed(op->response)) {
    Logger::Error(platform::EscapeForLog(op->response.errorText) + " (" + platform::UrlForLog(imageLink) + ")", TAG);
    handler->Cancel();
    // Without its own image the campaign is skipped, not shown with an older one.
    DeletePromoFile(index);
  }
}

// ---------------------------------------------------------------- images

void CrossPromo::PreloadingImage(int index) {
  if (index < 0 || index >= static_cast<int>(cpData.size())) return;
  CrossPromoData& data = cpData[index];
  const auto path = Utils::FileInFolder(PromoFolder(), PromoFileName(index));
  // A missing file is passed over without a log entry, since the campaign may have no image or its
  // download may have failed or not finished.
  if (!path || !platform::FileExists(*path)) return;
  auto bytes = platform::ReadFileBytes(*path);
  // A failed read leaves the file in place for a later attempt, unlike contents that do not
  // decode, which are deleted below.
  if (!bytes) {
    Logger::Important("Cannot read " + path->string(), IMPORTANT_TAG);
    return;
  }
  std::string why;
  platform::Texture2D* texture = DecodeTexture(*bytes, &why);
  if (!texture) {
    // Such a file would be read again at every start: it goes.
    Logger::Important(path->string() + " is no image (" + why + "); removed", IMPORTANT_TAG);
    DeletePromoFile(index);
    return;
  }
  // The old texture is released only once the new one has decoded, so a failed load leaves the
  // campaign as it was.
  DestroyTexture(data.texture);
  data.texture = texture;
  UpdateCrossPromoImageInfo(data);
}

// Works out how many cells the sheet has across and down. One number serves both directions: a
// 1024 by 512 sheet with resolution "128x128" gives a grid of 8 by 4. Without a readable
// resolution, cellSize keeps its earlier value, 256 unless something changed it.
void CrossPromo::UpdateCrossPromoImageInfo(CrossPromoData& data) {
  if (!data.texture || !data.hasResponse) return;
  data.textureSize = platform::Vector2(static_cast<float>(data.texture->width()), static_cast<float>(data.texture->height()));
  if (!data.response.resolution.empty()) {
    if (auto cell = LeadingNumber(data.response.resolution)) {
      // Zero would make the division below meaningless and a negative size would give a negative
      // grid, so cellSize stays positive.
      if (*cell > 0)
        data.cellSize = *cell;
      else
        Logger::Error("Refused the cell size " + std::to_string(*cell) + " of \"" + data.response.name + "\"", TAG);
    }
  }
  data.gridSize = data.textureSize / static_cast<float>(data.cellSize);
}

// ---------------------------------------------------------------- lookups

int CrossPromo::Clamp(int index) const {
  // On an empty list last is -1 and the result is no valid position, so callers must check for an
  // empty list first, as Find and SendImpression do.
  const int last = static_cast<int>(cpData.size()) - 1;
  return index < 0 ? 0 : (index > last ? last : index);
}

const CrossPromo::CrossPromoData* CrossPromo::Find(int index) const {
  if (index == -1) return &defaultData;
  if (cpData.empty()) return nullptr;
  return &cpData[Clamp(index)];
}

platform::Texture2D* CrossPromo::GetTexture(int index) const {
  const CrossPromoData* data = Find(index);
  return data ? data->texture.get() : nullptr;
}

platform::Vector2 CrossPromo::GetGridSize(int index) const {
  const CrossPromoData* data = Find(index);
  return data ? data->gridSize : platform::Vector2(0, 0);
}

std::string CrossPromo::GetGameName(int index) const {
  const CrossPromoData* data = Find(index);
  return data && data->hasResponse ? data->response.name : std::string();
}

// Both halves are needed: the texture to draw, and the response for the name and the store page.
bool CrossPromo::HasDefaultCrossPromo() const { return defaultData.texture && defaultData.hasResponse; }

bool CrossPromo::HasTexture(int index) const {
  // Unlike Find, this neither clamps nor accepts -1, so UpdateButton can use it as the bounds
  // check for an index left from an earlier list.
  return index >= 0 && index < static_cast<int>(cpData.size()) && cpData[index].texture;
}

void CrossPromo::DisposeCPData() {
  for (CrossPromoData& data : cpData) DestroyTexture(data.texture);
  cpData.clear();
}

void CrossPromo::OnDestroy() {
  // An object that is not the singleton instance leaves without releasing anything.
  if (!IsInstance()) return;
  DisposeCPData();
  DestroyTexture(defaultData.texture);
}

// ---------------------------------------------------------------- rotation and taps

void CrossPromo::UpdateButton(CrossPromoButton* button, bool /*allowNativeAds*/) {
  if (!button) return;
  if (!isEnableCP) {
    button->Hide();
    return;
  }
  if (!cpData.empty()) {
    const int count = static_cast<int>(cpData.size());
    // crossPromoIndex outlives the list it was set for, so it is brought back into range: 4 with
    // three campaigns becomes 1. Adding count before the second remainder also covers negative
    // values.
    crossPromoIndex = ((crossPromoIndex % count) + count) % count;
    int shown = crossPromoIndex;
    // Takes the first campaign from crossPromoIndex onward that has a texture in memory, wrapping
    // at the end. With three campaigns, index 1 and a texture only at 2, it picks 2 and the next
    // turn starts at 0.
    for (int step = 0; step < count; ++step) {
      const int candidate = (crossPromoIndex + step) % count;
      if (HasTexture(candidate)) {
        shown = candidate;
        break;
      }
    }
    if (HasTexture(shown)) {
      SendImpression(shown);
      button->SetContent(shown);
      // Only a few sheets are held at once: the one shown before goes.
      if (lastPromoIndex != -1 && lastPromoIndex != shown && HasTexture(lastPromoIndex))
        DestroyTexture(cpData[lastPromoIndex].texture);
      lastPromoIndex = shown;
      crossPromoIndex = (shown + 1) % count;
      // Loads the following image now so that it is ready at the next call. With a single campaign
      // the next index equals the shown one and nothing is loaded.
      if (crossPromoIndex != shown && !HasTexture(crossPromoIndex)) PreloadingImage(crossPromoIndex);
      return;
    }
  }
  if (HasDefaultCrossPromo())
    button->SetContent(-1);
  else
    button->Hide();
}

// Reports through two channels, the tracking event and the campaign's own link. UpdateButton calls
// it each time it shows a campaign, so a repeated showing is reported again.
void CrossPromo::SendImpression(int index) {
  if (index == -1 || cpData.empty()) return;
  const CrossPromoResponse& response = cpData[Clamp(index)].response;
  SDK::TrackingManager::Instance()->SendCrossPromoEvent("impression_cross_promo", response.campaignId, "");
  SendRequest(response.impressionLink);
}

void CrossPromo::OnCrossPromoTap(int index) {
  const CrossPromoData* data = Find(index);
  if (index != -1 && data) {
    SDK::TrackingManager::Instance()->SendCrossPromoEvent("clicked_cross_promo", data->response.campaignId, "");
    SendRequest(data->response.clickedLink);
  }
  // Find returns the default campaign even when it has no response, so a tap on it is dropped here
  // instead of opening a store page without an app id.
  if (!data || !data->hasResponse) return;
  const CrossPromoResponse& response = data->response;
  std::string url = "market://details?id=" + response.bundleId;
  // The equals sign is percent-encoded twice: "%253D" decodes to "%3D" and only a second decoding
  // gives "=", so it survives the first decoding as part of the referrer value.
  if (!response.campaignId.empty()) url += "&referrer=campaign_id%253D" + response.campaignId;
  platform::Application::OpenURL(url);
}

void CrossPromo::SendRequest(const std::string& url) {
  // A campaign without this link has nothing to report.
  if (url.empty()) return;
  platform::HttpRequest request = Utils::GetRequest(url, "GET", std::nullopt, {}, LINK_TIMEOUT);
  request.redirects = platform::RedirectPolicy::AnyHost;
  request.maxResponseBytes = MAX_REPLY_BYTES;
  // The callback captures nothing, so it does not depend on this object still existing when the
  // response arrives. The outcome is only logged.
  platform::Http::Send(std::move(request), [](platform::HttpOperation& op) {
    Logger::Important("Response code: " + std::to_string(op.response.statusCode), LINK_TAG);
    if (Failed(op.response)) Logger::Error("Error: " + platform::EscapeForLog(op.response.errorText), LINK_TAG);
  });
}

}  // namespace LumaFox
