#pragma once
// The dissolve set-up that soldiers, scientists and the duck figures share:
// each material of the model's renderer gets the "ENABLE_DISSOLVE" keyword,
// the noise texture "_DissolveTex" and an "_Amount" from 0 (whole) to 1 (gone).
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace PullThePinGame {

// Takes the renderer's own material copies into `materials` the first time
// (nothing without a renderer), then sets every one up for dissolving at
// amount 0. A model built of parts names its main renderer and its root: the
// other renderers below the root dissolve with it.
void SetUpDissolve(std::vector<platform::Ref<platform::Material>>& materials, platform::Renderer* meshRenderer,
                   platform::Texture* dissolveTexture, platform::Transform* modelRoot = nullptr);
// Sets "_Amount" on every material still alive (nothing for an empty list).
void SetDissolveAmount(const std::vector<platform::Ref<platform::Material>>& materials, float amount);

}  // namespace PullThePinGame
