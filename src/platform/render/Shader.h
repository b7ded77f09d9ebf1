#pragma once
// Shaders: GLSL programs read from resources/Shaders/<Name>.glsl, with render
// state and keywords declared in "// @" comment lines; and the per-engine
// global property table that every material falls back to.
//
//   // @queue 3000          render queue of materials that do not set one
//   // @blend SrcAlpha OneMinusSrcAlpha   (or "@blend off")
//   // @zwrite off          @ztest LEqual|Always|...   @cull back|front|off
//   // @keywords HAS_MASK ENABLE_DISSOLVE   (each enabled one becomes a #define)
//   // @passes 2            the body is compiled once per pass with PASS set
//   // @pass 1 blend One One   a directive for one pass only
//   // @batch [grow=_Grow] [normals=inverse]   the model matrix only moves
//                           positions and normals into the world: the renderer may
//                           draw meshes of one material together, moved into the
//                           world on the CPU (normals by the matrix, or with
//                           normals=inverse by its inverse transpose, normalised);
//                           vertices may move out by up to the float property
//                           _Grow (world units) from the mesh's bounds; with
//                           growflag, in a draw with "_VertexColor" 1 a vertex moves
//                           out only where a_Color.b is 1 (0: its object's _Grow
//                           is 0), so materials that differ only in having _Grow
//                           at 0 or at the draw's value share a draw
//   // @batchcolor _Color   with @batch: the colour property may come with the
//                           vertices instead (a_Color, used when the renderer sets
//                           "_VertexColor" to 1), so materials that differ in it
//                           alone share a draw; its default must be white
//   // @keywordprops KEYWORD [idle=_P:v] _A _B ...   the properties _A, _B... are
//                           read only with KEYWORD on; with idle=, KEYWORD on while
//                           the float _P is v draws as with it off: materials that
//                           differ only in those properties (and in KEYWORD, idle)
//                           share a draw while it is off or idle
//   // @atlas               _MainTex is sampled at the vertex texture coordinate
//                           alone (no _ST, no _TexelSize, no derived coordinates):
//                           small packable textures may come from an atlas page
//   // @fuse              two passes, pass 0 a shell drawn with "cull front" and pass
//                           1 the surface with "cull back", otherwise alike: the
//                           renderer may draw both in one pass-1 draw, with "_Fused"
//                           set to 1, every vertex twice: the shell's copies
//                           (a_Color.g = 1, their triangles turned around) and the
//                           surface's (a_Color.g = 0); the surfaces' triangles come
//                           first where the passes are opaque and test and write
//                           depth, else the shells' do
//   #ifdef VERTEX ... #endif  #ifdef FRAGMENT ... #endif
//   #include "../Include/FullScreen.glslinc"   a line that stands for the whole
//                           of that file (found from the including file's folder,
//                           includes in it expanded too): the stages several
//                           shaders share are written once
//   #ifdef MAIN_TEXTURE_UNSET  a shader whose text names it is also compiled with it
//                           defined, for the draws without a _MainTex (where the
//                           sampler reads plain white): it may then skip the read
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace platform {

class Texture;

// `text` with each `#include "file"` line replaced by that file's text (found
// from `folder`, its own includes expanded from its folder); false with the
// reason when a file is missing or the includes go round (or deeper than 8).
bool ExpandShaderIncludes(const std::string& text, const std::filesystem::path& folder, std::string& out,
                          std::string* error);

enum class BlendFactor { Zero, One, SrcColor, OneMinusSrcColor, SrcAlpha, OneMinusSrcAlpha, DstColor, OneMinusDstColor, DstAlpha, OneMinusDstAlpha };
enum class CullMode { Off, Front, Back };
enum class CompareFunction { Never, Less, Equal, LEqual, Greater, NotEqual, GEqual, Always };

// Fixed-function state of one pass.
struct PassState {
  bool blend = false;
  BlendFactor src = BlendFactor::One, dst = BlendFactor::Zero;
  bool zwrite = true;
  CompareFunction ztest = CompareFunction::LEqual;
  CullMode cull = CullMode::Back;
  bool colorWrite = true;
};

class Shader final : public Object {
 public:
  Shader();
  ~Shader() override;

  // "Unlit/Texture" -> resources/Shaders/Unlit/Texture.glsl; none when missing.
  static Shader* Find(const std::string& name);
  // Interned property names, for fast lookups.
  static int PropertyToID(const std::string& name);
  static const std::string& IDToName(int id);

  // ---- the global table of the current engine
  static void SetGlobalFloat(const std::string& name, float value);
  static void SetGlobalInt(const std::string& name, int value) { SetGlobalFloat(name, static_cast<float>(value)); }
  static void SetGlobalColor(const std::string& name, Color value);
  static void SetGlobalVector(const std::string& name, Vector4 value);
  static void SetGlobalTexture(const std::string& name, Texture* value);
  static void SetGlobalMatrix(const std::string& name, const Matrix4x4& value);
  static float GetGlobalFloat(const std::string& name);
  static int GetGlobalInt(const std::string& name) { return static_cast<int>(GetGlobalFloat(name)); }
  static Color GetGlobalColor(const std::string& name);
  static Vector4 GetGlobalVector(const std::string& name);
  static Texture* GetGlobalTexture(const std::string& name);
  static void EnableKeyword(const std::string& keyword);
  static void DisableKeyword(const std::string& keyword);
  static bool IsKeywordEnabled(const std::string& keyword);

  // Parses the source; false (logged by the caller) on bad directives.
  bool Parse(const std::string& shaderName, const std::string& text, std::string* error);

  const std::string& shaderName() const { return shaderName_; }
  // True when the source parsed and (on a GPU) every pass compiled.
  bool isSupported() const;
  int renderQueue() const { return renderQueue_; }
  int passCount() const { return static_cast<int>(passes_.size()); }
  const PassState& pass(int index) const;
  const std::string& source() const { return source_; }
  const std::vector<std::string>& keywords() const { return keywords_; }
  // Bit i set: keyword i of keywords() is declared.
  int KeywordIndex(const std::string& keyword) const;
  uint64_t serial() const { return serial_; }
  // "@batch": meshes of this shader may be drawn together in world space.
  bool batchable() const { return batchable_; }
  // The float property by which vertices may move out of the mesh (-1: none),
  // and its value in the source when a material leaves it unset.
  int batchGrowProperty() const { return batchGrowProperty_; }
  float batchGrowDefault() const { return batchGrowDefault_; }
  // "normals=inverse": the shader turns normals by the inverse transpose (and normalises them).
  bool batchNormalsByInverse() const { return batchNormalsByInverse_; }
  // "growflag": whether the grow may be switched off per vertex (a_Color.b).
  bool batchGrowPerVertex() const { return batchGrowPerVertex_; }
  // "@keywordprops": a keyword, its idle float property and value (-1: none),
  // and the properties only it reads.
  struct KeywordProperties {
    int keyword = -1;  // index in keywords()
    int idleProperty = -1;
    float idleValue = 0.0f;
    std::vector<int> properties;
  };
  const std::vector<KeywordProperties>& keywordProperties() const { return keywordProperties_; }
  // The value a uniform float or vec4 of the source starts with ("= 0.5",
  // "= vec4(1.0)", "= vec4(0.1, 0.2, 0.3, 1.0)"); none when it has none.
  // A float reads as (v, 0, 0, 0).
  bool UniformInitializer(int id, Vector4& out) const;
  // "@batchcolor": the colour property that may come with the vertices (-1: none).
  int batchColorProperty() const { return batchColorProperty_; }
  // "@atlas": _MainTex is read at the vertex texture coordinate alone, so its
  // images may come from an atlas page.
  bool atlasable() const { return atlasable_; }
  // "@fuse": both passes may be drawn as one (see above).
  bool fusable() const { return fusable_; }
  // The text names MAIN_TEXTURE_UNSET (see above).
  bool hasUnsetMainTextureVariant() const { return unsetMainTextureVariant_; }

  // Set by the GPU backend after compiling (false: a pass failed).
  mutable int compiledState = 0;  // 0 untried, 1 ok, -1 failed

 private:
  std::string shaderName_;
  std::string source_;
  std::vector<PassState> passes_;
  std::vector<std::string> keywords_;
  int renderQueue_ = 2000;
  bool batchable_ = false;
  int batchGrowProperty_ = -1;
  float batchGrowDefault_ = 0.0f;
  int batchColorProperty_ = -1;
  bool atlasable_ = false;
  bool fusable_ = false;
  bool unsetMainTextureVariant_ = false;
  bool batchNormalsByInverse_ = false;
  bool batchGrowPerVertex_ = false;
  std::vector<KeywordProperties> keywordProperties_;
  std::vector<std::pair<int, Vector4>> initializers_;
  uint64_t serial_;
};

}  // namespace platform
