#include "foundation/InputWrapper.h"

#include "foundation/Logger.h"
#include "platform/core/Transform.h"
#include "platform/events/EventSystem.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace LumaFox {

using platform::Input;
using platform::TouchPhase;
using platform::Vector3;

namespace {

bool HasTouch(int index) { return index >= 0 && index < Input::touchCount(); }

}  // namespace

int InputWrapper::TouchCount() { return Input::touchCount(); }

bool InputWrapper::IsTouchOnScreen(int /*index*/) { return Input::touchCount() > 0; }

bool InputWrapper::GetTouchDown(int index) {
  return HasTouch(index) && Input::GetTouch(index).phase == TouchPhase::Began;
}

bool InputWrapper::GetTouchUp(int index) {
  if (!HasTouch(index)) return false;
  const TouchPhase phase = Input::GetTouch(index).phase;
  return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

Vector3 InputWrapper::GetTouchPosition(int index) {
  if (!HasTouch(index)) return Vector3::zero();
  const platform::Vector2 p = Input::GetTouch(index).position;
  return {p.x, p.y, 0.0f};
}

Vector3 InputWrapper::ConvertToWorldPoint(Vector3 screenPos) {
  platform::Camera* cam = platform::Camera::main();
  if (!cam) {
    Logger::Warning("InputWrapper: no main camera to convert a screen point");
    return Vector3::zero();
  }
  screenPos.z = -cam->transform()->position().z;
  return cam->ScreenToWorldPoint(screenPos);
}

Vector3 InputWrapper::GetWorldTouchPosition(int index) { return ConvertToWorldPoint(GetTouchPosition(index)); }

bool InputWrapper::IsPointerOverGameObject(int index) {
  if (!HasTouch(index)) return false;
  const platform::EventSystem* events = platform::EventSystem::current();
  if (!events) return false;
  const platform::Touch touch = Input::GetTouch(index);
  // The mouse feeds touch 0; the event system tracks it as pointer -1.
  const int pointer = touch.fingerId == 0 && !events->GetPointerData(0) ? -1 : touch.fingerId;
  if (events->IsPointerOverGameObject(pointer)) return true;
  // In the frame it begins, a touch pressed on UI counts as over UI even when
  // its press already removed what it pressed (a button that closes its view).
  if (touch.phase != TouchPhase::Began) return false;
  const platform::PointerEventData* data = events->GetPointerData(pointer);
  const platform::BaseRaycaster* caster = data ? data->pointerPressRaycast.module.get() : nullptr;
  return caster && caster->isUI();
}

}  // namespace LumaFox
