/*
 * Flattens the active canvases into a numbered list of graphics and, when rendering, into batches
 * of screen-space vertices. Both jobs share `Walk`: `Refresh` runs it without meshes, before
 * pointer events, and `BuildDrawList` runs it with them. Each walk rewrites `entries_`, the
 * graphics' depths and the canvases' render order. `OnRender` leaves its result in `commands_`,
 * and the provider installed by `EnsureProvider` copies that into the renderer's overlay list.
 */
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/text/FontFace.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Mask.h"

namespace platform {

namespace {

const bool registered = (EngineSystems::Add("ui", [](Engine& e) { return std::make_unique<UISystem>(e); }), true);

template <class T>
[[maybe_unused]] T* UsableOn(const GameObject* go) {
  for (auto& c : go->components())
    if (auto* t = ComponentAs<T>(c.get()); t && !c->IsDestroyPending() && c->isActiveAndEnabled()) return t;
  return nullptr;
}

// Takes the axis-aligned bounds of the four mapped corners, so a rotated rectangle gets a larger
// box: a 100 by 100 square turned by 45 degrees yields about 141 by 141. The bounds start inverted
// so that the first corner replaces them all.
Rect ScreenBox(const RectTransform* rt, const CanvasScreenMap& map) {
  std::array<Vector3, 4> c;
  rt->GetWorldCorners(c);
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (auto& p : c) {
    Vector3 s = map.Map(p);
    x0 = std::min(x0, s.x);
    y0 = std::min(y0, s.y);
    x1 = std::max(x1, s.x);
    y1 = std::max(y1, s.y);
  }
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

// Rectangles that do not meet give an empty one, never a negative size. For x ranges 0..10 and
// 20..30, `x0` is 20 and `x1` is 10, which is raised to 20, so the width is 0. The culling test in
// `Walk` relies on this.
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  if (x1 < x0) x1 = x0;
  if (y1 < y0) y1 = y0;
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

// Scales a colour byte, clamps to 0..255 and rounds to nearest: 255 at 0.5 gives 128, while 1 at
// 0.4 gives 0.
uint8_t Mul(uint8_t a, float f) {
  float v = a * f;
  return static_cast<uint8_t>(v <= 0 ? 0 : (v >= 255 ? 255 : v + 0.5f));
}

}  // namespace

UISystem::UISystem(Engine& engine) : engine_(engine) {}
UISystem::~UISystem() = default;

UISystem* UISystem::Get() {
  Engine* e = Engine::Current();
  return e ? e->GetSystem<UISystem>() : nullptr;
}

// The position in `canvases_` settles ties in sorting order, so a canvas added twice keeps its
// first place.
void UISystem::AddCanvas(Canvas* c) {
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UISystem::RemoveCanvas(Canvas* c) { std::erase(canvases_, c); }

// A graphic is listed once at most; a second entry would advance its fade twice per frame.
void UISystem::AddFading(Graphic* g) {
  for (auto& r : fading_)
    if (r.get() == g) return;
  fading_.emplace_back(g);
}

// `canvases_` holds plain pointers, so a dying canvas has to leave it before the next walk. The
// cast finds a canvas only while the object is still whole, so this must be called before its
// destructor has run.
void UISystem::OnObjectDestroyed(Object* obj) {
  if (auto* c = dynamic_cast<Canvas*>(obj)) RemoveCanvas(c);
}

// A nonzero token means the provider is already installed, so calling this every frame is cheap
// and the draw list is not added twice.
void UISystem::EnsureProvider() {
  if (providerToken_) return;
  providerToken_ = RenderSystem::AddOverlayProvider([this](std::vector<UIDrawCommand>& out) {
    out.insert(out.end(), commands_.begin(), commands_.end());
  });
}

void UISystem::OnPointerEvents() {
  EnsureProvider();
  Refresh();
}

void UISystem::OnAnimate(float dt) {
  const float unscaled = Time::unscaledDeltaTime();
  // Ticks a copy, since a graphic that starts a fade from here would grow `fading_` during the
  // loop.
  auto list = fading_;
  for (auto& r : list)
    if (Graphic* g = r.get()) g->TickFade(dt, unscaled);
  std::erase_if(fading_, [](const Ref<Graphic>& r) { return !r; });
}

void UISystem::OnRender() {
  EnsureProvider();
  // Must be emptied first: the walk appends to the list and may even extend its last command, so
  // old vertices would be drawn again.
  commands_.clear();
  BuildDrawList(commands_);
}

void UISystem::Refresh() { Walk(false, nullptr); }

void UISystem::BuildDrawList(std::vector<UIDrawCommand>& out) { Walk(true, &out); }

void UISystem::Walk(bool buildMeshes, std::vector<UIDrawCommand>* out) {
  // Scale and place the root canvases first: layouts below follow at once.
  auto canvases = canvases_;
  // Works on a copy, so the set of canvases may change while they are scaled. The slots below read
  // `canvases_` itself and see such a change.
  for (Canvas* c : canvases) {
    if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    if (auto* scaler = UsableOn<CanvasScaler>(c->gameObject())) scaler->Handle();
    c->UpdateRootRect();
  }
  // A canvas in the world (a character's speech bubble) stands in its scene:
  // it draws before every canvas on the screen, whatever its sorting order, so
  // a view over the scene also covers it. Each canvas's place is worked out
  // once (both climb the hierarchy), then the canvases are sorted by it.
  struct Slot {
    bool inWorld;
    int order;
    Canvas* canvas;
  };
  std::vector<Slot> slots;
  for (Canvas* c : canvases_)
    if (c->isActiveAndEnabled() && (c->isRootCanvas() || c->overrideSorting)) {
      // A nested canvas with its own sorting takes the render mode of its root, so inside a world
      // canvas it is sorted with the world ones.
      const Canvas* root = c->rootCanvas();
      slots.push_back({(root ? root : c)->renderMode == RenderMode::WorldSpace, c->effectiveSortingOrder(), c});
    }
  // A world canvas of order 10 still comes before a screen canvas of order 0. The sort has to be
  // stable so that equal orders keep the sequence of `canvases_`.
  std::stable_sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) {
    if (a.inWorld != b.inWorld) return a.inWorld;
    return a.order < b.order;
  });
  std::vector<Canvas*> roots;
  roots.reserve(slots.size());
  for (const Slot& slot : slots) roots.push_back(slot.canvas);

