// Dissolve: the main texture times the colour; with ENABLE_DISSOLVE the parts
// where the noise texture "_DissolveTex" lies below "_Amount" are cut away,
// with a glowing edge. Texels with alpha below "_AlphaCutoff" are cut too.
// @queue 2000
// @keywords ENABLE_DISSOLVE
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform vec4 _Color = vec4(1.0);
uniform sampler2D _DissolveTex;
uniform float _Amount = 0.0;
uniform float _AlphaCutoff = 0.5;
uniform float _EdgeWidth = 0.06;
uniform vec4 _EdgeColor = vec4(1.0, 0.6, 0.1, 1.0);
#ifdef VERTEX
out vec2 v_UV;
out vec2 v_Noise;
void main() {
  v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
  v_Noise = a_UV;
  gl_Position = _MatrixMVP * vec4(a_Position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 v_UV;
in vec2 v_Noise;
void main() {
  vec4 c = texture(_MainTex, v_UV) * _Color;
  if (c.a < _AlphaCutoff) discard;
#ifdef ENABLE_DISSOLVE
  float n = texture(_DissolveTex, v_Noise).r;
  if (n < _Amount) discard;
  if (_Amount > 0.0 && n < _Amount + _EdgeWidth) c = _EdgeColor;
#endif
  o_Color = c;
}
#endif
