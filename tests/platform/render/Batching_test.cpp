// Draw-call batching: which sorted draws may share a call (same state, and
// nothing drawn between them covering their pixels), sprites and meshes of a
// camera, and the overlay's commands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/DrawBatcher.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

using namespace platform;
using render_test::Draws;
using render_test::MakeCamera;
using render_test::StartRecording;

namespace {

// ---------------------------------------------------------------- the rule

struct Draw {
  // An index into the eight states that Group keeps, so it must stay within 0 to 7.
  int state;       // draws of equal state may share a call
  float x0, x1;    // covered span (y is always 0..1)
  bool joinable = true;
  // Passed on to the batcher for draws whose passes must finish on one draw before an overlapping
  // one starts. Draws of equal state that lie apart may still join.
  bool multiPass = false;
};

// Groups as lists of draw indices.
std::vector<std::vector<uint32_t>> Group(const std::vector<Draw>& draws) {
  // Every element is zero, so only the addresses tell the states apart: the batcher is handed a
  // pointer, and draws count as equal in state when they pass the same one. Static storage keeps
  // those pointers valid.
  static const int states[8] = {};
  DrawBatcher b;
  b.Reset();
  for (uint32_t i = 0; i < draws.size(); ++i) {
    const Draw& d = draws[i];
    // Every box has the same height, so two draws overlap exactly when their x spans meet. The id
    // given to the batcher is the draw's index, which is what members hands back below.
    b.Add(i, &states[d.state], nullptr, 0, d.joinable, d.multiPass, CoverBox::Of(d.x0, 0, d.x1, 1));
  }
  std::vector<std::vector<uint32_t>> out;
  // Batches come out in the order in which their first draws were added, and members within a
  // batch in the order of joining. The expected lists depend on both orders.
  for (const auto& batch : b.batches()) out.push_back(b.members(batch));
  return out;
}

using Groups = std::vector<std::vector<uint32_t>>;

TEST(DrawBatcher, JoinsAcrossDrawsThatCoverNothingOfIt) {
  struct Case {
    const char* what;
    std::vector<Draw> draws;
    Groups groups;
  };
  // Each draw looks back from the newest batch for one of its state and gives up at the first draw
  // that covers it. In "stops at the first covering draw", draw 2 (2 to 3) clears draw 1 (5 to 6)
  // and joins draw 0, while draw 4 (6 to 7) meets draw 3 (5 to 7) and starts anew. In the gap
  // case, draw 3 (4 to 5) fits between 1 to 3 and 6 to 7, although the span of both together would
  // hold it.
  const Case cases[] = {
      {"same state in a row", {{0, 0, 1}, {0, 0.5f, 2}}, {{0, 1}}},
      {"apart, over a different state", {{0, 0, 1}, {1, 2, 3}, {0, 4, 5}}, {{0, 2}, {1}}},
      {"over a draw that covers it: kept after it", {{0, 0, 1}, {1, 3, 5}, {0, 4, 5}}, {{0}, {1}, {2}}},
      {"touching counts as covering", {{0, 0, 1}, {1, 2, 3}, {0, 3, 4}}, {{0}, {1}, {2}}},
      {"stops at the first covering draw", {{0, 0, 1}, {1, 5, 6}, {0, 2, 3}, {2, 5, 7}, {0, 6, 7}},
       {{0, 2}, {1}, {3}, {4}}},
      {"in a gap between a group's draws: it passes",
       {{0, 0, 1}, {1, 2, 3}, {1, 6, 7}, {0, 4, 5}},
       {{0, 3}, {1, 2}}},
      {"to the nearest group of its state",
       {{0, 0, 1}, {1, 2, 3}, {0, 4, 5}, {1, 6, 7}},
       {{0, 2}, {1, 3}}},
      {"a draw that may not join stays alone but lets others pass",
       {{0, 0, 1}, {0, 2, 3, false}, {0, 4, 5}},
       {{0, 2}, {1}}},
      {"multi-pass: overlapping draws of one state stay apart",
       {{0, 0, 2, true, true}, {0, 1, 3, true, true}, {0, 5, 6, true, true}},
       {{0}, {1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Group(c.draws), c.groups);
  }
}

TEST(DrawBatcher, DepthTestedDrawsPassEachOtherWhereTheirDepthsLieApart) {
  // Equal in value on purpose: these are two objects with two addresses, and so two states.
  static const int a = 0, b = 0;
  // All boxes fill the same unit square, so the draws overlap on screen in every case and only the
  // depth range can let one pass another.
  auto box = [](float z0, float z1) {
    CoverBox c = CoverBox::Of(0, 0, 1, 1);
    c.z0 = z0;
    c.z1 = z1;
    return c;
  };
  struct Case {
    const char* what;
    // Whether the depth test settles what shows for the middle draw. When it does not, as with a
    // blended draw, the order matters at any depth and nothing may pass it.
    bool middleDecides;
    float middleZ0, middleZ1;
    size_t groups;
  };
  // Draws 0 and 2 share a state and the depths 0.1 to 0.3. Two groups mean that draw 2 got past
  // the middle one to join draw 0, three mean that it was held back. The third case starts only
  // half of kDepthGap behind 0.3: apart as numbers, but too close for a depth buffer to be relied
  // on to keep them apart.
  const Case cases[] = {
      {"apart in depth", true, 0.5f, 0.6f, 2},
      {"depths overlap", true, 0.25f, 0.6f, 3},
      {"within what a depth buffer may merge", true, 0.3f + CoverBox::kDepthGap / 2, 0.6f, 3},
      {"the one between blends", false, 0.5f, 0.6f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawBatcher batcher;
    batcher.Reset();
    batcher.Add(0, &a, nullptr, 0, true, false, box(0.1f, 0.3f), true);
    batcher.Add(1, &b, nullptr, 0, true, false, box(c.middleZ0, c.middleZ1), c.middleDecides);
    batcher.Add(2, &a, nullptr, 0, true, false, box(0.1f, 0.3f), true);
    EXPECT_EQ(batcher.batches().size(), c.groups);
  }
}

TEST(DrawBatcher, EachDrawOfAGroupStandsInTheWayOnItsOwn) {
  // A group of two depth-tested draws far apart in depth; a later draw of
  // another state passes it where its depth lies apart from the draw it covers.
  static const int a = 0, b = 0;
  // Both axes matter here: x decides which member of the group the last draw covers, and z decides
  // whether it may slip past that member.
  auto box = [](float x0, float x1, float z0, float z1) {
    CoverBox c = CoverBox::Of(x0, 0, x1, 1);
    c.z0 = z0;
    c.z1 = z1;
    return c;
  };
  struct Case {
    const char* what;
    CoverBox last;
    // Add returns the index of the batch a draw landed in: 0 is joining draw 0, and 2 is a new
    // batch behind the two that exist.
    size_t group;  // where the last draw goes
  };
  // The group's members lie at depths 0.1 to 0.2 and 0.8 to 0.9. A draw at 0.5 to 0.6 over both
  // still passes, although a single box around the group, 0.1 to 0.9, would stop it. A draw at
  // 0.15 to 0.85 meets both ranges and starts a batch.
  const Case cases[] = {
      {"covers the near draw only, behind it", box(0, 1, 0.5f, 0.6f), 0},
      {"covers the near draw at its depth", box(0, 1, 0.1f, 0.2f), 2},
      {"covers the far draw at its depth", box(4, 5, 0.85f, 0.95f), 2},
      {"covers both, between their depths", box(0, 5, 0.5f, 0.6f), 0},
      {"covers both, at the depths of both", box(0, 5, 0.15f, 0.85f), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawBatcher batcher;
    batcher.Reset();
    // Stands at x 10 to 11, away from everything else, so only the group in between can keep the
    // last draw from joining it.
    batcher.Add(0, &a, nullptr, 0, true, false, box(10, 11, 0.5f, 0.6f), true);
    batcher.Add(1, &b, nullptr, 0, true, false, box(0, 1, 0.1f, 0.2f), true);
    batcher.Add(2, &b, nullptr, 0, true, false, box(4, 5, 0.8f, 0.9f), true);
    // The expected indices hold only if draws 1 and 2 went into one batch, so the case stops here
    // otherwise.
    ASSERT_EQ(batcher.batches().size(), 2u);
    EXPECT_EQ(batcher.Add(3, &a, nullptr, 0, true, false, c.last, true), c.group);
  }
}

TEST(DrawBatcher, DrawsThatOnlyAddPassEachOtherWhereverTheyLie) {
  // Draw 0 of state 0, draw 1 of state 1 over it, then draw 2 of state 0 over
  // both: it joins draw 0 only when both it and draw 1 only add to what is behind.
  static const int states[2] = {};
  struct Case {
    const char* what;
    bool firstAdds, middleAdds, lastAdds;
    size_t group;  // where the last draw goes
  };
  // Sums come out the same in any order, so overlapping additive draws may change places. Blending
  // that scales what lies behind depends on order, and one such draw is enough to hold the last
  // one back. The final case shows that the additive middle draw does not help when the draw that
  // wants past it blends otherwise.
  const Case cases[] = {
      {"all add", true, true, true, 0},
      {"the one between blends otherwise", true, false, true, 2},
      {"the last one blends otherwise", true, true, false, 2},
      {"the group it would join blends otherwise (the one between still adds)", false, true, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawBatcher b;
    b.Reset();
    // The argument before the additive flag is the depth-decides one. It is false for all three
    // draws, so depth gives no other way past.
    b.Add(0, &states[0], nullptr, 0, true, false, CoverBox::Of(0, 0, 2, 1), false, c.firstAdds);
    b.Add(1, &states[1], nullptr, 0, true, false, CoverBox::Of(1, 0, 3, 1), false, c.middleAdds);
    EXPECT_EQ(b.Add(2, &states[0], nullptr, 0, true, false, CoverBox::Of(0, 0, 3, 1), false, c.lastAdds), c.group);
  }
}

TEST(DrawBatcher, AGroupOfVeryManyDrawsStandsInTheWayByItsWholeBox) {
  // State 0, then a group of state 1 (draws 2 apart), then state 0 in a gap
  // between two of them: it passes a group of 64 draws, not one of 65.
  static const int states[2] = {};
  // The two counts sit on either side of the limit up to which a group's draws are compared one by
  // one.
  for (int many : {64, 65}) {
    SCOPED_TRACE(many);
    DrawBatcher b;
    b.Reset();
    uint32_t n = 0;
    b.Add(n++, &states[0], nullptr, 0, true, false, CoverBox::Of(0, 0, 1, 1));
    for (int i = 0; i < many; ++i)
      b.Add(n++, &states[1], nullptr, 0, true, false, CoverBox::Of(10.0f + 2 * i, 0, 10.5f + 2 * i, 1));
    // Spans 11 to 11.5, in the gap between the group's first two draws, 10 to 10.5 and 12 to 12.5.
    // With 65 draws the group is taken as one box from 10 to 138.5, which contains it.
    const size_t group = b.Add(n++, &states[0], nullptr, 0, true, false, CoverBox::Of(11, 0, 11.5f, 1));
    EXPECT_EQ(group == 0, many == 64);
  }
}

TEST(DrawBatcher, LooksBackOnlySoFar) {
  // A draw of state 0, then as many draws of other states as are looked back
  // over (all apart), then state 0 again: one more in between and it starts anew.
  static const int states[DrawBatcher::kLookback + 2] = {};
  // One draw fewer than the limit leaves draw 0 as the last batch still within reach. At the limit
  // itself it is one batch too far.
  for (size_t between : {DrawBatcher::kLookback - 1, DrawBatcher::kLookback}) {
    SCOPED_TRACE(between);
    DrawBatcher b;
    b.Reset();
    uint32_t n = 0;
    b.Add(n++, &states[0], nullptr, 0, true, false, CoverBox::Of(0, 0, 1, 1));
    // Each of these has a state of its own and so starts its own batch, which makes the number of
    // draws the number of batches to look back over. Their spans begin at 10, clear of the 0 to 1
    // of the two outer draws, so only the distance can prevent a join.
    for (size_t i = 0; i < between; ++i)
      b.Add(n++, &states[1 + i], nullptr, 0, true, false, CoverBox::Of(10.0f + i, 0, 10.5f + i, 1));
    const size_t group = b.Add(n++, &states[0], nullptr, 0, true, false, CoverBox::Of(0, 0, 1, 1));
    EXPECT_EQ(group == 0, between < DrawBatcher::kLookback);
  }
}

TEST(CoverBox, PointsBehindTheEyeCoverEverything) {
  // The z flip puts points of positive z ahead of the eye, so z = 5 is in view and z = -5 lies
  // behind.
  Matrix4x4 clip = Matrix4x4::Perspective(60, 1, 0.3f, 100) * Matrix4x4::Scale({1, 1, -1});
  GpuVertex in[2], behind[2];
  in[0].position = {0, 0, 5};
  in[1].position = {1, 1, 5};
  behind[0].position = {0, 0, 5};
  behind[1].position = {0, 0, -5};
  EXPECT_FALSE(CoverBox::OfPoints(clip, in, 2, 0, 0).everywhere);
  // One point behind the eye is enough. Dividing by its negative w would throw it to the mirrored
  // side of the screen, and a box made from such corners could leave out pixels the draw covers.
  // Treating it as covering everything costs a join at worst.
  EXPECT_TRUE(CoverBox::OfPoints(clip, behind, 2, 0, 0).everywhere);
}

// ---------------------------------------------------------------- a camera's draws

SpriteRenderer* MakeSprite(Sprite* sprite, Vector3 pos, int order) {
  auto* go = GameObject::Create("sprite");
  go->transform()->SetPosition(pos);
  auto* r = go->AddComponent<SpriteRenderer>();
  r->sprite = sprite;
  // The sorting order fixes which sprite is drawn first, so tests can set up an exact sequence
  // even for sprites at the same depth.
  r->sortingOrder = order;
  return r;
}

MeshRenderer* MakeMesh(Material* m, Vector3 pos, Vector3 scale = {1, 1, 1}, PrimitiveType type = PrimitiveType::Cube) {
  auto* go = GameObject::Create("mesh");
  go->transform()->SetPosition(pos);
  go->transform()->SetLocalScale(scale);
  // Hands out the shared primitive, not a copy: a test that edits this mesh changes what
  // GetPrimitive returns as well. Tests that want to edit a mesh of their own build one.
  go->AddComponent<MeshFilter>()->SetSharedMesh(Mesh::GetPrimitive(type));
  auto* r = go->AddComponent<MeshRenderer>();
  r->SetSharedMaterial(m);
  return r;
}

TEST(Batching, InterleavedSpritesThatDoNotOverlapShareADrawPerTexture) {
  testing_support::TestEngine t;
  MakeCamera("Main", {0, 0, -10}, true);
  Texture2D* texA = Texture2D::Create(4, 4);
  Texture2D* texB = Texture2D::Create(4, 4);
  texA->name = "A";
  texB->name = "B";
  Sprite* a = Sprite::Create(texA, {0, 0, 4, 4});
  Sprite* b = Sprite::Create(texB, {0, 0, 4, 4});
  // A B A B along a row, in sorting order: no two overlap.
  for (int i = 0; i < 4; ++i) MakeSprite(i % 2 ? b : a, {-2.4f + 1.6f * i, 0, 0}, i);
  // A last one over the first B: it must stay above it.
  MakeSprite(a, {-0.8f, 0, 0}, 10);
  StartRecording();
  t.Step();
  auto draws = Draws();
  // A sprite here is one quad of 6 indices. Sprites 0 and 2 join, then 1 and 3, giving 12 each.
  // The fifth has texture A too, but it lies where sprite 1 does, at x = -0.8, so it may not move
  // ahead of the B draw and gets its own 6.
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].mainTexture, "A");
  EXPECT_EQ(draws[0].indexCount, 12u);
  EXPECT_EQ(draws[1].mainTexture, "B");
  EXPECT_EQ(draws[1].indexCount, 12u);
  EXPECT_EQ(draws[2].mainTexture, "A") << "the covering sprite is drawn after what it covers";
  EXPECT_EQ(draws[2].indexCount, 6u);
}

TEST(Batching, MeshesOfOneMaterialAreDrawnTogetherInWorldSpace) {
  testing_support::TestEngine t;
  MakeCamera("Main", {0, 0, -10}, true);
  Material* m = Material::Create(Shader::Find("Lit/Simple"));
  MakeMesh(m, {-3, 0, 0});
  MakeMesh(m, {0, 0, 0}, {2, 0.5f, 1});  // a stretched box keeps its flat faces' normals
  MakeMesh(m, {3, 0, 0}, {-1, 1, 1});    // mirrored
  StartRecording();
  t.Step();
  auto draws = Draws();
  ASSERT_EQ(draws.size(), 1u);
  // Each box's far face, turned away from the camera, is left out, with the four
  // vertices only it uses: culling would drop it. The side faces, seen edge-on, stay.
  EXPECT_EQ(draws[0].vertexCount, 60u);
  // A cube has 24 vertices and 36 indices. Without its far face it keeps 20 and 30, and three of
  // them make 60 and 90. The mirrored box must reach the same count although its negative scale
  // reverses the winding, or its near face would be the one dropped.
  EXPECT_EQ(draws[0].indexCount, 90u);
  // A matrix other than identity would move the vertices a second time.
  EXPECT_EQ(draws[0].model, Matrix4x4::identity()) << "the vertices are in the world already";
}

TEST(Batching, JoinedMeshesThatAllFaceAwayAreNotDrawnAtAll) {
  testing_support::TestEngine t;
  MakeCamera("Main", {0, 0, -10}, true);
  Material* m = Material::Create(Shader::Find("Lit/Simple"));
  for (float x : {-1.5f, 1.5f})
    MakeMesh(m, {x, 0, 0}, {1, 1, 1}, PrimitiveType::Quad)->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
  StartRecording();
  t.Step();
  // With every triangle left out, the joined group has nothing to submit, and an empty call would
  // still cost one.
  EXPECT_TRUE(Draws().empty()) << "only back faces: no draw";
  // Turned to the camera, the two quads are one draw.
  for (MeshRenderer* r : FindObjectsOfType<MeshRenderer>()) r->transform()->SetRotation(Quaternion::identity());
  StartRecording();
  t.Step();
  ASSERT_EQ(Draws().size(), 1u);
  // Two quads of 6 indices each, which shows that the empty result above came from their facing
  // and not from their being skipped for another reason.
  EXPECT_EQ(Draws()[0].indexCount, 12u);
}

// A particle system of `m` at `pos` showing five particles that stay where they are born.
ParticleSystem* MakeSmoke(Material* m, Vector3 pos, int order) {
  auto* go = GameObject::Create("smoke");
  go->transform()->SetPosition(pos);
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->SetSharedMaterial(m);
  ps->sortingOrder = order;
  // No speed, one fixed size and a small radius keep each system in a small patch around its
  // position, so a test can tell from the positions alone which systems overlap.
  ps->startSpeedMin = ps->startSpeedMax = 0;
  ps->startSizeMin = ps->startSizeMax = 0.5f;
  ps->startLifetimeMin = ps->startLifetimeMax = 5;
  // No steady emission: the burst below is the only source, so the number of particles does not
  // depend on how many frames have run.
  ps->rateOverTime = 0;
  ps->shapeRadius = 0.1f;
  ParticleBurst burst;
  // Five particles drawn as quads give 30 indices per system, the unit in which the tests below
  // count.
  burst.count = 5;
  ps->bursts.push_back(burst);
  return ps;
}

TEST(Batching, ParticleSystemsOfOneMaterialShareADrawUnlessSomethingBetweenCoversThem) {
  testing_support::TestEngine t;
  MakeCamera("Main", {0, 0, -10}, true);
  Material* smoke = Material::Create(Shader::Find("Unlit/Transparent"));
  Material* other = Material::Create(Shader::Find("Unlit/Transparent"));
  smoke->name = "smoke";
  other->name = "other";
  // Three systems of one material apart from each other, and one of another
  // material drawn between the second and the last, over the last one.
  MakeSmoke(smoke, {-3, 0, 0}, 0);
  MakeSmoke(smoke, {-1, 0, 0}, 1);
  MakeSmoke(other, {3, 0, 0}, 2);
  MakeSmoke(smoke, {3, 0, 0}, 3);
  // One frame runs before the recording starts, so by the recorded frame each system shows all its
  // particles.
  t.Step();
  StartRecording();
  t.Step();
  std::vector<std::pair<std::string, size_t>> calls;
  for (auto& d : Draws())
    if (d.tag == "Particles") calls.emplace_back(d.material, d.indexCount);
  // The first two systems lie 2 apart and join: 2 x 30 = 60. The last shares their material but
  // stands at x = 3 under the same pixels as "other", which is drawn just before it, so it cannot
  // move ahead and keeps a draw of its own.
  const std::vector<std::pair<std::string, size_t>> expected = {{"smoke", 60}, {"other", 30}, {"smoke", 30}};
  EXPECT_EQ(calls, expected) << "the two apart share a draw; the one under another material stays after it";
}

TEST(Batching, AdditiveParticlesOfTwoMaterialsOverEachOtherTakeADrawEach) {
  struct Case {
    const char* shader;
    size_t draws;
  };
  // Four systems at one place, the two materials taking turns.
  const Case cases[] = {{"Particles/Additive", 2}, {"Unlit/Transparent", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shader);
    // Each case gets its own engine, so objects and materials of the case before do not add to the
    // counts.
    testing_support::TestEngine t;
    MakeCamera("Main", {0, 0, -10}, true);
    Material* violet = Material::Create(Shader::Find(c.shader));
    Material* blue = Material::Create(Shader::Find(c.shader));
    violet->name = "violet";
    blue->name = "blue";
    // The systems are 0.1 apart and particles are 0.5 wide, so neighbours overlap. The orders 0 to
    // 3 give violet, blue, violet, blue. Additive ones may pass each other and fall into two
    // groups, while transparent ones are each held back by the one before.
    for (int i = 0; i < 4; ++i) MakeSmoke(i % 2 ? blue : violet, {0.1f * i, 0, 0}, i);
    t.Step();
    StartRecording();
    t.Step();
    std::vector<std::string> calls;
    for (auto& d : Draws())
      if (d.tag == "Particles") calls.push_back(d.material);
    EXPECT_EQ(calls.size(), c.draws);
    // A group takes the place of its first member in the order, so violet, which was drawn first,
    // leads.
    if (c.draws == 2) EXPECT_EQ(calls, (std::vector<std::string>{"violet", "blue"})) << "in the order of their first";
  }
}

TEST(Batching, AMeshScaledToNothingIsNotDrawn) {
  testing_support::TestEngine t;
  MakeCamera("Main", {0, 0, -10}, true);
  Material* toon = Material::Create(Shader::Find("Lit/Toon"));
  Material* other = Material::Create(Shader::Find("Lit/Simple"));
  // Covers a shader of two passes as well as the plain one below: a zero scale must drop the shell
  // along with the surface.
  MakeMesh(toon, {-2, 0, 0}, {0, 0, 0});
  MakeMesh(other, {0, 0, 0}, {0, 0, 0});
  // Flat, not nothing: a quad scaled to nothing in depth still shows its face.
  MakeMesh(other, {2, 0, 0}, {1, 1, 0}, PrimitiveType::Quad);
  StartRecording();
  t.Step();
  auto draws = Draws();
  // The empty box and the quad share a material, so a box that was not dropped would show up
  // either as more draws or as more than 4 vertices.
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].shader, "Lit/Simple");
  EXPECT_EQ(draws[0].vertexCount, 4u) << "the flat quad alone";
}

TEST(Batching, SmallPartsOfASmallModelAreDrawnTogether) {
  // How small a part is does not keep it apart; only a matrix that flattens it does.
  struct Case {
    const char* what;
    Vector3 scale;
    size_t draws;
  };
  // The determinant of the smallest scale is about 1.25e-13, so a test for "nearly zero" against a
  // fixed bound would take it for flat. The last case has a determinant of exactly 0, and its two
  // boxes are drawn one by one.
  const Case cases[] = {
      {"a twenty-thousandth of a unit a side", {5e-5f, 5e-5f, 5e-5f}, 1},
      {"a tenth of a unit a side", {0.1f, 0.1f, 0.1f}, 1},
      {"flattened to a plane", {0.1f, 0.1f, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestEngine t;
    // The extra argument suits the view to parts that stand only 0.008 apart.
    MakeCamera("Main", {0, 0, -10}, true, 0.01f);
    Material* m = Material::Create(Shader::Find("Lit/Simple"));
    MakeMesh(m, {-0.004f, 0, 0}, c.scale);
    // In the larger cases the two boxes overlap, being 0.1 wide and 0.008 apart. That does not
    // keep them from joining, since they share a state and are opaque.
    MakeMesh(m, {0.004f, 0, 0}, c.scale);
    StartRecording();
    t.Step();
    EXPECT_EQ(Draws().size(), c.draws);
  }
}

TEST(Batching, OnlyShadersThatSayWhereTheirVerticesGoAreDrawnTogether) {
  testing_support::TestEngine t;
  MakeCamera("Main", {0, 0, -10}, true);
  Material* simple = Material::Create(Shader::Find("Lit/Simple"));
  Material* toon = Material::Create(Shader::Find("Lit/Toon"));
  Material* texture = Material::Create(Shader::Find("Unlit/Texture"));
  // Any matrix: the normals are turned as the shader would turn them.
  MakeMesh(simple, {-3, 0, 0}, {2, 0.5f, 1}, PrimitiveType::Sphere);
  MakeMesh(simple, {0, 3, 0});
  // Two opaque depth-tested passes: overlapping parts may run pass by pass
  // (and both passes come in one draw).
  MakeMesh(toon, {0, -3, 0});
  // Half a unit from the first, so the two unit cubes overlap. Outlines that blended would have to
  // stay in order here.
  MakeMesh(toon, {0.5f, -3, 0});
  // A shader that does not allow it.
  MakeMesh(texture, {3, 0, 0});
  MakeMesh(texture, {3, 3, 0});
  StartRecording();
  t.Step();
  // Counted per shader, so the test does not depend on the order in which the materials are drawn.
  int simpleDraws = 0, toonDraws = 0, textureDraws = 0;
  for (auto& d : Draws()) {
    if (d.shader == "Lit/Simple") ++simpleDraws;
    if (d.shader == "Lit/Toon") ++toonDraws;
    if (d.shader == "Unlit/Texture") ++textureDraws;
  }
  EXPECT_EQ(simpleDraws, 1);
  EXPECT_EQ(toonDraws, 1) << "both meshes, both passes";
  // Same material and no overlap, so nothing but the shader itself keeps these two apart.
  EXPECT_EQ(textureDraws, 2);
}

TEST(Batching, MaterialsThatDifferInColourAloneShareADraw) {
  testing_support::TestEngine t;
  MakeCamera("Main", {0, 0, -10}, true);
  Material* red = Material::Create(Shader::Find("Lit/Simple"));
  Material* blue = Material::Create(Shader::Find("Lit/Simple"));
  Material* tiled = Material::Create(Shader::Find("Lit/Simple"));
  red->SetColor(Color(0.9686f, 0.1f, 0.1f, 1));
  blue->SetColor(Color(0.1f, 0.1f, 0.9f, 1));
  tiled->SetColor(Color(0.1f, 0.1f, 0.9f, 1));
  // The tiling applies to the whole draw and cannot be carried per vertex as a colour can, so this
  // material stays out of the group although its colour equals blue's.
  tiled->SetMainTextureScale({2, 2});
  MakeMesh(red, {-3, 0, 0});
  MakeMesh(blue, {0, 0, 0});
  MakeMesh(red, {3, 0, 0});
  MakeMesh(tiled, {0, 3, 0});
  StartRecording();
  t.Step();
  auto draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].vertexCount, 60u) << "red, blue, red, each but its far face";
  // Starts false, so the check fails both when the override is absent and when it is there with
  // another value than 1.
  bool vertexColour = false;
  for (auto& [name, v] : draws[0].overrideVectors)
    if (name == "_VertexColor") vertexColour = v.x == 1;
  EXPECT_TRUE(vertexColour) << "the colours come with the vertices";
  // A mesh drawn alone goes out whole, with all 24 vertices. Only joined meshes have their hidden
  // faces taken out.
  EXPECT_EQ(draws[1].vertexCount, 24u) << "another texture scale: a draw of its own, with its own colour";
  // Here the colour must come from the material. With the override set, the shader would take it
  // from the vertices instead.
  for (auto& [name, v] : draws[1].overrideVectors) EXPECT_NE(name, "_VertexColor");
}

TEST(Batching, ToonOutlinesCountInTheCoveredArea) {
  testing_support::TestEngine t;
  MakeCamera("Main", {0, 0, -10}, true);
  Material* toon = Material::Create(Shader::Find("Lit/Toon"));
  Material* other = Material::Create(Shader::Find("Lit/Simple"));
  // The boxes span -0.5 to 0.5, 0.7 to 1.7 and 1.9 to 2.9. An outline of 0.3 gets across the 0.2
  // gaps, so each toon box covers part of the middle one.
  toon->SetFloat("_OutlineWidth", 0.3f);
  // Unit cubes 0.2 apart: only the outline reaches across.
  MakeMesh(toon, {0, 0, 0});
  MakeMesh(other, {1.2f, 0, 0});
  MakeMesh(toon, {2.4f, 0, 0});
  StartRecording();
  t.Step();
  int toonDraws = 0;
  for (auto& d : Draws())
    if (d.shader == "Lit/Toon") ++toonDraws;
  // Judged by the cubes alone, the two toon meshes would be clear of the middle box and join into
  // one draw. The second result shows that the width is added to the box used for the overlap
  // test.
  EXPECT_EQ(toonDraws, 2) << "the outlines overlap the box between them";
}

bool HasOverride(const RecordedCall& d, const std::string& name) {
  // Treats an override as a switch: one that is present with another value than 1 counts as not
  // set.
  for (auto& [n, v] : d.overrideVectors)
    if (n == name && v.x == 1) return true;
  return false;
}

TEST(Batching, BothPassesOfAToonMeshComeInOneDraw) {
  struct Case {
    const char* what;
    std::vector<Vector3> positions;
    std::vector<Vector3> scales;  // per mesh (none: unit)
    bool secondColour = false;    // the second mesh has a material of its own, of another colour
    bool dissolve = false;
    size_t vertices, indices;     // of the one draw: every vertex twice (shell, surface); joined
                                  // boxes leave out the faces culling would drop (a box's near
                                  // face of the shell, its far face of the surface) and their
                                  // vertices
  };
  // A cube alone is sent twice in full: 2 x 24 = 48 vertices and 2 x 36 = 72 indices. When joined,
  // each cube keeps 20 vertices and 30 indices in the shell and as many in the surface, so two
  // cubes make 4 x 20 = 80 and 4 x 30 = 120.
  const Case cases[] = {
      {"a mesh alone", {{0, 0, 0}}, {}, false, false, 48, 72},
      {"a mirrored mesh alone", {{0, 0, 0}}, {{-1, 1, 1}}, false, false, 48, 72},
      {"two meshes joined", {{-2, 0, 0}, {2, 0, 0}}, {}, false, false, 80, 120},
      {"two colours joined", {{-2, 0, 0}, {2, 0, 0}}, {}, true, false, 80, 120},
      {"dissolving", {{-2, 0, 0}, {2, 0, 0}}, {}, false, true, 80, 120},
      {"dissolving alone", {{0, 0, 0}}, {}, false, true, 48, 72},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestEngine t;
    MakeCamera("Main", {0, 0, -10}, true);
    Material* first = Material::Create(Shader::Find("Lit/Toon"));
    Material* second = Material::Create(Shader::Find("Lit/Toon"));
    if (c.secondColour) second->SetColor(Color(0.2f, 0.4f, 0.9f, 1));
    // Both materials get the same keyword and the same amount, so dissolving does not divide them
    // into different states.
    if (c.dissolve) {
      first->EnableKeyword("ENABLE_DISSOLVE");
      second->EnableKeyword("ENABLE_DISSOLVE");
      first->SetFloat("_Amount", 0.3f);
      second->SetFloat("_Amount", 0.3f);
    }
    // Without a second colour both meshes take the first material. With one, they use two
    // materials that differ in colour alone, which must still end up in one draw.
    for (size_t i = 0; i < c.positions.size(); ++i)
      MakeMesh(i == 0 || !c.secondColour ? first : second, c.positions[i], i < c.scales.size() ? c.scales[i] : Vector3(1, 1, 1));
    StartRecording();
    t.Step();
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // The fused copy carries the shell's triangles as well, but the single call runs under the
    // second pass's state, so that state must suit both halves.
    EXPECT_EQ(draws[0].pass, 1) << "the surface's state: back faces culled";
    EXPECT_TRUE(HasOverride(draws[0], "_Fused"));
    // A mesh alone can take its colour from the material. A joined draw may hold several colours,
    // so they have to travel in the vertices.
    EXPECT_EQ(HasOverride(draws[0], "_VertexColor"), c.positions.size() > 1) << "joined: colours in the vertices";
    EXPECT_EQ(draws[0].vertexCount, c.vertices);
    EXPECT_EQ(draws[0].indexCount, c.indices);
  }
}

float OverrideFloat(const RecordedCall& d, const std::string& name, float otherwise) {
  for (auto& [n, v] : d.overrideVectors)
    if (n == name) return v.x;
  // Callers pass -1, which no test uses as a width, so "no override" cannot be mistaken for a real
  // value, zero included.
  return otherwise;
}

TEST(Batching, ToonPartsThatDrawAlikeShareADraw) {
  // A character's parts: some with a line, some without (eyes, mouths); its
  // own copies of the materials carry the dissolve's values while it is off or
  // not begun, and the outline colour set to the shader's own.
  struct Case {
    const char* what;
    // Changes the second material only. The first keeps the shader's own values, so each case asks
    // whether this one change still allows a shared draw.
    void (*second)(Material*);
    int toonDraws;
  };
  const Case cases[] = {
      {"no line", [](Material* m) { m->SetFloat("_OutlineWidth", 0); }, 1},
      {"the line width set as the shader has it", [](Material* m) { m->SetFloat("_OutlineWidth", 0.018f); }, 1},
      {"another line width", [](Material* m) { m->SetFloat("_OutlineWidth", 0.05f); }, 2},
      {"the dissolve's values, the dissolve off",
       [](Material* m) {
         m->SetTexture("_DissolveTex", Texture2D::Create(4, 4));
         // An amount and an edge width that would show if the dissolve ran. The keyword stays off
         // in this case, so these values and the texture must not count as a difference between
         // the materials.
         m->SetFloat("_Amount", 0.7f);
         m->SetFloat("_EdgeWidth", 0.2f);
       },
       1},
      {"the dissolve on, not begun",
       [](Material* m) {
         m->EnableKeyword("ENABLE_DISSOLVE");
         m->SetTexture("_DissolveTex", Texture2D::Create(4, 4));
         // Zero is the idle amount: the keyword is on, yet the part looks as it would without it.
         // The dissolve's texture must then be ignored too, or it alone would split the group.
         m->SetFloat("_Amount", 0);
       },
       1},
      {"dissolving",
       [](Material* m) {
         m->EnableKeyword("ENABLE_DISSOLVE");
         // Above zero the dissolve changes what is drawn, so the part can no longer share a call
         // with one that does not dissolve.
         m->SetFloat("_Amount", 0.4f);
       },
       2},
      {"the outline colour set as the shader has it",
       [](Material* m) { m->SetColor("_OutlineColor", Color(0.09f, 0.08f, 0.12f, 1.0f)); }, 1},
      {"another outline colour", [](Material* m) { m->SetColor("_OutlineColor", Color(0.5f, 0.08f, 0.12f, 1.0f)); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestEngine t;
    MakeCamera("Main", {0, 0, -10}, true);
    Material* outlined = Material::Create(Shader::Find("Lit/Toon"));
    Material* part = Material::Create(Shader::Find("Lit/Toon"));
    // Always a different colour from the other material, so joining also relies on the colours
    // going into the vertices.
    part->SetColor(Color(0.2f, 0.2f, 0.3f, 1));
    c.second(part);
    // The part nearer the eye: drawn first, it starts the group.
    MakeMesh(part, {-2, 0, -1});
    // At z = 0 this one is farther from the camera at z = -10 than the part at z = -1, so it comes
    // second and has to join the group the part began.
    MakeMesh(outlined, {2, 0, 0});
    StartRecording();
    t.Step();
    std::vector<RecordedCall> toon;
    for (auto& d : Draws())
      if (d.shader == "Lit/Toon") toon.push_back(d);
    ASSERT_EQ(toon.size(), static_cast<size_t>(c.toonDraws));
    // The width must come out as 0.018 even in the "no line" case, where the group begins with a
    // part of width 0 and takes its width from the member that has a line.
    if (c.toonDraws == 1)
      EXPECT_FLOAT_EQ(OverrideFloat(toon[0], "_OutlineWidth", -1), 0.018f)
          << "the group's line width, whichever part comes first";
  }
}

TEST(Batching, ToonPartsWithoutALineDrawNoShell) {
  // A shell that does not grow lies on the part's own back faces, behind its
  // surface: only the surface is drawn. Boxes seen face on keep their near
  // face and the four edge-on sides (20 vertices, 30 indices); a shell keeps
  // as many.
  struct Case {
    const char* what;
    // The number of entries is also the number of boxes in the case.
    std::vector<float> widths;  // per box: its line width
    bool fused;
    size_t vertices, indices;
  };
  // One box alone goes out whole, 24 and 36. Joined, each surface costs 20 and 30, and each box
  // with a line costs the same again for its shell: one line among two boxes makes three such
  // shares (60 and 90), two lines make four (80 and 120).
  const Case cases[] = {
      {"a box alone", {0.0f}, false, 24, 36},
      {"two boxes joined", {0.0f, 0.0f}, false, 40, 60},
      {"a box with a line joined by one without", {0.018f, 0.0f}, true, 60, 90},
      {"two boxes with a line", {0.018f, 0.018f}, true, 80, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestEngine t;
    MakeCamera("Main", {0, 0, -10}, true);
    for (size_t i = 0; i < c.widths.size(); ++i) {
      Material* m = Material::Create(Shader::Find("Lit/Toon"));
      // A colour of its own for each box, so joined boxes never match by simply having equal
      // materials.
      m->SetColor(Color(0.2f * static_cast<float>(i + 1), 0.4f, 0.9f, 1));
      m->SetFloat("_OutlineWidth", c.widths[i]);
      // The boxes stand at x = -2 and x = 2, clear of each other and in view.
      MakeMesh(m, {4.0f * static_cast<float>(i) - 2.0f, 0, 0});
    }
    StartRecording();
    t.Step();
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].pass, 1) << "the surface's pass alone";
    // The override marks a draw that holds at least one shell. When no box has a line there is no
    // shell, and the draw must not be treated as fused.
    EXPECT_EQ(HasOverride(draws[0], "_Fused"), c.fused);
    EXPECT_EQ(draws[0].vertexCount, c.vertices);
    EXPECT_EQ(draws[0].indexCount, c.indices);
  }
}

TEST(Batching, ToonPartsOfTwoLineWidthsKeepTheirOwnGroups) {
  // Parts without a line join the group of the first width they meet; a part
  // of another width never joins a group that holds one already.
  testing_support::TestEngine t;
  MakeCamera("Main", {0, 0, -10}, true);
  Material* none = Material::Create(Shader::Find("Lit/Toon"));
  Material* thin = Material::Create(Shader::Find("Lit/Toon"));
  Material* thick = Material::Create(Shader::Find("Lit/Toon"));
  none->SetFloat("_OutlineWidth", 0);
  thin->SetFloat("_OutlineWidth", 0.02f);
  thick->SetFloat("_OutlineWidth", 0.2f);
  // The depths set the order: this one is nearest and drawn first, then the thin one, then the
  // thick one. The group therefore starts without a width and receives one from its second member.
  MakeMesh(none, {-3, 0, -2});
  MakeMesh(thin, {0, 0, -1});
  MakeMesh(thick, {3, 0, 0});
  StartRecording();
  t.Step();
  std::vector<float> widths;
  for (auto& d : Draws())
    if (d.shader == "Lit/Toon") widths.push_back(OverrideFloat(d, "_OutlineWidth", -1));
  // Had the thick part joined as well, there would be a single entry, and one of the two outlines
  // would have been drawn at the other's width.
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_FLOAT_EQ(widths[0], 0.02f) << "no line and the thin one";
  // A draw of one mesh reads the width straight from its material, so no override is recorded and
  // the fallback comes back.
  EXPECT_FLOAT_EQ(widths[1], -1) << "the thick one alone, with its own material's width";
}

TEST(Batching, WhatCannotFuseDrawsPassByPass) {
  testing_support::TestEngine t;
  MakeCamera("Main", {0, 0, -10}, true);
  Material* toon = Material::Create(Shader::Find("Lit/Toon"));
  // A line mesh of the toon shader.
  auto* lines = Mesh::Create();
  lines->SetVertices({{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // Two segments, 0-1 and 1-2. Lines have no front or back, while the fused draw relies on faces
  // and their direction, so this mesh has to go the ordinary way.
  lines->SetIndices({0, 1, 1, 2}, MeshTopology::Lines);
  auto* go = GameObject::Create("lines");
  go->AddComponent<MeshFilter>()->SetSharedMesh(lines);
  go->AddComponent<MeshRenderer>()->SetSharedMaterial(toon);
  // A shader without the directive.
  MakeMesh(Material::Create(Shader::Find("Lit/Simple")), {3, 0, 0});
  StartRecording();
  t.Step();
  std::vector<int> toonPasses;
  for (auto& d : Draws()) {
    // Checked for every draw, so it covers the second shader too, which has only its own ordinary
    // pass to offer.
    EXPECT_FALSE(HasOverride(d, "_Fused")) << d.shader;
    if (d.shader == "Lit/Toon") toonPasses.push_back(d.pass);
  }
  // One call per pass, the shell's before the surface's.
  EXPECT_EQ(toonPasses, (std::vector<int>{0, 1}));
}

TEST(Batching, AMeshDrawnAloneKeepsItsFusedCopyUntilItChanges) {
  testing_support::TestEngine t;
  MakeCamera("Main", {0, 0, -10}, true);
  Material* toon = Material::Create(Shader::Find("Lit/Toon"));
  auto* mesh = Mesh::Create();
  // A cube built into a mesh of its own, because the test edits its triangles later. Editing the
  // shared primitive would reach every other user of it.
  Mesh::BuildPrimitive(*mesh, PrimitiveType::Cube);
  auto* go = GameObject::Create("box");
  go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  go->AddComponent<MeshRenderer>()->SetSharedMaterial(toon);
  StartRecording();
  t.Step();
  auto first = Draws();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].indexCount, 72u);
  // Recording starts afresh here, so index 0 below is the first draw of the new frame and not the
  // one already checked.
  StartRecording();
  t.Step();
  // The same mesh again, then one triangle fewer.
  EXPECT_EQ(Draws().at(0).indexCount, 72u);
  std::vector<uint32_t> tris = mesh->triangles();
  tris.resize(tris.size() - 3);
  // Setting the triangles is what must make the kept copy out of date. With one triangle gone the
  // mesh has 33 indices, and twice that is 66. A copy reused from before would still report 72.
  mesh->SetTriangles(tris);
  StartRecording();
  t.Step();
  EXPECT_EQ(Draws().at(0).indexCount, 66u);
}

// ---------------------------------------------------------------- overlay


TEST(Batching, OverlayCommandsShareADrawWhereNothingBetweenCoversThem) {
  testing_support::TestEngine t;
  Texture2D* panel = Texture2D::Create(2, 2);
  Texture2D* glyphs = Texture2D::Create(2, 2);
  panel->name = "panel";
  glyphs->name = "glyphs";
  std::vector<UIDrawCommand> list;
  // Two buttons with a label each, then a clipped one, then a badge over the first label.
  list.push_back(render_test::OverlayQuad(0, 0, panel, 40));
  // Lies on the first button, so it has to be drawn after it. The second button may still join the
  // first, as this label does not reach x = 100.
  list.push_back(render_test::OverlayQuad(10, 10, glyphs));
  list.push_back(render_test::OverlayQuad(100, 0, panel, 40));
  list.push_back(render_test::OverlayQuad(110, 10, glyphs));
  UIDrawCommand clipped = render_test::OverlayQuad(200, 0, panel, 40);
  // The scissor belongs to the whole call, so this quad cannot share one with unclipped quads,
  // even though its texture is the same as the buttons'.
  clipped.scissor = true;
  clipped.scissorRect = Rect(200, 0, 20, 20);
  list.push_back(clipped);
  list.push_back(render_test::OverlayQuad(15, 15, panel, 5));
  // The provider reads the list by reference each time it is asked, so the list has to live as
  // long as the registration does. The token is what ends it.
  int token = RenderSystem::AddOverlayProvider([&](std::vector<UIDrawCommand>& out) {
    out.insert(out.end(), list.begin(), list.end());
  });
  StartRecording();
  t.Step();
  auto draws = Draws();
  // The badge uses the panel texture, but looking back for the buttons' group it meets the first
  // label, which it covers, and stops there. It therefore goes last, in a draw of its own.
  ASSERT_EQ(draws.size(), 4u);
  EXPECT_EQ(draws[0].mainTexture, "panel");
  EXPECT_EQ(draws[0].indexCount, 12u) << "both buttons";
  EXPECT_EQ(draws[1].mainTexture, "glyphs");
  EXPECT_EQ(draws[1].indexCount, 12u) << "both labels";
  EXPECT_EQ(draws[2].mainTexture, "panel");
  EXPECT_EQ(draws[2].indexCount, 6u) << "a clip of its own";
  EXPECT_EQ(draws[3].mainTexture, "panel");
  EXPECT_EQ(draws[3].indexCount, 6u) << "the badge stays over the label";
  RenderSystem::RemoveOverlayProvider(token);
}

TEST(Batching, AnOpaqueOverlayOverTheWholeScreenHidesWhatIsUnderIt) {
  struct Case {
    const char* what;
    // The cover starts at (-10, -10), so 5000 takes it past every edge of the screen, while 100
    // leaves most of it open.
    float size;
    // 254 is the closest value to opaque that is not, which pins the check to exactly 255.
    uint8_t alpha;
    int texture;  // 0 none, 1 the plain white one, 2 another with a see-through pixel, 3 an opaque one
    bool oneColour;
    // Whether the overlay commands below the cover are dropped. Dropping the cameras' draws is a
    // separate outcome, as the last case shows: an opaque texture hides the cameras but leaves the
    // overlay under it in place.
    bool hides;
    bool hidesCameras;  // without hiding the overlay under it
  };
  const Case cases[] = {
      {"plain, opaque, over everything", 5000, 255, 0, true, true, true},
      {"the plain white texture, opaque, over everything", 5000, 255, 1, true, true, true},
      {"opaque over everything, its corners of two colours", 5000, 255, 0, false, true, true},
      {"see-through", 5000, 254, 0, true, false, false},
      {"not over everything", 100, 255, 0, true, false, false},
      {"another texture, a pixel of it see-through", 5000, 255, 2, true, false, false},
      {"another texture, every pixel opaque", 5000, 255, 3, true, false, true},
  };
  const Color32 colour(20, 26, 46, 255);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestEngine t;
    MakeCamera("Main", {0, 0, -10}, true);
    MakeMesh(Material::Create(Shader::Find("Lit/Simple")), {0, 0, 0});
    Texture2D* panel = Texture2D::Create(2, 2);
    panel->name = "panel";
    Texture2D* holed = Texture2D::Create(2, 2);
    // One pixel at half alpha is enough to let the scene show through, so the texture's contents
    // matter as well as the vertex colours.
    holed->SetPixel(1, 1, Color(1, 1, 1, 0.5f));
    holed->Apply();
    // Indexed by Case::texture, so the order here must follow the numbers explained there.
    Texture* textures[4] = {nullptr, Texture2D::whiteTexture(), holed, panel};
    UIDrawCommand cover = render_test::OverlayQuad(-10, -10, textures[c.texture], c.size);
    for (UIVertex& v : cover.vertices) v.color = Color32(colour.r, colour.g, colour.b, c.alpha);
    // Red goes from 20 to 200 at one corner. The quad is still opaque and hides what lies below,
    // but a clear can give only one colour, so it has to be drawn.
    if (!c.oneColour) cover.vertices[2].color.r = 200;
    // A card on the cover, in the same command: drawn after the cover's quad.
    UIDrawCommand card = render_test::OverlayQuad(100, 100, nullptr, 50);
    // The card's indices count from its own first vertex. The cover's four vertices come before
    // them in the joined command, hence the shift by 4.
    for (uint32_t q : card.indices) cover.indices.push_back(q + 4);
    cover.vertices.insert(cover.vertices.end(), card.vertices.begin(), card.vertices.end());
    // One panel below the cover and one above it, so the index count tells which of them survived.
    const std::vector<UIDrawCommand> list = {render_test::OverlayQuad(0, 0, panel, 40), cover,
                                             render_test::OverlayQuad(50, 50, panel, 40)};
    int token = RenderSystem::AddOverlayProvider([&](std::vector<UIDrawCommand>& out) {
      out.insert(out.end(), list.begin(), list.end());
    });
    StartRecording();
    t.Step();
    int meshes = 0;
    size_t overlayIndices = 0;
    bool drawnAfterClear = false;
    std::vector<Color> colourClears;  // after the first overlay draw or the cover's clear
    for (auto& c2 : RenderSystem::Get()->device().recorded()) {
      // Calls are read in the order they were recorded, so the last entry is the latest colour
      // clear, and an overlay draw seen while the list is non-empty came after some clear.
      if (c2.kind == RecordedCall::Kind::Clear && c2.clearColor) colourClears.push_back(c2.color);
      if (c2.kind != RecordedCall::Kind::Draw) continue;
      if (c2.tag == "Mesh") ++meshes;
      if (c2.tag == "Overlay") {
        overlayIndices += c2.indexCount;
        drawnAfterClear = drawnAfterClear || !colourClears.empty();
      }
    }
    EXPECT_EQ(meshes, c.hidesCameras ? 0 : 1) << "the camera's box";
    // One colour: the cover is a clear of the screen to it, its card and the panel over it drawn after.
    const bool cleared = c.hides && c.oneColour;
    // Each quad is 6 indices. Cleared: card and upper panel, 12. Hidden but drawn: the cover as
    // well, 18. Nothing hidden: the lower panel too, 24.
    EXPECT_EQ(overlayIndices, cleared ? 12u : c.hides ? 18u : 24u)
        << "the panel under the cover, the cover with its card and the panel over it";
    if (cleared) {
      ASSERT_FALSE(colourClears.empty());
      // The last clear is compared, because a clear from elsewhere in the frame may come before
      // the cover's.
      EXPECT_EQ(Color32(colourClears.back()), colour) << "the cover's colour";
      EXPECT_TRUE(drawnAfterClear) << "the card and the panel over the cleared screen";
    }
    RenderSystem::RemoveOverlayProvider(token);
  }
}

}  // namespace

// A shader of `head` (directives, uniforms) and empty stages.
bool ParseWithEmptyStages(Shader& s, const std::string& head, std::string& error) {
  // The stage markers are there because the text needs both stages to parse as a shader. They stay
  // empty, so the outcome of a parse depends on the head alone.
  return s.Parse("Test/Shader", head + "#ifdef VERTEX\n#endif\n#ifdef FRAGMENT\n#endif\n", &error);
}

TEST(Batching, OnlyAShellPassAndASurfacePassOtherwiseAlikeFuse) {
  struct Case {
    const char* what;
    const char* directives;
    bool ok;
  };
  // The first case gives pass 1 no directives, so a pass's defaults have to fit the surface. Each
  // other case departs in one respect: the number of passes, the culling of either pass, the
  // blending or the depth writing. One draw has one state, so two passes that differ beyond their
  // culling cannot share it.
  const Case cases[] = {
      {"shell then surface", "// @passes 2\n// @pass 0 cull front\n// @fuse\n", true},
      {"one pass", "// @fuse\n", false},
      {"three passes", "// @passes 3\n// @pass 0 cull front\n// @fuse\n", false},
      {"the shell not culling front faces", "// @passes 2\n// @fuse\n", false},
      {"the surface culling nothing", "// @passes 2\n// @pass 0 cull front\n// @pass 1 cull off\n// @fuse\n", false},
      {"passes that blend differently",
       "// @passes 2\n// @pass 0 cull front\n// @pass 1 blend SrcAlpha OneMinusSrcAlpha\n// @fuse\n", false},
      {"the shell not writing depth", "// @passes 2\n// @pass 0 cull front\n// @pass 0 zwrite off\n// @fuse\n", false},
  };
  testing_support::TestEngine t;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shader s;
    std::string error;
    // An unsuitable @fuse makes the whole parse fail; it is not quietly ignored.
    EXPECT_EQ(ParseWithEmptyStages(s, c.directives, error), c.ok) << error;
    // Asked only after a successful parse, since a rejected shader has nothing to report.
    if (c.ok) EXPECT_TRUE(s.fusable());
  }
}

TEST(Batching, KeywordPropertiesAndInitializersReadFromTheShaderText) {
  testing_support::TestEngine t;
  struct Case {
    const char* what;
    const char* directives;
    bool ok;
  };
  // The form is a keyword, then optionally idle=property:value, then the properties that matter
  // only while the keyword is on. The third case shows that the text is read top to bottom: the
  // same two lines fail when the declaration comes second.
  const Case cases[] = {
      {"a declared keyword", "// @keywords FX\n// @keywordprops FX idle=_Amount:0 _Tex _Amount\n", true},
      {"a keyword not declared", "// @keywordprops FX _Tex\n", false},
      {"the keyword declared after", "// @keywordprops FX _Tex\n// @keywords FX\n", false},
      {"idle without a value", "// @keywords FX\n// @keywordprops FX idle=_Amount _Tex\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shader s;
    std::string error;
    EXPECT_EQ(ParseWithEmptyStages(s, c.directives, error), c.ok) << error;
    if (!c.ok) continue;
    ASSERT_EQ(s.keywordProperties().size(), 1u);
    const Shader::KeywordProperties& kp = s.keywordProperties()[0];
    // The keyword is stored as its position among the declared ones, and FX is the first.
    EXPECT_EQ(kp.keyword, 0);
    EXPECT_EQ(kp.idleProperty, Shader::PropertyToID("_Amount"));
    // The listed order is kept, and the property named as idle appears here because the directive
    // lists it a second time.
    EXPECT_EQ(kp.properties, (std::vector<int>{Shader::PropertyToID("_Tex"), Shader::PropertyToID("_Amount")}));
  }
  Shader s;
  std::string error;
  // One uniform for each form of initializer: a single number, one number for all four components,
  // four numbers, none at all, and too few.
  ASSERT_TRUE(ParseWithEmptyStages(s,
                                   "uniform float _A = 0.25;\nuniform vec4 _B = vec4(1.0);\n"
                                   "uniform vec4 _C = vec4(0.1, 0.2, 0.3, 0.4);\nuniform vec4 _D;\n"
                                   "uniform vec4 _E = vec4(1.0, 2.0);\n",
                                   error))
      << error;
  Vector4 v;
  ASSERT_TRUE(s.UniformInitializer(Shader::PropertyToID("_A"), v));
  // A float fills x and leaves the rest at zero. Contrast vec4(1.0) below, which fills all four
  // components.
  EXPECT_EQ(v, Vector4(0.25f, 0, 0, 0));
  ASSERT_TRUE(s.UniformInitializer(Shader::PropertyToID("_B"), v));
  EXPECT_EQ(v, Vector4(1, 1, 1, 1));
  ASSERT_TRUE(s.UniformInitializer(Shader::PropertyToID("_C"), v));
  EXPECT_EQ(v, Vector4(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_FALSE(s.UniformInitializer(Shader::PropertyToID("_D"), v)) << "no initializer";
  // An initializer that cannot be read in full is reported as unknown, so a caller does not
  // compare a material's value with a half-read one.
  EXPECT_FALSE(s.UniformInitializer(Shader::PropertyToID("_E"), v)) << "two of four values: not known";
}

// ---------------------------------------------------------------- round primitives small on screen

TEST(PrimitiveDetail, RoundPrimitivesSmallOnScreenDrawWithFewerFacets) {
  // Orthographic size 5 on the 960-pixel-high test screen: 96 pixels a unit,
  // so a primitive of scale s has a round part of 48 s pixels in radius.
  struct Case {
    const char* what;
    PrimitiveType type;
    // Zero is a marker, not a size: it picks the long thin scale set further down.
    float scale;
    bool perspective;
    float distance;
    bool fewer;  // fewer vertices than the shared primitive
  };
  // At scale 1.8 the radius is 86.4 pixels and the shared mesh is kept; at 1.0 it is 48 and a
  // coarser one does. The thin capsule is scaled by 2 along its length, which counts as 96 pixels,
  // so it keeps its full detail although it is only 0.05 wide.
  const Case cases[] = {
      {"a big sphere", PrimitiveType::Sphere, 2.0f, false, 10, false},
      {"a sphere 170 pixels across", PrimitiveType::Sphere, 1.8f, false, 10, false},
      {"a sphere 96 pixels across", PrimitiveType::Sphere, 1.0f, false, 10, true},
      {"a sphere of a few pixels", PrimitiveType::Sphere, 0.05f, false, 10, true},
      {"a small capsule", PrimitiveType::Capsule, 0.1f, false, 10, true},
      {"a small cylinder", PrimitiveType::Cylinder, 0.1f, false, 10, true},
      {"a capsule long but thin: its largest scale counts", PrimitiveType::Capsule, 0.0f, false, 10, false},
      {"a small cube keeps its faces", PrimitiveType::Cube, 0.05f, false, 10, false},
      {"near a perspective camera", PrimitiveType::Sphere, 0.3f, true, 1, false},
      {"far from a perspective camera", PrimitiveType::Sphere, 0.3f, true, 60, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TestEngine t;
    // Distance changes the size on screen only for the perspective camera. The orthographic cases
    // all use 10, and their size follows from the scale alone.
    MakeCamera("Main", {0, 0, -c.distance}, !c.perspective);
    Material* m = Material::Create(Shader::Find("Unlit/Color"));
    const Vector3 scale = c.scale > 0 ? Vector3(c.scale, c.scale, c.scale) : Vector3(0.05f, 2.0f, 0.05f);
    MakeMesh(m, {0, 0, 0}, scale, c.type);
    StartRecording();
    t.Step();
    auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    // Read from the shared mesh and not written as a number, so the test survives a change in how
    // finely the primitives are built.
    const size_t shared = Mesh::GetPrimitive(c.type)->vertices().size();
    if (c.fewer)
      EXPECT_LT(draws[0].vertexCount, shared);
    else
      EXPECT_EQ(draws[0].vertexCount, shared);
  }
}

TEST(PrimitiveDetail, EveryLevelKeepsTheBoundsAndOutlineOfTheShape) {
  testing_support::TestEngine t;
  for (PrimitiveType type : {PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder}) {
    const Mesh* shared = Mesh::GetPrimitive(type);
    // One more than the shared count, so that level 0 may have as many vertices as the shared
    // primitive, while each later level must have fewer than the one before it.
    size_t previous = shared->vertices().size() + 1;
    for (int level = 0; level < Mesh::kPrimitiveDetailLevels; ++level) {
      SCOPED_TRACE("type " + std::to_string(static_cast<int>(type)) + " level " + std::to_string(level));
      Mesh m;
      Mesh::BuildPrimitive(m, type, level);
      // Compared exactly: a coarser mesh must still touch the same extremes, or culling and
      // overlap tests based on the bounds would differ by level.
      EXPECT_EQ(m.bounds().min(), shared->bounds().min());
      EXPECT_EQ(m.bounds().max(), shared->bounds().max());
      EXPECT_LT(m.vertices().size(), previous) << "each level has fewer vertices than the one before";
      previous = m.vertices().size();
      // Triangles facing out, none of them without area (they would cost a draw and show nothing).
      int inward = 0, flat = 0;
      const auto& v = m.vertices();
      const auto& tris = m.triangles();
      for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vector3 a = v[tris[i]], b = v[tris[i + 1]], cc = v[tris[i + 2]];
        // The cross product follows the winding, and its length is twice the triangle's area, so
        // one vector serves both checks below.
        Vector3 face = Vector3::Cross(b - a, cc - a);
        // Compares squared lengths, so the bound of 1e-12 stands for a length of 1e-6. Flat
        // triangles are counted first, because their direction means nothing.
        if (face.sqrMagnitude() <= 1e-12f) ++flat;
        else if (Vector3::Dot(face, (a + b + cc) / 3.0f) <= 0) ++inward;
      }
      // A triangle counts as inward when its normal points against its own centre seen from the
      // origin. That works because these shapes are convex and have the origin inside.
      EXPECT_EQ(inward, 0);
      EXPECT_EQ(flat, 0);
    }
  }
  // The level chosen keeps the outline within its bound, and only small parts go coarse.
  for (float radius : {0.5f, 2.0f, 3.0f, 5.0f, 8.0f, 12.0f, 20.0f, 40.0f, 60.0f, 120.0f, 400.0f}) {
    const int level = PrimitiveDetail::LevelFor(radius);
    // The widest gap between a circle and a chord across it, in pixels. With a half angle of 10
    // degrees and a radius of 100 it would be 100 x (1 - 0.985), about 1.5.
    const float error = radius * (1.0f - std::cos(Mesh::PrimitiveFacetHalfAngle(level)));
    // Level 0 is exempt, as there is no finer mesh to turn to when a very large shape goes over
    // the bound.
    EXPECT_TRUE(level == 0 || error <= PrimitiveDetail::kMaxOutlineErrorPixels) << radius;
    if (radius >= 90.0f) EXPECT_EQ(level, 0) << radius;
    // Pins the other end: a shape of two pixels in radius must use the coarsest level, so the
    // choice cannot satisfy the bound by always staying fine.
    if (radius <= 2.0f) EXPECT_EQ(level, Mesh::kPrimitiveDetailLevels - 1) << radius;
  }
}

TEST(PrimitiveDetail, ASharedPrimitiveAGameChangedDrawsAsItIs) {
  testing_support::TestEngine t;
  MakeCamera("Main", {0, 0, -10}, true);
  Material* m = Material::Create(Shader::Find("Unlit/Color"));
  // Small enough to be drawn with fewer facets, as the matching case in the size test shows, so
  // full detail here can only come from the edit.
  MakeMesh(m, {0, 0, 0}, {0.05f, 0.05f, 0.05f}, PrimitiveType::Sphere);
  Mesh* shared = Mesh::GetPrimitive(PrimitiveType::Sphere);
  std::vector<Vector3> moved = shared->vertices();
  for (Vector3& p : moved) p = p * 1.5f;
  // This edits the very mesh the renderer holds. A coarser level is built from the plain shape and
  // would lose the change, so the edited mesh has to be drawn itself. The number of vertices stays
  // the same, which lets the count below tell the two apart.
  shared->SetVertices(moved);
  StartRecording();
  t.Step();
  auto draws = Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].vertexCount, shared->vertices().size());
}
