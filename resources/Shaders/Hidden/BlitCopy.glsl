// Plain copy of the source for blits without a material.
// @ztest Always
// @zwrite off
// @cull off
uniform sampler2D _MainTex;
#ifdef VERTEX
out vec2 v_UV;
void main() {
  v_UV = a_UV;
  gl_Position = _MatrixMVP * vec4(a_Position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 v_UV;
void main() { o_Color = texture(_MainTex, v_UV); }
#endif
