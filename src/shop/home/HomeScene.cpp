/*
 * Swaps a level for the shop's room and back, with a Session carrying the state between the two
 * routines. Load adds the room, hides the level, then shows and fills the room. Unload restores
 * the level from the list Load left in the session, then hides and unloads the room. Unload is
 * also the way back after a failed Load, because the level is already hidden by then.
 */
#include "shop/home/HomeScene.h"

#include "app/GameApplication.h"
#include "platform/core/Log.h"
#include "platform/core/ResourceOwners.h"
#include "shop/models/AssignModel.h"

namespace ShopHome {

void HideLevel(platform::Scene* level, std::vector<platform::Ref<platform::GameObject>>& hidden) {
  if (!level) return;
  for (platform::GameObject* root : level->GetRootGameObjects()) {
    // Roots that were already off are not remembered, so RestoreLevel cannot switch on something
    // the level itself had off.
    if (!root->activeSelf()) continue;
    root->SetActive(false);
    hidden.emplace_back(root);
  }
}

void RestoreLevel(std::vector<platform::Ref<platform::GameObject>>& hidden) {
  for (auto& go : hidden)
    if (go) go->SetActive(true);
  hidden.clear();
}

ShopScene* FindShopScene(platform::Scene* home) {
  if (!home) return nullptr;
  for (platform::GameObject* root : home->GetRootGameObjects())
    if (ShopScene* scene = root->GetComponentInChildren<ShopScene>(true)) return scene;
  platform::Log::Error(std::string("Scene ") + SCENE_NAME + " holds no ShopScene");
  return nullptr;
}

void Populate(ShopScene& scene, int32_t eggId) {
  GameApplication* app = GameApplication::Instance();
  if (!app->IsShopInit()) app->InitShop();
  for (const ShopItemPtr& item : app->GetShopItemList("guy")) scene.AddCachedChacter(item->name, item->prefabPath);
  if (ShopItemPtr guy = app->GetShopActiveItem("guy"))
    scene.SetGuy(guy->name, guy->prefabPath);
  else
    platform::Log::Error("Shop category guy has no active item: no hero in front");
  // The girl goes in front before the list is placed, and AddCachedChacter then skips her as
  // active. The hero is placed first and moved by SetGuy; both orders end with one instance in
  // front.
  if (ShopItemPtr girl = app->GetShopActiveItem("girl"))
    scene.SetGirl(girl->name, girl->prefabPath);
  else
    platform::Log::Error("Shop category girl has no active item: no girl in front");
  for (const ShopItemPtr& item : app->GetShopItemList("girl")) scene.AddCachedChacter(item->name, item->prefabPath);
  // Decorations bought on earlier visits stay in the room (the panel is closed: the room keeps still).
  for (const ShopItemPtr& item : app->GetShopItemList("item"))
    if (app->HasShopItem(item)) scene.AddItem(item->name, item->prefabPath);
  if (platform::GameObject* egg = scene.easterEgg.get())
    if (AssignModel* model = egg->GetComponent<AssignModel>()) model->AssignEggModel(eggId);
}

platform::Routine Load(std::shared_ptr<Session> session, platform::Ref<platform::Scene> level) {
  auto op = platform::SceneManager::LoadSceneAsync(SCENE_NAME, platform::LoadSceneMode::Additive);
  while (op && !op->isDone) co_await platform::NextFrame{};
  // The level waits under the shop also when the room is missing.
  if (level) HideLevel(level.get(), session->hiddenLevel);
  if (!op || op->failed || !op->scene) {
    platform::Log::Error(std::string("Scene ") + SCENE_NAME + " did not load");
    session->failed = true;
    co_return;
  }
  session->scene = op->scene;
  // The room is entered after every level: what it brings in stays cached.
  platform::KeepResourcesOf(op->scene.get());
  ShopScene* scene = FindShopScene(op->scene.get());
  session->shopScene = scene;
  if (scene) {
    scene->Show();
    Populate(*scene, GameApplication::Instance()->CurEggId());
  }
  // Set even when the scene held no ShopScene, so shopScene still has to be checked for null.
  session->loaded = true;
}

platform::Routine Unload(std::shared_ptr<Session> session) {
  RestoreLevel(session->hiddenLevel);
  // Hide also resets the global outline switch, so it has to run before the scene and its
  // ShopScene are gone.
  if (ShopScene* scene = session->shopScene.get()) scene->Hide();
  session->shopScene = nullptr;
  if (platform::Scene* scene = session->scene.get()) {
    auto op = platform::SceneManager::UnloadSceneAsync(scene);
    while (op && !op->isDone) co_await platform::NextFrame{};
  }
  session->scene = nullptr;
  session->loaded = false;
}

}  // namespace ShopHome
