/*
 * Turns annotated GLSL text into the pass states, keywords, batching options and uniform defaults
 * that a Shader holds. The resource loader reads a file, expands its includes, then parses the
 * result, so directives inside included files count too. Property names become process-wide
 * integer ids, shared by all shaders and by the global property table, which lives in the current
 * render system. Compilation is not part of parsing: the device is first asked when isSupported is
 * called, and the answer is cached until the next parse.
 */
#include "platform/storage/Files.h"
#include "platform/render/Shader.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"

namespace platform {

namespace {

// Source of the serials by which the device knows a shader. A serial is not handed out twice, so a
// new shader at a reused address can't be taken for a destroyed one.
std::atomic<uint64_t> gShaderSerial{1};

// The two members are inverses: ids[name] is the index of that name in names. Entries are only
// added, so an id stays valid for the whole run.
struct PropertyNames {
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names;
};
// Built on first use, so static initialisers elsewhere can ask for ids whatever order they run in.
PropertyNames& Names() {
  static PropertyNames n;
  return n;
}

// Matches the exact spelling, case included; out is untouched when the word is unknown.
bool ParseBlend(const std::string& word, BlendFactor& out) {
  static const std::pair<const char*, BlendFactor> table[] = {
      {"Zero", BlendFactor::Zero},
      {"One", BlendFactor::One},
      {"SrcColor", BlendFactor::SrcColor},
      {"OneMinusSrcColor", BlendFactor::OneMinusSrcColor},
      {"SrcAlpha", BlendFactor::SrcAlpha},
      {"OneMinusSrcAlpha", BlendFactor::OneMinusSrcAlpha},
      {"DstColor", BlendFactor::DstColor},
      {"OneMinusDstColor", BlendFactor::OneMinusDstColor},
      {"DstAlpha", BlendFactor::DstAlpha},
      {"OneMinusDstAlpha", BlendFactor::OneMinusDstAlpha},
  };
  for (auto& [name, f] : table)
    if (word == name) {
      out = f;
      return true;
    }
  return false;
}

bool ParseCompare(const std::string& word, CompareFunction& out) {
  static const std::pair<const char*, CompareFunction> table[] = {
      {"Never", CompareFunction::Never},   {"Less", CompareFunction::Less},
      {"Equal", CompareFunction::Equal},   {"LEqual", CompareFunction::LEqual},
      {"Greater", CompareFunction::Greater}, {"NotEqual", CompareFunction::NotEqual},
      {"GEqual", CompareFunction::GEqual}, {"Always", CompareFunction::Always},
  };
  for (auto& [name, f] : table)
    if (word == name) {
      out = f;
      return true;
    }
  return false;
}

// The initial value of "uniform float NAME = 0.5;" in a source (0 without one).
float UniformDefault(const std::string& text, const std::string& name) {
  const std::string head = "uniform float " + name;
  for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
    size_t i = at + head.size();
    while (i < text.size() && text[i] == ' ') ++i;
    // Also rejects longer names that begin with the same text: looking for _Grow in "uniform float
    // _GrowMax = 2;" stops at "M", and the search moves on.
    if (i >= text.size() || text[i] != '=') continue;
    return std::strtof(text.c_str() + i + 1, nullptr);
  }
  return 0.0f;
}

// Every "uniform float NAME = X;" and "uniform vec4 NAME = vec4(...);" of the
// text, by property id (a float as (X, 0, 0, 0); vec4(a) as (a, a, a, a)).
std::vector<std::pair<int, Vector4>> UniformInitializers(const std::string& text) {
  std::vector<std::pair<int, Vector4>> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string uniform, type, name, eq;
    // Words are split at white space, so the "=" has to stand alone: "uniform float _Cut = 0.5;"
    // is taken, while "uniform float _Cut=0.5;" and a declaration without a value are skipped.
    if (!(words >> uniform >> type >> name >> eq) || uniform != "uniform" || eq != "=") continue;
    std::string rest;
    std::getline(words, rest);
    Vector4 v = Vector4::zero();
    if (type == "float") {
      char* end = nullptr;
      v.x = std::strtof(rest.c_str(), &end);
      // strtof leaves end at the start when it read no number, as with an expression that begins
      // with a name; such a uniform gets no entry.
      if (end == rest.c_str()) continue;
    } else if (type == "vec4") {
      const size_t open = rest.find("vec4(");
      if (open == std::string::npos) continue;
      float f[4];
      int n = 0;
      // Skips the five characters of "vec4(". From "vec4(1, 0.5, 0, 1);" the loop reads 1, steps
      // over the comma and space, and goes on until four numbers are in or something else turns
      // up.
      const char* at = rest.c_str() + open + 5;
      while (n < 4) {
        char* end = nullptr;
        f[n] = std::strtof(at, &end);
        if (end == at) break;
        ++n;
        at = end;
        while (*at == ' ' || *at == ',') ++at;
      }
      // Two or three numbers don't make a full vector here, so those uniforms are left out.
      if (n == 1) v = Vector4(f[0], f[0], f[0], f[0]);
      else if (n == 4) v = Vector4(f[0], f[1], f[2], f[3]);
      else continue;
    } else {
      continue;
    }
    out.emplace_back(Shader::PropertyToID(name), v);
  }
  return out;
}