  entries_.clear();
  // Each canvas's map is computed once per walk, and only after the scaling pass above, which
  // changes what it depends on. References into an `unordered_map` stay valid when it grows, so
  // callers may hold the one `mapOf` returns.
  std::unordered_map<const Canvas*, CanvasScreenMap> maps;
  auto mapOf = [&](const Canvas* c) -> const CanvasScreenMap& {
    auto it = maps.find(c);
    if (it == maps.end()) it = maps.emplace(c, c->ScreenMap()).first;
    return it->second;
  };

  // What a node passes to its children: group alpha and blocking, the clip,
  // and the nearest canvas.
  struct State {
    float alpha = 1.0f;
    bool blocks = true;
    bool clipped = false;
    Rect clip;
    Canvas* canvas = nullptr;
  };
  // The components of one object that the walk cares about, found in one pass.
  struct NodeParts {
    Canvas* canvas = nullptr;
    Graphic* graphic = nullptr;
    Mask* mask = nullptr;
    bool rectMask = false;
    float groupAlpha = 1.0f;
    bool groupBlocks = true;
    bool ignoreParents = false;
    bool hasGroup = false;
  };
  // Disabled components count as absent. The first graphic, canvas and mask win, while several
  // groups on one object combine: alphas 0.5 and 0.5 give 0.25, and rays are blocked only if every
  // group blocks them.
  auto scan = [](const GameObject* go) {
    NodeParts n;
    for (auto& c : go->components()) {
      Component* comp = c.get();
      if (comp->IsDestroyPending() || !comp->enabledSelf()) continue;
      if (auto* g = ComponentAs<Graphic>(comp)) {
        if (!n.graphic) n.graphic = g;
      } else if (auto* cv = ComponentAs<Canvas>(comp)) {
        if (!n.canvas) n.canvas = cv;
      } else if (auto* grp = ComponentAs<CanvasGroup>(comp)) {
        n.hasGroup = true;
        n.groupAlpha *= grp->alpha;
        n.groupBlocks = n.groupBlocks && grp->blocksRaycasts;
        n.ignoreParents = n.ignoreParents || grp->ignoreParentGroups;
      } else if (auto* m = ComponentAs<Mask>(comp)) {
        if (!n.mask) n.mask = m;
      } else if (ComponentAs<RectMask2D>(comp)) {
        n.rectMask = true;
      }
    }
    return n;
  };
  // Takes the state by value, so what a node adds reaches its own subtree and not its siblings.
  // The canvas is set first because the mask box below is mapped through it. With an inherited
  // alpha of 0.5 and a group of 0.8 the result is 0.4, or 0.8 if the group ignores its parents.
  auto apply = [&](State st, GameObject* go, const NodeParts& n, const Canvas* mapCanvas) {
    if (n.canvas) st.canvas = n.canvas;
    if (n.hasGroup) {
      st.alpha = n.ignoreParents ? n.groupAlpha : st.alpha * n.groupAlpha;
      st.blocks = n.ignoreParents ? n.groupBlocks : st.blocks && n.groupBlocks;
    }
    auto* rt = ComponentAs<RectTransform>(go->transform());
    if (rt && (n.mask || n.rectMask)) {
      Rect box = ScreenBox(rt, mapOf(st.canvas ? st.canvas : mapCanvas));
      // Nested masks can only narrow the clip; the first one has nothing to intersect with, as
      // `clip` is meaningless until `clipped` is set.
      st.clip = st.clipped ? Intersect(st.clip, box) : box;
      st.clipped = true;
    }
    return st;
  };

