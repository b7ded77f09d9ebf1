/*
 * Swaps the pin's skin model and keeps the arrow colour across swaps. PinShape waits in a
 * coroutine for the shop to initialise, then instantiates the active skin and takes its PinHead,
 * through which the arrow and its sprite are reached. PinShopItem passes shape updates on to its
 * PinShape and drives the preview through one animator flag.
 */
#include "shop/models/PinShape.h"

#include "app/GameApplication.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "shop/models/ShopModelLoader.h"

// ---------------------------------------------------------------- PinHead

void PinHead::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("Arrow", Arrow)("arrowSprite", arrowSprite);
}

// ---------------------------------------------------------------- PinShape

void PinShape::Start() { StartCoroutine(WaitForShop()); }

platform::Routine PinShape::WaitForShop() {
  while (!GameApplication::Instance()->IsShopInit()) co_await platform::NextFrame{};
  UpdateShape();
}

void PinShape::UpdateShape() {
  ShopModels::LoadedModel pin = ShopModels::LoadActiveModel(SHOP_CATEGORY);
  if (!pin) return;  // nothing to show: the pin keeps its skin
  // Needs a live model as well as a matching name, since a loaded `currentPinName` may come
  // without a model.
  if (currentPin && currentPinName == pin.item->name) return;
  // With no container assigned, the skin hangs directly on the pin's own object.
  platform::Transform* parent = container ? container.get() : transform();
  if (platform::GameObject* old = currentPin.get()) {
    old->SetActive(false);
    platform::Destroy(old);
  }
  // Cleared before the new model is made, so a failed instantiation can't leave a reference to the
  // old skin's head.
  pinHead = nullptr;
  platform::GameObject* model = platform::Instantiate(pin.prefab, parent);
  currentPin = model;
  currentPinName = pin.item->name;
  if (!model) return;
  pinHead = model->GetComponent<PinHead>();
  // Such a skin is still shown, but Arrow() returns null and colour changes are only remembered.
  if (!pinHead) platform::Log::Error("Pin skin " + currentPinName + " has no PinHead", model);
  // A new model comes with its template's colour, so the remembered one is applied again here.
  SetArrowColor(arrowColor);
  if (!model->activeSelf()) model->SetActive(true);
}

platform::Transform* PinShape::Arrow() const {
  PinHead* head = pinHead.get();
  return head ? head->Arrow.get() : nullptr;
}

void PinShape::SetArrowColor(const platform::Color& color) {
  // Stored before the head is looked up, so a colour set while no skin is loaded reaches the first
  // one that appears.
  arrowColor = color;
  if (PinHead* head = pinHead.get())
    if (platform::SpriteRenderer* sprite = head->arrowSprite.get()) sprite->color = color;
}

void PinShape::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("container", container)("currentPinName", currentPinName)("arrowColor", arrowColor);
}

// ---------------------------------------------------------------- PinShopItem

void PinShopItem::Show() {
  platform::Animator* a = animator.get();
  // The flag is written only when it changes, which makes repeated Show or Hide calls harmless.
  if (a && !a->GetBool(SHOW_FLAG)) a->SetBool(SHOW_FLAG, true);
}

void PinShopItem::Hide() {
  platform::Animator* a = animator.get();
  if (a && a->GetBool(SHOW_FLAG)) a->SetBool(SHOW_FLAG, false);
}

void PinShopItem::UpdateShape() {
  if (PinShape* shape = pinShape.get()) shape->UpdateShape();
}

void PinShopItem::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("pinShape", pinShape)("animator", animator);
}

static auto registerPinHead = platform::Register<PinHead>("PinHead");
static auto registerPinShape = platform::Register<PinShape>("PinShape").Method("UpdateShape", &PinShape::UpdateShape);
static auto registerPinShopItem = platform::Register<PinShopItem>("PinShopItem")
                                      .Method("Show", &PinShopItem::Show)
                                      .Method("Hide", &PinShopItem::Hide)
                                      .Method("UpdateShape", &PinShopItem::UpdateShape);
