// Generates the placeholder art (PNG) and sound (16-bit PCM WAV) listed in a
// JSON file into the build's resource folder:
//   lumafox-assetgen assets.json <resources dir> [stamp file]
// Each entry has a "kind" and an "out" path relative to the resource folder,
// without extension. See assets.json for the kinds and their settings.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "Paint.h"
#include "Sound.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace assetgen;

namespace {

// The fallback is parsed by Hex like a given value. Callers that pass "#00000000" use its zero
// alpha to tell that no colour was set.
RGBA Col(const json& e, const char* key, const char* fallback) { return Hex(e.value(key, std::string(fallback))); }

// Only a two-element array overrides the defaults; a single number or a longer array is ignored
// and w x h is used.
std::pair<int, int> Size(const json& e, int w, int h) {
  if (e.contains("size") && e["size"].is_array() && e["size"].size() == 2) return {e["size"][0].get<int>(), e["size"][1].get<int>()};
  return {w, h};
}

// A face on a character body: two eyes with pupils and a mouth by mood.
void Face(Canvas& c, float cx, float cy, float s, const std::string& mood) {
  RGBA white{1, 1, 1, 1}, ink = Hex("#2b2233");
  // All measures scale with s, the width of the head: at s = 100 the eyes sit 20 px either side of
  // cx, 5 px above cy, and are 13 px in half-width.
  float ex = s * 0.2f, ey = cy - s * 0.05f, er = s * 0.13f;
  for (int side = -1; side <= 1; side += 2) {
    c.Fill(Ellipse({cx + side * ex, ey}, {er, er * 1.15f}), white);
    // Both pupils shift the same way, so the character glances to the right; a scared one stares
    // straight ahead.
    float look = mood == "scared" ? 0.0f : s * 0.03f;
    c.Fill(Circle({cx + side * ex + look, ey + s * 0.02f}, er * 0.55f), ink);
    c.Fill(Circle({cx + side * ex + look - er * 0.2f, ey - er * 0.25f}, er * 0.18f), white);
  }
  float my = cy + s * 0.2f;
  if (mood == "sad") {
    // The second circle sits lower and is smaller, so cutting it away leaves an arch that is
    // thickest at the top: a frown.
    c.Fill(Subtract(Circle({cx, my + s * 0.12f}, s * 0.15f), Circle({cx, my + s * 0.16f}, s * 0.13f)), ink);
  } else if (mood == "scared") {
    c.Fill(Ellipse({cx, my + s * 0.02f}, {s * 0.08f, s * 0.1f}), ink);
  } else {
    // Here the cutting circle sits higher, which leaves a crescent thickest at the bottom. The
    // extra half-plane is negative where p.y > my - 0.04s, so Intersect drops the thin upper ends.
    // Any mood other than "sad" and "scared" lands here and also gets the pink cheeks.
    Sdf smile = Intersect(Subtract(Circle({cx, my - s * 0.06f}, s * 0.16f), Circle({cx, my - s * 0.1f}, s * 0.15f)),
                          [=](Vec p) { return my - s * 0.04f - p.y; });
    c.Fill(smile, ink);
    c.Fill(Ellipse({cx - s * 0.3f, my - s * 0.04f}, {s * 0.07f, s * 0.04f}), Hex("#ff8a8a90"));
    c.Fill(Ellipse({cx + s * 0.3f, my - s * 0.04f}, {s * 0.07f, s * 0.04f}), Hex("#ff8a8a90"));
  }
}

Sdf IconShape(const std::string& shape, float w, float h) {
  // Offsets are fractions of the shorter side around the centre, so an icon keeps its proportions
  // on a canvas that is not square.
  float cx = w / 2, cy = h / 2, s = std::min(w, h);
  if (shape == "star") return Star({cx, cy + s * 0.04f}, s * 0.46f, s * 0.2f, 5);
  if (shape == "heart") return Heart({cx, cy}, s * 0.9f);
  if (shape == "coin") return Circle({cx, cy}, s * 0.44f);
  // Both strokes share the point at the bottom of the tick, so their round ends merge into one
  // smooth corner.
  if (shape == "check") return Union(Capsule({cx - s * 0.3f, cy}, {cx - s * 0.08f, cy + s * 0.22f}, s * 0.08f),
                                     Capsule({cx - s * 0.08f, cy + s * 0.22f}, {cx + s * 0.32f, cy - s * 0.24f}, s * 0.08f));
  if (shape == "cross") return Union(Capsule({cx - s * 0.28f, cy - s * 0.28f}, {cx + s * 0.28f, cy + s * 0.28f}, s * 0.09f),
                                     Capsule({cx - s * 0.28f, cy + s * 0.28f}, {cx + s * 0.28f, cy - s * 0.28f}, s * 0.09f));
  if (shape == "arrow") return Union(Capsule({cx - s * 0.32f, cy}, {cx + s * 0.2f, cy}, s * 0.08f),
                                     Union(Capsule({cx + s * 0.3f, cy}, {cx + s * 0.06f, cy - s * 0.24f}, s * 0.08f),
                                           Capsule({cx + s * 0.3f, cy}, {cx + s * 0.06f, cy + s * 0.24f}, s * 0.08f)));
  // With three points and an inner radius half the outer, the notches fall on the straight edges
  // between the tips, so the star becomes a plain triangle, given a quarter turn.
  if (shape == "play") return Star({cx + s * 0.05f, cy}, s * 0.4f, s * 0.2f, 3, 3.14159265f / 2);
  if (shape == "gear") {
    Sdf body = Star({cx, cy}, s * 0.46f, s * 0.36f, 8);
    // The hole is cut last; cut from the star alone, it would be filled again by the circle in the
    // union.
    return Subtract(Union(body, Circle({cx, cy}, s * 0.36f)), Circle({cx, cy}, s * 0.14f));
  }
  // The half-plane keeps only the part of the ring above cy - 0.02s. The body starts at cy - 0.1s,
  // so the shackle's ends are sunk into it and no gap shows.
  if (shape == "lock") return Union(RoundRect({cx, cy + s * 0.12f}, {s * 0.3f, s * 0.22f}, s * 0.06f),
                                    Intersect(Ring({cx, cy - s * 0.1f}, s * 0.2f, s * 0.08f), [=](Vec p) { return p.y - (cy - s * 0.02f); }));
  if (shape == "hand") {
    // A hand pointing up: the index finger, the folded fingers, the palm and the thumb.
    Sdf finger = Capsule({cx - s * 0.08f, cy - s * 0.38f}, {cx - s * 0.08f, cy + s * 0.02f}, s * 0.085f);
    Sdf folded = Union(Capsule({cx + s * 0.08f, cy - s * 0.04f}, {cx + s * 0.08f, cy + s * 0.06f}, s * 0.08f),
                       Capsule({cx + s * 0.23f, cy + s * 0.0f}, {cx + s * 0.23f, cy + s * 0.1f}, s * 0.075f));
    // The palm runs from cy + 0.02s to cy + 0.42s, so the lower ends of the three finger capsules
    // lie inside it and the union reads as one hand.
    Sdf palm = RoundRect({cx + s * 0.06f, cy + s * 0.22f}, {s * 0.24f, s * 0.2f}, s * 0.1f);
    Sdf thumb = Capsule({cx - s * 0.16f, cy + s * 0.24f}, {cx - s * 0.32f, cy + s * 0.04f}, s * 0.075f);
    return Union(Union(finger, folded), Union(palm, thumb));
  }
  // "circle" has no branch of its own and is drawn here, as is any name not listed above.
  return Circle({cx, cy}, s * 0.4f);
}

// Paints one image entry onto a canvas of its size.
bool PaintImage(const json& e, Canvas& c) {
  std::string kind = e.value("kind", std::string());
  float w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
  // Padding is taken off each side: a 128 px wide roundrect with padding 2 gets a half-width of
  // 62. Icons ignore it and take their margin from IconShape.
  float pad = e.value("padding", 2.0f);
  float outline = e.value("outline", 0.0f);
  RGBA color = Col(e, "color", "#ffffff");
  RGBA line = Col(e, "outlineColor", "#00000000");
  // The default is fully transparent, so an unset outline colour becomes a darker version of the
  // body colour. A colour given with zero alpha is replaced too.
  if (line.a == 0) line = Shade(color, -0.45f);
  bool shaded = e.value("shaded", true);
  // The outline and its colour count only when "shaded" is true; a flat fill uses the body colour
  // alone.
  auto fill = [&](const Sdf& s, float bounds) {
    if (shaded) c.FillShaded(s, color, outline, line, bounds);
    else c.Fill(s, color);
  };
  if (kind == "roundrect") {
    float r = e.value("radius", std::min(w, h) * 0.2f);
    fill(RoundRect({w / 2, h / 2}, {w / 2 - pad, h / 2 - pad}, r), std::min(w, h));
  } else if (kind == "circle") {
    fill(Circle({w / 2, h / 2}, std::min(w, h) / 2 - pad), std::min(w, h));
  } else if (kind == "softdisc") {
    c.FillSoftDisc({w / 2, h / 2}, std::min(w, h) / 2 - pad, color, e.value("hardness", 0.3f));
  } else if (kind == "liquid") {
    float r = std::min(w, h) / 2 - pad;
    c.FillSoftDisc({w / 2, h / 2}, r, color, e.value("hardness", 0.65f));
    c.Fill(Ellipse({w * 0.38f, h * 0.34f}, {r * 0.22f, r * 0.14f}), {1, 1, 1, 0.55f});
  } else if (kind == "character") {
    // Capping s at 0.62 of the height keeps the body taller than it is wide. For 128 x 200 with
    // padding 2, s is 124, the radius is 60 and the capsule's ends are centred at y = 64 and y =
    // 136.
    float s = std::min(w, h * 0.62f);
    Sdf body = Capsule({w / 2, s * 0.5f + pad}, {w / 2, h - s * 0.5f - pad}, s * 0.5f - pad);
    fill(body, s);
    RGBA belly = Col(e, "accent", "#00000000");
    // The belly ellipse is intersected with the body so that it can't spill past the silhouette;
    // without an "accent" it is skipped.
    if (belly.a > 0) c.Fill(Intersect(body, Ellipse({w / 2, h * 0.78f}, {s * 0.3f, h * 0.2f})), belly);
    Face(c, w / 2, s * 0.55f + pad, s, e.value("mood", std::string("happy")));
  } else if (kind == "pin") {
    // A pull pin: a long rod with a ring handle at the left end.
    float rodR = h * 0.16f;
    // Leaving room for padding and outline puts the ring's centre at h / 2 from the left. With h =
    // 64, padding 2 and outline 3, ringR is 27 and the centre is 27 + 2 + 3 = 32. The rod starts
    // at 27 * 1.6 + 2 = 45.2, so it runs through the ring's right side and joins it.
    float ringR = h * 0.5f - pad - outline;
    Sdf ring = Ring({ringR + pad + outline, h / 2}, ringR * 0.72f, ringR * 0.55f);
    Sdf rod = Capsule({ringR * 1.6f + pad, h / 2}, {w - rodR - pad, h / 2}, rodR);
    fill(Union(ring, rod), h);
  } else if (kind == "wall") {
    float r = e.value("radius", std::min(w, h) * 0.12f);
    Sdf block = RoundRect({w / 2, h / 2}, {w / 2 - pad, h / 2 - pad}, r);
    fill(block, std::min(w, h));
    std::string pattern = e.value("pattern", std::string("bricks"));
    // Mortar is partly transparent, so the shading of the block beneath still shows through. Every
    // pattern shape is intersected with the block to respect its rounded corners.
    RGBA mortar = Shade(color, -0.3f);
    mortar.a = 0.8f;
    if (pattern == "bricks") {
      float bh = h / 4, bw = w / 3;
      for (int row = 1; row < 4; ++row) {
        float y = row * bh;
        c.Fill(Intersect(block, RoundRect({w / 2, y}, {w, 1.2f}, 0)), mortar);
      }
      for (int row = 0; row < 4; ++row)
        for (int col = 1; col < 4; ++col) {
          // Odd rows shift by half a brick. At w = 120 the joints fall at 40, 80 and 120 in even
          // rows and at 20, 60 and 100 in odd ones.
          float x = col * bw - ((row % 2) ? bw / 2 : 0);
          c.Fill(Intersect(block, RoundRect({x, row * bh + bh / 2}, {1.2f, bh / 2}, 0)), mortar);
        }
    } else if (pattern == "stripes") {
      // Each stripe climbs h pixels to the right over the full height, so the first must start at
      // -h for the top left corner to be reached.
      for (float x = -h; x < w + h; x += h * 0.5f)
        c.Fill(Intersect(block, Capsule({x, h}, {x + h, 0}, h * 0.08f)), Shade(color, 0.2f));
    }
  } else if (kind == "icon") {
    Sdf s = IconShape(e.value("shape", std::string("star")), w, h);
    fill(s, std::min(w, h));
    // The star is embossed only when "coin" is named; an icon without a shape is already a star.
    if (e.value("shape", std::string()) == "coin")
      c.Fill(Star({w / 2, h / 2}, std::min(w, h) * 0.22f, std::min(w, h) * 0.1f, 5), Shade(color, -0.25f));
  } else if (kind == "noise") {
    c.Noise(e.value("seed", 7u), e.value("scale", 4.0f), e.value("octaves", 4));
  } else if (kind == "mask") {
    // Exact masks: red 255 inside the shape, 0 elsewhere, no anti-aliasing.
    std::string shape = e.value("shape", std::string("circle"));
    // "roundrect" is handled here because IconShape doesn't know it and would return its circle.
    Sdf s = shape == "roundrect" ? RoundRect({w / 2, h / 2}, {w / 2 - pad, h / 2 - pad}, std::min(w, h) * 0.2f)
                                 : IconShape(shape, w, h);
    for (int y = 0; y < c.height(); ++y)
      for (int x = 0; x < c.width(); ++x) {
        // The test is made at the pixel's centre, and a distance of exactly 0 counts as outside.
        bool in = s({x + 0.5f, y + 0.5f}) < 0;
        c.Set(x, y, in ? RGBA{1, 0, 0, 1} : RGBA{0, 0, 0, 1});
      }
  } else {
    return false;
  }
  return true;
}

bool Image(const json& e, const fs::path& out) {
  // The suffix is appended rather than swapped in, so a dot within "out" survives. Nothing is
  // written for an unknown kind.
  auto [w, h] = Size(e, 128, 128);
  Canvas c(w, h);
  if (!PaintImage(e, c)) return false;
  return c.WritePng(out.string() + ".png");
}

// Several images in one texture, with a sidecar naming their rectangles
// (pixels from the bottom-left corner, as the engine reads them).
bool Sheet(const json& e, const fs::path& out) {
  auto [cw, ch] = Size(e, 64, 64);
  const json& items = e["items"];
  int n = static_cast<int>(items.size());
  int cols = e.value("columns", n);
  // Rounds up so that a partly filled last row still gets space: 5 items in 3 columns need (5 + 2)
  // / 3 = 2 rows.
  int rows = (n + cols - 1) / cols;
  Canvas sheet(cw * cols, ch * rows);
  json sprites = json::array();
  for (int i = 0; i < n; ++i) {
    Canvas cell(cw, ch);
    // Items are painted at the sheet's cell size, and any "size" of their own is not read. One bad
    // item fails the whole sheet before a file is written.
    if (!PaintImage(items[i], cell)) return false;
    int col = i % cols, row = i / cols;
    sheet.Blit(cell, col * cw, row * ch);
    // Blit counts rows from the top and the sidecar from the bottom. With 2 rows of 64 px cells,
    // the top row gets y = 64 and the bottom row y = 0.
    int yFromBottom = (rows - 1 - row) * ch;
    sprites.push_back({{"name", items[i].value("name", "cell" + std::to_string(i))},
                       {"rect", {col * cw, yFromBottom, cw, ch}},
                       {"pivot", {0.5, 0.5}}});
  }
  if (!sheet.WritePng(out.string() + ".png")) return false;
  json side = {{"pixelsPerUnit", e.value("pixelsPerUnit", 100)}, {"sprites", sprites}};
  std::ofstream f(out.string() + ".sprite.json");
  f << side.dump(2) << "\n";
  return static_cast<bool>(f);
}

// A texture's import settings or sprite sidecar written beside it.
bool Sidecar(const json& e, const fs::path& out) {
  // Both settings are copied through unchanged, and an entry with neither succeeds without writing
  // anything.
  if (e.contains("sprite")) {
    std::ofstream f(out.string() + ".sprite.json");
    f << e["sprite"].dump(2) << "\n";
    if (!f) return false;
  }
  if (e.contains("import")) {
    std::ofstream f(out.string() + ".texture.json");
    f << e["import"].dump(2) << "\n";
    if (!f) return false;
  }
  return true;
}

// Note 69 is 440 Hz and 12 steps double the frequency, so note 60 gives about 261.6 Hz.
float Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

bool Sound(const json& e, const fs::path& out) {
  Track t(e.value("length", 0.3f));
  uint32_t seed = 1;
  for (const json& l : e.value("layers", json::array())) {
    // A layer without a length takes the whole sound's. If it starts late, Tone and Noise stop at
    // the end of the track.
    float start = l.value("start", 0.0f), length = l.value("length", e.value("length", 0.3f));
    float attack = l.value("attack", 0.005f), release = l.value("release", 0.05f), gain = l.value("gain", 0.5f);
    if (l.contains("noise")) {
      // The seed steps with each noise layer, so stacked layers differ from one another while
      // repeated runs give identical files.
      t.Noise(start, length, l["noise"][0].get<float>(), l["noise"][1].get<float>(), gain, attack, release, seed++ * 977);
    } else {
      float f0 = l.value("f0", 440.0f), f1 = l.value("f1", f0);
      t.Tone(start, length, f0, f1, l.value("wave", std::string("sine")), gain, attack, release);
    }
  }
  t.Normalize(e.value("peak", 0.8f));
  return t.WriteWav(out.string() + ".wav");
}

// A loop: per bar a chord (root MIDI note + major/minor triad), played as a
// bass note, a soft pad and an arpeggio of eighth notes. The tail fades so
// the loop joins without a click.
bool Music(const json& e, const fs::path& out) {
  float bpm = e.value("bpm", 100.0f);
  float beat = 60.0f / bpm;
  std::vector<json> chords = e.value("chords", std::vector<json>{});
  float bar = beat * 4;
  // The chord count alone sets the length: at 100 bpm a beat is 0.6 s and a bar 2.4 s, so four
  // chords make 9.6 s.
  Track t(bar * static_cast<float>(chords.size()));
  for (size_t i = 0; i < chords.size(); ++i) {
    float root = chords[i].value("root", 60.0f);
    bool minor = chords[i].value("minor", false);
    float notes[3] = {root, root + (minor ? 3.0f : 4.0f), root + 7.0f};
    float start = bar * static_cast<float>(i);
    // The bass sits two octaves under the root. Gains here only balance the parts, since Normalize
    // sets the final level.
    t.Tone(start, bar, Midi(root - 24), Midi(root - 24), "triangle", 0.35f, 0.01f, 0.2f);
    for (float n : notes) t.Tone(start, bar, Midi(n), Midi(n), "sine", 0.08f, 0.3f, 0.3f);
    static const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int k = 0; k < 8; ++k) {
      float n = notes[pattern[k]] + 12.0f;
      // Eight half-beat notes fill the four beats exactly, one octave above the pad. The release
      // scales with the beat, so it stays shorter than the note at any tempo.
      t.Tone(start + k * beat / 2, beat / 2, Midi(n), Midi(n), "triangle", 0.16f, 0.005f, beat * 0.35f);
    }
  }
  t.Normalize(e.value("peak", 0.7f));
  return t.WriteWav(out.string() + ".wav");
}

}  // namespace

