/*
 * Pins down the scalar helpers of Mathf at their edges, such as wrapping, rounding ties, empty
 * lists and clamping. Two tables pair a label with a computed and an expected value, so a failing
 * row names itself. The remaining tests need state or many samples: the floating-point rounding
 * mode, a velocity carried from step to step, and a walk across the noise field.
 */
#include <cfenv>
#include <functional>

#include "MathTestUtil.h"

namespace platform {
namespace {

TEST(MathfEdges, ScalarTable) {
    struct Case { const char* what; float actual, expected; };
    // Repeat wraps into the range from 0 up to but not including the length, so -1 in 3 gives 2
    // and -3 gives 0. DeltaAngle reports a half turn as +180. LerpAngle doesn't wrap its result:
    // 350 plus half of the 20 degree gap is 360. SmoothStep at 0.25 is 3 * 0.0625 - 2 * 0.015625 =
    // 0.15625.
    const Case cases[] = {
        {"Repeat(5, 3)", Mathf::Repeat(5, 3), 2},
        {"Repeat(-1, 3)", Mathf::Repeat(-1, 3), 2},
        {"Repeat(-3, 3)", Mathf::Repeat(-3, 3), 0},
        {"Repeat(-370, 360)", Mathf::Repeat(-370, 360), 350},
        {"PingPong(4, 3)", Mathf::PingPong(4, 3), 2},
        {"PingPong(-1, 3)", Mathf::PingPong(-1, 3), 1},
        {"DeltaAngle(10, 350)", Mathf::DeltaAngle(10, 350), -20},
        {"DeltaAngle(350, 10)", Mathf::DeltaAngle(350, 10), 20},
        {"DeltaAngle(0, 180)", Mathf::DeltaAngle(0, 180), 180},
        {"DeltaAngle(0, 540)", Mathf::DeltaAngle(0, 540), 180},
        {"DeltaAngle(720, -30)", Mathf::DeltaAngle(720, -30), -30},
        {"LerpAngle(350, 10, 0.5)", Mathf::LerpAngle(350, 10, 0.5f), 360},
        {"MoveTowardsAngle(350, 10, 5)", Mathf::MoveTowardsAngle(350, 10, 5), 355},
        {"MoveTowards(0, 10, 3)", Mathf::MoveTowards(0, 10, 3), 3},
        {"MoveTowards(0, -1, 3)", Mathf::MoveTowards(0, -1, 3), -1},
        {"Sign(0)", Mathf::Sign(0), 1},
        {"Sign(-0)", Mathf::Sign(-0.0f), 1},
        {"Sign(-2)", Mathf::Sign(-2), -1},
        {"Clamp01(1.5)", Mathf::Clamp01(1.5f), 1},
        {"Lerp(0, 10, -1)", Mathf::Lerp(0, 10, -1), 0},
        {"LerpUnclamped(0, 10, 2)", Mathf::LerpUnclamped(0, 10, 2), 20},
        {"InverseLerp(2, 4, 3)", Mathf::InverseLerp(2, 4, 3), 0.5f},
        {"InverseLerp(2, 2, 3)", Mathf::InverseLerp(2, 2, 3), 0},
        {"SmoothStep(0, 1, 0.25)", Mathf::SmoothStep(0, 1, 0.25f), 0.15625f},
        {"Round(2.5)", Mathf::Round(2.5f), 2},
        {"Round(-2.5)", Mathf::Round(-2.5f), -2},
        {"Max({})", Mathf::Max(std::initializer_list<float>{}), 0},
        {"Max({1, 7, 3})", Mathf::Max({1.0f, 7.0f, 3.0f}), 7},
        {"Min({4, -2, 3})", Mathf::Min({4.0f, -2.0f, 3.0f}), -2},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.actual, c.expected, 1e-5f) << c.what;
}

TEST(MathfEdges, IntegerTable) {
    struct Case { const char* what; int actual, expected; };
    // Ties go to the even neighbour: 0.5 to 0, 1.5 and 2.5 both to 2. The value 3, halfway between
    // two powers, goes to the higher one. The result of IsPowerOfTwo is compared as 1 or 0 to fit
    // the int columns.
    const Case cases[] = {
        {"RoundToInt(0.5)", Mathf::RoundToInt(0.5f), 0},   {"RoundToInt(1.5)", Mathf::RoundToInt(1.5f), 2},
        {"RoundToInt(2.5)", Mathf::RoundToInt(2.5f), 2},   {"RoundToInt(-0.5)", Mathf::RoundToInt(-0.5f), 0},
        {"RoundToInt(-1.5)", Mathf::RoundToInt(-1.5f), -2}, {"RoundToInt(2.51)", Mathf::RoundToInt(2.51f), 3},
        {"FloorToInt(-0.5)", Mathf::FloorToInt(-0.5f), -1}, {"CeilToInt(-0.5)", Mathf::CeilToInt(-0.5f), 0},
        {"Clamp(7, 0, 5)", Mathf::Clamp(7, 0, 5), 5},       {"Max({3, 9, 2})", Mathf::Max({3, 9, 2}), 9},
        {"NextPowerOfTwo(0)", Mathf::NextPowerOfTwo(0), 0}, {"NextPowerOfTwo(5)", Mathf::NextPowerOfTwo(5), 8},
        {"NextPowerOfTwo(8)", Mathf::NextPowerOfTwo(8), 8}, {"ClosestPowerOfTwo(3)", Mathf::ClosestPowerOfTwo(3), 4},
        {"ClosestPowerOfTwo(5)", Mathf::ClosestPowerOfTwo(5), 4}, {"ClosestPowerOfTwo(7)", Mathf::ClosestPowerOfTwo(7), 8},
        {"IsPowerOfTwo(64)", Mathf::IsPowerOfTwo(64), 1},   {"IsPowerOfTwo(96)", Mathf::IsPowerOfTwo(96), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(MathfEdges, RoundingIgnoresTheFloatingPointMode) {
    const int saved = std::fegetround();
    // Rounding that followed the current mode would turn 2.5 into 3 and -3.5 into -3 here. EXPECT
    // doesn't leave the function on failure, so the saved mode is restored for later tests either
    // way.
    std::fesetround(FE_UPWARD);
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(-3.5f), -4);
    std::fesetround(saved);
}

TEST(MathfEdges, ApproximatelyAndConstants) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon));
    // Tiny as it is, 1e-30 is many orders of magnitude above Epsilon, so it counts as different
    // from zero.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
    EXPECT_EQ(Mathf::Epsilon, 1.17549435e-38f);
    EXPECT_NEAR(90 * Mathf::Deg2Rad, Mathf::PI / 2, 1e-7f);
    EXPECT_NEAR(Mathf::Rad2Deg * Mathf::PI, 180, 1e-4f);
    EXPECT_TRUE(std::isinf(Mathf::Infinity) && Mathf::NegativeInfinity < 0);
}

TEST(MathfSmoothing, SmoothDampReachesTargetAndAngleTakesShortWay) {
    float value = 0, velocity = 0;
    // 300 steps of 0.02 add up to 6, thirty times the smoothing time. The velocity is updated by
    // the call and must persist between steps.
    for (int i = 0; i < 300; ++i) value = Mathf::SmoothDamp(value, 5, velocity, 0.2f, Mathf::Infinity, 0.02f);
    EXPECT_NEAR(value, 5, 1e-4f);
    float angle = 350, angleVelocity = 0;
    angle = Mathf::SmoothDampAngle(angle, 10, angleVelocity, 0.2f, Mathf::Infinity, 0.02f);
    EXPECT_GT(angle, 350);  // heads up through 360, not down through 180
    EXPECT_GT(angleVelocity, 0);
}

TEST(MathfNoise, PerlinIsDeterministicBoundedAndSmooth) {
    float previous = Mathf::PerlinNoise(0.05f, 3.3f);
    float low = 1, high = 0;
    for (int i = 1; i < 2000; ++i) {
        const float x = 0.05f + i * 0.01f, y = 3.3f + i * 0.003f;
        const float n = Mathf::PerlinNoise(x, y);
        EXPECT_EQ(n, Mathf::PerlinNoise(x, y));
        EXPECT_GE(n, 0.0f);
        EXPECT_LE(n, 1.0f);
        EXPECT_LT(Mathf::Abs(n - previous), 0.05f);  // continuous
        low = Mathf::Min(low, n);
        high = Mathf::Max(high, n);
        previous = n;
    }
    // Rules out a flat function, which would pass the checks inside the loop.
    EXPECT_LT(low, 0.3f);
    EXPECT_GT(high, 0.7f);
    EXPECT_EQ(Mathf::PerlinNoise(3, -7), 0.5f);  // lattice points
    // A float this large has no fraction, so it is a lattice point too, and it lies far outside
    // the range of int.
    EXPECT_EQ(Mathf::PerlinNoise(-1e30f, 1e30f), 0.5f);
}

}  // namespace
}  // namespace platform
