// The cut line of the drawing games: a ribbon whose u runs from 1 at the
// path's start to 0 at its end. Scaled by the main texture's tiling it is
// compared with _Cutoff: from the start up to the cut point the line shows in
// _CutoffColor; beyond it a dashed guide in _Color shows the way still to cut.
// @queue 2500
// @blend SrcAlpha OneMinusSrcAlpha
// @zwrite off
// @cull off
uniform vec4 _MainTex_ST = vec4(1.0, 1.0, 0.0, 0.0);
uniform vec4 _Color = vec4(0.2, 0.2, 0.2, 0.8);
uniform vec4 _CutoffColor = vec4(1.0, 0.3, 0.2, 1.0);
uniform float _Cutoff = 1.0;
#include "../Include/TexturedVertex.glslinc"
#ifdef FRAGMENT
in vec2 v_UV;
void main() {
  float u = v_UV.x * _MainTex_ST.x;
  if (u >= _Cutoff) {
    o_Color = _CutoffColor;
    return;
  }
  if (fract(u) > 0.55) discard;
  float edge = abs(v_UV.y - 0.5) * 2.0;
  o_Color = vec4(_Color.rgb, _Color.a * (1.0 - 0.4 * edge));
}
#endif
