#include "foundation/InputWrapper.h"

#include <utility>

#include "foundation/Logger.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace LumaFox {

using platform::Input;
using platform::TouchPhase;
using platform::Vector3;

namespace {

InputWrapper::PointerOverUiQuery& OverUiQuery() {
  static InputWrapper::PointerOverUiQuery query;
  return query;
}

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
  const PointerOverUiQuery& query = OverUiQuery();
  return query && query(Input::GetTouch(index).fingerId);
}

void InputWrapper::SetPointerOverUiQuery(PointerOverUiQuery query) { OverUiQuery() = std::move(query); }

}  // namespace LumaFox
