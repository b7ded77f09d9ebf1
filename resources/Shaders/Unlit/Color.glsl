// Unlit colour: one flat colour, opaque.
// @queue 2000
// @batch
// @batchcolor _Color
uniform vec4 _Color = vec4(1.0);
// 1 in draws of several objects: each vertex brings the number of its
// object's colour among the draw's _BatchPalette0..3 (four colours each).
uniform float _VertexColor = 0.0;
uniform mat4 _BatchPalette0;
uniform mat4 _BatchPalette1;
uniform mat4 _BatchPalette2;
uniform mat4 _BatchPalette3;
#ifdef VERTEX
vec4 BatchColor() {
  int k = int(a_Color.r * 255.0 + 0.5);
  mat4 p = k < 4 ? _BatchPalette0 : k < 8 ? _BatchPalette1 : k < 12 ? _BatchPalette2 : _BatchPalette3;
  return p[k % 4];
}
flat out vec4 v_Tint;
void main() {
  v_Tint = _VertexColor > 0.5 ? BatchColor() : vec4(1.0);
  gl_Position = _MatrixMVP * vec4(a_Position, 1.0);
}
#endif
#ifdef FRAGMENT
flat in vec4 v_Tint;
void main() { o_Color = mix(_Color, v_Tint, _VertexColor); }
#endif
