#pragma once
// Every test: a fresh embedded store for the administration's tables, the root library and this
// library loaded and started with the test program's error object and settings store, user
// "JAN" signed on with every right, and the headless driver to work the windows.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/driver.h"
#include "runtime/ui/driver.h"
#include "tests/program.h"

namespace ovcodes::testing {

// The objects the test program starts the libraries with.
using ovtest::program_errors;
using ovtest::program_settings;

// The libraries loaded, nothing started yet.
class LibraryTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path folder_;
  std::shared_ptr<rt::data::Store> store_;
};

// Started as the program starts them, with windows.
class CodeTableTest : public LibraryTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // Stores countries on the test's own thread: code, name, EU, CBS.
  void seed(std::initializer_list<std::tuple<const char*, const char*, int, int>> rows);
  // The stored countries as "code|name|eu|cbs", in code order.
  std::vector<std::string> stored();

  // A procedure on a thread of its own, called with `request` in GLOBALREQUEST; its result is
  // GLOBALRESPONSE and the country code in the thread's buffer afterwards.
  struct Outcome {
    int response = 0;
    std::string code;
    friend bool operator==(const Outcome&, const Outcome&) = default;
  };
  rt::ui::testing::Run<Outcome> start(const char* name, void (*procedure)(), int request,
                                      std::string code = {});

  std::unique_ptr<rt::ui::testing::Driver> driver_;
};

}  // namespace ovcodes::testing
