// The blob effect on the level's camera rig: the background texture sized by
// screen and memory (and made again when the window changes size), the blur
// and cut-out passes of a rendered frame, and switching off without shaders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/pullthepin/liquids/MetaballCameraEffect.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Screen.h"
#include "support/TestEngine.h"

namespace liquids_test {
namespace {

using PullThePinGame::Water2D::MetaballCameraEffect;
using platform::Camera;
using platform::GameObject;
using platform::RenderTexture;

constexpr const char* kRig = "Prefabs/PullThePin/Level/CameraRig";

// The pointers stay null when the template or the effect is not found, so the tests assert the
// ones they need before using them.
struct Rig {
  GameObject* root = nullptr;
  MetaballCameraEffect* effect = nullptr;
  Camera* background = nullptr;
};

Rig MakeRig() {
  Rig rig;
  auto* prefab = platform::Resources::Load<platform::Prefab>(kRig);
  if (!prefab) {
    ADD_FAILURE() << "no template " << kRig;
    return rig;
  }
  rig.root = platform::Instantiate(prefab);
  rig.effect = rig.root->GetComponentInChildren<MetaballCameraEffect>();
  if (rig.effect) rig.background = rig.effect->bgCamera.get();
  return rig;
}

platform::EngineOptions PhoneWith(int memoryMB) {
  platform::EngineOptions o;
  o.systemMemoryMB = memoryMB;
  return o;
}

// The texture height is the smaller of cap and screen height, and the width keeps the screen's
// aspect, rounded down: 1536 * 1080 / 2340 = 708.9 gives 708. In these cases the cap is 1024 up to
// 1024 MB, 1536 at 2047 and 2048 MB, and 2048 from 3072 MB.
TEST(MetaballEffect, TheBackgroundTextureFollowsTheScreenAndTheMemory) {
  // The memory caps the height; a screen below the cap is matched pixel for pixel.
  struct Case {
    int memoryMB, screenW, screenH;
    int cap, width, height;
  };
  const Case cases[] = {
      {2048, 1080, 2340, 1536, 708, 1536},  // a 2 GB phone
      {1024, 1080, 2340, 1024, 472, 1024},
      {768, 720, 1280, 1024, 576, 1024},
      {2047, 540, 960, 1536, 540, 960},
      {1024, 540, 960, 1024, 540, 960},
      {512, 720, 1024, 1024, 720, 1024},
      {3072, 1080, 2340, 2048, 945, 2048},
      {8192, 1440, 3200, 2048, 921, 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.memoryMB) + " MB, " + std::to_string(c.screenW) + "x" + std::to_string(c.screenH));
    // Memory and resolution are set before the rig is made, because the texture is checked
    // straight after instantiation, without a step in between.
    testing_support::TestEngine t(PhoneWith(c.memoryMB));
    platform::Screen::SetResolution(c.screenW, c.screenH);
    Rig rig = MakeRig();
    ASSERT_TRUE(rig.effect && rig.background);
    RenderTexture* rt = rig.effect->bgTargetTexture.get();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->width(), c.width);
    EXPECT_EQ(rt->height(), c.height);
    EXPECT_EQ(rig.effect->MAX_RT_SIZE, c.cap);
    EXPECT_EQ(rig.background->targetTexture.get(), rt) << "the background camera renders into it";
  }
}

TEST(MetaballEffect, ATargetTheBackgroundCameraAlreadyHasIsTakenAsItIs) {
  testing_support::TestEngine t(PhoneWith(2048));
  Rig first = MakeRig();
  ASSERT_TRUE(first.effect && first.background);
  // A rig whose background camera comes with a target of its own (here: a copy
  // of a rig whose camera was given one).
  RenderTexture* authored = RenderTexture::Create(300, 500);
  // The first rig has already made its own texture by now. Replacing the camera's target here
  // means the copy's camera has one from the start, which is the situation under test.
  first.background->targetTexture = authored;
  GameObject* copy = platform::Instantiate(first.root);
  auto* effect = copy->GetComponentInChildren<MetaballCameraEffect>();
  ASSERT_NE(effect, nullptr);
  // The copy must point at its own camera; otherwise the checks below would be reading the first
  // rig's.
  ASSERT_NE(effect->bgCamera.get(), first.background);
  EXPECT_EQ(effect->bgTargetTexture.get(), authored);
  EXPECT_EQ(effect->bgCamera->targetTexture.get(), authored);

  // A texture made by the effect would become 708 x 1536 at this size, so a wrongly replaced
  // target would show.
  platform::Screen::SetResolution(1080, 2340);
  t.Step();
  EXPECT_EQ(effect->bgTargetTexture.get(), authored) << "not replaced when the window changes";
}

