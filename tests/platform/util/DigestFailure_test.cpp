// A crypto library that cannot compute SHA-256 yields no digest, never a
// made-up one: the caller sees the failure (the device id is then empty and an
// error says why). The failure is real: the test binary runs itself again with
// a libcrypto configuration that offers no digest algorithms at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/util/Digest.h"
#include "support/TestEngine.h"

namespace platform {
namespace {

constexpr const char* kInsideFlag = "LUMAFOX_TEST_WITHOUT_SHA256";

// Runs only inside the child process started below (hence disabled here).
TEST(DigestWithoutSha256, DISABLED_FailsAsNoDigestAndTheDeviceIdSaysSo) {
  if (!std::getenv(kInsideFlag)) GTEST_SKIP() << "runs in the child process of the test below";
  EXPECT_FALSE(Sha256("abc").has_value());
  const std::vector<uint8_t> bytes = {1, 2, 3};
  EXPECT_FALSE(Sha256(bytes).has_value());
  EXPECT_FALSE(Sha256("").has_value());

  testing_support::TestEngine t;
  LogCapture cap;
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "") << "no digest of zeros shared by every device";
  EXPECT_TRUE(cap.Contains(LogLevel::Error, "device id"));
  // The hand-written MD5 does not depend on the library.
  EXPECT_EQ(ToHexLower(Md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(DigestFailure, ALibraryWithoutSha256GivesNoDigest) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("lumafox-nosha-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Only the null provider: every algorithm fetch fails.
  const std::filesystem::path conf = dir / "openssl.cnf";
  std::ofstream(conf) << "openssl_conf = openssl_init\n"
                         "[openssl_init]\nproviders = provider_sect\n"
                         "[provider_sect]\nnull = null_sect\n"
                         "[null_sect]\nactivate = 1\n";
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  const std::filesystem::path out = dir / "child.log";
  const std::string command = "OPENSSL_CONF='" + conf.string() + "' " + kInsideFlag + "=1 '" + self.string() +
                              "' --gtest_also_run_disabled_tests --gtest_filter=DigestWithoutSha256.* > '" + out.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  std::stringstream log;
  log << std::ifstream(out).rdbuf();
  std::filesystem::remove_all(dir);
  EXPECT_EQ(status, 0) << log.str();
  EXPECT_NE(log.str().find("[  PASSED  ] 1 test"), std::string::npos) << log.str();
  EXPECT_EQ(log.str().find("SKIPPED"), std::string::npos) << log.str();
}

}  // namespace
}  // namespace platform
