// Outlined mesh: pass 0 draws the back faces pushed out along the normals in
// "_OutlineColor" ("_OutlineWidth" in object units, times 1.5 while the global
// "_MaximizeOutline" is 1); pass 1 draws the textured, simply lit surface.
// @queue 2000
// @passes 2
// @pass 0 cull front
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform vec4 _Color = vec4(1.0);
uniform vec4 _OutlineColor = vec4(0.1, 0.1, 0.15, 1.0);
uniform float _OutlineWidth = 0.03;
uniform float _MaximizeOutline = 0.0;
#ifdef VERTEX
out vec2 v_UV;
out vec3 v_Normal;
void main() {
  v_UV = a_UV * _MainTex_ST.xy + _MainTex_ST.zw;
  v_Normal = normalize(mat3(_ObjectToWorld) * a_Normal);
  vec3 p = a_Position;
#if PASS == 0
  p += normalize(a_Normal) * _OutlineWidth * mix(1.0, 1.5, _MaximizeOutline);
#endif
  gl_Position = _MatrixMVP * vec4(p, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 v_UV;
in vec3 v_Normal;
void main() {
#if PASS == 0
  o_Color = _OutlineColor;
#else
  float light = 0.55 + 0.45 * max(dot(normalize(v_Normal), normalize(vec3(-0.4, 0.7, -0.6))), 0.0);
  vec4 c = texture(_MainTex, v_UV) * _Color;
  o_Color = vec4(c.rgb * light, c.a);
#endif
}
#endif
