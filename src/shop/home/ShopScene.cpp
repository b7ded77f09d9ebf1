/*
 * Runs the shop's room: its characters, decorations and pet, and the view that turns among them.
 * Characters come from one cache keyed by name and get either their own placement or a front spot
 * measured from the camera pivot. The shared state is cameraAngle: a drag sets a direction, a
 * choice sets a target angle, and Update turns the pivot and then passes new spots and angles to
 * the characters. Views change by camera priority, while hasShop and isShowDialog steer the hero's
 * bubble. Awake has to come first, since it resolves the layers and the screen width used
 * elsewhere.
 */
#include "shop/home/ShopScene.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/core/Time.h"
#include "platform/events/EventData.h"
#include "platform/math/Mathf.h"
#include "platform/physics3d/Collider.h"
#include "platform/physics3d/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/render/Screen.h"
#include "platform/render/Shader.h"
#include "shop/models/Hat.h"

using platform::Mathf;
using platform::Ref;
using platform::Transform;
using platform::Vector3;

namespace {

// In degrees: closer than this, an automatic turn snaps to its target and ends.
constexpr float kAutoTurnDone = 0.001f;

// Yaw in degrees of a horizontal direction (0 along +z, 90 along +x).
float Yaw(const Vector3& d) { return std::atan2(d.x, d.z) * Mathf::Rad2Deg; }

// A layer that was not found is negative and gives an empty mask instead of an undefined shift;
// layer 8 gives 256.
int LayerBit(int layer) { return layer >= 0 && layer < 32 ? static_cast<int>(1u << layer) : 0; }

}  // namespace

void ShopScene::Awake() {
  cameraAngle = 0.0f;
  rotateDirection = 0;
  hasShop = hasShown = isDragging = autoRotation = false;
  screenWidth = static_cast<float>(platform::Screen::width());
  // The pointer methods divide by this width, so it must not be zero.
  if (screenWidth <= 0.0f) screenWidth = 1.0f;
  highlightLayer = platform::LayerMask::NameToLayer(HIGHLIGHT_LAYER);
  characterLayer = platform::LayerMask::NameToLayer(CHARACTER_LAYER);
  if (highlightLayer < 0) platform::Log::Error(std::string("Home scene: no render layer named ") + HIGHLIGHT_LAYER, this);
  if (characterLayer < 0) platform::Log::Error(std::string("Home scene: no render layer named ") + CHARACTER_LAYER, this);
  layerMask = static_cast<uint32_t>(LayerBit(highlightLayer) | LayerBit(characterLayer));
}

// ---------------------------------------------------------------- showing

void ShopScene::Show() {
  if (root) root->SetActive(true);
  hasShown = true;
  // HomeLook reads this global each frame and widens the outline of parts on the highlight layer
  // while it is 1.
  platform::Shader::SetGlobalInt(OUTLINE_GLOBAL, 1);
}

void ShopScene::Hide() {
  if (root) root->SetActive(false);
  hasShown = false;
  platform::Shader::SetGlobalInt(OUTLINE_GLOBAL, 0);
}

// ---------------------------------------------------------------- front spots

Vector3 ShopScene::FrontSpot(float x) const {
  // The offset is in the pivot's own space, so the front spots swing round with the camera and
  // must be asked for again after each turn. Without a pivot the offset itself serves as the world
  // position.
  const Vector3 local = characterOffset + Vector3(x, 0.0f, 0.0f);
  Transform* t = cameraRoot.get();
  return t ? t->TransformPoint(local) : local;
}

Vector3 ShopScene::GetGuyPosition() const { return FrontSpot(SPACING); }
Vector3 ShopScene::GetGirlPosition() const { return FrontSpot(-SPACING); }
// The pin view uses the same sides but three times the spacing, which moves the pair apart.
Vector3 ShopScene::GetGuyPinPosition() const { return FrontSpot(SPACING * 3.0f); }
Vector3 ShopScene::GetGirlPinPosition() const { return FrontSpot(-SPACING * 3.0f); }

// ---------------------------------------------------------------- characters and decorations

