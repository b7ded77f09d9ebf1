// Render components through their public operations: shared and own
// materials, mesh primitives, the trail's points, and the particle system's
// emission and life.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneIO.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Shader.h"

using namespace platform;

// A renderer's material() swaps in a copy on first use and hands back that same copy afterwards.
// Renderer b stays on the shared material as the control, so a copy that leaked into other
// renderers would show up there.
TEST(Materials, RendererMaterialIsAnOwnCopySharedMaterialIsNot) {
  testing_support::TestEngine t;
  Material* shared = Material::Create(Shader::Find("Unlit/Color"));
  shared->SetColor("_Color", Color::red());
  shared->EnableKeyword("X");
  shared->SetRenderQueue(2100);
  auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
  auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);

  Material* own = a->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(a->material(), own) << "later calls return the same copy";
  EXPECT_EQ(a->sharedMaterial(), own) << "the copy replaces the shared one on this renderer";
  EXPECT_EQ(b->sharedMaterial(), shared);
  EXPECT_EQ(own->GetColor("_Color"), Color::red());
  EXPECT_TRUE(own->IsKeywordEnabled("X"));
  EXPECT_EQ(own->renderQueue(), 2100);
  // Written only after the copied values were checked. Red read back from the shared material then
  // proves that the two keep separate property storage, not just separate addresses.
  own->SetColor("_Color", Color::blue());
  EXPECT_EQ(shared->GetColor("_Color"), Color::red());

  // The Ref is taken before Destroy because the raw pointer can't be asked whether its object
  // still exists. The Step lets the destruction take effect before the Ref is tested.
  Ref<Material> ownRef(own);
  Destroy(a->gameObject());
  t.Step();
  EXPECT_FALSE(ownRef) << "a renderer's own copies go with it";
}

TEST(Materials, PropertiesAndTheGlobalTable) {
  testing_support::TestEngine t;
  Material* m = Material::Create(Shader::Find("Custom/Brush"));
  ASSERT_NE(m->shader(), nullptr);
  EXPECT_EQ(m->renderQueue(), 3000) << "the shader's queue until set";
  m->SetTextureOffset("_MainTex", {0.25f, 0.5f});
  m->SetTextureScale("_MainTex", {2, 3});
  m->SetVector("_Canvas_ST", {1, 2, 3, 4});
  EXPECT_EQ(m->GetTextureOffset("_MainTex"), Vector2(0.25f, 0.5f));
  EXPECT_EQ(m->GetTextureScale("_MainTex"), Vector2(2, 3));
  EXPECT_EQ(m->GetVector("_Canvas_ST"), Vector4(1, 2, 3, 4));
  EXPECT_EQ(m->KeywordMask(), 0u);
  m->EnableKeyword("HAS_MASK");
  // HAS_MASK holds the lowest bit of this shader's mask, so switching it on alone gives 1.
  EXPECT_EQ(m->KeywordMask(), 1u);
  // The material's own keyword goes off first, so the bit seen in the next check can come only
  // from the global keyword.
  m->DisableKeyword("HAS_MASK");
  Shader::EnableKeyword("HAS_MASK");
  EXPECT_EQ(m->KeywordMask(), 1u) << "global keywords count too";

  Shader::SetGlobalInt("_MaximizeOutline", 1);
  EXPECT_EQ(Shader::GetGlobalInt("_MaximizeOutline"), 1);
  Shader::SetGlobalColor("_Tint", Color::green());
  EXPECT_EQ(Shader::GetGlobalColor("_Tint"), Color::green());
}

TEST(Materials, MaterialFilesLoad) {
  testing_support::TestEngine t;
  // The values checked below come from the material asset itself, so editing that asset means
  // editing these expectations too.
  Material* m = Resources::Load<Material>("Demo/Materials/DissolveCoin");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->shader()->shaderName(), "Custom/Dissolve");
  EXPECT_TRUE(m->IsKeywordEnabled("ENABLE_DISSOLVE"));
  EXPECT_NE(m->GetTexture("_DissolveTex"), nullptr);
  EXPECT_FLOAT_EQ(m->GetFloat("_Amount"), 0.3f);
  EXPECT_TRUE(m->shader()->isSupported());
}

