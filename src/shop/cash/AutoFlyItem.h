#pragma once
// One flying icon: it scatters briefly around where it started, then homes
// in on its target, and calls its landing action with its share. Stepped at
// the end of every frame while active. When the application pauses in
// flight, the icon lands at once, so its share is never lost.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/math/Vector2.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "shop/cash/IconPack.h"

class AutoFlyItem : public platform::MonoBehaviour {
 public:
  using Callback = std::function<void(double share, AutoFlyItem* item, IconPack pack)>;

  // ---- set on the template
  float randomDistance = 1.0f;  // scatter radius, canvas units
  float timer = 1.0f;           // the whole flight, seconds
  std::vector<platform::Ref<platform::Sprite>> spritePacks;

  // ---- state
  IconPack iconPack = IconPack::CASH;
  bool isDirty = false;
  platform::Vector2 from, to;
  double cash = 0.0;

  // Takes the flight (canvas positions) and the share; the flight starts when the icon is activated.
  void Fly(platform::Vector2 start, platform::Vector2 destination, double share, Callback done);
  void SetIconPack(IconPack pack);
  // Ends the flight now and pays the share; nothing when no flight is pending.
  void Land();
  bool IsFlying() const { return static_cast<bool>(callbackDone); }
  platform::Vector2 Position() const;

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;
  void OnApplicationPause(bool paused) override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  static platform::Routine FlightRoutine(platform::Ref<AutoFlyItem> self);
  void StopFlight();
  void MoveTo(platform::Vector2 position);

  platform::Ref<platform::RectTransform> rectTransform;
  platform::Ref<platform::Image> image;
  Callback callbackDone;
  platform::RoutineHandle flyingCoroutine;
};
