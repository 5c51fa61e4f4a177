// The Intrastat declaration: which invoice lines a month declares, the web and older files
// byte for byte against files written by hand from the office's layouts, every record read
// back through its declaration, the sheet's row per line, what a line that cannot be said
// does to the run, a cancelled run, a file that cannot be given its name, the goods-code list,
// and the options window with its settings.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/settings.h"
#include "ovlogic/trade_figures.h"
#include "ovtrade/statistics/intrastat.h"
#include "ovtrade/statistics/intrastat_records.h"
#include "ovtrade/statistics/tests/stats_test.h"
#include "runtime/core/fixed_record.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/process_manager.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::statistics::testing {
namespace {

namespace fs = std::filesystem;
using ovcodes::testing::raw_insert;
using ovtrade::testing::dec;
using ovtrade::testing::strip;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

// ---- The figures -------------------------------------------------------------------------

TEST(IntrastatFigures, MassAndValueAreWholeUnitsHalfAwayFromZero) {
  // The factors stay strings until dec turns them into decimals, so a half is an exact half. 3 x
  // 12.5 is 37.5 and goes to 38, while -3 x 12.5 goes to -38. With text_file set, a product that
  // rounds to 0 is raised to a positive 1, whatever its sign: -2 x 0.2 is -0.4, rounds to 0 and
  // comes out as 1.
  struct Mass {
    const char *quantity, *weight;
    bool text_file;
    const char* mass;
  } masses[] = {
      {"2", "0.2", true, "1"},        // 0,4 kg: a file cannot say 0
      {"2", "0.2", false, "0"},       // the sheet can
      {"3", "12.5", true, "38"},      // 37,5 up
      {"-3", "12.5", true, "-38"},    // and down, away from zero
      {"-2", "0.2", true, "1"},       // a credit's 0 kg is 1 as well
      {"1", "0", false, "0"},         // no weight
      {"4", "0.125", false, "1"},     // 0,5
  };
  for (const Mass& m : masses) {
    SCOPED_TRACE(std::string(m.quantity) + " x " + m.weight);
    EXPECT_EQ(ovlogic::intrastat_mass(dec(m.quantity), dec(m.weight), m.text_file), dec(m.mass));
  }
  // value is the amount times the rate, rounded once. foreign is the rounded amount itself when
  // the rate differs from 1, and 0 at rate 1. Rounding to cents in between would show: 100.33 x
  // 1.5 is 150.495 and must give 150, where 150.50 would have gone on to 151.
  struct Value {
    const char *amount, *rate, *value, *foreign;
  } values[] = {
      {"100.40", "1", "100", "0"},
      {"100.50", "1", "101", "0"},
      {"-100.50", "1", "-101", "0"},
      {"100.40", "1.5", "151", "100"},    // 150,60 from the exact amount
      {"100.33", "1.5", "150", "100"},    // 150,495: not 150,50 first
      {"-100.40", "1.5", "-151", "-100"},
  };
  for (const Value& v : values) {
    SCOPED_TRACE(std::string(v.amount) + " at " + v.rate);
    const ovlogic::IntrastatValue got = ovlogic::intrastat_value(dec(v.amount), dec(v.rate));
    EXPECT_EQ(got.value, dec(v.value));
    EXPECT_EQ(got.foreign, dec(v.foreign));
  }
  // This conversion keeps cents: 1000.00 x 1.123456 is 1123.456 and becomes 1123.46. With false as
  // the last argument the rate is not applied at all.
  EXPECT_EQ(ovlogic::in_admin_currency(dec("1000.00"), dec("1.123456"), true), dec("1123.46"));
  EXPECT_EQ(ovlogic::in_admin_currency(dec("1000.00"), dec("1.123456"), false), dec("1000.00"));
  // Only the code UK is shown to change, and it is recognised in lower case and with a trailing
  // blank as well.
  EXPECT_EQ(declared_country("UK"), "GB");
  EXPECT_EQ(declared_country("uk "), "GB");
  EXPECT_EQ(declared_country("DE"), "DE");
}

// ---- The world ---------------------------------------------------------------------------

const rt::DateNum april2 = rt::make_date(2026, 4, 2);

// Countries NL (own), DE, BE and UK in the EU, US outside; customers in each; three articles;
// March's invoices with lines that count and lines that do not.
void intrastat_world() {
  // The country row carries the EU flag that decides whether a customer's lines count. UK is
  // stored with the flag set, so customer 804 is declared, under GB.
  struct Country {
    const char* code;
    int eu;
  };
  for (const Country& c : {Country{"NL", 1}, Country{"DE", 1}, Country{"BE", 1}, Country{"UK", 1}, Country{"US", 0}})
    raw_insert(Access::LAND, [&] {
      // The lambda fills the table's global record buffer, and raw_insert stores it under the
      // given access. The other tables below are filled the same way.
      LND.CODE = c.code;
      LND.NAAM = std::string("Land ") + c.code;
      LND.EU = c.eu;
    });
  // The VAT number is the Partner ID column of the sheet. The two text layouts have no place for
  // it; the VAT number in their records is the declarant's own.
  struct Customer {
    std::int32_t number;
    const char *country, *vat;
  };
  for (const Customer& c : {Customer{800, "DE", "DE111222333"}, Customer{801, "BE", "BE0123456789"},
                            Customer{802, "NL", "NL1"}, Customer{803, "US", ""}, Customer{804, "UK", "GB999"}})
    raw_insert(Access::RELATIE, [&] {
      REL.NUMMER = c.number;
      REL.SOORT = "D";
      REL.NAAM = "Klant " + std::to_string(c.number);
      REL.LAND = c.country;
      REL.BTWREGNR = c.vat;
    });
  // The goods code is a number in the article table, and 0.0 means there is none: the text files
  // then carry eight blanks and the sheet an empty cell. The origin is declared only in the sheet,
  // where A2's UK turns into GB.
  struct Article {
    const char *code, *weight;
    double goods;
    const char* origin;
  };
  for (const Article& a : {Article{"A1", "0.2", 84248200.0, "DE"}, Article{"A2", "12.5", 10019000.0, "UK"},
                           Article{"A3", "0", 0.0, ""}})
    raw_insert(Access::ARTIKEL, [&] {
      ART.CODE = a.code;
      ART.OMSCHRIJVING = std::string("Artikel ") + a.code;
      ART.GEWICHT = dec(a.weight);
      ART.STATISTIEKCODE = a.goods;
      ART.LAND = a.origin;
    });
  struct Invoice {
    std::int32_t id, number, customer;
    rt::DateNum date;
    const char *currency, *rate;
  };
  // Ids and invoice numbers differ on purpose of the order check: id 9 has number 2600 and must
  // still come before 2601. Its date, the 31st, is the last day that counts, and id 7 on April 1
  // is the first that does not. Number 0 marks the draft.
  const auto march = [](int day) { return rt::make_date(2026, 3, day); };
  for (const Invoice& i : {Invoice{1, 2601, 800, march(3), "EUR", "1"}, Invoice{2, 2602, 801, march(10), "USD", "1.5"},
                           Invoice{3, 2603, 800, march(15), "EUR", "1"}, Invoice{4, 2604, 802, march(16), "EUR", "1"},
                           Invoice{5, 2605, 803, march(17), "EUR", "1"}, Invoice{6, 2606, 804, march(18), "EUR", "1"},
                           Invoice{7, 2599, 800, rt::make_date(2026, 4, 1), "EUR", "1"},
                           Invoice{8, 0, 800, march(20), "EUR", "1"},
                           Invoice{9, 2600, 801, march(31), "EUR", "1"}})
    raw_insert(Access::VERKOOPFACTUUR, [&] {
      VKF.ID = i.id;
      VKF.NUMMER = i.number;
      VKF.RELATIE = i.customer;
      VKF.DATUM = i.date;
      VKF.VALUTA = i.currency;
      VKF.KOERS = dec(i.rate);
    });
  // Twelve lines go in and six are declared: both article lines with an amount on invoice id 1,
  // and the single lines of ids 2, 3, 6 and 9. The tests' counts of 6 rest on this, so a line
  // added here changes the messages, the hand-written files and the sheet rows together.
  struct Line {
    std::int32_t invoice;
    const char *number, *article, *delivered, *amount;
  };
  for (const Line& l : {Line{1, "1", "A1", "2", "100.40"}, Line{1, "2", "A2", "3", "250.00"},
                        Line{1, "3", "", "1", "5.00"},      // no article
                        Line{1, "4", "A1", "1", "0"},       // no amount
                        Line{2, "1", "A2", "4", "100.40"}, Line{3, "1", "A1", "-2", "-100.40"},
                        Line{4, "1", "A1", "1", "10.00"},   // own country
                        Line{5, "1", "A1", "1", "10.00"},   // outside the EU
                        Line{6, "1", "A3", "1", "10.00"},
                        Line{7, "1", "A1", "1", "10.00"},   // April
                        Line{8, "1", "A1", "1", "10.00"},   // a draft
                        Line{9, "1", "A1", "10", "20.00"}})
    raw_insert(Access::REGEL, [&] {
      // The line refers to the invoice's id, not to its number: the line entered for 9 belongs to
      // invoice 2600.
      REG.VERKOOPFACTUUR = l.invoice;
      REG.VERKOOPPAKBONREGEL = dec(l.number);
      REG.ARTIKEL = l.article;
      REG.OMSCHRIJVING = std::string("Regel ") + l.article;
      REG.GELEVERD = dec(l.delivered);
      REG.BEDRAG = dec(l.amount);
    });
}

// The text store writes each record as a line without its trailing blanks, as it does every
// exported line; a reader takes the missing positions as blanks.
Texts as_written(Texts records) {
  // The hand-written constants keep their full width so that it can be checked. Only this copy is
  // trimmed for comparing, which turns the closing record into a bare 9899.
  for (std::string& r : records) r = rt::rtrimmed(r);
  return records;
}

// Splits the file on CR LF and keeps the bytes otherwise as they are. Binary mode stops the stream
// from translating line ends. A final CR LF gives no extra empty entry, and a missing or empty
// file gives an empty list, which is why the tests assert the size before they index.
std::vector<std::string> file_lines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      // The marker makes an unfinished last line differ from a finished one: a file holding just
      // "oud" reads as "oud<no line end>", so a comparison fails if the last record lost its line
      // end.
      out.push_back(bytes.substr(at) + "<no line end>");
      break;
    }
    out.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

