// What the ledger card costs on a large year: lines of one year over 1,000 accounts, one bank
// account holding a tenth of them, at 100,000 and 1,000,000 lines (OVRIM_BENCH_SMALL=1: 10,000
// and 50,000), each tenth line the first line (line 0) of an entry in a purchase journal. For
// the bank account it times the figures of a month tab (the balance brought forward and the
// month's totals) and of "Jaar", and the card opened with its first page through the headless
// driver; the figures of a cost centre's card; and the accounts window's move to the next
// account and back. Each against the raw engine: the same sum, or the same page, read straight
// from a view of the store. Then a page (paged down, tests/list_pages.h) of the bank card's
// "Jaar", of that card after a header sort by date, of the cost centre's card and of the
// purchase journal's entries list (an entry for each tenth line), each against the same pages
// read raw through the same key with the same joins, and its ratio to its page at the first
// size. Aim: a page under 1 ms at 1,000,000 lines, the figures under 100 ms, flat with the
// table (at most 1.5 between the sizes), a page at most 1.5 times its raw read. On the embedded
// store, and on the PostgreSQL test server when OVRIM_TEST_PG is set. Run by hand on a quiet
// machine:
//
//   cmake --build build --target bench_ledger_card
//   QT_QPA_PLATFORM=offscreen build/ovledger/bench_ledger_card

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovledger/ledger/browse_journal.h"
#include "ovledger/ledger/ledger_card.h"
#include "ovledger/ovledger.h"
#include "ovlogic/ledger.h"
#include "ovlogic/windows.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/kit/list.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/data_server.h"
#include "tests/list_pages.h"

namespace ovledger::testing {
namespace {

using ovtest::best_of;
using rt::ui::testing::Screen;

constexpr std::int32_t bank = 100000;
constexpr std::int16_t centre = 7;
constexpr std::uint8_t purchases = 4;  // the purchase journal
constexpr int page_rows = 16;
constexpr int run_pages = 32;

// A page of a list and the same pages read raw, in ms.
struct Page {
  double page = 1e12, raw = 1e12;
};

class LedgerCardBenchmark : public ovcodes::testing::FinanceTest {
protected:
  void start_ledger() {
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    started_ = true;
    GLO::BOEKJAAR = 2026;
    GLO::BOEKINGSDATUM = rt::make_date(2026, 3, 10);
  }
  void TearDown() override {
    if (started_) {
      Ovledger::KILL();
      Ovledger::unload();
    }
    FinanceTest::TearDown();
  }
  bool started_ = false;

