/*
 * Schedules the removal of its own object once, in `Start`, with `time` as the delay; a value
 * assigned to `time` after that no longer counts.
 */
#include "ui/widgets/AutoDestroy.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace LumaFox {

namespace {
const auto kRegisterAutoDestroy = platform::Register<AutoDestroy>("LumaFox.AutoDestroy");
}  // namespace

void AutoDestroy::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("time", time);
}

void AutoDestroy::Start() { platform::Destroy(gameObject(), time); }

}  // namespace LumaFox
