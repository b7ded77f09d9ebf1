/*
 * Drives the event system from end to end: pointer samples are injected into Input, a frame is
 * stepped, and the events that reach the objects are compared with an expected text. Probe logs
 * the pointer events it gets, so one string shows which handlers ran and in what order, while
 * StubWorldCaster supplies hits from the world behind the UI. The fixture owns the engine and
 * places images at known screen pixels, so a test picks what lies under the pointer by its
 * coordinates. Injected samples take effect in the next Step, so a test injects first, then steps,
 * then checks.
 */
#include "platform/events/EventSystem.h"

#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneLoader.h"
#include "platform/events/EventTrigger.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiTestUtil.h"
#include "support/TestEngine.h"

namespace {

using namespace platform;
using ui_test::NewRect;

// Records the pointer events it gets, in order.
class Probe : public MonoBehaviour,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IBeginDragHandler,
              public IDragHandler,
              public IEndDragHandler {
 public:
  // Grows until a test clears it, so a comparison covers every gesture since the last clear.
  std::vector<std::string> log;
  std::string Joined() const {
    std::string s;
    for (auto& e : log) s += (s.empty() ? "" : " ") + e;
    return s;
  }
  void OnPointerDown(PointerEventData*) override { log.push_back("down"); }
  void OnPointerUp(PointerEventData*) override { log.push_back("up"); }
  // The count is part of the entry, so the second of two quick taps reads "click2" and can be told
  // from a first one.
  void OnPointerClick(PointerEventData* e) override { log.push_back("click" + std::to_string(e->clickCount)); }
  void OnBeginDrag(PointerEventData*) override { log.push_back("begin"); }
  // Drag events in a row fold into one entry, so the expected text is the same however many frames
  // a gesture moves for.
  void OnDrag(PointerEventData*) override {
    if (log.empty() || log.back() != "drag") log.push_back("drag");
  }
  void OnEndDrag(PointerEventData*) override { log.push_back("end"); }
};

// A caster of the world behind the UI: everything it is asked about hits `target`.
class StubWorldCaster : public BaseRaycaster {
 public:
  // While this is unset the caster adds no hit at all.
  Ref<GameObject> target;
  float distance = 5;
  void Raycast(PointerEventData& e, std::vector<RaycastResult>& results) override {
    if (!target) return;
    RaycastResult r;
    r.gameObject = target;
    r.module = this;
    r.distance = distance;
    r.screenPosition = e.position;
    // The index is the number of hits already in the shared list, which is the place this one is
    // about to take.
    r.index = static_cast<int>(results.size());
    results.push_back(r);
  }
};

// Each test gets a fixture of its own, and with it a new engine, so objects and pointer state do
// not carry over between tests.
class EventSystemTest : public ::testing::Test {
 protected:
  // The raycaster goes on the same object as the canvas, so images under it can be hit. The order
  // is also put into the name, which keeps two canvases of one test apart.
  Canvas* MakeCanvas(int order = 0) {
    RectTransform* rt = NewRect("Canvas" + std::to_string(order));
    auto* c = rt->gameObject()->AddComponent<Canvas>();
    c->sortingOrder = order;
    rt->gameObject()->AddComponent<GraphicRaycaster>();
    return c;
  }
  // An image whose rectangle is `box` in screen pixels (the canvas is unscaled).
  Image* MakeImage(const std::string& name, Transform* parent, Rect box) {
    // With anchors and pivot all at the lower left, the anchored position is simply the offset
    // from the parent's lower left corner. That corner is subtracted because the box is given in
    // screen pixels: under a parent at (50, 50), a box at (80, 80) gets the anchored position (30,
    // 30). A parent that is no RectTransform counts as lying at the origin.
    RectTransform* rt = NewRect(name, parent);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta(box.size());
    Vector2 parentMin = Vector2::zero();
    if (auto* p = dynamic_cast<RectTransform*>(parent)) {
      std::array<Vector3, 4> c;
      p->GetWorldCorners(c);
      parentMin = Vector2(c[0].x, c[0].y);
    }
    rt->SetAnchoredPosition(box.position() - parentMin);
    return rt->gameObject()->AddComponent<Image>();
  }
  // Press and release share one frame. The default id -1 is the mouse; touches use ids from 0 up.
  void Tap(Vector2 p, int id = -1) {
    Input::InjectPointer({id, PointerSample::Kind::Down, p});
    Input::InjectPointer({id, PointerSample::Kind::Up, p});
    t.Step();
  }
  // The press has a frame to itself, then each move, then the release. From x 150 to 190 in four
  // steps the moves land on 160, 170, 180 and 190, which makes six frames in all. With steps at 1
  // the pointer jumps the whole way in one move.
  void Drag(Vector2 from, Vector2 to, int id = -1, int steps = 4) {
    Input::InjectPointer({id, PointerSample::Kind::Down, from});
    t.Step();
    for (int i = 1; i <= steps; ++i) {
      // The cast keeps this from being an integer division, which would give 0 for every step but
      // the last.
      Input::InjectPointer({id, PointerSample::Kind::Move, Vector2::Lerp(from, to, i / static_cast<float>(steps))});
      t.Step();
    }
    Input::InjectPointer({id, PointerSample::Kind::Up, to});
    t.Step();
  }
  // Dereferences the current event system without a check, so it may only be used while the engine
  // has one.
  EventSystem& events() { return *EventSystem::current(); }

