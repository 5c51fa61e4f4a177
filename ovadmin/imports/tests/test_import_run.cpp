// A relation import run over a small file on both stores: the trial leaves every table as it
// was and names the refused line, the store keeps the accepted lines with the kind's rules
// (numbers, search name, sort postcode, title, contact, country), a store that fails any write
// keeps nothing and names the line, and the window takes a user through all of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ovadmin/imports/import_kind.h"
#include "ovadmin/imports/import_run.h"
#include "ovadmin/imports/import_window.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/tests/trade_world.h"
#include "runtime/core/table_source.h"
#include "runtime/core/text.h"
#include "runtime/data/tests/failing_store.h"
#include "runtime/office/spreadsheet.h"
#include "runtime/ui/driver.h"

namespace ovadmin::imports {
namespace {

using rt::data::Status;

// Four good debtors and, on file line 4, one whose chamber number is no number. The second has
// only a postal postcode, the third a contact of gender "V" without a title, the fourth a name
// in quotes with the separator inside.
constexpr const char* debtors_file =
    "Naam;Postcode;Postadres;Postcode;Landcode;KvK;Contactpersoon;Geslacht\r\n"
    "Bakkerij de Graaf;1234 AB;;;;12345678;Jansen;M\r\n"
    "Hoeve Zonnig;;Postbus 1;9999 ZZ;BE;;;\r\n"
    "Kaas;;;;;veertig;;\r\n"
    "Van Dijk Agrarisch;2345 CD;;;;;Pietersen;V\r\n"
    "\"Smit; Zonen\";3456 EF;;;;;;\r\n";

class RelationImport : public ovlogic::testing::TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    if (IsSkipped()) return;
    for (const char* code : {"NL", "BE"}) {
      LND.clear();
      LND.CODE = code;
      seed(*Access::LAND);
    }
    // Every relation stands in a group of its kind.
    for (const char* kind : {"D", "C"}) {
      GRP.clear();
      GRP.NUMMER = kind[0] == 'D' ? 1 : 2;
      GRP.SOORT = kind;
      GRP.NAAM = "Groep " + std::string(kind);
      seed(*Access::GROEP);
    }
  }

  static ImportOptions in_group(std::int16_t group, ImportOptions o = {}) {
    o.auto_group = 1;
    o.group = group;
    return o;
  }

  // The debtors kind with the file's header linked by label: the second "Postcode" goes to the
  // postal postcode.
  struct Prepared {
    std::unique_ptr<ImportKind> kind;
    std::vector<std::size_t> links;
  };
  static Prepared prepared() {
    Prepared p{import_kind("D"), {}};
    rt::DelimitedSource header(debtors_file, {});
    rt::SourceRow row;
    EXPECT_TRUE(header.next(row));
    p.links = auto_links(*p.kind, source_names(row.cells));
    return p;
  }

  static RunReport run(RunMode mode, const ImportOptions& options = in_group(1), const std::set<std::size_t>& skip = {}) {
    Prepared p = prepared();
    rt::DelimitedSource rows(debtors_file, {});
    return run_import(*p.kind, options, rows, p.links, mode, skip);
  }

  static std::string relations() { return ovlogic::testing::tables_text({Access::RELATIE, Access::PERSOON}); }

  static std::string remark(const Remark& r) {
    return std::to_string(r.line) + "/" + std::to_string(r.column) + "/" + r.target + "/" + r.cell + "/" + r.reason;
  }
  static std::string remarks(const std::vector<Remark>& all) {
    std::string out;
    for (const Remark& r : all) out += remark(r) + "\n";
    return out;
  }
};

TEST_P(RelationImport, ATrialTriesEveryLineAndLeavesTheTablesAsTheyWere) {
  if (IsSkipped()) return;
  const std::string before = relations();
  const RunReport trial = run(RunMode::Trial);
  EXPECT_FALSE(trial.failed) << trial.failure.reason;
  EXPECT_EQ(trial.lines, 5U);
  EXPECT_EQ(trial.added, 4U);
  ASSERT_EQ(trial.refused.size(), 1U) << remarks(trial.refused);
  EXPECT_EQ(remark(trial.refused[0]), "4/6/KvK/veertig/Geen geldig getal.");
  EXPECT_EQ(relations(), before);
}

