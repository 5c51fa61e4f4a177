#pragma once
// Every test: a fresh embedded store for the administration's tables, the root library and this
// library loaded and started with the test program's error object and settings store, user
// "JAN" signed on with every right, and the headless driver to work the windows.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/text.h"
#include "runtime/data/driver.h"
#include "runtime/data/file_manager.h"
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

  // Puts the administration's tables on the PostgreSQL test server, in a schema of this test's
  // own, instead of the embedded store: call it first in the test (before anything opens a
  // table). Without a server the test is skipped (failed in CI) and it answers false.
  bool use_data_server();

  // Stores one row through the calling thread's manager: `fill` sets the cleared buffer.
  template <class Fill>
  static void insert(rt::FileManager* file, Fill fill) {
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->open(), rt::Severity::Benign);
    file->buffer().clear();
    fill();
    EXPECT_EQ(file->insert(), rt::Severity::Benign);
    file->close();
  }

  std::filesystem::path folder_;
  std::shared_ptr<rt::data::Store> store_;
  std::string data_server_schema_;
};

// A value as a screen or a page shows it, without the blanks its picture pads it with.
inline std::string strip(std::string_view text) { return rt::stripped(text); }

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