TEST(Meshes, PrimitivesFaceOutward) {
  testing_support::TestEngine t;
  // Front faces wind clockwise as seen from outside: Cross(b - a, c - a) points out.
  for (PrimitiveType type : {PrimitiveType::Quad, PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule,
                             PrimitiveType::Cylinder, PrimitiveType::Plane}) {
    Mesh* m = Mesh::GetPrimitive(type);
    ASSERT_NE(m, nullptr);
    const auto& v = m->vertices();
    const auto& tris = m->triangles();
    ASSERT_FALSE(tris.empty());
    Vector3 centre = m->bounds().center;
    int inward = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      Vector3 a = v[tris[i]], b = v[tris[i + 1]], c = v[tris[i + 2]];
      Vector3 face = Vector3::Cross(b - a, c - a);
      // For the solid shapes, outward is the direction from the bounds' centre to the triangle's
      // centroid. That fails for the flat Quad and Plane: the centroid lies in the same plane as
      // the centre, the dot product with the face normal is 0, and every triangle would count as
      // inward. They get fixed normals instead.
      Vector3 out = type == PrimitiveType::Quad ? Vector3(0, 0, -1)
                    : type == PrimitiveType::Plane ? Vector3(0, 1, 0)
                                                   : (a + b + c) / 3.0f - centre;
      // A triangle squeezed to almost no area has a cross product near zero and no usable
      // direction, so it is skipped. The limit is on the squared length: 1e-12 means a cross
      // product 1e-6 long.
      if (face.sqrMagnitude() > 1e-12f && Vector3::Dot(face, out) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0) << static_cast<int>(type);
  }
  EXPECT_EQ(Mesh::GetPrimitive(PrimitiveType::Sphere)->bounds().size(), Vector3(1, 1, 1));
  EXPECT_EQ(Mesh::GetPrimitive(PrimitiveType::Capsule)->bounds().size(), Vector3(1, 2, 1));
}

// A filter's primitive is kept between frames: it must follow the filter's
// fields, a mesh given in code, and the cache letting the primitive go.
TEST(Meshes, FilterFollowsItsPrimitiveAndMesh) {
  testing_support::TestEngine t;
  auto* filter = GameObject::Create("F")->AddComponent<MeshFilter>();
  // Feeds the filter's fields from JSON on a live component, so its primitive can be changed
  // repeatedly. The later calls pass a null mesh as well, to displace the one set from code.
  auto read = [&](const char* json) {
    const Json node = Json::parse(json);
    ReadContext ctx;
    JsonReader reader(node, ctx, "test");
    filter->Fields(reader);
  };
  EXPECT_EQ(filter->sharedMesh(), nullptr);
  read(R"({"primitive": "Cube"})");
  EXPECT_EQ(filter->sharedMesh(), Mesh::GetPrimitive(PrimitiveType::Cube));
  EXPECT_EQ(filter->sharedMesh(), Mesh::GetPrimitive(PrimitiveType::Cube)) << "asked again";
  read(R"({"primitive": "Sphere"})");
  EXPECT_EQ(filter->sharedMesh(), Mesh::GetPrimitive(PrimitiveType::Sphere));
  read(R"({"primitive": "Teapot"})");
  EXPECT_EQ(filter->sharedMesh(), nullptr) << "an unknown primitive is none";

  Mesh* own = Mesh::Create();
  filter->SetSharedMesh(own);
  EXPECT_EQ(filter->sharedMesh(), own);
  read(R"({"mesh": null, "primitive": "Quad"})");
  EXPECT_EQ(filter->sharedMesh(), Mesh::GetPrimitive(PrimitiveType::Quad)) << "back to a primitive";
  // At this point the filter has already resolved its Quad, so this checks that a mesh given in
  // code wins over a primitive that is being kept.
  filter->SetSharedMesh(own);
  EXPECT_EQ(filter->sharedMesh(), own) << "and to the mesh again";
  read(R"({"mesh": null, "primitive": "Quad"})");
  EXPECT_EQ(filter->sharedMesh(), Mesh::GetPrimitive(PrimitiveType::Quad));

  // The cache frees its primitives: the filter's goes with them, none is
  // left pointing at freed memory.
  t->resources().Clear();
  // The order of these two checks matters. The first call after the cache is cleared returns null,
  // and the next one resolves the Quad again, so swapping the lines would fail both.
  EXPECT_EQ(filter->sharedMesh(), nullptr);
  EXPECT_EQ(filter->sharedMesh(), Mesh::GetPrimitive(PrimitiveType::Quad));
}

TEST(Trails, EmitWhileMovingFadeByTimeAndClear) {
  testing_support::TestEngine t;
  auto* go = GameObject::Create("Trail");
  auto* trail = go->AddComponent<TrailRenderer>();
  // A step is 0.02 s, so a point lasts about five steps. The first point is three steps old when
  // two points are expected below, and both are past their time after the six further steps.
  trail->time = 0.1f;
  trail->minVertexDistance = 0.5f;
  t.Step();
  EXPECT_EQ(trail->positionCount(), 1);
  t.Step();
  EXPECT_EQ(trail->positionCount(), 1) << "standing still adds nothing";
  go->transform()->SetPosition({1, 0, 0});
  t.Step();
  go->transform()->SetPosition({1.2f, 0, 0});
  t.Step();
  EXPECT_EQ(trail->positionCount(), 2) << "moves below minVertexDistance add nothing";
  EXPECT_EQ(trail->GetPosition(1), Vector3(1, 0, 0));
  t.Step(6);
  EXPECT_EQ(trail->positionCount(), 0) << "points older than `time` are gone";
  // The object had been resting 0.2 from its last point, too near to restart the emptied trail.
  // This move is well over 0.5 and adds exactly one point.
  go->transform()->SetPosition({3, 0, 0});
  t.Step();
  EXPECT_EQ(trail->positionCount(), 1);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
  // Switched off before the move, since a jump of 2 would otherwise add a point on the next step.
  trail->emitting = false;
  go->transform()->SetPosition({5, 0, 0});
  t.Step();
  EXPECT_EQ(trail->positionCount(), 0);
}