Transform* ShopScene::GetItemPoint(const std::string& name) const {
  for (const ItemPlacement& placement : itemPlacements)
    if (placement.name == name) return placement.point.get();
  return nullptr;
}

// Returns the one instance kept for a name, creating it on first use; on a hit prefabPath is not
// looked at. An entry whose object has since been destroyed counts as absent and is built anew. A
// failure returns null and caches nothing, so a later call tries again.
ShopCharacter* ShopScene::GetCharacter(const std::string& name, const std::string& prefabPath) {
  auto cached = cachedCharacters.find(name);
  if (cached != cachedCharacters.end() && cached->second) return cached->second.get();
  platform::Prefab* prefab = platform::Resources::Load<platform::Prefab>(prefabPath);
  if (!prefab) {
    platform::Log::Error("Home scene: character " + name + ": template " + prefabPath + " does not load", this);
    return nullptr;
  }
  platform::GameObject* go = platform::Instantiate(prefab, characterRoot.get());
  ShopCharacter* character = go ? go->GetComponent<ShopCharacter>() : nullptr;
  if (!character) {
    platform::Log::Error("Home scene: template " + prefabPath + " of " + name + " has no ShopCharacter", this);
    if (go) platform::Destroy(go);
    return nullptr;
  }
  character->SetItemName(name);
  // The words of its speech bubble are drawn through the room's own camera:
  // the level's camera, also tagged main, may still be there behind the room,
  // and would place them as seen from the other side.
  if (cameraRoot)
    if (auto* room = cameraRoot->gameObject()->GetComponentInChildren<platform::Camera>(true))
      for (platform::Canvas* canvas : go->GetComponentsInChildren<platform::Canvas>(true))
        if (canvas->renderMode == platform::RenderMode::WorldSpace && !canvas->worldCamera) canvas->worldCamera = room;
  // The tap-to-giggle ray finds the character by its body on the character layer.
  if (characterLayer >= 0) go->layer = characterLayer;
  // A template with its own collider keeps it. Otherwise the capsule reaches from the feet to 1.2
  // units up (centre 0.6, half height 0.6). It sits on the object that holds ShopCharacter because
  // GiggleAlong looks for the character on the very transform it hit.
  if (!go->GetComponent<platform::Collider>()) {
    auto* body = go->AddComponent<platform::CapsuleCollider>();
    body->center = Vector3(0.0f, 0.6f, 0.0f);
    body->radius = 0.28f;
    body->height = 1.2f;
  }
  cachedCharacters[name] = character;
  return character;
}

void ShopScene::AddCachedChacter(const std::string& name, const std::string& prefabPath) {
  Transform* point = GetItemPoint(name);
  if (!point) {
    // The content check refuses such a catalogue; a broken build still shows the rest.
    platform::Log::Error("Home scene has no placement for the character " + name + ": not shown", this);
    return;
  }
  ShopCharacter* character = GetCharacter(name, prefabPath);
  // The active pair stays in front; placing them here would pull them back to their places in the
  // room.
  if (!character || character == activeGuy.get() || character == activeGirl.get()) return;
  character->Init(point->position(), cameraAngle);
}

// Gives the character its placement as a target and takes it off the highlight layer, so HomeLook
// returns its normal outline. Without a placement the old target stays.
void ShopScene::SendHome(ShopCharacter* character) {
  Transform* home = GetItemPoint(character->ItemName());
  if (home)
    character->targetPos = home->position();
  else
    platform::Log::Error("Home scene has no placement for the character " + character->ItemName(), this);
  character->lookAtAngle = cameraAngle;
  character->SetRenderersLayer(characterLayer);
}

