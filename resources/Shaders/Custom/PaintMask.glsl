// Mask-and-tint for paint layers: "_PaintColor" where the red channel of
// "_MaskTex" is set, times "_Alpha" and the coverage of "_MainTex" (the paint
// render texture for a drawing layer; white for a result layer).
// @queue 3000
// @blend SrcAlpha OneMinusSrcAlpha
// @zwrite off
// @cull off
uniform sampler2D _MainTex;
uniform sampler2D _MaskTex;
uniform vec4 _PaintColor = vec4(1.0);
uniform float _Alpha = 1.0;
#include "../Include/TexturedVertex.glslinc"
#ifdef FRAGMENT
in vec2 v_UV;
void main() {
  float mask = texture(_MaskTex, v_UV).r;
  vec4 paint = texture(_MainTex, v_UV);
  float cover = max(paint.r, paint.a) * paint.a;
  o_Color = vec4(_PaintColor.rgb, _PaintColor.a * _Alpha * mask * cover);
}
#endif
