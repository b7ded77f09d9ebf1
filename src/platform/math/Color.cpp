/*
 * Converts colours between RGB and hue, saturation and value. Both directions divide the hue
 * circle into six sectors, starting at red. Alpha takes no part: it is ignored on the way in and
 * comes back as 1.
 */
#include "platform/math/Color.h"

namespace platform {

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
    Color c{v, v, v, 1.0f};
    if (s != 0.0f && v != 0.0f) {
        const float h6 = Mathf::Repeat(h, 1.0f) * 6.0f;
        const float sector = std::floor(h6);
        const float t = h6 - sector;
        const float p = v * (1.0f - s);
        const float q = v * (1.0f - s * t);
        const float u = v * (1.0f - s * (1.0f - t));
        // Repeat can round up to exactly 1, giving sector 6, which the modulo brings back to red.
        // Hue 1/12 with s = v = 1 gives h6 = 0.5 and u = 0.5, so (1, 0.5, 0).
        switch (static_cast<int>(sector) % 6) {
            case 0: c = {v, u, p}; break;
            case 1: c = {q, v, p}; break;
            case 2: c = {p, v, u}; break;
            case 3: c = {p, q, v}; break;
            case 4: c = {u, p, v}; break;
            default: c = {v, p, q}; break;
        }
    }
    if (!hdr) {
        c.r = Mathf::Clamp01(c.r);
        c.g = Mathf::Clamp01(c.g);
        c.b = Mathf::Clamp01(c.b);
    }
    return c;
}

void Color::RGBToHSV(Color rgb, float& h, float& s, float& v) {
    const float max = Mathf::Max({rgb.r, rgb.g, rgb.b});
    const float min = Mathf::Min({rgb.r, rgb.g, rgb.b});
    const float delta = max - min;
    v = max;
    s = max > 0.0f ? delta / max : 0.0f;
    if (delta <= 0.0f) {
        h = 0.0f;
        return;
    }
    float sixths;
    if (max == rgb.r) sixths = (rgb.g - rgb.b) / delta;
    else if (max == rgb.g) sixths = 2.0f + (rgb.b - rgb.r) / delta;
    else sixths = 4.0f + (rgb.r - rgb.g) / delta;
    h = sixths / 6.0f;
    // Reds leaning to blue come out negative: magenta gives -1/6, stored as 5/6.
    if (h < 0.0f) h += 1.0f;
}

}  // namespace platform
