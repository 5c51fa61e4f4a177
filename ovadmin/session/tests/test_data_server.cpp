// The session's tables on a PostgreSQL data server shared by workstations.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/data_server.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/pg_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"
#include "tests/pg_test_server.h"

namespace ovadmin::testing {
namespace {

namespace pg_test = rt::data::pg_test;

using DataServer = SessionTest;

TEST_F(DataServer, EachAdministrationHasASchemaOfItsOwnAndTheConfigurationStaysOnTheWorkstation) {
  // Without a test server the body ends here, before anything is written.
  if (!use_data_server()) return;

  add_administration(7, "Zeven");
  add_fiscal_year(7, static_cast<std::int16_t>(rt::year_of(rt::today())));
  add_user("JAN", "Jan Jansen");
  sign_on("JAN");
  ASSERT_EQ(Ovlogic::PUTCONFIGURATIE("SMTPpassword", "post-geheim"), 0);

  ASSERT_EQ(INITADMIN(7, ""), 0);
  // The settings load must be finished before its messages and the REPARATIESTATUS records are
  // looked at.
  wait_for_administration_settings();
  EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
  EXPECT_EQ(count("REPARATIESTATUS"), 4);  // written in one transaction by the settings load

  // A connection outside the program's own stores, so the tables are seen as the server has them.
  pg_test::RawConnection raw;
  ASSERT_TRUE(raw.ok());
  const std::string tables_of =
      "SELECT count(*) FROM information_schema.tables WHERE table_schema = $1 AND table_type = 'BASE TABLE'";
  // The schema of administration 7 is the session's schema name plus the number in three digits.
  // The count is exact, so a table added to or taken from an administration changes it.
  EXPECT_EQ(raw.text(tables_of, {data_server_schema_ + "_007"}), "88");
  const std::string has_table =
      "SELECT count(*) FROM information_schema.tables WHERE table_schema = $1 AND table_name = $2";
  EXPECT_EQ(raw.text(has_table, {data_server_schema_ + "_007", "rel007"}), "1");
  // BASIS is shared by the administrations and stands in the schema without a number. The
  // configuration table is absent there, yet the password reads back below, so it comes from the
  // workstation.
  EXPECT_EQ(raw.text(has_table, {data_server_schema_, "basis"}), "1");
  EXPECT_EQ(raw.text(has_table, {data_server_schema_, "config"}), "0");
  EXPECT_EQ(Ovlogic::GETCONFIGURATIE("SMTPpassword"), "post-geheim");
}

TEST_F(DataServer, WhileTheServerCannotBeReachedTheWorkstationsSettingsAreWrittenInOneTransaction) {
  rt::data::PgConfig nowhere;
  nowhere.host = "127.0.0.1";
  nowhere.port = 1;  // nothing listens there
  nowhere.user = "ovrim";
  auto store = std::make_shared<WorkstationSplitStore>(workstation_store(folder()),
                                                       std::make_shared<rt::data::PgStore>(nowhere));
  rt::data::set_store(rt::Storage::Local, store);
  rt::data::set_store(rt::Storage::Server, store);
  // Keeps the configuration open across both rounds, so the transactions work on a file that is
  // already open.
  const rt::OpenGuard open(*Access::CONFIGURATIE);
  ASSERT_TRUE(open);

  // The rollback goes first: after a commit the values would already be there, and the empty
  // answers expected of a rollback could not show.
  for (bool commit : {false, true}) {
    // The transaction names just a workstation table, so it has to begin with Ok although the
    // shared side cannot be reached.
    rt::Transaction t({Access::CONFIGURATIE});
    ASSERT_EQ(t.status(), rt::data::Status::Ok);
    ASSERT_EQ(Ovlogic::PUTCONFIGURATIE("UserPasswordRequired", "1"), 0);
    ASSERT_EQ(Ovlogic::PUTCONFIGURATIE("IPgebruiker-test", "ovrim"), 0);
    if (commit) EXPECT_EQ(t.commit(), rt::data::Status::Ok);
    else t.rollback();
    // Both keys are checked after the transaction has ended: they come through together or not at
    // all.
    EXPECT_EQ(Ovlogic::GETCONFIGURATIE("UserPasswordRequired"), commit ? "1" : "") << commit;
    EXPECT_EQ(Ovlogic::GETCONFIGURATIE("IPgebruiker-test"), commit ? "ovrim" : "") << commit;
  }
  EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
  // Takes the store out of both storages, so nothing afterwards tries the server on port 1.
  rt::data::set_store(rt::Storage::Local, nullptr);
  rt::data::set_store(rt::Storage::Server, nullptr);
}

}  // namespace
}  // namespace ovadmin::testing