// Sends the current hero home before bringing the next one forward. The order matters when the
// same name is chosen again: both pointers are then one character, and the front spot and
// highlight layer have to be applied last. If the new hero does not load, no hero is active.
void ShopScene::SetGuy(const std::string& name, const std::string& prefabPath) {
  ShopCharacter* previous = activeGuy.get();
  if (previous) {
    if (isShowDialog && !hasShop) previous->HideDialog();
    SendHome(previous);
  }
  ShopCharacter* next = GetCharacter(name, prefabPath);
  activeGuy = next;
  if (!next) return;
  const Vector3 front = GetGuyPosition();
  // The first hero is put straight on the spot and the view stays still. A later one gets the spot
  // as a target, and the view turns toward its placement; Update renews the front target as the
  // pivot turns.
  if (previous) {
    next->SetTarget(front, cameraAngle);
    if (Transform* point = GetItemPoint(name)) RotateToward(point->position());
  } else {
    next->Init(front, cameraAngle);
  }
  next->SetRenderersLayer(highlightLayer);
  if (isShowDialog && !hasShop) next->UpdateText();
}

// Follows the same order as SetGuy, but has no speech bubble to hide or refresh.
void ShopScene::SetGirl(const std::string& name, const std::string& prefabPath) {
  ShopCharacter* previous = activeGirl.get();
  if (previous) SendHome(previous);
  ShopCharacter* next = GetCharacter(name, prefabPath);
  activeGirl = next;
  if (!next) return;
  const Vector3 front = GetGirlPosition();
  if (previous) {
    next->SetTarget(front, cameraAngle);
    if (Transform* point = GetItemPoint(name)) RotateToward(point->position());
  } else {
    next->Init(front, cameraAngle);
  }
  next->SetRenderersLayer(highlightLayer);
}

void ShopScene::AddItem(const std::string& name, const std::string& prefabPath) {
  Transform* point = GetItemPoint(name);
  if (!point) return;
  // A decoration stands in the room once, however often it is handed over.
  if (Transform* items = itemRoot.get())
    for (int i = 0; i < items->childCount(); ++i)
      if (items->GetChild(i)->gameObject()->name == name) {
        // The view turns only while the shop is open, so filling the room with decorations already
        // owned does not set it spinning.
        if (hasShop) RotateToward(point->position());
        return;
      }
  platform::Prefab* prefab = platform::Resources::Load<platform::Prefab>(prefabPath);
  if (!prefab) {
    platform::Log::Error("Home scene: decoration " + name + ": template " + prefabPath + " does not load", this);
    return;
  }
  platform::GameObject* go = platform::Instantiate(prefab, point->position(), point->rotation(), itemRoot.get());
  // The search above compares object names, so without this name the same decoration would be
  // added again on the next call.
  if (go) go->name = name;
  if (hasShop) RotateToward(point->position());
}

void ShopScene::SelectItem(const std::string& name) {
  Transform* point = GetItemPoint(name);
  if (point && hasShop) RotateToward(point->position());
}

void ShopScene::SetPet(const std::string& prefabPath) {
  bool keep = false;
  Vector3 keptPos;
  float keptAngle = 0.0f;
  // The old pet's position and angle are read before it is destroyed, so that its successor can
  // start from the same place. With no old pet, the new one starts from the hero's front spot.
  if (ShopPet* old = activePet.get()) {
    keep = true;
    keptPos = old->GetPosition();
    keptAngle = old->GetAngle();
    old->Destroy();
  }
  activePet = nullptr;
  platform::Prefab* prefab = platform::Resources::Load<platform::Prefab>(prefabPath);
  platform::GameObject* go = prefab ? platform::Instantiate(prefab, petRoot.get()) : nullptr;
  ShopPet* pet = go ? go->GetComponent<ShopPet>() : nullptr;
  if (!pet) {
    platform::Log::Error("Home scene: pet template " + prefabPath + " gives no ShopPet", this);
    return;
  }
  activePet = pet;
  if (keep)
    pet->Init(keptPos, keptAngle);
  else
    pet->InitNew(GetGuyPosition(), cameraAngle);
}

void ShopScene::ClearPet() {
  if (ShopPet* pet = activePet.get()) pet->Destroy();
  activePet = nullptr;
}

// ---------------------------------------------------------------- the hero's bubble

void ShopScene::ShowDialog() {
  if (ShopCharacter* guy = activeGuy.get()) guy->UpdateText();
  isShowDialog = true;
}