// Applies one directive ("blend", "zwrite", ...) to a pass.
bool ApplyDirective(PassState& p, const std::string& key, std::istringstream& args, std::string& problem) {
  std::string a, b;
  if (key == "blend") {
    args >> a >> b;
    // Turning blending off keeps the factors already in the pass.
    if (a == "off" || a == "Off") {
      p.blend = false;
      return true;
    }
    // A missing second factor arrives as an empty word and is refused like an unknown one.
    if (!ParseBlend(a, p.src) || !ParseBlend(b, p.dst)) {
      problem = "unknown blend factors \"" + a + " " + b + "\"";
      return false;
    }
    p.blend = true;
    return true;
  }
  if (key == "zwrite") {
    args >> a;
    // Any word but "on" or "On" turns depth writes off; unlike blend, ztest and cull, this
    // directive reports no bad argument.
    p.zwrite = (a == "on" || a == "On");
    return true;
  }
  if (key == "ztest") {
    args >> a;
    if (!ParseCompare(a, p.ztest)) {
      problem = "unknown depth test \"" + a + "\"";
      return false;
    }
    return true;
  }
  if (key == "cull") {
    args >> a;
    if (a == "off" || a == "Off") p.cull = CullMode::Off;
    else if (a == "front" || a == "Front") p.cull = CullMode::Front;
    else if (a == "back" || a == "Back") p.cull = CullMode::Back;
    else {
      problem = "unknown cull mode \"" + a + "\"";
      return false;
    }
    return true;
  }
  if (key == "colormask") {
    args >> a;
    // Colour writes are all or nothing: "0" and "off" stop them, and any other mask, such as
    // "RGB", leaves them on.
    p.colorWrite = !(a == "0" || a == "off");
    return true;
  }
  problem = "unknown directive \"@" + key + "\"";
  return false;
}

// Appends text to out line by line, replacing each include line by the expanded file. On failure
// out holds what was written up to that point.
bool ExpandIncludesInto(const std::string& text, const std::filesystem::path& folder, int depth, std::string& out,
                        std::string* error) {
  constexpr int kMaxDepth = 8;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t start = line.find_first_not_of(" \t");
    // Only a line whose first non-blank text is the include counts, so a commented-out one is
    // copied as it is.
    if (start == std::string::npos || line.compare(start, 8, "#include") != 0) {
      out += line;
      out += '\n';
      continue;
    }
    const size_t open = line.find('"', start + 8);
    const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) {
      if (error) *error = "an include without a quoted file: " + line;
      return false;
    }
    const std::string name = line.substr(open + 1, close - open - 1);
    // The starting text is depth 0, so files may nest to depth 8 and an include inside the eighth
    // fails. This is also what ends a file that includes itself.
    if (depth >= kMaxDepth) {
      if (error) *error = "includes nested deeper than " + std::to_string(kMaxDepth) + " at \"" + name + "\"";
      return false;
    }
    const std::filesystem::path file = folder / name;
    const auto included = ReadFileText(file);
    if (!included) {
      if (error) *error = "cannot include \"" + name + "\"";
      return false;
    }
    // Nested includes are looked up from the folder of the file that names them, not from the
    // folder of the first shader.
    if (!ExpandIncludesInto(*included, file.parent_path(), depth + 1, out, error)) return false;
  }
  return true;
}

// Null without a render system: setters of globals then do nothing, and getters return zero or
// null.
PropertyTable* Globals() {
  RenderSystem* rs = RenderSystem::Get();
  return rs ? &rs->globals() : nullptr;
}

