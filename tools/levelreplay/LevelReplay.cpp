#include "LevelReplay.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <unistd.h>

#include "app/GameApplication.h"
#include "minigame/BaseGame.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderSystem.h"

namespace levelreplay {

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;

bool ToFloat(const std::string& s, float& out) {
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  return !s.empty() && end && *end == '\0';
}

bool ToLong(const std::string& s, long& out) {
  char* end = nullptr;
  out = std::strtol(s.c_str(), &end, 10);
  return !s.empty() && end && *end == '\0';
}

// The world point of an action's target, now.
bool Resolve(const std::string& target, float fallbackX, float fallbackY, platform::Vector2& out) {
  if (target.empty()) {
    out = {fallbackX, fallbackY};
    return true;
  }
  platform::GameObject* obj = platform::GameObject::Find(target);
  if (!obj) return false;
  platform::Vector3 p = obj->transform()->position();
  out = {p.x, p.y};
  return true;
}

platform::Vector2 ToScreen(platform::Vector2 world) {
  platform::Camera* cam = platform::Camera::main();
  if (!cam) return world;
  platform::Vector3 s = cam->WorldToScreenPoint({world.x, world.y, 0});
  return {s.x, s.y};
}

struct Timeline {
  // frame -> samples in world space, turned into screen points when injected
  std::multimap<long, std::pair<platform::PointerSample::Kind, platform::Vector2>> samples;
};

}  // namespace

const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::Won: return "won";
    case Outcome::Lost: return "lost";
    case Outcome::Timeout: return "timeout";
  }
  return "timeout";
}

bool ParseScript(const std::string& text, Script& out, std::string& error) {
  out = Script{};
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream ls(raw);
    std::vector<std::string> words;
    for (std::string w; ls >> w;) words.push_back(w);
    if (words.empty()) continue;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    if (words[0] == "expect") {
      if (words.size() != 2) return fail("expect needs won or lost");
      if (words[1] == "won") out.expect = Outcome::Won;
      else if (words[1] == "lost") out.expect = Outcome::Lost;
      else return fail("expect needs won or lost");
      continue;
    }
    if (words[0] == "limit") {
      float s = 0;
      if (words.size() != 2 || !ToFloat(words[1], s) || s <= 0) return fail("limit needs a positive number of seconds");
      out.limitSeconds = s;
      continue;
    }
    if (words[0].size() < 2 || words[0][0] != '@') return fail("an action starts with @FRAME");
    Action a;
    a.line = lineNo;
    if (!ToLong(words[0].substr(1), a.frame) || a.frame < 0) return fail("bad frame number " + words[0]);
    if (words.size() < 3) return fail("an action needs a kind and a target");
    const std::string& kind = words[1];
    // A target is either a name (which may contain spaces, so everything up to
    // the numbers) or two numbers.
    size_t pos = 2;
    auto takeTarget = [&](size_t trailingNumbers) -> bool {
      float x = 0, y = 0;
      if (words.size() >= pos + 2 + trailingNumbers && ToFloat(words[pos], x) && ToFloat(words[pos + 1], y)) {
        a.x = x;
        a.y = y;
        pos += 2;
        return true;
      }
      // a name: all words but the trailing numbers
      size_t end = words.size();
      size_t numbers = 0;
      while (end > pos && numbers < trailingNumbers) {
        float f;
        if (!ToFloat(words[end - 1], f)) break;
        --end;
        ++numbers;
      }
      if (end <= pos) return false;
      for (size_t i = pos; i < end; ++i) a.target += (i > pos ? " " : "") + words[i];
      pos = end;
      return true;
    };
    auto rest = [&]() {
      std::vector<float> v;
      for (size_t i = pos; i < words.size(); ++i) {
        float f;
        if (!ToFloat(words[i], f)) return std::vector<float>{NAN};
        v.push_back(f);
      }
      return v;
    };
    if (kind == "tap") {
      a.kind = Action::Kind::Tap;
      if (!takeTarget(0) || pos != words.size()) return fail("tap needs an object or a point");
    } else if (kind == "drag") {
      a.kind = Action::Kind::Drag;
      if (!takeTarget(3)) return fail("drag needs an object or a point");
      auto v = rest();
      if ((v.size() != 2 && v.size() != 3) || std::isnan(v[0])) return fail("drag needs DX DY [FRAMES]");
      a.dx = v[0];
      a.dy = v[1];
      if (v.size() == 3) a.frames = static_cast<int>(v[2]);
    } else if (kind == "swipe") {
      a.kind = Action::Kind::Swipe;
      auto v = rest();
      if ((v.size() != 4 && v.size() != 5) || std::isnan(v[0])) return fail("swipe needs X1 Y1 X2 Y2 [FRAMES]");
      a.x = v[0];
      a.y = v[1];
      a.dx = v[2];
      a.dy = v[3];
      if (v.size() == 5) a.frames = static_cast<int>(v[4]);
    } else {
      return fail("unknown action " + kind);
    }
    if (a.frames < 1) return fail("an action lasts at least one frame");
    out.actions.push_back(std::move(a));
  }
  std::stable_sort(out.actions.begin(), out.actions.end(),
                   [](const Action& l, const Action& r) { return l.frame < r.frame; });
  return true;
}

