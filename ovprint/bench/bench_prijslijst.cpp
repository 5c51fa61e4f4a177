// The long list reports of the document library: the sales price list over 100,000 articles
// (10,000 of them in one group), standard and for a customer with 2,000 article and 20 group
// agreements, to PDF and to both sheets; and the open items of 20,000 debtors (200,000 items)
// to PDF and to the sheet. Each against reading the same rows with their joins alone (the
// ratio), with the resident memory after the run. Aim: a ratio of at most 2 (3 for the
// customer's list), memory flat with the rows.
// OVRIM_BENCH_SMALL=1 (tests/bench_size.h): 2,000 articles and 200 debtors. Run by hand on a
// quiet machine:
//
//   cmake --build build --target bench_prijslijst
//   build/ovprint/bench_prijslijst
//   OVRIM_TEST_PG="host=127.0.0.1 ..." build/ovprint/bench_prijslijst
//   OVRIM_BENCH_ARTICLES=20000 OVRIM_BENCH_DEBTORS=4000 build/ovprint/bench_prijslijst  # another size

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/open_items.h"
#include "ovprint/report_open_items.h"
#include "ovprint/report_price_list.h"
#include "ovprint/tests/order_world.h"
#include "runtime/core/date.h"
#include "runtime/data/table.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/process_manager.h"
#include "tests/bench_size.h"
#include "tests/program.h"
#include "tests/recording_opener.h"
#include "tests/temp_folder.h"

namespace ovprint::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using ovlogic::testing::dec;

// A size set by hand (OVRIM_BENCH_ARTICLES, OVRIM_BENCH_DEBTORS), else the run's own.
int sized(const char* variable, int size) {
  const char* v = std::getenv(variable);
  const int n = v != nullptr ? std::atoi(v) : 0;
  return n > 0 ? n : size;
}

const int articles = sized("OVRIM_BENCH_ARTICLES", ovtest::bench_size(100000, 2000));
const int debtors = sized("OVRIM_BENCH_DEBTORS", ovtest::bench_size(20000, 200));
constexpr int items_per_debtor = 10;
constexpr std::int32_t klant = 9001;
// The group-and-code sort the price list reads one group's articles by.
const std::string group_code_key = rt::declared_sort<ARTIKEL>({"GROEP", "CODE"});

long resident_kb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4;
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string code_of(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "A%07d", i);
  return text;
}

class ListReportBench : public OrderDocumentTest {
protected:
  void SetUp() override {
    OrderDocumentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    previous_opener_ = rt::office::set_document_opener(opener_);
    GLO::ADMINMUNT = "E";
  }
  void TearDown() override {
    if (work_) work_->remove();
    BST::OPENPOSTEN.clear();
    rt::office::set_document_opener(previous_opener_);
    OrderDocumentTest::TearDown();
  }

  // The rows `fill` leaves in the buffer for `from` up to `to`, in one transaction.
  void store_rows(rt::FileManager& file, int from, int to, const std::function<void(int)>& fill) {
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    {
      rt::Transaction t({&file}, std::chrono::seconds(300));
      for (int i = from; i < to; ++i) {
        fill(i);
        rt::data::RowId id = 0;
        ASSERT_EQ(file.table_store()->insert(file.buffer(), id), rt::data::Status::Ok);
      }
      ASSERT_EQ(t.commit(), rt::data::Status::Ok);
    }
    file.close();
  }

