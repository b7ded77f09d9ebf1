// A simple lit surface: texture times colour, lit by one directional light
// (global "_LightDir", pointing from the light, and "_LightColor") plus "_Ambient".
// @queue 2000
// @batch
// @batchcolor _Color
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform vec4 _Color = vec4(1.0);
// 1 in draws of several objects: each vertex brings the number of its
// object's colour among the draw's _BatchPalette0..3 (four colours each,
// the elements of _BatchPalette).
uniform float _VertexColor = 0.0;
uniform mat4 _BatchPalette[4];
uniform vec4 _LightDir = vec4(0.4, -0.7, 0.6, 0.0);
uniform vec4 _LightColor = vec4(1.0, 0.97, 0.9, 1.0);
uniform vec4 _Ambient = vec4(0.42, 0.45, 0.52, 1.0);
#ifdef VERTEX
vec4 BatchColor() {
  // Indexed in the uniforms themselves: a copy of a palette matrix indexed
  // at run time costs the software rasteriser several times the whole shader.
  int k = int(a_Color.r * 255.0 + 0.5);
  return _BatchPalette[k / 4][k % 4];
}
out vec2 v_UV;
out vec3 v_Normal;
flat out vec4 v_Tint;
void main() {
  v_Tint = _VertexColor > 0.5 ? BatchColor() : vec4(1.0);
  v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
  v_Normal = mat3(_ObjectToWorld) * a_Normal;
  gl_Position = _MatrixMVP * vec4(a_Position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 v_UV;
in vec3 v_Normal;
flat in vec4 v_Tint;
void main() {
  vec3 n = normalize(v_Normal);
  float d = max(dot(n, -normalize(_LightDir.xyz)), 0.0);
#ifdef MAIN_TEXTURE_UNSET
  // Plain white: the colour alone.
  vec4 c = mix(_Color, v_Tint, _VertexColor);
#else
  vec4 c = texture(_MainTex, v_UV) * mix(_Color, v_Tint, _VertexColor);
#endif
  o_Color = vec4(c.rgb * (_Ambient.rgb + _LightColor.rgb * d), c.a);
}
#endif