// Fixture for complete runs of ProcessIntrastat. It fixes the clock and the declarant's name, both
// of which end up in the web header, and gives the run a path in the test's own folder. The bool
// parameter picks the database driver, so each TEST_P on it repeats per driver it is instantiated
// with.
class IntrastatRun : public StatsTest {
protected:
  // The base set-up goes first, as the path below is built on its folder_. Only the parent folder
  // is made, not the file, so a file found after a run was written by that run.
  void SetUp() override {
    StatsTest::SetUp();
    GLO::AANGEVERNAAM = "Handelmij Test BV";
    // The header prints this moment as 20260402 and 140509; the last part of the time, 37, has no
    // position there.
    previous_clock_ = set_intrastat_clock([] { return std::pair{april2, rt::make_time(14, 5, 9, 37)}; });
    file_ = folder_ / "export" / "IntrastatAangifte.CBS";
    fs::create_directories(file_.parent_path());
  }
  // The clock and the name are global and would otherwise carry over into the next test. They are
  // put back before the base fixture is taken down.
  void TearDown() override {
    set_intrastat_clock(previous_clock_);
    GLO::AANGEVERNAAM = "";
    StatsTest::TearDown();
  }

  // The run on a thread of its own, its messages answered and kept; the sheet it opened.
  std::optional<rt::office::testing::XlsxSheet> run(const char* format, std::uint8_t whole_year = 0,
                                                    std::uint8_t inform = 1, Texts* told = nullptr) {
    // A local copy, because naming the member inside the [=] lambda would capture this instead of
    // the path. The lambda then carries its own string to the other thread.
    const std::string file = file_.string();
    return sheet_of([=] {
      // The path reaches the run through this global and not as an argument. It is set inside the
      // lambda so that the assignment happens on the thread that runs ProcessIntrastat.
      BST::EXPORT = file;
      // The 3 after whole_year is the transport mode and the 12 at the end the transaction; they
      // return as the transport digit of the web line and as the sheet's Vervoerswijze and
      // Transactie columns. Year and month are fixed at March 2026, so a test for another period
      // needs its own call.
      ProcessIntrastat("0201234567", "123456789B01", 2026, 3, whole_year, 3, inform, format, "I", 12);
    }, told);
  }

