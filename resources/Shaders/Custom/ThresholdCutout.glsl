// Threshold cut-out: turns a blurred image into hard-edged blobs. Where the
// alpha passes _Cutoff the colour shows (un-premultiplied, tinted), elsewhere
// nothing; a thin darker rim marks the edge.
// @queue 3000
// @blend SrcAlpha OneMinusSrcAlpha
// @ztest Always
// @zwrite off
// @cull off
uniform sampler2D _MainTex;
uniform vec4 _Color = vec4(1.0);
uniform float _Cutoff = 0.35;
uniform float _Rim = 0.08;
#include "../Include/TexturedVertex.glslinc"
#ifdef FRAGMENT
in vec2 v_UV;
void main() {
  vec4 c = texture(_MainTex, v_UV);
  if (c.a < _Cutoff) discard;
  vec3 rgb = c.rgb / max(c.a, 0.001);
  float rim = smoothstep(_Cutoff, _Cutoff + _Rim, c.a);
  o_Color = vec4(rgb * mix(0.7, 1.0, rim), 1.0) * _Color;
}
#endif