// The initialiser is run for its side effect, registering the ".glsl" loader at start-up; the 0
// only gives the constant a value.
const int kRegisterShaderLoader = [] {
  ResourceLoaders::Get().Add(
      typeid(Shader), {{".glsl"}, [](const std::filesystem::path& file, const std::string& path) -> std::unique_ptr<Object> {
        auto text = ReadFileText(file);
        if (!text) return nullptr;
        auto shader = std::make_unique<Shader>();
        std::string name = path;
        // Drops the eight characters of the folder prefix, so "Shaders/Sprites/Lit" is named
        // "Sprites/Lit", the form that Find takes.
        if (name.rfind("Shaders/", 0) == 0) name = name.substr(8);
        std::string error, source;
        if (!ExpandShaderIncludes(*text, file.parent_path(), source, &error)) {
          Log::Error(file.string() + ": " + error);
          return nullptr;
        }
        // Parse can fail halfway and leave the object partly filled, so a failed shader is dropped
        // rather than returned.
        if (!shader->Parse(name, source, &error)) {
          Log::Error(file.string() + ": " + error);
          return nullptr;
        }
        shader->name = name;
        return shader;
      }});
  return 0;
}();

}  // namespace

bool ExpandShaderIncludes(const std::string& text, const std::filesystem::path& folder, std::string& out,
                          std::string* error) {
  out.clear();
  return ExpandIncludesInto(text, folder, 0, out, error);
}

static auto kShaderType = Register<Shader>("Shader");

// Starts with one default pass because pass() falls back to the first element and needs the list
// to be non-empty.
Shader::Shader() : serial_(gShaderSerial++) { passes_.resize(1); }

Shader::~Shader() {
  // The render system may be gone before the last shader is, hence the check.
  if (RenderSystem* rs = RenderSystem::Get()) rs->device().ReleaseShader(serial_);
}

Shader* Shader::Find(const std::string& name) {
  if (name.empty()) return nullptr;
  return Resources::Load<Shader>("Shaders/" + name);
}

// Returns the known id or assigns the next one, counting from 0. Even a lookup of a new name adds
// it to the table.
int Shader::PropertyToID(const std::string& name) {
  auto& n = Names();
  auto it = n.ids.find(name);
  if (it != n.ids.end()) return it->second;
  int id = static_cast<int>(n.names.size());
  n.names.push_back(name);
  n.ids.emplace(name, id);
  return id;
}

// An unknown id gives an empty string. Copy the result if it must outlast a later PropertyToID
// call, since growth of the list can move the strings.
const std::string& Shader::IDToName(int id) {
  static const std::string none;
  auto& n = Names();
  return id >= 0 && id < static_cast<int>(n.names.size()) ? n.names[id] : none;
}

void Shader::SetGlobalFloat(const std::string& name, float value) {
  if (auto* g = Globals()) g->At(PropertyToID(name), ShaderProperty::Type::Float).value = {value, 0, 0, 0};
}
void Shader::SetGlobalColor(const std::string& name, Color value) {
  if (auto* g = Globals()) g->At(PropertyToID(name), ShaderProperty::Type::Vector).value = Vector4(value);
}
void Shader::SetGlobalVector(const std::string& name, Vector4 value) {
  if (auto* g = Globals()) g->At(PropertyToID(name), ShaderProperty::Type::Vector).value = value;
}
void Shader::SetGlobalTexture(const std::string& name, Texture* value) {
  if (auto* g = Globals()) g->At(PropertyToID(name), ShaderProperty::Type::Texture).texture = value;
}
void Shader::SetGlobalMatrix(const std::string& name, const Matrix4x4& value) {
  if (auto* g = Globals()) g->At(PropertyToID(name), ShaderProperty::Type::Matrix).matrix = value;
}
float Shader::GetGlobalFloat(const std::string& name) {
  auto* g = Globals();
  const ShaderProperty* p = g ? g->Find(PropertyToID(name)) : nullptr;
  return p ? p->value.x : 0.0f;
}
// Colours are stored as vectors, so a global set by SetGlobalColor can be read by GetGlobalVector
// and the other way round.
Color Shader::GetGlobalColor(const std::string& name) {
  Vector4 v = GetGlobalVector(name);
  return {v.x, v.y, v.z, v.w};
}
Vector4 Shader::GetGlobalVector(const std::string& name) {
  auto* g = Globals();
  const ShaderProperty* p = g ? g->Find(PropertyToID(name)) : nullptr;
  return p ? p->value : Vector4::zero();
}
Texture* Shader::GetGlobalTexture(const std::string& name) {
  auto* g = Globals();
  const ShaderProperty* p = g ? g->Find(PropertyToID(name)) : nullptr;
  return p ? p->texture.get() : nullptr;
}
void Shader::EnableKeyword(const std::string& keyword) {
  if (RenderSystem* rs = RenderSystem::Get()) rs->globalKeywords().insert(keyword);
}
void Shader::DisableKeyword(const std::string& keyword) {
  if (RenderSystem* rs = RenderSystem::Get()) rs->globalKeywords().erase(keyword);
}
bool Shader::IsKeywordEnabled(const std::string& keyword) {
  RenderSystem* rs = RenderSystem::Get();
  return rs && rs->globalKeywords().count(keyword);
}

