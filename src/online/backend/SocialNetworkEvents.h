#pragma once
// The part of the social-network SDK that analytics uses: initialisation,
// app activation and app events. The desktop build has no such SDK; its
// stand-in initialises at once and keeps nothing. Tests install recorders.
#include <functional>
#include <optional>
#include <string>

namespace LumaFox::SDK {

class SocialNetworkEvents {
 public:
  virtual ~SocialNetworkEvents() = default;
  virtual bool IsInitialized() const = 0;
  // Calls `onInitComplete` once initialisation has finished.
  virtual void Init(std::function<void()> onInitComplete) = 0;
  virtual void ActivateApp() = 0;
  // One app event; `valueToSum` only when the event carries a number.
  virtual void LogAppEvent(const std::string& eventName, std::optional<float> valueToSum) = 0;
};

class NullSocialNetworkEvents final : public SocialNetworkEvents {
 public:
  bool IsInitialized() const override { return initialized_; }
  void Init(std::function<void()> onInitComplete) override {
    initialized_ = true;
    if (onInitComplete) onInitComplete();
  }
  void ActivateApp() override {}
  void LogAppEvent(const std::string&, std::optional<float>) override {}

 private:
  bool initialized_ = false;
};

}  // namespace LumaFox::SDK