Result Replay(const Options& options, const Script& script) {
  Result result;
  std::filesystem::path tempDir;
  platform::EngineOptions eo;
  eo.headless = true;
  eo.inMemoryPreferences = true;
  eo.randomSeed = 20261218;
  auto clock = std::make_shared<platform::ManualClock>();
  eo.clock = clock;
  // Nothing leaves the machine: every request fails as if offline.
  eo.httpTransport = std::make_shared<platform::FakeHttpTransport>();
  if (!options.resourcesDir.empty()) eo.resourcesDir = options.resourcesDir;
  if (options.dataDir.empty()) {
    tempDir = std::filesystem::temp_directory_path() / ("level-replay-" + std::to_string(::getpid()));
    std::filesystem::remove_all(tempDir);
    std::filesystem::create_directories(tempDir);
    eo.dataDir = tempDir;
  } else {
    eo.dataDir = options.dataDir;
  }

  {
    platform::Engine engine(eo);
    if (!options.screenshot.empty()) {
      std::string err;
      auto* render = engine.GetSystem<platform::RenderSystem>();
      if (!render || !render->UseOffscreenGL(&err)) {
        result.error = "cannot render a screenshot: " + err;
        return result;
      }
    }
    if (!engine.scenes().SceneFile(options.level)) {
      result.error = "no level named " + options.level;
      return result;
    }
    // The shop's active models dress the characters.
    GameApplication::Instance()->InitShop();
    engine.scenes().LoadNow(options.level, platform::LoadSceneMode::Single);
    auto step = [&] {
      clock->Advance(kFrameTime);
      engine.Step(kFrameTime);
    };
    step();
    platform::Ref<BaseGame::BaseGame> game(platform::FindObjectOfType<BaseGame::BaseGame>(true));
    if (!game) {
      result.error = "the level " + options.level + " has no game";
      return result;
    }
    GameApplication::Instance()->SetCurrentGame(game.get());
    game->BeginGame(false);

    Timeline timeline;
    size_t next = 0;
    const long limit = static_cast<long>(std::ceil(script.limitSeconds * 60.0));
    for (long frame = 0; frame < limit; ++frame) {
      // Actions starting now are laid out on the timeline from where their target is now.
      while (next < script.actions.size() && script.actions[next].frame <= frame) {
        const Action& a = script.actions[next++];
        platform::Vector2 from;
        if (!Resolve(a.target, a.x, a.y, from)) {
          result.error = "line " + std::to_string(a.line) + ": no object " + a.target + " at frame " + std::to_string(frame);
          return result;
        }
        using K = platform::PointerSample::Kind;
        if (a.kind == Action::Kind::Tap) {
          timeline.samples.emplace(frame, std::make_pair(K::Down, from));
          timeline.samples.emplace(frame + 2, std::make_pair(K::Up, from));
        } else {
          platform::Vector2 to = a.kind == Action::Kind::Drag ? platform::Vector2{from.x + a.dx, from.y + a.dy}
                                                              : platform::Vector2{a.dx, a.dy};
          timeline.samples.emplace(frame, std::make_pair(K::Down, from));
          for (int i = 1; i <= a.frames; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(a.frames);
            timeline.samples.emplace(frame + i, std::make_pair(K::Move, platform::Vector2{from.x + (to.x - from.x) * t,
                                                                                          from.y + (to.y - from.y) * t}));
          }
          timeline.samples.emplace(frame + a.frames + 1, std::make_pair(K::Up, to));
        }
      }
      auto [lo, hi] = timeline.samples.equal_range(frame);
      for (auto it = lo; it != hi; ++it) {
        platform::PointerSample s;
        s.pointerId = -1;
        s.kind = it->second.first;
        s.position = ToScreen(it->second.second);
        platform::Input::InjectPointer(s);
        if (options.verbose)
          platform::Log::Info("replay: frame " + std::to_string(frame) + " pointer " +
                              std::to_string(static_cast<int>(s.kind)) + " at world (" +
                              std::to_string(it->second.second.x) + ", " + std::to_string(it->second.second.y) + ")");
      }
      if (!options.screenshot.empty() && frame + 1 == options.screenshotFrame)
        platform::ScreenCapture::CaptureScreenshot(options.screenshot);
      step();
      result.frames = frame + 1;
      if (!game) break;
      if (game->HasEnd()) {
        result.outcome = game->HasWon() ? Outcome::Won : Outcome::Lost;
        // A screenshot asked for later than the end is taken a little after it.
        if (!options.screenshot.empty() && options.screenshotFrame > frame + 1) {
          for (int i = 0; i < 30; ++i) step();
          platform::ScreenCapture::CaptureScreenshot(options.screenshot);
          step();
        }
        break;
      }
    }
    engine.Shutdown();
  }
  if (!tempDir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(tempDir, ec);
  }
  return result;
}

}  // namespace levelreplay
