/*
 * Registers the shoe game's types under string names during static initialisation and adds the
 * outro timeline to the fields inherited from the shared cutting game.
 */
#include "games/drawshoe/DrawShoe.h"

#include "platform/core/Registry.h"

namespace DrawShoe {

void Game::Fields(platform::FieldVisitor& v) {
  // CutGame visits its own fields here; without this call the visitor would see nothing but the
  // outro.
  CutGame::Fields(v);
  v("outroSequence", outroSequence);
}

static auto registerGame = platform::Register<Game>("DrawShoe.Game");
static auto registerShape = platform::Register<DrawShape>("DrawShoe.DrawShape");
static auto registerCurve = platform::Register<DrawCurve>("DrawShoe.DrawCurve");
static auto registerCircle = platform::Register<DrawCircle>("DrawShoe.DrawCircle");
static auto registerCompound = platform::Register<DrawCompoundShape>("DrawShoe.DrawCompoundShape");
static auto registerObstacle = platform::Register<Obstacle>("DrawShoe.Obstacle");
static auto registerCamera = platform::Register<GameCamera>("DrawShoe.GameCamera");
static auto registerPencil = platform::Register<Pencil>("DrawShoe.Pencil");

}  // namespace DrawShoe