  void price_world() {
    store_rows(*Access::GROEP, 1, 21, [](int g) {
      GRP.clear();
      GRP.NUMMER = static_cast<std::int16_t>(g);
      GRP.SOORT = "A";
      GRP.NAAM = "Groep " + std::to_string(g);
    });
    store_rows(*Access::ARTIKEL, 0, articles, [](int i) {
      ART.clear();
      ART.CODE = code_of(i);
      ART.ZOEKCODE = "Z" + std::to_string(i * 7919 % 100003);
      ART.OMSCHRIJVING = "Artikel " + std::to_string(i);
      // One in ten in group 7, the rest spread over the others.
      const int spread = 1 + i % 20;
      ART.GROEP = static_cast<std::int16_t>(i % 10 == 0 ? 7 : spread == 7 ? 8 : spread);
      ART.EENHEID = "st";
      ART.EENHEIDPRIJS = dec(i % 3 == 0 ? "100" : "1");
      ART.PRIJSLIJST = 1;
    });
    store_rows(*Access::PRIJSVERKOOP, 0, articles, [](int i) {
      PRV.clear();
      PRV.ARTIKEL = code_of(i);
      PRV.VALUTA = "EUR";
      PRV.PRIJS = rt::Decimal(static_cast<long long>(1 + i % 500));
      PRV.KORTING = dec(i % 4 == 0 ? "10" : "0");
      PRV.STAFFELS = "G";
    });
    store_rows(*Access::RELATIE, 0, 1, [](int) {
      REL.clear();
      REL.NUMMER = klant;
      REL.SOORT = "D";
      REL.NAAM = "Klant";
    });
    const int article_agreements = std::min(ovtest::bench_size(2000, 50), std::max(1, articles / 20));
    store_rows(*Access::PRIJSAFSPRAAK, 0, article_agreements + 20, [article_agreements](int i) {
      PRA.clear();
      PRA.RELATIE = klant;
      if (i < article_agreements) PRA.ARTIKEL = code_of(i * (articles / article_agreements));
      else PRA.GROEP = static_cast<std::int16_t>(i - article_agreements + 1);
      PRA.KORTING = dec("15");
      PRA.STAFFELS = "G";
    });
  }

  void open_items_world() {
    store_rows(*Access::RELATIE, 0, debtors, [](int d) {
      REL.clear();
      REL.NUMMER = 10000 + d;
      REL.SOORT = "D";
      REL.NAAM = "Debiteur " + std::to_string(d);
    });
    work_ = std::make_unique<ovlogic::OpenItemsFile>("\\001\\OPPBENCH");
    ASSERT_TRUE(work_->usable());
    BST::OPENPOSTEN = work_->name();
    for (int d = 0; d < debtors; ++d)
      for (int k = 0; k < items_per_debtor; ++k) {
        OPP.clear();
        OPP.RELATIE = 10000 + d;
        OPP.NAAM = "Debiteur " + std::to_string(d);
        OPP.FACTUUR = d * items_per_debtor + k;
        OPP.ID = OPP.FACTUUR.value();
        OPP.DATUM = rt::make_date(2026, 10, 1 + k);
        OPP.SALDO = rt::Decimal(static_cast<long long>(10 + k));
        ASSERT_TRUE(work_->add(OPP));
      }
  }

  // The rows of `file` with their joins, read page by page as the report reads them: ms.
  static double raw_read(rt::FileManager& file, const std::function<void(rt::View&)>& arrange) {
    const auto start = Clock::now();
    rt::View v(file);
    arrange(v);
    EXPECT_EQ(v.open(), rt::data::Status::Ok);
    long rows = 0;
    for (rt::data::Status st = v.first(64); st == rt::data::Status::Ok && v.size() > 0;) {
      for (int i = 0; i < v.size(); ++i) v.load(i);
      rows += v.size();
      if (v.size() < 64) break;
      st = v.after(v.position(v.size() - 1), 64);
    }
    v.close();
    EXPECT_GT(rows, 0);
    return ms_since(start);
  }

  // A run of `report` on a thread of its own, its preview saved as PDF when it has one: ms.
  double timed(const std::string& preview, const std::function<void()>& report) {
    rt::ui::testing::Driver driver(std::chrono::minutes(30));
    // The run reads its first row as its window shows, as in the program: nothing here acts on
    // the window before that (the driver would hold it a tick, a tenth of a second).
    rt::ui::ProcessManager::set_first_tick_waits(false);
    const std::string file = BST::OPENPOSTEN;
    const auto start = Clock::now();
    auto run = driver.start("Lijst", [file, report] {
      ovbase::init_thread_managers(ovtest::program_errors());
      BST::OPENPOSTEN = file;
      report();
      ovbase::kill_thread_managers();
      return 0;
    });
    if (!preview.empty()) ovcodes::testing::save_preview_as_pdf(driver, preview);
    run.result();
    return ms_since(start);
  }

