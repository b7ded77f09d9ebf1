// Sprites, lines and trails: texture times vertex colour times tint, alpha blended, both faces.
// @queue 3000
// @atlas
// @blend SrcAlpha OneMinusSrcAlpha
// @zwrite off
// @cull off
uniform sampler2D _MainTex;
uniform vec4 _Color = vec4(1.0);
#include "../Include/SpriteVertex.glslinc"
#include "../Include/SpriteFragment.glslinc"