  // Built before the test body runs, so the helpers can create objects at once.
  testing_support::TestEngine t;
};

TEST_F(EventSystemTest, TapClicksAndDragDoesNot) {
  Canvas* canvas = MakeCanvas();
  Image* img = MakeImage("Target", canvas->transform(), {100, 100, 200, 100});
  auto* probe = img->gameObject()->AddComponent<Probe>();
  t.Step();
  Tap({150, 150});
  EXPECT_EQ(probe->Joined(), "down up click1");

  probe->log.clear();
  // The 40 pixels are well past the drag threshold, so the release brings up and end but no click.
  Drag({150, 150}, {190, 150});
  EXPECT_EQ(probe->Joined(), "down begin drag up end");
}

TEST_F(EventSystemTest, DragThresholdDecidesBetweenClickAndDrag) {
  Canvas* canvas = MakeCanvas();
  auto* probe = MakeImage("Target", canvas->transform(), {0, 0, 540, 960})->gameObject()->AddComponent<Probe>();
  t.Step();
  const float threshold = events().DragThresholdPixels();
  EXPECT_FLOAT_EQ(threshold, 10.0f);  // 160 dpi headless
  // One single move of 9 pixels stays under the threshold of 10 and is still a click; the 11
  // pixels further down start a drag. Exactly 10 is not covered.
  Drag({200, 200}, {200 + threshold - 1, 200}, -1, 1);
  EXPECT_EQ(probe->Joined(), "down up click1");
  probe->log.clear();
  Drag({200, 200}, {200 + threshold + 1, 200}, -1, 1);
  EXPECT_EQ(probe->Joined(), "down begin drag up end");
}

TEST_F(EventSystemTest, PressAndDragStayWithThePressedObject) {
  Canvas* canvas = MakeCanvas();
  auto* a = MakeImage("A", canvas->transform(), {0, 0, 100, 100})->gameObject()->AddComponent<Probe>();
  auto* b = MakeImage("B", canvas->transform(), {200, 0, 100, 100})->gameObject()->AddComponent<Probe>();
  t.Step();
  // A covers x 0 to 100 and B covers 200 to 300, so the pointer ends over B, yet the whole gesture
  // goes to A, where it was pressed.
  Drag({50, 50}, {250, 50}, 0);
  EXPECT_EQ(a->Joined(), "down begin drag up end");
  EXPECT_TRUE(b->log.empty());

  // Released over another object after leaving: no click anywhere.
  Input::InjectPointer({0, PointerSample::Kind::Down, {50, 50}});
  Input::InjectPointer({0, PointerSample::Kind::Move, {55, 50}});
  Input::InjectPointer({0, PointerSample::Kind::Up, {55, 50}});
  t.Step();
  a->log.clear();
  Input::InjectPointer({0, PointerSample::Kind::Down, {50, 50}});
  t.Step();
  // No Move sample comes before this one: the Up itself carries the jump of 200 pixels, and begin
  // and drag are still sent ahead of up and end.
  Input::InjectPointer({0, PointerSample::Kind::Up, {250, 50}});
  t.Step();
  // The release far from the press counts as a drag: up and end go to A, no click.
  EXPECT_EQ(a->Joined(), "down begin drag up end");
  EXPECT_TRUE(b->log.empty());
}

TEST_F(EventSystemTest, ButtonInsideADraggableParentLosesItsClickToTheDrag) {
  Canvas* canvas = MakeCanvas();
  Image* list = MakeImage("List", canvas->transform(), {0, 0, 540, 960});
  auto* listProbe = list->gameObject()->AddComponent<Probe>();
  Image* item = MakeImage("Item", list->transform(), {100, 100, 200, 80});
  auto* button = item->gameObject()->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  t.Step();
  Tap({150, 140});
  EXPECT_EQ(clicks, 1);
  // The press lands on the button, which does not handle drags, so the drag goes to the list above
  // it in the hierarchy and the button gets no click.
  Drag({150, 140}, {150, 300});
  EXPECT_EQ(clicks, 1);
  // The log was not cleared after the tap. That it holds no down, up or click shows that the
  // button, being nearer to the hit, took both presses.
  EXPECT_EQ(listProbe->Joined(), "begin drag end");
}

TEST_F(EventSystemTest, UiInFrontBlocksTheWorldCasterBehind) {
  GameObject* worldObject = GameObject::Create("WorldThing");
  auto* worldProbe = worldObject->AddComponent<Probe>();
  auto* caster = GameObject::Create("Camera")->AddComponent<StubWorldCaster>();
  caster->target = worldObject;
  Canvas* canvas = MakeCanvas();
  auto* uiProbe = MakeImage("Panel", canvas->transform(), {0, 800, 540, 160})->gameObject()->AddComponent<Probe>();
  t.Step();

  // The panel covers y 800 to 960, so this press is on it, while the later one at y 300 meets only
  // the world caster.
  Input::InjectPointer({0, PointerSample::Kind::Down, {270, 880}});
  t.Step();
  EXPECT_TRUE(events().IsPointerOverGameObject(0));
  Input::InjectPointer({0, PointerSample::Kind::Up, {270, 880}});
  t.Step();
  EXPECT_EQ(uiProbe->Joined(), "down up click1");
  EXPECT_TRUE(worldProbe->log.empty());

  Input::InjectPointer({0, PointerSample::Kind::Down, {270, 300}});
  t.Step();
  // A hit on a world object does not count here: the answer is about UI, although the object does
  // get the press.
  EXPECT_FALSE(events().IsPointerOverGameObject(0));
  EXPECT_EQ(worldProbe->Joined(), "down");

  // The result list itself: UI first even when the world hit is nearer.
  caster->distance = -100;
  // Event data made by hand lets the hits be listed without any input or dispatch.
  PointerEventData probe;
  probe.position = {270, 880};
  std::vector<RaycastResult> results;
  events().RaycastAll(probe, results);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].gameObject.get(), uiProbe->gameObject());
}

