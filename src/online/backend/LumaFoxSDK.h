#pragma once
// The static bridge to the phone platform's native code. On this desktop
// build there is no native support library behind it, so each call answers
// what a phone without the library would. Only the calls the game already
// makes are here; the bridge grows with the native support it fronts.
namespace LumaFox::SDK {

class LumaFoxSDK {
 public:
  // True when another app is playing audio, in which case the game keeps quiet.
  static bool IsOtherAudioSourcesPlaying();
};

}  // namespace LumaFox::SDK
