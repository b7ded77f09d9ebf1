#pragma once
// Per-engine text state: fonts made in code from font files and the built-in
// default font, so that nothing of the text module outlives its engine.
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/Engine.h"

namespace platform {

class Font;

class TextSystem : public EngineSystem {
 public:
  explicit TextSystem(Engine& engine);
  ~TextSystem() override;
  static TextSystem* Get();

  const char* SystemName() const override { return "text"; }

  // A font kept under a key for the engine's life (none when absent).
  Font* Find(const std::string& key) const;
  Font* Keep(const std::string& key, std::unique_ptr<Font> font);
  // Any other object of the text module kept for the engine's life (bundles read from outside resources/).
  Object* FindObject(const std::string& key) const;
  Object* KeepObject(const std::string& key, std::unique_ptr<Object> obj);

 private:
  std::unordered_map<std::string, std::unique_ptr<Font>> fonts_;
  std::unordered_map<std::string, std::unique_ptr<Object>> objects_;
};

}  // namespace platform
