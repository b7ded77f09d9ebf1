/*
 * Runs a maze game in which a car slides in straight lines and paints the cells it crosses.
 * LoadData turns a parsed level text into the grid (markers, fillBlocks and the count of cells to
 * paint); the grid carries a wall border, so text coordinates are shifted by one. A swipe or
 * AutoPlay calls Slide, which measures the run to the next wall, and UpdateGame then moves the car
 * through UpdateSlide until it settles in IDLE or, once enough cells are painted, in END. END
 * starts a camera shot, and its completion calls SetWin.
 */
#include "games/amaze/Amaze.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "minigame/CharacterState.h"
#include "minigame/GroundPoint.h"
#include "minigame/WinCameraShot.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/physics3d/Collider.h"
#include "platform/util/Random.h"
#include "shop/models/ShopCharacter.h"
#include "shop/models/ShopModelLoader.h"
#include "ui/sound/HapticFeedback.h"
#include "ui/sound/SoundSystem.h"

namespace Amaze {

namespace {

using platform::Quaternion;
using platform::Vector3;

// Accepts a token only as a whole: "12x" stops at the x and is refused. The limits of one million
// keep the cast to int in range, and out is untouched on failure.
bool ParseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < -1000000 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

bool ParseFloat(const std::string& s, float& out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  // strtof also accepts "inf" and "nan", which isfinite turns away.
  if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

Quaternion Yaw(int dir) { return Quaternion::Euler(0, static_cast<float>(dir) * 90.0f, 0); }

}  // namespace

// ------------------------------------------------------------------ level text

bool LevelText::IsWall(int cx, int cy) const {
  if (cx <= 0 || cy <= 0 || cx >= W() - 1 || cy >= H() - 1) return true;
  // Rows are stored top first while cy grows upwards: with H() 7, cy 5 reads row 0 and cy 1 reads
  // row 4. Characters other than '1' are open.
  return rows[static_cast<size_t>(H() - 2 - cy)][static_cast<size_t>(cx - 1)] == '1';
}

// Reads whitespace-separated tokens in order: width, height, field of view, corner objects, start
// cell and direction, rows. Line breaks carry no meaning. out is replaced on success alone. The
// shared Game::tokens is scratch space, emptied on both outcomes, so two parses must not overlap.
bool ParseLevelText(const std::string& text, LevelText& out, std::string& error) {
  std::vector<std::string>& tokens = Game::tokens;
  tokens.clear();
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    for (std::string word; words >> word;) tokens.push_back(word);
  }
  LevelText t;
  size_t pos = 0;
  auto fail = [&](const std::string& message) {
    tokens.clear();
    error = message;
    return false;
  };
  auto nextInt = [&](const char* what, int& v) {
    if (pos >= tokens.size()) return fail(std::string("the text ends before the ") + what);
    if (!ParseInt(tokens[pos], v)) return fail(std::string("the ") + what + " \"" + tokens[pos] + "\" is not a whole number");
    ++pos;
    return true;
  };
  if (!nextInt("width", t.w) || !nextInt("height", t.h)) return false;
  if (t.w < 1 || t.h < 1 || t.w > kMaxInnerSide || t.h > kMaxInnerSide)
    return fail("the size " + std::to_string(t.w) + "x" + std::to_string(t.h) + " is outside 1.." +
                std::to_string(kMaxInnerSide));
  if (pos >= tokens.size()) return fail("the text ends before the field of view");
  if (!ParseFloat(tokens[pos], t.fieldOfView) || t.fieldOfView <= 0 || t.fieldOfView >= 180)
    return fail("the field of view \"" + tokens[pos] + "\" is not a number between 0 and 180");
  ++pos;
  int n = 0;
  if (!nextInt("corner object count", n)) return false;
  if (n < 0 || n > 4 * kMaxInnerSide) return fail("the corner object count " + std::to_string(n) + " is out of range");
  for (int i = 0; i < n; ++i) {
    int id = 0;
    if (!nextInt("corner id", id)) return false;
    if (pos >= tokens.size()) return fail("the text ends before the template name of corner object " + std::to_string(i));
    t.corners.emplace_back(id, tokens[pos++]);
  }
  if (!nextInt("start column", t.startX) || !nextInt("start row", t.startY) || !nextInt("start direction", t.startDir))
    return false;
  if (t.startX < 0 || t.startX >= t.w || t.startY < 0 || t.startY >= t.h)
    return fail("the start cell (" + std::to_string(t.startX) + ", " + std::to_string(t.startY) + ") is outside the " +
                std::to_string(t.w) + "x" + std::to_string(t.h) + " maze");
  if (t.startDir < 0 || t.startDir > 3) return fail("the start direction " + std::to_string(t.startDir) + " is not 0 to 3");
  for (int r = 0; r < t.h; ++r) {
    if (pos >= tokens.size())
      return fail("the text holds " + std::to_string(r) + " rows, " + std::to_string(t.h) + " expected");
    const std::string& row = tokens[pos++];
    // Longer rows are cut to the width; a shorter one is refused because IsWall indexes by width.
    if (static_cast<int>(row.size()) < t.w)
      return fail("row " + std::to_string(r) + " \"" + row + "\" is shorter than the width " + std::to_string(t.w));
    t.rows.push_back(row.substr(0, static_cast<size_t>(t.w)));
  }
  // Has to wait for the rows. The added 1 steps over the border, so start (0, 0) is cell (1, 1),
  // the first character of the last row.
  if (t.IsWall(t.startX + 1, t.startY + 1)) return fail("the start cell is a wall");
  tokens.clear();
  out = std::move(t);
  return true;
}

// ------------------------------------------------------------------ Game

const int Game::dx[4] = {0, 1, 0, -1};
// Together with dx: 0 is +y, 1 is +x, 2 is -y, 3 is -x, with y lying along world z. The order
// matches the quarter turns of Yaw, and AutoPlay relies on d + 2 being the opposite way.
const int Game::dy[4] = {1, 0, -1, 0};
std::vector<std::string> Game::tokens;

void Game::Fields(platform::FieldVisitor& v) {
  ::BaseGame::Game<Game, GameItem>::Fields(v);
  v("data", data)("slideSpeed", slideSpeed)("blockPrefab", blockPrefab)("floorBlockPrefab", floorBlockPrefab)(
      "blockRoot", blockRoot)("objectRoot", objectRoot)("fillBlockPrefab", fillBlockPrefab)("starPrefab", starPrefab)(
      "carNames", carNames)("colors", colors)("car", car)("gameCamera", gameCamera)("itemRoot", itemRoot)(
      "isAutoPlay", isAutoPlay);
}

void Game::Awake() {
  ::BaseGame::Game<Game, GameItem>::Awake();
  SetPrefabPath("Prefabs/Amaze");
}

platform::Routine Game::FirstRun() {
  runState = RunState::IDLE;
  co_await platform::NextFrame{};
  if (gameCamera) originalCamPosition = gameCamera->transform()->position();
  if (data) LoadData(data.get());
  state = State::IDLE;
  isDragging = false;
  newFill = false;
  curFillBlock = nullptr;
}

platform::Transform* Game::Parent(platform::Transform* root) const { return root ? root : transform(); }

bool Game::LoadData(platform::TextAsset* text) {
  if (!text) return false;
  LevelText level;
  std::string error;
  // Parsing finishes before the grid changes, so a refused text leaves the current one as it was.
  if (!ParseLevelText(text->text, level, error)) {
    platform::Log::Error("Maze level text \"" + text->name + "\" refused: " + error + "; the level is not built", this);
    return false;
  }
  width = level.W();
  height = level.H();
  if (gameCamera) gameCamera->fieldOfView = level.fieldOfView;
  for (const auto& [id, name] : level.corners)
    SpawnGameObject(name, GetCornerPosition(id), Quaternion::identity(), Parent(objectRoot.get()));
  fillColor = GetRandomColor();
  markers.assign(static_cast<size_t>(width * height), false);
  fillBlocks.assign(static_cast<size_t>(width * height), nullptr);
  // Starts at the full cell count and drops by one per wall in MarkObstacle: a 5 by 5 grid starts
  // at 25, its border takes 16, and two inner walls leave 7. It must be set, with markers cleared,
  // before the first SpawnBlock.
  totalFillBlocks = width * height;
  x = level.startX + 1;
  y = level.startY + 1;
  if (car) car->SetGridPosition(x, y, level.startDir);
  // The start cell counts as painted from the beginning, which is why numFillBlocks starts at 1.
  fillBlocks[Index(x, y)] = SpawnFillBlock(x, y, level.startDir);
  numFillBlocks = 1;
  for (int c = 0; c < width; ++c) {
    SpawnBlock(c, 0);
    SpawnBlock(c, height - 1);
  }
  for (int r = 1; r <= height - 2; ++r) {
    SpawnBlock(0, r);
    SpawnBlock(width - 1, r);
  }
  for (int cy = height - 2; cy >= 1; --cy) {
    for (int cx = 1; cx <= width - 2; ++cx) {
      if (level.IsWall(cx, cy)) {
        SpawnBlock(cx, cy);
      } else {
        SpawnFloorBlock(cx, cy);
        SpawnStarBlock(cx, cy);
      }
    }
  }
  return true;
}

void Game::BeginGame(bool isRefresh) {
  ::BaseGame::Game<Game, GameItem>::BeginGame(isRefresh);
  state = State::IDLE;
  isDragging = false;
  newFill = false;
  curFillBlock = nullptr;
  if (gameCamera) {
    cameraTransform = gameCamera->transform();
    defaultCamPos = cameraTransform->position();
  }
  isTriggerWinCamera = false;
}

FillBlock* Game::FillAt(int cx, int cy) const { return Inside(cx, cy) ? fillBlocks[Index(cx, cy)].get() : nullptr; }

// The cell is marked as a wall even without a prefab, so play does not depend on the visible
// block.
void Game::SpawnBlock(int cx, int cy) {
  if (blockPrefab) platform::Instantiate(blockPrefab.get(), CellCentre(cx, cy), Quaternion::identity(), Parent(blockRoot.get()));
  MarkObstacle(cx, cy);
}

void Game::MarkObstacle(int cx, int cy) {
  if (!Inside(cx, cy)) return;
  // A cell marked twice is counted once, which keeps totalFillBlocks right.
  if (!markers[Index(cx, cy)]) totalFillBlocks -= 1;
  markers[Index(cx, cy)] = true;
}

void Game::SpawnFloorBlock(int cx, int cy) {
  if (floorBlockPrefab)
    platform::Instantiate(floorBlockPrefab.get(), CellCentre(cx, cy), Quaternion::identity(), Parent(blockRoot.get()));
}

void Game::SpawnStarBlock(int cx, int cy) {
  if (!starPrefab) return;
  platform::GameObject* go =
      platform::Instantiate(starPrefab.get(), CellCentre(cx, cy), Quaternion::identity(), Parent(blockRoot.get()));
  if (!go) return;
  if (Sphere* s = go->GetComponent<Sphere>()) AddObject(s);
}

FillBlock* Game::SpawnFillBlock(int cx, int cy, int dir) {
  if (!fillBlockPrefab) return nullptr;
  platform::GameObject* go = platform::Instantiate(fillBlockPrefab.get(), Parent(blockRoot.get()));
  if (!go) return nullptr;
  FillBlock* block = go->GetComponent<FillBlock>();
  if (!block) {
    platform::Log::Error("Maze: the paint tile template has no FillBlock", go);
    return nullptr;
  }
  // The material, and the transform used by the next two calls, are set in FillBlock::Awake, so
  // Awake has to run during Instantiate.
  if (block->material) block->material->SetColor(fillColor);
  block->SetPosition(cx, cy);
  block->SetDirection(dir);
  return block;
}

Vector3 Game::GetCornerPosition(int id) const {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Corners run clockwise from the origin as seen from above; ids other than 0, 1 and 2 land on
  // the last one.
  switch (id) {
    case 0: return {0, 0, 0};
    case 1: return {0, 0, h};
    case 2: return {w, 0, h};
    default: return {w, 0, 0};
  }
}

platform::Color Game::GetRandomColor() {
  if (colors.empty()) return platform::Color::white();
  int pick = 0;
  if (platform::Engine* e = platform::Engine::Current()) pick = e->random().Range(0, static_cast<int>(colors.size()));
  return colors[static_cast<size_t>(std::clamp(pick, 0, static_cast<int>(colors.size()) - 1))];
}

Vector3 Game::GetGroundPosition(platform::Vector2 screenPos) const {
  return ::BaseGame::GroundPointUnder(gameCamera.get(), screenPos);
}

void Game::OnPointerDown(platform::BaseEventData* e) {
  auto* p = dynamic_cast<platform::PointerEventData*>(e);
  if (!p || p->pointerId > 0) return;
  isDragging = true;
  startDragPosition = GetGroundPosition(p->position);
}

void Game::OnPointerUp(platform::BaseEventData* e) {
  auto* p = dynamic_cast<platform::PointerEventData*>(e);
  if (!p || p->pointerId > 0) return;
  isDragging = false;
}

void Game::OnDrag(platform::BaseEventData* e) {
  auto* p = dynamic_cast<platform::PointerEventData*>(e);
  if (!p || p->pointerId > 0 || !isDragging || state != State::IDLE) return;
  const Vector3 here = GetGroundPosition(p->position);
  const float ax = here.x - startDragPosition.x, az = here.z - startDragPosition.z;
  // Measured on the ground in world units, not in pixels. The start point stays where it was after
  // a slide, so a held drag can start another once the state is IDLE again.
  if (std::max(std::abs(ax), std::abs(az)) < SWIPE_LIMIT) return;
  int dir;
  // The longer axis decides: 0.5 along x and -0.9 along z gives 2. A tie goes to z.
  if (std::abs(ax) > std::abs(az))
    dir = ax > 0 ? 1 : 3;
  else
    dir = az > 0 ? 0 : 2;
  Slide(dir);
}

void Game::Slide(int dir) {
  if (!IsBuilt() || !car || dir < 0 || dir > 3) return;
  slideBlock = 0;
  slideBlockProgress = 0;
  slideDir = dir;
  // Counts the open cells ahead; the wall border ends the loop. The count may stay 0, in which
  // case UpdateSlide finishes the slide on its next call.
  slideDistance = 0;
  while (!IsWall(x + dx[dir] * (slideDistance + 1), y + dy[dir] * (slideDistance + 1))) ++slideDistance;
  SetState(State::SLIDE);
}

void Game::SetState(State newState) {
  // Entry actions run once per change, so setting END again does not restart the win.
  if (newState == state) return;
  if (state == State::SLIDE && car) car->TriggerIdle();
  state = newState;
  switch (state) {
    case State::END:
      if (!car) {
        SetWin();
      } else {
        platform::Transform* t = car->transform();
        CheckTarget(t->position() + t->forward() * 5.0f);
        car->TriggerWin();
      }
      break;
    case State::SLIDE:
      curFillBlock = nullptr;
      newFill = true;
      if (car) {
        car->TriggerWalk();
        // Sets the goal alone; Car::UpdateGame turns towards it over time.
        car->targetAngle = static_cast<float>(slideDir) * 90.0f;
      }
      break;
    case State::IDLE:
      break;
  }
}

void Game::CheckTarget(Vector3 winPos) {
  if (isTriggerWinCamera) return;
  isTriggerWinCamera = true;
  ticker = 0;
  camDestPos = winPos + camOffset;
}

void Game::AutoPlay() {
  if (state != State::IDLE || !IsBuilt() || !car) return;
  int pick = 0;
  if (platform::Engine* e = platform::Engine::Current()) pick = e->random().Range(0, 2);
  // Turns a quarter right or left of the last slide: from 0 that is 1 or 3. If that side is a
  // wall, the opposite is taken. If both are, the slide has length 0 but still changes slideDir,
  // so the next call tries the other axis.
  int d = (slideDir + (pick == 0 ? 1 : 3)) % 4;
  if (IsWall(x + dx[d], y + dy[d])) d = (d + 2) % 4;
  Slide(d);
}

void Game::UpdateGame(float dt) {
  ::BaseGame::Game<Game, GameItem>::UpdateGame(dt);
  if (state == State::SLIDE) UpdateSlide(dt);
  UpdateWinCamera(dt);
  // Runs after the slide step, so a move that has just won is not followed by another.
  if (state != State::END && isAutoPlay) AutoPlay();
}

void Game::UpdateSlide(float dt) {
  const int sx = dx[slideDir], sy = dy[slideDir];
  // Works cell by cell, so a long frame can cross several. With speed 10 and dt 0.25, progress 2.5
  // completes one cell and leaves 0.15 s, then 1.5 completes a second and leaves 0.05 s, and the
  // car ends 2.5 cells along.
  while (slideBlock < slideDistance) {
    if (newFill) {
      newFill = false;
      const int cx = x + (slideBlock + 1) * sx, cy = y + (slideBlock + 1) * sy;
      // A cell that already holds a tile gets no second one and is not counted again.
      if (Inside(cx, cy) && !fillBlocks[Index(cx, cy)]) {
        FillBlock* block = SpawnFillBlock(cx, cy, slideDir);
        fillBlocks[Index(cx, cy)] = block;
        curFillBlock = block;
        numFillBlocks += 1;
      } else {
        curFillBlock = nullptr;
      }
    }
    slideBlockProgress += dt * slideSpeed;
    if (slideBlockProgress < 1) break;
    slideBlock += 1;
    newFill = true;
    const float left = (slideBlockProgress - 1) / slideSpeed;
    slideBlockProgress = 0;
    // The car may leave a cell between two partial updates, so the tile behind it is filled up
    // completely here.
    if (FillBlock* b = curFillBlock.get()) b->SetFillProgress(1);
    curFillBlock = nullptr;
    dt = left;
  }
  if (car) {
    const float along = static_cast<float>(slideBlock) + slideBlockProgress;
    car->transform()->SetLocalPosition(CellCentre(x, y) + Vector3(static_cast<float>(sx), 0, static_cast<float>(sy)) * along);
  }
  if (slideBlock >= slideDistance) {
    // x and y keep the starting cell during the slide, since the positions above are counted from
    // it.
    x += slideDistance * sx;
    y += slideDistance * sy;
    SetState(numFillBlocks >= totalFillBlocks ? State::END : State::IDLE);
  } else if (FillBlock* b = curFillBlock.get()) {
    b->SetFillProgress(slideBlockProgress);
  }
}

void Game::UpdateWinCamera(float dt) {
  if (!isTriggerWinCamera || ticker >= WIN_TIMER) return;
  platform::Transform* cam = cameraTransform.get();
  const float q = ::BaseGame::StepWinCameraShot({cam, defaultCamPos, camDestPos}, ticker, dt);
  if (cam && car) cam->LookAt(car->transform());
  if (q >= 1) SetWin();
}

// ------------------------------------------------------------------ Character

void Character::Fields(platform::FieldVisitor& v) {
  GameItem::Fields(v);
  v("animator", animator)("emojiHandler", emojiHandler);
}

void Character::SetState(STATE next) { ::BaseGame::EnterState(*this, next, animator.get(), emojiHandler.get()); }

// ------------------------------------------------------------------ Car

void Car::Fields(platform::FieldVisitor& v) {
  Character::Fields(v);
  v("rotateSpeed", rotateSpeed)("display", display)("starHit", starHit);
}

void Car::Awake() { cachedTransform = transform(); }

void Car::BeginGame() {
  Character::BeginGame();
  // The flag is set after a successful Instantiate, so a failed load is tried again at the next
  // BeginGame, while a loaded model is kept across rounds.
  if (modelLoaded_) return;
  // An empty or broken "guy" choice falls back to the category's start item (logged by the loader).
  ShopModels::LoadedModel loaded = ShopModels::LoadActiveModel("guy");
  if (!loaded) return;
  platform::GameObject* model = platform::Instantiate(loaded.prefab, display ? display.get() : transform());
  if (!model) return;
  modelLoaded_ = true;
  if (ShopCharacter* shop = model->GetComponent<ShopCharacter>()) {
    animator = shop->animator.get();
    shop->SetEnabled(false);
  } else {
    platform::Log::Error("Shop model " + loaded.item->name + " has no ShopCharacter at its root", model);
    animator = model->GetComponentInChildren<platform::Animator>(true);
  }
}

void Car::UpdateGame(float dt) {
  angle = platform::Mathf::MoveTowardsAngle(angle, targetAngle, rotateSpeed * dt);
  if (platform::Transform* t = cachedTransform.get()) t->SetLocalRotation(Quaternion::Euler(0, angle, 0));
}

void Car::SetGridPosition(int cx, int cy, int dir) {
  // Falls back to transform() for a call that comes before Awake has filled the cache.
  platform::Transform* t = cachedTransform ? cachedTransform.get() : transform();
  t->SetLocalPosition(Game::CellCentre(cx, cy));
  // Both angles are set so that UpdateGame has no turn left to make.
  angle = targetAngle = static_cast<float>(dir) * 90.0f;
  t->SetLocalRotation(Yaw(dir));
}

void Car::PickUpStar() {
  LumaFox::HapticFeedback::Generate(LumaFox::UIFeedbackType::ImpactLight);
  if (auto* sounds = LumaFox::SoundSystem::Instance()) sounds->PlaySFX(LumaFox::ExSoundIDs::SFX_PICKUP);
  if (platform::ParticleSystem* fx = starHit.get()) fx->Play();
}

// ------------------------------------------------------------------ FillBlock

void FillBlock::Fields(platform::FieldVisitor& v) {
  MonoBehaviour::Fields(v);
  v("fillDisplay", fillDisplay)("fillRenderer", fillRenderer);
}

void FillBlock::Awake() {
  cachedTransform = transform();
  if (fillRenderer) material = fillRenderer->material();
}

void FillBlock::SetPosition(int cx, int cy) { cachedTransform->SetLocalPosition(Game::CellCentre(cx, cy)); }

void FillBlock::SetDirection(int d) { cachedTransform->SetLocalRotation(Yaw(d)); }

void FillBlock::SetFillProgress(float v) {
  platform::Transform* f = fillDisplay.get();
  if (!f) return;
  Vector3 s = f->localScale();
  s.z = v;
  f->SetLocalScale(s);
  Vector3 p = f->localPosition();
  // Moves the centre so that the back edge stays at -0.5, for a display one unit long: v 0.5 gives
  // scale 0.5 and centre -0.25, covering -0.5 to 0. As the tile is turned to the slide direction,
  // the paint grows the way the car travels.
  p.z = v * 0.5f - 0.5f;
  f->SetLocalPosition(p);
}

void FillBlock::SetColor(platform::Color c) {
  if (material) material->SetColor(c);
}

// ------------------------------------------------------------------ BlockItem

void BlockItem::OnTriggerEnter(platform::Collider* other) {
  if (hasEnded || !other || !other->gameObject()->CompareTag("Player")) return;
  // Blocks a second trigger that arrives before the object is gone.
  hasEnded = true;
  platform::Destroy(gameObject());
}

// ------------------------------------------------------------------ Sphere

void Sphere::BeginGame() {
  GameItem::BeginGame();
  if (game) character = game->car;
}

void Sphere::UpdateGame(float dt) {
  // The car may not have been set yet in BeginGame, so the lookup is repeated until there is one.
  if (!character && game) character = game->car;
  Car* c = character.get();
  if (!c) return;
  const Vector3 to = c->transform()->position() - transform()->position();
  const float d = to.magnitude();
  // Three zones: below MIN_DISTANCE the star is collected and removed, below MAX_DISTANCE it flies
  // to the car, and farther out it rests.
  if (d < MIN_DISTANCE) {
    c->PickUpStar();
    Delete();
  } else if (d < MAX_DISTANCE) {
    transform()->SetPosition(Vector3::MoveTowards(transform()->position(), c->transform()->position(), speed * dt));
  }
}

// These variables exist for their initialisers, which register the classes by name during static
// initialisation.
static auto registerGame = platform::Register<Game>("Amaze.Game").Method("OnAutoPlayClicked", &Game::OnAutoPlayClicked);
static auto registerCar = platform::Register<Car>("Amaze.Car");
static auto registerFillBlock = platform::Register<FillBlock>("Amaze.FillBlock");
static auto registerBlockItem = platform::Register<BlockItem>("Amaze.BlockItem");
static auto registerSphere = platform::Register<Sphere>("Amaze.Sphere");

}  // namespace Amaze
