// The finger as a virtual stick: the drag offset is measured from the press
// point on the touch zone; a drag that leaves the zone keeps its last valid
// hit; a second finger and a drag back onto the press point change nothing.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "games/walkpaint/WalkPaintFixture.h"

namespace {

using platform::Vector3;
using walkpaint_test::Level;

enum class Kind { Down, Drag, Up };

struct Touch {
  const char* what;
  Kind kind;
  int pointerId;
  std::optional<Vector3> hit;  // none: the ray missed the touch zone
  Vector3 direction;           // the character's steering afterwards (world x, z)
};

TEST(WalkPaintTouch, DragSteersFromThePressPoint) {
  Level level("WalkPaint_1");
  ASSERT_NE(level.game, nullptr);
  level.StepUntil([&] { return level.game->state == WalkPaint::Game::State::DRAW; }, 100);
  platform::GameObject* zone = level.game->touchZone->gameObject();
  WalkPaint::Character* c = level.character();

  const std::vector<Touch> touches = {
      {"press", Kind::Down, 0, Vector3(1, 0, -1), Vector3(0, 0, 0)},
      {"drag right", Kind::Drag, 0, Vector3(2, 0, -1), Vector3(1, 0, 0)},
      {"drag up-left", Kind::Drag, 0, Vector3(0.5f, 0, 0), Vector3(-0.5f, 0, 1)},
      {"drag off the zone", Kind::Drag, 0, std::nullopt, Vector3(-0.5f, 0, 1)},
      {"second finger", Kind::Drag, 1, Vector3(3, 0, -3), Vector3(-0.5f, 0, 1)},
      {"back to the press point", Kind::Drag, 0, Vector3(1, 0, -1), Vector3(-0.5f, 0, 1)},
      {"second finger lifts", Kind::Up, 1, Vector3(3, 0, -3), Vector3(-0.5f, 0, 1)},
      {"release", Kind::Up, 0, Vector3(1, 0, -1), Vector3(0, 0, 0)},
      {"drag after release", Kind::Drag, 0, Vector3(2, 0, -2), Vector3(0, 0, 0)},
  };
  for (const Touch& t : touches) {
    SCOPED_TRACE(t.what);
    platform::PointerEventData data;
    data.pointerId = t.pointerId;
    if (t.hit) {
      data.pointerCurrentRaycast.gameObject = zone;
      data.pointerCurrentRaycast.worldPosition = *t.hit;
      if (t.kind == Kind::Down) data.pointerPressRaycast = data.pointerCurrentRaycast;
    }
    switch (t.kind) {
      case Kind::Down: level.game->OnPointerDown(&data); break;
      case Kind::Drag: level.game->OnDrag(&data); break;
      case Kind::Up: level.game->OnPointerUp(&data); break;
    }
    // The touch zone lies on the floor: its local y is the world's z.
    const Vector3 steer = level.game->touchZone->TransformVector(c->direction);
    EXPECT_NEAR(steer.x, t.direction.x, 1e-4f);
    EXPECT_NEAR(steer.z, t.direction.z, 1e-4f);
  }
}

}  // namespace