  IntrastatClock previous_clock_;
  fs::path file_;
};

// Written by hand from the layouts: header, one line record per declared line in invoice
// order (2600 before 2601, though entered last), the closing record.
const Texts web_file = {
    // VAT number(12) year period name(40) blanks(11) date time telephone(15) blanks(13)
    "123456789B01" "2026" "03" "Handelmij Test BV                       " "           " "20260402" "140509"
    "0201234567     " "             ",
    // year period 7 VAT(12) sequence blanks(3) country blank transport 000001 goods(8) 00
    // sign mass(10) +0000000000 sign value(10) sign 0000000000 blanks(14) 000 blanks(7)
    "2026" "03" "7" "123456789B01" "00001" "   " "BE" " " "3" "000001" "84248200" "00"
    "+" "         2" "+0000000000" "+" "        20" "+" "0000000000" "              " "000" "       ",
    // 0,4 kg is 1
    "2026" "03" "7" "123456789B01" "00002" "   " "DE" " " "3" "000001" "84248200" "00"
    "+" "         1" "+0000000000" "+" "       100" "+" "0000000000" "              " "000" "       ",
    "2026" "03" "7" "123456789B01" "00003" "   " "DE" " " "3" "000001" "10019000" "00"
    "+" "        38" "+0000000000" "+" "       250" "+" "0000000000" "              " "000" "       ",
    // in dollars at 1,5: 150,60
    "2026" "03" "7" "123456789B01" "00004" "   " "BE" " " "3" "000001" "10019000" "00"
    "+" "        50" "+0000000000" "+" "       151" "+" "0000000000" "              " "000" "       ",
    // the credit: its sign three times, mass and value without
    "2026" "03" "7" "123456789B01" "00005" "   " "DE" " " "3" "000001" "84248200" "00"
    "-" "         1" "+0000000000" "-" "       100" "-" "0000000000" "              " "000" "       ",
    // UK is GB; no goods code, no weight
    "2026" "03" "7" "123456789B01" "00006" "   " "GB" " " "3" "000001" "        " "00"
    "+" "         1" "+0000000000" "+" "        10" "+" "0000000000" "              " "000" "       ",
    "9899" "                                                                                                    "
    "           ",
};

