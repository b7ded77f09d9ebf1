#include "online/backend/TrackingManager.h"

#include "foundation/Utils.h"
#include "platform/core/Registry.h"
#include "platform/util/Digest.h"

namespace LumaFox::SDK {

namespace {
const auto kRegisterTrackingManager = platform::Register<TrackingManager>("LumaFox.SDK.TrackingManager");
}

void TrackingManager::Awake() { SingletonPersistentAutoCreate::Awake(); }
void TrackingManager::OnApplicationPause(bool) {}
void TrackingManager::OnDestroy() {}
void TrackingManager::Initialize(GameInfo* info) { gameInfo = info; }
void TrackingManager::SetLXUID(const std::string& uid) { lxUID = uid; }
void TrackingManager::SendCrossPromoEvent(const std::string&, const std::string&, const std::string&) {}
void TrackingManager::SendImpressionData(const TrackingImpressionEvent&) {}
void TrackingManager::FBAppActive(std::function<void()> callback) {
  if (callback) callback();
}
void TrackingManager::SetSocialNetwork(std::shared_ptr<SocialNetworkEvents> sdk) { socialNetwork = std::move(sdk); }
const std::deque<TrackingEvent>& TrackingManager::GetQueue() { return queue; }

void TrackingManager::SendEvent(const std::string& eventName, const std::string& eventValue, const std::string& level) {
  TrackingEvent e;
  e.eId = platform::NewUuid();
  e.eventName = eventName;
  e.value = eventValue;
  e.timeInMs = Utils::GetTimeStamp();
  e.id = id;
  e.cfgId = cfgId;
  e.level = level;
  queue.push_back(std::move(e));
  if (queue.size() > MAX_QUEUE) queue.pop_front();
}

}  // namespace LumaFox::SDK
