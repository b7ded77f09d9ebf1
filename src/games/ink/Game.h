#pragma once
// Colour fill: a picture is cut into zones and each zone must end up in its
// own colour. The level opens with every zone filled in a shuffled colour. A
// tap on a coloured zone sucks its colour into the dropper, which holds the
// colours it took as a stack; a tap on an empty zone pours the top colour
// back out. A pour shows as a disc of colour growing from the tap until it
// covers the zone, a suck as the disc shrinking back inside a white border.
// The level is won when every zone holds its own colour; it cannot be lost.
//
// The game's items are the canvas (DrawCanvas) and the dropper (Dropper);
// its overlay is the HUD view "UI/HUD/Ink".
#include <vector>

#include "minigame/Game.h"
#include "minigame/helpers/HandTutorialPath.h"
#include "platform/math/Math.h"
#include "platform/core/Routine.h"
#include "platform/render/Camera.h"

namespace LumaFox {
class UIView;
}

namespace InkGame {

class GameItem;
class DrawCanvas;
class Dropper;
class HUD;

class Game : public BaseGame::Game<Game, GameItem> {
 public:
  static constexpr float MAX_RAY_CAST_DISTANCE = 50.0f;
  static constexpr float FILL_TEXCOORD_LIMIT = 0.1f;
  static constexpr float PEN_SKEW_ANGLE = 45.0f;
  static constexpr float PEN_ROTATE_RATE = 10.0f;
  static constexpr float DRAW_WAIT_TIMER = 0.5f;
  static constexpr float AUTO_CHECK_TIME = 3.0f;
  static constexpr const char* HUD_PATH = "UI/HUD/Ink";

  // ---- configured in the level
  std::vector<platform::Ref<HandTutorialPath>> tutorialPath;
  platform::Ref<DrawCanvas> drawCanvas;
  std::vector<float> drawPenSizes;
  int brushId = 0;
  // The surface in whose local space tap points are measured.
  platform::Ref<platform::Transform> touchZone;
  // Origin of the aiming ray.
  platform::Ref<platform::Camera> gameCamera;
  platform::Ref<Dropper> dropper;

  // ---- state
  int tutorialIndex = 0;
  std::vector<platform::Color> drawColors;
  int colorId = -1;
  // A tap is being processed: further taps wait until its animation ends.
  bool isDrawing = false;
  platform::Ref<HUD> hud;
  platform::Vector3 touchPosition, drawPosition;
  platform::Vector3 targetPosition, targetNormal;
  platform::Vector2 targetTexcoord, lastTargetTexcoord;
  int floorLayer = -1;
  float drawTimer = 0, checkTimer = 0;
  bool hasClicked = false, isDragging = false;
  platform::Vector3 drawOffset;

  void Fields(platform::FieldVisitor& v) override;

  void BeginGame(bool isRefresh) override;
  void EndGame(bool isRefresh) override;

  // The tap entry, bound to the touch zone's pointer-down event.
  void OnPointerDown(platform::BaseEventData* data) override;

  // ---- the HUD's callbacks
  void OnHUDLoaded(LumaFox::UIView* view);
  void OnBrushChanged(int id);
  void OnColorChanged(int id);
  void OnCheckClicked();

  // Aims from the game camera through the touch zone's point `drawPosition`
  // at the floor; a miss keeps the previous hit. True on a hit.
  bool UpdateTargetData();
  platform::Quaternion GetPenRotation() const;
  void TriggerWin() { SetWin(); }
  void StopDraw() { isDrawing = false; }

 private:
  platform::Routine ShowHUD();
  void RegisterHUDCallbacks(HUD* view);
  void UnregisterHUDCallbacks(HUD* view);
  // A HUD arriving for a level that has ended (or been replaced) is taken down again.
  bool wantsHUD_ = false;
};

class GameItem : public BaseGame::GameItem<Game, GameItem> {};

}  // namespace InkGame