void ShopScene::TriggerCheer() {
  if (ShopCharacter* guy = activeGuy.get()) guy->TriggerCheer();
  if (ShopCharacter* girl = activeGirl.get()) girl->TriggerCheer();
}

// ---------------------------------------------------------------- views

int32_t ShopScene::Priority(const platform::VirtualCamera* camera) const { return camera ? camera->priority : 0; }

void ShopScene::SetPriority(platform::VirtualCamera* camera, int32_t priority) {
  if (camera) camera->priority = priority;
}

// DeselectPinShop brings the pair back to the front whether or not the pin view was showing. From
// here on hasShop lets purchases and selections turn the view, and keeps SetGuy from showing the
// bubble.
void ShopScene::OpenShop() {
  SetPriority(shopCamera.get(), CHOSEN_PRIORITY);
  DeselectPinShop();
  hasShop = true;
  if (ShopCharacter* guy = activeGuy.get(); guy && isShowDialog) guy->HideDialog();
}

void ShopScene::HideShop() {
  DeselectPinShop();
  SetPriority(shopCamera.get(), 0);
  hasShop = false;
  // An unfinished automatic turn stops where it is; cameraAngle is not reset.
  autoRotation = false;
  if (ShopCharacter* guy = activeGuy.get(); guy && isShowDialog) guy->UpdateText();
}

void ShopScene::SelectPinShop() {
  // When the pin view is already chosen nothing is repeated, neither showing the pin item nor
  // moving the pair.
  if (Priority(pinCamera.get()) != 0) return;
  SetPriority(pinCamera.get(), CHOSEN_PRIORITY);
  if (Priority(shopCamera.get()) > 0) SetPriority(shopCamera.get(), 0);
  if (PinShopItem* pin = pinShopItem.get()) pin->Show();
  MoveActiveOut();
}

// Leaves the shop camera's priority alone; after SelectPinShop has lowered it, OpenShop or
// ActiveNormalShopCamera has to raise it again.
void ShopScene::DeselectPinShop() {
  SetPriority(pinCamera.get(), 0);
  if (PinShopItem* pin = pinShopItem.get()) pin->Hide();
  MoveActiveIn();
}

// Swaps the priorities only; hiding the pin item and bringing the pair back is left to
// DeselectPinShop.
void ShopScene::ActiveNormalShopCamera() {
  if (Priority(shopCamera.get()) != 0) return;
  SetPriority(shopCamera.get(), CHOSEN_PRIORITY);
  if (Priority(pinCamera.get()) > 0) SetPriority(pinCamera.get(), 0);
}

// Borrows the shop camera without setting hasShop, so selections do not turn the room in this
// view.
void ShopScene::OpenATTView(bool show) {
  SetPriority(shopCamera.get(), show ? CHOSEN_PRIORITY : 0);
  ShopCharacter* guy = activeGuy.get();
  if (!guy || !isShowDialog) return;
  if (show)
    guy->HideDialog();
  else
    guy->UpdateText();
}

void ShopScene::SwitchHatItem() {
  Transform* parent = characterRoot.get();
  if (!parent) return;
  // Walks a copy of the child list, so a change to the hierarchy during the loop cannot upset the
  // iteration.
  for (Transform* child : std::vector<Transform*>(parent->children())) {
    Hat* hat = child->GetComponentInChildren<Hat>(true);
    if (!hat) continue;
    hat->UpdateHat();
    ShopCharacter* character = child->GetComponent<ShopCharacter>();
    // The highlight goes by each part's layer, so the hats of the active pair are put on the
    // highlight layer again after the update.
    if (character && (character == activeGuy.get() || character == activeGirl.get()))
      hat->SetRenderersLayer(highlightLayer);
  }
}

void ShopScene::SwitchPinItem() {
  if (PinShopItem* pin = pinShopItem.get()) pin->UpdateShape();
}

void ShopScene::SetLayer(const std::vector<Ref<platform::Renderer>>& renderers, int layer) {
  for (const auto& r : renderers)
    if (platform::Renderer* renderer = r.get()) renderer->gameObject()->layer = layer;
}

// ---------------------------------------------------------------- turning

