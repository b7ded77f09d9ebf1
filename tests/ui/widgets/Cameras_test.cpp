// Camera helpers: the letterbox crop, and the outline compositor's background
// texture, its frame composite and its clean-up (null render backend).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "platform/render/Camera.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "ui/widgets/CameraCrop.h"
#include "ui/widgets/OutlineCamera.h"

namespace {

using namespace platform;
using namespace widgets_test;
using LumaFox::CameraCrop;
using LumaFox::OutlineCamera;

// ---------------------------------------------------------------- CameraCrop

TEST_F(WidgetTest, CameraCropLetterboxesToTheTargetRatio) {
  GameObject* go = GameObject::Create("Camera");
  auto* cam = go->AddComponent<Camera>();
  auto* crop = go->AddComponent<CameraCrop>();
  struct Case {
    float screen, target;
    Rect rect;
  };
  // Ratios are width over height. The side with room to spare shrinks to the smaller ratio over
  // the larger and is centred: screen 2.0 for target 1.5 gives width 1.5 / 2.0 = 0.75 and x = (1 -
  // 0.75) / 2 = 0.125. In the last row 0.5 / 0.75 makes the height 2/3 and leaves 1/6 above and
  // below.
  const Case cases[] = {
      {2.0f, 1.5f, Rect(0.125f, 0, 0.75f, 1)},    // wider screen: bars left and right
      {1.5f, 2.0f, Rect(0, 0.125f, 1, 0.75f)},    // taller screen: bars top and bottom
      {0.5625f, 0.5625f, Rect(0, 0, 1, 1)},       // the same ratio
      {0.5625f, 0.5625001f, Rect(0, 0, 1, 1)},    // within the float tolerance
      {0.5f, 0.75f, Rect(0, 1.0f / 6.0f, 1, 2.0f / 3.0f)},
  };
  // One component serves all the rows, so each crop must come from the two ratios alone and not
  // build on the rect left by the row before.
  for (const Case& c : cases) {
    crop->UpdateCrop(c.screen, c.target);
    EXPECT_NEAR(cam->rect.x, c.rect.x, 1e-6f) << c.screen << " for " << c.target;
    EXPECT_NEAR(cam->rect.y, c.rect.y, 1e-6f) << c.screen << " for " << c.target;
    EXPECT_NEAR(cam->rect.width, c.rect.width, 1e-6f) << c.screen << " for " << c.target;
    EXPECT_NEAR(cam->rect.height, c.rect.height, 1e-6f) << c.screen << " for " << c.target;
  }
  // Leaves the rect at (0.125, 0, 0.75, 1), so that the reset has something to undo.
  crop->UpdateCrop(2.0f, 1.5f);
  crop->ResetCrop();
  EXPECT_EQ(cam->rect, Rect(0, 0, 1, 1));
}

// ---------------------------------------------------------------- OutlineCamera

class OutlineCameraTest : public WidgetTest {
 protected:
  // The simulated memory size is set through a static call and would otherwise carry over into the
  // next test.
  void TearDown() override { OutlineCamera::SimulateDeviceMemory(0); }

  Camera* MakeCamera(const std::string& name, float depth) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition({0, 0, -10});
    auto* cam = go->AddComponent<Camera>();
    cam->depth = depth;
    return cam;
  }
  // The compositor on the main camera, its fields set before it wakes up.
  OutlineCamera* MakeOutline(Camera* background, Material* material = nullptr) {
    Camera* main = MakeCamera("Main Camera", 0);
    main->gameObject()->tag = "MainCamera";
    // Adding the component to an inactive object holds back its wake-up, which is when it looks at
    // bgCamera and makes the texture. Switching the object on after the fields are set lets it see
    // them.
    main->gameObject()->SetActive(false);
    auto* outline = main->gameObject()->AddComponent<OutlineCamera>();
    outline->bgCamera = background;
    outline->outlineMat = material;
    main->gameObject()->SetActive(true);
    return outline;
  }
  // Finds calls only if recording was switched on before the frame was drawn.
  std::vector<RecordedCall> Blits() const {
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : RenderSystem::Get()->device().recorded())
      if (c.kind == RecordedCall::Kind::Draw && c.tag == "Blit") out.push_back(c);
    return out;
  }
};