TEST(MetaballEffect, ANewWindowSizeMakesANewBackgroundTexture) {
  testing_support::TestEngine t(PhoneWith(2048));
  platform::Screen::SetResolution(540, 960);
  Rig rig = MakeRig();
  ASSERT_TRUE(rig.effect);
  // A Ref turns false once its object is destroyed, which lets the test see the old texture go; a
  // raw pointer could not tell.
  platform::Ref<RenderTexture> before = rig.effect->bgTargetTexture.get();
  t.Step(3);
  EXPECT_EQ(rig.effect->bgTargetTexture.get(), before.get()) << "kept while the size stays";

  platform::Screen::SetResolution(1080, 2340);
  // One step is enough for the whole exchange: new texture made, camera pointed at it, old one
  // freed.
  t.Step();
  RenderTexture* after = rig.effect->bgTargetTexture.get();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->width(), 708);
  EXPECT_EQ(after->height(), 1536);
  EXPECT_EQ(rig.background->targetTexture.get(), after);
  EXPECT_FALSE(before) << "the old texture is freed";

  platform::Destroy(rig.root);
  // Taken before the step that carries out the destruction, while the texture can still be
  // referenced.
  platform::Ref<RenderTexture> last = after;
  t.Step();
  EXPECT_FALSE(last) << "released with the effect";
}

// What the null renderer recorded for one frame of the rig.
std::vector<platform::RecordedCall> RecordFrame(testing_support::TestEngine& t) {
  // Clears what earlier frames recorded, runs one frame and keeps the draws tagged "Blit" in the
  // order they were issued. Other draws, such as the drop's own, are left out, so callers can
  // index the passes directly. Recording stays on afterwards.
  auto* rs = platform::RenderSystem::Get();
  rs->SetRecording(true);
  rs->device().ClearRecorded();
  t.Step();
  std::vector<platform::RecordedCall> draws;
  for (const auto& c : rs->device().recorded())
    if (c.kind == platform::RecordedCall::Kind::Draw && std::string(c.tag) == "Blit") draws.push_back(c);
  return draws;
}

platform::Vector4 Tap(const platform::RecordedCall& c, const char* name) {
  for (const auto& [n, v] : c.overrideVectors)
    if (n == name) return v;
  // NaN fails every EXPECT_NEAR, so a missing tap vector cannot pass for a small offset.
  return {NAN, NAN, NAN, NAN};
}

