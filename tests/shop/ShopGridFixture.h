#pragma once
// The shop view over the authored catalogue, opened from a level, with the
// means to stock a category with items of given currencies and costs and to
// count the writes of the progress file.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "foundation/OfflineData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/storage/Files.h"
#include "shop/ShopView.h"
#include "shop/grid/ShopCategoryPanel.h"
#include "shop/grid/ShopItemButton.h"
#include "support/TestEngine.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/views/UIManager.h"

namespace shop_test {

using Status = ShopItemButton::StatusType;

// Counts the times "game.bin" is written (each save replaces it whole).
class SaveCounter {
 public:
  explicit SaveCounter(const std::filesystem::path& file) : name_(file.filename().string()) {
    fd_ = inotify_init1(IN_NONBLOCK);
    std::filesystem::create_directories(file.parent_path());
    if (fd_ >= 0) inotify_add_watch(fd_, file.parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~SaveCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Writes() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if (e->len > 0 && name_ == e->name) ++writes_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return writes_;
  }

 private:
  std::string name_;
  int fd_ = -1;
  int writes_ = 0;
};

// The cash total written in a progress file.
inline int32_t CashInFile(const std::filesystem::path& file) {
  auto bytes = platform::ReadFileBytes(file).value_or(std::vector<uint8_t>{});
  if (bytes.size() < 8) return -1;
  const size_t n = bytes[2] | (bytes[3] << 8);
  const size_t at = 4 + 16 * n;
  if (bytes.size() < at + 4) return -1;
  int32_t cash;
  std::memcpy(&cash, bytes.data() + at, 4);
  return cash;
}

struct Stock {
  std::string currency;
  int32_t cost;
};

class ShopGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Instantiate(platform::Resources::Load<platform::Prefab>("UI/UIManager"));
    manager = LumaFox::UIManager::Instance();
    app = GameApplication::Instance();
    app->showEasterEgg = true;
    ASSERT_TRUE(app->InitShop());
    app->LoadData();
    ShopCategoryPanel::PageCache().clear();
    ShopView::lastActiveTab = 0;
    LumaFox::HapticFeedback::ClearCues();
    t.Step();
  }

  // Gives the category's items that are neither start items nor owned the
  // currencies and costs of `stock`, in list order; returns those items.
  std::vector<ShopItemPtr> StockCategory(const std::string& category, const std::vector<Stock>& stock) {
    std::vector<ShopItemPtr> out;
    for (const ShopItemPtr& item : app->GetShopItemList(category)) {
      if (item->isStartItem || app->HasShopItem(item)) continue;
      if (out.size() == stock.size()) break;
      item->currency = stock[out.size()].currency;
      item->cost = stock[out.size()].cost;
      out.push_back(item);
    }
    EXPECT_EQ(out.size(), stock.size()) << "the catalogue has too few items under " << category;
    return out;
  }

  ShopView* Open(ShopView::Location location = ShopView::Location::GAME) {
    ShopView::location = location;
    ShopView* shown = nullptr;
    manager->PushView("UI/Views/ShopView", LumaFox::UILayer::FOREGROUND,
                      [&](LumaFox::UIView* v) { shown = dynamic_cast<ShopView*>(v); });
    // The view is shown once the home room has loaded under it (a few frames).
    for (int i = 0; i < 100 && !shown; ++i) t.Step();
    return shown;
  }
  // Opens the view on the tab of `category`.
  ShopView* OpenOn(const std::string& category) {
    ShopView* view = Open();
    EXPECT_NE(view, nullptr);
    if (!view) return nullptr;
    view->SelectTab(view->FindTab(category));
    return view;
  }
  ShopItemButton* Tile(ShopView* view, const ShopItemPtr& item) {
    for (auto& tile : view->itemPanel->itemButtons)
      if (tile && tile->GetData() == item) return tile.get();
    return nullptr;
  }
  static std::string Counter(ShopView* view) { return view->cashAmountText->text(); }
  static std::string CashText(int32_t amount) { return "<sprite=0> " + std::to_string(amount); }

  testing_support::TestEngine t;
  LumaFox::UIManager* manager = nullptr;
  GameApplication* app = nullptr;
};

}  // namespace shop_test
