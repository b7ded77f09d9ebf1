// The overlay's default: texture times vertex colour, alpha blended, no depth.
// @queue 3000
// @atlas
// @blend SrcAlpha OneMinusSrcAlpha
// @ztest Always
// @zwrite off
// @cull off
uniform sampler2D _MainTex;
uniform vec4 _Color = vec4(1.0);
#ifdef VERTEX
out vec2 v_UV;
out vec4 v_Color;
void main() {
  v_UV = a_UV;
  v_Color = a_Color * _Color;
  gl_Position = _MatrixMVP * vec4(a_Position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 v_UV;
in vec4 v_Color;
void main() { o_Color = texture(_MainTex, v_UV) * v_Color; }
#endif
