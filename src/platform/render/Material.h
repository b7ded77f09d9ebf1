#pragma once
// Materials: a shader plus named float, colour, vector and texture properties
// (textures with offset and scale), enabled keywords and a render queue.
// Renderers share materials; `Renderer::material()` makes a renderer's own copy.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace platform {

class Shader;
class Texture;

// One property value. Colours and vectors are both four floats.
struct ShaderProperty {
  enum class Type : uint8_t { Float, Vector, Texture, Matrix };
  Type type = Type::Float;
  Vector4 value;
  Ref<Texture> texture;
  Vector4 st{1, 1, 0, 0};  // texture scale (xy) and offset (zw)
  Matrix4x4 matrix;
};

// Properties by interned id (Shader::PropertyToID).
class PropertyTable {
 public:
  const ShaderProperty* Find(int id) const {
    auto it = props_.find(id);
    return it == props_.end() ? nullptr : &it->second;
  }
  ShaderProperty& At(int id, ShaderProperty::Type type) {
    ShaderProperty& p = props_[id];
    p.type = type;
    return p;
  }
  ShaderProperty& Get(int id) { return props_[id]; }
  bool Has(int id) const { return props_.count(id) != 0; }
  void Erase(int id) { props_.erase(id); }
  void Clear() { props_.clear(); }
  const std::unordered_map<int, ShaderProperty>& all() const { return props_; }

 private:
  std::unordered_map<int, ShaderProperty> props_;
};

class Material final : public Object {
 public:
  Material();
  explicit Material(Shader* shader);
  ~Material() override;

  // Materials owned by the engine until destroyed or the engine ends.
  static Material* Create(Shader* shader);
  static Material* Create(const Material* source);  // a copy
  // A material of the named shader for engine defaults ("Sprites/Default"), shared per engine.
  static Material* Default(const std::string& shaderName);

  Shader* shader() const;
  void SetShader(Shader* shader);

  void SetFloat(const std::string& name, float value);
  void SetInt(const std::string& name, int value) { SetFloat(name, static_cast<float>(value)); }
  void SetColor(const std::string& name, Color value);
  void SetVector(const std::string& name, Vector4 value);
  void SetTexture(const std::string& name, Texture* value);
  void SetTextureOffset(const std::string& name, Vector2 offset);
  void SetTextureScale(const std::string& name, Vector2 scale);
  void SetMatrix(const std::string& name, const Matrix4x4& value);
  float GetFloat(const std::string& name) const;
  int GetInt(const std::string& name) const { return static_cast<int>(GetFloat(name)); }
  Color GetColor(const std::string& name) const;
  Vector4 GetVector(const std::string& name) const;
  Texture* GetTexture(const std::string& name) const;
  Vector2 GetTextureOffset(const std::string& name) const;
  Vector2 GetTextureScale(const std::string& name) const;
  bool HasProperty(const std::string& name) const;

  // "_Color" and "_MainTex".
  Color color() const { return GetColor("_Color"); }
  void SetColor(Color value) { SetColor("_Color", value); }
  Texture* mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(Texture* t) { SetTexture("_MainTex", t); }
  Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
  void SetMainTextureOffset(Vector2 o) { SetTextureOffset("_MainTex", o); }
  void SetMainTextureScale(Vector2 s) { SetTextureScale("_MainTex", s); }

  void EnableKeyword(const std::string& keyword);
  void DisableKeyword(const std::string& keyword);
  bool IsKeywordEnabled(const std::string& keyword) const;
  const std::vector<std::string>& shaderKeywords() const { return keywords_; }

  // The shader's queue unless set (-1).
  int renderQueue() const;
  void SetRenderQueue(int queue) {
    renderQueue_ = queue;
    ++version_;
  }
  int rawRenderQueue() const { return renderQueue_; }

  void CopyPropertiesFromMaterial(const Material* other);

  // ---- backend
  const PropertyTable& properties() const { return props_; }
  // Grows with every change of what the material draws (shader, values,
  // keywords, queue): a picture drawn with it is stale when this moved.
  uint64_t version() const { return version_; }
  // Which declared keywords of the shader are on (bit i = Shader::keywords()[i]),
  // with the global keywords included.
  uint64_t KeywordMask() const;
  // Parses a .mat.json description (see the loader).
  bool LoadJson(const std::string& text, const std::string& file);

 private:
  Ref<Shader> shader_;
  PropertyTable props_;
  std::vector<std::string> keywords_;
  int renderQueue_ = -1;
  uint64_t version_ = 1;
};

}  // namespace platform