// year month VAT(12) invoice(10) goods(8) article(14) description(40) country mass(10) value(10)
const Texts iris_file = {
    "2026" "03" "123456789B01" "      2600" "84248200" "A1            " "Regel A1                                "
    "BE" "         2" "        20",
    "2026" "03" "123456789B01" "      2601" "84248200" "A1            " "Regel A1                                "
    "DE" "         1" "       100",
    "2026" "03" "123456789B01" "      2601" "10019000" "A2            " "Regel A2                                "
    "DE" "        38" "       250",
    "2026" "03" "123456789B01" "      2602" "10019000" "A2            " "Regel A2                                "
    "BE" "        50" "       151",
    "2026" "03" "123456789B01" "      2603" "84248200" "A1            " "Regel A1                                "
    "DE" "         1" "       100",
    "2026" "03" "123456789B01" "      2606" "        " "A3            " "Regel A3                                "
    "GB" "         1" "        10",
};

// Compares both text formats with the hand-written records, then reads some fields back through
// the record declarations. The first check catches a shifted position, the second a declaration
// that no longer agrees with what was written.
TEST_P(IntrastatRun, TheWebAndOlderFilesAreTheOnesWrittenByHand) {
  intrastat_world();
  Texts told;
  // The text formats open no sheet, so run must come back empty here.
  EXPECT_FALSE(run("W", 0, 1, &told).has_value());
  EXPECT_EQ(told, Texts{"Voltooid: Alle regels (6) zijn geëxporteerd."});
  const Texts web = file_lines(file_);
  EXPECT_EQ(web, as_written(web_file));
  // One header, six lines and the closing record. The assert stops the test before web[4] and
  // web[6] are read from a shorter list.
  ASSERT_EQ(web.size(), 8u);
  // Every record is built at its width, and reads back to the line's figures.
  EXPECT_EQ(web_file.front().size(), 111u);
  // Widths are checked on the constants, since the lines from the file have lost their trailing
  // blanks. The header is 12+4+2+40+11+8+6+15+13 = 111 positions. The loop takes in the closing
  // record too, which is as wide as a line record.
  for (std::size_t i = 1; i < web_file.size(); ++i) EXPECT_EQ(web_file[i].size(), 115u) << i;
  EXPECT_EQ(intrastat::closing_record(), web_file.back());
  // With the header at index 0, index 4 is the record with sequence number 4: invoice 2602, 4 x
  // 12.5 = 50 kg and 100.40 x 1.5 = 150.60, declared as 151. The reader gets the trimmed line and
  // has to cope with the missing blanks.
  const rt::FixedRecordReader fourth(intrastat::web_line(), web[4]);
  EXPECT_EQ(fourth.number("Volgnummer"), dec("4"));
  EXPECT_EQ(fourth.text("Land"), "BE");
  EXPECT_EQ(fourth.number("Goederencode"), dec("10019000"));
  EXPECT_EQ(fourth.number("Massa"), dec("50"));
  EXPECT_EQ(fourth.number("Waarde"), dec("151"));
  // Eight blanks in a numeric field read back as a default Decimal and not as an error.
  EXPECT_EQ(rt::FixedRecordReader(intrastat::web_line(), web[6]).number("Goederencode"), rt::Decimal());
  EXPECT_EQ(rt::FixedRecordReader(intrastat::web_header(), web[0]).number("Tijd"), dec("140509"));
  // No .tmp file may stay beside the finished one.
  EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));

  told.clear();
  // The older format uses the same path, so the web file is removed first; otherwise it could pass
  // for the output of the second run.
  fs::remove(file_);
  EXPECT_FALSE(run("I", 0, 1, &told).has_value());
  EXPECT_EQ(told, Texts{"Voltooid: Alle regels (6) zijn geëxporteerd."});
  const Texts iris = file_lines(file_);
  EXPECT_EQ(iris, as_written(iris_file));
  // These records end in the value's last digit, so trimming takes nothing off and the full width
  // of 112 can be checked on the file itself.
  for (const std::string& l : iris) EXPECT_EQ(l.size(), 112u);
  // There is no header in this format, so index 4 is the fifth line, the credit 2603. The layout
  // has no sign position: -2 pieces for -100.40 appear as mass 1 and value 100.
  const rt::FixedRecordReader fifth(intrastat::iris_line(), iris[4]);
  EXPECT_EQ(fifth.number("Factuur"), dec("2603"));
  EXPECT_EQ(fifth.text("Artikel"), "A1");
  EXPECT_EQ(fifth.number("Massa"), dec("1"));
}

