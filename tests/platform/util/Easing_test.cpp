#include "platform/util/Easing.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

TEST(EasingTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = static_cast<Ease>(i);
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f) << EaseName(e);
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f) << EaseName(e);
    // Outside [0, 1] the progress is held at the ends.
    EXPECT_EQ(Evaluate(e, -0.5f), 0.0f) << EaseName(e);
    EXPECT_EQ(Evaluate(e, 1.5f), 1.0f) << EaseName(e);
  }
}

TEST(EasingTest, MidpointsTable) {
  const std::pair<Ease, float> cases[] = {
      {Ease::Linear, 0.5f},     {Ease::InQuad, 0.25f},      {Ease::OutQuad, 0.75f},
      {Ease::InOutQuad, 0.5f},  {Ease::InCubic, 0.125f},    {Ease::OutCubic, 0.875f},
      {Ease::InOutSine, 0.5f},  {Ease::InOutExpo, 0.5f},    {Ease::InOutBack, 0.5f},
      {Ease::InOutBounce, 0.5f}, {Ease::InOutElastic, 0.5f}, {Ease::InOutCirc, 0.5f},
  };
  for (const auto& [e, expected] : cases) {
    EXPECT_NEAR(Evaluate(e, 0.5f), expected, 1e-5f) << EaseName(e);
  }
}

TEST(EasingTest, BackCurvesOvershoot) {
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);
}

TEST(EasingTest, ThreeArgumentFormsScaleBetweenStartAndEnd) {
  EXPECT_FLOAT_EQ(Easing::EaseOutQuad(10.0f, 20.0f, 0.5f), 17.5f);
  EXPECT_FLOAT_EQ(Easing::EaseInQuad(10.0f, 20.0f, 0.5f), 12.5f);
  EXPECT_FLOAT_EQ(Easing::EaseInOutQuad(0.0f, -4.0f, 0.25f), -0.5f);
  EXPECT_FLOAT_EQ(Easing::Linear(2.0f, 4.0f, 0.25f), 2.5f);
  EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, 5.0f, 1.0f, 1.0f), 1.0f);
}

TEST(EasingTest, NamesRoundTrip) {
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease e = static_cast<Ease>(i);
    EXPECT_EQ(EaseFromName(EaseName(e)), e) << EaseName(e);
  }
  EXPECT_EQ(EaseName(Ease::OutQuad), "EaseOutQuad");
  EXPECT_EQ(EaseFromName("Linear"), Ease::Linear);
  EXPECT_EQ(EaseFromName("easeOutQuad"), Ease::OutQuad);
  EXPECT_EQ(EaseFromName("InOutBounce"), Ease::InOutBounce);
  EXPECT_EQ(EaseFromName("EaseSideways"), std::nullopt);
  EXPECT_EQ(EaseFromName(""), std::nullopt);
}

}  // namespace
}  // namespace platform
