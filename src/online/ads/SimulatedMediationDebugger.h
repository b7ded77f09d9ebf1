#pragma once
// The simulated ad service's own debugging screen (template
// "UI/Ads/SimulatedMediationDebugger"), opened from the debug console: the
// service's state and one row per ad unit the game has used, with its format
// and state, and two buttons that make the unit ready at once or make its
// loads fail. The rows follow the service every frame.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace platform {
class Button;
class GameObject;
class Text;
}  // namespace platform

namespace LumaFox::SDK {

class SimulatedAdService;

// One row of the screen (the row template carries it).
class SimulatedAdUnitRow : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::Text> unitName;
  platform::Ref<platform::Text> stateText;
  platform::Ref<platform::Button> readyButton;
  platform::Ref<platform::Button> failButton;

  void Fields(platform::FieldVisitor& v) override;
};

class SimulatedMediationDebugger : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::Text> summary;
  platform::Ref<platform::GameObject> rowTemplate;
  platform::Ref<platform::GameObject> rowsParent;

  // Set by the service that opened it; `onClosed` runs when the screen goes.
  void Attach(SimulatedAdService* service, std::function<void()> onClosed);
  // The service is going away: the screen closes.
  void Detach();
  // The close button.
  void Close();

  // The rows shown, in the service's unit order.
  const std::vector<platform::Ref<SimulatedAdUnitRow>>& Rows() const { return rows; }
  // Brings the rows up to date with the service (also every frame).
  void Refresh();

  void Update() override;
  void OnDestroy() override;
  void Fields(platform::FieldVisitor& v) override;

 private:
  SimulatedAdService* service = nullptr;
  std::function<void()> onClosed;
  std::vector<platform::Ref<SimulatedAdUnitRow>> rows;
};

}  // namespace LumaFox::SDK
