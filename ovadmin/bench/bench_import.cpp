// What an import costs beside what it must do anyway: 100,000 debtors with a contact person,
// from a CSV and from an .xlsx, and 100,000 articles with a sales and a purchase price and a
// stock location from a CSV, on the embedded store and, when OVRIM_TEST_PG names a server, on
// PostgreSQL. Printed side by side, in rows a second: the import (trial-free store of the
// whole file in one transaction), the reader alone, and a plain loop that inserts the same
// relations and persons in one transaction through the record layer; with the import's ratio
// to the loop. Aims: debtors within 2x of the loop, articles within 3x; the CSV read at 500,000 rows a second, the .xlsx
// at 100,000. OVRIM_BENCH_SMALL=1 (tests/bench_size.h) runs 2,000 rows. Run by hand:
//
//   cmake --build build --target bench_import
//   build/ovadmin/bench/bench_import
//   OVRIM_TEST_PG="host=127.0.0.1 ..." build/ovadmin/bench/bench_import

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ovadmin/imports/import_kind.h"
#include "ovadmin/imports/import_run.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovlogic/tests/trade_world.h"
#include "runtime/core/table_source.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/office/spreadsheet.h"
#include "runtime/office/xlsx_reader.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"

namespace ovadmin::imports {
namespace {

using rt::data::Status;

// Both tests and the expected counts share this number. Debtor n gets relation number 1000 + n, so
// the full run uses 1000 to 100,999 and the small one 1000 to 2,999.
const int rows = ovtest::bench_size(100000, 2000);

// Adds to the trade world what the debtor rows refer to: country NL and debtor group 1. The bool
// parameter picks the store, true for PostgreSQL.
class ImportBenchmark : public ovlogic::testing::TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be tested here before
    // a table is touched; the test bodies test it again for the same reason.
    if (IsSkipped()) return;
    LND.clear();
    LND.CODE = "NL";
    seed(*Access::LAND);
    GRP.clear();
    GRP.NUMMER = 1;
    GRP.SOORT = "D";
    seed(*Access::GROEP);
  }
  // Clears the way for a run that starts numbering at 1000. It returns void because the ASSERT
  // macros need that; a failed one leaves this function only, and the caller goes on. Each file is
  // emptied in a transaction of its own.
  static void empty_relations() {
    for (rt::FileManager* file : {Access::RELATIE, Access::PERSOON}) {
      const rt::OpenGuard use(*file);
      rt::Transaction tx({file});
      file->set();
      while (file->try_next() == Status::Ok)
        if (file != Access::RELATIE || REL.NUMMER.value() >= 1000) {
          ASSERT_EQ(file->try_delete_record(), Status::Ok);
        }
      ASSERT_EQ(tx.commit(), Status::Ok);
    }
  }
};

// The order of the cells is that of the header in the debtor test, and the plain loop picks them
// by index. For n = 201 they begin with "1201", "Relatie 201", "Dorpsstraat 1", as the house
// number is 201 % 200.
std::vector<std::string> cells_of(int n) {
  return {std::to_string(1000 + n), "Relatie " + std::to_string(n), "Dorpsstraat " + std::to_string(n % 200), "1234 AB",
          "Assen", "0592-" + std::to_string(100000 + n), "Jansen", "M"};
}

