#pragma once
// The colour-fill canvas: the picture's zones, their colours and the
// dropper's stack. Brush stamps (a colour disc and a white one, each masked
// to one zone by the shader) are drawn for the canvas camera only, into a
// render texture it never clears during the level; the canvas renderer shows
// that texture with the picture's outlines ("_GuideTex") over it.
//
// A tap is looked up in the zone map (one byte per render-texture pixel) and
// then either sucks the zone's colour onto the stack or pours the top of the
// stack into an empty zone, animated over the following frames.
#include <cstdint>
#include <vector>

#include "games/ink/Game.h"
#include "platform/core/Routine.h"
#include "platform/core/Serialization.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace InkGame {

class DrawCanvas : public GameItem {
 public:
  // One zone of the picture, configured in the level.
  struct FillLayer : platform::Serializable {
    // The zone's region: pixels whose red channel is not 0.
    platform::Ref<platform::Texture> mask;
    // The zone's own colour.
    platform::Color color = platform::Color::white();
    // The zone's index, set when the canvas is created.
    int colorId = 0;
    // The colour index the zone holds now (-1: empty); configured for the
    // opening of a level without the shuffle.
    int curColorId = -1;
    bool isColored = false;
    bool isRightColor = false;
    void Fields(platform::FieldVisitor& v) override;
  };

  static constexpr float FILL_PEN_SIZE_INCREASE_SPEED = 50.0f;
  static constexpr float FILL_PEN_WAIT_TIME = 0.05f;
  // The white border around a shrinking disc, in canvas units.
  static constexpr float CLEAR_BORDER = 0.2f;

  // ---- configured in the level
  platform::Ref<platform::GameObject> brushObject, clearBrushObject;
  platform::Ref<platform::Camera> canvasCamera;
  std::vector<FillLayer> fillMasks;
  bool isShuffleColor = true;
  platform::Ref<platform::Texture> previewImage;
  platform::Ref<platform::Texture> guideImage;
  float maxBrushUVDistance = 0.01f;
  float penSize = 0.2f;

  // ---- state
  float canvasSize = 0;
  std::vector<platform::Color> previewPixels;
  platform::Ref<platform::Material> brushMaterial, clearBrushMaterial, canvasMaterial;
  platform::Ref<platform::Mesh> brushMesh, clearBrushMesh;
  int brushLayer = 0, clearBrushLayer = 0;
  int canvasWidth = 0, canvasHeight = 0;
  bool isFilling = false, isDeFilling = false;
  float fillPenSize = 0, fillPenSizeMax = 0;
  platform::Vector2 fillPenUv;
  float fillTimer = 0;
  std::vector<uint8_t> fillZoneMap;
  int maskIndex = -1;
  std::vector<platform::Color> drawColors;
  int curColorId = -1;
  int rightColorCount = 0;
  // The dropper's stack of colour indices; the last entry is the top.
  std::vector<int> dropColor;
  platform::Ref<Dropper> dropper;

  void Fields(platform::FieldVisitor& v) override;
  void Awake() override;
  void BeginGame() override;
  void UpdateGame(float dt) override;

  // ---- the level's opening and the taps
  // Starts the opening fill: every zone gets its colour, one a frame.
  void SetUpDrawing();
  // The opening fill is still running; taps wait for it.
  bool IsSettingUp() const { return isSettingUp_; }
  // A tap at a texture coordinate (both the same), or a stroke between two.
  void StartFill(platform::Vector2 lastTexcoord, platform::Vector2 texcoord);
  void CheckPass();
  void SetDropColor();
  void SetMaskIndex(int value);
  // The zone under a texture coordinate, or -1.
  int FindMaskIndex(platform::Vector2 texcoord) const;
  // Sets the colour brush to the colour once no pour or suck is animating.
  void SetColor(platform::Color color, int index);
  void BeginDraw();
  void EndDraw();

  // ---- stamps
  void DrawMesh(platform::Vector2 texcoord, float size);
  void DrawMesh(platform::Vector3 worldPosition, float size);
  void DrawWhiteMesh(platform::Vector2 texcoord, float size);
  void Draw(platform::Vector2 lastTexcoord, platform::Vector2 texcoord);

  const std::vector<platform::Color>& GetColors() const { return drawColors; }
  void SetPenSize(float size) { penSize = size; }
  bool IsFilling() const { return isFilling || isDeFilling; }
  void StopFill();
  // The zone being poured into or sucked from, or -1.
  int FillZone() const { return fillZone_; }

  // ---- where a player aims
  // The zone that shows colour `colour` now, or -1.
  int ZoneShowing(int colour) const;
  // The zone whose own colour is `colour`, or -1.
  int ZoneFor(int colour) const;
  // The world point deepest inside zone `zone` on the picture, farthest from
  // its edges (a tap there lands in the zone); false when the zone has no pixel
  // or the picture cannot be found.
  bool AimPoint(int zone, platform::Vector3& world) const;

 private:
  bool TakeBrush(platform::GameObject* brush, platform::Ref<platform::Material>& material,
                 platform::Ref<platform::Mesh>& mesh, int& layer, const char* what);
  bool BuildZoneMap();
  void FillAt(platform::Vector2 texcoord);
  void EndPour();
  void EndSuck();
  void Stamp(platform::Mesh* mesh, platform::Material* material, int layer, platform::Vector2 texcoord, float size);
  void ReleaseTap();
  platform::Routine OpeningFill(std::vector<int> colors);
  platform::Routine ApplyColor(platform::Color color, int index);

  int fillZone_ = -1;
  bool isSettingUp_ = false;
  platform::RoutineHandle openingFill_;
};

}  // namespace InkGame
