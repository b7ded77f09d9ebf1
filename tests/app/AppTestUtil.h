#pragma once
// Shared set-up of the application tests: a fresh engine with the build's
// resources, the application singleton, and hand-built progress files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "platform/storage/Files.h"
#include "platform/util/Digest.h"
#include "support/TestEngine.h"

namespace app_test {

// Little-endian bytes written by hand. A hash record on disk is the raw MD5
// digest of the name (low = bytes 0..7, high = bytes 8..15, little-endian).
struct Bytes {
  std::vector<uint8_t> data;
  Bytes& U16(uint16_t v) { return Put(v, 2); }
  Bytes& I32(int32_t v) { return Put(static_cast<uint32_t>(v), 4); }
  Bytes& Digest(const std::string& name) {
    auto d = platform::Md5(name);
    data.insert(data.end(), d.begin(), d.end());
    return *this;
  }
  Bytes& Raw(std::initializer_list<uint8_t> bytes) {
    data.insert(data.end(), bytes);
    return *this;
  }
  Bytes& Put(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
};

class AppTest : public ::testing::Test {
 protected:
  testing_support::TestEngine t;
  GameApplication* app = GameApplication::Instance();

  std::filesystem::path SaveFile() const { return app->SaveFilePath(); }
  std::vector<uint8_t> FileBytes() const { return platform::ReadFileBytes(SaveFile()).value_or(std::vector<uint8_t>{}); }
  void WriteSaveFile(const std::vector<uint8_t>& bytes) const { ASSERT_TRUE(platform::WriteFileAtomic(SaveFile(), bytes)); }
  // The catalogue and progress as the initialisation routine loads them.
  void LoadCatalogueAndProgress() {
    ASSERT_TRUE(app->InitShop());
    app->LoadData();
  }
  static std::vector<std::string> Names(const std::string& stem, int count) {
    std::vector<std::string> out;
    for (int i = 1; i <= count; ++i) out.push_back(stem + std::to_string(i));
    return out;
  }
};

// The hashes of the start items of the authored catalogue, which every load owns.
inline std::set<LevelHash> StartItemHashes() {
  std::set<LevelHash> out;
  for (const char* name : {"guy_default", "girl_default", "pin_default", "hat_cap"}) out.insert(LevelHash::Of(name));
  return out;
}

}  // namespace app_test
