// First-touch queries over injected touches, including indexes outside the
// current touches, and the screen-to-world conversion onto the plane z = 0.
#include <gtest/gtest.h>

#include "foundation/InputWrapper.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "support/TestEngine.h"

using namespace LumaFox;
using namespace platform;

namespace {

using Kind = PointerSample::Kind;

class Touches : public ::testing::Test {
 protected:
  void Send(int pointer, Kind kind, Vector2 at) {
    Input::InjectPointer({pointer, kind, at});
    t.Step(1);
  }
  void TearDown() override { InputWrapper::SetPointerOverUiQuery(nullptr); }
  testing_support::TestEngine t;
};

struct Expect {
  const char* frame;
  int count;
  bool onScreen, down0, up0;
  Vector3 position0;
};

void Check(const Expect& e) {
  EXPECT_EQ(InputWrapper::TouchCount(), e.count) << e.frame;
  EXPECT_EQ(InputWrapper::IsTouchOnScreen(0), e.onScreen) << e.frame;
  EXPECT_EQ(InputWrapper::GetTouchDown(0), e.down0) << e.frame;
  EXPECT_EQ(InputWrapper::GetTouchUp(0), e.up0) << e.frame;
  EXPECT_EQ(InputWrapper::GetTouchPosition(0), e.position0) << e.frame;
}

TEST_F(Touches, OneFingerFromPressToRelease) {
  Check({"nothing yet", 0, false, false, false, Vector3::zero()});
  Send(0, Kind::Down, {100, 200});
  Check({"press", 1, true, true, false, {100, 200, 0}});
  t.Step(1);
  Check({"held", 1, true, false, false, {100, 200, 0}});
  Send(0, Kind::Move, {120, 210});
  Check({"moved", 1, true, false, false, {120, 210, 0}});
  Send(0, Kind::Up, {120, 210});
  Check({"release", 1, true, false, true, {120, 210, 0}});
  t.Step(1);
  Check({"after", 0, false, false, false, Vector3::zero()});
}

TEST_F(Touches, TheMouseCountsAsTouchZero) {
  Send(-1, Kind::Down, {5, 6});
  Check({"mouse press", 1, true, true, false, {5, 6, 0}});
  Send(-1, Kind::Up, {5, 6});
  Check({"mouse release", 1, true, false, true, {5, 6, 0}});
}

TEST_F(Touches, AnIndexOutsideTheTouchesReadsAsNoTouch) {
  Send(0, Kind::Down, {10, 20});
  for (int index : {1, 2, -1}) {
    EXPECT_EQ(InputWrapper::GetTouchPosition(index), Vector3::zero()) << index;
    EXPECT_FALSE(InputWrapper::GetTouchUp(index)) << index;
    EXPECT_FALSE(InputWrapper::GetTouchDown(index)) << index;
    EXPECT_TRUE(InputWrapper::IsTouchOnScreen(index)) << "the index is not looked at";
  }
  // Finger 0 ends while finger 1 stays: the release belongs to index 0 only.
  Send(1, Kind::Down, {300, 400});
  EXPECT_TRUE(InputWrapper::GetTouchDown(1));
  EXPECT_EQ(InputWrapper::GetTouchPosition(1), Vector3(300, 400, 0));
  Send(0, Kind::Up, {10, 20});
  EXPECT_TRUE(InputWrapper::GetTouchUp(0));
  EXPECT_FALSE(InputWrapper::GetTouchUp(1));
  t.Step(1);
  EXPECT_EQ(InputWrapper::TouchCount(), 1);
  EXPECT_FALSE(InputWrapper::GetTouchUp(1)) << "index 1 is past the one remaining touch";
  EXPECT_EQ(InputWrapper::GetTouchPosition(1), Vector3::zero());
}

TEST_F(Touches, WorldPositionsLieOnThePlaneZZero) {
  EXPECT_EQ(InputWrapper::ConvertToWorldPoint({10, 10, 0}), Vector3::zero()) << "no main camera";

  GameObject* go = GameObject::Create("Main Camera");
  go->tag = "MainCamera";
  Camera* cam = go->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 5;
  go->transform()->SetPosition({3, 4, -10});

  const float cx = Screen::width() / 2.0f, cy = Screen::height() / 2.0f;
  Vector3 centre = InputWrapper::ConvertToWorldPoint({cx, cy, 0});
  EXPECT_NEAR(centre.x, 3, 1e-4);
  EXPECT_NEAR(centre.y, 4, 1e-4);
  EXPECT_NEAR(centre.z, 0, 1e-4);

  // A perspective camera meets the plane z = 0 at its distance.
  cam->orthographic = false;
  Send(0, Kind::Down, {cx, static_cast<float>(Screen::height())});
  Vector3 top = InputWrapper::GetWorldTouchPosition(0);
  EXPECT_NEAR(top.z, 0, 1e-3);
  EXPECT_NEAR(top.x, 3, 1e-3);
  EXPECT_NEAR(top.y, 4 + 10 * std::tan(cam->fieldOfView * 0.5f * 3.14159265f / 180.0f), 1e-2);
}

TEST_F(Touches, PointerOverUiAsksTheEventSystemForTheTouchsFinger) {
  Send(0, Kind::Down, {1, 1});
  EXPECT_FALSE(InputWrapper::IsPointerOverGameObject(0)) << "no event system: nothing is over UI";

  std::vector<int> asked;
  InputWrapper::SetPointerOverUiQuery([&](int pointer) {
    asked.push_back(pointer);
    return true;
  });
  EXPECT_TRUE(InputWrapper::IsPointerOverGameObject(0));
  EXPECT_FALSE(InputWrapper::IsPointerOverGameObject(1)) << "no such touch";
  Send(0, Kind::Up, {1, 1});
  t.Step(1);
  EXPECT_FALSE(InputWrapper::IsPointerOverGameObject(0)) << "no touch at all";
  EXPECT_EQ(asked, std::vector<int>{0});
}

}  // namespace
