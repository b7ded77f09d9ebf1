#pragma once
// Bringing the home scene "home" in over a level and taking it out again:
// the scene loads additively; the level's active root objects are switched
// off while the room shows and come back when it goes; once loaded, every
// character item stands in the room and the worn hero and girl in front,
// the decorations bought before stand in their places, and the room's egg
// shows the egg of the last pick-up.
#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "shop/home/ShopScene.h"

namespace ShopHome {

inline constexpr const char* SCENE_NAME = "home";

// Switches off every active root object of `level` and remembers it in `hidden`.
void HideLevel(platform::Scene* level, std::vector<platform::Ref<platform::GameObject>>& hidden);
// Switches the remembered objects that still exist back on and forgets them.
void RestoreLevel(std::vector<platform::Ref<platform::GameObject>>& hidden);

// The ShopScene of a loaded home scene; none (with a logged error) when it has none.
ShopScene* FindShopScene(platform::Scene* home);

// Fills the room from the catalogue: every "guy" item placed, the active
// "guy" and "girl" in front, every "girl" item placed, every owned decoration
// in its place; the egg shows `eggId`.
void Populate(ShopScene& scene, int32_t eggId);

// The home scene as a level sees it while the shop shows.
struct Session {
  platform::Ref<platform::Scene> scene;
  platform::Ref<ShopScene> shopScene;
  std::vector<platform::Ref<platform::GameObject>> hiddenLevel;
  bool loaded = false;
  bool failed = false;
};

// Loads "home" additively (waiting a frame at a time), hides `level` when
// there is one (also when the room fails to load), shows the room and fills it.
platform::Routine Load(std::shared_ptr<Session> session, platform::Ref<platform::Scene> level);
// Restores the level, hides the room and unloads it (waiting until it is gone).
platform::Routine Unload(std::shared_ptr<Session> session);

}  // namespace ShopHome
