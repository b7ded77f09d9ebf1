// The laser game on its first level: mirror taps turn a quarter turn each,
// the beam reaching the girl makes both cheer and swings the camera to the
// pair before the win, taps after the win change nothing, and the hero wears
// a character even when the saved one is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/GameApplication.h"
#include "foundation/OfflineData.h"
#include "games/reflection/Game.h"
#include "games/reflection/LaserBeam.h"
#include "games/reflection/MirrorPin.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Transform.h"
#include "platform/events/EventData.h"
#include "platform/render/Camera.h"
#include "support/TestEngine.h"

using platform::Vector3;
using ReflectionGame::Character;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Level {
  testing_support::TestEngine t;
  ReflectionGame::Game* game = nullptr;
  ReflectionGame::MirrorPin* mirror = nullptr;
  // The saved guy has to be stored before the shop is set up and the scene is loaded, so that both
  // run with it in place. The searches at the end can leave game or mirror null, which is why the
  // tests assert them before use.
  explicit Level(const char* activeGuy = nullptr) {
    if (activeGuy) LumaFox::OfflineData::SetString("shop_active_guy", activeGuy);
    GameApplication::Instance()->InitShop();
    t->scenes().LoadNow("Reflection_1", platform::LoadSceneMode::Single);
    t.Step(1, kFrame);
    game = platform::FindObjectOfType<ReflectionGame::Game>(true);
    if (game) game->BeginGame(false);
    mirror = platform::FindObjectOfType<ReflectionGame::MirrorPin>(true);
  }
  // Calls the mirror's handler directly, without running a frame. The turn shows in Yaw() at once,
  // but the game does not react to the new mirror angle until the caller steps the engine.
  void Tap(int pointerId = -1) {
    platform::PointerEventData press;
    press.pointerId = pointerId;
    press.pointerPressRaycast.gameObject = mirror->gameObject();
    mirror->OnPointerDown(&press);
  }
  float Yaw() const { return mirror->transform()->eulerAngles().y; }
};

// The shorter way round between two angles in degrees, so that equal directions written
// differently compare as equal: 350 and 10 differ by 340, which gives 20, and 330 against -30
// differ by 360, which gives 0.
float AngleGap(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return std::min(d, 360.0f - d);
}

}  // namespace

TEST(ReflectionGame, EachTapTurnsTheMirrorAQuarterTurn) {
  struct Case {
    int taps;
    int pointerId;
    float turned;  // degrees from the start
  };
  // Four taps come back to the start, and pointer 1, a second finger, turns nothing however often
  // it taps. The sum of start and turn may pass 360, which AngleGap folds back.
  const Case cases[] = {{1, -1, 90}, {2, -1, 180}, {3, 0, 270}, {4, -1, 0}, {2, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.taps) + " taps by pointer " + std::to_string(c.pointerId));
    Level l;
    ASSERT_TRUE(l.game && l.mirror);
    const float start = l.Yaw();
    for (int i = 0; i < c.taps; ++i) l.Tap(c.pointerId);  // no frame between: the beam cannot win
    EXPECT_LT(AngleGap(l.Yaw(), start + c.turned), 1e-3f);
    EXPECT_NEAR(l.mirror->transform()->eulerAngles().x, 0.0f, 1e-3f) << "about the vertical axis only";
  }
}

