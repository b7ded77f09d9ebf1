// The full-screen fades over the manager's overlay image: the opacity steps
// frame by frame over 0.25 s, the overlay's colour is kept, and NeedFadeIn
// tells whether the screen is still covered. Without an overlay both fades
// end at once and change nothing.
#include <gmock/gmock.h>

#include "ViewFixture.h"

namespace view_tests {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;

// A frame time that adds up exactly in binary: 0.25 s is four frames.
constexpr float kDt = 0.0625f;

class Fade : public ViewFixture {
 protected:
  // The fades count the frame time of the frame they start in.
  void SetUp() override {
    ViewFixture::SetUp();
    t.Step(1, kDt);
  }
  static platform::Routine Run(platform::Routine fade, bool* done) {
    co_await std::move(fade);
    *done = true;
  }
  // Steps until the fade is done; returns the overlay opacity seen after each frame.
  std::vector<float> StepUntilDone(bool& done, int limit = 20) {
    std::vector<float> alphas;
    while (!done && limit-- > 0) {
      t.Step(1, kDt);
      alphas.push_back(Overlay()->color().a);
    }
    return alphas;
  }
  platform::ui::Image* Overlay() const { return manager->transitionOverlay.get(); }
};

TEST_F(Fade, FadeOutCoversTheScreenInFourStepsAndKeepsTheColour) {
  ASSERT_NE(Overlay(), nullptr);
  EXPECT_FALSE(Overlay()->gameObject()->activeSelf()) << "the overlay waits hidden";
  platform::Color c = Overlay()->color();
  c.r = 0.2f;
  Overlay()->SetColor(c);

  bool done = false;
  manager->StartCoroutine(Run(manager->FadeOut(), &done));
  EXPECT_TRUE(manager->NeedFadeIn());
  EXPECT_TRUE(Overlay()->gameObject()->activeSelf());
  EXPECT_THAT(Overlay()->color().a, FloatEq(0.0f));
  std::vector<float> alphas = StepUntilDone(done);
  // 0 when started, then 0.25, 0.5, 0.75, then exactly 1 and one more frame.
  EXPECT_THAT(alphas, ElementsAre(FloatEq(0.25f), FloatEq(0.5f), FloatEq(0.75f), FloatEq(1.0f), FloatEq(1.0f)));
  EXPECT_TRUE(done);
  EXPECT_TRUE(manager->NeedFadeIn()) << "the screen stays covered";
  EXPECT_TRUE(Overlay()->gameObject()->activeSelf());
  EXPECT_THAT(Overlay()->color().r, FloatEq(0.2f));
}

TEST_F(Fade, FadeInAfterFadeOutUncoversAndHidesTheOverlay) {
  bool out = false, in = false;
  manager->StartCoroutine(Run(manager->FadeOut(), &out));
  StepUntilDone(out);
  manager->StartCoroutine(Run(manager->FadeIn(), &in));
  EXPECT_THAT(Overlay()->color().a, FloatEq(1.0f));
  std::vector<float> alphas = StepUntilDone(in);
  ASSERT_EQ(alphas.size(), 5u);
  EXPECT_THAT(std::vector<float>(alphas.begin(), alphas.begin() + 3),
              ElementsAre(FloatEq(0.75f), FloatEq(0.5f), FloatEq(0.25f)));
  EXPECT_TRUE(in);
  EXPECT_FALSE(Overlay()->gameObject()->activeSelf());
  EXPECT_FALSE(manager->NeedFadeIn());
}

TEST_F(Fade, NeedFadeInClearsOnlyWhenTheFadeInHasFinished) {
  bool out = false, in = false;
  manager->StartCoroutine(Run(manager->FadeOut(), &out));
  StepUntilDone(out);
  manager->StartCoroutine(Run(manager->FadeIn(), &in));
  t.Step(4, kDt);
  EXPECT_FALSE(Overlay()->gameObject()->activeSelf()) << "hidden after the last step";
  EXPECT_TRUE(manager->NeedFadeIn()) << "one more frame first";
  t.Step(1, kDt);
  EXPECT_FALSE(manager->NeedFadeIn());
}

TEST_F(Fade, WithoutAnOverlayBothFadesEndAtOnce) {
  manager->transitionOverlay = nullptr;
  bool out = false, in = false;
  manager->StartCoroutine(Run(manager->FadeOut(), &out));
  EXPECT_TRUE(out);
  EXPECT_FALSE(manager->NeedFadeIn()) << "nothing changes";
  manager->StartCoroutine(Run(manager->FadeIn(), &in));
  EXPECT_TRUE(in);
}

}  // namespace
}  // namespace view_tests
