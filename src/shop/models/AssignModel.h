#pragma once
// Chooses one of several egg models: at random when a level starts, by id in
// the home scene, so that the home egg shows the model the level showed.
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"

class AssignModel : public platform::MonoBehaviour {
 public:
  std::vector<platform::Ref<platform::Prefab>> models;
  platform::Ref<platform::Transform> parent;
  int32_t eggId = 0;

  // Replaces every child of `parent` with models[eggId]; an id outside the list shows nothing.
  void AssignEggModel(int32_t id);

  void Start() override;
  void Fields(platform::FieldVisitor& v) override;
};