// Goes over the text twice: first to collect the directives and the pass count, then to apply them
// in order. Returns false at the first problem, with the fields set so far left in place.
bool Shader::Parse(const std::string& shaderName, const std::string& text, std::string* error) {
  shaderName_ = shaderName;
  source_ = text;
  // Every result of an earlier parse is reset first, so a shader can be parsed again without
  // keeping old options.
  passes_.assign(1, PassState{});
  keywords_.clear();
  renderQueue_ = 2000;
  batchable_ = false;
  batchGrowProperty_ = -1;
  batchGrowDefault_ = 0.0f;
  batchColorProperty_ = -1;
  atlasable_ = false;
  fusable_ = false;
  unsetMainTextureVariant_ = text.find("MAIN_TEXTURE_UNSET") != std::string::npos;
  batchNormalsByInverse_ = false;
  batchGrowPerVertex_ = false;
  keywordProperties_.clear();
  initializers_ = UniformInitializers(text);
  // Forgets the cached compile result, so isSupported asks the device about the new source.
  compiledState = 0;
  // First pass over the directives: the pass count, so that per-pass lines can apply.
  std::vector<std::pair<int, std::string>> directives;  // (line, text after "@")
  std::istringstream lines(text);
  std::string line;
  int lineNo = 0;
  int passCount = 1;
  while (std::getline(lines, line)) {
    ++lineNo;
    // The marker may follow code on the same line. Line numbers in errors count lines of the text
    // passed in, which for loaded files is the text after includes were expanded.
    auto at = line.find("// @");
    if (at == std::string::npos) continue;
    std::string rest = line.substr(at + 4);
    std::istringstream words(rest);
    std::string key;
    words >> key;
    if (key == "passes") {
      words >> passCount;
      // A word that is not a number reads as 0 and is refused here too.
      if (passCount < 1 || passCount > 8) {
        if (error) *error = "line " + std::to_string(lineNo) + ": bad pass count";
        return false;
      }
    } else {
      directives.emplace_back(lineNo, rest);
    }
  }
  // Sized before any directive is applied, so "@passes" may stand below the lines that depend on
  // it.
  passes_.assign(static_cast<size_t>(passCount), PassState{});
  for (auto& [no, rest] : directives) {
    std::istringstream words(rest);
    std::string key;
    words >> key;
    std::string problem;
    bool ok = true;
    if (key == "queue") {
      words >> renderQueue_;
    } else if (key == "batch") {
      batchable_ = true;
      std::string option;
      while (ok && words >> option) {
        // A bare "grow=" has no property name and falls through to the unknown-option error.
        if (option.rfind("grow=", 0) == 0 && option.size() > 5) {
          batchGrowProperty_ = PropertyToID(option.substr(5));
          batchGrowDefault_ = UniformDefault(text, option.substr(5));
        } else if (option == "normals=inverse") {
          batchNormalsByInverse_ = true;
        } else if (option == "growflag") {
          batchGrowPerVertex_ = true;
        } else if (option != "normals=model") {
          problem = "unknown @batch option \"" + option + "\"";
          ok = false;
        }
      }
    } else if (key == "keywordprops") {
      std::string keyword, word;
      words >> keyword;
      KeywordProperties kp;
      kp.keyword = KeywordIndex(keyword);
      while (ok && words >> word) {
        if (word.rfind("idle=", 0) == 0) {
          // In "idle=_Glow:0.5" the colon is at index 10: the name is the five characters from
          // index 5, and the value is read from index 11. A colon at index 5 would mean an empty
          // name.
          const size_t colon = word.find(':');
          if (colon == std::string::npos || colon <= 5) {
            problem = "@keywordprops idle= needs _Property:value";
            ok = false;
            break;
          }
          kp.idleProperty = PropertyToID(word.substr(5, colon - 5));
          kp.idleValue = std::strtof(word.c_str() + colon + 1, nullptr);
        } else {
          kp.properties.push_back(PropertyToID(word));
        }
      }
      // The index was looked up among the keywords read so far, which is why the "@keywords" line
      // has to come first.
      if (ok && kp.keyword < 0) {
        problem = "@keywordprops names \"" + keyword + "\", not a keyword of @keywords (declared first)";
        ok = false;
      }
      if (ok) keywordProperties_.push_back(std::move(kp));
    } else if (key == "atlas") {
      atlasable_ = true;
    } else if (key == "fuse") {
      fusable_ = true;
    } else if (key == "batchcolor") {
      std::string name;
      if (words >> name) batchColorProperty_ = PropertyToID(name);
      else {
        problem = "@batchcolor needs a property";
        ok = false;
      }
    } else if (key == "keywords") {
      std::string k;
      while (words >> k) keywords_.push_back(k);
      // Several "@keywords" lines add up, and the limit applies to their total.
      if (keywords_.size() > 16) {
        problem = "at most 16 keywords";
        ok = false;
      }
    } else if (key == "pass") {
      // Stays -1 when the line has no index, so that case fails the range check as well.
      int index = -1;
      std::string sub;
      words >> index >> sub;
      if (index < 0 || index >= passCount) {
        problem = "pass index out of range";
        ok = false;
      } else {
        ok = ApplyDirective(passes_[index], sub, words, problem);
      }
    } else {
      std::string restArgs;
      std::getline(words, restArgs);
      // A directive without "@pass" goes to every pass. Lines apply in order, so it also
      // overwrites what an earlier "@pass" line set; put the general line first and the exceptions
      // after it.
      for (auto& p : passes_) {
        // Each pass needs a fresh stream, because applying the directive uses up the words.
        std::istringstream args(restArgs);
        if (!ApplyDirective(p, key, args, problem)) {
          ok = false;
          break;
        }
      }
    }
    if (!ok) {
      if (error) *error = "line " + std::to_string(no) + ": " + problem;
      return false;
    }
  }
  if (fusable_) {
    // The shell's pass and the surface's may differ in the faces they keep alone.
    bool alike = passes_.size() == 2;
    if (alike) {
      PassState shell = passes_[0];
      const PassState& surface = passes_[1];
      // The cull modes are checked here, and the rest is compared field by field below. The blend
      // factors must match even when blending is off, and a field added to PassState needs its own
      // comparison.
      alike = shell.cull == CullMode::Front && surface.cull == CullMode::Back;
      shell.cull = CullMode::Back;
      alike = alike && shell.blend == surface.blend && shell.src == surface.src && shell.dst == surface.dst &&
              shell.zwrite == surface.zwrite && shell.ztest == surface.ztest && shell.colorWrite == surface.colorWrite;
    }
    if (!alike) {
      if (error) *error = "@fuse needs two passes alike but for \"cull front\" in pass 0 and \"cull back\" in pass 1";
      return false;
    }
  }
  if (text.find("VERTEX") == std::string::npos || text.find("FRAGMENT") == std::string::npos) {
    if (error) *error = "needs both a VERTEX and a FRAGMENT section";
    return false;
  }
  return true;
}

