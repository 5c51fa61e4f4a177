// What the relation views cost on a large ledger: 20,000 debtors with 200,000 open items among
// 1,000,000 ledger lines (OVRIM_BENCH_SMALL=1: a tenth), one debtor of them with 50,000 lines
// of its own. Each figure beside a statement written by hand on the same store:
// - the open-items browse from its opening to its first page filled (its worker's table built,
//   the list read) against the work table built and its first page read without a window;
// - a filter change's total: the store's sum over the work table against a walk of its rows;
// - 500 ticked items booked into a bank entry in one transaction against the same lines
//   inserted as they stand in one transaction;
// - the card of the relation of 50,000 lines: its first page through the window, and its
//   totals as one store question against a walk of its lines.
// Aims: the filled page under 2 s and a total under 100 ms on the embedded store; the booking
// under 1 s; a card page under 20 ms, its totals under 100 ms; ratios at most 2. Run by hand on
// a quiet machine:
//
//   cmake --build build --target bench_relation_views
//   QT_QPA_PLATFORM=offscreen build/ovtrade/bench_relation_views

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/ledger.h"
#include "ovlogic/open_items.h"
#include "ovlogic/work_files.h"
#include "ovtrade/accounts/account_card.h"
#include "ovtrade/accounts/open_items_booking.h"
#include "ovtrade/accounts/open_items_browse.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/driver.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/wait.h"

