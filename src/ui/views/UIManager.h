#pragma once
// The view manager: builds views from their templates, keeps one stack of
// views per layer, runs one push or pop at a time (with the views' show and
// hide animations) and queues the requests that arrive meanwhile, one of which
// runs per frame once the manager is free again. It also owns the full-screen
// fade overlay, the confetti burst and the UI camera. The template
// "UI/UIManager" carries it with its camera, layer canvases, overlay and confetti.
//
//   UIManager::Instance()->PushView("UI/Views/ShopView", UILayer::FOREGROUND,
//                                   [](UIView* view) { ... shown and on the stack ... });
//   co_await UIManager::Instance()->FadeOut();
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Singleton.h"
#include "platform/core/Resources.h"
#include "platform/core/Routine.h"
#include "platform/math/Math.h"
// The renderer's headers that name its pixel record Image come before the
// UI image, which shares the name.
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Image.h"
#include "ui/views/UILayer.h"
#include "ui/views/UIView.h"


namespace LumaFox {

class UIManager : public Utilities::SingletonPersistent<UIManager> {
 public:
  using ViewCallback = std::function<void(UIView*)>;
  using DoneCallback = std::function<void()>;

  // Seconds of a fade.
  static constexpr float transitionTime = 0.25f;
  // Unscaled seconds after which a show or hide animation that never sent its
  // end event is finished by the manager (with a logged error naming the view),
  // so that a broken animation cannot freeze the UI. Longer than any view's
  // own animation (the splash waits for its jingle before it fades).
  static constexpr float animationTimeout = 10.0f;

  // A request waiting for the manager to become free.
  class MenuCommand {
   public:
    virtual ~MenuCommand() = default;
    virtual void Run(UIManager& manager) = 0;
  };
  class PushMenuCommand final : public MenuCommand {
   public:
    PushMenuCommand(std::string p, UILayer l, ViewCallback cb) : path(std::move(p)), layer(l), callback(std::move(cb)) {}
    void Run(UIManager& manager) override;
    std::string path;
    UILayer layer;
    ViewCallback callback;
  };
  class PopMenuCommand final : public MenuCommand {
   public:
    PopMenuCommand(UILayer l, DoneCallback cb) : layer(l), callback(std::move(cb)) {}
    // Pops that view wherever it stands in its layer's stack.
    PopMenuCommand(UIView* v, DoneCallback cb) : layer(v->layer), callback(std::move(cb)), view(v), byView(true) {}
    void Run(UIManager& manager) override;
    UILayer layer;
    DoneCallback callback;
    platform::Ref<UIView> view;
    bool byView = false;
  };
  class GetTopMenuCommand final : public MenuCommand {
   public:
    GetTopMenuCommand(UILayer l, ViewCallback cb) : layer(l), callback(std::move(cb)) {}
    void Run(UIManager& manager) override;
    UILayer layer;
    ViewCallback callback;
  };

  // ---- set on the template
  // The parent node of each layer's views, by UILayer.
  std::vector<platform::Ref<platform::Transform>> LayerTransforms;
  platform::Ref<platform::Camera> uiCamera;
  // May be absent: TriggerConfetti then does nothing.
  platform::Ref<platform::ParticleSystem> pConfetti;
  // May be absent: the fades then end at once.
  platform::Ref<platform::ui::Image> transitionOverlay;

  // Templates by resource path, loaded on first use and kept for the process.
  // A path whose template was not found stays here as none and is not looked
  // up again.
  std::unordered_map<std::string, platform::Ref<platform::Prefab>> prefabCache;

  // ---- requests (run at once when the manager is ready, else queued)
  // `callback` gets the view once it is shown and on the stack.
  void PushView(const std::string& path, UILayer layer, ViewCallback callback = {});
  // `callback` runs after the view is gone; never for an empty layer.
  void PopView(UILayer layer, DoneCallback callback = {});
  // Pops that view from its layer, also when other views lie on top of it;
  // `callback` runs after it is gone. A view that is no longer on its layer's
  // stack when the request runs is left alone and `callback` is not called.
  void PopView(UIView* view, DoneCallback callback = {});
  // `callback` gets the layer's top view, or none when the layer is empty.
  void GetTopView(UILayer layer, ViewCallback callback);

  // ---- immediate queries
  // The first view of type T in the layer's stack, from the bottom; none if absent.
  template <class T>
  T* GetActiveView(UILayer layer) const {
    if (!IsValidLayer(layer)) return nullptr;
    for (const auto& view : viewStacks[static_cast<int>(layer)])
      if (auto* t = dynamic_cast<T*>(view.get())) return t;
    return nullptr;
  }
  bool IsLayerEmpty(UILayer layer) const;
  // The name of the top view's object; empty when the layer is empty.
  std::string GetTopMenuName(UILayer layer) const;
  // The layer's stack from the bottom to the top (views that died meanwhile are skipped).
  std::vector<UIView*> GetViews(UILayer layer) const;
  bool IsReady() const { return !isInTransition && queueCommands.empty(); }
  bool IsInTransition() const { return isInTransition; }
  // Ends on the first step at which IsReady() holds.
  platform::Routine WaitForReady();

  // ---- fades over the whole screen (callers wait for them)
  platform::Routine FadeOut();
  platform::Routine FadeIn();
  // A fade-out has covered the screen and no fade-in has finished since.
  bool NeedFadeIn() const { return needFadeIn; }

  void TriggerConfetti();

  // Viewport points (0..1 over the UI camera) of a world or screen position.
  platform::Vector2 WorldToViewportPoint(const platform::Vector3& position) const;
  platform::Vector2 ScreenToViewportPoint(const platform::Vector3& position) const;

  void Awake() override;
  void Update() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  platform::Prefab* GetPrefab(const std::string& path);
  platform::Routine PushRoutine(std::string path, UILayer layer, ViewCallback callback);
  platform::Routine PopRoutine(UILayer layer, DoneCallback callback, platform::Ref<UIView> target, bool byView);
  // Waits while the view animates, at most `animationTimeout` unscaled seconds.
  platform::Routine WaitForAnimation(platform::Ref<UIView> view, bool show, std::string what);
  void RunGetTop(UILayer layer, const ViewCallback& callback);
  static platform::Routine FadeOutRoutine(platform::Ref<UIManager> manager);
  static platform::Routine FadeInRoutine(platform::Ref<UIManager> manager);
  // Runs the command now when ready, else queues it.
  void Submit(std::unique_ptr<MenuCommand> command);
  std::vector<platform::Ref<UIView>>& Stack(UILayer layer) { return viewStacks[static_cast<int>(layer)]; }
  void DropDeadViews(UILayer layer);

  std::array<std::vector<platform::Ref<UIView>>, kUILayerCount> viewStacks;
  std::deque<std::unique_ptr<MenuCommand>> queueCommands;
  bool isInTransition = false;
  bool needFadeIn = false;
};

}  // namespace LumaFox
