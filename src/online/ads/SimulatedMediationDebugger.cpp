/*
 * Draws the simulated ad service's state as a summary text and a list of rows, and sends the row
 * buttons' choices back to that service. Attach supplies the service and a closing callback, after
 * which Refresh takes a fresh copy of the unit list each frame, adds rows for new units and
 * rewrites the texts. The screen ends either through Close, which lets OnDestroy run the callback,
 * or through Detach, which drops the callback first.
 */
#include "online/ads/SimulatedMediationDebugger.h"

#include "online/ads/SimulatedAdService.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Serialization.h"
#include "platform/math/Color.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace LumaFox::SDK {

namespace {
const auto kRegisterRow = platform::Register<SimulatedAdUnitRow>("LumaFox.SimulatedAdUnitRow");
const auto kRegisterScreen = platform::Register<SimulatedMediationDebugger>("LumaFox.SimulatedMediationDebugger")
                                 .Method("Close", &SimulatedMediationDebugger::Close);

const char* FormatName(AdFormat format) {
  switch (format) {
    case AdFormat::BANNER: return "Banner";
    case AdFormat::INTERSTITIAL: return "Interstitial";
    case AdFormat::REWARDED: return "Rewarded";
  }
  return "";
}

const char* StateName(SimulatedAdService::UnitState state) {
  using S = SimulatedAdService::UnitState;
  switch (state) {
    case S::LOADING: return "Loading";
    case S::READY: return "Ready";
    case S::FAILED: return "Failed";
    case S::SHOWING: return "Showing";
    case S::NOT_LOADED: return "Not loaded";
  }
  return "";
}

platform::Color StateColour(SimulatedAdService::UnitState state) {
  using S = SimulatedAdService::UnitState;
  switch (state) {
    case S::READY: return {0.24f, 0.81f, 0.31f, 1.0f};
    case S::FAILED: return {0.94f, 0.38f, 0.31f, 1.0f};
    case S::LOADING: return {0.96f, 0.65f, 0.14f, 1.0f};
    case S::SHOWING: return {0.25f, 0.65f, 0.94f, 1.0f};
    case S::NOT_LOADED: break;
  }
  return {0.6f, 0.62f, 0.66f, 1.0f};
}
}  // namespace

void SimulatedAdUnitRow::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("unitName", unitName)("stateText", stateText)("readyButton", readyButton)("failButton", failButton);
}

void SimulatedMediationDebugger::Attach(SimulatedAdService* owner, std::function<void()> closed) {
  service = owner;
  onClosed = std::move(closed);
  if (rowTemplate) rowTemplate->SetActive(false);
  Refresh();
}

void SimulatedMediationDebugger::Detach() {
  // Both links are cut before the object is destroyed, so OnDestroy finds no callback to run and
  // the departing service isn't called.
  service = nullptr;
  onClosed = nullptr;
  platform::Destroy(gameObject());
}

void SimulatedMediationDebugger::Close() { platform::Destroy(gameObject()); }

void SimulatedMediationDebugger::OnDestroy() {
  // Moving the callback into a local means it runs at most once; a moved-from std::function has no
  // specified content, hence the explicit reset after it.
  if (auto closed = std::move(onClosed)) closed();
  onClosed = nullptr;
  service = nullptr;
}

void SimulatedMediationDebugger::Update() { Refresh(); }

void SimulatedMediationDebugger::Refresh() {
  if (!service) return;
  if (summary)
    summary->SetText(std::string("SDK ") + (service->IsInitialized() ? "initialised" : "not initialised") +
                     (service->HasSdkKey() ? ", key set" : ", no key") + "\nUser: " +
                     (service->UserId().empty() ? std::string("none") : service->UserId()));
  const std::vector<SimulatedAdService::UnitInfo> units = service->Units();
  // Row i belongs to unit i, so rows are only added at the end: with 2 rows and 3 units, only
  // index 2 is built. A failed copy stops the loop instead of skipping the unit, which would shift
  // later rows onto the wrong units; the next Refresh tries again.
  for (size_t i = rows.size(); i < units.size(); ++i) {
    if (!rowTemplate || !rowsParent) break;
    platform::GameObject* copy = platform::Instantiate(rowTemplate.get(), rowsParent->transform(), false);
    SimulatedAdUnitRow* row = copy ? copy->GetComponent<SimulatedAdUnitRow>() : nullptr;
    if (!row) {
      if (copy) platform::Destroy(copy);
      break;
    }
    copy->name = units[i].unit;
    copy->SetActive(true);
    // The listeners outlive this call's unit list, so they hold their own copy of the name, and
    // they check both the screen and its service at click time.
    const std::string unit = units[i].unit;
    platform::Ref<SimulatedMediationDebugger> self(this);
    if (row->readyButton)
      row->readyButton->onClick.AddListener([self, unit] {
        if (self && self->service) self->service->MakeUnitReady(unit);
      });
    if (row->failButton)
      row->failButton->onClick.AddListener([self, unit] {
        if (self && self->service) self->service->MakeUnitFailing(unit);
      });
    rows.push_back(row);
  }
  // Both limits count, because building may have stopped short and left fewer rows than units.
  for (size_t i = 0; i < rows.size() && i < units.size(); ++i) {
    SimulatedAdUnitRow* row = rows[i].get();
    if (!row) continue;
    const auto& info = units[i];
    if (row->unitName) row->unitName->SetText(std::string(FormatName(info.format)) + "\n" + info.unit);
    if (row->stateText) {
      row->stateText->SetText(std::string(StateName(info.state)) + (info.failing ? "\n(loads fail)" : ""));
      row->stateText->SetColor(StateColour(info.state));
    }
  }
}

void SimulatedMediationDebugger::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("summary", summary)("rowTemplate", rowTemplate)("rowsParent", rowsParent);
}

}  // namespace LumaFox::SDK
