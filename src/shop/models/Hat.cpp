/*
 * Loads the active hat's prefab and hangs it under the rig's head point, replacing the hat shown
 * before. Start launches a coroutine that polls each frame until the shop is initialised, then
 * finds the rig and calls UpdateHat. Moving the hat to another render layer runs in a coroutine of
 * its own, because the model may not be there yet.
 */
#include "shop/models/Hat.h"

#include <string>

#include "app/GameApplication.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "shop/models/ShopModelLoader.h"

namespace {

// The hat templates are authored upright; the head point's axes make these
// turns put them on straight.
const platform::Vector3 kHatOffset{0.03f, 0.0f, 0.0f};
// Added to the template's own local angles, so a template at (0, 0, 0) ends at (-90, 90, 0).
const platform::Vector3 kHatTurn{-90.0f, 90.0f, 0.0f};

}  // namespace

void Hat::Start() { StartCoroutine(WaitForShop()); }

platform::Routine Hat::WaitForShop() {
  while (!GameApplication::Instance()->IsShopInit()) co_await platform::NextFrame{};
  characterHandler = GetComponent<CharacterPrefab>();
  // Without a rig on this object, `container` keeps the value it was loaded with.
  if (CharacterPrefab* rig = characterHandler.get()) container = rig->headPoint.get();
  UpdateHat();
}

void Hat::UpdateHat() {
  ShopModels::LoadedModel hat = ShopModels::LoadActiveModel(SHOP_CATEGORY);
  if (!hat) return;  // nothing to show: the head keeps what it wears
  // The name alone isn't enough: it is among the listed fields and `currentHat` is not, so a name
  // can be present with no model shown.
  if (currentHat && currentHatName == hat.item->name) return;
  platform::Transform* parent = container.get();
  if (!parent) {
    platform::Log::Error("Hat has no head point to hang the hat on", this);
    return;
  }
  if (platform::GameObject* old = currentHat.get()) {
    // Hidden at once, so that the old hat doesn't show through the new one if destruction takes
    // effect later.
    old->SetActive(false);
    platform::Destroy(old);
  }
  platform::GameObject* model = platform::Instantiate(hat.prefab, parent);
  currentHat = model;
  currentHatName = hat.item->name;
  if (!model) return;
  platform::Transform* t = model->transform();
  t->SetLocalPosition(t->localPosition() + kHatOffset);
  t->SetLocalEulerAngles(t->localEulerAngles() + kHatTurn);
  if (!model->activeSelf()) model->SetActive(true);
}

void Hat::SetRenderersLayer(int layer) {
  if (layer < 0 || layer > 31) {
    platform::Log::Error("Hat: no render layer " + std::to_string(layer), this);
    return;
  }
  StartCoroutine(SetLayerRoutine(layer));
}

platform::Routine Hat::SetLayerRoutine(int layer) {
  // Waits one frame at most; if there is still no hat then, the request is dropped.
  if (!currentHat) co_await platform::NextFrame{};
  platform::GameObject* model = currentHat.get();
  if (!model) co_return;
  // Collected afresh on each call, because a hat switch replaces the model and its renderers.
  renderers.clear();
  for (platform::MeshRenderer* r : model->GetComponentsInChildren<platform::MeshRenderer>(true)) {
    renderers.emplace_back(r);
    r->gameObject()->layer = layer;
  }
}

void Hat::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("container", container)("currentHatName", currentHatName)("characterHandler", characterHandler);
}

static auto registerHat =
    platform::Register<Hat>("Hat").Method("UpdateHat", &Hat::UpdateHat).Method("SetRenderersLayer", &Hat::SetRenderersLayer);
