// The finger's point on a touch zone: the press's own hit first, the zone's
// space, and the last point kept while a drag is off the zone.
#include <gtest/gtest.h>

#include <optional>

#include "minigame/TouchZonePoint.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "support/TestEngine.h"

using platform::Vector3;

namespace {

platform::PointerEventData At(platform::GameObject* zone, std::optional<Vector3> current,
                              std::optional<Vector3> press = std::nullopt) {
  platform::PointerEventData data;
  if (current) {
    data.pointerCurrentRaycast.gameObject = zone;
    data.pointerCurrentRaycast.worldPosition = *current;
  }
  if (press) {
    data.pointerPressRaycast.gameObject = zone;
    data.pointerPressRaycast.worldPosition = *press;
  }
  return data;
}

}  // namespace

TEST(TouchZonePoint, KeepsTheLastPointOnTheZoneInItsOwnSpace) {
  testing_support::TestEngine t;
  platform::GameObject* zone = platform::GameObject::Create("Zone");
  zone->transform()->SetPosition({10, 0, 0});
  BaseGame::TouchZonePoint touch;
  Vector3 local;

  EXPECT_FALSE(touch.Point(At(zone, std::nullopt), zone->transform(), local)) << "no hit yet";

  // A press whose own hit differs from the current one counts where it pressed.
  touch.Press(At(zone, std::nullopt, Vector3(11, 0, 1)));
  ASSERT_TRUE(touch.Point(At(zone, std::nullopt), zone->transform(), local));
  EXPECT_EQ(local, Vector3(1, 0, 1));

  ASSERT_TRUE(touch.Point(At(zone, Vector3(12, 0, 2)), zone->transform(), local));
  EXPECT_EQ(local, Vector3(2, 0, 2));
  ASSERT_TRUE(touch.Point(At(zone, std::nullopt), zone->transform(), local)) << "off the zone";
  EXPECT_EQ(local, Vector3(2, 0, 2)) << "the last point on the zone is kept";
  ASSERT_TRUE(touch.Point(At(zone, std::nullopt), nullptr, local));
  EXPECT_EQ(local, Vector3(12, 0, 2)) << "without a zone the point is the world's";

  touch.Press(At(zone, std::nullopt));
  EXPECT_FALSE(touch.Point(At(zone, std::nullopt), zone->transform(), local)) << "a new press forgets the old drag";
}
