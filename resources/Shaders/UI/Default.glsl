// The overlay's default: texture times vertex colour, alpha blended, no depth.
// @queue 3000
// @atlas
// @blend SrcAlpha OneMinusSrcAlpha
// @ztest Always
// @zwrite off
// @cull off
uniform sampler2D _MainTex;
uniform vec4 _Color = vec4(1.0);
#include "../Include/SpriteVertex.glslinc"
#include "../Include/SpriteFragment.glslinc"