TEST(MetaballEffect, AFrameBlursAQuarterSizeImageAndCutsItOverTheBackground) {
  testing_support::TestEngine t(PhoneWith(2048));
  // Below the 1536 cap, so the background texture is 540 x 960 and the quarter-size blur images
  // are 135 x 240.
  platform::Screen::SetResolution(540, 960);
  Rig rig = MakeRig();
  ASSERT_TRUE(rig.effect);
  // A drop in the middle of the view, held still.
  auto* dropPrefab = platform::Resources::Load<platform::Prefab>("Prefabs/PullThePin/Liquids/LavaDrop");
  ASSERT_NE(dropPrefab, nullptr);
  GameObject* drop = platform::Instantiate(dropPrefab);
  drop->transform()->SetPosition({0, 1.5f, 0});
  drop->SetActive(true);
  t.Step();
  // The step above let the drop move, so it is put back in the middle before the recorded frame.
  drop->transform()->SetPosition({0, 1.5f, 0});
  std::vector<platform::RecordedCall> blits = RecordFrame(t);
  // An ASSERT, since the checks below index up to blits[5].
  ASSERT_EQ(blits.size(), 6u) << "shrink, three blur passes, background, cut-out";

  // Tap offsets in texels of each pass's source: 1 to shrink, then 0.5 + i * 0.6.
  const float offsets[] = {1.0f, 0.5f, 1.1f, 1.7f};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("blur pass " + std::to_string(i));
    const auto& b = blits[i];
    EXPECT_EQ(b.shader, "Hidden/BlurTap4");
    EXPECT_EQ(b.targetWidth, 135);
    EXPECT_EQ(b.targetHeight, 240);
    // Offsets are divided by the size of the texture being read, not the one written. The shrink
    // pass reads the full image, so its x offset is 1 / 540; the next pass reads a quarter-size
    // one, giving 0.5 / 135.
    const float tx = offsets[i] / (i == 0 ? 540.0f : 135.0f), ty = offsets[i] / (i == 0 ? 960.0f : 240.0f);
    // The two vectors hold four taps, two in each, going round the corners of a square: (-,-),
    // (-,+), (+,+), (+,-).
    platform::Vector4 t01 = Tap(b, "_Tap01"), t23 = Tap(b, "_Tap23");
    EXPECT_NEAR(t01.x, -tx, 1e-6f);
    EXPECT_NEAR(t01.y, -ty, 1e-6f);
    EXPECT_NEAR(t01.z, -tx, 1e-6f);
    EXPECT_NEAR(t01.w, ty, 1e-6f);
    EXPECT_NEAR(t23.x, tx, 1e-6f);
    EXPECT_NEAR(t23.y, ty, 1e-6f);
    EXPECT_NEAR(t23.z, tx, 1e-6f);
    EXPECT_NEAR(t23.w, -ty, 1e-6f);
    // The shrink pass has no blur pass before it to compare with.
    if (i > 0) {
      EXPECT_EQ(b.mainTexture, blits[i - 1].target) << "each pass reads the one before";
    }
  }
  EXPECT_EQ(blits[4].mainTexturePtr, rig.effect->bgTargetTexture.get()) << "the background goes down first";
  EXPECT_EQ(blits[4].target, "<screen>");
  EXPECT_EQ(blits[5].shader, "Custom/MetaballCutout");
  EXPECT_EQ(blits[5].mainTexture, blits[3].target) << "the blurred image is cut out";
  EXPECT_EQ(blits[5].target, "<screen>");
  // Only around the drop: the blur carries its colour a few dozen pixels at most.
  EXPECT_TRUE(blits[5].scissor);
  // The view's middle is pixel (270, 480). The area must contain it and stay under 270 pixels each
  // way, so cutting out the whole 540 x 960 screen would fail.
  const platform::Rect& area = blits[5].scissorRect;
  EXPECT_LT(area.width, 270.0f);
  EXPECT_LT(area.height, 270.0f);
  EXPECT_LT(area.x, 270.0f);
  EXPECT_GT(area.x + area.width, 270.0f);
  EXPECT_LT(area.y, 480.0f);
  EXPECT_GT(area.y + area.height, 480.0f);

  platform::Destroy(drop);
  t.Step();
  blits = RecordFrame(t);
  // The four blur passes and the background remain; the cut-out is the one that drops away.
  ASSERT_EQ(blits.size(), 5u) << "without liquid there is nothing to cut out";
  EXPECT_EQ(blits[4].mainTexturePtr, rig.effect->bgTargetTexture.get()) << "the background is still shown";
}

TEST(MetaballEffect, SwitchesItselfOffWithoutItsShaders) {
  struct Case {
    const char* name;
    bool dropBlurShader, dropCutOut;
    bool enabled;
  };
  const Case cases[] = {
      {"with both", false, false, true},
      {"without the blur shader", true, false, false},
      {"without the cut-out material", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TestEngine t;
    platform::LogCapture cap;
    Rig rig = MakeRig();
    ASSERT_TRUE(rig.effect);
    // The parts are removed after the rig is made but before its first step, so the effect has to
    // notice the loss while running.
    if (c.dropBlurShader) rig.effect->blurShader = nullptr;
    if (c.dropCutOut) rig.effect->cutOutMaterial = nullptr;
    t.Step();
    EXPECT_EQ(rig.effect->enabled(), c.enabled);
    // The log must name the effect when it switches off and stay quiet about it when both parts
    // are there.
    EXPECT_EQ(cap.Contains("Metaball effect"), !c.enabled);
    EXPECT_EQ(static_cast<bool>(rig.effect->m_Material), c.enabled)
        << "the blur material goes when the effect is switched off";
  }
}

}  // namespace
}  // namespace liquids_test
