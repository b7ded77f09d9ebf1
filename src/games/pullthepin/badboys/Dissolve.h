#pragma once
// The dissolve set-up that soldiers, scientists and the duck figures share:
// each material of the model's renderer gets the "ENABLE_DISSOLVE" keyword,
// the noise texture "_DissolveTex" and an "_Amount" from 0 (whole) to 1 (gone).
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace PullThePinGame {

// The renderer's own material copies, set up for dissolving at amount 0.
// None without a renderer.
std::vector<platform::Ref<platform::Material>> SetUpDissolve(platform::Renderer* meshRenderer,
                                                             platform::Texture* dissolveTexture);
// Sets "_Amount" on every material still alive (nothing for an empty list).
void SetDissolveAmount(const std::vector<platform::Ref<platform::Material>>& materials, float amount);

}  // namespace PullThePinGame