// The whole-year flag changes the period of the web file only. Both formats are run on the same
// world to show that the older one keeps the month.
TEST_P(IntrastatRun, TheWholeYearIsPeriodFortyInTheWebFileAndTheMonthInTheOlder) {
  intrastat_world();
  (void)run("W", 1);
  const Texts web = file_lines(file_);
  ASSERT_EQ(web.size(), 8u);
  // The period follows the VAT number (12) and the year (4), hence position 16; in a line record
  // it comes straight after the year, at 4.
  EXPECT_EQ(web[0].substr(16, 2), "40");
  // The bound leaves out the last record, since the closing record has no period.
  for (std::size_t i = 1; i + 1 < web.size(); ++i) EXPECT_EQ(web[i].substr(4, 2), "40") << i;
  fs::remove(file_);
  (void)run("I", 1);
  for (const std::string& l : file_lines(file_)) EXPECT_EQ(l.substr(4, 2), "03");
}

// May has no invoices in the world. The web file must still be written, with its header and
// closing record, but no count is told.
TEST_P(IntrastatRun, AMonthWithoutLinesIsHeaderAndClosingWithoutAMessage) {
  intrastat_world();
  Texts told;
  // run() is tied to March, so this test makes its own call through sheet_of, again with a local
  // copy of the path.
  const std::string file = file_.string();
  (void)sheet_of([=] {
    BST::EXPORT = file;
    ProcessIntrastat("0201234567", "123456789B01", 2026, 5, 0, 3, 1, "W", "I", 12);
  }, &told);
  // The text after the assertion is evaluated only when it fails, so front() is not called on the
  // empty list.
  EXPECT_TRUE(told.empty()) << told.front();
  const Texts web = file_lines(file_);
  ASSERT_EQ(web.size(), 2u);
  EXPECT_EQ(web[0].substr(12, 6), "202605");
  EXPECT_EQ(web[1], "9899");
  // Nor does a sheet open for it.
  EXPECT_FALSE(sheet_of([] { ProcessIntrastat("", "123456789B01", 2026, 5, 0, 3, 0, "E", "I", 12); }, &told));
  EXPECT_TRUE(told.empty());
}

// The sheet declares the same six lines as the text files but with other rules: the mass may be 0,
// a credit keeps its sign in the value, and origin and foreign value are added.
TEST_P(IntrastatRun, TheSheetHasARowPerLineWithTheMassAsItIs) {
  intrastat_world();
  Texts told;
  // The inform flag is 0 here and the closing count is still told; the flag governs the messages
  // about single lines.
  const auto s = run("E", 0, 0, &told);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(told, Texts{"Voltooid: Alle regels (6) zijn geëxporteerd."});
  // Eight rows are read for a heading and six lines. The last must be empty in all 13 columns,
  // which shows that nothing follows the data. A cell without content reads as "-".
  const auto rows = ovcodes::testing::sheet_cells(*s, 8, 13);
  EXPECT_EQ(rows[0], (Texts{"Partner ID", "Land van bestemming", "Land van oorsprong", "Transactie", "Vervoerswijze",
                            "Leveringsvoorwaarden", "Goederencode", "Nettogewicht", "Bijzondere maatstaf",
                            "Factuurwaarde", "Factuurvaluta", "Factuurwaarde vreemde valuta",
                            "Eigen administratienummer"}));
  // Invoice 2600 leads here as well: 10 x 0.2 = 2 kg. At rate 1 the foreign value is left empty.
  EXPECT_EQ(rows[1], (Texts{"BE0123456789", "BE", "DE", "12", "3", "-", "84248200", "2", "Nettogewicht", "20", "EUR",
                            "-", "A1"}));
  // 0,4 kg stays 0 and says no measure.
  EXPECT_EQ(rows[2], (Texts{"DE111222333", "DE", "DE", "12", "3", "-", "84248200", "0", "-", "100", "EUR", "-", "A1"}));
  // The only line in another currency: 100.40 dollars at 1.5 gives 151, with 100 as the foreign
  // value beside it.
  EXPECT_EQ(rows[4], (Texts{"BE0123456789", "BE", "GB", "12", "3", "-", "10019000", "50", "Nettogewicht", "151", "USD",
                            "100", "A2"}));
  // The credit's mass is -2 x 0.2 = -0.4, which the sheet rounds to 0 where the files say 1. Its
  // value is -100, with the sign in the number itself.
  EXPECT_EQ(rows[5][7], "0");
  EXPECT_EQ(rows[5][9], "-100");
  EXPECT_EQ(rows[6], (Texts{"GB999", "GB", "-", "12", "3", "-", "-", "0", "-", "10", "EUR", "-", "A3"}));
  EXPECT_EQ(rows[7], Texts(13, "-"));
  // Cell types matter apart from the text: "n" is a number and "s" a string in the workbook.
  // Values and goods codes are numbers, while VAT numbers and article codes stay text.
  EXPECT_EQ(s->cell("J2")->type, "n");
  EXPECT_EQ(s->cell("G2")->type, "n");
  EXPECT_EQ(s->cell("A2")->type, "s");
  EXPECT_EQ(s->cell("M2")->type, "s");
  EXPECT_TRUE(s->cell("A1")->bold);
}

// false selects sqlite and true postgres; the lambda only turns the parameter into the suffix of
// the test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, IntrastatRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

// ---- What a line or a run cannot do ------------------------------------------------------

