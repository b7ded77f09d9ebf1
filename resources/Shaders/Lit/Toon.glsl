// Cartoon surface of the character, hat and pin models: colour lit by one
// directional light in two soft tones (globals "_LightDir", "_LightColor",
// "_Ambient", as for Lit/Simple), with a dark outline from the back faces
// pushed out along the normals by "_OutlineWidth" world units, so
// every part keeps the same line width however it is scaled. With
// ENABLE_DISSOLVE the parts where "_DissolveTex" lies below "_Amount" are cut
// away behind a glowing edge. Both passes may come in one draw ("_Fused" 1):
// vertices with a_Color.g = 1 are the shell's, their triangles turned around,
// so that culling back faces keeps the shell's back faces. In draws of several
// objects ("_VertexColor" 1) a vertex's a_Color.b is 1 where its object has a
// line and 0 where it has none (eyes, mouths). The dissolve's values count
// only while it is on and under way: at "_Amount" 0 nothing is cut and no
// edge shows.
// @queue 2000
// @batch grow=_OutlineWidth normals=inverse growflag
// @batchcolor _Color
// @passes 2
// @pass 0 cull front
// @fuse
// @keywords ENABLE_DISSOLVE
// @keywordprops ENABLE_DISSOLVE idle=_Amount:0 _DissolveTex _Amount _EdgeWidth _EdgeColor
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform vec4 _Color = vec4(1.0);
// 1 in draws of several objects: each vertex brings the number of its
// object's colour among the draw's _BatchPalette0..3 (four colours each,
// the elements of _BatchPalette).
uniform float _VertexColor = 0.0;
uniform float _Fused = 0.0;
uniform mat4 _BatchPalette[4];
uniform vec4 _OutlineColor = vec4(0.09, 0.08, 0.12, 1.0);
uniform float _OutlineWidth = 0.018;
uniform vec4 _LightDir = vec4(0.4, -0.7, 0.6, 0.0);
uniform vec4 _LightColor = vec4(1.0, 0.97, 0.9, 1.0);
uniform vec4 _Ambient = vec4(0.42, 0.45, 0.52, 1.0);
uniform sampler2D _DissolveTex;
uniform float _Amount = 0.0;
uniform float _EdgeWidth = 0.06;
uniform vec4 _EdgeColor = vec4(1.0, 0.6, 0.1, 1.0);
#ifdef VERTEX
vec4 BatchColor() {
  // Indexed in the uniforms themselves: a copy of a palette matrix indexed
  // at run time costs the software rasteriser several times the whole shader.
  int k = int(a_Color.r * 255.0 + 0.5);
  return _BatchPalette[k / 4][k % 4];
}
out vec2 v_UV;
out vec2 v_Noise;
out vec3 v_Normal;
flat out vec4 v_Tint;
flat out float v_Shell;
void main() {
  v_Tint = _VertexColor > 0.5 ? BatchColor() : vec4(1.0);
  v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
  v_Noise = a_UV;
  vec3 n = normalize(transpose(mat3(_WorldToObject)) * a_Normal);
  v_Normal = n;
  vec4 world = _ObjectToWorld * vec4(a_Position, 1.0);
#if PASS == 0
  bool shell = true;
#else
  bool shell = _Fused > 0.5 && a_Color.g > 0.5;
#endif
  v_Shell = shell ? 1.0 : 0.0;
  float width = _VertexColor > 0.5 ? _OutlineWidth * a_Color.b : _OutlineWidth;
  if (shell) world.xyz += n * width;
  gl_Position = _MatrixVP * world;
}
#endif
#ifdef FRAGMENT
in vec2 v_UV;
in vec2 v_Noise;
in vec3 v_Normal;
flat in vec4 v_Tint;
flat in float v_Shell;
void main() {
#ifdef ENABLE_DISSOLVE
  float noise = texture(_DissolveTex, v_Noise).r;
  if (noise < _Amount) discard;
  bool edge = _Amount > 0.0 && noise < _Amount + _EdgeWidth;
#else
  bool edge = false;
#endif
  if (v_Shell > 0.5) {
    o_Color = edge ? _EdgeColor : _OutlineColor;
    return;
  }
  float d = max(dot(normalize(v_Normal), -normalize(_LightDir.xyz)), 0.0);
  float tone = mix(0.35, 1.0, smoothstep(0.05, 0.45, d));
#ifdef MAIN_TEXTURE_UNSET
  // Plain white: the colour alone.
  vec4 c = mix(_Color, v_Tint, _VertexColor);
#else
  vec4 c = texture(_MainTex, v_UV) * mix(_Color, v_Tint, _VertexColor);
#endif
  o_Color = edge ? _EdgeColor : vec4(c.rgb * (_Ambient.rgb + _LightColor.rgb * tone), c.a);
}
#endif
