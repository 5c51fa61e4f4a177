/*
 * Sets up and takes down what the session tests run in, at two levels. A global environment loads
 * the libraries once for the whole program, while the fixture gives each test its own folder,
 * store, message recorder and basic records. Setup first builds the folder and the stores, since
 * the records it adds afterwards are written through them, and teardown lets go of the stores
 * before it deletes the folder. The helpers write through the shared record buffers, and sign_on
 * copies what they wrote into the process globals.
 */
#include "ovadmin/session/tests/session_fixture.h"

#include <fstream>
#include <system_error>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/data_server.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/ovbase.h"
#include "runtime/core/date.h"
#include "runtime/core/errors.h"
#include "runtime/core/ini.h"
#include "runtime/core/settings_store.h"
#include "runtime/core/text.h"
#include "runtime/core/thread.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/pg_driver.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "tests/pg_test_server.h"
#include "tests/temp_folder.h"

namespace ovadmin::testing {

namespace {

// The root library is loaded before this library's INIT and unloaded after its KILL. Threads are
// joined first, so that none still runs while the libraries go down.
class ProgramEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    // Static, so the array stays valid for as long as the library may refer to it.
    static const char* const argv[] = {"ovadmin_tests"};
    Ovbase::load(1, argv);
    Ovadmin::INIT(&program_errors(), &program_settings());
  }
  void TearDown() override {
    rt::join_all();
    Ovadmin::KILL();
    Ovbase::unload();
  }
};

// The initialiser does the work: it registers the environment before main runs. GoogleTest takes
// ownership, so nothing deletes it here.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ProgramEnvironment);

// Inserts the record the caller filled after `fill` cleared the buffer; a failure fails the
// test that set it up.
template <class Fill>
void insert(rt::FileManager* file, Fill fill) {
  // A failed ASSERT returns from this helper only; the calling test goes on with its next
  // statement.
  ASSERT_NE(file, nullptr) << "no table managers on this thread";
  ASSERT_EQ(file->open(), rt::Severity::Benign) << file->label();
  file->buffer().clear();
  fill();
  EXPECT_EQ(file->try_insert(), rt::data::Status::Ok) << file->label();
  file->close();
}

}  // namespace

void SessionTest::SetUp() {
  // Joined before the globals are cleared, because a thread left running could still read or write
  // them.
  rt::join_all();
  ovbase::clear_process_globals();
  folder_ = ovtest::make_temp_folder("ovadmin");
  previous_folder_ = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  { std::ofstream(folder_ / "appset.ini") << "[AppSet]\n"; }
  CON::VOORKEUREN = (folder_ / "appset.ini").string();

  // One store object serves both kinds of storage, so local and server tables end up in the same
  // folder.
  store_ = std::make_shared<rt::data::SqliteStore>(folder_);
  rt::data::set_store(rt::Storage::Local, store_);
  rt::data::set_store(rt::Storage::Server, store_);
  messages_ = std::make_shared<rt::RecordingMessageService>();
  previous_messages_ = rt::set_message_service(messages_);

  GLO::BOEKINGSDATUM = rt::today();
  add_administration(1, "Testadministratie");
  add_fiscal_year(1, static_cast<std::int16_t>(rt::year_of(rt::today())));
  add_user("JAN", "Jan Jansen");
}

void SessionTest::TearDown() {
  // A settings load may still be running on its own thread.
  rt::join_all();
  rt::set_message_service(previous_messages_);
  rt::data::set_store(rt::Storage::Local, nullptr);
  rt::data::set_store(rt::Storage::Server, nullptr);
  // Gives up the fixture's hold on the store before its folder is removed.
  store_.reset();
  ovbase::clear_process_globals();
  std::error_code ec;
  // The process has to leave the folder first, since Windows does not delete a current directory.
  // With the error code given, a failure here neither throws nor fails the test.
  std::filesystem::current_path(previous_folder_, ec);
  std::filesystem::remove_all(folder_, ec);
  if (!data_server_schema_.empty()) rt::data::pg_test::drop_schemas(data_server_schema_);
}

bool SessionTest::use_data_server() {
  rt::data::PgConfig config;
  std::string why;
  if (!rt::data::pg_test::server(config, why)) {
    rt::data::pg_test::skip_without_server(why);
    return false;
  }
  config.schema = rt::data::pg_test::fresh_schema();
  // Remembered before the stores are made, so that TearDown drops the schema even when a later
  // step fails.
  data_server_schema_ = config.schema;
  auto store = std::make_shared<WorkstationSplitStore>(workstation_store(folder_),
                                                       std::make_shared<rt::data::PgStore>(config));
  rt::data::set_store(rt::Storage::Local, store);
  rt::data::set_store(rt::Storage::Server, store);
  return true;
}

