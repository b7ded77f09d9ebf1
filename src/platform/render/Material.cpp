/*
 * Holds a shader together with the property values, keywords and render queue it is drawn with,
 * and builds such materials from code or from JSON files. Setters and getters turn a property name
 * into an id and work on one property table. The changes made here also raise a version counter.
 * Create hands new materials to the RenderSystem, while the loader registered here returns them to
 * the resource system. LoadJson goes through the same setters as code does, so both routes follow
 * the same rules.
 */
#include "platform/storage/Files.h"
#include "platform/render/Material.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Resources.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace platform {

namespace {

// Runs during static initialization to register the loader for ".mat.json" files; the int exists
// only to give the lambda something to initialize. A file that cannot be read or parsed yields
// null.
const int kRegisterMaterialLoader = [] {
  ResourceLoaders::Get().Add(
      typeid(Material),
      {{".mat.json"}, [](const std::filesystem::path& file, const std::string&) -> std::unique_ptr<Object> {
         auto text = ReadFileText(file);
         if (!text) return nullptr;
         auto m = std::make_unique<Material>();
         if (!m->LoadJson(*text, file.string())) return nullptr;
         return m;
       }});
  return 0;
}();

// Accepts arrays longer than n and reads just the first n. It writes while it checks, so out may
// be partly overwritten when it returns false.
bool ReadFloats(const Json& j, float* out, size_t n) {
  if (!j.is_array() || j.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

}  // namespace

static auto kMaterialType = Register<Material>("Material");

Material::Material() = default;
Material::Material(Shader* shader) : shader_(shader) {
  if (shader) name = shader->shaderName();
}
Material::~Material() = default;

// The RenderSystem takes ownership and the caller gets a plain pointer. Without one there is no
// owner, so the new material is destroyed and null returned.
Material* Material::Create(Shader* shader) {
  auto m = std::make_unique<Material>(shader);
  if (RenderSystem* rs = RenderSystem::Get()) return rs->Adopt(std::move(m));
  return nullptr;
}

// A null source gives a material without a shader, rather than a failure.
Material* Material::Create(const Material* source) {
  auto m = std::make_unique<Material>(source ? source->shader() : nullptr);
  if (source) {
    m->CopyPropertiesFromMaterial(source);
    // The name is not among the copied properties, and the constructor has already set it to the
    // shader's.
    m->name = source->name;
  }
  if (RenderSystem* rs = RenderSystem::Get()) return rs->Adopt(std::move(m));
  return nullptr;
}

Material* Material::Default(const std::string& shaderName) {
  RenderSystem* rs = RenderSystem::Get();
  return rs ? rs->DefaultMaterial(shaderName) : nullptr;
}

Shader* Material::shader() const { return shader_.get(); }
// Property values and keywords stay as they are, so they carry over to the new shader.
void Material::SetShader(Shader* shader) {
  shader_ = shader;
  ++version_;
}

// A float sits in the x component of the four-part value, where GetFloat reads it.
void Material::SetFloat(const std::string& n, float v) {
  ++version_;
  props_.At(Shader::PropertyToID(n), ShaderProperty::Type::Float).value = {v, 0, 0, 0};
}
// Colours are stored with the Vector type, so GetVector can read a colour and GetColor a vector.
void Material::SetColor(const std::string& n, Color v) {
  ++version_;
  props_.At(Shader::PropertyToID(n), ShaderProperty::Type::Vector).value = Vector4(v);
}
void Material::SetVector(const std::string& n, Vector4 v) {
  ++version_;
  props_.At(Shader::PropertyToID(n), ShaderProperty::Type::Vector).value = v;
}
// Scale and offset are reset only when the entry was not a texture before; swapping one texture
// for another keeps them.
void Material::SetTexture(const std::string& n, Texture* t) {
  ++version_;
  ShaderProperty& p = props_.Get(Shader::PropertyToID(n));
  if (p.type != ShaderProperty::Type::Texture) {
    p.type = ShaderProperty::Type::Texture;
    p.st = {1, 1, 0, 0};
  }
  p.texture = t;
}
// Scale is in st.xy and offset in st.zw. Marking the entry as a texture here lets the offset be
// set first and survive a later SetTexture.
void Material::SetTextureOffset(const std::string& n, Vector2 o) {
  ++version_;
  ShaderProperty& p = props_.Get(Shader::PropertyToID(n));
  if (p.type != ShaderProperty::Type::Texture) {
    p.type = ShaderProperty::Type::Texture;
    p.st = {1, 1, 0, 0};
  }
  p.st.z = o.x;
  p.st.w = o.y;
}
// Touches only st.xy: scale {2, 1} on an st of {1, 1, 0.5, 0} gives {2, 1, 0.5, 0}.
void Material::SetTextureScale(const std::string& n, Vector2 s) {
  ++version_;
  ShaderProperty& p = props_.Get(Shader::PropertyToID(n));
  if (p.type != ShaderProperty::Type::Texture) {
    p.type = ShaderProperty::Type::Texture;
    p.st = {1, 1, 0, 0};
  }
  p.st.x = s.x;
  p.st.y = s.y;
}
void Material::SetMatrix(const std::string& n, const Matrix4x4& m) {
  ++version_;
  props_.At(Shader::PropertyToID(n), ShaderProperty::Type::Matrix).matrix = m;
}

// The type is not checked: for a vector or colour this returns its first component.
float Material::GetFloat(const std::string& n) const {
  const ShaderProperty* p = props_.Find(Shader::PropertyToID(n));
  return p ? p->value.x : 0.0f;
}
Color Material::GetColor(const std::string& n) const {
  const ShaderProperty* p = props_.Find(Shader::PropertyToID(n));
  // An unset "_Color" reads as white; other unset names read as transparent.
  if (!p) return n == "_Color" ? Color::white() : Color::clear();
  return {p->value.x, p->value.y, p->value.z, p->value.w};
}
Vector4 Material::GetVector(const std::string& n) const {
  const ShaderProperty* p = props_.Find(Shader::PropertyToID(n));
  return p ? p->value : Vector4::zero();
}
Texture* Material::GetTexture(const std::string& n) const {
  const ShaderProperty* p = props_.Find(Shader::PropertyToID(n));
  return p && p->type == ShaderProperty::Type::Texture ? p->texture.get() : nullptr;
}
Vector2 Material::GetTextureOffset(const std::string& n) const {
  const ShaderProperty* p = props_.Find(Shader::PropertyToID(n));
  return p && p->type == ShaderProperty::Type::Texture ? Vector2(p->st.z, p->st.w) : Vector2::zero();
}
// Falls back to one, not zero, which matches the scale a new texture entry starts with.
Vector2 Material::GetTextureScale(const std::string& n) const {
  const ShaderProperty* p = props_.Find(Shader::PropertyToID(n));
  return p && p->type == ShaderProperty::Type::Texture ? Vector2(p->st.x, p->st.y) : Vector2::one();
}
bool Material::HasProperty(const std::string& n) const {
  if (props_.Has(Shader::PropertyToID(n))) return true;
  // A uniform of that name in the shader also counts.
  return shader_ && shader_->source().find(n) != std::string::npos;
}

// Keeps the list free of duplicates, though the version rises even when the keyword was already
// on.
void Material::EnableKeyword(const std::string& k) {
  ++version_;
  if (std::find(keywords_.begin(), keywords_.end(), k) == keywords_.end()) keywords_.push_back(k);
}
void Material::DisableKeyword(const std::string& k) {
  ++version_;
  std::erase(keywords_, k);
}
bool Material::IsKeywordEnabled(const std::string& k) const {
  return std::find(keywords_.begin(), keywords_.end(), k) != keywords_.end();
}

int Material::renderQueue() const {
  // A negative value means no queue was set, so 0 is a valid choice. Otherwise the shader decides,
  // or 2000 without a shader.
  if (renderQueue_ >= 0) return renderQueue_;
  return shader_ ? shader_->renderQueue() : 2000;
}

// Replaces all properties, keywords and the queue setting instead of merging them. A shader
// already set here is kept; the other's is taken only when there is none.
void Material::CopyPropertiesFromMaterial(const Material* other) {
  if (!other) return;
  ++version_;
  props_ = other->props_;
  keywords_ = other->keywords_;
  renderQueue_ = other->renderQueue_;
  if (!shader_) shader_ = other->shader_;
}

// Combines the material's and the global keywords into one bit per keyword the shader knows. If
// the enabled ones have indices 0 and 2, the mask is 1 | 4 = 5. A keyword on in both places sets
// the same bit once.
uint64_t Material::KeywordMask() const {
  Shader* s = shader_.get();
  if (!s || s->keywords().empty()) return 0;
  uint64_t mask = 0;
  for (const auto& k : keywords_) {
    int i = s->KeywordIndex(k);
    // A negative index means the shader does not declare the keyword, which is then ignored. The
    // 64-bit one is needed for indices above 30, and an index must stay below 64.
    if (i >= 0) mask |= uint64_t{1} << i;
  }
  if (RenderSystem* rs = RenderSystem::Get())
    for (const auto& k : rs->globalKeywords()) {
      int i = s->KeywordIndex(k);
      if (i >= 0) mask |= uint64_t{1} << i;
    }
  return mask;
}

// {"shader": "Unlit/Texture", "renderQueue": 3000, "keywords": ["HAS_MASK"],
//  "floats": {"_Amount": 0.5}, "colors": {"_Color": [1, 0, 0, 1]}, "vectors": {"_Canvas_ST": [1, 1, 0, 0]},
//  "textures": {"_MainTex": "Textures/x" or {"texture": "Textures/x", "offset": [0, 0], "scale": [1, 1]}}}
bool Material::LoadJson(const std::string& text, const std::string& file) {
  Json j;
  // Json::parse throws on malformed text; it is logged here and the material stays unchanged.
  try {
    j = Json::parse(text);
  } catch (const std::exception& e) {
    Log::Error(file + ": not valid JSON: " + e.what());
    return false;
  }
  if (!j.is_object()) {
    Log::Error(file + ": a material file holds an object");
    return false;
  }
  std::string shaderName = j.value("shader", std::string("Unlit/Texture"));
  Shader* s = Shader::Find(shaderName);
  if (!s) {
    Log::Error(file + ": shader \"" + shaderName + "\" not found");
    // A missing shader is logged but does not fail the load: the material continues with
    // "Unlit/Color" and its properties are still read.
    s = Shader::Find("Unlit/Color");
  }
  ++version_;
  shader_ = s;
  // Without the key, -1 leaves the choice of queue to the shader.
  renderQueue_ = j.value("renderQueue", -1);
  if (j.contains("keywords") && j["keywords"].is_array())
    for (auto& k : j["keywords"])
      if (k.is_string()) EnableKeyword(k.get<std::string>());
  if (j.contains("floats") && j["floats"].is_object())
    for (auto& [k, v] : j["floats"].items()) {
      // A bad entry is logged and skipped, and the rest of the file still loads.
      if (v.is_number()) SetFloat(k, v.get<float>());
      else Log::Error(file + ": float \"" + k + "\" is not a number");
    }
  if (j.contains("colors") && j["colors"].is_object())
    for (auto& [k, v] : j["colors"].items()) {
      // Three numbers are enough, as alpha starts at 1: [1, 0, 0] becomes opaque red.
      float f[4] = {1, 1, 1, 1};
      if (ReadFloats(v, f, 3)) {
        if (v.size() >= 4) f[3] = v[3].get<float>();
        SetColor(k, Color(f[0], f[1], f[2], f[3]));
      } else {
        Log::Error(file + ": colour \"" + k + "\" needs [r, g, b, a]");
      }
    }
  if (j.contains("vectors") && j["vectors"].is_object())
    for (auto& [k, v] : j["vectors"].items()) {
      // At least two numbers are needed and the others stay 0: [2, 3] becomes (2, 3, 0, 0).
      float f[4] = {0, 0, 0, 0};
      if (ReadFloats(v, f, 2)) {
        for (size_t i = 2; i < 4 && i < v.size(); ++i) f[i] = v[i].get<float>();
        SetVector(k, Vector4(f[0], f[1], f[2], f[3]));
      } else {
        Log::Error(file + ": vector \"" + k + "\" needs [x, y, z, w]");
      }
    }
  if (j.contains("textures") && j["textures"].is_object())
    for (auto& [k, v] : j["textures"].items()) {
      std::string path;
      if (v.is_string()) path = v.get<std::string>();
      else if (v.is_object()) path = v.value("texture", std::string());
      if (!path.empty()) {
        Texture2D* t = Resources::Load<Texture2D>(path);
        if (!t) Log::Error(file + ": texture \"" + path + "\" of \"" + k + "\" could not be loaded");
        // Set even when loading failed, so the property exists with a null texture and its offset
        // and scale still apply.
        SetTexture(k, t);
      } else {
        // An empty or absent path deliberately reaches the table as a null texture.
        SetTexture(k, nullptr);
      }
      if (v.is_object()) {
        float f[2];
        // Offset and scale are independent and optional; one that is missing or malformed is
        // passed over without a message.
        if (v.contains("offset") && ReadFloats(v["offset"], f, 2)) SetTextureOffset(k, {f[0], f[1]});
        if (v.contains("scale") && ReadFloats(v["scale"], f, 2)) SetTextureScale(k, {f[0], f[1]});
      }
    }
  // True means that the text was a JSON object, even if single entries were logged as wrong.
  return true;
}

}  // namespace platform