// The readers are timed first, then the plain loop, then the two imports. Each run that stores
// records empties the tables first, or the numbers from 1000 on would be taken already.
TEST_P(ImportBenchmark, DebtorsWithAContactFromACsvAndAWorkbook) {
  if (IsSkipped()) return;
  const char* header[] = {"Nummer", "Naam", "Bezoekadres", "Postcode", "Plaats", "Telefoon", "Contactpersoon", "Geslacht"};
  std::string csv;
  for (const char* h : header) csv += std::string(csv.empty() ? "" : ";") + h;
  csv += "\r\n";
  rt::office::Workbook book;
  rt::office::Sheet& sheet = book.add_sheet("Debiteuren");
  // Rows and columns of the sheet count from 1, and the header takes row 1.
  for (int c = 0; c < 8; ++c) sheet.set_text(1, c + 1, header[c]);
  for (int n = 0; n < rows; ++n) {
    const std::vector<std::string> cells = cells_of(n);
    std::string line;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      line += (c == 0 ? "" : ";") + cells[c];
      sheet.set_text(n + 2, static_cast<int>(c) + 1, cells[c]);
    }
    csv += line + "\r\n";
  }
  const std::filesystem::path workbook = folder_ / "debiteuren.xlsx";
  // Saved before any clock starts, so writing the workbook is in none of the figures.
  ASSERT_TRUE(book.save(workbook));

  // 100,000 rows in 500 ms give 200,000 a second. A time of 0 prints as 0 instead of dividing by
  // it.
  const auto per_second = [](double ms) { return ms <= 0 ? 0.0 : rows * 1000.0 / ms; };
  const double read_csv = ovtest::best_of(3, [&] {
    // Each round makes a new source, because the one before has been read to its end.
    rt::DelimitedSource source(csv, {});
    std::size_t n = 0;
    rt::SourceRow row;
    while (source.next(row)) ++n;
    // The reader hands out the header as a row too, hence one more than the debtors.
    EXPECT_EQ(n, static_cast<std::size_t>(rows) + 1);
  });
  const double read_xlsx = ovtest::best_of(3, [&] {
    const std::unique_ptr<rt::TableSource> source = rt::office::xlsx_source(workbook);
    std::size_t n = 0;
    rt::SourceRow row;
    while (source->next(row)) ++n;
    EXPECT_EQ(n, static_cast<std::size_t>(rows) + 1);
  });

  // The plain loop: the same records, one transaction, through the record layer.
  empty_relations();
  // The clock covers opening the files, making the cells, the inserts and the commit, and is read
  // once the block has closed everything again.
  auto start = ovtest::BenchClock::now();
  {
    const rt::OpenGuard use({Access::RELATIE, Access::PERSOON});
    rt::Transaction tx({Access::RELATIE, Access::PERSOON});
    for (int n = 0; n < rows; ++n) {
      const std::vector<std::string> c = cells_of(n);
      // The record buffers are global and reused, so they are cleared for each record; otherwise a
      // field not set here would keep its value from the record before.
      REL.clear();
      REL.NUMMER = 1000 + n;
      REL.SOORT = "D";
      REL.GROEP = 1;
      REL.NAAM = c[1];
      REL.ADRES = c[2];
      REL.POSTCODE = c[3];
      REL.POSTCODESORTEER = c[3];
      REL.PLAATS = c[4];
      REL.TELEFOON = c[5];
      REL.LAND = "NL";
      // Person n + 1 is inserted just below and points back through PER.RELATIE. The numbers can
      // begin at 1 because empty_relations left no persons.
      REL.CONTACTPERSOON = n + 1;
      ASSERT_EQ(Access::RELATIE->try_insert(), Status::Ok);
      PER.clear();
      PER.NUMMER = n + 1;
      PER.RELATIE = 1000 + n;
      PER.NAAM = c[6];
      PER.GESLACHT = c[7];
      PER.TITEL = "D";
      ASSERT_EQ(Access::PERSOON->try_insert(), Status::Ok);
    }
    ASSERT_EQ(tx.commit(), Status::Ok);
  }
  const double loop = ovtest::ms_since(start);

  // One import on freshly emptied tables, giving the milliseconds of run_import alone. The checks
  // are EXPECT, since ASSERT cannot be used in a lambda that returns a value.
  const auto import = [&](bool from_sheet) {
    empty_relations();
    std::unique_ptr<ImportKind> kind = import_kind("D");
    // Reading the header uses up a row, so head serves for the names only and the run gets an
    // untouched source that still begins with the header.
    std::unique_ptr<rt::TableSource> head, source;
    if (from_sheet) {
      head = rt::office::xlsx_source(workbook);
      source = rt::office::xlsx_source(workbook);
    } else {
      head = std::make_unique<rt::DelimitedSource>(csv, rt::Delimited{});
      source = std::make_unique<rt::DelimitedSource>(csv, rt::Delimited{});
    }
    rt::SourceRow first;
    EXPECT_TRUE(head->next(first));
    // Ties the columns to the kind's targets by their header names. This is done before the clock
    // starts and so is not measured.
    const std::vector<std::size_t> links = auto_links(*kind, source_names(first.cells));
    const auto begin = ovtest::BenchClock::now();
    // The file has no group column, so the options name group 1, which SetUp stored.
    const RunReport r =
        run_import(*kind, {.auto_number = 0, .auto_group = 1, .group = 1}, *source, links, RunMode::Store);
    const double ms = ovtest::ms_since(begin);
    EXPECT_FALSE(r.failed) << r.failure.reason;
    // A run that skipped or refused lines would look faster than it is, so each debtor has to be
    // counted as added.
    EXPECT_EQ(r.added, static_cast<std::size_t>(rows));
    return ms;
  };
  const double from_csv = import(false);
  const double from_xlsx = import(true);
  std::printf("\n%s, %d debtors with a contact (rows a second)\n", GetParam() ? "PostgreSQL" : "SQLite", rows);
  std::printf("  %-28s %12s %12s %12s %8s\n", "", "import", "reader", "plain loop", "ratio");
  // The ratio is import time over loop time: 2.00 means the import took twice as long. Both lines
  // are set against the same loop.
  std::printf("  %-28s %12.0f %12.0f %12.0f %8.2f\n", "CSV", per_second(from_csv), per_second(read_csv),
              per_second(loop), from_csv / loop);
  std::printf("  %-28s %12.0f %12.0f %12.0f %8.2f\n", ".xlsx", per_second(from_xlsx), per_second(read_xlsx),
              per_second(loop), from_xlsx / loop);
}

