// Plain copy of the source for blits without a material.
// @ztest Always
// @zwrite off
// @cull off
uniform sampler2D _MainTex;
#include "../Include/TexturedVertex.glslinc"
#ifdef FRAGMENT
in vec2 v_UV;
void main() { o_Color = texture(_MainTex, v_UV); }
#endif
