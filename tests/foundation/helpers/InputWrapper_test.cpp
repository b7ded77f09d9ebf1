// First-touch queries over injected touches, including indexes outside the
// current touches, whether a touch is over UI as the event system sees it, and
// the screen-to-world conversion onto the plane z = 0.
#include <gtest/gtest.h>

#include "foundation/InputWrapper.h"
#include "platform/core/GameObject.h"
#include "platform/events/EventInterfaces.h"
#include "platform/events/EventSystem.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/UiTestUtil.h"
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

// A panel on an overlay canvas covers the top half of the screen; touches and
// the mouse land on it or below it.
struct OverUiCase {
  const char* name;
  int pointer;       // -1: the mouse
  Vector2 at;
  int index;         // the InputWrapper index asked
  bool expected;
};

TEST_F(Touches, PointerOverUiAsksTheEventSystemAboutTheTouchOrTheMouse) {
  Canvas* canvas = ui_test::MakeCanvas();
  ui_test::MakeImage("Panel", canvas->transform(), {0, 480, 540, 480});
  t.Step(1);
  const OverUiCase cases[] = {
      {"a finger on the panel", 0, {270, 700}, 0, true},
      {"a finger below the panel", 0, {270, 100}, 0, false},
      {"the mouse on the panel", -1, {270, 700}, 0, true},
      {"the mouse below the panel", -1, {270, 100}, 0, false},
      {"an index past the touches", 0, {270, 700}, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Send(c.pointer, Kind::Down, c.at);
    EXPECT_EQ(InputWrapper::IsPointerOverGameObject(c.index), c.expected);
    Send(c.pointer, Kind::Up, c.at);
    t.Step(1);
    EXPECT_FALSE(InputWrapper::IsPointerOverGameObject(0)) << "no touch at all";
  }
  // A second finger on the panel while the first is below it: each touch is
  // asked about its own finger.
  Send(0, Kind::Down, {270, 100});
  Send(1, Kind::Down, {270, 700});
  EXPECT_FALSE(InputWrapper::IsPointerOverGameObject(0));
  EXPECT_TRUE(InputWrapper::IsPointerOverGameObject(1));
}

// Asks in its Update, as the games do, whether a touch that just began is over UI.
class FirstTouchProbe : public MonoBehaviour {
 public:
  int began = 0, overUi = 0;
  void Update() override {
    if (!InputWrapper::GetTouchDown(0)) return;
    ++began;
    overUi += InputWrapper::IsPointerOverGameObject(0);
  }
};

// Closes the panel it sits on when clicked.
class ClosingButton : public MonoBehaviour, public IPointerClickHandler {
 public:
  void OnPointerClick(PointerEventData*) override { Destroy(gameObject()); }
};

TEST_F(Touches, ATapOnAButtonThatClosesItsPanelIsOverUiInTheFrameItBegan) {
  for (int pointer : {-1, 0}) {
    SCOPED_TRACE(pointer);
    Canvas* canvas = ui_test::MakeCanvas();
    ui_test::MakeImage("Close", canvas->transform(), {0, 480, 540, 480})->gameObject()->AddComponent<ClosingButton>();
    auto* probe = GameObject::Create("probe")->AddComponent<FirstTouchProbe>();
    t.Step(1);
    Input::InjectPointer({pointer, Kind::Down, {270, 700}});
    Input::InjectPointer({pointer, Kind::Up, {270, 700}});
    t.Step(3);
    EXPECT_EQ(canvas->transform()->childCount(), 0) << "the click closed the panel";
    EXPECT_EQ(probe->began, 1);
    EXPECT_EQ(probe->overUi, 1);
    // A touch that begins where nothing is left is not over UI.
    Send(pointer, Kind::Down, {270, 700});
    Send(pointer, Kind::Up, {270, 700});
    EXPECT_EQ(probe->began, 2);
    EXPECT_EQ(probe->overUi, 1);
    Destroy(canvas->gameObject());
    Destroy(probe->gameObject());
    t.Step(1);
  }
}

}  // namespace
