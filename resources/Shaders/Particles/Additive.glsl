// Additive particles: texture times vertex colour times tint, added to what is behind.
// Without a texture each quad shows a soft round dot (_SoftEdge 1).
// @queue 3000
// @blend SrcAlpha One
// @zwrite off
// @cull off
uniform sampler2D _MainTex;
uniform vec4 _TintColor = vec4(0.5, 0.5, 0.5, 0.5);
uniform float _SoftEdge = 1.0;
#ifdef VERTEX
out vec2 v_UV;
out vec4 v_Color;
void main() {
  v_UV = a_UV;
  v_Color = a_Color * _TintColor * 2.0;
  gl_Position = _MatrixMVP * vec4(a_Position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 v_UV;
in vec4 v_Color;
void main() {
  float soft = 1.0 - smoothstep(0.15, 0.5, length(v_UV - vec2(0.5)));
  vec4 c = texture(_MainTex, v_UV) * v_Color;
  c.a *= mix(1.0, soft, _SoftEdge);
  o_Color = c;
}
#endif
