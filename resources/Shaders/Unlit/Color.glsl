// Unlit colour: one flat colour, opaque.
// @queue 2000
uniform vec4 _Color = vec4(1.0);
#ifdef VERTEX
void main() { gl_Position = _MatrixMVP * vec4(a_Position, 1.0); }
#endif
#ifdef FRAGMENT
void main() { o_Color = _Color; }
#endif
