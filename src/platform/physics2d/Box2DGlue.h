/*
 * Small inline helpers between the engine's 2D types and Box2D's: vector, body type and matrix
 * conversions, the way back from a fixture to its collider, and order-free keys for collider
 * pairs. AffineOf and RelativeTo work in sequence, the first flattening a world matrix to 2D and
 * the second expressing that map in a body's own frame. Nothing here keeps state or owns a Box2D
 * object.
 */
#pragma once
// Internal to the 2D physics module: conversions between our types and
// Box2D's, the handles Box2D keeps for us, and small shared helpers.
#include <box2d/box2d.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/physics2d/Physics2D.h"
#include "platform/physics2d/Shape2D.h"

namespace platform {

class Collider2D;

namespace box2d_glue {

inline b2Vec2 ToB2(Vector2 v) { return b2Vec2(v.x, v.y); }
inline Vector2 FromB2(const b2Vec2& v) { return Vector2(v.x, v.y); }

// Valid only for fixtures whose user data was set to a Collider2D pointer, as the cast cannot
// check it. The const_cast is there because GetUserData is not a const method.
inline Collider2D* ColliderOf(const b2Fixture* f) {
  return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

// The same key for either order: ids 7 and 3 both ways give 0x0000000300000007. Going through
// uint32_t keeps a negative id from spilling its sign into the other half.
inline uint64_t PairKey(int32_t idA, int32_t idB) {
  const uint32_t lo = static_cast<uint32_t>(std::min(idA, idB)), hi = static_cast<uint32_t>(std::max(idA, idB));
  return (static_cast<uint64_t>(lo) << 32) | hi;
}
inline int32_t KeyLow(uint64_t key) { return static_cast<int32_t>(key >> 32); }
inline int32_t KeyHigh(uint64_t key) { return static_cast<int32_t>(key & 0xffffffffu); }

inline b2BodyType ToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    default: return b2_dynamicBody;
  }
}

inline Affine2D AffineOf(const Matrix4x4& m) {
  Affine2D a;
  a.a = m(0, 0);
  a.b = m(1, 0);
  a.c = m(0, 1);
  a.d = m(1, 1);
  a.tx = m(0, 3);
  a.ty = m(1, 3);
  return a;
}

// The world map `world` seen from a body at pose `xf` (rotation and translation only).
inline Affine2D RelativeTo(const b2Transform& xf, const Affine2D& world) {
  const float c = xf.q.c, s = xf.q.s;
  Affine2D r;
  r.a = c * world.a + s * world.b;
  r.b = -s * world.a + c * world.b;
  r.c = c * world.c + s * world.d;
  r.d = -s * world.c + c * world.d;
  const float dx = world.tx - xf.p.x, dy = world.ty - xf.p.y;
  r.tx = c * dx + s * dy;
  r.ty = -s * dx + c * dy;
  return r;
}

inline Vector2 VelocityOf(b2Body* body) { return body ? FromB2(body->GetLinearVelocity()) : Vector2(); }

// Exact comparison without tolerance; q and -q are the same rotation but count as different.
inline bool SameBits(const Quaternion& a, const Quaternion& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

class FixtureCollector final : public b2QueryCallback {
 public:
  explicit FixtureCollector(std::vector<b2Fixture*>& out) : out_(out) {}
  bool ReportFixture(b2Fixture* fixture) override {
    out_.push_back(fixture);
    // True tells Box2D to go on with the query; false would end it after the first fixture.
    return true;
  }

 private:
  std::vector<b2Fixture*>& out_;
};

}  // namespace box2d_glue
}  // namespace platform