TEST_F(OutlineCameraTest, BackgroundTextureFollowsScreenAndDeviceMemory) {
  struct Case {
    int screenW, screenH, memoryMB;
    int maxSize, width, height;
  };
  // The memory sets the cap: 2048 from 3 GB, 1536 at 2 GB, 1024 at 1 GB and below. The cap applies
  // to the height, and the width follows in proportion, rounded down: 1080 * 2048 / 2340 = 945.2
  // gives 945, and 1080 * 1536 / 2340 = 708.9 gives 708. The last row keeps its width of 2340,
  // above the cap, because its height of 1080 is within it.
  const Case cases[] = {
      {1080, 2340, 3072, 2048, 945, 2048},  // a 3 GB phone
      {1080, 2340, 2048, 1536, 708, 1536},
      {1080, 2340, 1024, 1024, 472, 1024},
      {1080, 2340, 512, 1024, 472, 1024},
      {540, 960, 4096, 2048, 540, 960},     // the screen is smaller than the cap
      {2340, 1080, 3072, 2048, 2340, 1080},
  };
  for (const Case& c : cases) {
    Screen::SetResolution(c.screenW, c.screenH);
    OutlineCamera::SimulateDeviceMemory(c.memoryMB);
    Camera* bg = MakeCamera("Background", -1);
    OutlineCamera* outline = MakeOutline(bg);
    const std::string label = std::to_string(c.screenW) + "x" + std::to_string(c.screenH) + " with " +
                              std::to_string(c.memoryMB) + " MB";
    EXPECT_EQ(outline->MAX_RT_SIZE, c.maxSize) << label;
    ASSERT_TRUE(outline->bgTargetTexture) << label;
    EXPECT_EQ(outline->bgTargetTexture->width(), c.width) << label;
    EXPECT_EQ(outline->bgTargetTexture->height(), c.height) << label;
    EXPECT_EQ(outline->bgTargetTexture->depth(), 4) << label;
    EXPECT_EQ(bg->targetTexture.get(), outline->bgTargetTexture.get()) << label;
    Destroy(outline->gameObject());
    Destroy(bg->gameObject());
    // Lets the destroyed cameras go before the next row makes its own pair.
    t.Step();
  }
}

TEST_F(OutlineCameraTest, ABackgroundCameraWithItsOwnTextureKeepsIt) {
  Camera* bg = MakeCamera("Background", -1);
  RenderTexture* own = RenderTexture::Create(64, 32);
  bg->targetTexture = own;
  OutlineCamera* outline = MakeOutline(bg);
  EXPECT_EQ(outline->bgTargetTexture.get(), own);
  EXPECT_EQ(outline->MAX_RT_SIZE, 1024);  // not looked at
  Ref<RenderTexture> ref(own);
  // Destroys the component alone; the camera objects live on, so the background camera can still
  // be asked for its texture.
  Destroy(outline);
  t.Step(2);
  // Not made here, so not ours to release.
  EXPECT_TRUE(ref);
  EXPECT_EQ(bg->targetTexture.get(), own);
}

TEST_F(OutlineCameraTest, WithoutABackgroundCameraNoTextureIsMade) {
  OutlineCamera::SimulateDeviceMemory(3072);
  OutlineCamera* outline = MakeOutline(nullptr);
  // The cap is worked out even though no texture follows, unlike the case of a camera that brings
  // its own, where it stays at 1024.
  EXPECT_EQ(outline->MAX_RT_SIZE, 2048);
  EXPECT_FALSE(outline->bgTargetTexture);
}

TEST_F(OutlineCameraTest, EachFrameCopiesTheBackgroundThenDrawsTheMainImageThroughTheMaterial) {
  Material* composite = Resources::Load<Material>("UI/Widgets/OutlineComposite");
  ASSERT_NE(composite, nullptr);
  Camera* bg = MakeCamera("Background", -1);
  OutlineCamera* outline = MakeOutline(bg, composite);
  ASSERT_TRUE(outline->bgTargetTexture);
  // Switched on after the set-up and followed by a single step, so the blits counted below belong
  // to one frame.
  RenderSystem::Get()->SetRecording(true);
  t.Step();
  std::vector<RecordedCall> blits = Blits();
  ASSERT_EQ(blits.size(), 2u);
  EXPECT_EQ(blits[0].mainTexturePtr, outline->bgTargetTexture.get());
  // Both blits go to the screen, so their order matters: the background has to be there before the
  // main image is composited over it.
  EXPECT_EQ(blits[0].target, "<screen>");
  EXPECT_EQ(blits[1].shader, "Custom/OutlineComposite");
  EXPECT_NE(blits[1].mainTexturePtr, outline->bgTargetTexture.get());
  EXPECT_EQ(blits[1].target, "<screen>");
}

TEST_F(OutlineCameraTest, NoBackgroundTextureMeansNoBackgroundCopy) {
  Material* composite = Resources::Load<Material>("UI/Widgets/OutlineComposite");
  ASSERT_NE(composite, nullptr);
  OutlineCamera* outline = MakeOutline(nullptr, composite);
  // Makes sure the single blit below is down to the absent texture.
  ASSERT_FALSE(outline->bgTargetTexture);
  RenderSystem::Get()->SetRecording(true);
  t.Step();
  std::vector<RecordedCall> blits = Blits();
  ASSERT_EQ(blits.size(), 1u);
  EXPECT_EQ(blits[0].shader, "Custom/OutlineComposite");
}

TEST_F(OutlineCameraTest, TheTextureItMadeGoesWithIt) {
  Camera* bg = MakeCamera("Background", -1);
  OutlineCamera* outline = MakeOutline(bg);
  // Tracks the texture past the life of the component that made it, and reads false once it is
  // released.
  Ref<RenderTexture> made = outline->bgTargetTexture;
  ASSERT_TRUE(made);
  // A frame is drawn with the texture in use before the component goes.
  t.Step();
  Destroy(outline);
  t.Step();
  EXPECT_FALSE(made);
  // The background camera draws to the screen again instead of into nothing.
  EXPECT_FALSE(bg->targetTexture);
  // Further frames are drawn with the background camera still alive, which would bring out any use
  // of the released texture.
  t.Step(3);
}

}  // namespace
