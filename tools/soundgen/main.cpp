// lumafox-soundgen <sounds.json> <resources dir> <stamp file>
// Writes <resources dir>/Audio/Sounds/<ID>.wav for every sound id, from the
// recipe of the same name, then touches the stamp. Every id needs exactly one
// recipe and every recipe an id, so the clip list and the files cannot drift.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <vector>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "Synth.h"
#include "ui/sound/SoundIDs.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace soundgen;

namespace {

// Equal temperament around A4: note 69 gives 440 Hz, 81 gives 880 and 57 gives 220. The argument
// is a double, so 69.5 is a quarter tone above A4.
double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Turns one entry of a recipe's "layers" into a Layer. The wave is checked first, so on failure
// only `error` has been filled in and the caller must drop the layer.
bool ReadLayer(const json& j, Layer& l, std::string& error) {
  if (!ParseWave(j.value("wave", std::string("sine")), l.wave)) {
    error = "unknown wave \"" + j.value("wave", std::string()) + "\"";
    return false;
  }
  l.start = j.value("start", 0.0);
  l.length = j.value("length", -1.0);
  // A note number wins over a frequency: with "note": 57 and "f0": 500 the layer starts at 220 Hz.
  // The same holds for the end pitch below, where leaving out both keys gives -1, which means no
  // glide.
  l.f0 = j.contains("note") ? Midi(j["note"].get<double>()) : j.value("f0", 440.0);
  l.f1 = j.contains("note1") ? Midi(j["note1"].get<double>()) : j.value("f1", -1.0);
  l.gain = j.value("gain", 0.5);
  l.attack = j.value("attack", 0.005);
  l.release = j.value("release", 0.05);
  l.vibratoHz = j.value("vibratoHz", 0.0);
  l.vibratoCents = j.value("vibratoCents", 0.0);
  l.seed = j.value("seed", 1u);
  return true;
}

// A looping tune: a pad, a bass on every beat and an arpeggio in eighths.
void AddMusic(Track& track, const json& m) {
  // Seconds per beat: 120 bpm gives 0.5, so a chord of 4 beats lasts 2 s.
  const double beat = 60.0 / m.value("bpm", 100.0);
  const int beatsPerChord = m.value("beatsPerChord", 4);
  // Start of the current chord in seconds. The track was already sized from the recipe's "length",
  // not from the chords, so the two have to be kept in step: four chords of 2 s need a length of
  // 8.
  double at = 0.0;
  for (const json& chord : m["chords"]) {
    const double span = beat * beatsPerChord;
    int k = 0;
    for (const json& n : chord) {
      Layer pad;
      pad.wave = Wave::Triangle;
      pad.start = at;
      pad.length = span;
      pad.f0 = Midi(n.get<double>());
      pad.gain = 0.10;
      pad.attack = 0.08;
      pad.release = 0.25;
      track.Add(pad);
      ++k;
    }
    // The first note listed is taken as the root, so the order within a chord matters and a chord
    // must not be empty. The bass plays it an octave down.
    const double root = chord[0].get<double>();
    for (int b = 0; b < beatsPerChord; ++b) {
      Layer bass;
      bass.wave = Wave::Sine;
      bass.start = at + b * beat;
      bass.length = beat * 0.9;
      bass.f0 = Midi(root - 12);
      bass.gain = 0.30;
      bass.release = beat * 0.5;
      track.Add(bass);
    }
    for (int e = 0; e < beatsPerChord * 2; ++e) {
      Layer arp;
      arp.wave = Wave::Square;
      arp.start = at + e * beat / 2;
      arp.length = beat / 2 * 0.8;
      // Steps through the chord in listed order, an octave up, and wraps: three notes over 8
      // eighths play 0 1 2 0 1 2 0 1. The next chord begins at its first note again.
      arp.f0 = Midi(chord[static_cast<size_t>(e) % chord.size()].get<double>() + 12);
      arp.gain = 0.04;
      arp.release = beat / 4;
      track.Add(arp);
    }
    at += span;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: lumafox-soundgen <sounds.json> <resources dir> <stamp file>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  // With exceptions off, bad JSON comes back as a discarded value. A file that could not be opened
  // reads as empty input and ends up there too.
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.contains("sounds")) {
    std::cerr << argv[1] << ": not a sound list\n";
    return 1;
  }
  // The map points into `doc`, which therefore has to stay alive and unchanged until the last
  // sound is written.
  std::map<std::string, const json*> recipes;
  for (const json& s : doc["sounds"]) {
    const std::string name = s.value("name", std::string());
    if (!recipes.emplace(name, &s).second) {
      std::cerr << argv[1] << ": two recipes for \"" << name << "\"\n";
      return 1;
    }
  }
  std::set<std::string> ids;
  for (auto n : LumaFox::kSoundIdNames) ids.emplace(n);
  // Clips that a level piece's own audio source plays (marked "piece") need no id.
  std::vector<std::string> pieces;
  // Checks one direction, that each recipe is either a sound id or a marked piece. The other
  // direction, an id without a recipe, shows up when the writing loop below looks the name up.
  for (auto& [name, r] : recipes) {
    if (r->value("piece", false)) {
      if (ids.count(name)) {
        std::cerr << argv[1] << ": \"" << name << "\" is a sound id, not a piece's clip\n";
        return 1;
      }
      pieces.push_back(name);
      continue;
    }
    if (!ids.count(name)) {
      std::cerr << argv[1] << ": \"" << name << "\" is no sound id\n";
      return 1;
    }
  }
  std::vector<std::string> names(LumaFox::kSoundIdNames.begin(), LumaFox::kSoundIdNames.end());
  names.insert(names.end(), pieces.begin(), pieces.end());

  const fs::path outDir = fs::path(argv[2]) / "Audio" / "Sounds";
  fs::create_directories(outDir);
  for (const std::string& name : names) {
    auto it = recipes.find(name);
    if (it == recipes.end()) {
      std::cerr << argv[1] << ": no recipe for the sound id " << name << "\n";
      return 1;
    }
    const json& r = *it->second;
    const double crossfade = r.value("loop", 0.0);
    // MakeLoop takes the crossfade off again, so it is added up front: length 2 with loop 0.5 is
    // rendered as 2.5 s and ends up as 2 s.
    Track track(r.value("length", 0.5) + crossfade);
    if (r.contains("music")) AddMusic(track, r["music"]);
    for (const json& lj : r.value("layers", json::array())) {
      Layer l;
      std::string error;
      if (!ReadLayer(lj, l, error)) {
        std::cerr << argv[1] << ": " << name << ": " << error << "\n";
        return 1;
      }
      track.Add(l);
    }
    if (crossfade > 0) track.MakeLoop(crossfade);
    // Comes after the mix and the crossfade, since both change the sample values that the peak is
    // meant for.
    track.Normalize(r.value("peak", 0.8));
    const fs::path file = outDir / (name + ".wav");
    if (!track.WriteWav(file.string())) {
      std::cerr << "cannot write " << file << "\n";
      return 1;
    }
  }
  // Reached only when every file was written; the error returns above leave the stamp untouched.
  std::ofstream(argv[3]) << "generated\n";
  return 0;
}