  // Lines up to `size` in all, a tenth on the bank account, every tenth with the cost centre;
  // ten lines an entry of the purchase journal, its line 0 on the bank account.
  void lines_up_to(int size) {
    rt::FileManager& file = *Access::GROOTBOEKJOURNAAL;
    rt::FileManager& entries = *Access::DAGBOEKJOURNAAL;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    ASSERT_EQ(entries.open(), rt::Severity::Benign);
    {
      rt::Transaction t({&file, &entries}, std::chrono::seconds(600));
      for (; stored_ < size; ++stored_) {
        const int i = stored_;
        GBJ.clear();
        GBJ.ID = i / 10 + 1;
        GBJ.REGEL = rt::Decimal(i % 10);
        GBJ.BOEKJAAR = 2026;
        GBJ.PERIODE = static_cast<std::uint8_t>(i % 13);
        GBJ.DATUM = rt::make_date(2026, i % 12 + 1, i % 28 + 1);
        GBJ.REKENING = i % 10 == 0 ? bank : bank + 1 + i % 999;
        GBJ.KOSTENPLAATS = i % 10 == 3 ? centre : std::int16_t{0};
        GBJ.BEDRAG = rt::Decimal::from_scaled(static_cast<rt::Int128>((i * 7919) % 20001 - 10000), 2);
        ASSERT_EQ(file.try_insert_unchecked(), rt::data::Status::Ok);
        if (i % 10 != 0) continue;
        DBJ.clear();
        DBJ.ID = i / 10 + 1;
        DBJ.BOEKJAAR = 2026;
        DBJ.DAGBOEK = purchases;
        DBJ.STUKNUMMER = i / 10 + 1;
        DBJ.DATUM = static_cast<std::int32_t>(GBJ.DATUM);
        DBJ.PERIODE = GBJ.PERIODE.value();
        DBJ.FACTUUR = i / 10 + 1;
        DBJ.OMSCHRIJVING = "Inkoopfactuur";
        ASSERT_EQ(entries.try_insert_unchecked(), rt::data::Status::Ok);
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    entries.close();
    file.close();
  }

  // The raw sum of the bank account's lines in periods `from` to `to`, one statement.
  static double raw_sum_ms(std::uint8_t from, std::uint8_t to) {
    return best_of(5, [from, to] {
      rt::View v(*Access::GROOTBOEKJOURNAAL);
      v.order(&GBJ.BoekjaarRekeningKey);
      GBJ.clear();
      GBJ.BOEKJAAR = 2026;
      GBJ.REKENING = bank;
      v.range(2);
      v.filter(0, "PERIODE", rt::data::Condition::Op::Ge, std::int64_t{from});
      v.filter(0, "PERIODE", rt::data::Condition::Op::Le, std::int64_t{to});
      std::int64_t scaled = 0;
      EXPECT_EQ(v.sum(GBJ.BEDRAG, scaled), rt::data::Status::Ok);
    });
  }
  static double raw_page_ms() {
    return best_of(5, [] {
      rt::View v(*Access::GROOTBOEKJOURNAAL);
      v.order(&GBJ.BoekjaarRekeningKey);
      GBJ.clear();
      GBJ.BOEKJAAR = 2026;
      GBJ.REKENING = bank;
      v.range(2);
      EXPECT_EQ(v.first(50), rt::data::Status::Ok);
    });
  }
  double card_page_ms() {
    return best_of(5, [this] {
      auto run = driver_->start("BrowseGrootboekkaart", [] {
        BrowseGrootboekkaart(std::to_string(bank));
        return 0;
      });
      auto s = run.screen();
      EXPECT_FALSE(s.rows("?Browse").empty());
      s.close();
      run.result();
    });
  }

  // A page of the list `open` opens, after `set` (a tab, a header sort), against the same pages
  // read by the view `raw` declares: the best of the measures, each list opened anew and held
  // with its raw read to a processor of its own.
  Page page_of(const char* procedure, const std::function<void()>& open, const std::function<void(Screen&)>& set,
               rt::FileManager& primary, const std::function<void(rt::View&)>& raw) {
    Page p;
    for (int m = 0; m < ovtest::measures; ++m, ++turn_) {
      const ovtest::OneProcessor held(turn_);
      auto run = driver_->start(procedure, [open] {
        open();
        return 0;
      });
      Screen s = run.screen();
      s.resize_list("?Browse", page_rows);
      set(s);
      EXPECT_FALSE(s.rows("?Browse").empty()) << procedure;
      const ovtest::PageTimes t = ovtest::time_pages(s, run_pages, ovtest::page_runs);
      s.close();
      run.result();
      p.page = std::min(p.page, t.page);
      rt::View v(primary);
      raw(v);
      EXPECT_EQ(v.open(), rt::data::Status::Ok);
      p.raw = std::min(p.raw, ovtest::time_raw_pages(v, page_rows, t.pages, ovtest::page_runs));
      v.close();
    }
    return p;
  }

  // The bank card's lines with what its page shows beside them: the entry, its journal and
  // relation, the cost centre.
  static void card_view(rt::View& v, const rt::KeyDef* by_date) {
    v.join(*Access::DAGBOEKJOURNAAL, DBJ.IDkey, std::vector<std::string_view>{"ID"});
    v.join(*Access::RELATIE, REL.NummerKey, std::vector<std::string_view>{"RELATIE"}, false, 1);
    v.join(*Access::DAGBOEK, DGB.NummerKey, std::vector<std::string_view>{"DAGBOEK"}, false, 1);
    v.join(*Access::KOSTENPLAATS, KST.NummerKey, std::vector<std::string_view>{"KOSTENPLAATS"});
    if (by_date != nullptr) v.order(by_date);
    else v.order(&GBJ.BoekjaarRekeningKey);
    GBJ.clear();
    GBJ.BOEKJAAR = 2026;
    GBJ.REKENING = bank;
    v.range(2);
    v.filter(0, "PERIODE", rt::data::Condition::Op::Ge, std::int64_t{0});
    v.filter(0, "PERIODE", rt::data::Condition::Op::Le, std::int64_t{12});
  }
  static const rt::KeyDef& key_of(std::vector<const rt::FieldBase*> fields) {
    return ovtest::key_holding(GROOTBOEKJOURNAAL::definition(), fields);
  }
  static int column_of(Screen& s, std::string_view header) {
    const auto columns = s.list("?Browse").columns;
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i].header == header) return static_cast<int>(i);
    ADD_FAILURE() << "no column " << header;
    return 0;
  }

