/*
 * Brings the libraries up on a fresh store for a test and takes them down again in reverse.
 * LibraryTest handles the store, the loading and the signed-on user; CodeTableTest adds the change
 * triggers, the library's start and the headless driver. Test code and procedures share the store
 * but not the record buffers, which belong to a thread, so start fetches its row on the
 * procedure's thread. Teardown has to end those threads before anything they use goes away.
 */
#include "ovcodes/tests/ovcodes_fixture.h"

#include <system_error>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/change_triggers.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/ovbase.h"
#include "ovcodes/ovcodes.h"
#include "ovpick/ovpick.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/errors.h"
#include "runtime/core/settings_store.h"
#include "runtime/core/thread.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "tests/pg_test_server.h"
#include "tests/temp_folder.h"

namespace ovcodes::testing {

void LibraryTest::SetUp() {
  // The windows keep their choices in the user's ovrim.ini: the test processes that run side by
  // side each keep theirs apart, so that one's choice never shows in another's window.
  static const std::filesystem::path ini_folder = ovtest::program_subfolder();
  rt::set_default_ini_folder(ini_folder);
  folder_ = ovtest::make_temp_folder("ovcodes");
  store_ = std::make_shared<rt::data::SqliteStore>(folder_);
  // Local and server tables share one store, so a test finds all its rows in the same place.
  rt::data::set_store(rt::Storage::Local, store_);
  rt::data::set_store(rt::Storage::Server, store_);
  const char* program[] = {"ovrim"};
  Ovbase::load(1, program);
  Ovcodes::load();
  Ovpick::load();
// The name is built from the macro's argument: a table X gets the text \001\X.
#define OVCODES_NAME_FILE(table) BST::table = std::string("\\001\\" #table);
  OVBASE_ADMINISTRATION_TABLES(OVCODES_NAME_FILE)
#undef OVCODES_NAME_FILE
  GLO::ADMIN = 1;
  GLO::USER = "JAN";
}

void LibraryTest::TearDown() {
  // Threads still running use the libraries and the store, so they must finish before either is
  // taken away.
  rt::join_all();
  Ovpick::unload();
  Ovcodes::unload();
  Ovbase::unload();
  rt::data::set_store(rt::Storage::Local, nullptr);
  rt::data::set_store(rt::Storage::Server, nullptr);
  // The fixture lets go of its own reference before the schema is dropped and the folder removed.
  store_.reset();
  if (!data_server_schema_.empty()) rt::data::pg_test::drop_schemas(data_server_schema_);
  std::error_code ec;
  // The error_code form does not throw, so a folder that cannot be removed does not fail the test.
  std::filesystem::remove_all(folder_, ec);
}

bool LibraryTest::use_data_server() {
  rt::data::PgConfig config;
  std::string why;
  if (!rt::data::pg_test::server(config, why)) {
    rt::data::pg_test::skip_without_server(why);
    return false;
  }
  config.schema = rt::data::pg_test::fresh_schema();
  // Remembered for TearDown, which drops a schema only when this name is filled.
  data_server_schema_ = config.schema;
  store_ = std::make_shared<rt::data::PgStore>(config);
  rt::data::set_store(rt::Storage::Local, store_);
  rt::data::set_store(rt::Storage::Server, store_);
  return true;
}

void CodeTableTest::SetUp() {
  LibraryTest::SetUp();
  ovbase::register_change_triggers();
  // The libraries must be loaded by now; KILL in TearDown is the counterpart.
  Ovcodes::INIT(&program_errors(), &program_settings());
  // What an earlier test left of the lists' sort orders.
  for (const char* procedure : {"BrowseLand", "BrowseTest"})
    program_settings().remove(procedure, "SortHeader_1");
  driver_ = std::make_unique<rt::ui::testing::Driver>();
}

void CodeTableTest::TearDown() {
  driver_.reset();  // closes what is still open and waits for the procedures' threads
  Ovcodes::KILL();
  LibraryTest::TearDown();
}

void CodeTableTest::seed(std::initializer_list<std::tuple<const char*, const char*, int, int>> rows) {
  rt::FileManager& land = *Access::LAND;
  ASSERT_EQ(land.open(), rt::Severity::Benign);
  for (const auto& [code, naam, eu, cbs] : rows) {
    LND.clear();
    LND.CODE = code;
    LND.NAAM = naam;
    LND.EU = eu;
    LND.CBS = cbs;
    // Goes through the record layer, so its rules apply to the seeded countries. A refusal ends
    // the seeding and shows the code.
    ASSERT_EQ(land.insert(), rt::Severity::Benign) << code;
  }
  land.close();
}

std::vector<std::string> CodeTableTest::stored() {
  rt::FileManager& land = *Access::LAND;
  std::vector<std::string> out;
  if (land.open() != rt::Severity::Benign) return out;
  land.set(&LND.CodeKey);
  while (land.try_next() == rt::data::Status::Ok)
    out.push_back(LND.CODE.str() + "|" + LND.NAAM.str() + "|" + std::to_string(LND.EU.value()) + "|" +
                  std::to_string(LND.CBS.value()));
  land.close();
  return out;
}

rt::ui::testing::Run<CodeTableTest::Outcome> CodeTableTest::start(const char* name, void (*procedure)(), int request,
                                                                  std::string code) {
  // The values are copied into the closure because it runs on another thread, possibly after this
  // call has returned.
  return driver_->start(name, [procedure, request, code] {
    // A form works on the row its caller left in the buffer.
    if (!code.empty()) {
      Relate::LAND->open();
      LND.CODE = code;
      Access::LAND->fetch(LND.CodeKey);
    }
    // Set on the procedure's own thread and after the fetch, directly before the call that reads
    // it.
    GLOBALREQUEST = static_cast<std::uint8_t>(request);
    procedure();
    // Taken before the close, while the buffer still holds the row the procedure left.
    Outcome out{GLOBALRESPONSE, LND.CODE.str()};
    if (!code.empty()) Relate::LAND->close();
    return out;
  });
}

}  // namespace ovcodes::testing
