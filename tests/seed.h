#pragma once
// The seed of a test that draws its cases: a fixed one by default, so that a failure in CI
// fails again on the developer's machine, printed with the test's name. OVRIM_SEED=<number>
// repeats a run; OVRIM_SEED=random draws a new seed, for a longer search by hand.

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace ovtest {

inline unsigned test_seed(unsigned fixed) {
  unsigned seed = fixed;
  if (const char* given = std::getenv("OVRIM_SEED"); given != nullptr && *given != '\0')
    seed = std::string_view(given) == "random" ? std::random_device{}()
                                                : static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::printf("%s: seed %u (OVRIM_SEED=%u repeats it, OVRIM_SEED=random draws another)\n",
              test != nullptr ? test->name() : "test", seed, seed);
  if (test != nullptr) ::testing::Test::RecordProperty("seed", std::to_string(seed));
  return seed;
}

}  // namespace ovtest
