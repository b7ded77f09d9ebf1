/*
 * Turns push, pop and top-view requests into command objects and runs them one after another.
 * Submit runs a command at once when nothing is running or waiting; otherwise Update takes it from
 * the queue later. PushRoutine and PopRoutine span several frames and keep isInTransition set
 * while they work, which holds back the other commands. Both change viewStacks, where the last
 * entry of a layer is its top view. The fades touch only the overlay and needFadeIn, so they
 * neither wait for the queue nor hold it up.
 */
#include "ui/views/UIManager.h"

#include "foundation/Logger.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Image.h"

namespace LumaFox {

using platform::Ref;
using platform::Routine;

namespace {

const char* const kTag = "[UIManager]";

const auto kRegisterUIManager =
    platform::Register<UIManager>("LumaFox.UIManager").Method("TriggerConfetti", &UIManager::TriggerConfetti);

std::string LayerName(UILayer layer) {
  switch (layer) {
    case UILayer::BACKGROUND: return "BACKGROUND";
    case UILayer::FOREGROUND: return "FOREGROUND";
    case UILayer::OVERLAY: return "OVERLAY";
    // An invalid layer is named by its number, so COUNT shows up as "3" in the error messages.
    default: return std::to_string(static_cast<int>(layer));
  }
}

// Only the alpha changes; the image keeps its own tint.
void SetOpacity(platform::ui::Image& image, float alpha) {
  platform::Color c = image.color();
  c.a = alpha;
  image.SetColor(c);
}

}  // namespace

// ---------------------------------------------------------------- commands

void UIManager::PushMenuCommand::Run(UIManager& manager) {
  // The command is destroyed soon after Run returns, while the routine may go on for many frames,
  // so the routine takes its arguments by value.
  manager.StartCoroutine(manager.PushRoutine(path, layer, callback));
}

void UIManager::PopMenuCommand::Run(UIManager& manager) {
  manager.StartCoroutine(manager.PopRoutine(layer, callback, view, byView));
}

// Needs no transition, but still goes through the queue so that the answer reflects the requests
// made before it.
void UIManager::GetTopMenuCommand::Run(UIManager& manager) { manager.RunGetTop(layer, callback); }

// ---------------------------------------------------------------- life

void UIManager::Awake() {
  SingletonPersistent<UIManager>::Awake();
  prefabCache.clear();
  queueCommands.clear();
  for (auto& stack : viewStacks) stack.clear();
  isInTransition = false;
  // Gives each layer a slot even when the template lists fewer nodes; PushRoutine reports an empty
  // slot as an error.
  LayerTransforms.resize(kUILayerCount);
}

void UIManager::Update() {
  if (isInTransition || queueCommands.empty()) return;
  // One queued request per frame, even when it finishes at once.
  std::unique_ptr<MenuCommand> command = std::move(queueCommands.front());
  // Taken off before it runs, so a callback that submits a follow-up finds the manager ready if
  // nothing else is waiting.
  queueCommands.pop_front();
  command->Run(*this);
}

void UIManager::Fields(platform::FieldVisitor& v) {
  SingletonPersistent<UIManager>::Fields(v);
  v("LayerTransforms", LayerTransforms)("uiCamera", uiCamera)("pConfetti", pConfetti)(
      "transitionOverlay", transitionOverlay);
}

// ---------------------------------------------------------------- requests

void UIManager::Submit(std::unique_ptr<MenuCommand> command) {
  // A waiting queue also counts as not ready, which keeps requests in order. If A has just ended
  // while B is queued, a request C made before the next Update goes behind B instead of overtaking
  // it.
  if (IsReady()) {
    command->Run(*this);
  } else {
    queueCommands.push_back(std::move(command));
  }
}

void UIManager::PushView(const std::string& path, UILayer layer, ViewCallback callback) {
  Submit(std::make_unique<PushMenuCommand>(path, layer, std::move(callback)));
}

void UIManager::PopView(UILayer layer, DoneCallback callback) {
  Submit(std::make_unique<PopMenuCommand>(layer, std::move(callback)));
}

void UIManager::PopView(UIView* view, DoneCallback callback) {
  // The command's constructor reads the view's layer, so a null view has to be stopped here.
  if (!view) {
    Logger::Error("PopView was given no view", kTag);
    return;
  }
  Submit(std::make_unique<PopMenuCommand>(view, std::move(callback)));
}

void UIManager::GetTopView(UILayer layer, ViewCallback callback) {
  Submit(std::make_unique<GetTopMenuCommand>(layer, std::move(callback)));
}

// ---------------------------------------------------------------- queries

bool UIManager::IsLayerEmpty(UILayer layer) const { return GetViews(layer).empty(); }

std::string UIManager::GetTopMenuName(UILayer layer) const {
  std::vector<UIView*> views = GetViews(layer);
  return views.empty() ? std::string() : views.back()->gameObject()->name;
}

std::vector<UIView*> UIManager::GetViews(UILayer layer) const {
  std::vector<UIView*> out;
  // An invalid layer yields an empty list, so IsLayerEmpty is true for it.
  if (!IsValidLayer(layer)) return out;
  for (const auto& view : viewStacks[static_cast<int>(layer)])
    if (view && !view->IsDestroyPending()) out.push_back(view.get());
  return out;
}

Routine UIManager::WaitForReady() {
  // Held by handle, so the wait also ends when the manager is destroyed.
  Ref<UIManager> self(this);
  co_await platform::Until{[self] { return !self || self->IsReady(); }};
}

void UIManager::DropDeadViews(UILayer layer) {
  std::erase_if(Stack(layer), [](const Ref<UIView>& view) { return !view || view->IsDestroyPending(); });
}

// ---------------------------------------------------------------- templates

platform::Prefab* UIManager::GetPrefab(const std::string& path) {
  if (auto it = prefabCache.find(path); it != prefabCache.end()) return it->second.get();
  platform::Prefab* prefab = platform::Resources::Load<platform::Prefab>(path);
  // Kept also when nothing was found, so the path is not looked up again.
  prefabCache.emplace(path, Ref<platform::Prefab>(prefab));
  return prefab;
}

// ---------------------------------------------------------------- push and pop

Routine UIManager::PushRoutine(std::string path, UILayer layer, ViewCallback callback) {
  if (!IsValidLayer(layer)) {
    Logger::Error("Cannot push \"" + path + "\" on the layer " + LayerName(layer), kTag);
    co_return;
  }
  // From here on each way out must clear the flag, or Update would never start another queued
  // request. The error exits do so without calling the callback.
  isInTransition = true;
  platform::Prefab* prefab = GetPrefab(path);
  if (!prefab) {
    Logger::Error("No view template at \"" + path + "\"", kTag);
    isInTransition = false;
    co_return;
  }
  platform::Transform* parent = LayerTransforms.size() > static_cast<size_t>(layer)
                                    ? LayerTransforms[static_cast<size_t>(layer)].get()
                                    : nullptr;
  if (!parent) {
    Logger::Error("The layer " + LayerName(layer) + " has no node for \"" + path + "\"", kTag);
    isInTransition = false;
    co_return;
  }
  platform::GameObject* go = platform::Instantiate(prefab, parent, false);
  UIView* created = go ? go->GetComponent<UIView>() : nullptr;
  if (!created) {
    Logger::Error("The view template \"" + path + "\" carries no UIView", kTag);
    // The instance already hangs under the layer's node and would stay there if it were not
    // destroyed.
    if (go) platform::Destroy(go);
    isInTransition = false;
    co_return;
  }
  Ref<UIView> view(created);
  view->SetLayer(layer);
  view->OnLoaded();
  if (view) view->PlayShowAnimation();
  // The view joins the stack only after its show animation, so until then the queries still report
  // the previous top view.
  co_await WaitForAnimation(view, true, path);
  if (!view || view->IsDestroyPending()) {
    Logger::Error("The view \"" + path + "\" was destroyed before it was shown", kTag);
    isInTransition = false;
    co_return;
  }

  // Views may have died during the animation; dropping them first makes the last entry a live
  // view, the one to deactivate.
  DropDeadViews(layer);
  auto& stack = Stack(layer);
  Ref<UIView> previous = stack.empty() ? Ref<UIView>() : stack.back();
  view->OnActivated();
  // Sent also when the new view is not full-screen and the previous one stays visible beneath it.
  if (previous) previous->OnDeactivated();
  // With A (full-screen) and B (not) on the stack, pushing a full-screen C hides B, then A, and
  // stops there: what lies below A was hidden when A was pushed.
  if (view->isFullscreen) {
    // Hide what the new view covers: down to and including the first full-screen view.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      if (!*it) continue;
      (*it)->SetActive(false);
      if ((*it)->isFullscreen) break;
    }
  }
  stack.push_back(view);
  // Cleared before the callback, so a request made inside it can run at once when the queue is
  // empty.
  isInTransition = false;
  if (callback) callback(view.get());
}

