// A lit surface that can be eaten away: texture times colour times the vertex
// colour (white for meshes without colours), lit by one directional light
// (global "_LightDir", "_LightColor") plus "_Ambient". With ENABLE_DISSOLVE
// the parts where the noise "_DissolveTex" lies below "_Amount" are cut away
// behind a glowing edge: 0 shows the whole model, 1 nothing.
// @queue 2000
// @cull off
// @keywords ENABLE_DISSOLVE
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform vec4 _Color = vec4(1.0);
uniform vec4 _LightDir = vec4(0.4, -0.7, 0.6, 0.0);
uniform vec4 _LightColor = vec4(1.0, 0.97, 0.9, 1.0);
uniform vec4 _Ambient = vec4(0.42, 0.45, 0.52, 1.0);
uniform sampler2D _DissolveTex;
uniform float _Amount = 0.0;
uniform float _EdgeWidth = 0.06;
uniform vec4 _EdgeColor = vec4(0.6, 1.0, 0.3, 1.0);
#ifdef VERTEX
out vec2 v_UV;
out vec2 v_Noise;
out vec3 v_Normal;
out vec4 v_Color;
void main() {
  v_Color = a_Color;
  v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
  v_Noise = a_UV;
  v_Normal = mat3(_ObjectToWorld) * a_Normal;
  gl_Position = _MatrixMVP * vec4(a_Position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 v_UV;
in vec2 v_Noise;
in vec3 v_Normal;
in vec4 v_Color;
void main() {
  vec3 n = normalize(v_Normal);
  float d = max(dot(n, -normalize(_LightDir.xyz)), 0.0);
  vec4 c = texture(_MainTex, v_UV) * _Color * v_Color;
  c = vec4(c.rgb * (_Ambient.rgb + _LightColor.rgb * d), c.a);
#ifdef ENABLE_DISSOLVE
  float k = texture(_DissolveTex, v_Noise).r;
  if (_Amount >= 1.0 || k < _Amount) discard;
  if (_Amount > 0.0 && k < _Amount + _EdgeWidth) c = _EdgeColor;
#endif
  o_Color = c;
}
#endif
