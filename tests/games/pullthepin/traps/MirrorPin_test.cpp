// The mirror pin: the first finger slides the mirror along the item's up axis,
// never farther than `length` from the item's origin.
#include <gtest/gtest.h>

#include "games/pullthepin/badboys/HazardLevel.h"
#include "games/pullthepin/traps/MirrorPin.h"

namespace hazard_tests {
namespace {

using PullThePinGame::MirrorPin;

struct Slide {
  const char* name;
  float itemDegrees;  // the item's turn about z
  int pointerId;
  Vector3 drag;       // world offset from the press to the pointer
  float expectedY;    // the mirror's local y afterwards
};

class MirrorSlide : public ::testing::TestWithParam<Slide> {};

// Puts the same point in the press raycast and the current one. A drag event built here therefore
// carries its own point as the press point too, so where the drag began is known only from the
// earlier OnPointerDown call.
PointerEventData Pointer(int id, GameObject* over, Vector3 world) {
  PointerEventData data;
  data.pointerId = id;
  data.pointerPressRaycast.gameObject = over;
  data.pointerPressRaycast.worldPosition = world;
  data.pointerCurrentRaycast = data.pointerPressRaycast;
  return data;
}

TEST_P(MirrorSlide, SlidesAlongItsTrackWithinItsLength) {
  const Slide& s = GetParam();
  HazardLevel level;
  auto* pin = level.Place<MirrorPin>("Prefabs/PullThePin/Traps/MirrorPin", {1, 2, 0});
  pin->transform()->SetEulerAngles({0, 0, s.itemDegrees});
  level.Begin();
  GameObject* area = pin->col2D->gameObject();
  const Vector2 restSize = pin->col2D->size();
  // Pressing 0.1 off the mirror's centre on both axes shows that the mirror moves by the drag and
  // does not jump to the pointer: in the Up case the pointer ends 0.6 above the mirror's start,
  // yet 0.5 is expected.
  const Vector3 press = pin->display->position() + Vector3(0.1f, 0.1f, 0);

  PointerEventData down = Pointer(s.pointerId, area, press);
  pin->OnPointerDown(&down);
  if (s.pointerId <= 0) {
    EXPECT_EQ(pin->col2D->size(), Vector2(50, 50));  // the drag keeps hitting it
  }
  PointerEventData drag = Pointer(s.pointerId, area, press + s.drag);
  pin->OnDrag(&drag);
  pin->OnPointerUp(&drag);

  EXPECT_NEAR(pin->display->localPosition().y, s.expectedY, 1e-4f);
  EXPECT_NEAR(pin->display->localPosition().x, 0.0f, 1e-4f);
  EXPECT_FALSE(pin->isTouchDown);
  EXPECT_EQ(pin->col2D->size(), restSize);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorSlide,
    ::testing::Values(Slide{"Up", 0, 0, {0.2f, 0.5f, 0}, 0.5f}, Slide{"FarUp", 0, 0, {0, 3, 0}, 1.0f},
                      Slide{"FarDown", 0, -1, {0, -2, 0}, -1.0f},
                      Slide{"AlongATurnedTrack", 90, 0, {-0.4f, 0.3f, 0}, 0.4f},
                      Slide{"SecondFinger", 0, 1, {0, 0.5f, 0}, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MirrorPinTrack, ASecondPressCarriesOnFromWhereTheMirrorIs) {
  HazardLevel level;
  auto* pin = level.Place<MirrorPin>("Prefabs/PullThePin/Traps/MirrorPin", {0, 0, 0});
  level.Begin();
  GameObject* area = pin->col2D->gameObject();
  // The two drags add up to 1.2 and stop at the limit of 1.0. If the second one were measured from
  // the track's origin, the mirror would end at 0.6.
  for (float step : {0.6f, 0.6f}) {
    const Vector3 press = pin->display->position();
    PointerEventData down = Pointer(0, area, press);
    pin->OnPointerDown(&down);
    PointerEventData drag = Pointer(0, area, press + Vector3(0, step, 0));
    pin->OnDrag(&drag);
    pin->OnPointerUp(&drag);
  }
  EXPECT_NEAR(pin->display->localPosition().y, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace hazard_tests
