#pragma once
// Splitting outlines into pieces the world can simulate: convex polygons of
// at most 8 vertices. Simple polygons (concave allowed, any winding) are
// triangulated by ear clipping and the triangles merged back greedily
// (Hertel-Mehlhorn) while the result stays convex and small enough.
#include <array>
#include <vector>

#include "platform/math/Vector2.h"

namespace platform {

// Pieces in counter-clockwise order. A self-crossing outline falls back to its
// convex hull (split into fans of at most maxVertices). Fewer than three
// distinct points give no piece.
std::vector<std::vector<Vector2>> DecomposeConvex(const std::vector<Vector2>& outline, int maxVertices = 8);

// The convex hull of up to 8 points after welding points closer than `weld`,
// counter-clockwise, in `out`. Returns the vertex count, or 0 when the hull
// is degenerate (fewer than 3 vertices or no area).
int ConvexHull8(const Vector2* points, int count, std::array<Vector2, 8>& out, float weld);

}  // namespace platform
