/*
 * Spawns one character when the game begins. BeginGame draws an id from the game, clamps it to a
 * template, instantiates that under its own transform, finds the character in it, sets its speed
 * and adds it to the game. Faulty level data is logged and ends the spawn without stopping the
 * level.
 */
#include "games/pullthepin/badboys/BadBoySpawner.h"

#include <algorithm>

#include "foundation/Logger.h"
#include "games/pullthepin/core/Game.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"

namespace PullThePinGame {

void BadBoySpawner::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("badBoyPref", badBoyPref)("speed", speed);
}

void BadBoySpawner::BeginGame() {
  GameItem::BeginGame();
  Game* g = game.get();
  // Drawn even when this spawner cannot use it, so the level's other
  // spawners keep the variants they would have had.
  const int id = g ? g->GetRandomBadBoyID() : 0;
  const platform::Scene* scene = gameObject()->scene();
  const std::string where = "\"" + gameObject()->name + "\" in level \"" + (scene ? scene->name : std::string()) + "\"";
  if (badBoyPref.empty()) {
    LumaFox::Logger::Error("Level data is faulty: the bad-boy spawner " + where + " has no templates", LumaFox::Logger::TAG, this);
    return;
  }
  // With 3 templates, id 5 gives index 2. The empty list must be ruled out first, since the upper
  // bound would be -1, below the lower one.
  const int index = std::clamp(id, 0, static_cast<int>(badBoyPref.size()) - 1);
  platform::Prefab* prefab = badBoyPref[index].get();
  if (!prefab) {
    LumaFox::Logger::Error("Level data is faulty: template " + std::to_string(index) + " of the bad-boy spawner " +
                               where + " is missing",
                           LumaFox::Logger::TAG, this);
    return;
  }
  platform::GameObject* go = platform::Instantiate(prefab, transform());
  // The character may sit on the template's root or on an object below it; the root wins.
  Character* c = go ? go->GetComponent<Character>() : nullptr;
  if (go && !c) c = go->GetComponentInChildren<Character>(true);
  // Stored before the null check, so badBoy is null when no character was found.
  badBoy = c;
  if (!c) {
    LumaFox::Logger::Error("Level data is faulty: template " + std::to_string(index) + " of the bad-boy spawner " +
                               where + " has no character",
                           LumaFox::Logger::TAG, this);
    return;
  }
  // Set before the game is given the character, so it joins with this spawner's speed.
  c->speed = speed;
  if (g) g->AddObject(c);
}

static auto reg = platform::Register<BadBoySpawner>("PullThePinGame.BadBoySpawner");

}  // namespace PullThePinGame
