/*
 * Tests a box against a point, another box or a ray. Each test first turns centre and extents into
 * a low and a high corner, then works axis by axis. The tests keep no state.
 */
#include "platform/math/Bounds.h"

#include <utility>

namespace platform {

bool Bounds::Contains(Vector3 p) const {
    const Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& b) const {
    const Vector3 lo = min(), hi = max(), blo = b.min(), bhi = b.max();
    return lo.x <= bhi.x && hi.x >= blo.x && lo.y <= bhi.y && hi.y >= blo.y && lo.z <= bhi.z &&
           hi.z >= blo.z;
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    // Slabs: intersect the ray's parameter range with each axis' entry and exit.
    float tMin = Mathf::NegativeInfinity, tMax = Mathf::Infinity;
    const Vector3 lo = min(), hi = max();
    for (int axis = 0; axis < 3; ++axis) {
        const float o = ray.origin[axis], d = ray.direction[axis];
        // A ray parallel to this axis would divide by nearly zero, so just its origin decides:
        // outside the slab misses, inside adds no limit.
        if (Mathf::Abs(d) < 1e-12f) {
            if (o < lo[axis] || o > hi[axis]) {
                distance = 0.0f;
                return false;
            }
            continue;
        }
        float t0 = (lo[axis] - o) / d, t1 = (hi[axis] - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        tMin = Mathf::Max(tMin, t0);
        tMax = Mathf::Min(tMax, t1);
        if (tMin > tMax) {
            distance = 0.0f;
            return false;
        }
    }
    if (tMax < 0.0f) {  // the box lies behind the origin
        distance = 0.0f;
        return false;
    }
    // In multiples of ray.direction: for x from -1 to 1, origin -3 and direction +1 give 2.
    distance = tMin;
    return true;
}

}  // namespace platform