Routine UIManager::PopRoutine(UILayer layer, DoneCallback callback, Ref<UIView> target, bool byView) {
  if (!IsValidLayer(layer)) {
    Logger::Error("Cannot pop the layer " + LayerName(layer), kTag);
    co_return;
  }
  DropDeadViews(layer);
  auto& stack = Stack(layer);
  // The stack's size stands for "not found" until a match sets a real index.
  size_t index = stack.size();
  if (byView) {
    for (size_t i = 0; i < stack.size(); ++i)
      if (target && stack[i].get() == target.get()) index = i;
    if (index == stack.size()) {
      // Popped or destroyed meanwhile (a second tap on a close button).
      Logger::Warning("PopView: the view is no longer on the layer " + LayerName(layer), kTag);
      co_return;
    }
  } else {
    // Nothing to pop: no transition and no callback.
    if (stack.empty()) co_return;
    index = stack.size() - 1;
  }
  isInTransition = true;
  // A handle of its own keeps the view reachable once its entry is erased. As the erase comes
  // before the hide animation, queries stop reporting the view right away.
  Ref<UIView> removed = stack[index];
  const bool wasTop = index + 1 == stack.size();
  stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(index));
  if (wasTop) {
    if (!stack.empty() && stack.back()) stack.back()->OnActivated();
    removed->OnDeactivated();
  }
  // A view below the top had its OnDeactivated when it was covered.
  bool coveredFromAbove = false;
  // After the erase, index is the position of the first view that lay above the removed one.
  // Popping B from A, B, C leaves A, C with index 1: if C is full-screen A stays hidden, otherwise
  // a full-screen B uncovers A.
  for (size_t i = index; i < stack.size(); ++i)
    if (stack[i] && stack[i]->isFullscreen) coveredFromAbove = true;
  if (removed && removed->isFullscreen && !coveredFromAbove) {
    // Show again what the removed view covered, top first.
    for (size_t i = index; i-- > 0;) {
      if (!stack[i]) continue;
      stack[i]->SetActive(true);
      if (stack[i]->isFullscreen) break;
    }
  }
  // A covered view is inactive: its animator does not run, so it goes at once.
  if (removed && removed->gameObject()->activeInHierarchy()) {
    removed->PlayHideAnimation();
    co_await WaitForAnimation(removed, false, removed->gameObject()->name);
  }
  // The view may have been destroyed during its hide animation, so the handle is tested again.
  if (removed) {
    removed->OnUnloaded();
    removed->Destroy();
  }
  // Waits out the frame in which the view was destroyed before unloading; the flag stays set
  // meanwhile, so no queued request starts in between.
  co_await platform::EndOfFrame{};
  platform::SceneManager::UnloadUnusedAssets();
  isInTransition = false;
  if (callback) callback();
}

