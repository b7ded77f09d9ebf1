// The road of the road-drawing game: a ribbon whose u runs from 1 at the
// road's start to 0 at its end, scaled by "_MainTex_ST".x (the repeat count
// along the road). Where the scaled u has passed "_Cutoff" the road is driven
// and shows "_CutoffColor"; ahead it shows the bare road with a dashed centre
// line. Both keep a darker kerb along the edges (v near 0 and 1).
// @queue 2000
// @cull off
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST = vec4(75.0, 1.0, 0.0, 0.0);
uniform vec4 _Color = vec4(0.36, 0.39, 0.47, 1.0);
uniform vec4 _DashColor = vec4(0.96, 0.96, 0.9, 1.0);
uniform vec4 _KerbColor = vec4(0.16, 0.17, 0.22, 1.0);
uniform vec4 _CutoffColor = vec4(1.0, 0.55, 0.2, 1.0);
uniform float _Cutoff = 75.0;
#include "../Include/TexturedVertex.glslinc"
#ifdef FRAGMENT
in vec2 v_UV;
void main() {
  float s = v_UV.x * _MainTex_ST.x;
  float across = abs(v_UV.y - 0.5) * 2.0;
  vec4 base = texture(_MainTex, vec2(s, v_UV.y)) * _Color;
  if (s >= _Cutoff) {
    // Driven: the paint, a little lighter in the middle.
    base = vec4(mix(_CutoffColor.rgb * 1.15, _CutoffColor.rgb * 0.85, across), 1.0);
  } else if (across < 0.08 && fract(s) < 0.5) {
    base = _DashColor;
  }
  if (across > 0.84) base = vec4(mix(base.rgb, _KerbColor.rgb, 0.8), 1.0);
  o_Color = vec4(min(base.rgb, vec3(1.0)), 1.0);
}
#endif
