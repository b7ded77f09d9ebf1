/*
 * Plays the gift bar's animations through animator triggers and fades in the glow of its frame.
 * Glow only arms the fade; Update then raises the colour frame by frame until it is full and stops
 * itself. End passes the end of the unwrapping on to whoever set onRunEnd.
 */
#include "views/GiftProgress.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "ui/views/UIManager.h"

namespace {
const auto kRegisterGiftProgress = platform::Register<GiftProgress>("GiftProgress")
                                       .Method("Glow", &GiftProgress::Glow)
                                       .Method("PlayExplodePS", &GiftProgress::PlayExplodePS)
                                       .Method("End", &GiftProgress::End);
}

void GiftProgress::Awake() {
  // The glow tints this frame only, not every image that shares its material.
  if (overlayImage && overlayImage->material()) {
    overlayMaterial = platform::Material::Create(overlayImage->material());
    overlayImage->SetMaterial(overlayMaterial.get());
  }
  isGlowing = false;
}

void GiftProgress::Run() {
  if (animator) animator->SetTrigger("Run");
}

void GiftProgress::Full() {
  if (animator) animator->SetTrigger("Full");
}

void GiftProgress::Glow() {
  isGlowing = true;
  glowAlpha = 0.0f;
}

void GiftProgress::PlayExplodePS() {
  if (LumaFox::UIManager* manager = LumaFox::UIManager::Instance()) manager->TriggerConfetti();
}

void GiftProgress::End() {
  if (onRunEnd) onRunEnd();
}

void GiftProgress::Update() {
  if (!isGlowing) return;
  // Unscaled time keeps the glow moving while the game's time scale is zero. At speed 4 it takes a
  // quarter of a second: frames of 0.1 s give 0.4, 0.8, then 1.0 by the cap.
  glowAlpha = std::min(1.0f, glowAlpha + platform::Time::unscaledDeltaTime() * GLOW_SPEED);
  // The flag drops before the colour is written, so this last frame still sets the full glow.
  if (glowAlpha >= 1.0f) isGlowing = false;
  if (overlayMaterial) overlayMaterial->SetColor(ADDED_COLOR, platform::Color{glowAlpha, glowAlpha, glowAlpha, 1.0f});
}

void GiftProgress::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("explodePS", explodePS)("overlayImage", overlayImage)("animator", animator);
}
