#include "online/backend/LumaFoxSDK.h"

namespace LumaFox::SDK {

// The desktop has no shared audio focus to ask, so the game's sound is never
// held back for another app.
bool LumaFoxSDK::IsOtherAudioSourcesPlaying() { return false; }

}  // namespace LumaFox::SDK
