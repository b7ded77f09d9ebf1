/*
 * Turns live particles into rotated, coloured quads in screen pixels, all built by Draw. They
 * reach the screen in one of two ways. With no layer set, Start registers a provider with
 * RenderSystem that calls Draw, and OnDestroy withdraws it. With a layer, LateUpdate marks its
 * mesh stale and the layer calls Draw while rebuilding, then maps the pixels into its own
 * rectangle.
 */
#include "ui/views/ConfettiOverlay.h"

#include <cmath>
#include <optional>

#include "online/ads/SimulatedAdService.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace LumaFox {

using platform::Vector2;
using platform::Vector3;

namespace {

const auto kRegisterConfettiOverlay = platform::Register<ConfettiOverlay>("LumaFox.ConfettiOverlay");
const auto kRegisterConfettiLayer = platform::Register<ConfettiLayer>("LumaFox.ConfettiLayer");

// A stable number in [0, 1) per particle: its drawn lifetime never changes.
float ParticleSeed(const platform::ParticleSystem::Particle& p) {
  // Two particles with the same lifetime and size get the same seed. A lifetime of 2 and a size of
  // 0.5 give 19946 + 3959.5 = 23905.5, hence a seed of 0.5.
  float x = p.lifetime * 9973.0f + p.size * 7919.0f;
  return x - std::floor(x);
}

}  // namespace

void ConfettiOverlay::Awake() {
  if (!particles) particles = GetComponent<platform::ParticleSystem>();
  if (particles) particles->forceRenderingOff = true;
}

// The UI draws through the overlay list from the first frame on; asking after
// it puts the flakes on top of every canvas.
void ConfettiOverlay::Start() {
  // With a layer set, registering as well would draw the flakes twice; a token already held means
  // the provider is in place.
  if (token_ || layer) return;
  platform::Ref<ConfettiOverlay> self(this);
  token_ = platform::RenderSystem::AddOverlayProvider([self](std::vector<platform::UIDrawCommand>& out) {
    if (self && self->isActiveAndEnabled()) self->Draw(out);
  });
}

// The layer's flakes move every frame while the burst lasts, and go once.
void ConfettiOverlay::LateUpdate() {
  if (!layer) return;
  const bool flying = particles && !particles->particles().empty();
  // The pass after the last particle dies still rebuilds the mesh, now empty, to wipe the old
  // flakes; after that an idle burst asks for no more rebuilds.
  if (flying || drawn_) layer->SetVerticesDirty();
  drawn_ = flying;
}

void ConfettiLayer::Fields(platform::FieldVisitor& v) {
  Graphic::Fields(v);
  v("confetti", confetti);
}

void ConfettiLayer::OnPopulateMesh(platform::VertexHelper& vh) {
  vh.Clear();
  if (!confetti) return;
  std::vector<platform::UIDrawCommand> flakes;
  confetti->Draw(flakes);
  platform::Canvas* canvas = this->canvas();
  const platform::Camera* camera = canvas ? canvas->eventCamera() : nullptr;
  // Every flake's corners go through the same camera: its conversions once.
  std::optional<platform::CameraProjection> projection;
  if (camera) projection.emplace(*camera);
  const platform::RectTransform* rect = rectTransform();
  for (const platform::UIDrawCommand& cmd : flakes) {
    // Indices in a command count from its own first vertex, so they are shifted by the number of
    // vertices the mesh already holds.
    const int base = vh.currentVertCount();
    for (const platform::UIVertex& v : cmd.vertices) {
      // Screen pixels to this graphic's own space, which its canvas draws.
      Vector2 local;
      const Vector2 screen(v.position.x, v.position.y);
      if (projection)
        platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screen, *projection, local);
      else
        platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, screen, nullptr, local);
      vh.AddVert(Vector3(local.x, local.y, 0.0f), v.color, v.uv);
    }
    for (size_t i = 0; i + 2 < cmd.indices.size(); i += 3)
      vh.AddTriangle(base + static_cast<int>(cmd.indices[i]), base + static_cast<int>(cmd.indices[i + 1]),
                     base + static_cast<int>(cmd.indices[i + 2]));
  }
}

void ConfettiOverlay::OnDestroy() {
  if (token_) platform::RenderSystem::RemoveOverlayProvider(token_);
  token_ = 0;
}

void ConfettiOverlay::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("particles", particles)("layer", layer)("viewCamera", viewCamera)("palette", palette)("flakeAspect", flakeAspect)(
      "flutterSpeed", flutterSpeed);
}

void ConfettiOverlay::Draw(std::vector<platform::UIDrawCommand>& out) const {
  const platform::ParticleSystem* system = particles.get();
  if (!system || system->particles().empty()) return;
  // A full-screen ad takes the whole screen: the burst keeps falling behind
  // it, unseen.
  if (SDK::SimulatedAdView::AnyShown()) return;
  const platform::Camera* cam = viewCamera ? viewCamera.get() : platform::Camera::main();
  if (!cam) return;
  const bool local = system->simulationSpace == platform::ParticleSimulationSpace::Local;
  const platform::Transform* t = system->transform();
  const Vector3 up = cam->transform()->up();
  const platform::CameraProjection projection(*cam);

  platform::UIDrawCommand cmd;
  for (const auto& p : system->particles()) {
    Vector3 world = local ? t->TransformPoint(p.position) : p.position;
    Vector3 centre = projection.WorldToScreenPoint(world);
    // A depth of zero or less is not in front of the camera, so the flake has no usable place on
    // the screen.
    if (centre.z <= 0.0f) continue;
    // Projecting a second point, p.size away along the camera's up direction, gives the size in
    // pixels, so distance from the camera is taken into account.
    Vector3 top = projection.WorldToScreenPoint(world + up * p.size);
    float width = Vector2(top.x - centre.x, top.y - centre.y).magnitude();
    if (width <= 0.0f) continue;
    const float seed = ParticleSeed(p);
    // The flake turns over: its width swings between full and a sliver.
    float swing = std::cos((p.age * flutterSpeed + seed) * 2.0f * platform::Mathf::PI);
    // The floor of 0.15 keeps an edge-on flake visible: at a width of 20 pixels hw runs from 1.5
    // to 10, while hh stays at 6 with an aspect of 0.6.
    float hw = 0.5f * width * std::max(0.15f, std::fabs(swing));
    float hh = 0.5f * width * flakeAspect;
    float angle = p.rotation * platform::Mathf::Deg2Rad;
    float c = std::cos(angle), s = std::sin(angle);

    platform::Color colour = p.color;
    if (!palette.empty()) {
      // A seed of 0.5 with four colours picks index 2; the min holds the index inside the palette.
      size_t index = std::min(palette.size() - 1, static_cast<size_t>(seed * static_cast<float>(palette.size())));
      const platform::Color& pick = palette[index];
      colour = platform::Color(pick.r * colour.r, pick.g * colour.g, pick.b * colour.b, pick.a * colour.a);
    }
    platform::Color32 c32(colour);
    const uint32_t base = static_cast<uint32_t>(cmd.vertices.size());
    const Vector2 corners[4] = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}};
    for (const Vector2& k : corners) {
      Vector3 pos(centre.x + k.x * c - k.y * s, centre.y + k.x * s + k.y * c, 0.0f);
      // The four corners sample the same middle point of the texture, which keeps the flake one
      // flat colour.
      cmd.vertices.push_back({pos, c32, Vector2(0.5f, 0.5f)});
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) cmd.indices.push_back(base + i);
  }
  if (!cmd.vertices.empty()) out.push_back(std::move(cmd));
}

}  // namespace LumaFox
