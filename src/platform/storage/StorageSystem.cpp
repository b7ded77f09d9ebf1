// The data folder's upkeep inside the engine's frame:
// - at start, the temporary files of atomic writes that an earlier process left
//   when it was killed mid-write are removed;
// - the preference store is written at the end of every frame in which a value
//   changed, so a kill or a power loss loses at most the current frame's changes
//   (the store's transaction makes each write all or nothing).
#include "platform/storage/StorageSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/storage/Files.h"
#include "platform/storage/KeyValueStore.h"

namespace platform {

namespace {
const bool kRegistered =
    (EngineSystems::Add("storage", [](Engine& e) { return std::make_unique<StorageSystem>(e); }), true);
}  // namespace

StorageSystem::StorageSystem(Engine& engine) : engine_(engine) {
  for (const auto& path : RemoveStaleTemporaryFiles(engine_.dataDir()))
    Log::Info("Removed " + path.string() + ", left by a write that was cut short");
}

void StorageSystem::OnEndOfFrame() { FlushPreferences(); }

void StorageSystem::FlushPreferences() {
  KeyValueStore& store = engine_.preferences();
  if (store.HasUnflushedChanges()) store.Flush();
}

}  // namespace platform
