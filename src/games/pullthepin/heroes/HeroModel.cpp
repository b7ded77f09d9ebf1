/*
 * Builds a character's visible model from its active shop item and offers two small helpers for
 * effects and layers. SetUp creates the model under the character and hands its results back by
 * writing to its arguments: the animator goes into the character, the particle system into the
 * caller's reference. PlayRainbow takes that particle system and accepts null, so it can be called
 * even when SetUp made no effect.
 */
#include "games/pullthepin/heroes/HeroModel.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "shop/models/ShopCharacter.h"
#include "shop/models/ShopModelLoader.h"

namespace PullThePinGame::HeroModel {

namespace {

const platform::Vector3 kRainbowOffset{0.0f, 0.4f, 0.0f};

}  // namespace

ShopCharacter* SetUp(Character& character, std::string_view category, platform::Prefab* rainBowPref,
                     platform::Ref<platform::ParticleSystem>& rainbowFX) {
  ShopModels::LoadedModel loaded = ShopModels::LoadActiveModel(category);
  if (!loaded) return nullptr;
  platform::Transform* parent = character.display ? character.display.get() : character.transform();
  platform::GameObject* model = platform::Instantiate(loaded.prefab, parent);
  if (!model) return nullptr;
  ShopCharacter* shop = model->GetComponent<ShopCharacter>();
  // A model without the component stays in the scene and gets its animator from its children, so a
  // null result does not prove that no model exists.
  if (!shop) {
    platform::Log::Error("Shop model " + loaded.item->name + " has no ShopCharacter at its root", model);
    character.animator = model->GetComponentInChildren<platform::Animator>(true);
  } else {
    character.animator = shop->animator.get();
    shop->SetEnabled(false);
  }

  if (rainBowPref) {
    if (platform::GameObject* fx = platform::Instantiate(rainBowPref, model->transform())) {
      fx->transform()->SetLocalPosition(kRainbowOffset);
      rainbowFX = fx->GetComponent<platform::ParticleSystem>();
      // The tint is read from the shop component; without one the effect keeps its template's
      // colour.
      if (platform::ParticleSystem* ps = rainbowFX.get(); ps && shop)
        ps->material()->SetColor("_TintColor", shop->rainbowFXColor);
    }
  }
  return shop;
}

void PlayRainbow(platform::ParticleSystem* rainbowFX) {
  if (rainbowFX && !rainbowFX->isPlaying()) rainbowFX->Play(true);
}

void MoveToGhostLayer(Character& character) {
  const int ghost = platform::LayerMask::NameToLayer(Character::GHOST_LAYER);
  // A negative number means the layer name is unknown, and the object then keeps its layer.
  if (ghost >= 0) character.gameObject()->layer = ghost;
}

}  // namespace PullThePinGame::HeroModel
