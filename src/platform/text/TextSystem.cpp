/*
 * Owns the text module's fonts and other objects in two separate maps, as the engine system
 * "text". The find methods lend a pointer or give null, and the keep methods take ownership and
 * return the pointer for use at once.
 */
#include "platform/text/TextSystem.h"

#include "platform/text/Font.h"

namespace platform {

namespace {
const bool registered = (EngineSystems::Add("text", [](Engine& e) { return std::make_unique<TextSystem>(e); }), true);
}

TextSystem::TextSystem(Engine&) {}
TextSystem::~TextSystem() = default;

TextSystem* TextSystem::Get() {
  Engine* e = Engine::Current();
  return e ? e->GetSystem<TextSystem>() : nullptr;
}

Font* TextSystem::Find(const std::string& key) const {
  auto it = fonts_.find(key);
  return it == fonts_.end() ? nullptr : it->second.get();
}

Font* TextSystem::Keep(const std::string& key, std::unique_ptr<Font> font) {
  Font* raw = font.get();
  // Keeping a font under a key already in use destroys the earlier one, and pointers to it with
  // it.
  fonts_[key] = std::move(font);
  return raw;
}

Object* TextSystem::FindObject(const std::string& key) const {
  auto it = objects_.find(key);
  return it == objects_.end() ? nullptr : it->second.get();
}

Object* TextSystem::KeepObject(const std::string& key, std::unique_ptr<Object> obj) {
  Object* raw = obj.get();
  objects_[key] = std::move(obj);
  return raw;
}

}  // namespace platform
