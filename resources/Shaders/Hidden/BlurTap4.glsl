// Four-tap blur: the average of the source at four offsets (Graphics::BlitMultiTap
// puts them in _Tap01 and _Tap23, in texture coordinates).
// @ztest Always
// @zwrite off
// @cull off
uniform sampler2D _MainTex;
uniform vec4 _Tap01 = vec4(0.0);
uniform vec4 _Tap23 = vec4(0.0);
#include "../Include/TexturedVertex.glslinc"
#ifdef FRAGMENT
in vec2 v_UV;
void main() {
  vec4 c = texture(_MainTex, v_UV + _Tap01.xy) + texture(_MainTex, v_UV + _Tap01.zw) +
           texture(_MainTex, v_UV + _Tap23.xy) + texture(_MainTex, v_UV + _Tap23.zw);
  o_Color = c * 0.25;
}
#endif
