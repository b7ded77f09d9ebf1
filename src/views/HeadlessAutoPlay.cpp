#include "views/HeadlessAutoPlay.h"

#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/window/Window.h"
#include "shop/ShopView.h"
#include "ui/views/UIManager.h"
#include "views/AgeView.h"
#include "views/RateView.h"
#include "views/UpdateView.h"

namespace {
const auto kRegisterHeadlessAutoPlay = platform::Register<HeadlessAutoPlay>("HeadlessAutoPlay");

bool Waits(LumaFox::UIView* view) {
  if (auto* shop = dynamic_cast<ShopView*>(view))
    return ShopView::location == ShopView::Location::RESULT && shop->state == ShopView::State::START;
  return dynamic_cast<AgeView*>(view) || dynamic_cast<RateView*>(view) || dynamic_cast<UpdateView*>(view);
}
}  // namespace

bool HeadlessAutoPlay::Tap(LumaFox::UIView* view) {
  if (!Waits(view)) return false;
  if (auto* shop = dynamic_cast<ShopView*>(view))
    shop->NextLevel();
  else if (auto* age = dynamic_cast<AgeView*>(view))
    age->OnAgreePressed();
  else
    view->OnClose();
  return true;
}

void HeadlessAutoPlay::Update() {
  if (platform::WindowSystem* window = platform::WindowSystem::Get(); window && window->isOpen()) return;
  LumaFox::UIManager* manager = LumaFox::UIManager::Instance();
  if (!manager || !manager->IsReady()) return;
  LumaFox::UIView* top = nullptr;
  for (LumaFox::UILayer layer : {LumaFox::UILayer::OVERLAY, LumaFox::UILayer::FOREGROUND}) {
    std::vector<LumaFox::UIView*> views = manager->GetViews(layer);
    if (!views.empty() && Waits(views.back())) {
      top = views.back();
      break;
    }
  }
  if (!top) {
    waiting = nullptr;
    return;
  }
  if (waiting.get() != top) {
    waiting = top;
    waitedFor = 0.0f;
  }
  waitedFor += platform::Time::unscaledDeltaTime();
  if (waitedFor < tapDelay) return;
  Tap(top);
  waiting = nullptr;
}

void HeadlessAutoPlay::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("tapDelay", tapDelay);
}
