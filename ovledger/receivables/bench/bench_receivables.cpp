// What the dunning base costs on a large ledger: relations (debtors among them, each with open
// invoices booked on the debtors' account), at 100,000 and 1,000,000 relations (OVRIM_BENCH_SMALL=1:
// 10,000 and 50,000), a fifth of them debtors with 5 open items each. It times the reminder
// work table built on its worker, a page of the debtor list (the relations of the work table
// only, by key, from the top and from the middle) against the same page read of all relations,
// and the reminder run over 2,000 ticked debtors (OVRIM_BENCH_SMALL=1: 200) with its documents
// faked: the reminders and their invoice rows stored per debtor in one transaction. Aim: a page
// under 50 ms at either size, the run at 10 ms a debtor on the embedded store. Run by hand on a
// quiet machine:
//
//   cmake --build build --target bench_receivables
//   QT_QPA_PLATFORM=offscreen build/ovledger/bench_receivables

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovledger/ovledger.h"
#include "ovledger/receivables/dunning.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"

namespace ovledger::testing {
namespace {

namespace rv = ovledger::receivables;
using ovtest::best_of;
using ovtest::BenchClock;
using ovtest::ms_since;

constexpr int items_per_debtor = 5;
constexpr int page_rows = 20;

// Documents that go nowhere: the run's own work alone is timed.
class Nowhere : public rv::DunningDocuments {
public:
  bool invoice_copy(std::int32_t, std::uint8_t) override { return true; }
  ovprint::DocumentOutcome letter(const rv::LetterCall&) override { return ovprint::DocumentOutcome::Printed; }
  void tell(const rt::Message&) override {}
  bool payment_requests_available() override { return false; }
};

class ReceivablesBenchmark : public ovcodes::testing::FinanceTest {
protected:
  void TearDown() override {
    if (started_) {
      Ovledger::KILL();
      Ovledger::unload();
    }
    FinanceTest::TearDown();
  }
  void start() {
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    started_ = true;
    GLO::BOEKJAAR = 2026;
    GLO::BOEKINGSDATUM = rt::make_date(2026, 6, 15);
  }

  // `relations` relations, every fifth a debtor of group 1 with its items on account 1300.
  void fill(int relations) {
    rt::FileManager& rel = *Access::RELATIE;
    rt::FileManager& lines = *Access::GROOTBOEKJOURNAAL;
    rt::FileManager& groups = *Access::GROEP;
    const rt::OpenGuard use({&rel, &lines, &groups});
    rt::Transaction t({&rel, &lines, &groups}, std::chrono::seconds(600));
    GRP.clear();
    GRP.NUMMER = 1;
    GRP.SOORT = "D";
    GRP.REKENING = 1300;
    ASSERT_EQ(groups.try_insert_unchecked(), rt::data::Status::Ok);
    std::int32_t entry = 0;
    for (int n = 1; n <= relations; ++n) {
      const bool debtor = n % 5 == 0;
      REL.clear();
      REL.NUMMER = n;
      REL.SOORT = debtor ? "D" : "P";
      REL.GROEP = debtor ? 1 : 0;
      REL.NAAM = "Relatie " + std::to_string(n);
      ASSERT_EQ(rel.try_insert_unchecked(), rt::data::Status::Ok);
      if (!debtor) continue;
      for (int i = 0; i < items_per_debtor; ++i) {
        ++entry;
        GBJ.clear();
        GBJ.ID = entry;
        GBJ.REGEL = 1;
        GBJ.BOEKJAAR = 2026;
        GBJ.DATUM = rt::make_date(2026, 3, 1 + i);
        GBJ.PERIODE = 3;
        GBJ.REKENING = 1300;
        GBJ.RELATIE = n;
        GBJ.FACTUUR = n * 10 + i;
        GBJ.BEDRAG = rt::Decimal(100 + i);
        ASSERT_EQ(lines.try_insert_unchecked(), rt::data::Status::Ok);
      }
    }
    ASSERT_EQ(t.commit(), rt::data::Status::Ok);
  }

  // A page of relations in number order, of `keys` alone or of every relation, from `from`.
  static double page(const std::vector<std::int64_t>* keys, std::int32_t from) {
    return best_of(5, [keys, from] {
      rt::FileManager& rel = *Access::RELATIE;
      const rt::OpenGuard use(rel);
      rt::View v(rel);
      v.order(&REL.NummerKey);
      const rt::Filter after = rt::Filter::where(REL.NUMMER, rt::Filter::Op::Ge, from);
      if (keys != nullptr)
        v.filter(rt::Filter::all({rt::Filter::where(REL.SOORT, rt::Filter::Op::Eq, "D"), after,
                                  rt::Filter::one_of(REL.NUMMER, [keys] { return *keys; })}));
      else
        v.filter(after);
      ASSERT_EQ(v.open(), rt::data::Status::Ok);
      ASSERT_EQ(v.first(page_rows), rt::data::Status::Ok);
      ASSERT_EQ(v.size(), page_rows);
      v.close();
    });
  }

  bool started_ = false;
};

TEST_F(ReceivablesBenchmark, WorkTableDebtorPagesAndTheRun) {
  const bool small = ovtest::bench_small();
  std::printf("%-12s %12s %12s %14s %14s %12s %14s\n", "relations", "table (ms)", "page (ms)", "mid page (ms)",
              "raw page (ms)", "run (ms)", "per debtor");
  for (const int relations : small ? std::vector<int>{10000, 50000} : std::vector<int>{100000, 1000000}) {
    FinanceTest::TearDown();
    FinanceTest::SetUp();
    start();
    fill(relations);
    const rt::DateNum date = rt::make_date(2026, 6, 15);
    BenchClock::time_point t0 = BenchClock::now();
    rv::WorkTable table;
    {
      rv::OpenItemsWorker worker("A", date);
      ASSERT_TRUE(worker.wait());
      const double built = ms_since(t0);
      table = rv::read_work_table(worker.table_name(), 0);
      std::vector<std::int64_t> keys(table.debtors.begin(), table.debtors.end());
      const double top = page(&keys, 0), middle = page(&keys, relations / 2), raw = page(nullptr, relations / 2);
      const int ticked = std::min<int>(small ? 200 : 2000, static_cast<int>(table.debtors.size()));
      std::vector<std::int32_t> run(table.debtors.begin(), table.debtors.begin() + ticked);
      Nowhere documents;
      t0 = BenchClock::now();
      const auto outcomes = rv::run_reminders(run, table, date, rv::read_dunning_settings(), documents);
      const double ran = ms_since(t0);
      ASSERT_EQ(outcomes.size(), run.size());
      std::printf("%-12d %12.0f %12.2f %14.2f %14.2f %12.0f %14.2f\n", relations, built, top, middle, raw, ran,
                  ran / std::max(1, ticked));
    }
    Ovledger::KILL();
    Ovledger::unload();
    started_ = false;
  }
}

}  // namespace
}  // namespace ovledger::testing