  // The pages: the bank card's "Jaar" and its header sort by date, the cost centre's card and
  // the purchase journal's entries on "Jaar".
  std::vector<std::pair<std::string, Page>> pages() {
    const auto card = [] { BrowseGrootboekkaart(std::to_string(bank)); };
    std::vector<std::pair<std::string, Page>> out;
    rt::FileManager& lines = *Access::GROOTBOEKJOURNAAL;
    out.emplace_back("kaart Jaar", page_of("BrowseGrootboekkaart", card, [](Screen&) {}, lines,
                                           [](rt::View& v) { card_view(v, nullptr); }));
    out.emplace_back("kaart op datum",
                     page_of("BrowseGrootboekkaart", card,
                             [](Screen& s) { s.header_click("?Browse", column_of(s, "Datum")); }, lines,
                             [](rt::View& v) { card_view(v, &key_of({&GBJ.BOEKJAAR, &GBJ.REKENING, &GBJ.DATUM})); }));
    out.emplace_back(
        "kostenplaats",
        page_of(
            "BrowseGrootboekKostenplaats",
            [] {
              const rt::OpenGuard tables({Relate::GROOTBOEKJOURNAAL, Relate::DAGBOEKJOURNAAL, Relate::DAGBOEK,
                                          Relate::SCHEMA, Relate::KOSTENPLAATS});
              ovlogic::run_list(ovledger::cost_centre_card_list(centre), Ovledger::settings());
            },
            [](Screen&) {}, lines,
            [](rt::View& v) {
              v.join(*Access::SCHEMA, SCH.NummerKey, std::vector<std::string_view>{"REKENING"});
              v.join(*Access::DAGBOEKJOURNAAL, DBJ.IDkey, std::vector<std::string_view>{"ID"});
              v.join(*Access::DAGBOEK, DGB.NummerKey, std::vector<std::string_view>{"DAGBOEK"}, false, 2);
              v.order(&key_of({&GBJ.BOEKJAAR, &GBJ.KOSTENPLAATS}));
              GBJ.clear();
              GBJ.BOEKJAAR = 2026;
              GBJ.KOSTENPLAATS = centre;
              v.range(2);
            }));
    out.emplace_back(
        "inkoopdagboek Jaar",
        page_of(
            "BrowseDagboekJournaal",
            [] {
              const rt::OpenGuard tables({Relate::DAGBOEKJOURNAAL, Relate::GROOTBOEKJOURNAAL, Relate::DAGBOEK,
                                          Access::RELATIE, Access::MEMOSYSTEEM});
              DGB.clear();
              DGB.NUMMER = purchases;
              Access::DAGBOEK->fetch(DGB.NummerKey);
              ovlogic::run_list(ovledger::journal_entries_list(), Ovledger::settings());
            },
            [](Screen& s) { s.choose_tab("?CurrentTab", "Jaar"); }, *Access::DAGBOEKJOURNAAL,
            [](rt::View& v) { journal_view(v); }));
    return out;
  }
  // The purchase journal's entries with their relation, note and line 0, in document order.
  static void journal_view(rt::View& v) {
    v.join(*Access::RELATIE, REL.NummerKey, std::vector<std::string_view>{"RELATIE"});
    v.join(*Access::MEMOSYSTEEM, MMS.CodeKey, std::vector<rt::View::Value>{std::string("DBJ")},
           std::vector<std::string_view>{"ID"});
    v.join(*Access::GROOTBOEKJOURNAAL, GBJ.IDkey, std::vector<rt::View::Value>{}, std::vector<std::string_view>{"ID"},
           false, 0, std::vector<rt::View::Value>{std::int64_t{0}});
    v.order(&DBJ.BoekjaarKey);
    DBJ.clear();
    DBJ.BOEKJAAR = 2026;
    DBJ.DAGBOEK = purchases;
    v.range(2);
  }