TEST(Particles, EmitLiveAndStop) {
  testing_support::TestEngine t;
  auto* go = GameObject::Create("Fx");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->rateOverTime = 50;
  // Equal limits remove the randomness. At 0.02 s a step, 0.49 falls between 24 steps (0.48) and
  // 25 (0.50), so rounding in the summed time can't shift a death by a frame.
  ps->startLifetimeMin = ps->startLifetimeMax = 0.49f;
  ps->looping = true;
  ParticleBurst burst;
  burst.time = 0;
  burst.count = 5;
  ps->bursts.push_back(burst);
  EXPECT_TRUE(ps->isPlaying()) << "plays on awake";
  t.Step(10);  // 0.2 s: 5 from the burst and 10 from the rate
  EXPECT_EQ(ps->particleCount(), 15);
  // A rate of 50 a second is one particle per step, and each lives 25 steps, so 25 are alive. The
  // five from the burst have died by step 50.
  t.Step(40);  // a lifetime of 25 frames: emission and death balance
  EXPECT_EQ(ps->particleCount(), 25);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->IsAlive()) << "live particles keep it alive";
  // One step more than a lifetime, so even the particle emitted last before Stop is gone.
  t.Step(26);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
  EXPECT_TRUE(ps->isStopped());
}

TEST(Particles, AliveWithChildrenAndNonLoopingEnd) {
  testing_support::TestEngine t;
  auto* parent = GameObject::Create("Parent");
  auto* child = GameObject::Create("Child");
  child->transform()->SetParent(parent->transform());
  auto* p = parent->AddComponent<ParticleSystem>();
  auto* c = child->AddComponent<ParticleSystem>();
  // With no rate, particles come only from Emit. The duration is 5 steps and the lifetime 10,
  // which leaves a window where the system has ended but its particles live on.
  for (ParticleSystem* s : {p, c}) {
    s->looping = false;
    s->rateOverTime = 0;
    s->duration = 0.1f;
    s->startLifetimeMin = s->startLifetimeMax = 0.2f;
  }
  // Both are stopped first because systems play on awake; otherwise the child playing below would
  // not prove that the parent's Play started it.
  p->Stop();
  c->Stop();
  EXPECT_FALSE(p->IsAlive());
  p->Play();  // with children
  EXPECT_TRUE(c->isPlaying());
  c->Emit(3);
  // Six steps make 0.12 s: past the duration of 0.1, short of the lifetime of 0.2. IsAlive(false)
  // looks at the parent alone, IsAlive(true) at its children too.
  t.Step(6);  // duration over: the parent stops; the child's particles still live
  EXPECT_FALSE(p->IsAlive(false));
  EXPECT_TRUE(p->IsAlive(true));
  t.Step(10);
  EXPECT_FALSE(p->IsAlive(true));
  EXPECT_FALSE(c->isPlaying());
}

TEST(Lines, RibbonsSpanTheirWidthAcrossTheView) {
  struct Case {
    std::vector<Vector3> points;
    bool loop;
    size_t vertices, indices;
  };
  // Each point gives two vertices and each segment six indices. Three open points make 6 vertices
  // and 2 segments, so 12 indices. A loop repeats its first point to close: 4 pairs, 8 vertices, 3
  // segments, 18 indices. A single point has no segment and gives nothing.
  const Case cases[] = {
      {{{0, 0, 0}, {2, 0, 0}}, false, 4, 6},
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, false, 6, 12},
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true, 8, 18},
      {{{0, 0, 0}}, false, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<GpuVertex> v;
    std::vector<uint32_t> idx;
    BuildRibbon(c.points, std::vector<float>(c.points.size(), 0.5f), {}, c.loop, {0, 0, 1}, false, v, idx);
    EXPECT_EQ(v.size(), c.vertices);
    EXPECT_EQ(idx.size(), c.indices);
    if (v.size() < 2) continue;
    // Every pair straddles its point by half the width, across the line.
    for (size_t i = 0; i + 1 < v.size(); i += 2) {
      // This holds at the right-angled corner as well: the pair there keeps the plain width and is
      // not lengthened into a mitre.
      EXPECT_NEAR(Vector3::Distance(v[i].position, v[i + 1].position), 0.5f, 1e-4f);
      // The modulo maps a loop's closing pair back to its start: with three points, pair 3 is
      // compared with point 0.
      EXPECT_EQ((v[i].position + v[i + 1].position) * 0.5f, c.points[(i / 2) % c.points.size()]);
    }
  }
  // The first case: a horizontal line is widened vertically, with u running along it.
  std::vector<GpuVertex> v;
  std::vector<uint32_t> idx;
  BuildRibbon({{0, 0, 0}, {2, 0, 0}}, {0.5f, 0.5f}, {}, false, {0, 0, 1}, false, v, idx);
  // The absolute value leaves open which vertex of the pair lies above the line.
  EXPECT_EQ(std::fabs(v[0].position.y), 0.25f);
  // Vertex 2 opens the second pair, at the line's end, where u has reached 1.
  EXPECT_EQ(v[2].uv.x, 1.0f);
}