void ShopScene::RotateToward(const Vector3& spot) {
  const Vector3 from = cameraRoot ? cameraRoot->position() : Vector3::zero();
  // The yaw points from the spot to the pivot, so the pivot's +z ends up facing away from the
  // spot. With the pivot at the origin and a spot at x = -3, the difference is +3 along x and the
  // target angle is 90.
  autoCameraAngle = Yaw(from - spot);
  autoRotation = true;
}

void ShopScene::UpdateCharacterPosition() {
  if (ShopCharacter* guy = activeGuy.get()) guy->SetTarget(GetGuyPosition(), cameraAngle);
  if (ShopCharacter* girl = activeGirl.get()) girl->SetTarget(GetGirlPosition(), cameraAngle);
}

void ShopScene::UpdateAllCharactersRotation() {
  for (auto& [name, character] : cachedCharacters)
    if (character) character->lookAtAngle = cameraAngle;
  if (PinShopItem* pin = pinShopItem.get()) {
    Transform* t = pin->transform();
    Vector3 euler = t->localEulerAngles();
    // The pin item is turned half round from the camera angle: at 30 degrees its yaw is 210. Its
    // other two angles are kept.
    euler.y = cameraAngle + 180.0f;
    t->SetLocalEulerAngles(euler);
  }
}

void ShopScene::MoveActivePair(int layer, const Vector3& guyTo, const Vector3& girlTo) {
  if (ShopCharacter* guy = activeGuy.get()) {
    guy->SetRenderersLayer(layer);
    guy->SetTarget(guyTo, cameraAngle);
  }
  if (ShopCharacter* girl = activeGirl.get()) {
    girl->SetRenderersLayer(layer);
    girl->SetTarget(girlTo, cameraAngle);
  }
}

void ShopScene::MoveActiveOut() { MoveActivePair(characterLayer, GetGuyPinPosition(), GetGirlPinPosition()); }

void ShopScene::MoveActiveIn() { MoveActivePair(highlightLayer, GetGuyPosition(), GetGirlPosition()); }

void ShopScene::Update() {
  const float dt = platform::Time::deltaTime();
  Transform* pivot = cameraRoot.get();
  // An automatic turn takes precedence over a drag, whose direction has no effect until the turn
  // is done.
  if (autoRotation) {
    // Turns the short way round by at most dt * autoRotateSpeed degrees: from 170 to -170 is a
    // turn of 20, not 340.
    cameraAngle = Mathf::MoveTowardsAngle(cameraAngle, autoCameraAngle, dt * autoRotateSpeed);
    // DeltaAngle treats 190 and -170 as equal, so the turn also ends when the two values differ by
    // a full circle; cameraAngle then takes the target's own value.
    if (std::fabs(Mathf::DeltaAngle(cameraAngle, autoCameraAngle)) < kAutoTurnDone) {
      cameraAngle = autoCameraAngle;
      autoRotation = false;
    }
    // The pivot has to turn before the characters are updated, because FrontSpot reads its
    // transform; the other order would leave the targets one frame behind.
    if (pivot) pivot->SetRotation(platform::Quaternion::Euler(0.0f, cameraAngle, 0.0f));
    UpdateCharacterPosition();
    UpdateAllCharactersRotation();
  } else if (rotateDirection != 0) {
    // Automatic turns are not held to cameraRange, so a drag first brings the angle back within
    // the limits and then adds its step.
    cameraAngle = Mathf::Clamp(cameraAngle, -cameraRange, cameraRange);
    cameraAngle = std::fmod(cameraAngle + dt * rotateSpeed * static_cast<float>(rotateDirection), 360.0f);
    if (pivot) pivot->SetRotation(platform::Quaternion::Euler(0.0f, cameraAngle, 0.0f));
    UpdateAllCharactersRotation();
    UpdateCharacterPosition();
  }
  if (ShopPet* pet = activePet.get()) {
    ShopCharacter* guy = activeGuy.get();
    // The pet follows where the hero is now rather than his target, or the front spot when there
    // is no hero.
    pet->SetTarget(guy ? guy->GetPosition() : GetGuyPosition());
  }
}

