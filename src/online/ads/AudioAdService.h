#pragma once
// The audio-ad SDK as the game sees it: initialisation, one audio logo ad
// unit with its look and listeners, and the pause notification. Implemented
// by the simulated desktop service and the scripted test service.
#include <memory>
#include <string>

#include "platform/core/Action.h"
#include "platform/math/Color.h"

namespace LumaFox::SDK {

enum class AudioAdPosition { TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT };

// One audio logo ad: a short sound ad with a small tappable icon.
class AudioAdUnit {
 public:
  virtual ~AudioAdUnit() = default;
  // Lowers the game's other sounds to `volume` (0 to 1) while the ad plays.
  virtual void SetFadeOtherSounds(bool fade, float volume) = 0;
  // The icon's corner, offsets and size in points, colour and pulse flag.
  virtual void SetInteractiveButton(AudioAdPosition position, int x, int y, int size, const platform::Color& color,
                                    bool pulse) = 0;
  virtual void SetPopupEnabled(bool enabled) = 0;
  virtual void SetMute(bool muted) = 0;
  virtual bool IsAdAvailable() const = 0;
  virtual void ShowAd() = 0;

  // ---- listeners
  platform::Action<bool> OnAvailabilityChanged;
  platform::Action<> OnShow;
  platform::Action<> OnClose;
  platform::Action<> OnClick;
  platform::Action<> OnReward;
};

class AudioAdService {
 public:
  virtual ~AudioAdService() = default;
  virtual void SetTestMode(bool testMode) = 0;
  virtual void Initialize(const std::string& appKey) = 0;
  virtual bool IsInitialized() const = 0;
  // False for a service that serves ads without an app key (the desktop simulation).
  virtual bool NeedsAppKey() const { return true; }
  virtual std::unique_ptr<AudioAdUnit> CreateAudioLogoAd() = 0;
  virtual void OnPause(bool paused) = 0;
};

}  // namespace LumaFox::SDK