TEST_F(EventSystemTest, CanvasGroupsStopRaycastsAndInteraction) {
  Canvas* canvas = MakeCanvas();
  Image* buttonImage = MakeImage("Button", canvas->transform(), {100, 100, 200, 100});
  auto* button = buttonImage->gameObject()->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  // A later sibling of the button covering the whole screen, so it lies in front.
  Image* overlay = MakeImage("Overlay", canvas->transform(), {0, 0, 540, 960});
  auto* group = overlay->gameObject()->AddComponent<CanvasGroup>();
  t.Step();

  Tap({150, 150});
  EXPECT_EQ(clicks, 0) << "the overlay in front takes the tap";
  group->SetBlocksRaycasts(false);
  Tap({150, 150});
  EXPECT_EQ(clicks, 1) << "an overlay that blocks no ray casts lets it through";

  // The overlay still lets rays through at this point, so the unchanged count comes from this
  // group alone.
  auto* buttonGroup = buttonImage->gameObject()->AddComponent<CanvasGroup>();
  buttonGroup->SetInteractable(false);
  Tap({150, 150});
  EXPECT_EQ(clicks, 1) << "a group that is not interactable disables the button";
  EXPECT_FALSE(button->IsInteractable());
}

TEST_F(EventSystemTest, HigherCanvasOrderIsHitFirst) {
  Canvas* low = MakeCanvas(0);
  Canvas* high = MakeCanvas(5);
  auto* lowProbe = MakeImage("Low", low->transform(), {0, 0, 300, 300})->gameObject()->AddComponent<Probe>();
  auto* highProbe = MakeImage("High", high->transform(), {0, 0, 300, 300})->gameObject()->AddComponent<Probe>();
  t.Step();
  Tap({100, 100});
  EXPECT_EQ(highProbe->Joined(), "down up click1");
  EXPECT_TRUE(lowProbe->log.empty());
  // Changed after frames have already run: the new order must count for the very next tap, with -1
  // now behind the other canvas at 0.
  high->sortingOrder = -1;
  Tap({100, 100});
  EXPECT_EQ(lowProbe->Joined(), "down up click1");
}

TEST_F(EventSystemTest, MaskedPartsAndNonTargetsAreNotHit) {
  Canvas* canvas = MakeCanvas();
  Image* viewport = MakeImage("Viewport", canvas->transform(), {0, 0, 200, 200});
  viewport->raycastTarget = false;
  viewport->gameObject()->AddComponent<RectMask2D>();
  // The item spans x 100 to 400, but the mask ends at 200. At x 150 it can be hit, at x 300 it is
  // cut off.
  auto* probe = MakeImage("Item", viewport->transform(), {100, 100, 300, 50})->gameObject()->AddComponent<Probe>();
  t.Step();
  Tap({150, 120});
  EXPECT_EQ(probe->Joined(), "down up click1");
  probe->log.clear();
  Tap({300, 120});  // on the item, outside the mask
  EXPECT_TRUE(probe->log.empty());
  Tap({50, 50});  // inside the mask, on the viewport that takes no hits
  EXPECT_TRUE(probe->log.empty());
}