TEST_P(ImportBenchmark, ArticlesWithTheirPricesAndLocationFromACsv) {
  if (IsSkipped()) return;
  GRP.clear();
  // Group 1 is the debtor group from SetUp; the Groep column of the CSV names this one.
  GRP.NUMMER = 2;
  GRP.SOORT = "A";
  seed(*Access::GROEP);
  REL.clear();
  // The creditor that the Leverancier column and the plain loop both point at.
  REL.NUMMER = 600;
  REL.SOORT = "C";
  REL.GROEP = 1;
  REL.LAND = "NL";
  seed(*Access::RELATIE);
  const std::string currency = "EUR";  // the world's one currency
  // With the administration's own currency equal to that of the prices, rate_of answers 1 without
  // reading the currency table.
  GLO::ADMINVALUTA = currency;
  // These are target names from article_kind word for word, so that auto_links finds them.
  std::string csv = "Artikelcode;Omschrijving;Groep;Voorraad (j/n);Magazijnlocatie;Bruto verkoopprijs;Leverancier;"
                    "Bruto inkoopprijs\r\n";
  for (int n = 0; n < rows; ++n)
    csv += "ART" + std::to_string(n) + ";Artikel " + std::to_string(n) + ";2;j;R" + std::to_string(n % 50) + ";12,50;600;8,00\r\n";
  // Empties the four tables completely, without the lower bound that empty_relations keeps.
  const auto empty_articles = [] {
    for (rt::FileManager* file : {Access::ARTIKEL, Access::PRIJSVERKOOP, Access::PRIJSINKOOP, Access::VOORRAAD}) {
      const rt::OpenGuard use(*file);
      rt::Transaction tx({file});
      file->set();
      while (file->try_next() == Status::Ok) ASSERT_EQ(file->try_delete_record(), Status::Ok);
      ASSERT_EQ(tx.commit(), Status::Ok);
    }
  };
  const auto per_second = [](double ms) { return ms <= 0 ? 0.0 : rows * 1000.0 / ms; };
  empty_articles();
  auto start = ovtest::BenchClock::now();
  {
    const rt::OpenGuard use({Access::ARTIKEL, Access::PRIJSVERKOOP, Access::PRIJSINKOOP, Access::VOORRAAD});
    rt::Transaction tx({Access::ARTIKEL, Access::PRIJSVERKOOP, Access::PRIJSINKOOP, Access::VOORRAAD});
    for (int n = 0; n < rows; ++n) {
      const std::string code = "ART" + std::to_string(n);
      ART.clear();
      ART.CODE = code;
      ART.OMSCHRIJVING = "Artikel " + std::to_string(n);
      ART.GROEP = 2;
      ART.VOORRAAD = 1;
      // The import fills in 1 as well when a line has no price unit, so both ways store the same
      // value.
      ART.EENHEIDPRIJS = rt::Decimal(1);
      ART.LEVERANCIER = 600;
      ASSERT_EQ(Access::ARTIKEL->try_insert(), Status::Ok);
      VRD.clear();
      VRD.ARTIKEL = code;
      // The import falls back on warehouse 1 too when the default warehouse setting is not a
      // number from 1 to 255.
      VRD.MAGAZIJN = 1;
      VRD.LOCATIE = "R" + std::to_string(n % 50);
      ASSERT_EQ(Access::VOORRAAD->try_insert(), Status::Ok);
      PRV.clear();
      PRV.ARTIKEL = code;
      PRV.VALUTA = currency;
      PRV.STAFFELS = "G";
      PRV.PRIJS = *rt::Decimal::parse("12.50");
      ASSERT_EQ(Access::PRIJSVERKOOP->try_insert(), Status::Ok);
      PRI.clear();
      PRI.ARTIKEL = code;
      PRI.RELATIE = 600;
      PRI.VALUTA = currency;
      PRI.STAFFELS = "G";
      PRI.PRIJS = rt::Decimal(8);
      ASSERT_EQ(Access::PRIJSINKOOP->try_insert(), Status::Ok);
    }
    ASSERT_EQ(tx.commit(), Status::Ok);
  }
  const double loop = ovtest::ms_since(start);
  // Articles left from the loop would be found as known and counted as changed, and the check on
  // r.added would fail.
  empty_articles();
  std::unique_ptr<ImportKind> kind = import_kind("A");
  rt::DelimitedSource head(csv, {});
  rt::SourceRow first;
  ASSERT_TRUE(head.next(first));
  const std::vector<std::size_t> links = auto_links(*kind, source_names(first.cells));
  rt::DelimitedSource source(csv, {});
  start = ovtest::BenchClock::now();
  // The CSV has no currency columns, so both prices take the currency of the options.
  const RunReport r = run_import(*kind, {.currency = currency}, source, links, RunMode::Store);
  const double import = ovtest::ms_since(start);
  EXPECT_FALSE(r.failed) << r.failure.reason;
  EXPECT_EQ(r.added, static_cast<std::size_t>(rows));
  std::printf("\n%s, %d articles with a sales and a purchase price and a location (rows a second)\n",
              GetParam() ? "PostgreSQL" : "SQLite", rows);
  std::printf("  %-28s %12s %12s %8s\n", "", "import", "plain loop", "ratio");
  std::printf("  %-28s %12.0f %12.0f %8.2f\n", "CSV", per_second(import), per_second(loop), import / loop);
}

// The parameter's name ends up in the test name, so --gtest_filter=*PostgreSQL* runs one store
// only.
INSTANTIATE_TEST_SUITE_P(Drivers, ImportBenchmark, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "PostgreSQL" : "SQLite"; });

}  // namespace
}  // namespace ovadmin::imports
