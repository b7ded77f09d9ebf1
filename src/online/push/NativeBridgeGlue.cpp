/*
 * Receives native messages by method name and passes them on, to a callback or to an event
 * channel. Initialize fetches the shared host object, adds a callback wrapper to it and stores the
 * callback there. It then reports completion through the same onInitFinished that a native message
 * would reach.
 */
#include "online/push/NativeBridgeGlue.h"

#include "foundation/events/BasicEvent.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"

namespace LumaFox {

namespace {
const auto kRegisterCallbackWrapper =
    platform::Register<LumaFoxAdguardCallbackWrapper>("LumaFox.LumaFoxAdguardCallbackWrapper")
        .Method("onInitFinished", &LumaFoxAdguardCallbackWrapper::onInitFinished);
const auto kRegisterHelperCallback = platform::Register<LXHelperCallback>("LumaFox.LXHelperCallback")
                                         .Method("OnApplePencil", &LXHelperCallback::OnApplePencil);
const auto kRegisterLocalNotification = platform::Register<LocalNotificationLX>("LumaFox.LocalNotificationLX");
}  // namespace

void LumaFoxAdguardCallbackWrapper::onInitFinished(const std::string& /*msg*/) {
  // The message text is ignored, and a wrapper without a callback drops the message.
  if (mCallback) mCallback->onInitFinished();
}

platform::GameObject* LumaFoxAdguardWrapper::Host() {
  static platform::Ref<platform::GameObject> host;
  if (!host) {
    platform::GameObject* object = platform::GameObject::Create(OBJECT_NAME);
    platform::DontDestroyOnLoad(object);
    host = object;
  }
  return host.get();
}

void LumaFoxAdguardWrapper::Initialize(const std::string& /*lumaFoxUid*/, const std::string& /*lumafoxToken*/,
                                       ILumaFoxAdguardInitCallback* callback) {
  // Each call adds a wrapper of its own, so an earlier caller's callback is not overwritten. The
  // callback is a plain pointer the wrapper does not own: it must outlive any message the wrapper
  // can still receive.
  auto* wrapper = Host()->AddComponent<LumaFoxAdguardCallbackWrapper>();
  wrapper->SetInitCallback(callback);
  // No native plug-in on the desktop: it is ready at once.
  if (callback) wrapper->onInitFinished("");
}

void LXHelperCallback::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("ApplePencilTap", ApplePencilTap);
}

void LXHelperCallback::OnApplePencil(const std::string& /*dataString*/) {
  // A tap with no channel assigned is dropped.
  if (ApplePencilTap) ApplePencilTap->Raise();
}

void LocalNotificationLX::Fields(platform::FieldVisitor& v) {
  DataAsset::Fields(v);
  v("AlertTitleID", AlertTitleID)("AlertDescriptionID", AlertDescriptionID);
}

}  // namespace LumaFox