// ---------------------------------------------------------------- pointer handling

void ShopScene::OnPointerDown(platform::PointerEventData* eventData) {
  // Pointer ids above 0, such as a second finger, are ignored in all the handlers, so one pointer
  // alone steers the turn.
  if (!eventData || eventData->pointerId > 0 || !hasShown) return;
  isDragging = true;
  startDraggingX = eventData->position.x / screenWidth;
}

void ShopScene::OnDrag(platform::PointerEventData* eventData) {
  if (!eventData || eventData->pointerId > 0 || !isDragging) return;
  const float difference = eventData->position.x / screenWidth - startDraggingX;
  // Only the side of the starting point counts, not the distance: from 0.50 to 0.45 of the width
  // gives -1. The direction stays until the pointer is released, so the room keeps turning while
  // the finger rests.
  rotateDirection = difference >= 0.0f ? 1 : -1;
}

void ShopScene::OnPointerUp(platform::PointerEventData* eventData) {
  if (!eventData || eventData->pointerId > 0) return;
  isDragging = false;
  rotateDirection = 0;
}

// Prefers the virtual camera that the main camera's brain reports as active, then the shop or pin
// camera if live, then the main camera's own position, and the origin when there is none.
Vector3 ShopScene::ActiveCameraPosition() const {
  platform::Camera* main = platform::Camera::main();
  if (main)
    if (auto* brain = main->GetComponent<platform::CameraBrain>())
      if (platform::VirtualCamera* live = brain->activeVirtualCamera()) return live->state().position;
  for (platform::VirtualCamera* camera : {shopCamera.get(), pinCamera.get()})
    if (camera && camera->isLive()) return camera->state().position;
  return main ? main->transform()->position() : Vector3::zero();
}

void ShopScene::OnPointerClick(platform::PointerEventData* eventData) {
  if (!eventData || eventData->pointerId > 0) return;
  GiggleAlong(ActiveCameraPosition(), eventData->pointerCurrentRaycast.worldPosition);
}

ShopCharacter* ShopScene::GiggleAlong(const Vector3& from, const Vector3& toward) {
  const Vector3 direction = toward - from;
  // Two equal points give no direction to cast along.
  if (direction.sqrMagnitude() <= 0.0f) return nullptr;
  platform::RaycastHit hit;
  // The mask holds just the highlight and character layers, so colliders on other layers neither
  // answer the tap nor block it.
  if (!platform::Physics::Raycast(from, direction.normalized(), hit, RAYCAST_DIST, layerMask)) return nullptr;
  ShopCharacter* character = hit.transform ? hit.transform->GetComponent<ShopCharacter>() : nullptr;
  if (character) character->TriggerGiggle();
  return character;
}

// Lists the scene references and tuning values; running state such as cameraAngle and hasShop is
// left out and set in Awake.
void ShopScene::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("itemPlacements", itemPlacements)("characterRoot", characterRoot)("petRoot", petRoot)("itemRoot", itemRoot);
  v("root", root)("shopCamera", shopCamera)("pinCamera", pinCamera)("pinShopItem", pinShopItem);
  v("cameraRoot", cameraRoot)("cameraRange", cameraRange)("rotateSpeed", rotateSpeed)("autoRotateSpeed", autoRotateSpeed);
  v("characterOffset", characterOffset)("easterEgg", easterEgg);
}

// The methods listed take no arguments and can be found by these strings, so a renamed method must
// keep its string for lookups by name to work.
static auto registerShopScene = platform::Register<ShopScene>("ShopScene")
                                    .Method("OpenShop", &ShopScene::OpenShop)
                                    .Method("HideShop", &ShopScene::HideShop)
                                    .Method("SelectPinShop", &ShopScene::SelectPinShop)
                                    .Method("DeselectPinShop", &ShopScene::DeselectPinShop)
                                    .Method("ShowDialog", &ShopScene::ShowDialog)
                                    .Method("TriggerCheer", &ShopScene::TriggerCheer)
                                    .Method("SwitchHatItem", &ShopScene::SwitchHatItem);