TEST(ReflectionGame, TheBeamOnTheGirlWinsAfterTheCameraSwing) {
  Level l;
  ASSERT_TRUE(l.game && l.mirror);
  ReflectionGame::Player* hero = l.game->player.get();
  ReflectionGame::Enemy* girl = l.game->enemy.get();
  ASSERT_TRUE(hero && girl && l.game->laserBeam);
  EXPECT_EQ(l.game->maxTarget, 1) << "the level counts its one girl";
  // Half a second of frames with the mirror untouched shows that the win further down comes from
  // the tap and not from the way the level is laid out.
  l.t.Step(30, kFrame);
  EXPECT_EQ(girl->GetState(), Character::STATE::NONE) << "the level does not start won";
  EXPECT_FALSE(l.game->HasEnd());

  l.Tap();
  l.t.Step(1, kFrame);
  EXPECT_EQ(girl->GetState(), Character::STATE::WIN);
  EXPECT_EQ(hero->GetState(), Character::STATE::WIN);
  ASSERT_TRUE(l.game->isTriggerWinCamera);
  EXPECT_FALSE(l.game->HasEnd()) << "the swing runs first";
  // The camera aims at the middle between the laser and the girl, not the hero, and stands 7 units
  // back along z: with the laser at z = 0 and the girl at z = 4, the middle is 2 and the camera's
  // goal -5.
  const Vector3 mid = (l.game->laserBeam->transform()->position() + girl->transform()->position()) * 0.5f;
  EXPECT_NEAR(l.game->camDest.x, mid.x, 1e-4f);
  EXPECT_NEAR(l.game->camDest.z, mid.z - 7.0f, 1e-4f);

  // A tap after the arrival neither turns the mirror nor counts again.
  const float yaw = l.Yaw();
  l.Tap();
  EXPECT_LT(AngleGap(l.Yaw(), yaw), 1e-3f);

  // Forty frames are about 0.67 seconds, enough for the swing to end and the win to follow. The
  // rig is compared with camDest only now, because right after the tap it is still on its way.
  l.t.Step(40, kFrame);
  EXPECT_TRUE(l.game->HasWon());
  const platform::Transform* rig = l.game->cameraTransform.get();
  EXPECT_NEAR(rig->position().x, l.game->camDest.x, 1e-3f);
  EXPECT_NEAR(rig->position().z, l.game->camDest.z, 1e-3f);
  EXPECT_LT(AngleGap(rig->localEulerAngles().x, -30.0f), 1e-2f);
  EXPECT_NEAR(l.game->mainCamera[0]->fieldOfView, ReflectionGame::Game::WinFoV, 1e-3f);
  EXPECT_LT(AngleGap(girl->display->localEulerAngles().y, 180.0f), 1e-3f) << "facing the camera";
  EXPECT_LT(AngleGap(hero->display->localEulerAngles().y, 180.0f), 1e-3f);
}

TEST(ReflectionGame, TheHeroWearsACharacterWhateverWasSaved) {
  struct Case {
    const char* saved;
  };
  // The null case skips SetString, so nothing is stored at all; the other two store their text
  // before the shop is set up. Each case builds a new Level, so no hero is carried over from the
  // one before.
  for (const Case& c : {Case{nullptr}, Case{""}, Case{"no_such_guy"}}) {
    SCOPED_TRACE(c.saved ? std::string("saved \"") + c.saved + "\"" : std::string("nothing saved"));
    Level l(c.saved);
    ASSERT_TRUE(l.game);
    ReflectionGame::Player* hero = l.game->player.get();
    ASSERT_TRUE(hero && hero->display);
    EXPECT_TRUE(hero->animator) << "the hero has a model with its animator";
    // Exactly one child: a second model added beside the first would pass the animator check above
    // but fail here.
    EXPECT_EQ(hero->display->childCount(), 1);
    ReflectionGame::Enemy* girl = l.game->enemy.get();
    ASSERT_TRUE(girl);
    EXPECT_TRUE(girl->animator);
  }
}

TEST(ReflectionGame, DragsOffTheMirrorsMoveNothing) {
  Level l;
  ASSERT_TRUE(l.game && l.mirror);
  ReflectionGame::Player* hero = l.game->player.get();
  const Vector3 start = hero->GetPosition();
  const float yaw = l.Yaw();
  platform::PointerEventData e;
  e.pointerId = -1;
  e.position = {270, 300};
  e.pointerCurrentRaycast.gameObject = l.game->gameObject();  // over the level, not the UI
  l.game->OnPointerDown(&e);
  EXPECT_TRUE(l.game->isDragging);
  for (int i = 0; i < 30; ++i) {
    // The pointer moves 8 units a frame, from x = 270 to 510 over the loop. The step after each
    // OnDrag gives the game a frame in which to act on the drag, so a hero able to walk would have
    // left his place by the end.
    e.position.x += 8;
    l.game->OnDrag(&e);
    l.t.Step(1, kFrame);
  }
  EXPECT_GT(hero->dragVelocity.magnitude(), 0.0f) << "the drag speed builds up as for the seeker";
  l.game->OnPointerUp(&e);
  EXPECT_FALSE(l.game->isDragging);
  // The frames after the release would let any speed left over from the drag carry the hero away,
  // so the distance is measured only after them.
  l.t.Step(10, kFrame);
  EXPECT_NEAR((hero->GetPosition() - start).magnitude(), 0.0f, 1e-5f) << "the hero never walks";
  EXPECT_LT(AngleGap(l.Yaw(), yaw), 1e-3f);
  EXPECT_FALSE(l.game->HasEnd());
}
