#include "online/backend/LumaFoxSDK.h"

namespace LumaFox::SDK {

bool LumaFoxSDK::IsOtherAudioSourcesPlaying() { return false; }

}  // namespace LumaFox::SDK