TEST_P(RelationImport, TheStoredRelationsFollowTheKindsRules) {
  if (IsSkipped()) return;
  const RunReport stored = run(RunMode::Store, in_group(1, {.auto_search = 1}));
  ASSERT_FALSE(stored.failed) << stored.failure.reason;
  EXPECT_EQ(stored.added, 4U);
  EXPECT_EQ(stored.refused.size(), 1U);
  struct Expect {
    std::int32_t number;
    const char* name;
    const char* search;
    const char* sort_postcode;
    const char* country;
    const char* contact;  // name and title, "" for none
  };
  // The world holds relations 100 and 500: the file's get the numbers after them.
  const Expect expected[] = {
      {501, "Bakkerij de Graaf", "BAKKERIJ", "1234 AB", "NL", "Jansen/D"},
      {502, "Hoeve Zonnig", "HOEVE", "9999 ZZ", "BE", ""},
      {503, "Van Dijk Agrarisch", "VAN", "2345 CD", "NL", "Pietersen/M"},
      {504, "Smit; Zonen", "SMIT;", "3456 EF", "NL", ""},
  };
  ASSERT_EQ(Access::RELATIE->open(), rt::Severity::Benign);
  ASSERT_EQ(Access::PERSOON->open(), rt::Severity::Benign);
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.name);
    REL.clear();
    REL.NUMMER = e.number;
    ASSERT_EQ(Access::RELATIE->try_fetch(REL.NummerKey), Status::Ok);
    EXPECT_EQ(REL.NAAM.str(), e.name);
    EXPECT_EQ(REL.SOORT.str(), "D");
    EXPECT_EQ(REL.ZOEKNAAM.str(), e.search);
    EXPECT_EQ(REL.POSTCODESORTEER.str(), e.sort_postcode);
    EXPECT_EQ(REL.LAND.str(), e.country);
    std::string contact;
    if (REL.CONTACTPERSOON.value() != 0) {
      PER.clear();
      PER.NUMMER = REL.CONTACTPERSOON.value();
      ASSERT_EQ(Access::PERSOON->try_fetch(PER.NummerKey), Status::Ok);
      EXPECT_EQ(PER.RELATIE.value(), e.number);
      contact = PER.NAAM.str() + "/" + PER.TITEL.str();
    }
    EXPECT_EQ(contact, e.contact);
  }
  Access::PERSOON->close();
  Access::RELATIE->close();
}

TEST_P(RelationImport, TypedNumbersAreKeptAndOnesTakenAreRefused) {
  if (IsSkipped()) return;
  constexpr const char* file = "Nummer;Naam\n100;Bestaat al\n7;Nieuw\n";
  std::unique_ptr<ImportKind> kind = import_kind("C");
  rt::DelimitedSource rows(file, {});
  const RunReport r = run_import(*kind, in_group(2, {.auto_number = 0}), rows, {1, 0, 0, 2}, RunMode::Store);
  ASSERT_FALSE(r.failed) << r.failure.reason;
  EXPECT_EQ(r.added, 1U);
  ASSERT_EQ(r.refused.size(), 1U);
  EXPECT_EQ(remark(r.refused[0]), "2/0///Relatienummer 100 bestaat al.");
  ASSERT_EQ(Access::RELATIE->open(), rt::Severity::Benign);
  REL.clear();
  REL.NUMMER = 7;
  EXPECT_EQ(Access::RELATIE->try_fetch(REL.NummerKey), Status::Ok);
  EXPECT_EQ(REL.SOORT.str(), "C");
  Access::RELATIE->close();
}

