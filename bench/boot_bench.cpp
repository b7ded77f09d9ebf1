// Memory of the game at boot, headless: the game's own boot scene run until
// start-up is over (splash, start-up, first level), then the font bytes and the
// resident memory it holds, against the same process once every face of the
// default font and its fallbacks has been read, as every boot did before faces
// were read on first use.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/boot/Boot.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneLoader.h"
#include "platform/text/Font.h"
#include "platform/text/FontFace.h"
#include "ui/views/UIManager.h"

using namespace platform;

namespace {

std::vector<std::string> gRatioLines;

double ResidentMB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double MB(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// Every face of a font and of its fallbacks, depth first, each once.
void CollectFaces(Font* font, std::set<Font*>& seen, std::vector<FontFace*>& out) {
  if (!font || !seen.insert(font).second) return;
  for (const auto& f : {font->face, font->boldFace, font->italicFace, font->boldItalicFace})
    if (f) out.push_back(f.get());
  for (const auto& fb : font->fallbackFontAssets) CollectFaces(fb.get(), seen, out);
}

void BM_BootFontsOnDemand(benchmark::State& state) {
  for (auto _ : state) {
    const std::filesystem::path dataDir = std::filesystem::temp_directory_path() / ("lumafox-bench-boot-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    Log::SetStderrEnabled(false);
    {
      EngineOptions eo;
      eo.headless = true;
      eo.dataDir = dataDir;
      eo.inMemoryPreferences = true;
      Engine engine(eo);
      const auto& list = engine.scenes().buildList();
      if (list.empty() || !LumaFox::Boot::LoadBootScene(list.front())) {
        state.SkipWithError("the boot scene did not load");
        break;
      }
      // Start-up is over when the boot has loaded and the views are idle (a
      // few seconds of game time: the splash alone is three).
      int frames = 0;
      for (; frames < 60 * 30; ++frames) {
        engine.Step(1.0f / 60.0f);
        LumaFox::Boot* boot = LumaFox::Boot::Instance();
        LumaFox::UIManager* ui = LumaFox::UIManager::Instance();
        if (boot && boot->IsBootLoaded() && ui && ui->IsReady() && frames > 60 * 5) break;
      }
      const double bootRss = ResidentMB();
      const size_t bootFontBytes = FontFace::BytesInMemory();
      const int bootFaces = FontFace::LoadedFaceCount();

      // What every boot held before: all faces of the default font's chain read.
      std::set<Font*> seen;
      std::vector<FontFace*> faces;
      CollectFaces(Font::Default(), seen, faces);
      const auto t0 = std::chrono::steady_clock::now();
      for (FontFace* f : faces) f->Load();
      const double readAllMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      const double allRss = ResidentMB();
      const size_t allFontBytes = FontFace::BytesInMemory();
      const int allFaces = FontFace::LoadedFaceCount();

      state.counters["boot_frames"] = frames;
      state.counters["faces_read_at_boot"] = bootFaces;
      state.counters["faces_of_default_chain"] = allFaces;
      state.counters["font_MB_at_boot"] = MB(bootFontBytes);
      state.counters["font_MB_all_read"] = MB(allFontBytes);
      state.counters["rss_MB_at_boot"] = bootRss;
      state.counters["rss_MB_all_read"] = allRss;
      state.counters["ms_reading_the_rest"] = readAllMs;

      char line[256];
      std::snprintf(line, sizeof line,
                    "ratio: boot font bytes, read on first use / all faces read: %.3fx (%.1f of %.1f MB; %d of %d faces)",
                    allFontBytes ? static_cast<double>(bootFontBytes) / static_cast<double>(allFontBytes) : 0.0,
                    MB(bootFontBytes), MB(allFontBytes), bootFaces, allFaces);
      gRatioLines.push_back(line);
      std::snprintf(line, sizeof line,
                    "ratio: resident memory at boot, fonts on first use / all faces read: %.3fx (%.1f of %.1f MB)",
                    allRss > 0 ? bootRss / allRss : 0.0, bootRss, allRss);
      gRatioLines.push_back(line);
      engine.Shutdown();
    }
    Log::SetStderrEnabled(true);
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }
}
BENCHMARK(BM_BootFontsOnDemand)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const std::string& l : gRatioLines) std::printf("%s\n", l.c_str());
  return 0;
}