Routine UIManager::WaitForAnimation(Ref<UIView> view, bool show, std::string what) {
  // Unscaled time lets the limit run out even when the game's time scale is zero. A wait begun at
  // 100 s gives up at 110 s.
  const double until = platform::Time::unscaledTime() + animationTimeout;
  while (view && !view->IsDestroyPending() && view->IsInAnimation()) {
    if (platform::Time::unscaledTime() >= until) {
      Logger::Error(std::string("The ") + (show ? "show" : "hide") + " animation of the view \"" + what +
                        "\" sent no end event within " + std::to_string(static_cast<int>(animationTimeout)) +
                        " s; the view manager finishes it",
                    kTag);
      if (show)
        view->OnEndPlayingAnimShow();
      else
        view->OnEndPlayingAnimHide();
      // The end handler may have destroyed the view, hence the test. The flag is cleared here
      // directly, whatever the handler did with it.
      if (view) view->isInMenuTransision = false;
      co_return;
    }
    co_await platform::NextFrame{};
  }
}

void UIManager::RunGetTop(UILayer layer, const ViewCallback& callback) {
  std::vector<UIView*> views = GetViews(layer);
  if (callback) callback(views.empty() ? nullptr : views.back());
}

// ---------------------------------------------------------------- fades and confetti

Routine UIManager::FadeOut() { return FadeOutRoutine(Ref<UIManager>(this)); }

