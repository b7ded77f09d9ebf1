#pragma once
// The engine system that keeps the data folder sound: stale temporary files of
// interrupted atomic writes are removed when the engine starts, and preference
// changes are written to disk at the end of the frame that made them.
#include "platform/core/Engine.h"

namespace platform {

class StorageSystem final : public EngineSystem {
 public:
  explicit StorageSystem(Engine& engine);
  const char* SystemName() const override { return "storage"; }
  void OnEndOfFrame() override;
  // Runs last in the frame, after every other system's end-of-frame work.
  int order() const override { return 1000; }

  void FlushPreferences();

 private:
  Engine& engine_;
};

}  // namespace platform
