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

  // Starts the running test again, as TearDown() and SetUp() would, in the world SetUp makes:
  // the first time the world is made and kept, and every later start begins from a copy of its
  // store (the embedded store's files, or on the data server a database made from the kept one),
  // so that a loop over many write points costs a copy for each and not a world. SetUp still
  // does all it does besides writing records: where copied() it leaves the records out.
  void start_again();
  // In SetUp: the store is a copy of the kept world, whose records are there already.
  bool copied() const { return copying_; }

  std::filesystem::path folder_;
  std::shared_ptr<rt::data::Store> store_;
  bool copying_ = false;  // SetUp starts from the kept world
  bool keeping_ = false;  // TearDown keeps the store as the world to start from
  std::shared_ptr<rt::RecordingMessageService> messages_;
  std::shared_ptr<rt::MessageService> previous_messages_;
};

}  // namespace ovlogic::testing
