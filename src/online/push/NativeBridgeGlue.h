#pragma once
// Small glue to the maker's native code: the plug-in bridge that reports when
// it finished initialising, the relay of the pencil-tap message into an event
// channel, and the local-notification data asset (which has no behaviour here).
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Resources.h"

namespace LumaFox {

class BasicEvent;

// Told when the native plug-in has finished initialising.
class ILumaFoxAdguardInitCallback {
 public:
  virtual ~ILumaFoxAdguardInitCallback() = default;
  virtual void onInitFinished() = 0;
};

// Receives the native plug-in's message on the object "LumaFoxAdguard".
class LumaFoxAdguardCallbackWrapper : public platform::MonoBehaviour {
 public:
  ILumaFoxAdguardInitCallback* InitCallback() const { return mCallback; }
  void SetInitCallback(ILumaFoxAdguardInitCallback* callback) { mCallback = callback; }
  void onInitFinished(const std::string& msg);

 private:
  ILumaFoxAdguardInitCallback* mCallback = nullptr;
};

// The bridge to the plug-in. The desktop build has no plug-in: Initialize sets
// up the callback object and reports completion at once when a callback is given.
class LumaFoxAdguardWrapper {
 public:
  static constexpr const char* OBJECT_NAME = "LumaFoxAdguard";
  static void Initialize(const std::string& lumaFoxUid, const std::string& lumafoxToken,
                         ILumaFoxAdguardInitCallback* callback);
  // The object "LumaFoxAdguard", created on first use and kept for the process.
  static platform::GameObject* Host();
};

// Relays the native support code's pencil-tap message.
class LXHelperCallback : public platform::MonoBehaviour {
 public:
  platform::Ref<BasicEvent> ApplePencilTap;
  void OnApplePencil(const std::string& dataString);
  void Fields(platform::FieldVisitor& v) override;
};

// A local notification: text ids of its title and description.
class LocalNotificationLX : public platform::DataAsset {
 public:
  std::string AlertTitleID;
  std::string AlertDescriptionID;
  void ScheduleNotification(int64_t timeMs) { (void)timeMs; }
  void CancelNotification() {}
  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace LumaFox
