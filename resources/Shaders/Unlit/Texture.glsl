// Unlit texture: the main texture times the tint colour, opaque.
// @queue 2000
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform vec4 _Color = vec4(1.0);
#ifdef VERTEX
out vec2 v_UV;
void main() {
  v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = _MatrixMVP * vec4(a_Position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 v_UV;
void main() { o_Color = texture(_MainTex, v_UV) * _Color; }
#endif