  // Depth runs on across all canvases, so a higher number always means drawn later, even between
  // canvases.
  int depth = 0;
  int order = 0;
  for (Canvas* root : roots) {
    root->SetRenderOrder(order++);
    // A nested canvas drawn in its own slot still sits under its ancestors' groups and masks.
    State initial;
    std::vector<GameObject*> above;
    // Collected from the parent upwards but applied in reverse, outermost first: a group that
    // ignores its parents must discard only what lies above it.
    for (Transform* t = root->transform()->parent(); t; t = t->parent()) above.push_back(t->gameObject());
    for (auto it = above.rbegin(); it != above.rend(); ++it) initial = apply(initial, *it, scan(*it), root);

    // The lambda receives itself as `self` in order to recurse. An inactive or dying object ends
    // the descent for its whole subtree.
    auto visit = [&](auto&& self, GameObject* go, const State& parentState) -> void {
      if (!go->activeInHierarchy() || go->IsDestroyPending()) return;
      NodeParts n = scan(go);
      // The check against `root` lets a canvas with its own sorting be walked in its own slot;
      // without it that slot would stay empty.
      if (go != root->gameObject() && n.canvas && n.canvas->overrideSorting) return;  // drawn in its own slot
      State st = apply(parentState, go, n, root);
      if (Graphic* g = n.graphic) {
        Entry e;
        e.graphic = g;
        Canvas* canvas = st.canvas ? st.canvas : root;
        e.canvas = canvas;
        // Numbered before any culling, and pushed for every graphic before its children, so an
        // entry's depth equals its index in `entries_`.
        e.depth = depth++;
        e.alpha = st.alpha;
        e.blocksRaycasts = st.blocks;
        e.clipped = st.clipped;
        e.clip = st.clip;
        // A hidden mask graphic is not drawn, but it keeps its entry and can still block rays.
        if (n.mask && !n.mask->showMaskGraphic) e.visible = false;
        g->SetDepth(e.depth);
        const CanvasScreenMap& screenMap = mapOf(canvas);
        // A graphic wholly outside its clip is neither drawn nor able to block rays. Its children
        // are still visited, as they may lie inside.
        if (e.clipped && g->rectTransform()) {
          Rect inside = Intersect(ScreenBox(g->rectTransform(), screenMap), e.clip);
          if (inside.width <= 0 || inside.height <= 0) {
            e.visible = false;
            e.blocksRaycasts = false;
          }
        }
        if (buildMeshes && e.visible && out) {
          const VertexHelper& mesh = g->GetMesh();
          Color tint = g->canvasRendererColor();
          tint.a *= e.alpha;
          const Matrix4x4& m = g->transform()->localToWorldMatrix();
          // Rounding each vertex to a whole pixel would distort a rotated graphic, so it is
          // limited to unrotated ones.
          const bool snap = g->SnapsToPixels() && g->transform()->rotation() == Quaternion::identity();
          if (tint.a > 0.0f) {
            for (const UIMeshPart& part : mesh.parts()) {
              if (part.vertices.empty()) continue;
              // Under the default material a part whose every vertex is fully
              // transparent changes no pixel (a clear raycast target over the
              // whole screen): it is not drawn, and costs no fill.
              if (!g->material() && std::all_of(part.vertices.begin(), part.vertices.end(), [&](const UIMeshVertex& v) {
                    return Mul(v.color.a, tint.a) == 0;
                  }))
                continue;
              Texture* tex = nullptr;
              // The part's atlas page comes first, then its own texture, then the graphic's main
              // one, so a graphic whose parts differ in texture can need several commands.
              if (part.atlas) tex = part.atlas->PageTexture(part.page);
              else if (part.texture) tex = part.texture.get();
              else tex = g->mainTexture();
              Material* mat = g->material();
              UIDrawCommand* cmd = nullptr;
              // Only the last command may be extended, since joining an earlier one would change
              // the drawing order. Textures A, B, A therefore give three commands, and A, A, B
              // gives two.
              if (!out->empty()) {
                UIDrawCommand& last = out->back();
                if (last.texture.get() == tex && last.material.get() == mat && last.scissor == e.clipped &&
                    (!e.clipped || last.scissorRect == e.clip))
                  cmd = &last;
              }
              if (!cmd) {
                out->emplace_back();
                cmd = &out->back();
                cmd->texture = tex;
                cmd->material = mat;
                cmd->scissor = e.clipped;
                cmd->scissorRect = e.clip;
              }
              // A part's indices count from its own first vertex. If the command already holds 4
              // vertices, index 2 becomes 6, so the base has to be read before this part's
              // vertices are added.
              const uint32_t base = static_cast<uint32_t>(cmd->vertices.size());
              cmd->vertices.reserve(cmd->vertices.size() + part.vertices.size());
              for (const UIMeshVertex& v : part.vertices) {
                UIVertex sv;
                Vector3 screen = screenMap.Map(m.MultiplyPoint3x4(v.position));
                if (snap) {
                  screen.x = std::round(screen.x);
                  screen.y = std::round(screen.y);
                }
                sv.position = Vector3(screen.x, screen.y, 0);
                sv.color = Color32(Mul(v.color.r, tint.r), Mul(v.color.g, tint.g), Mul(v.color.b, tint.b),
                                   Mul(v.color.a, tint.a));
                sv.uv = v.uv;
                cmd->vertices.push_back(sv);
              }
              for (uint32_t i : part.indices) cmd->indices.push_back(base + i);
            }
          }
        }
        entries_.push_back(std::move(e));
      }
      for (Transform* child : go->transform()->children()) self(self, child->gameObject(), st);
    };
    visit(visit, root->gameObject(), initial);
  }
}

}  // namespace platform
