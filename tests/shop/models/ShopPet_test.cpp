// The pet that circles its owner: where it starts, how it leaves the owner's
// side, how it joins the ring from afar, and that it then keeps going round.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/math/Mathf.h"
#include "shop/models/ShopPet.h"
#include "support/TestEngine.h"

namespace {

using namespace platform;

constexpr float kDt = 0.02f;

class ShopPetTest : public ::testing::Test {
 protected:
  testing_support::TestEngine t;
  ShopPet* pet = nullptr;

  void SetUp() override {
    pet = GameObject::Create("Pet")->AddComponent<ShopPet>();
    pet->speed = 1.0f;
    pet->walkDistance = 1.0f;
    pet->rotateSpeed = 360.0f;
  }
  float Distance() const {
    Vector3 d = pet->GetPosition() - pet->centerPos;
    d.y = 0.0f;
    return d.magnitude();
  }
  // The pet's bearing seen from its owner, in degrees.
  float Bearing() const {
    const Vector3 d = pet->GetPosition() - pet->centerPos;
    return std::atan2(d.x, d.z) * Mathf::Rad2Deg;
  }
};

TEST_F(ShopPetTest, ANewPetStandsOnTheRingAtTheAngleItIsGiven) {
  struct Case {
    float angle;
    Vector3 offset;  // from the centre, walkDistance 1
  };
  const std::vector<Case> cases = {{0.0f, {1, 0, 0}}, {90.0f, {0, 0, 1}}, {180.0f, {-1, 0, 0}}, {-90.0f, {0, 0, -1}}};
  const Vector3 centre(1.0f, 0.0f, 2.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    pet->InitNew(centre, c.angle);
    const Vector3 expected = centre + c.offset;
    EXPECT_LT(Vector3::Distance(pet->GetPosition(), expected), 1e-4f);
    EXPECT_LT(Vector3::Distance(pet->transform()->position(), expected), 1e-4f) << "the object is placed at once";
    EXPECT_FLOAT_EQ(pet->GetAngle(), -c.angle);
  }
}

TEST_F(ShopPetTest, OnTheRingItKeepsGoingRoundItsOwner) {
  pet->InitNew(Vector3::zero(), 0.0f);
  float turned = 0.0f, last = Bearing();
  const int frames = static_cast<int>(8.0f / kDt);  // a lap is 2 pi seconds at speed 1
  for (int i = 0; i < frames; ++i) {
    t.Step(1, kDt);
    if (i > 10) {  // once it has turned onto the ring's tangent
      EXPECT_NEAR(Distance(), 1.0f, 0.06f) << "frame " << i;
    }
    turned += Mathf::DeltaAngle(last, Bearing());
    last = Bearing();
  }
  EXPECT_GT(std::fabs(turned), 360.0f) << "more than one lap in eight seconds";
  const Vector3 placed = pet->transform()->position();
  EXPECT_LT(Vector3::Distance(placed, pet->GetPosition()), 1e-4f);
}

TEST_F(ShopPetTest, InsideTheRingItWalksStraightAwayFromItsOwner) {
  pet->Init(Vector3(0.2f, 0.0f, 0.0f), 0.0f);
  pet->SetTarget(Vector3::zero());
  t.Step(1, kDt);
  EXPECT_NEAR(pet->targetAngle, 90.0f, 1e-3f) << "the heading is away from the owner (+x)";
  const float before = Distance();
  for (int i = 0; i < 20; ++i) t.Step(1, kDt);
  EXPECT_GT(Distance(), before + 0.3f);
  EXPECT_NEAR(pet->GetPosition().z, 0.0f, 0.02f) << "along the line from the owner";
}

TEST_F(ShopPetTest, OnItsOwnerItKeepsTheWayItFaces) {
  pet->Init(Vector3::zero(), 30.0f);
  pet->SetTarget(Vector3::zero());
  t.Step(1, kDt);
  EXPECT_FLOAT_EQ(pet->targetAngle, 30.0f);
  EXPECT_GT(Distance(), 0.0f) << "it walks off the way it faces";
}

TEST_F(ShopPetTest, FromAfarItHeadsForTheRingAlongTheTangentNearestItsHeading) {
  // The owner at the origin, the pet 5 units out along +z, facing the owner
  // a little to its left and then a little to its right: it takes the tangent
  // on that side.
  for (float facing : {170.0f, -170.0f}) {
    SCOPED_TRACE(facing);
    pet->Init(Vector3(0.0f, 0.0f, 5.0f), facing);
    pet->SetTarget(Vector3::zero());
    t.Step(1, kDt);
    // Tangents from 5 units to a ring of 1 part from the line to the owner by asin(1/5).
    const float half = std::asin(0.2f) * Mathf::Rad2Deg;
    const float expected = facing > 0.0f ? 180.0f - half : -180.0f + half;
    EXPECT_NEAR(Mathf::DeltaAngle(pet->targetAngle, expected), 0.0f, 0.05f);
    for (int i = 0; i < static_cast<int>(6.0f / kDt); ++i) t.Step(1, kDt);
    EXPECT_NEAR(Distance(), 1.0f, 0.06f) << "it has joined the ring";
  }
}

}  // namespace