class IntrastatFailures : public IntrastatRun {};

// Two lines that cannot be written are added to invoice 2601. Each gets its own message, the run
// carries on, and the count at the end tells 6 of 8.
TEST_P(IntrastatFailures, ALineThatCannotBeSaidFailsAloneWithItsMessage) {
  intrastat_world();
  // A mass past ten positions, and a value against the quantity's sign.
  raw_insert(Access::ARTIKEL, [] {
    ART.CODE = "A4";
    ART.GEWICHT = dec("5000");
  });
  // 9000000 x 5000 is 45000000000 kg, eleven digits where the mass field has ten. The next line
  // pairs a quantity of 1 with an amount of -7.00, although the record gives one sign to both.
  raw_insert(Access::REGEL, [] {
    REG.VERKOOPFACTUUR = 1;
    REG.VERKOOPPAKBONREGEL = dec("5");
    REG.ARTIKEL = "A4";
    REG.GELEVERD = dec("9000000");
    REG.BEDRAG = dec("1.00");
  });
  raw_insert(Access::REGEL, [] {
    REG.VERKOOPFACTUUR = 1;
    REG.VERKOOPPAKBONREGEL = dec("6");
    REG.ARTIKEL = "A1";
    REG.GELEVERD = dec("1");
    REG.BEDRAG = dec("-7.00");
  });
  Texts told;
  (void)run("W", 0, 1, &told);
  ASSERT_EQ(told.size(), 3u);
  // rfind from position 0 tests for a prefix. The rest of the message is checked by one word only:
  // the field's name here, the word for sign in the next.
  EXPECT_EQ(told[0].rfind("Fout: Er is een fout opgetreden op factuur 2601 regel 5|Fout: ", 0), 0u) << told[0];
  EXPECT_NE(told[0].find("Massa"), std::string::npos) << told[0];
  EXPECT_EQ(told[1].rfind("Fout: Er is een fout opgetreden op factuur 2601 regel 6|Fout: ", 0), 0u) << told[1];
  EXPECT_NE(told[1].find("teken"), std::string::npos) << told[1];
  EXPECT_EQ(told[2], "Incompleet: Er zijn 6 regels van de 8 geëxporteerd.");
  // The written lines are numbered without a gap.
  const Texts web = file_lines(file_);
  ASSERT_EQ(web.size(), 8u);
  // The sequence number starts at 4+2+1+12 = 19. The failed lines sit in the middle of the run, so
  // if they used up numbers this last line would carry 00008.
  EXPECT_EQ(web[6].substr(19, 5), "00006");
  // Without the inform flag only the count is told.
  told.clear();
  fs::remove(file_);
  (void)run("W", 0, 0, &told);
  EXPECT_EQ(told, Texts{"Incompleet: Er zijn 6 regels van de 8 geëxporteerd."});
}

// Cancels a web run and a sheet run while they are under way. Both must tell it once and leave
// neither a file nor an open sheet.
TEST_P(IntrastatFailures, ACancelledRunLeavesNoFileAndSaysSo) {
  intrastat_world();
  // The watch is called as the progress moves and presses the window's cancel button by posting an
  // event to it. It waits until something has been done, so the cancel falls inside the run and
  // not before its first step. The window is found by its caption among the open ones.
  rt::ui::WorkProgress::set_step_watch([](std::int64_t done, std::int64_t) {
    if (done == 0) return;
    for (const rt::ui::WindowRef& w : rt::ui::open_windows())
      if (w.snapshot()->caption == "Exporteren Intrastat")
        w.post(rt::ui::Event{.kind = rt::ui::EventKind::Accepted,
                             .control = w.snapshot()->find(rt::ui::progress_cancel_name)->id});
  });
  Texts told;
  (void)run("W", 0, 1, &told);
  std::optional<rt::office::testing::XlsxSheet> sheet = run("E", 0, 1, &told);
  // The watch is shared by later runs in the same process; left in place it would cancel those
  // too.
  rt::ui::WorkProgress::set_step_watch({});
  // Both runs add to the same list, hence the message twice.
  EXPECT_EQ(told, (Texts{"Exporteren Intrastat: De export is afgebroken; er is geen bestand gemaakt.",
                         "Exporteren Intrastat: De export is afgebroken; er is geen bestand gemaakt."}));
  EXPECT_FALSE(fs::exists(file_));
  // An empty folder is a stronger check than the missing file alone: it also rules out a temporary
  // file under another name.
  EXPECT_TRUE(fs::is_empty(file_.parent_path()));
  EXPECT_FALSE(sheet.has_value());
}

