// The journal export over the ledger's test world, on both stores: the file line for line as
// the layout spells it, the entry's period choosing the entry, and a value the layout cannot
// hold stopping the run with no file left.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovledger/ledger/tests/journal_world.h"
#include "ovledger/statements/journal_exchange.h"
#include "runtime/core/date.h"
#include "runtime/data/plain_drivers.h"
#include "runtime/data/stores.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/ui/driver.h"
#include "tests/temp_folder.h"

namespace ovledger::testing {
namespace exchange_test {

namespace fs = std::filesystem;
using rt::Decimal;
using rt::MessageAnswer;
using rt::ui::testing::Screen;

std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  return out;
}

class ExportWorld : public JournalWorld, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    if (!start_ledger(std::string(GetParam()) == "postgres")) GTEST_SKIP() << "no data server";
    journals({{3, "Verkoop", "V", 0, ""}, {4, "Memoriaal", "M", 0, ""}});
  }
  void TearDown() override {
    rt::data::set_store(rt::Storage::Ascii, nullptr);
    JournalWorld::TearDown();
  }

  // An entry stored as it stands, with its own id and document number.
  static void entry(std::int32_t id, int journal, std::int32_t document, int period, const char* description) {
    rt::FileManager& f = *Access::DAGBOEKJOURNAAL;
    ASSERT_EQ(f.open(), rt::Severity::Benign);
    DBJ.clear();
    DBJ.ID = id;
    DBJ.BOEKJAAR = 2026;
    DBJ.DAGBOEK = journal;
    DBJ.STUKNUMMER = document;
    DBJ.PERIODE = period;
    DBJ.DATUM = rt::make_date(2026, period, 5);
    DBJ.VALUTA = "EUR";
    DBJ.KOERS = Decimal(1);
    DBJ.OMSCHRIJVING = description;
    f.keep_number(DBJ.ID);
    EXPECT_EQ(f.try_insert_unchecked(), rt::data::Status::Ok);
    f.close();
  }
  static void line(std::int32_t id, int number, int period, std::int32_t account, const char* amount) {
    rt::FileManager& f = *Access::GROOTBOEKJOURNAAL;
    ASSERT_EQ(f.open(), rt::Severity::Benign);
    GBJ.clear();
    GBJ.ID = id;
    GBJ.REGEL = Decimal(number);
    GBJ.BOEKJAAR = 2026;
    GBJ.PERIODE = period;
    GBJ.DATUM = rt::make_date(2026, period, 5);
    GBJ.REKENING = account;
    GBJ.BEDRAG = *Decimal::parse(amount);
    f.keep_number(GBJ.REGEL);
    EXPECT_EQ(f.try_insert_unchecked(), rt::data::Status::Ok);
    f.close();
  }

  rt::ui::testing::Run<int> write(const std::string& name, int journal, int from, int to) {
    const std::string target = (folder_.path() / name).string();
    return driver_->start("ProcessExporterenJournaalposten", [=] {
      BST::EXPORT = target;
      ProcessExporterenJournaalposten(2026, static_cast<std::uint8_t>(journal), static_cast<std::uint8_t>(from),
                                      static_cast<std::uint8_t>(to), "P");
      return 0;
    });
  }

  static std::string header() {
    char admin[8];
    std::snprintf(admin, sizeof admin, "%03d", static_cast<int>(GLO::ADMIN.load()));
    return std::string("H") + admin + "2026\r\n";
  }

  ovtest::TempFolder folder_{"exchange"};
};

TEST_P(ExportWorld, TheFileHoldsTheChosenEntriesWithAllTheirLinesAndTheirTotals) {
  entry(11, 3, 7, 3, "Factuur 7");
  line(11, 1, 3, 1300, "100.00");
  line(11, 2, 4, 8000, "-100.00");  // a line of a later period goes with its entry
  line(11, 3, 3, 8010, "0");
  entry(12, 3, 8, 4, "Buiten de perioden");
  line(12, 1, 4, 1300, "1.00");
  entry(13, 4, 9, 3, "Ander dagboek");
  line(13, 1, 3, 1300, "1.00");
  entry(14, 3, 10, 2, "Zonder regels");

  auto run = write("export.txt", 3, 1, 3);
  Screen told = run.screen();
  EXPECT_EQ(told.caption(), "Resultaat export");
  EXPECT_EQ(told.message().text, "Totaal aantal journaalposten: 1|Totaal aantal journaalregels: 3");
  told.answer(MessageAnswer::Ok);
  EXPECT_EQ(run.result(), 0);

  const std::string blank30(30, ' ');
  const std::string expected =
      header() +
      // D: journal, kind, document, period, date, due date, account, relation, invoice, currency,
      // rate, description, check, balances, order, batch, status, id
      "D" "03" "V" "00000007" "03" "05032026" "00000000" "000000" "00000000" "00000000" "EUR" "01.000000"
      "Factuur 7                     " "0" "000000000.00" "000000000.00" " " "000" "0" "0000000011\r\n"
      // G: line, period, date, account, relation, description, amount, foreign, VAT code, VAT,
      // inclusive, invoice, cost centre, id, original invoice
      "G" "001.00" "03" "05032026" "001300" "00000000" + blank30 + "000000100.00" "000000000.00" "00"
      "000000000.00" "0" "00000000" "0000" "0000000011" "00000000\r\n"
      "G" "002.00" "04" "05042026" "008000" "00000000" + blank30 + "-00000100.00" "000000000.00" "00"
      "000000000.00" "0" "00000000" "0000" "0000000011" "00000000\r\n"
      "G" "003.00" "03" "05032026" "008010" "00000000" + blank30 + "000000000.00" "000000000.00" "00"
      "000000000.00" "0" "00000000" "0000" "0000000011" "00000000\r\n"
      "S" "000001" "000003" "00000000100.00" "00000000100.00\r\n";
  EXPECT_EQ(file_text(folder_.path() / "export.txt"), expected);

  // Nothing in the range: the header and a closing line of zeros.
  auto none = write("leeg.txt", 3, 5, 12);
  Screen empty = none.screen();
  EXPECT_EQ(empty.message().text, "Totaal aantal journaalposten: 0|Totaal aantal journaalregels: 0");
  empty.answer(MessageAnswer::Ok);
  EXPECT_EQ(none.result(), 0);
  EXPECT_EQ(file_text(folder_.path() / "leeg.txt"),
            header() + "S" "000000" "000000" "00000000000.00" "00000000000.00\r\n");
}