// Each write of the store run fails in turn: nothing of the file is kept, and the failure names
// the line it came on.
TEST_P(RelationImport, AStoreThatFailsAnyWriteKeepsNothingAndNamesTheLine) {
  if (IsSkipped()) return;
  const std::string before = relations();
  const std::vector<rt::FileManager*> held{Access::REGEL,    Access::VERKOOPORDER, Access::INKOOPORDER,
                                          Access::REPARATIE, Access::VOORRAAD,     Access::VOORRAADSUB};
  std::set<std::size_t> lines_named;
  for (int at = 1;; ++at) {
    SCOPED_TRACE(at);
    ASSERT_LT(at, 30);
    auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    use_store(failing, held);
    failing->fail_at(at);
    const RunReport r = run(RunMode::Store);
    use_store(store_, held);
    if (!failing->failed()) {
      EXPECT_FALSE(r.failed);
      break;
    }
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.stored(), 0U);
    EXPECT_FALSE(r.failure.reason.empty());
    lines_named.insert(r.failure.line);
    EXPECT_EQ(relations(), before);
  }
  // Every stored line's writes were failed once (the commit's failure names no line).
  for (const std::size_t line : {2U, 3U, 5U, 6U}) EXPECT_TRUE(lines_named.contains(line)) << line;
}

// By keyboard as a user would: the warning, the file dialog, "AUTO", the group option, the
// trial's report of the one bad line, "OK" and its questions, and the count.
TEST_P(RelationImport, ThroughTheWindowAFileIsLinkedTriedAndStored) {
  if (IsSkipped()) return;
  const std::filesystem::path file = folder_ / "debiteuren.csv";
  std::ofstream(file, std::ios::binary) << debtors_file;
  const std::string before = relations();
  using rt::ui::testing::Screen;
  rt::ui::testing::Driver driver;
  const auto start = [&driver] {
    return driver.start("ImporterenBestand", [] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      ImporterenBestand("D");
      ovbase::kill_thread_managers();
      return 0;
    });
  };
  // No to the warning, or no file chosen: no window.
  {
    auto r = start();
    Screen box = r.screen();
    EXPECT_EQ(box.message().title, "Importeren");
    box.answer(rt::MessageAnswer::No);
    EXPECT_EQ(r.result(), 0);
    auto cancelled = start();
    cancelled.screen().answer(rt::MessageAnswer::Yes);
    Screen dialog = cancelled.screen();
    EXPECT_EQ(dialog.dialog().title, "Selecteer het te importeren bestand");
    dialog.answer(rt::ui::DialogAnswer{.chosen = false});
    EXPECT_EQ(cancelled.result(), 0);
  }
  auto r = start();
  r.screen().answer(rt::MessageAnswer::Yes);
  r.screen().answer(rt::ui::DialogAnswer{.chosen = true, .file = file.string()});
  Screen s = r.screen();
  EXPECT_EQ(s.caption(), "Importeren debiteuren");
  // The header's columns, none linked until "AUTO".
  ASSERT_EQ(s.rows("?Bronvelden").size(), 8U);
  EXPECT_EQ(s.rows("?Doelvelden")[3][2], "");
  s.press("?Auto");
  EXPECT_EQ(s.rows("?Doelvelden")[3][2], "Naam (1)");
  EXPECT_EQ(s.rows("?Doelvelden")[9][2], "Postcode (4)");
  // The preview shows the rows as read, quotes undone.
  EXPECT_EQ(s.rows("?Voorbeeld")[5][1], "Smit; Zonen");
  EXPECT_FALSE(s.enabled("?LOC:Groep"));
  s.check("?LOC:Autogroep", true);
  EXPECT_TRUE(s.enabled("?LOC:Groep"));
  s.type("?LOC:Groep", "1");
  EXPECT_EQ(s.text("?LOC:GroepNaam"), "Groep D");
  s.press("?Proef");
  EXPECT_EQ(s.value("?Blad"), "3");  // the report's tab in front
  EXPECT_EQ(s.rows("?Proeflijst"),
            (std::vector<std::vector<std::string>>{{"4", "6", "KvK", "veertig", "Geen geldig getal."}}));
  EXPECT_EQ(s.text("?Samenvatting"), "5 regels gelezen: 4 toe te voegen, 0 te wijzigen, 0 over te slaan, 1 geweigerd.");
  EXPECT_EQ(relations(), before);
  s.press("?OK");
  Screen sure = r.screen();
  EXPECT_EQ(sure.message().text, "Weet u zeker dat u het importeren wilt starten?");
  sure.answer(rt::MessageAnswer::Yes);
  Screen refused = r.screen();
  EXPECT_EQ(refused.message().text, "E\xC3\xA9n regel wordt geweigerd (zie het proefverslag).|Wilt u de overige regels importeren?");
  refused.answer(rt::MessageAnswer::Yes);
  Screen done = r.screen();
  EXPECT_EQ(done.message().text, "Er zijn 4 records ge\xC3\xAFmporteerd.");
  done.answer(rt::MessageAnswer::Ok);
  EXPECT_EQ(r.result(), 0);
  EXPECT_EQ(count(*Access::RELATIE), 6);
  EXPECT_EQ(count(*Access::PERSOON), 2);
}

