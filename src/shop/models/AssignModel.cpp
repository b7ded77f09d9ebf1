/*
 * Puts one egg model under `parent`, picked in one of two ways. Start hides the placeholder and
 * draws a random index, while AssignEggModel empties the holder and shows the model with the given
 * id. Both leave the index in `eggId`, and both do nothing without a holder.
 */
#include "shop/models/AssignModel.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/util/Random.h"

void AssignModel::Start() {
  platform::Transform* holder = parent.get();
  if (!holder) return;
  // The first child is the placeholder egg the template is authored with.
  if (holder->childCount() > 0) holder->GetChild(0)->gameObject()->SetActive(false);
  if (models.empty()) {
    platform::Log::Error("AssignModel has no egg models to choose from: no egg shown", this);
    return;
  }
  eggId = platform::Engine::Current()->random().Range(0, static_cast<int>(models.size()));
  // The test before indexing also covers a draw equal to the list size, and an empty slot in the
  // list shows nothing.
  if (eggId < static_cast<int32_t>(models.size()))
    if (platform::Prefab* model = models[eggId].get()) platform::Instantiate(model, holder);
}

void AssignModel::AssignEggModel(int32_t id) {
  platform::Transform* holder = parent.get();
  if (!holder) return;
  // Loops over a copy, since destroying children may change the holder's own list.
  for (platform::Transform* child : std::vector<platform::Transform*>(holder->children())) {
    child->gameObject()->SetActive(false);
    platform::Destroy(child->gameObject());
  }
  // Stored before the range check: with 3 models, id 3 empties the holder, logs the error and
  // leaves `eggId` at 3.
  eggId = id;
  if (id < 0 || id >= static_cast<int32_t>(models.size())) {
    platform::Log::Error("Egg model " + std::to_string(id) + " is outside the " + std::to_string(models.size()) +
                             " egg models: no egg shown",
                         this);
    return;
  }
  if (platform::Prefab* model = models[id].get()) platform::Instantiate(model, holder);
}

void AssignModel::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("models", models)("parent", parent)("eggId", eggId);
}

static auto registerAssignModel =
    platform::Register<AssignModel>("AssignModel").Method("AssignEggModel", &AssignModel::AssignEggModel);
