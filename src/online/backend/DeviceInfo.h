#pragma once
// The device's identity: facts gathered once at start-up and the backend user
// id. For now only the user id exists; it stays empty until the device has
// registered with the backend.
#include <string>

namespace LumaFox::SDK {

class DeviceInfo {
 public:
  // The backend user id ("LXUID"); empty until known.
  std::string lxUID;
};

}  // namespace LumaFox::SDK