Routine UIManager::FadeIn() { return FadeInRoutine(Ref<UIManager>(this)); }

// The fades run on the caller's host, so they hold the manager by handle and
// stop quietly if it or the overlay goes away under them.
Routine UIManager::FadeOutRoutine(Ref<UIManager> manager) {
  if (!manager || !manager->transitionOverlay) co_return;
  Ref<platform::ui::Image> overlay = manager->transitionOverlay;
  // Set before the first step, so NeedFadeIn already holds while the screen is still darkening.
  manager->needFadeIn = true;
  overlay->gameObject()->SetActive(true);
  // Opacity is set before time is added, so the loop stops short of full cover. Frames of 0.0625 s
  // give 0, 0.25, 0.5 and 0.75, and the line after the loop sets the final 1.
  for (float t = 0.0f; t < transitionTime;) {
    SetOpacity(*overlay, t / transitionTime);
    t += platform::Time::deltaTime();
    co_await platform::NextFrame{};
    if (!manager || !overlay) co_return;
  }
  SetOpacity(*overlay, 1.0f);
  co_await platform::NextFrame{};
}

Routine UIManager::FadeInRoutine(Ref<UIManager> manager) {
  if (!manager || !manager->transitionOverlay) co_return;
  Ref<platform::ui::Image> overlay = manager->transitionOverlay;
  overlay->gameObject()->SetActive(true);
  for (float t = 0.0f; t < transitionTime;) {
    SetOpacity(*overlay, 1.0f - t / transitionTime);
    t += platform::Time::deltaTime();
    co_await platform::NextFrame{};
    if (!manager || !overlay) co_return;
  }
  // The last step leaves some opacity, 0.25 with frames of 0.0625 s; switching the overlay off
  // removes the rest.
  overlay->gameObject()->SetActive(false);
  co_await platform::NextFrame{};
  if (manager) manager->needFadeIn = false;
}

void UIManager::TriggerConfetti() {
  if (pConfetti) pConfetti->Play();
}

platform::Vector2 UIManager::WorldToViewportPoint(const platform::Vector3& position) const {
  platform::Camera* cam = uiCamera ? uiCamera.get() : platform::Camera::main();
  // With neither a UI camera nor a main camera the caller gets a default Vector2, and nothing is
  // logged.
  if (!cam) return {};
  platform::Vector3 p = cam->WorldToViewportPoint(position);
  return {p.x, p.y};
}

platform::Vector2 UIManager::ScreenToViewportPoint(const platform::Vector3& position) const {
  platform::Camera* cam = uiCamera ? uiCamera.get() : platform::Camera::main();
  if (!cam) return {};
  platform::Vector3 p = cam->ScreenToViewportPoint(position);
  return {p.x, p.y};
}

}  // namespace LumaFox
