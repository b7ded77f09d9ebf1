// A simple lit surface: texture times colour, lit by one directional light
// (global "_LightDir", pointing from the light, and "_LightColor") plus "_Ambient".
// @queue 2000
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform vec4 _Color = vec4(1.0);
uniform vec4 _LightDir = vec4(0.4, -0.7, 0.6, 0.0);
uniform vec4 _LightColor = vec4(1.0, 0.97, 0.9, 1.0);
uniform vec4 _Ambient = vec4(0.42, 0.45, 0.52, 1.0);
#ifdef VERTEX
out vec2 v_UV;
out vec3 v_Normal;
void main() {
  v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
  v_Normal = mat3(_ObjectToWorld) * a_Normal;
  gl_Position = _MatrixMVP * vec4(a_Position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 v_UV;
in vec3 v_Normal;
void main() {
  vec3 n = normalize(v_Normal);
  float d = max(dot(n, -normalize(_LightDir.xyz)), 0.0);
  vec4 c = texture(_MainTex, v_UV) * _Color;
  o_Color = vec4(c.rgb * (_Ambient.rgb + _LightColor.rgb * d), c.a);
}
#endif