// Returns 2 for bad usage or an unreadable list, 1 if at least one entry failed and 0 otherwise. A
// reported failure doesn't stop the entries after it.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: lumafox-assetgen assets.json <resources dir> [stamp file]\n";
    return 2;
  }
  json list;
  try {
    std::ifstream in(argv[1]);
    list = json::parse(in);
  } catch (const std::exception& ex) {
    std::cerr << "lumafox-assetgen: " << argv[1] << ": " << ex.what() << "\n";
    return 2;
  }
  fs::path root = argv[2];
  int made = 0, failed = 0;
  for (const json& e : list.value("assets", json::array())) {
    std::string kind = e.value("kind", std::string());
    std::string rel = e.value("out", std::string());
    if (rel.empty()) {
      std::cerr << "lumafox-assetgen: an entry has no \"out\": " << e.dump() << "\n";
      ++failed;
      continue;
    }
    fs::path out = root / rel;
    std::error_code ec;
    // Passing ec stops this call from throwing; when the directory is missing, the sound writers
    // fail to open their file and the entry is counted as failed.
    fs::create_directories(out.parent_path(), ec);
    bool ok;
    // Every other kind goes to Image, where PaintImage turns down unknown ones. Sidecar runs only
    // once the picture is written; Sheet writes its own sprite file.
    if (kind == "sound") ok = Sound(e, out);
    else if (kind == "music") ok = Music(e, out);
    else if (kind == "sheet") ok = Sheet(e, out);
    else ok = Image(e, out) && Sidecar(e, out);
    if (ok) ++made;
    else {
      std::cerr << "lumafox-assetgen: could not make " << rel << " (kind \"" << kind << "\")\n";
      ++failed;
    }
  }
  // The stamp records successes only; failures show in the exit code and the error output.
  if (argc > 3) std::ofstream(argv[3]) << made << " assets\n";
  std::cout << "lumafox-assetgen: " << made << " assets written to " << root.string() << "\n";
  return failed ? 1 : 0;
}
