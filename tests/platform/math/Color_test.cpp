/*
 * Checks colour conversion to and from HSV and to bytes, and where colour arithmetic clamps.
 */
#include "MathTestUtil.h"

namespace platform {
namespace {

TEST(MathColor, HsvRoundTrips) {
    struct Case { float h, s, v; Color rgb; };
    const Case cases[] = {
        {0, 1, 1, Color::red()},          {1.0f / 3, 1, 1, Color::green()}, {2.0f / 3, 1, 1, Color::blue()},
        {0.5f, 1, 1, Color::cyan()},      {5.0f / 6, 1, 1, Color::magenta()}, {0, 0, 0.5f, Color::gray()},
        {0.25f, 0.5f, 0.8f, {0.6f, 0.8f, 0.4f}},
    };
    // Each row is checked both ways. In the last one the largest channel is 0.8 and the smallest
    // 0.8 * (1 - 0.5) = 0.4, with red halfway between at 0.6.
    for (const Case& c : cases) {
        EXPECT_EQ(Color::HSVToRGB(c.h, c.s, c.v), c.rgb) << c.h;
        float h, s, v;
        Color::RGBToHSV(c.rgb, h, s, v);
        EXPECT_NEAR(h, c.h, 1e-5f);
        EXPECT_NEAR(s, c.s, 1e-5f);
        EXPECT_NEAR(v, c.v, 1e-5f);
    }
    EXPECT_EQ(Color::HSVToRGB(1.0f, 1, 1), Color::red());  // hue wraps
    // With the last argument false, a value of 2 is cut to 1.
    EXPECT_EQ(Color::HSVToRGB(0, 1, 2, false), Color::red());
}

TEST(MathColor, ArithmeticAndBytes) {
    EXPECT_EQ(Color::white() * Color(0.5f, 0.25f, 1, 0.5f), Color(0.5f, 0.25f, 1, 0.5f));
    // Sums are not clamped: alpha becomes 2. Lerp does clamp its factor, so 2 acts as 1.
    EXPECT_EQ(Color::red() + Color::green(), Color(1, 1, 0, 2));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 2), Color::white());
    EXPECT_EQ(Color::clear().a, 0);
    EXPECT_EQ(Color(0.2f, 0.3f, 0.4f).a, 1);
    struct Case { float in; uint8_t out; };
    // Rounded to the nearest byte: 0.5 is 127.5 and gives 128.
    const Case bytes[] = {{0, 0}, {1, 255}, {0.5f, 128}, {0.499f, 127}, {-3, 0}, {7, 255}, {1.0f / 255, 1}};
    for (const Case& c : bytes) EXPECT_EQ(Color32(Color(c.in, c.in, c.in, c.in)).r, c.out) << c.in;
    const Color32 c32{10, 128, 255, 0};
    EXPECT_EQ(Color32(Color(c32)), c32);
    EXPECT_EQ(Color(c32), Color(10 / 255.0f, 128 / 255.0f, 1, 0));
}

}  // namespace
}  // namespace platform
