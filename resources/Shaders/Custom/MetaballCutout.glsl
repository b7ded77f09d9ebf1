// Liquid cut-out: turns the blurred image of the drops into hard-edged blobs
// laid over the background.
//
// The drops are drawn over a clear target, so after the blur the alpha says
// how much liquid covers a pixel and rgb / alpha is the liquid's colour
// (premultiplied by alpha). Liquid colours keep their brightest channel at
// full strength when opaque; a dimmer colour (gas) is drawn see-through by
// the same amount. Near the edge the colour turns lighter, like the rim of a
// drop of water, and deep inside it darkens a little, so a pool has body.
// @queue 3000
// @blend One OneMinusSrcAlpha
// @ztest Always
// @zwrite off
// @cull off
uniform sampler2D _MainTex;
uniform float _Cutoff = 0.35;      // coverage where the liquid begins
uniform float _EdgeWidth = 0.2;    // coverage over which the lighter rim fades
uniform float _EdgeLighten = 0.5;  // how far the rim goes towards white
uniform float _Depth = 0.15;       // how much darker the deep inside is
#include "../Include/TexturedVertex.glslinc"
#ifdef FRAGMENT
in vec2 v_UV;
void main() {
  vec4 c = texture(_MainTex, v_UV);
  float a = c.a;
  // Anti-aliased edge: one screen pixel of softness across the threshold.
  float aa = max(fwidth(a), 1e-4);
  float body = smoothstep(_Cutoff - aa, _Cutoff + aa, a);
  if (body <= 0.0) discard;
  vec3 rgb = c.rgb / max(a, 1e-3);
  float opacity = clamp(max(rgb.r, max(rgb.g, rgb.b)), 0.0, 1.0);
  rgb /= max(opacity, 1e-3);
  float rim = 1.0 - smoothstep(_Cutoff, _Cutoff + _EdgeWidth, a);
  float deep = smoothstep(_Cutoff + _EdgeWidth, 1.0, a);
  rgb = mix(rgb, vec3(1.0), rim * _EdgeLighten) * (1.0 - deep * _Depth);
  float o = opacity * body;
  o_Color = vec4(rgb * o, o);
}
#endif
