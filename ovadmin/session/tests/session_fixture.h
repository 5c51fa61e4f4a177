#pragma once
// The session tests' world. The test program loads the root library once and starts this
// library with a program error object and settings store of its own. Every test then gets:
//   - a fresh working folder, which is the current folder during the test, with an
//     "appset.ini" holding an empty section "AppSet" (CON::VOORKEUREN names it);
//   - the embedded store in that folder for the local and the server tables;
//   - administration 1 "Testadministratie" (no password, currency "EUR" with sign "€") and
//     its fiscal year of today's year;
//   - user "JAN" ("Jan Jansen", no password, last administration 1), not signed on;
//   - GLO::BOEKINGSDATUM today, every other process-wide global blank;
//   - message boxes recorded (and answered from a script) instead of shown.
// Threads a test starts are joined before the next test.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/messages.h"
#include "runtime/data/driver.h"
#include "tests/program.h"

namespace ovadmin::testing {

// The objects the test program started the library with.
using ovtest::program_errors;
using ovtest::program_settings;

class SessionTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  const std::filesystem::path& folder() const { return folder_; }

  // The stores of a workstation with a data server: the installation's and administrations'
  // tables on the test server, in schemas of this test (named after data_server_schema_,
  // dropped at TearDown), the workstation's own table in the working folder. False when there
  // is no server: the test is then skipped (failed in CI) and its body must return.
  bool use_data_server();

  // Sets an entry of the working folder's "appset.ini".
  void put_appset(std::string_view entry, std::string_view value,
                  std::string_view section = "AppSet");

  // Records of the installation's tables, written through the first thread's managers.
  // Passwords are stored as given: pass ovadmin::hash_password's value for a hashed one.
  void add_administration(std::int16_t number, std::string_view name,
                          std::string_view stored_password = {});
  void add_fiscal_year(std::int16_t administration, std::int16_t year);
  void add_user(std::string_view code, std::string_view name,
                std::string_view stored_password = {}, std::int16_t administration = 1);
  void set_right(std::string_view user, std::int16_t right, std::uint8_t level);
  void block_administration(std::string_view user, std::int16_t administration);

  // Signs `code` on as the login does: the user's globals from the USERS record and the
  // rights array from USERSBEV. Holds no USERSACT record.
  void sign_on(std::string_view code);

  // The next answer of a message box that offers a choice.
  void answer(rt::MessageAnswer a) { messages_->script(a); }
  // "title: text" of each message shown so far.
  std::vector<std::string> shown() const;

  // Records in a table of the dictionary (by label), or -1 when it cannot be opened.
  static std::int64_t count(std::string_view label);

  std::filesystem::path folder_;
  std::filesystem::path previous_folder_;
  std::string data_server_schema_;  // empty: not on a data server
  std::shared_ptr<rt::data::Store> store_;
  std::shared_ptr<rt::RecordingMessageService> messages_;
  std::shared_ptr<rt::MessageService> previous_messages_;
};

}  // namespace ovadmin::testing