// Covers two ways to fail: at the very end, when the finished file gets its name, and at the
// start, in the header. Either way one message is told and nothing new stays on disk.
TEST_P(IntrastatFailures, AFileThatCannotTakeItsNameIsNotLeftBehind) {
  intrastat_world();
  // The name is a folder with something in it: the finished file cannot be renamed onto it.
  fs::create_directories(file_ / "bezet");
  Texts told;
  (void)run("W", 0, 1, &told);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("er is geen bestand gemaakt"), std::string::npos) << told[0];
  // The blocking folder is the only entry allowed; a leftover temporary file would show up here.
  for (const auto& entry : fs::directory_iterator(file_.parent_path()))
    EXPECT_EQ(entry.path(), file_) << "left behind: " << entry.path();
  // Nor is a VAT number the header cannot hold written half.
  fs::remove_all(file_);
  // The second case passes NL123456789B01, 14 characters for a field of 12. It must be refused
  // with the field's name and not cut to fit.
  told.clear();
  const std::string file = file_.string();
  (void)sheet_of([=] {
    BST::EXPORT = file;
    ProcessIntrastat("", "NL123456789B01", 2026, 3, 0, 3, 1, "W", "I", 12);
  }, &told);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("BTWnummer"), std::string::npos) << told[0];
  EXPECT_FALSE(fs::exists(file_));
}

INSTANTIATE_TEST_SUITE_P(Drivers, IntrastatFailures, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

// A goods code the office's list does not have is reported under the inform flag; the line is
// written all the same.
class IntrastatCodes : public IntrastatRun {
protected:
  // The working directory belongs to the whole process and is put back before the base fixture is
  // taken down. working_ is empty if the test never reached the change, and the error_code form
  // keeps a failure from throwing out of TearDown.
  void TearDown() override {
    std::error_code ec;
    if (!working_.empty()) fs::current_path(working_, ec);
    IntrastatRun::TearDown();
  }
  fs::path working_;
};

// The list holds 84248200 but not 10019000. A2 is on two declared lines, so there are two notices
// and the count, three messages in all. A3, which has no goods code, gives no notice.
TEST_P(IntrastatCodes, ACodeMissingFromTheOfficesListIsToldAndStillWritten) {
  intrastat_world();
  working_ = fs::current_path();
  const fs::path here = folder_ / "werkmap";
  fs::create_directories(here);
  // The stream is a temporary and closes at the end of the statement, so the list is complete on
  // disk before the run looks for it in the working directory.
  std::ofstream(here / "GoederenCodeCBS.xml")
      << "<?xml version=\"1.0\"?><Goederencodes><Regel><Code>84248200</Code></Regel>"
         "<Regel><Code>01012100</Code></Regel></Goederencodes>";
  fs::current_path(here);
  Texts told;
  (void)run("W", 0, 1, &told);
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0], "Goederencode: De goederencode 10019000 van artikel A2 op factuur 2601 regel 2 staat niet in "
                     "GoederenCodeCBS.xml.");
  EXPECT_EQ(told[2], "Voltooid: Alle regels (6) zijn geëxporteerd.");
  // Byte for byte the file of a run without the list: a notice changes nothing in the output.
  EXPECT_EQ(file_lines(file_), as_written(web_file));
}

INSTANTIATE_TEST_SUITE_P(Drivers, IntrastatCodes, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return "sqlite"; });

// ---- The options window ------------------------------------------------------------------

class IntrastatWindow : public StatsWorld {
protected:
  // The same fixed clock as for the runs, on the fixture that drives windows. The declarant's name
  // is not set here, so a test that shows it must set and clear it itself.
  void SetUp() override {
    StatsWorld::SetUp();
    previous_clock_ = set_intrastat_clock([] { return std::pair{april2, rt::make_time(14, 5, 9)}; });
  }
  void TearDown() override {
    set_intrastat_clock(previous_clock_);
    StatsWorld::TearDown();
  }
  IntrastatClock previous_clock_;
};

