// What the CRM window's lists cost on a large agenda: 1,000,000 activities of 50 users over
// 100,000 relations (OVRIM_BENCH_SMALL=1: a tenth). Each figure beside a raw keyed read of the
// same rows in the same run:
// - a day's fill of one user's agenda (the slots emptied, the day's appointments placed with
//   their relations' names) against the day's rows read through the date key;
// - a page of the user's tasks with "Oud" (every earlier day) against the same page read raw;
// - a page of one relation's activities (through the relation's key, as the window reads them)
//   against the same page read raw.
// Aims: each under 20 ms on the embedded store (50 ms on the data server) whatever the table's
// size, within 2× the raw read. Run by hand on a quiet machine:
//
//   cmake --build build --target bench_crm_agenda
//   build/ovcontact/bench_crm_agenda

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcontact/crm/agenda.h"
#include "ovcontact/tests/contact_fixture.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"

namespace ovcontact::testing {
namespace {

using ovtest::best_of;
using ovtest::BenchClock;
using ovtest::ms_since;
using rt::data::Status;

constexpr int page = 200;  // the rows a list reads for its page

class CrmAgendaBenchmark : public ContactTest {
protected:
  void fill(int activities, int users, int relations) {
    rt::FileManager& usr = *Access::USERS;
    rt::FileManager& rel = *Access::RELATIE;
    rt::FileManager& act = *Access::ACTIVITEIT;
    const rt::OpenGuard use({&usr, &rel, &act});
    rt::Transaction t({&usr, &rel, &act}, std::chrono::seconds(1200));
    for (int u = 0; u < users; ++u) {
      USR.clear();
      USR.CODE = "U" + std::to_string(u);
      USR.NAAM = "Gebruiker " + std::to_string(u);
      ASSERT_EQ(usr.try_insert_unchecked(), Status::Ok);
    }
    for (int r = 1; r <= relations; ++r) {
      REL.clear();
      REL.NUMMER = r;
      REL.SOORT = "D";
      REL.NAAM = "Relatie " + std::to_string(r);
      ASSERT_EQ(rel.try_insert_unchecked(), Status::Ok);
    }
    // Over some 2,000 days, appointments between 07:00 and 18:00 and a task now and then.
    const rt::DateNum first = rt::make_date(2021, 1, 1);
    for (int n = 1; n <= activities; ++n) {
      ACT.clear();
      ACT.NUMMER = n;
      ACT.BINDING = n;
      ACT.GEBRUIKER = "U" + std::to_string(n % users);
      ACT.RELATIE = 1 + (n * 7919) % relations;
      ACT.DATUMSTART = first + (n / users) % 2000;
      ACT.DATUMEIND = ACT.DATUMSTART;
      if (n % 5 != 0) {
        ACT.TIJDSTART = rt::make_time(7 + n % 11, (n * 13) % 60, 0);
        ACT.TIJDEIND = rt::make_time(8 + n % 11, (n * 13) % 60, 0);
      }
      ACT.SOORT = 1;
      ACT.ONDERWERP = "Activiteit " + std::to_string(n);
      ASSERT_EQ(act.try_insert_unchecked(), Status::Ok);
    }
    ASSERT_EQ(t.commit(), Status::Ok);
  }

  // Reads up to a page of `filter`'s rows in the order of `key`; answers how many.
  static int raw(const rt::Filter& filter, int rows, const rt::Key& key = ACT.DatumKey) {
    rt::View view(*Access::ACTIVITEIT);
    view.order(&key);
    view.filter(filter);
    return view.first(rows) == Status::Ok ? view.size() : 0;
  }
};

TEST_F(CrmAgendaBenchmark, DayTasksAndRelation) {
  const bool small = ovtest::bench_small();
  const int activities = small ? 100000 : 1000000;
  const int users = 50;
  const int relations = small ? 10000 : 100000;
  BenchClock::time_point t0 = BenchClock::now();
  fill(activities, users, relations);
  std::printf("world: %d activities of %d users, %d relations (%.0f ms)\n", activities, users, relations, ms_since(t0));
  const rt::OpenGuard use({Access::ACTIVITEIT, Access::RELATIE, Access::PERSOON});
  const rt::DateNum day = rt::make_date(2021, 1, 1) + 1000;
  const std::string user = "U7";

  std::vector<AgendaSlot> slots = agenda_slots(15);
  int shown = 0;
  const double fill_ms = best_of(5, [&] { shown = fill_agenda(slots, day, user, 15); });
  const rt::Filter day_rows = rt::Filter::all({rt::Filter::where(ACT.DATUMSTART, rt::Filter::Op::Eq, std::int64_t{day}),
                                               rt::Filter::where(ACT.GEBRUIKER, rt::Filter::Op::Eq, user, true)});
  int read = 0;
  const double day_raw = best_of(5, [&] { read = raw(day_rows, 1000); });
  std::printf("a day's fill (%d cells in use, %d rows): %.2f ms, raw %.2f ms\n", shown, read, fill_ms, day_raw);

  const rt::Filter tasks = rt::Filter::all({rt::Filter::where(ACT.GEBRUIKER, rt::Filter::Op::Eq, user, true),
                                            rt::Filter::where(ACT.DATUMSTART, rt::Filter::Op::Ge, std::int64_t{0}),
                                            rt::Filter::where(ACT.DATUMSTART, rt::Filter::Op::Le, std::int64_t{day})});
  const double tasks_ms = best_of(5, [&] { read = raw(tasks, page); });
  const rt::Filter tasks_raw_filter = rt::Filter::all({rt::Filter::where(ACT.GEBRUIKER, rt::Filter::Op::Eq, user, true),
                                                       rt::Filter::where(ACT.DATUMSTART, rt::Filter::Op::Le, std::int64_t{day})});
  int raw_read = 0;
  const double tasks_raw = best_of(5, [&] { raw_read = raw(tasks_raw_filter, page); });
  std::printf("a page of the tasks with \"Oud\" (%d rows): %.2f ms, raw %.2f ms (%d rows)\n", read, tasks_ms, tasks_raw,
              raw_read);

  const std::int64_t relation = 4242 % relations;
  const rt::Filter of_relation = rt::Filter::where(ACT.RELATIE, rt::Filter::Op::Eq, relation);
  // As the window reads its activities tab: the relation's key, the done ones too.
  const double relation_ms = best_of(5, [&] {
    read = raw(rt::Filter::all({rt::Filter::where(ACT.RELATIE, rt::Filter::Op::Eq, relation)}), page, ACT.RelatieKey);
  });
  const double relation_raw = best_of(5, [&] {
    rt::View view(*Access::ACTIVITEIT);
    view.order(&ACT.RelatieKey);
    view.filter(of_relation);
    raw_read = view.first(page) == Status::Ok ? view.size() : 0;
  });
  std::printf("a page of a relation's activities (%d rows): %.2f ms, raw through its key %.2f ms (%d rows)\n", read,
              relation_ms, relation_raw, raw_read);
  EXPECT_GT(shown, 0);
}

}  // namespace
}  // namespace ovcontact::testing