namespace ovtrade::testing {
namespace {

using ovtest::best_of;
using ovtest::BenchClock;
using ovtest::ms_since;
using rt::data::Status;

constexpr std::int32_t big_relation = 1;  // the debtor of many lines

class RelationViewsBenchmark : public TradeTest {
protected:
  // `debtors` debtors of ten open items each; every item's invoice line and a part payment,
  // and revenue lines without a relation, up to `lines` ledger lines; debtor 1 has `own` lines.
  void fill(int debtors, int lines, int own) {
    GLO::BOEKJAAR = 2026;
    GLO::BOEKINGSDATUM = rt::make_date(2026, 6, 30);
    GLO::ADMINVALUTA = "EUR";
    rt::FileManager& rel = *Access::RELATIE;
    rt::FileManager& gbj = *Access::GROOTBOEKJOURNAAL;
    rt::FileManager& dbj = *Access::DAGBOEKJOURNAAL;
    rt::FileManager& grp = *Access::GROEP;
    rt::FileManager& sch = *Access::SCHEMA;
    rt::FileManager& dgb = *Access::DAGBOEK;
    const rt::OpenGuard use({&rel, &gbj, &dbj, &grp, &sch, &dgb});
    rt::Transaction t({&rel, &gbj, &dbj, &grp, &sch, &dgb}, std::chrono::seconds(1200));
    for (const int account : {1100, 1300, 8000}) {
      SCH.clear();
      SCH.NUMMER = account;
      SCH.NAAM = "Rekening " + std::to_string(account);
      SCH.SOORT = "B";
      ASSERT_EQ(sch.try_insert_unchecked(), Status::Ok);
    }
    DGB.clear();
    DGB.NUMMER = 2;
    DGB.NAAM = "Bank";
    DGB.SOORT = "B";
    DGB.REKENING = 1100;
    ASSERT_EQ(dgb.try_insert_unchecked(), Status::Ok);
    GRP.clear();
    GRP.NUMMER = 1;
    GRP.SOORT = "D";
    GRP.REKENING = 1300;
    ASSERT_EQ(grp.try_insert_unchecked(), Status::Ok);
    std::int32_t id = 0;
    int written = 0;
    // A thousand lines an entry, each entry its header.
    const auto line = [&](std::int32_t relation, std::int32_t invoice, int cents, int month) {
      if (written % 1000 == 0) {
        DBJ.clear();
        DBJ.ID = ++id;
        DBJ.BOEKJAAR = 2026;
        DBJ.DAGBOEK = 6;
        DBJ.STUKNUMMER = id;
        DBJ.DATUM = rt::make_date(2026, 1, 2);
        DBJ.PERIODE = 1;
        ASSERT_EQ(dbj.try_insert_unchecked(), Status::Ok);
      }
      GBJ.clear();
      GBJ.ID = id;
      GBJ.REGEL = written % 1000 + 1;
      ++written;
      GBJ.BOEKJAAR = 2026;
      GBJ.PERIODE = static_cast<std::uint8_t>(month);
      GBJ.DATUM = rt::make_date(2026, month, 1 + written % 28);
      GBJ.REKENING = relation != 0 ? 1300 : 8000;
      GBJ.RELATIE = relation;
      GBJ.FACTUUR = invoice;
      GBJ.BEDRAG = rt::Decimal::from_scaled(cents, 2);
      ASSERT_EQ(gbj.try_insert_unchecked(), Status::Ok);
    };
    for (int n = 1; n <= debtors; ++n) {
      REL.clear();
      REL.NUMMER = n;
      REL.SOORT = "D";
      REL.GROEP = 1;
      REL.NAAM = "Debiteur " + std::to_string(n);
      REL.ZOEKNAAM = "D" + std::to_string(n);
      REL.KREDIETLIMIET = rt::Decimal(5000);
      ASSERT_EQ(rel.try_insert_unchecked(), Status::Ok);
      for (int i = 0; i < 10; ++i) {
        const std::int32_t invoice = 2026000000 + n * 10 + i;
        line(n, invoice, 10000 + i * 100, 1 + i);
        line(n, invoice, -2500, 2 + i);
      }
    }
    for (int i = 0; i < own - 20; ++i) line(big_relation, 2025000000 + i, i % 2 == 0 ? 1000 : -1000, 1 + i % 12);
    while (written < lines) line(0, 0, 100, 1 + written % 12);
    ASSERT_EQ(t.commit(), Status::Ok);
  }
};

TEST_F(RelationViewsBenchmark, BrowseBookingAndCard) {
  const bool small = ovtest::bench_small();
  const int debtors = small ? 2000 : 20000;
  const int lines = small ? 100000 : 1000000;
  const int own = small ? 5000 : 50000;
  BenchClock::time_point t0 = BenchClock::now();
  fill(debtors, lines, own);
  std::printf("world: %d debtors, %d open items, %d ledger lines, %d lines of one debtor (%.0f ms)\n", debtors,
              debtors * 10, lines, own, ms_since(t0));
  const rt::DateNum date = rt::make_date(2026, 6, 30);

  // The browse, from the call to its first page.
  t0 = BenchClock::now();
  auto run = driver_->start("BrowseOpenposten", [date] { BrowseOpenposten("D", std::to_string(date), ""); });
  rt::ui::testing::Screen s = run.screen();
  ASSERT_TRUE(ovtest::eventually([&] { return !s.rows("?Browse").empty(); }, std::chrono::minutes(10)));
  const double browse = ms_since(t0);
  s.close();
  run.result();
  // By hand: the table built on this thread, its first page read.
  t0 = BenchClock::now();
  const std::string name = Ovlogic::GETTEMPFILENAME(1);
  {
    ovlogic::OpenItemsFile file(name);
    ASSERT_TRUE(ovlogic::collect_open_items("D", date, file));
  }
  BST::OPENPOSTEN = name;
  {
    const rt::OpenGuard use(*Access::OPENPOSTEN);
    rt::View v(*Access::OPENPOSTEN);
    v.order(&OPP.RelatieKey);
    ASSERT_EQ(v.first(20), Status::Ok);
  }
  const double by_hand = ms_since(t0);

  // A total over the work table: the store's sum, and a walk.
  double total = 0, walked = 0;
  {
    const rt::OpenGuard use(*Access::OPENPOSTEN);
    total = best_of(5, [] {
      rt::View v(*Access::OPENPOSTEN);
      std::vector<std::int64_t> scaled;
      const std::vector<rt::data::SumFigure> f = {{.first = {OPP.SALDO.number() - 1}}};
      ASSERT_EQ(v.sum_figures(f, scaled), Status::Ok);
    });
    walked = best_of(3, [] {
      rt::View v(*Access::OPENPOSTEN);
      rt::Decimal sum(0);
      for (Status st = v.first(2048); st == Status::Ok;) {
        for (int i = 0; i < v.size(); ++i) sum += static_cast<const OPENPOSTEN&>(v.row(i)).SALDO.value();
        if (v.size() < 2048) break;
        st = v.after(v.position(v.size() - 1), 2048);
      }
    });
  }

  // 500 items booked into a bank entry, and the same lines written by the journal's writer.
  std::vector<accounts::TickedItem> ticked;
  for (int n = 2; ticked.size() < 500; ++n)
    ticked.push_back({.relation = n, .invoice = 2026000000 + n * 10, .balance = rt::Decimal(75), .balance_foreign = {}});
  const auto bank = [](std::int32_t id) {
    rt::FileManager& dbj = *Access::DAGBOEKJOURNAAL;
    const rt::OpenGuard use(dbj);
    DBJ.clear();
    DBJ.ID = id;
    DBJ.BOEKJAAR = 2026;
    DBJ.DAGBOEK = 2;
    DBJ.STUKNUMMER = id;
    DBJ.DATUM = rt::make_date(2026, 6, 30);
    DBJ.PERIODE = 6;
    DBJ.OMSCHRIJVING = "Bank";
    EXPECT_EQ(dbj.try_insert_unchecked(), Status::Ok);
  };
  bank(900000);
  t0 = BenchClock::now();
  const auto booked = accounts::book_items(ticked, {}, {.id = 900000, .description = "Bank", .currency = "EUR"});
  const double booking = ms_since(t0);
  ASSERT_TRUE(booked) << booked.message;
  // By hand: the same lines and the counter line inserted as they stand, in one transaction.
  double written = 0;
  {
    rt::FileManager& gbj = *Access::GROOTBOEKJOURNAAL;
    const rt::OpenGuard use(gbj);
    t0 = BenchClock::now();
    rt::Transaction t({&gbj});
    rt::Decimal sum(0);
    int number = 0;
    for (const accounts::TickedItem& i : ticked) {
      GBJ.clear();
      GBJ.ID = 900001;
      GBJ.REGEL = ++number;
      GBJ.BOEKJAAR = 2026;
      GBJ.PERIODE = 6;
      GBJ.REKENING = 1300;
      GBJ.RELATIE = i.relation;
      GBJ.FACTUUR = i.invoice;
      GBJ.BEDRAG = -i.balance;
      sum += i.balance;
      ASSERT_EQ(gbj.try_insert_unchecked(), Status::Ok);
    }
    GBJ.clear();
    GBJ.ID = 900001;
    GBJ.REGEL = 0;
    GBJ.REKENING = 1100;
    GBJ.BEDRAG = sum;
    ASSERT_EQ(gbj.try_insert_unchecked(), Status::Ok);
    ASSERT_EQ(t.commit(), Status::Ok);
    written = ms_since(t0);
  }

  // The card of the debtor of many lines: its first page, its totals.
  t0 = BenchClock::now();
  auto card = driver_->start("BrowseSubgrootboekkaart", [] { BrowseSubgrootboekkaart(std::to_string(big_relation)); });
  rt::ui::testing::Screen c = card.screen();
  ASSERT_TRUE(ovtest::eventually([&] { return !c.rows("?Browse").empty(); }, std::chrono::minutes(2)));
  const double card_open = ms_since(t0);
  c.close();
  card.result();
  const double page = best_of(5, [] {
    const rt::OpenGuard use(*Access::GROOTBOEKJOURNAAL);
    rt::View v(*Access::GROOTBOEKJOURNAAL);
    GBJ.clear();
    GBJ.BOEKJAAR = 2026;
    GBJ.RELATIE = big_relation;
    v.order(&GBJ.BoekjaarRelatieKey);
    v.range(2);
    ASSERT_EQ(v.first(20), Status::Ok);
  });
  const double totals = best_of(5, [] { ASSERT_TRUE(ovlogic::relation_card_totals(2026, big_relation)); });
  const double totals_walked = best_of(3, [] {
    const rt::OpenGuard use(*Access::GROOTBOEKJOURNAAL);
    rt::View v(*Access::GROOTBOEKJOURNAAL);
    GBJ.clear();
    GBJ.BOEKJAAR = 2026;
    GBJ.RELATIE = big_relation;
    v.order(&GBJ.BoekjaarRelatieKey);
    v.range(2);
    rt::Decimal debit(0), credit(0);
    for (Status st = v.first(2048); st == Status::Ok;) {
      for (int i = 0; i < v.size(); ++i) {
        const rt::Decimal a = static_cast<const GROOTBOEKJOURNAAL&>(v.row(i)).BEDRAG.value();
        (a > rt::Decimal(0) ? debit : credit) += a;
      }
      if (v.size() < 2048) break;
      st = v.after(v.position(v.size() - 1), 2048);
    }
  });

  std::printf("%-34s %12s %12s %8s\n", "", "kit (ms)", "by hand (ms)", "ratio");
  const auto row = [](const char* what, double kit, double hand) {
    std::printf("%-34s %12.2f %12.2f %8.2f\n", what, kit, hand, hand > 0 ? kit / hand : 0.0);
  };
  row("browse: opened to first page", browse, by_hand);
  row("total of the work table", total, walked);
  row("500 items booked", booking, written);
  row("card: opened to first page", card_open, page);
  row("card totals", totals, totals_walked);
  ovlogic::OpenItemsFile(name).remove();
}

}  // namespace
}  // namespace ovtrade::testing
