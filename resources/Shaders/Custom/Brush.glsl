// Paint brush stamp: "_Color" where the brush texture has alpha; with HAS_MASK
// only inside the red region of "_MaskTex", sampled through "_Canvas_ST"
// (scale xy, offset zw) from the stamp's own coordinates into canvas space.
// @queue 3000
// @blend SrcAlpha OneMinusSrcAlpha
// @ztest Always
// @zwrite off
// @cull off
// @keywords HAS_MASK
uniform sampler2D _MainTex;
uniform sampler2D _MaskTex;
uniform vec4 _Color = vec4(1.0);
uniform vec4 _Canvas_ST = vec4(1.0, 1.0, 0.0, 0.0);
#include "../Include/TexturedVertex.glslinc"
#ifdef FRAGMENT
in vec2 v_UV;
void main() {
  vec4 c = texture(_MainTex, v_UV) * _Color;
#ifdef HAS_MASK
  vec2 canvasUV = v_UV * _Canvas_ST.xy + _Canvas_ST.zw;
  if (texture(_MaskTex, canvasUV).r <= 0.0) discard;
#endif
  if (c.a <= 0.0) discard;
  o_Color = c;
}
#endif
