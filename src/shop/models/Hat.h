#pragma once
// Puts the active "hat" item's model on the head point of the character it
// sits on (the object with the CharacterPrefab), once the shop catalogue has
// loaded and again whenever the shop switches hats.
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"
#include "shop/models/CharacterPrefab.h"

class Hat : public platform::MonoBehaviour {
 public:
  static constexpr const char* SHOP_CATEGORY = "hat";

  // Where the hat hangs: the rig's head point.
  platform::Ref<platform::Transform> container;
  std::string currentHatName;
  platform::Ref<platform::GameObject> currentHat;
  platform::Ref<CharacterPrefab> characterHandler;
  std::vector<platform::Ref<platform::Renderer>> renderers;

  // Shows the active hat; keeps the shown model when it already is that hat.
  void UpdateHat();
  // Puts the hat model's renderers on `layer` (waits a frame for a model first).
  void SetRenderersLayer(int layer);

  void Start() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  platform::Routine WaitForShop();
  platform::Routine SetLayerRoutine(int layer);
};
