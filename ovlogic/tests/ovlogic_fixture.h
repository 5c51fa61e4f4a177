#pragma once
// Every test: a fresh data folder with an embedded store for the local and the server tables,
// administration 1 open, user "JAN" signed on, messages recorded. The library is started once
// for the whole test program, with a settings store in a folder of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/messages.h"
#include "runtime/data/driver.h"
#include "runtime/data/file_manager.h"
#include "tests/program.h"

namespace ovlogic::testing {

// The objects the test program started the library with.
using ovtest::program_errors;
using ovtest::program_settings;

class OvlogicTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // "title: text" of each message shown so far.
  std::vector<std::string> shown() const;
  // Records in the table of `file`, opened for the count.
  static std::int64_t count(rt::FileManager& file);
  // Puts every table on the PostgreSQL test server in place of the embedded store; false (the
  // embedded store kept) when there is no server.
  bool use_data_server();

  std::filesystem::path folder_;
  std::shared_ptr<rt::data::Store> store_;
  std::shared_ptr<rt::RecordingMessageService> messages_;
  std::shared_ptr<rt::MessageService> previous_messages_;
};

}  // namespace ovlogic::testing
