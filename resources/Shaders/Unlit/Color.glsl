// Unlit colour: one flat colour, opaque.
// @queue 2000
// @batch
// @batchcolor _Color
uniform vec4 _Color = vec4(1.0);
// 1 in draws of several objects: each vertex brings the number of its
// object's colour among the draw's _BatchPalette0..3 (four colours each,
// the elements of _BatchPalette).
uniform float _VertexColor = 0.0;
uniform mat4 _BatchPalette[4];
#ifdef VERTEX
vec4 BatchColor() {
  // Indexed in the uniforms themselves: a copy of a palette matrix indexed
  // at run time costs the software rasteriser several times the whole shader.
  int k = int(a_Color.r * 255.0 + 0.5);
  return _BatchPalette[k / 4][k % 4];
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