// Follows the window from its stored settings to a sheet run: which fields each format shows, and
// which choices are stored afterwards.
TEST_F(IntrastatWindow, TheFormatShowsItsFieldsAndTheChoicesAreKeptAfterTheRun) {
  intrastat_world();
  const std::int16_t admin = GLO::ADMIN.load();
  // The settings are stored per administration and must be there before the window starts, since
  // it opens with them: format W and this VAT number are what the first checks see.
  Ovlogic::PUTBASISVAR(admin, "AangifteIntrastat", "W");
  Ovlogic::PUTBASISVAR(admin, "VervoerIntrastat", "3");
  Ovlogic::PUTBASISVAR(admin, "BTWnummer", "123456789B01");
  auto run = driver_->start("PresetIntrastatICL", [] {
    PresetIntrastatICL();
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Aangifte ICL intrastat CBS");
  EXPECT_EQ(strip(s.value("?LOC:BTWnummer")), "123456789B01");
  EXPECT_FALSE(s.hidden("?BST:EXPORT"));
  EXPECT_FALSE(s.hidden("?LOC:Boodschap"));
  EXPECT_TRUE(s.hidden("?LOC:Transactie"));
  EXPECT_TRUE(s.hidden("?LOC:IntraExtraHandel"));
  // No path was stored by this test, so the window itself proposes the file name.
  EXPECT_NE(strip(s.value("?BST:EXPORT")).find("IntrastatAangifte.CBS"), std::string::npos);
  s.choose("?LOC:Formaat", "IDEP+ (Excel)");
  EXPECT_TRUE(s.hidden("?BST:EXPORT"));
  EXPECT_TRUE(s.hidden("?LOC:Boodschap"));
  EXPECT_FALSE(s.hidden("?LOC:Transactie"));
  EXPECT_FALSE(s.hidden("?LOC:IntraExtraHandel"));
  // A whole-year declaration needs no month, so the field goes away while the box is ticked and
  // returns after it.
  s.check("?LOC:Jaaraangifte", true);
  EXPECT_TRUE(s.hidden("?LOC:Maand"));
  s.check("?LOC:Jaaraangifte", false);
  EXPECT_FALSE(s.hidden("?LOC:Maand"));
  s.type("?LOC:Jaar", "2026");
  s.type("?LOC:Maand", "3");
  s.choose("?LOC:Transactie", "Ruilhandel");
  s.type("?LOC:Telefoon", "0201234567");
  s.press("?OK");
  Screen done = run.screen();
  EXPECT_EQ(done.message().title, "Voltooid");
  done.answer(rt::MessageAnswer::Ok);
  run.result();
  ASSERT_EQ(documents_->opened().size(), 1u);
  // Ruilhandel was chosen by its text; the sheet and the stored setting both have to carry its
  // code, 34.
  EXPECT_EQ(rt::office::testing::read_xlsx(documents_->opened().back()).at(0).cell("D2")->value, "34");
  EXPECT_EQ(Ovlogic::GETBASISVAR(admin, "AangifteIntrastat"), "E");
  EXPECT_EQ(Ovlogic::GETBASISVAR(admin, "TransactieIntrastat"), "34");
  EXPECT_EQ(Ovlogic::GETBASISVAR(admin, "TelefoonIntrastat"), "0201234567");
  EXPECT_EQ(Ovlogic::GETBASISVAR(admin, "VervoerIntrastat"), "3");
  EXPECT_EQ(Ovlogic::GETBASISVAR(admin, "HandelIntrastat"), "I");
}

// Answers the overwrite question first with No and then with Yes on the same file. The order
// matters: No must leave the old content, so the second round still meets an existing file.
TEST_F(IntrastatWindow, AnExistingFileIsReplacedOnlyAfterYes) {
  intrastat_world();
  const fs::path file = folder_ / "IntrastatAangifte.CBS";
  std::ofstream(file) << "oud";
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    auto run = driver_->start("PresetIntrastatICL", [] {
      PresetIntrastatICL();
      return 0;
    });
    Screen s = run.screen();
    s.choose("?LOC:Formaat", "Web");
    s.type("?BST:EXPORT", file.string());
    s.type("?LOC:Jaar", "2026");
    s.type("?LOC:Maand", "3");
    s.type("?LOC:BTWnummer", "123456789B01");
    s.press("?OK");
    Screen question = run.screen();
    EXPECT_EQ(question.message().title, "Bevestiging");
    EXPECT_EQ(question.message().text, "Het bestand bestaat al, wilt u dit overschrijven?");
    question.answer(yes ? rt::MessageAnswer::Yes : rt::MessageAnswer::No);
    if (yes) {
      Screen done = run.screen();
      EXPECT_EQ(done.message().title, "Voltooid");
      done.answer(rt::MessageAnswer::Ok);
      run.result();
      EXPECT_EQ(file_lines(file).size(), 8u);
    } else {
      // After No the window is still open and has to be cancelled before the run can end.
      Screen still = run.screen();
      EXPECT_EQ(still.caption(), "Aangifte ICL intrastat CBS");
      still.press("?Annuleren");
      run.result();
      EXPECT_EQ(file_lines(file), Texts{"oud<no line end>"});
    }
  }
}

// The window as the Qt front end draws it, offscreen (ovtrade_intrastat*.png beside the test
// program), in both its faces.
class IntrastatShots : public ovcodes::testing::ScreensOn<IntrastatWindow> {};

// Takes a picture of the window in the web format and in the sheet format. Nothing is exported, so
// no invoices are set up, and the window is closed with its cancel button.
TEST_F(IntrastatShots, TheOptionsWindow) {
  GLO::AANGEVERNAAM = "Handelmij Test BV";
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "VervoerIntrastat", "3");
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "BTWnummer", "123456789B01");
  Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "TelefoonIntrastat", "020-1234567");
  auto run = driver_->start("PresetIntrastatICL", [] {
    PresetIntrastatICL();
    return 0;
  });
  Screen s = run.screen();
  s.choose("?LOC:Formaat", "Web");
  // The change of format has to be drawn before the picture is taken, so each choice is followed
  // by settle().
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_intrastat.png"));
  s.choose("?LOC:Formaat", "IDEP+ (Excel)");
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_intrastat_excel.png"));
  s.press("?Annuleren");
  run.result();
  // The window fixture does not reset this global, so the test clears it itself.
  GLO::AANGEVERNAAM = "";
}

}  // namespace
}  // namespace ovtrade::statistics::testing
