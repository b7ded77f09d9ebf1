#pragma once
// The duck or fat-guy figure shown for a moment where a transformed character
// stood: it shows for DISPLAY_TIMER, dissolves over DISSOLVE_TIMER and then
// tells the game, which takes it back to its pool.
#include <cstdint>
#include <functional>
#include <vector>

#include "games/pullthepin/core/GameItem.h"
#include "minigame/helpers/EmojiHandler.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace PullThePinGame {

class SubChar : public GameItem {
 public:
  enum class STATE : int32_t { DISPLAY = 0, DISSOLVE = 1, DISABLE = 2 };

  // Turned like the replaced character's model.
  platform::Ref<platform::Transform> display;
  platform::Ref<platform::Renderer> meshRenderer;
  platform::Ref<platform::Texture> dissolveTexture;
  // Called with the figure's object once it has dissolved.
  std::function<void(platform::GameObject*)> subCharDisableEvent;
  platform::Ref<EmojiHandler> emoji;
  std::vector<platform::Ref<platform::Material>> materials;
  STATE state = STATE::DISPLAY;
  float ticker = 0.0f;

  static constexpr float DISPLAY_TIMER = 1.0f;
  static constexpr float DISSOLVE_TIMER = 0.5f;

  // Called each time the figure is taken from its pool: the cycle starts over.
  void BeginGame() override;
  void Initialize();
  void SetState(STATE s);
  void SetDissolveAmount(float amount);
  void UpdateGame(float dt) override;
  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace PullThePinGame