TEST_F(EventSystemTest, HandlersAreFoundUpTheParentChain) {
  Canvas* canvas = MakeCanvas();
  Image* parent = MakeImage("Parent", canvas->transform(), {0, 0, 400, 400});
  auto* probe = parent->gameObject()->AddComponent<Probe>();
  MakeImage("Child", parent->transform(), {50, 50, 100, 100});
  t.Step();
  // The child is hit but has no handler, so the events go to its parent. The raycast kept in the
  // pointer data still names the child.
  Tap({80, 80});
  EXPECT_EQ(probe->Joined(), "down up click1");
  const PointerEventData* data = events().GetPointerData(-1);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->pointerPressRaycast.gameObject->name, "Child");
}

TEST_F(EventSystemTest, SecondQuickTapCountsTwoClicks) {
  Canvas* canvas = MakeCanvas();
  auto* probe = MakeImage("Target", canvas->transform(), {0, 0, 100, 100})->gameObject()->AddComponent<Probe>();
  t.Step();
  // These two taps are one frame apart, 0.02 s, and count up to 2. After the pause of 0.4 s the
  // count starts again at 1.
  Tap({50, 50});
  Tap({50, 50});
  t.Step(20);  // 0.4 s later
  Tap({50, 50});
  EXPECT_EQ(probe->Joined(), "down up click1 down up click2 down up click1");
}

// Content-bound handlers: a button and a trigger in a scene file call methods by name.
class BindingTarget : public MonoBehaviour {
 public:
  std::vector<std::string> calls;
  void Choose(int tab) { calls.push_back("choose " + std::to_string(tab)); }
  // A call without event data is written as "touched -99", which tells it apart from any pointer
  // id used here.
  void Touched(PointerEventData* e) { calls.push_back("touched " + std::to_string(e ? e->pointerId : -99)); }
};
// Runs during static initialization, so the type is known before a test loads a scene. The type
// and method names must match the strings in the scene text.
auto registerBindingTarget = Register<BindingTarget>("Tests.BindingTarget")
                                 .Method("Choose", &BindingTarget::Choose)
                                 .Method("Touched", &BindingTarget::Touched);

TEST_F(EventSystemTest, ContentBoundMethodsGetTheirArguments) {
  // Both callbacks refer to the component with id 2. The button stores its own argument, 4, while
  // the trigger stores none and hands over the event data.
  Json tree = Json::parse(R"({"objects": [
    {"id": 1, "name": "Canvas", "transform": {"$type": "RectTransform"},
     "components": [{"$type": "Canvas"}, {"$type": "GraphicRaycaster"}, {"$type": "Tests.BindingTarget", "$id": 2}],
     "children": [
       {"name": "Tab", "transform": {"$type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "sizeDelta": [100, 100], "anchoredPosition": [0, 0]},
        "components": [{"$type": "Image"}, {"$type": "Button", "onClick": [{"$ref": 2, "method": "Choose", "arg": 4}]}]},
       {"name": "Pad", "transform": {"$type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "sizeDelta": [100, 100], "anchoredPosition": [200, 0]},
        "components": [{"$type": "Image"},
                       {"$type": "EventTrigger", "triggers": [{"eventID": 2, "callback": [{"$ref": 2, "method": "Touched"}]}]}]}]}]})");
  t->scenes().LoadFromJson(tree, "Bindings", "");
  t.Step();
  Tap({50, 50});
  // Pointer 1 instead of the default -1, so the recorded id shows that the data of this very tap
  // was passed on.
  Tap({250, 50}, 1);
  auto* target = FindObjectOfType<BindingTarget>();
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(target->calls.size(), 2u);
  EXPECT_EQ(target->calls[0], "choose 4");
  EXPECT_EQ(target->calls[1], "touched 1");
}

TEST_F(EventSystemTest, ReleasedTouchIsForgottenAfterOneFrame) {
  Canvas* canvas = MakeCanvas();
  MakeImage("Target", canvas->transform(), {0, 0, 100, 100});
  t.Step();
  Input::InjectPointer({2, PointerSample::Kind::Down, {50, 50}});
  t.Step();
  EXPECT_TRUE(events().IsPointerOverGameObject(2));
  Input::InjectPointer({2, PointerSample::Kind::Up, {50, 50}});
  t.Step();
  EXPECT_TRUE(events().IsPointerOverGameObject(2));  // still answers in the release frame
  t.Step();
  EXPECT_FALSE(events().IsPointerOverGameObject(2));
  // Asking about a pointer that was never seen is allowed and gives false.
  EXPECT_FALSE(events().IsPointerOverGameObject(7));
}

}  // namespace