  // The accounts window: from the bank account to the next account (about a thousandth of the
  // lines) and back again, each a selection that reads the card beside the list anew.
  std::pair<double, double> accounts_moves_ms() {
    double next = 1e12, back = 1e12;
    auto run = driver_->start("BrowseGrootboekkaartMulti", [] {
      BrowseGrootboekkaartMulti();
      return 0;
    });
    auto s = run.screen();
    EXPECT_FALSE(s.rows("?Browse2").empty());
    for (int i = 0; i < (ovtest::bench_small() ? 1 : 5); ++i) {
      auto start = ovtest::BenchClock::now();
      s.select_row("?Browse", 1);
      next = std::min(next, ovtest::ms_since(start));
      start = ovtest::BenchClock::now();
      s.select_row("?Browse", 0);
      back = std::min(back, ovtest::ms_since(start));
    }
    s.close();
    run.result();
    return {next, back};
  }

  // The raw sum of the cost centre's lines of the year, one statement through its key.
  static double raw_centre_sum_ms() {
    return best_of(5, [] {
      rt::View v(*Access::GROOTBOEKJOURNAAL);
      v.order(&key_of({&GBJ.BOEKJAAR, &GBJ.KOSTENPLAATS}));
      GBJ.clear();
      GBJ.BOEKJAAR = 2026;
      GBJ.KOSTENPLAATS = centre;
      v.range(2);
      std::int64_t scaled = 0;
      EXPECT_EQ(v.sum(GBJ.BEDRAG, scaled), rt::data::Status::Ok);
    });
  }

  void run_all(const char* store) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    start_ledger();
    GLO::ADMINVALUTA = "EUR";
    accounts({{bank, "Bank"}, {bank + 1, "Kas"}});
    journals({{.nummer = purchases, .naam = "Inkoop", .soort = "I"}});
    std::map<std::string, double> first;
    const int first_size = ovtest::bench_size(100000, 10000);
    for (const int size : {first_size, ovtest::bench_size(1000000, 50000)}) {
      const auto start = ovtest::BenchClock::now();
      lines_up_to(size);
      std::printf("%s: %d lines stored in %.1f s\n", store, size, ovtest::ms_since(start) / 1000);
      if (std::string(store) == "postgres") ovtest::settle_data_server(true);
      ASSERT_EQ(Access::GROOTBOEKJOURNAAL->open(), rt::Severity::Benign);
      const double month = best_of(5, [] { ovledger::account_card_figures(2026, bank, card_periods(3), false); });
      const double month_raw = raw_sum_ms(0, 2) + raw_sum_ms(3, 3);
      const double year = best_of(5, [] { ovledger::account_card_figures(2026, bank, card_periods(0), false); });
      const double year_raw = raw_sum_ms(0, 12);
      const double centre_ms = best_of(5, [] { ovlogic::cost_centre_card_totals(centre, 2026); });
      const double centre_raw = raw_centre_sum_ms();
      const double page_raw = raw_page_ms();
      Access::GROOTBOEKJOURNAAL->close();
      const double page = card_page_ms();
      const auto [next, back] = accounts_moves_ms();
      std::printf("%-8s %8d lines: month figures %7.2f ms (raw %6.2f, %4.1f) | year figures %7.2f ms (raw %6.2f, %4.1f) "
                  "| cost centre %7.2f ms (raw %6.2f, %4.1f) | card opened with its page %7.2f ms (raw page %6.3f) | "
                  "accounts window: next account %7.2f ms, back to the bank %7.2f ms\n",
                  store, size, month, month_raw, month / std::max(month_raw, 0.001), year, year_raw,
                  year / std::max(year_raw, 0.001), centre_ms, centre_raw, centre_ms / std::max(centre_raw, 0.001),
                  page, page_raw, next, back);
      for (const auto& [what, p] : pages()) {
        const double at_first = size == first_size ? (first[what] = p.page) : first[what];
        std::printf("%-8s %8d lines: %-20s page %6.3f ms (raw %6.3f, %4.2f; %4.2f of %dk)\n", store, size,
                    what.c_str(), p.page, p.raw, p.page / std::max(p.raw, 0.001), p.page / std::max(at_first, 0.001),
                    first_size / 1000);
      }
    }
  }

  int stored_ = 0;
  int turn_ = 0;  // the processor the next measure is held to
};

TEST_F(LedgerCardBenchmark, EmbeddedStore) { run_all("sqlite"); }

TEST_F(LedgerCardBenchmark, DataServer) {
  if (!use_data_server()) return;
  run_all("postgres");
}

}  // namespace
}  // namespace ovledger::testing
