#pragma once
// A fresh engine with a loopback backend and a scripted native library: the
// settings asset points at the fake backend, the device identity starts as
// in a new process, and the native library answers what each test sets.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "online/backend/DeviceInfo.h"
#include "online/backend/GameInfo.h"
#include "online/backend/LumaFoxSDK.h"
#include "platform/core/Engine.h"
#include "support/FakeBackend.h"
#include "support/TestEngine.h"

namespace backend_test {

// A native support library that answers from its fields, or throws.
class ScriptedNative : public LumaFox::SDK::NativeSupportLibrary {
 public:
  std::string country = "vn";
  std::string advertisingId;
  bool countryThrows = false;
  bool advertisingIdThrows = false;
  int countryCalls = 0;

  std::string GetCountryCode() override {
    ++countryCalls;
    if (countryThrows) throw std::runtime_error("no country service");
    return country;
  }
  std::string GetAdvertisingId() override {
    if (advertisingIdThrows) throw std::runtime_error("no advertising service");
    return advertisingId;
  }
  bool IsAppInstalled(const std::string&) override { return false; }
};

class BackendTest : public ::testing::Test {
 protected:
  static constexpr const char* TOKEN = "test-token";

  void SetUp() override {
    native = std::make_shared<ScriptedNative>();
    LumaFox::SDK::LumaFoxSDK::SetNative(native);
    LumaFox::SDK::DeviceInfo::Instance()->Reset();
    gameInfo = LumaFox::GameInfo::Load();
    ASSERT_NE(gameInfo, nullptr);
    gameInfo->SetBackendAddress(backend.BaseUrl());
    gameInfo->lumafoxToken = TOKEN;
  }
  void TearDown() override {
    LumaFox::SDK::DeviceInfo::Instance()->Reset();
    LumaFox::SDK::LumaFoxSDK::SetNative(nullptr);
  }

  // Frames of zero length until every reply is in.
  void Settle() { ASSERT_TRUE(backend.Settle(t)); }
  // Frames of `dt` seconds for `seconds` (dt a power of two keeps times exact).
  void Advance(double seconds, float dt = 0.25f) {
    for (double done = 0; done < seconds; done += dt) t.Step(1, dt);
  }

  testing_support::FakeBackend backend;  // outlives the engine
  testing_support::TestEngine t;
  std::shared_ptr<ScriptedNative> native;
  LumaFox::GameInfo* gameInfo = nullptr;
};

}  // namespace backend_test
