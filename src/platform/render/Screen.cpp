/*
 * Answers size and density queries from the current render system, with fixed fallbacks while
 * there is none. Orientation and sleep timeout are process-wide values kept here, so they work
 * without a render system.
 */
#include "platform/render/Screen.h"

#include "platform/render/RenderSystem.h"

namespace platform {

namespace {
ScreenOrientation gOrientation = ScreenOrientation::Portrait;
int gSleepTimeout = -2;  // system setting
}  // namespace

int Screen::width() {
  RenderSystem* rs = RenderSystem::Get();
  return rs ? rs->screenWidth() : 540;
}

int Screen::height() {
  RenderSystem* rs = RenderSystem::Get();
  return rs ? rs->screenHeight() : 960;
}

float Screen::dpi() {
  RenderSystem* rs = RenderSystem::Get();
  return rs ? rs->screenDpi() : 160.0f;
}

void Screen::SetResolution(int w, int h, bool) {
  RenderSystem* rs = RenderSystem::Get();
  // Zero or negative sizes leave the current size unchanged.
  if (!rs || w <= 0 || h <= 0) return;
  // A set callback takes the request instead of SetScreenSize, so it decides what follows.
  if (rs->onResolutionRequest) rs->onResolutionRequest(w, h);
  else rs->SetScreenSize(w, h);
}

ScreenOrientation Screen::orientation() { return gOrientation; }
void Screen::SetOrientation(ScreenOrientation o) { gOrientation = o; }
int Screen::sleepTimeout() { return gSleepTimeout; }
void Screen::SetSleepTimeout(int value) { gSleepTimeout = value; }

}  // namespace platform
