// A level scene taken down right after it loads: the objects and scene records
// it frees must never take a live object's handle with them (the UI's shared
// white texture, the render system's runtime objects), and the UI keeps
// drawing over the frames after. Run under AddressSanitizer in the debug build.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

// A screen-space canvas with one image: it draws with the shared white texture.
void MakeOverlay() {
  GameObject* canvasObject = GameObject::Create("Overlay", "RectTransform");
  canvasObject->AddComponent<Canvas>();
  GameObject* imageObject = GameObject::Create("Backdrop", "RectTransform");
  imageObject->transform()->SetParent(canvasObject->transform(), false);
  imageObject->AddComponent<ui::Image>();
  DontDestroyOnLoad(canvasObject);
}

// Stands for the game's own objects made in the frame the level goes (a
// loading screen, the next level's first objects): in its Update it makes
// `made` runtime objects, then asks for the white texture the UI draws with.
class FirstUiFrame : public MonoBehaviour {
 public:
  int made = 0;
  bool armed = false;
  std::vector<std::unique_ptr<Texture2D>> objects;
  Ref<Texture2D> white;
  void Update() override {
    if (!armed) return;
    armed = false;
    for (int i = 0; i < made; ++i) objects.push_back(std::make_unique<Texture2D>(2, 2));
    white = Texture2D::whiteTexture();
    MakeOverlay();
  }
};

struct QuickUnloadCase {
  const char* scene;
  int framesBeforeUnload;  // frames stepped after the load completed, before the unload is asked for
  int madeBeforeUi;        // runtime objects made in the unload frame before the UI's first draw
};

class QuickUnload : public ::testing::TestWithParam<QuickUnloadCase> {};

TEST_P(QuickUnload, KeepsTheSharedTexturesOfTheUi) {
  const QuickUnloadCase& c = GetParam();
  testing_support::TestEngine t;
  GameObject* host = GameObject::Create("Host");
  DontDestroyOnLoad(host);
  auto* first = host->AddComponent<FirstUiFrame>();
  first->made = c.madeBeforeUi;
  t.Step();

  auto load = SceneManager::LoadSceneAsync(c.scene, LoadSceneMode::Additive);
  for (int i = 0; i < 10 && !load->isDone; ++i) t.Step();
  ASSERT_TRUE(load->isDone);
  ASSERT_FALSE(load->failed);
  ASSERT_TRUE(load->scene);
  t.Step(c.framesBeforeUnload);

  auto unload = SceneManager::UnloadSceneAsync(load->scene.get());
  first->armed = true;
  for (int i = 0; i < 6; ++i) t.Step();
  EXPECT_TRUE(unload->isDone);
  EXPECT_FALSE(load->scene);
  // Alive, and still the one the UI draws with.
  ASSERT_TRUE(first->white);
  EXPECT_EQ(first->white.get(), Texture2D::whiteTexture());
  for (auto& o : first->objects) EXPECT_TRUE(Ref<Texture2D>(o.get())) << "a runtime object lost its handle";
}

INSTANTIATE_TEST_SUITE_P(PinLevels, QuickUnload,
                         ::testing::Values(QuickUnloadCase{"PullThePin_1", 0, 0}, QuickUnloadCase{"PullThePin_1", 0, 1},
                                           QuickUnloadCase{"PullThePin_1", 0, 2}, QuickUnloadCase{"PullThePin_1", 1, 1},
                                           QuickUnloadCase{"PullThePin_2", 0, 1}, QuickUnloadCase{"PullThePin_5", 1, 2}),
                         [](const auto& info) {
                           return std::string(info.param.scene) + "_after_" +
                                  std::to_string(info.param.framesBeforeUnload) + "_frames_" +
                                  std::to_string(info.param.madeBeforeUi) + "_made";
                         });

// The same from a routine that unloads the level in the frame it resumes on
// after the load, the way the level loop takes an unplayable level down.
class Unloader : public MonoBehaviour {
 public:
  std::string scene;
  bool done = false;
  void Begin() { StartCoroutine(Run()); }
  Routine Run() {
    auto load = SceneManager::LoadSceneAsync(scene, LoadSceneMode::Additive);
    co_await load;
    if (load->scene) co_await SceneManager::UnloadSceneAsync(load->scene.get());
    done = true;
  }
};

TEST(QuickUnloadFromRoutine, KeepsTheSharedTexturesOfTheUi) {
  testing_support::TestEngine t;
  MakeOverlay();
  t.Step();
  Ref<Texture2D> white(Texture2D::whiteTexture());
  GameObject* host = GameObject::Create("Loop");
  DontDestroyOnLoad(host);
  auto* unloader = host->AddComponent<Unloader>();
  unloader->scene = "PullThePin_3";
  unloader->Begin();
  for (int i = 0; i < 10; ++i) t.Step();
  EXPECT_TRUE(unloader->done);
  EXPECT_TRUE(white);
  EXPECT_EQ(white.get(), Texture2D::whiteTexture());
}

// A scene record or runtime object freed after its handles died must not
// take the handle of the object that has the slot since.
TEST(ObjectTableSlots, AFreedObjectLeavesTheNextOccupantOfItsSlotAlone) {
  testing_support::TestEngine t;
  auto first = std::make_unique<Texture2D>(4, 4);
  Ref<Texture2D> firstRef(first.get());
  Destroy(first.get());
  t.Step();
  EXPECT_FALSE(firstRef);
  // The slot is free again and a later object takes it.
  std::vector<std::unique_ptr<Texture2D>> later;
  while (later.size() < 64 && (later.empty() || later.back()->handleSlot() != first->handleSlot()))
    later.push_back(std::make_unique<Texture2D>(4, 4));
  Texture2D* second = later.back().get();
  ASSERT_EQ(second->handleSlot(), first->handleSlot());
  Ref<Texture2D> secondRef(second);
  // A handle made from the dead object afterwards is none too.
  EXPECT_FALSE(Ref<Texture2D>(first.get()));
  first.reset();
  EXPECT_TRUE(secondRef);
  EXPECT_EQ(secondRef.get(), second);
}

}  // namespace
