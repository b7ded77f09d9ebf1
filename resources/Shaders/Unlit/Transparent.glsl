// Unlit transparent: the main texture times the tint and the vertex colour, alpha blended.
// @queue 3000
// @blend SrcAlpha OneMinusSrcAlpha
// @zwrite off
// @cull off
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform vec4 _Color = vec4(1.0);
#ifdef VERTEX
out vec2 v_UV;
out vec4 v_Color;
void main() {
  v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
  v_Color = a_Color;
  gl_Position = _MatrixMVP * vec4(a_Position, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 v_UV;
in vec4 v_Color;
void main() { o_Color = texture(_MainTex, v_UV) * _Color * v_Color; }
#endif
