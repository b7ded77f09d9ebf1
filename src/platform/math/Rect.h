#pragma once
// An axis-aligned 2D rectangle: position (x, y) is the minimum corner. Used for UI
// rectangles, viewports and texture regions.

#include "platform/math/Vector2.h"

namespace platform {

struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect zero() { return {}; }
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    // With a negative width or height xMin > xMax, as in the usual engines.
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }

    // Setters of one edge keep the opposite edge in place.
    constexpr void SetXMin(float v) { width += x - v; x = v; }
    constexpr void SetYMin(float v) { height += y - v; y = v; }
    constexpr void SetXMax(float v) { width = v - x; }
    constexpr void SetYMax(float v) { height = v - y; }
    constexpr void SetPosition(Vector2 p) { x = p.x; y = p.y; }
    constexpr void SetSize(Vector2 s) { width = s.x; height = s.y; }
    constexpr void SetCenter(Vector2 c) { x = c.x - width / 2.0f; y = c.y - height / 2.0f; }
    constexpr void SetMinMax(float xmin, float ymin, float xmax, float ymax) { *this = MinMaxRect(xmin, ymin, xmax, ymax); }

    // Minimum edges inclusive, maximum edges exclusive.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }
    // True when the interiors overlap (touching edges do not count).
    constexpr bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
    // allowInverse: treat rectangles with negative sizes as their normalised form.
    constexpr bool Overlaps(const Rect& o, bool allowInverse) const {
        return allowInverse ? Normalized(*this).Overlaps(Normalized(o)) : Overlaps(o);
    }
    // Point for normalised coordinates (0..1 over the rectangle), and back.
    static constexpr Vector2 NormalizedToPoint(const Rect& r, Vector2 n) {
        return {r.x + r.width * n.x, r.y + r.height * n.y};
    }
    static constexpr Vector2 PointToNormalized(const Rect& r, Vector2 p) {
        return {r.width != 0.0f ? Mathf::Clamp01((p.x - r.x) / r.width) : 0.0f,
                r.height != 0.0f ? Mathf::Clamp01((p.y - r.y) / r.height) : 0.0f};
    }

    // Exact comparison.
    friend constexpr bool operator==(const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    friend constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

private:
    static constexpr Rect Normalized(Rect r) {
        if (r.width < 0.0f) { r.x += r.width; r.width = -r.width; }
        if (r.height < 0.0f) { r.y += r.height; r.height = -r.height; }
        return r;
    }
};

}  // namespace platform