bool Shader::isSupported() const {
  // 0 means not asked yet, 1 compiled and -1 failed, so a failed shader is not prepared again on
  // each call.
  if (compiledState != 0) return compiledState > 0;
  RenderSystem* rs = RenderSystem::Get();
  // Without a GPU the answer is yes but is not cached, so a device that appears later is still
  // asked.
  if (!rs || !rs->device().hasGpu()) return true;
  compiledState = rs->device().PrepareShader(*this) ? 1 : -1;
  return compiledState > 0;
}

// An index out of range gives the first pass instead of failing.
const PassState& Shader::pass(int index) const {
  if (index < 0 || index >= static_cast<int>(passes_.size())) return passes_.front();
  return passes_[index];
}

// The first entry wins if the source initialises a name twice; out is left alone when there is
// none.
bool Shader::UniformInitializer(int id, Vector4& out) const {
  for (const auto& [k, v] : initializers_)
    if (k == id) {
      out = v;
      return true;
    }
  return false;
}

// Position in order of declaration, or -1 if this shader doesn't declare the keyword.
int Shader::KeywordIndex(const std::string& keyword) const {
  for (size_t i = 0; i < keywords_.size(); ++i)
    if (keywords_[i] == keyword) return static_cast<int>(i);
  return -1;
}

}  // namespace platform
