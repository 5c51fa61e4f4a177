#pragma once
// Skipping a test for want of something the machine lacks. CI installs everything
// tools/packages.sh lists, so there (CI=true) the want is a fault of the set-up and the test
// fails with the reason; elsewhere it skips, saying what to install.

#include <cstdlib>
#include <string_view>

#include <gtest/gtest.h>

namespace ovtest {

inline bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace ovtest

// Ends the running test: a failure in CI, else a skip; `why` names what is missing.
#define OVTEST_SKIP_MISSING(why)    \
  do {                              \
    if (::ovtest::in_ci())          \
      GTEST_FAIL() << why;          \
    else                            \
      GTEST_SKIP() << why;          \
  } while (false)
