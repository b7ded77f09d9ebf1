#pragma once
// The analytics client. For now it only keeps every event in its in-memory
// queue (oldest first, at most MAX_QUEUE), stamped like the uploads will be;
// the spool file and the batch uploads come with the backend client.
#include <cstddef>
#include <deque>
#include <string>

#include "foundation/Singleton.h"
#include "online/backend/TrackingEvent.h"

namespace LumaFox::SDK {

class TrackingManager : public Utilities::SingletonPersistentAutoCreate<TrackingManager> {
 public:
  static constexpr size_t MAX_QUEUE = 3000;

  // Queues one event; the oldest goes once the queue is over MAX_QUEUE.
  void SendEvent(const std::string& eventName, const std::string& eventValue = "", const std::string& level = "");
  const std::deque<TrackingEvent>& GetQueue() const { return queue; }

  std::string cfgId;  // the configuration in use
  std::string id;     // the session id

 private:
  std::deque<TrackingEvent> queue;
};

}  // namespace LumaFox::SDK
