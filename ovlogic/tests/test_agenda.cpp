// Whose agenda the signed-on user may change, and where an appointment planned from now ends.
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/agenda.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/data/file_manager.h"

namespace ovlogic::testing {
namespace {

// Checks two rules of the agenda: the level of access the signed-on user has to an owner's agenda,
// and the end time that follows from an appointment's start and length. The access test runs once
// per store, embedded and PostgreSQL; SetUp chooses the store before it makes the thread's file
// managers, and the test writes grant rows through one of them before it asks for levels. The
// end-time test needs neither store nor fixture.
class SharedAgenda : public OvlogicTest, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    OvlogicTest::SetUp();
    if (std::string(GetParam()) == "postgres" && !use_data_server()) GTEST_SKIP() << "no PostgreSQL test server";
    ovbase::init_thread_managers(program_errors());
  }
};

TEST_P(SharedAgenda, OwnAgendaChangesOthersAsTheyGrantedItAtMostChange) {
  rt::FileManager& grants = *Access::USERSAGN;
  ASSERT_EQ(grants.open(), rt::Severity::Benign);
  struct Grant {
    const char* owner;
    const char* to;
    int level;
  };
  for (const Grant& g : {Grant{"PIET", "JAN", 1}, Grant{"KEES", "JAN", 2}, Grant{"ANNA", "JAN", 3},
                         Grant{"MIEP", "PIET", 2}}) {
    USG.clear();
    USG.USERPRIMARY = g.owner;
    USG.USERFOREIGN = g.to;
    USG.MUTATIE = g.level;
    // Past the table's rules, which ask for the users' own rows.
    rt::data::RowId id = 0;
    ASSERT_EQ(grants.table_store()->insert(grants.buffer(), id), rt::data::Status::Ok) << g.owner;
  }
  grants.close();
  // The lookup takes the grantee from GLO::USER, so JAN signs on before the first question. His
  // own agenda gives 2 without a grant row, ANNA's stored 3 is cut to 2, and an owner without a
  // row gives 0.
  GLO::USER = "JAN";
  struct Case {
    const char* owner;
    int expected;
  };
  // MIEP shared her agenda with PIET, not with the signed-on user.
  for (const Case& c : {Case{"JAN", 2}, Case{"jan", 2}, Case{"PIET", 1}, Case{"kees", 2}, Case{"ANNA", 2},
                        Case{"MIEP", 0}, Case{"NIEMAND", 0}})
    EXPECT_EQ(Ovlogic::GETGEDEELDEAGENDA(c.owner), c.expected) << c.owner;
}

INSTANTIATE_TEST_SUITE_P(Stores, SharedAgenda, ::testing::Values("embedded", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

TEST(AppointmentEnd, TheLastHundredthOfTheSlotAndNeverPastTheLastTimeOfTheDay) {
  struct Case {
    rt::TimeNum start;
    int minutes;
    rt::TimeNum end;
  };
  // The end is start plus minutes less one hundredth of a second: 23:29:00 + 30 gives 23:58:59.99.
  // From 23:30:00 the same sum would pass 23:59:00, so it stops there, as does a length that runs
  // beyond midnight.
  for (const Case& c : {Case{rt::make_time(9, 0, 0), 15, rt::make_time(9, 14, 59, 99)},
                        Case{rt::make_time(14, 5, 12), 30, rt::make_time(14, 35, 11, 99)},
                        Case{rt::make_time(23, 29, 0), 30, rt::make_time(23, 58, 59, 99)},
                        Case{rt::make_time(23, 30, 0), 30, rt::make_time(23, 59, 0)},
                        Case{rt::make_time(23, 50, 0), 15, rt::make_time(23, 59, 0)},
                        Case{rt::make_time(8, 0, 0), 1440, rt::make_time(23, 59, 0)}})
    EXPECT_EQ(appointment_end(c.start, c.minutes), c.end) << rt::to_hms(c.start).hours << " + " << c.minutes;
}

}  // namespace
}  // namespace ovlogic::testing
