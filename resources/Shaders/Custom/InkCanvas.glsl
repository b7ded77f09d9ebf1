// The colour-fill picture: the paint render texture ("_MainTex") over white
// paper, where nothing was painted yet, with the picture's outlines
// ("_GuideTex", drawn where its alpha is set) on top.
// @queue 2000
uniform sampler2D _MainTex;
uniform sampler2D _GuideTex;
#include "../Include/TexturedVertex.glslinc"
#ifdef FRAGMENT
in vec2 v_UV;
void main() {
  vec4 paint = texture(_MainTex, v_UV);
  vec3 base = mix(vec3(1.0), paint.rgb, clamp(paint.a, 0.0, 1.0));
  vec4 guide = texture(_GuideTex, v_UV);
  o_Color = vec4(mix(base, guide.rgb, guide.a), 1.0);
}
#endif
