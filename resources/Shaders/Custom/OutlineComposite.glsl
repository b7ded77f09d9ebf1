// Screen composite of an outlined layer: the source image is blended over
// what the target already holds (the background camera's picture), and the
// clear pixels next to its opaque ones are painted in "_OutlineColor", which
// rings the layer's shapes with a line "_OutlineWidth" texels wide.
// @ztest Always
// @zwrite off
// @cull off
// @blend SrcAlpha OneMinusSrcAlpha
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize = vec4(1.0, 1.0, 1.0, 1.0);
uniform vec4 _OutlineColor = vec4(1.0, 1.0, 1.0, 1.0);
uniform float _OutlineWidth = 3.0;
#include "../Include/TexturedVertex.glslinc"
#ifdef FRAGMENT
in vec2 v_UV;
void main() {
  vec4 c = texture(_MainTex, v_UV);
  if (c.a >= 0.5) {
    o_Color = c;
    return;
  }
  vec2 d = _MainTex_TexelSize.xy * _OutlineWidth;
  float near = 0.0;
  near = max(near, texture(_MainTex, v_UV + vec2(d.x, 0.0)).a);
  near = max(near, texture(_MainTex, v_UV - vec2(d.x, 0.0)).a);
  near = max(near, texture(_MainTex, v_UV + vec2(0.0, d.y)).a);
  near = max(near, texture(_MainTex, v_UV - vec2(0.0, d.y)).a);
  near = max(near, texture(_MainTex, v_UV + d * 0.7071).a);
  near = max(near, texture(_MainTex, v_UV - d * 0.7071).a);
  near = max(near, texture(_MainTex, v_UV + vec2(d.x, -d.y) * 0.7071).a);
  near = max(near, texture(_MainTex, v_UV + vec2(-d.x, d.y) * 0.7071).a);
  o_Color = near >= 0.5 ? _OutlineColor : c;
}
#endif
