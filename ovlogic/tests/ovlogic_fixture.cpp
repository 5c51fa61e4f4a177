#include "ovlogic/tests/ovlogic_fixture.h"

#include <system_error>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovlogic/library.h"
#include "ovlogic/reservations.h"
#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "tests/pg_test_server.h"
#include "tests/temp_folder.h"

namespace ovlogic::testing {

namespace {

class ProgramEnvironment : public ::testing::Environment {
public:
  void SetUp() override { Ovlogic::INIT(&program_errors(), &program_settings()); }
  void TearDown() override { Ovlogic::KILL(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ProgramEnvironment);

void reset_session() {
  GLO::USER = "";
  GLO::USERID = 0;
  GLO::USERMAP = "";
  GLO::SYSDIR = "";
  GLO::ADMIN = 0;
  CON::VOORKEUREN = "";
  BST::IPHOLD = std::string();
  BST::DOSSIER.clear();
  for (auto& level : GLO::USERBEVOEGDHEID) level = 0;
}

}  // namespace

void OvlogicTest::SetUp() {
  folder_ = ovtest::make_temp_folder("ovlogic");
  store_ = std::make_shared<rt::data::SqliteStore>(folder_ / "data");
  rt::data::set_store(rt::Storage::Local, store_);
  rt::data::set_store(rt::Storage::Server, store_);
  messages_ = std::make_shared<rt::RecordingMessageService>();
  previous_messages_ = rt::set_message_service(messages_);
  reset_session();
  GLO::ADMIN = 1;
  GLO::USER = "JAN";
  GLO::USERID = 123456789;
  BST::IPHOLD = std::string("\\001\\IPHOLD");
}

void OvlogicTest::TearDown() {
  ovlogic::release_process_reservations();
  reset_session();
  rt::set_message_service(previous_messages_);
  rt::data::set_store(rt::Storage::Local, nullptr);
  rt::data::set_store(rt::Storage::Server, nullptr);
  store_.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

std::vector<std::string> OvlogicTest::shown() const {
  std::vector<std::string> out;
  for (const rt::Message& m : messages_->shown()) out.push_back(m.title + ": " + m.text);
  return out;
}

std::int64_t OvlogicTest::count(rt::FileManager& file) {
  std::int64_t n = -1;
  if (file.open() != rt::Severity::Benign) return n;
  file.table_store()->count(n);
  file.close();
  return n;
}

bool OvlogicTest::use_data_server() {
  std::shared_ptr<rt::data::Store> server = rt::data::pg_test::make_store();
  if (!server) return false;
  store_ = std::move(server);
  rt::data::set_store(rt::Storage::Local, store_);
  rt::data::set_store(rt::Storage::Server, store_);
  return true;
}

}  // namespace ovlogic::testing