  void line(const char* what, double ms, double raw) {
    std::printf("%-34s %10.1f %10.1f %8.2f %10ld\n", what, ms, raw, ms / raw, resident_kb());
  }

  ovtest::TempFolder temp_{"ovrim-bench-lists"};
  std::unique_ptr<ovlogic::OpenItemsFile> work_;
  std::shared_ptr<ovtest::RecordingOpener> opener_ = std::make_shared<ovtest::RecordingOpener>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

TEST_P(ListReportBench, PriceListAndOpenItems) {
  const ovcodes::testing::PdfFrontEnd front_end(temp_.path() / "lijst.pdf");
  price_world();
  open_items_world();
  std::printf("%-34s %10s %10s %8s %10s\n", "report", "ms", "raw ms", "ratio", "kB");
  const double raw_articles = raw_read(*Access::ARTIKEL, [](rt::View& v) {
    v.join(*Access::GROEP, GRP.NummerKey, {"GROEP"});
    v.join(*Access::MERK, MRK.NummerKey, {"MERK"});
    v.order(&ART.CodeKey);
  });
  line("price list to PDF", timed("Afdrukvoorbeeld Prijslijst", [] {
         ReportPrijslijst("EUR", "C", 0, 0, 0, 0, 0, 0, "", "P", 0);
       }), raw_articles);
  line("price list, price sheet", timed("", [] { ReportPrijslijst("EUR", "C", 0, 0, 0, 0, 0, 0, "", "E", 0); }),
       raw_articles);
  line("price list, stock sheet", timed("", [] { ReportPrijslijst("EUR", "C", 0, 0, 0, 1, 0, 0, "", "E", 0); }),
       raw_articles);
  line("customer's list to PDF", timed("Afdrukvoorbeeld Conditionele prijslijst", [] {
         ReportPrijslijst("EUR", "C", 0, 0, 0, 0, 0, klant, "", "P", 0);
       }), raw_articles);
  line("customer's list, price sheet",
       timed("", [] { ReportPrijslijst("EUR", "C", 0, 0, 0, 0, 0, klant, "", "E", 0); }), raw_articles);
  // One group's articles read as the list reads them: by code from that group's part of the
  // group-and-code key, that group's alone.
  const double raw_group = raw_read(*Access::ARTIKEL, [](rt::View& v) {
    v.join(*Access::GROEP, GRP.NummerKey, {"GROEP"});
    v.join(*Access::MERK, MRK.NummerKey, {"MERK"});
    v.order(Access::ARTIKEL->def().find_key(group_code_key));
    v.filter(0, "GROEP", rt::data::Condition::Op::Eq, std::int64_t{7});
  });
  line("one group (group 7) to sheet", timed("", [] { ReportPrijslijst("EUR", "C", 7, 0, 0, 0, 0, 0, "", "E", 0); }),
       raw_group);

  const double raw_items = raw_read(*Access::OPENPOSTEN, [](rt::View& v) {
    v.join(*Access::RELATIE, REL.NummerKey, {"RELATIE"});
    v.join(*Access::BETALINGSCONDITIE, BTC.CodeKey, {"BETALINGSCONDITIE"});
    // The item's dispute note, which the list shows.
    v.join(*Access::MEMOSYSTEEM, MMS.CodeKey, {rt::View::Value(std::string("DVF"))}, {"ID"});
    v.order(&OPP.RelatieKey);
  });
  const rt::DateNum date = rt::make_date(2026, 12, 1);
  line("open items to PDF", timed("Afdrukvoorbeeld Openstaandeposten debiteuren", [date] {
         ReportOpenposten("D", date, "U", "P", 0);
       }), raw_items);
  line("open items to sheet", timed("", [date] { ReportOpenposten("D", date, "U", "E", 0); }), raw_items);
  std::printf("(%d articles, %d open items)\n", articles, debtors * items_per_debtor);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ListReportBench, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovprint::testing
