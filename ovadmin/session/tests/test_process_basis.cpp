// The base data file and the run that fills an opened administration from it: which lines
// count for which chart, what an existing account keeps, and what a line that cannot be
// stored or read costs (only itself).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/defaults/defaults_data.h"
#include "ovadmin/session/process_basis.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/settings.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/plain_drivers.h"
#include "runtime/data/stores.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/process_manager.h"

namespace ovadmin::testing {
namespace {

// Drives PROCESSBASIS from the outside: a test writes a small Defaults.txt into its own folder,
// runs the fill with a chart letter or digit, and then compares the tables, the settings and the
// messages shown. The fixture opens administration 1 first, because the run fills whichever
// administration is open and rows() and setting() read that same one back. Expected rows stand in
// key order, not in the order of the file, while expected messages follow the file's lines.
std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ProcessBasis : public SessionTest {
protected:
  // The text store must be registered before the run can read Defaults.txt, and the administration
  // must be open before a test body starts.
  void SetUp() override {
    SessionTest::SetUp();
    rt::data::set_store(rt::Storage::Ascii, std::make_shared<rt::data::AsciiStore>());
    sign_on("JAN");
    ASSERT_EQ(INITADMIN(1, ""), 0);
    // INITADMIN returns while the settings are still loading, and that load adds records of its
    // own. Waiting keeps it from running alongside the fill.
    wait_for_administration_settings();
  }
  void TearDown() override {
    // The store registration is shared by the whole process, so it is taken back here, before the
    // base class clears up.
    rt::data::set_store(rt::Storage::Ascii, nullptr);
    SessionTest::TearDown();
  }

  // The file as the program reads it: code page 1252, CR LF.
  void write_defaults(std::initializer_list<std::string_view> lines) {
    // Truncating lets a test call this twice; the second call replaces the first file entirely.
    std::ofstream out(folder() / "Defaults.txt", std::ios::binary | std::ios::trunc);
    // The conversion to one byte per character matters because the lines have fixed columns: the ë
    // of "België" would take two bytes in UTF-8 and push the columns after it one place to the
    // right.
    for (std::string_view l : lines) out << rt::utf8_to_cp1252(l) << "\r\n";
  }

  // A table's rows as "field|field|...", in the order of its first key.
  static std::vector<std::string> rows(std::string_view label, std::initializer_list<std::string_view> fields) {
    std::vector<std::string> out;
    rt::FileManager* file = rt::find_file_manager(label);
    // A table that won't open gives one odd row instead of none, so a test expecting an empty
    // table fails too.
    if (file == nullptr || file->open() != rt::Severity::Benign) return {"niet te openen"};
    const auto& keys = file->buffer().keys();
    file->set(keys.empty() ? nullptr : keys.front());
    while (file->try_next() == rt::data::Status::Ok) {
      std::string row;
      for (std::string_view f : fields) {
        // The bar depends on the row having text already, so an empty first field leaves no bar in
        // front of the second.
        if (!row.empty()) row += "|";
        // The result of find is used at once, so a field name given here has to exist in the
        // table.
        row += file->buffer().find(f)->to_display();
      }
      out.push_back(row);
    }
    file->close();
    return out;
  }

  // The "-" is the fallback for a key that isn't stored, so expecting "-" means the run left that
  // setting alone.
  static std::string setting(std::string_view key) { return Ovlogic::GETBASISVAR(1, key, "-"); }
};

TEST_F(ProcessBasis, TheProgramShipsTheFileBesideItsScriptAndPutsItInAFolderThatLacksIt) {
  const std::filesystem::path source =
      std::filesystem::path(OVRIM_SOURCE_DIR) / "ovadmin" / "session" / "defaults" / "Defaults.txt";
  ASSERT_TRUE(std::filesystem::exists(source)) << source;
  const std::string shipped = shipped_defaults();
  // Compared byte for byte: a change to Defaults.txt fails here until the embedded copy has been
  // made again.
  EXPECT_EQ(shipped, read_bytes(source)) << "run make_defaults.py after changing the base data";

  // Shows that the file read back further on was put there by install_defaults_file and not by the
  // fixture.
  ASSERT_FALSE(std::filesystem::exists(folder() / "Defaults.txt"));
  EXPECT_TRUE(install_defaults_file());
  EXPECT_EQ(read_bytes(folder() / "Defaults.txt"), shipped);

  // A file that is there is the installation's own, changed or not.
  write_defaults({"    LNDNLNederland"});
  // The answer is true as well when a file was already there and nothing had to be written.
  EXPECT_TRUE(install_defaults_file());
  EXPECT_EQ(read_bytes(folder() / "Defaults.txt"), "    LNDNLNederland\r\n");
}

// The fourth character names the chart and the next three the kind. A run for chart 6 passes over
// the PRE4 heading, yet takes the PRE0 country and the PRE4 language, since those kinds are shared
// by all charts. The unknown kind XYZ and the blank line are passed over without a message.
TEST_F(ProcessBasis, TheChartsOwnLinesAndTheSharedKindsAreAddedAndEverythingElseSkipped) {
  write_defaults({
      "PRE4RUB 100Vaste activa vier",
      "PRE6RUB 100Vaste activa zes              A1 B1 C1",
      "PRE6SCH100000Kas                           B 100",
      "PRE6DGB 1Kas                           K100000",
      "PRE6DGB 4Inkoop                        I160000",
      "PRE6DGB 5Verkoop                       V130000",
      "PRE6BTW 1BTW hoog 21%                  V21150000890000",
      "PRE6GRP 101Handelsgoederen               A300000800000700000 111",
      "PRE6XYZ 1Onbekend",
      "",
      "    LNDNLNederland                     1 12",
      "PRE0LNDBEBelgië                        1",
      "    BTC 1Netto binnen 14 dagen         14R",
      "    BTC 2Netto binnen 30 dagen         30RS",
      "    VZW 1Eigen vervoer                 S",
      "    MAG 1Hoofdmagazijn                 1S",
      "PRE4TALUKEngels",
      "    TALNLNederlands          overige kolommen tellen niet",
  });
  PROCESSBASIS("6");

  EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
  EXPECT_EQ(rows("RUBRIEK", {"NUMMER", "NAAM", "CELNAAM", "CELSALDO", "CELVORIGBOEKJAAR"}),
            (std::vector<std::string>{"100|Vaste activa zes|A1|B1|C1"}));
  // The letter and the account are adjoining columns: "K100000" becomes kind K with account
  // 100000.
  EXPECT_EQ(rows("DAGBOEK", {"NUMMER", "NAAM", "SOORT", "REKENING"}),
            (std::vector<std::string>{"1|Kas|K|100000", "4|Inkoop|I|160000", "5|Verkoop|V|130000"}));
  // "V21150000890000" splits into kind V, 21 percent, account 150000 and discount account 890000.
  EXPECT_EQ(rows("BTWCODE", {"CODE", "SOORT", "PERCENTAGE", "REKENING", "REKENINGKORTING"}),
            (std::vector<std::string>{"1|V|21.00|150000|890000"}));
  // "A300000800000700000 111" splits into kind A, three accounts of six digits, then two columns
  // for each VAT code: " 1" is code 1 and "11" the purchase code 11.
  EXPECT_EQ(rows("GROEP", {"NUMMER", "SOORT", "REKENING", "REKENINGOPBRENGST", "REKENINGKOSTEN", "BTWCODE",
                           "BTWCODEINKOOP"}),
            (std::vector<std::string>{"101|A|300000|800000|700000|1|11"}));
  // The Belgian line ends before the CBS columns, which therefore read as 0; a short tail is no
  // error.
  EXPECT_EQ(rows("LAND", {"CODE", "NAAM", "EU", "CBS"}),
            (std::vector<std::string>{"BE|België|1|0", "NL|Nederland|1|12"}));
  // "14R" is a term of 14 days with payment method R. The S in "30RS" is not stored in these
  // fields but makes condition 2 the standard one.
  EXPECT_EQ(rows("BETALINGSCONDITIE", {"CODE", "TERMIJN", "BETAALWIJZE", "INKOOP", "VERKOOP"}),
            (std::vector<std::string>{"1|14|R|1|1", "2|30|R|1|1"}));
  EXPECT_EQ(rows("VERZENDWIJZE", {"NUMMER", "OMSCHRIJVING"}), (std::vector<std::string>{"1|Eigen vervoer"}));
  EXPECT_EQ(rows("MAGAZIJN", {"NUMMER", "NAAM", "REGULIER"}), (std::vector<std::string>{"1|Hoofdmagazijn|1"}));
  EXPECT_EQ(rows("TAAL", {"CODE", "OMSCHRIJVING"}), (std::vector<std::string>{"NL|Nederlands", "UK|Engels"}));

  EXPECT_EQ(setting("DagboekInkopen"), "4");
  EXPECT_EQ(setting("DagboekVerkopen"), "5");
  EXPECT_EQ(setting("DagboekMemo"), "-");
  EXPECT_EQ(setting("Betalingsconditie"), "2");
  EXPECT_EQ(setting("Verzendwijze"), "1");
  EXPECT_EQ(setting("Standaardmagazijn"), "1");
}

TEST_F(ProcessBasis, AnAccountThatIsThereKeepsWhatItsLineDoesNotName) {
  {
    // Stored through the table itself, so that the account exists with values in fields that a
    // line of the file has no columns for.
    rt::FileManager& accounts = *Access::SCHEMA;
    ASSERT_EQ(accounts.open(), rt::Severity::Benign);
    SCH.clear();
    SCH.NUMMER = 2900;
    SCH.NAAM = "Oud";
    SCH.SOORT = "V";
    SCH.RGS = "BSchKor";
    SCH.VERVALLEN = 1;
    ASSERT_EQ(accounts.insert(), rt::Severity::Benign);
    accounts.close();
  }
  // After the name come kind B, heading 290 in four columns, the 1 for VERDICHTEN, EUR, and 1a for
  // OB.
  write_defaults({"PRE0SCH  2900Systeem sluitrekening         B 2901EUR1a"});
  PROCESSBASIS("E");

  EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
  const std::vector<std::string> stored =
      rows("SCHEMA", {"NUMMER", "NAAM", "SOORT", "RUBRIEK", "VERDICHTEN", "VALUTA", "OB", "RGS", "VERVALLEN"});
  ASSERT_FALSE(stored.empty());
  // Name and kind are overwritten, "Oud" and V giving way to the line's values, while RGS and
  // VERVALLEN keep what was stored. The highest account number sorts last, so other accounts in
  // the table don't disturb the check.
  EXPECT_EQ(stored.back(), "2900|Systeem sluitrekening|B|290|1|EUR|1a|BSchKor|1");
}

TEST_F(ProcessBasis, ARowThatCannotBeStoredIsReportedAndTheRunGoesOn) {
  write_defaults({
      "    LNDNLNederland",
      "    LNDNLNogmaals Nederland",
      "    BTC 1Netto binnen 14 dagen         14R",
      "    BTC 1Contant                        0CS",  // the standard, but the code is taken
      "    BTC 3Pin                            0X",   // no such payment method
      "    LNDDEDuitsland                     1",
  });
  PROCESSBASIS("E");

  // The first line with a code wins, and a later one with the same code is refused, not merged as
  // an account would be. Codes appear as they stand in their columns, hence the two spaces before
  // the 1.
  EXPECT_EQ(shown(), (std::vector<std::string>{"Fout: Land NL kon niet worden aangemaakt",
                                               "Fout: Betalingsconditie  1 kon niet worden aangemaakt",
                                               "Fout: Betalingsconditie  3 kon niet worden aangemaakt"}));
  EXPECT_EQ(rows("LAND", {"CODE", "NAAM"}), (std::vector<std::string>{"DE|Duitsland", "NL|Nederland"}));
  EXPECT_EQ(rows("BETALINGSCONDITIE", {"CODE", "OMSCHRIJVING"}),
            (std::vector<std::string>{"1|Netto binnen 14 dagen"}));
  // The refused line carried the S, so the standard is set only once its row has been stored.
  EXPECT_EQ(setting("Betalingsconditie"), "-");
}

TEST_F(ProcessBasis, ALineThatCannotBeReadIsNamedWithItsLineAndCostsOnlyItself) {
  write_defaults({
      "PRE0RUB 1x0Vaste activa",                    // letters in the number
      "PRE0RUB 110Materiële vaste activa",
      "PRE0SCH   200Gebouwen                      B11o",  // letters in the heading
      "PRE0SCH   210Afschrijving gebouwen         B 110",
      "PRE0DGB",                                    // ends before its number
      "PRE0DGB  Zonder nummer                 M",    // would be numbered by the table itself
      "    LND  Nergensland",                       // no country code
      "PRE0DGB 3Memoriaal                     M",
  });
  PROCESSBASIS("E");

  // Lines and columns count from 1, and lines that fail count too. The kind ends at column 7, so "
  // 1x0" fills columns 8 to 11; the message quotes it without the blank.
  EXPECT_EQ(shown(),
            (std::vector<std::string>{
                "Fout: Rubriek  1x0 kon niet worden aangemaakt|Regel 1 van Defaults.txt: in kolom 8 tot en met "
                "11 staat geen getal maar \"1x0\".",
                "Fout: Grootboekrekening    200 kon niet worden aangemaakt|Regel 3 van Defaults.txt: in kolom 45 "
                "tot en met 48 staat geen getal maar \"11o\".",
                "Fout: Dagboek  kon niet worden aangemaakt|Regel 5 van Defaults.txt: de regel is te kort.",
                "Fout: Dagboek    kon niet worden aangemaakt|Regel 6 van Defaults.txt: in kolom 8 tot en met 9 "
                "staat geen nummer.",
                "Fout: Land    kon niet worden aangemaakt|Regel 7 van Defaults.txt: kolom 8 tot en met 9 is leeg.",
            }));
  EXPECT_EQ(rows("RUBRIEK", {"NUMMER", "NAAM"}), (std::vector<std::string>{"110|Materiële vaste activa"}));
  // Account 210 follows a refused account directly, which shows that nothing of the bad line is
  // carried over into the next.
  EXPECT_EQ(rows("SCHEMA", {"NUMMER", "RUBRIEK"}).back(), "210|110");
  EXPECT_EQ(rows("DAGBOEK", {"NUMMER", "NAAM"}), (std::vector<std::string>{"3|Memoriaal"}));
  EXPECT_EQ(setting("DagboekMemo"), "3");
  EXPECT_TRUE(rows("LAND", {"CODE"}).empty());
}

TEST_F(ProcessBasis, WithoutTheFileTheOpeningFailureIsReportedAndNothingIsAdded) {
  // No file was written in this test, so the run meets a folder without one.
  PROCESSBASIS("4");
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_NE(shown()[0].find("Defaults.txt"), std::string::npos) << shown()[0];
  EXPECT_FALSE(std::filesystem::exists(folder() / "Defaults.txt"));  // not made empty either
  EXPECT_TRUE(rows("RUBRIEK", {"NUMMER"}).empty());
  EXPECT_TRUE(rows("LAND", {"CODE"}).empty());
}

TEST_F(ProcessBasis, TheProgressWindowTellsWhatItDoesAndHowFarItIs) {
  write_defaults({"    LNDNLNederland", "    LNDNLNederland", "    LNDBEBelgië"});
  rt::ui::testing::Driver driver;
  // The run gets a thread of its own, since its message box holds it until the test answers.
  auto run = driver.start("PROCESSBASIS", [] { PROCESSBASIS("E"); });
  // The second line stops the run with its message, over the progress window.
  auto box = driver.wait_for("Fout");
  EXPECT_EQ(box.message().text, "Land NL kon niet worden aangemaakt");
  rt::ui::WindowRef beneath;
  // Windows of other threads may be open as well, so both the thread and the caption have to
  // match.
  for (const rt::ui::WindowRef& w : rt::ui::open_windows())
    if (w.thread() == run.thread() && w.snapshot()->caption == "Administratie aanmaken") beneath = w;
  ASSERT_TRUE(beneath);
  const rt::ui::testing::Screen progress(driver, beneath);
  EXPECT_EQ(progress.procedure(), "ProcessBasis");
  EXPECT_EQ(progress.text(rt::ui::progress_status_name), "Administratie vullen met basisgegevens");
  EXPECT_EQ(progress.text(rt::ui::progress_percent_name), "0% Voltooid");
  EXPECT_EQ(progress.text(rt::ui::progress_cancel_name), "Annuleren");
  box.answer(rt::MessageAnswer::Ok);
  // Waits for the run to end; reading the table earlier could come before the Belgian line is
  // stored.
  run.result();
  EXPECT_EQ(rows("LAND", {"CODE"}), (std::vector<std::string>{"BE", "NL"}));
}

}  // namespace
}  // namespace ovadmin::testing