TEST_P(ExportWorld, AValueTheLayoutCannotHoldStopsTheRunAndLeavesNoFile) {
  entry(21, 3, 1, 3, "Past");
  line(21, 1, 3, 1300, "10.00");
  line(21, 2, 3, 8000, "-10.00");
  entry(22, 3, 2, 3, "Te groot");
  line(22, 1, 3, 1300, "123456789.00");
  line(22, 2, 3, 8000, "-123456789.00");

  auto run = write("export.txt", 3, 1, 12);
  Screen told = run.screen();
  EXPECT_EQ(told.caption(), "Fout");
  EXPECT_NE(told.message().text.find("Journaalpost 2"), std::string::npos) << told.message().text;
  EXPECT_NE(told.message().text.find("Bedrag"), std::string::npos) << told.message().text;
  told.answer(MessageAnswer::Ok);
  EXPECT_EQ(run.result(), 0);
  EXPECT_EQ(names_in(folder_.path()), std::vector<std::string>{});
}

// Each line of the file failing in turn: the run says so and leaves no file, not even a part.
TEST_P(ExportWorld, ALineThatCannotBeWrittenLeavesNoFile) {
  entry(31, 3, 1, 3, "Twee regels");
  line(31, 1, 3, 1300, "10.00");
  line(31, 2, 3, 8000, "-10.00");
  auto failing = std::make_shared<rt::data::testing::FailingStore>(std::make_shared<rt::data::AsciiStore>());
  rt::data::set_store(rt::Storage::Ascii, failing);
  for (int n = 1; n <= 5; ++n) {  // H, D, G, G, S
    SCOPED_TRACE(n);
    failing->fail_at(n);
    auto run = write("export.txt", 3, 1, 12);
    Screen told = run.screen();
    EXPECT_EQ(told.caption(), "Fout");
    EXPECT_NE(told.message().text.find("Record kon niet worden toegevoegd aan bestand."), std::string::npos)
        << told.message().text;
    told.answer(MessageAnswer::Ok);
    EXPECT_EQ(run.result(), 0);
    EXPECT_EQ(names_in(folder_.path()), std::vector<std::string>{});
  }
}

// Many entries: the lines are asked for with their entries, a page at a time, never entry by
// entry.
TEST_P(ExportWorld, TheLinesAreReadWithTheirEntriesNotEntryByEntry) {
  constexpr int entries = 40;
  for (int n = 1; n <= entries; ++n) {
    entry(100 + n, 3, n, 3, "Boeking");
    line(100 + n, 1, 3, 1300, "1.00");
    line(100 + n, 2, 3, 8000, "-1.00");
  }
  auto watched = std::make_shared<rt::data::testing::FailingStore>(store_);
  std::atomic<int> line_reads{0};
  watched->watch_reads([&](const rt::TableDef& def, const rt::data::ReadSpec&) {
    if (def.label() == "GROOTBOEKJOURNAAL") ++line_reads;
  });
  rt::data::set_store(rt::Storage::Local, watched);
  rt::data::set_store(rt::Storage::Server, watched);
  auto run = write("export.txt", 3, 1, 12);
  Screen told = run.screen();
  EXPECT_EQ(told.message().text, "Totaal aantal journaalposten: 40|Totaal aantal journaalregels: 80");
  told.answer(MessageAnswer::Ok);
  run.result();
  EXPECT_LE(line_reads.load(), 3);
}

INSTANTIATE_TEST_SUITE_P(Stores, ExportWorld, ::testing::Values("sqlite", "postgres"));

}  // namespace exchange_test
}  // namespace ovledger::testing