// The same debtors from a workbook of two sheets, the second chosen, and from a file of fixed
// columns set on the window: the preview follows the choice, and the trial finds the same lines.
TEST_P(RelationImport, AWorkbooksSheetAndFixedColumnsAreReadAsTheUserSetsThem) {
  if (IsSkipped()) return;
  rt::office::Workbook book;
  book.add_sheet("Leeg").set_text(1, 1, "Niets");
  rt::office::Sheet& sheet = book.add_sheet("Debiteuren");
  rt::DelimitedSource rows(debtors_file, {});
  rt::SourceRow row;
  for (int r = 1; rows.next(row); ++r)
    for (std::size_t c = 0; c < row.cells.size(); ++c) sheet.set_text(r, static_cast<int>(c) + 1, row.cells[c]);
  const std::filesystem::path workbook = folder_ / "debiteuren.xlsx";
  ASSERT_TRUE(book.save(workbook));
  const std::filesystem::path fixed = folder_ / "debiteuren.txt";
  std::ofstream(fixed, std::ios::binary) << "Naam                Postcode\r\n"
                                            "Bakkerij de Graaf   1234 AB\r\n"
                                            "Hoeve Zonnig        9999 ZZ\r\n";
  using rt::ui::testing::Screen;
  rt::ui::testing::Driver driver;
  const auto open = [&driver](const std::filesystem::path& file) {
    return driver.start("ImporterenBestand", [file] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      open_next_on(file);
      ImporterenBestand("D");
      ovbase::kill_thread_managers();
      return 0;
    });
  };
  {
    auto r = open(workbook);
    Screen s = r.screen();
    EXPECT_EQ(s.rows("?Bronvelden").size(), 1U);  // the first sheet's one column
    s.choose("?LOC:Werkblad", "Debiteuren");
    s.press("?Scan");
    EXPECT_EQ(s.rows("?Bronvelden").size(), 8U);
    EXPECT_EQ(s.rows("?Voorbeeld")[5][1], "Smit; Zonen");
    s.press("?Auto");
    s.choose_tab("?Blad", "Opties");
    s.check("?LOC:Autogroep", true);
    s.type("?LOC:Groep", "1");
    s.press("?Proef");
    EXPECT_EQ(s.rows("?Proeflijst"),
              (std::vector<std::vector<std::string>>{{"4", "6", "KvK", "veertig", "Geen geldig getal."}}));
    s.press("?Annuleren");
    EXPECT_EQ(r.result(), 0);
  }
  auto r = open(fixed);
  Screen s = r.screen();
  s.check("?LOC:VasteBreedte", true);
  s.type("?LOC:Kolommen", "1, 21");
  s.press("?Scan");
  EXPECT_EQ(s.rows("?Bronvelden"), (std::vector<std::vector<std::string>>{{"1", "Naam"}, {"2", "Postcode"}}));
  EXPECT_EQ(s.rows("?Voorbeeld")[1], (std::vector<std::string>{"2", "Bakkerij de Graaf", "1234 AB"}));
  s.press("?Annuleren");
  EXPECT_EQ(r.result(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, RelationImport, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "PostgreSQL" : "SQLite"; });

}  // namespace
}  // namespace ovadmin::imports
