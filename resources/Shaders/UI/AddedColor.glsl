// A UI image that can be brightened: texture times vertex colour, plus
// _AddedColor's rgb where the image is drawn (the gift's glow).
// @queue 3000
// @blend SrcAlpha OneMinusSrcAlpha
// @ztest Always
// @zwrite off
// @cull off
uniform sampler2D _MainTex;
uniform vec4 _Color = vec4(1.0);
uniform vec4 _AddedColor = vec4(0.0, 0.0, 0.0, 1.0);
#include "../Include/SpriteVertex.glslinc"
#ifdef FRAGMENT
in vec2 v_UV;
in vec4 v_Color;
void main() {
  vec4 c = texture(_MainTex, v_UV) * v_Color;
  o_Color = vec4(min(c.rgb + _AddedColor.rgb, vec3(1.0)), c.a);
}
#endif
