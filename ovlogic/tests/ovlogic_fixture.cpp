#include "ovlogic/tests/ovlogic_fixture.h"

#include <string>
#include <system_error>
#include <typeinfo>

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
#include "tests/store_files.h"
#include "tests/temp_folder.h"

namespace ovlogic::testing {

namespace {

// The world a test started again from (OvlogicTest::start_again): the embedded store's files,
// or the database on the data server, as the world's SetUp left them. One at a time, for the
// running test; it goes when another test keeps one, and when the tests end (not later: the
// server's connection library is gone by the time the program's statics are destroyed).
struct KeptWorld {
  std::string owner;  // the test and its fixture
  std::filesystem::path files;
  std::string database, schema;  // on the data server

  void drop() {
    std::error_code ec;
    if (!files.empty()) std::filesystem::remove_all(files, ec);
    if (!database.empty()) rt::data::pg_test::drop_database(database);
    owner.clear();
    files.clear();
    database.clear();
    schema.clear();
  }
};

KeptWorld& kept_world() {
  static KeptWorld kept;
  return kept;
}

std::string running_test() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (info == nullptr) return {};
  return std::string(info->test_suite_name()) + "." + info->name() + "/" +
         (info->value_param() != nullptr ? info->value_param() : "");
}

class ProgramEnvironment : public ::testing::Environment {
public:
  void SetUp() override { Ovlogic::INIT(&program_errors(), &program_settings()); }
  void TearDown() override {
    kept_world().drop();
    Ovlogic::KILL();
  }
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
  if (copying_ && !kept_world().files.empty()) {
    std::error_code ec;
    std::filesystem::copy(kept_world().files, folder_ / "data", std::filesystem::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << "a copy of the kept world: " << ec.message();
  }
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
  std::string database, schema;
  if (auto* server = dynamic_cast<rt::data::pg_test::TestStore*>(store_.get()); keeping_ && server != nullptr) {
    server->keep();
    database = server->config().database;
    schema = server->config().schema;
  }
  store_.reset();
  if (keeping_) {
    KeptWorld& kept = kept_world();
    kept.drop();
    kept.owner = running_test() + "|" + typeid(*this).name();
    kept.database = database;
    kept.schema = schema;
    if (database.empty()) {
      kept.files = ovtest::make_temp_folder("ovlogic-world");
      ovtest::copy_store_files(folder_ / "data", kept.files);
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void OvlogicTest::start_again() {
  TearDown();
  const std::string owner = running_test() + "|" + typeid(*this).name();
  if (kept_world().owner != owner) {
    // The world made once, on a store that TearDown keeps.
    keeping_ = true;
    SetUp();
    TearDown();
    keeping_ = false;
    if (HasFatalFailure()) {
      kept_world().drop();
      SetUp();
      return;
    }
  }
  copying_ = true;
  SetUp();
  copying_ = false;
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
  // A world that is kept lives in a database of its own, which the server can copy.
  std::shared_ptr<rt::data::Store> server =
      copying_ ? rt::data::pg_test::make_store_copy(kept_world().database, kept_world().schema)
      : keeping_ ? rt::data::pg_test::make_store_copy()
                 : rt::data::pg_test::make_store();
  if (!server) return false;
  store_ = std::move(server);
  rt::data::set_store(rt::Storage::Local, store_);
  rt::data::set_store(rt::Storage::Server, store_);
  return true;
}

}  // namespace ovlogic::testing