void SessionTest::put_appset(std::string_view entry, std::string_view value,
                             std::string_view section) {
  rt::IniFile ini(folder_ / "appset.ini");
  ASSERT_TRUE(ini.put(section, entry, value)) << entry;
}

void SessionTest::add_administration(std::int16_t number, std::string_view name,
                                     std::string_view stored_password) {
  insert(Access::BASIS, [&] {
    BAS.NUMMER = number;
    BAS.NAAM = name;
    // The number is not padded here: administration 12 gets a path ending in "ADM12". The path is
    // only stored, the folder is not made.
    BAS.MAP = (folder_ / ("ADM" + std::to_string(number))).string();
    BAS.WACHTWOORD = stored_password;
    BAS.VALUTA = "EUR";
    BAS.MUNT = "€";
  });
}

void SessionTest::add_fiscal_year(std::int16_t administration, std::int16_t year) {
  insert(Access::BASISJAAR, [&] {
    BAJ.NUMMER = administration;
    BAJ.JAAR = year;
  });
}

void SessionTest::add_user(std::string_view code, std::string_view name,
                           std::string_view stored_password, std::int16_t administration) {
  // Counts on through the whole test program, so the ID a user gets depends on the tests that ran
  // before.
  static std::int32_t next_id = 1;
  insert(Access::USERS, [&] {
    USR.CODE = code;
    USR.NAAM = name;
    USR.WACHTWOORD = stored_password;
    USR.ADMINISTRATIE = administration;
    USR.ID = next_id++;
  });
}

// Only adds the record. A user who is already signed on has the new level in GLO::USERBEVOEGDHEID
// after another sign_on.
void SessionTest::set_right(std::string_view user, std::int16_t right, std::uint8_t level) {
  insert(Access::USERSBEV, [&] {
    USB.USER = user;
    USB.ACTIVITEIT = right;
    USB.BEVOEGHEID = level;
  });
}

void SessionTest::block_administration(std::string_view user, std::int16_t administration) {
  insert(Access::USERSBLK, [&] {
    USK.USER = user;
    USK.ADMIN = administration;
  });
}

void SessionTest::sign_on(std::string_view code) {
  rt::FileManager* users = Access::USERS;
  ASSERT_EQ(users->open(), rt::Severity::Benign);
  USR.clear();
  USR.CODE = code;
  ASSERT_EQ(users->try_fetch(USR.CodeKey), rt::data::Status::Ok) << code;
  GLO::USER = USR.CODE.str();
  GLO::USERID = static_cast<std::int32_t>(USR.ID.value());
  GLO::USERNAME = USR.NAAM.str();
  GLO::USERADMINISTRATIE = static_cast<std::int16_t>(USR.ADMINISTRATIE.value());
  GLO::USEREMAIL = USR.EMAIL.str();
  GLO::USERAFZENDER = static_cast<std::uint8_t>(USR.AFZENDER.value());
  GLO::USERMAP = USR.MAP.str();
  users->close();

  // Levels of an earlier sign-on would otherwise remain for rights this user has no record for.
  for (auto& level : GLO::USERBEVOEGDHEID) level = 0;
  rt::FileManager* rights = Access::USERSBEV;
  ASSERT_EQ(rights->open(), rt::Severity::Benign);
  USB.clear();
  USB.USER = code;
  // Starts at the user's first record in key order; the loop ends at the first record of another
  // user or at the end of the table.
  rights->set_from(USB.UserKey);
  while (rights->next() == rt::Severity::Benign && rt::compare_nocase(USB.USER.str(), code) == 0) {
    const auto right = USB.ACTIVITEIT.value();
    // Numbers outside 1 to 999 are skipped, as they would index outside the range used. Right 906
    // with level 1 sets element 906 to 1.
    if (right >= 1 && right <= 999)
      GLO::USERBEVOEGDHEID[static_cast<int>(right)] = static_cast<std::uint8_t>(USB.BEVOEGHEID.value());
  }
  rights->close();
}

std::vector<std::string> SessionTest::shown() const {
  std::vector<std::string> out;
  for (const rt::Message& m : messages_->shown()) out.push_back(m.title + ": " + m.text);
  return out;
}

std::int64_t SessionTest::count(std::string_view label) {
  rt::FileManager* file = rt::find_file_manager(label);
  if (file == nullptr || file->open() != rt::Severity::Benign) return -1;
  // Starts at -1, so a count that leaves it untouched is not mistaken for an empty table.
  std::int64_t n = -1;
  file->table_store()->count(n);
  file->close();
  return n;
}

}  // namespace ovadmin::testing
