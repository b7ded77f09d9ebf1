#pragma once
// Shoe cutting: the player holds a finger down and the pencil cuts along the
// shoe's authored outlines, one after another; a walker that touches the
// pencil knocks it back a little. When the last outline is cut, the cut-out
// shoe's outro plays and the level is won. There is no losing.
#include <cstdint>

#include "games/drawpath/CutGame.h"
#include "games/drawpath/DrawShape.h"
#include "games/drawpath/Pencil.h"

namespace DrawShoe {

class Game;
class GameItem : public BaseGame::GameItem<Game, GameItem> {};

// The path classes of this kind.
class DrawShape : public DrawPath::TintedShape {};
class DrawCurve final : public DrawPath::DrawCurveT<DrawShape> {};
class DrawCircle final : public DrawPath::DrawCircleT<DrawShape> {};
class DrawCompoundShape final : public DrawPath::DrawCompoundShapeT<DrawShape> {};
class Obstacle final : public DrawPath::ObstacleT<GameItem> {};
class GameCamera final : public DrawPath::GameCameraT<GameItem> {};
class Pencil final : public DrawPath::PencilT<GameItem, Obstacle, DrawPath::CutStyle> {};

enum class GameState : int32_t { INTRO = 0, UP = 1, DOWN = 2, MOVE = 3, BACK = 4, END = 5, OUTRO = 6 };

class Game final : public DrawPath::CutGame<Game, GameItem, GameState, DrawShape, Pencil, Obstacle, GameCamera> {
 public:
  using State = GameState;
  platform::Ref<platform::Timeline> outroSequence;

  void Fields(platform::FieldVisitor& v) override;

 protected:
  platform::Timeline* OutroSequence() override { return outroSequence.get(); }
};

}  // namespace DrawShoe
