/*
 * Tests password hashing, session tokens and the per-account login throttle. The throttle tests
 * pass in a clock lambda that returns the local now, so advancing now moves time forward without
 * sleeping.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include "auth/login_throttle.h"
#include "auth/password.h"
#include "auth/session_token.h"

namespace velmora::auth {
namespace {

TEST(Password, HashIsArgon2idAndVerifiesOnlyTheSamePassword) {
  // libsodium must be initialised before the hashing and token functions are used.
  ASSERT_GE(sodium_init(), 0);
  const auto hash = hash_password("correct horse");
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(hash.find("correct horse"), std::string::npos);
  EXPECT_TRUE(verify_password(hash, "correct horse"));
  EXPECT_FALSE(verify_password(hash, "correct horsE"));
  EXPECT_FALSE(verify_password(hash, ""));
  // Two hashes of the same password differ because each one gets its own salt.
  EXPECT_NE(hash_password("correct horse"), hash) << "salted";
}

TEST(SessionToken, Is256RandomBitsStoredOnlyAsHash) {
  ASSERT_GE(sodium_init(), 0);
  const auto a = new_session_token();
  const auto b = new_session_token();
  // 64 characters encode 256 bits as 32 hexadecimal byte pairs.
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  EXPECT_EQ(token_hash(a), token_hash(a));
  EXPECT_NE(token_hash(a), a);
  EXPECT_NE(token_hash(a), token_hash(b));
}

TEST(LoginThrottle, BlocksAfterTooManyFailuresUntilTheWindowPasses) {
  auto now = std::chrono::steady_clock::time_point{};
  LoginThrottle throttle(3, std::chrono::seconds(600), [&] { return now; });
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(throttle.wait_seconds("a@x"), 0) << "attempt " << i;
    throttle.record_failure("a@x");
  }
  // After the third failure the wait is the full window of 600 seconds. After 599 seconds, 1
  // second is left, and at 600 seconds it is 0.
  EXPECT_EQ(throttle.wait_seconds("a@x"), 600);
  EXPECT_EQ(throttle.wait_seconds("b@x"), 0) << "other accounts are not affected";
  now += std::chrono::seconds(599);
  EXPECT_EQ(throttle.wait_seconds("a@x"), 1);
  now += std::chrono::seconds(1);
  EXPECT_EQ(throttle.wait_seconds("a@x"), 0);
}

// With a limit of 2, the success clears the first failure, so only one failure counts and no wait
// follows.
TEST(LoginThrottle, SuccessClearsEarlierFailures) {
  auto now = std::chrono::steady_clock::time_point{};
  LoginThrottle throttle(2, std::chrono::seconds(60), [&] { return now; });
  throttle.record_failure("a@x");
  throttle.record_success("a@x");
  throttle.record_failure("a@x");
  EXPECT_EQ(throttle.wait_seconds("a@x"), 0);
}

}  // namespace
}  // namespace velmora::auth
