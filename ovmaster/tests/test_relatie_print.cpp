// The relation list's print options and its report. The window: captions per kind, the region
// a user of his own orders is held to, the controls each output asks for, the file and printer
// dialogs, the letter that needs its template. The report: one kind, the filter and the order
// the store applies, the relation's bands with its persons under it, and the sheet of 23 to 29
// columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/report_texts.h"
#include "ovmaster/relations/relatie_print.h"
#include "ovmaster/tests/persoon_world.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "runtime/core/ini.h"
#include "runtime/office/templates.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovmaster::testing {
namespace {

namespace fs = std::filesystem;
namespace report = rt::report;
using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using rt::office::testing::read_xlsx;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;

// The sheet's column (by its letter) from row 2 down.
std::vector<std::string> column(const XlsxSheet& s, const std::string& letter) {
  // Column A decides where the rows end, as a relation's number stands there in every row. A
  // missing cell in the asked column becomes "", so positions in the result keep matching the
  // rows: index 0 is row 2.
  std::vector<std::string> out;
  for (int row = 2; s.cell("A" + std::to_string(row)) != nullptr; ++row) {
    const auto* c = s.cell(letter + std::to_string(row));
    out.push_back(c == nullptr ? "" : c->value);
  }
  return out;
}

// Row 1 from column A up to the first empty cell.
std::vector<std::string> titles_of(const XlsxSheet& s) {
  std::vector<std::string> out;
  for (int i = 0;; ++i) {
    std::string letters;
    // From the 27th column on a letter goes in front: i = 25 gives "Z", i = 26 gives 26 / 26 - 1 =
    // 0 and so "AA", i = 28 gives "AC", the last column of the widest sheet tested here.
    if (i >= 26) letters += static_cast<char>('A' + i / 26 - 1);
    letters += static_cast<char>('A' + i % 26);
    const auto* c = s.cell(letters + "1");
    if (c == nullptr) return out;
    out.push_back(c->value);
  }
}

// The arguments of one ReportRelatie call, with defaults for the plainest sheet: debtors, output
// "E", sort "U", address "P", no persons and no filter. Tests name just the members that differ,
// and designated initialisers must follow the order of declaration.
struct Options {
  std::string kind = "D";
  std::string output = "E";
  int verkort = 0;
  std::string contact;
  std::string sort = "U";
  std::string adres = "P";
  RelatieKeuze keuze;
};

class RelatieReportTest : public PersoonTest {
protected:
  void SetUp() override {
    PersoonTest::SetUp();
    GLO::USERNAME = "Jan Jansen";
    GLO::AANGEVERNAAM = "Jansen Handel B.V.";
    // The path is a global, so the old value is kept for TearDown. From here on the tests write
    // their settings to appset.ini in the test's own folder.
    kept_settings_file_ = CON::VOORKEUREN.get();
    CON::VOORKEUREN = (folder_ / "appset.ini").string();
    // Both setters hand back what was installed before; those pointers are the only way TearDown
    // can restore it.
    previous_opener_ = rt::office::set_document_opener(opener_);
    previous_devices_ = report::set_devices(devices_);
  }
  void TearDown() override {
    // The base ends first, so the kept opener and devices are still installed while its own
    // TearDown runs.
    PersoonTest::TearDown();
    report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::USERNAME = "";
    GLO::AANGEVERNAAM = "";
    // Some tests grant this right; left at 1 it would free the region entry in whichever test runs
    // next.
    GLO::USERBEVOEGDHEID[257] = 0;
    CON::VOORKEUREN = kept_settings_file_;
  }

  // Three debtors whose orders all differ, an expired debtor and a creditor; the first debtor
  // has three persons, the others none.
  void world() {
    // The lookup records come first: the report prints their descriptions (group, region, payment
    // and delivery terms) instead of the codes the relations carry. Each lambda fills the table's
    // global record just before it is inserted.
    insert(Access::LAND, [] {
      LND.CODE = "NL";
      LND.NAAM = "Nederland";
    });
    // Groups 1 and 4 are for debtors and 2 is for creditors, so the options window can be seen to
    // offer a kind its own groups.
    for (const auto& [nummer, soort, naam] :
         {std::tuple{1, "D", "Groothandel"}, std::tuple{2, "C", "Leveranciers"}, std::tuple{4, "D", "Agrarisch"}})
      insert(Access::GROEP, [&] {
        GRP.NUMMER = nummer;
        GRP.SOORT = soort;
        GRP.NAAM = naam;
      });
    for (const auto& [code, naam] : {std::pair{"NO", "Noord"}, std::pair{"ZU", "Zuid"}})
      insert(Access::RAYON, [&] {
        RAY.CODE = code;
        RAY.NAAM = naam;
      });
    insert(Access::BETALINGSCONDITIE, [] {
      BTC.CODE = 1;
      BTC.OMSCHRIJVING = "30 dagen netto";
      BTC.BETAALWIJZE = "R";
    });
    insert(Access::VERZENDWIJZE, [] {
      VZW.NUMMER = 2;
      VZW.OMSCHRIJVING = "Franco huis";
    });
    functions({{1, "Inkoper"}, {2, "Directeur"}});
    // One row of test data. An empty postcode2 means the relation has no postal address, and the
    // loop below then leaves ADRES2 and HUISNUMMER2 cleared.
    struct R {
      int nummer;
      const char *soort, *naam, *zoeknaam, *postcode, *plaats, *postcode2, *plaats2;
      int groep;
      const char* rayon;
      int kvk, vervallen;
    };
    // Through the store: the fields are what is printed, not the table's rules.
    rt::FileManager& file = *Access::RELATIE;
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    // The values are picked so that the sorts can be told apart. Relation 40 is expired and would
    // come first by name ("Aa Vervallen") and by search name ("AA"), so it would show at once if
    // it were let through; 50 does the same job for the other kind.
    for (const R& r : {R{10, "D", "Bakkerij Aarts", "AARTS", "5611AA", "Eindhoven", "5600AB", "Eindhoven", 1, "NO",
                         12345678, 0},
                       R{20, "D", "Coöperatie Zuid", "ZUID", "1000AA", "Amsterdam", "", "", 4, "ZU", 0, 0},
                       R{30, "D", "akkerbouw de Vries", "VRIES", "9000ZZ", "Delft", "2000BB", "Haarlem", 1, "ZU", 0, 0},
                       R{40, "D", "Aa Vervallen", "AA", "1000AA", "Amsterdam", "", "", 1, "NO", 0, 1},
                       R{50, "C", "Leverancier Oost", "OOST", "7000AA", "Almelo", "", "", 2, "NO", 0, 0}}) {
        // REL is one record reused for every row. Without the clear, relation 20 would keep the
        // "Postbus" and house number 110 of relation 10, because those fields are set only when
        // there is a postal postcode.
        REL.clear();
        REL.NUMMER = r.nummer;
        REL.SOORT = r.soort;
        REL.NAAM = r.naam;
        REL.NAAMEXTRA = std::string("t.a.v. ") + r.zoeknaam;
        REL.ZOEKNAAM = r.zoeknaam;
        REL.ADRES = "Dorpsstraat";
        // House numbers follow from the relation's number, so an address tells whose it is:
        // relation 10 visits at "Dorpsstraat 10" and has its post at "Postbus 110".
        REL.HUISNUMMER = r.nummer;
        REL.POSTCODE = r.postcode;
        REL.PLAATS = r.plaats;
        if (*r.postcode2 != '\0') {
          REL.ADRES2 = "Postbus";
          REL.HUISNUMMER2 = r.nummer + 100;
        }
        REL.POSTCODE2 = r.postcode2;
        REL.PLAATS2 = r.plaats2;
        // The postal postcode, or the visit postcode where there is none. The record goes straight
        // into the store, so the test fills this sort field itself: 5600AB for 10, 1000AA for 20
        // and 2000BB for 30, which sorts as 20, 30, 10.
        REL.POSTCODESORTEER = *r.postcode2 != '\0' ? r.postcode2 : r.postcode;
        REL.LAND = "NL";
        REL.GROEP = static_cast<std::int16_t>(r.groep);
        REL.RAYON = r.rayon;
        REL.KVK = r.kvk;
        REL.VERVALLEN = static_cast<std::uint8_t>(r.vervallen);
        REL.TELEFOON = "040-" + std::to_string(r.nummer);
        REL.EMAIL = std::string("info@") + r.zoeknaam + ".nl";
        REL.BTWREGNR = "NL00000000B" + std::to_string(r.nummer);
        REL.IBAN = "NL91ABNA04171643" + std::to_string(r.nummer);
        REL.BETALINGSCONDITIE = 1;
        REL.VERZENDWIJZE = 2;
        // Relation 20 alone has both flags set, and 30 alone has a label, so a value printed on
        // the wrong row is noticed.
        REL.GEENAANMANING = r.nummer == 20 ? 1 : 0;
        REL.LEVERINGSSTOP = r.nummer == 20 ? 1 : 0;
        REL.LABEL = r.nummer == 30 ? 2 : 0;
        rt::data::RowId id = 0;
        ASSERT_EQ(file.table_store()->insert(REL, id), rt::data::Status::Ok);
    }
    file.close();
    // All three belong to relation 10. Just the first has function 2, "Directeur"; the second has
    // a name prefix to be joined in as "Anna van den Berg"; the third has no mobile number.
    persons({{1, 10, 2, "Aarts", "J.", "", "Joop", "M", "0611111111"},
             {2, 10, 1, "Berg", "A.", "van den", "Anna", "V", "0622222222"},
             {3, 10, 1, "Claes", "C.", "", "Cor", "M", ""}});
  }

  rt::ui::testing::Run<int> run(const Options& o) {
    // The options are captured by value: a caller may pass a temporary, as in run({}), which is
    // gone while the report is still running. The run's result is GLOBALRESPONSE, 1 after a normal
    // end and 2 when the report was stopped.
    return driver_->start("ReportRelatie", [o] {
      ReportRelatie(o.kind, o.output, static_cast<std::uint8_t>(o.verkort), o.contact, o.sort, o.adres, o.keuze);
      return int{GLOBALRESPONSE};
    });
  }

  XlsxSheet sheet(const Options& o) {
    EXPECT_EQ(run(o).result(), 1);
    // Read after the run has ended, then cleared, so that a next call in the same test again finds
    // exactly one file.
    const std::vector<fs::path> opened = opener_->opened();
    opener_->clear();
    EXPECT_EQ(opened.size(), 1u);
    // A function that returns a value cannot use ASSERT, so the failure is recorded above and an
    // empty sheet goes back instead of indexing an empty list.
    if (opened.size() != 1) return {};
    auto sheets = read_xlsx(opened[0]);
    return sheets.empty() ? XlsxSheet{} : sheets[0];
  }

  // The printed page's texts in reading order; the preview closed.
  std::vector<std::string> printed(const Options& o, const std::string& title) {
    auto r = run(o);
    Screen preview = driver_->wait_for("Afdrukvoorbeeld " + title);
    // The pages are looked up by the preview window's id, so they are read before the window is
    // closed; the run's result is asked for after that.
    const auto pages = report::preview_pages(preview.ref().id());
    std::vector<std::string> texts;
    // Anything but a single page leaves the texts empty. That is why callers check for emptiness
    // before they look at texts[0].
    if (pages && pages->count() == 1) texts = report::fixture::reading_order(*pages->page(0));
    EXPECT_TRUE(pages && pages->count() == 1);
    preview.press("?Sluiten");
    EXPECT_EQ(r.result(), 1);
    return texts;
  }

  // Each sort and address takes the order of its field, texts without case (as the keys
  // compare); an expired relation and the other kinds never show.
  void expect_orders() {
    world();
    // With "C", "B" the visit postcodes 1000AA, 5611AA, 9000ZZ give 20, 10, 30. With "P", "B" the
    // visit towns Amsterdam, Delft, Eindhoven give 20, 30, 10.
    const struct {
      const char *sort, *adres;
      std::vector<std::string> numbers;
    } cases[] = {
        {"N", "P", {"30", "10", "20"}},  // "akkerbouw" first: case does not count
        {"Z", "P", {"10", "30", "20"}},
        {"U", "B", {"10", "20", "30"}},
        {"C", "B", {"20", "10", "30"}},
        {"C", "P", {"20", "30", "10"}},  // without a postal postcode the visit postcode sorts
        {"P", "B", {"20", "30", "10"}},
        {"P", "P", {"20", "10", "30"}},
    };
    // Every case runs the report anew over the same stored relations; column A, the number, is
    // enough to show the order.
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.sort) + c.adres);
      EXPECT_EQ(column(sheet({.sort = c.sort, .adres = c.adres}), "A"), c.numbers);
    }
  }

  std::shared_ptr<KeptFiles> opener_ = std::make_shared<KeptFiles>();
  std::shared_ptr<KeptDevices> devices_ = std::make_shared<KeptDevices>();

  // Starts the options window rather than the report itself. As in run(), the arguments are copied
  // into the lambda because the window stays open after this returns.
  rt::ui::testing::Run<int> preset(std::string kind, std::int16_t group = 0) {
    return driver_->start("PresetRelatie", [kind, group] {
      PresetRelatie(kind, group);
      return int{GLOBALRESPONSE};
    });
  }

private:
  // What SetUp found installed, held until TearDown.
  std::string kept_settings_file_;
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<report::Devices> previous_devices_;
};

TEST_F(RelatieReportTest, EachSortTakesItsFieldAndOnlyTheLiveRelationsOfTheKind) { expect_orders(); }

class RelatieReportOnDataServer : public RelatieReportTest {
protected:
  // Set in the constructor, so it is already in place when SetUp runs.
  RelatieReportOnDataServer() { on_data_server_ = true; }
};

// The same orders read from the data server, through the indexes the sorts declared there.
TEST_F(RelatieReportOnDataServer, EachSortTakesItsFieldAndOnlyTheLiveRelationsOfTheKind) { expect_orders(); }

TEST_F(RelatieReportTest, TheSheetHasItsPersonsAndDebtorColumnsWhereAsked) {
  world();
  // These 23 captions fill A to W. What follows starts at X: the debtor's three take X to Z
  // without persons, and AA to AC when the person's three come in between. "Postcode", "Plaats"
  // and "E-mail" occur twice, so only their position tells them apart.
  const std::vector<std::string> common = {
      "Nummer", "Naam", "Zoeknaam", "Bezoekadres", "Postcode", "Plaats", "Postadres", "Postcode",
      "Plaats", "Land", "Telefoon", "Telefax", "E-mail", "Website", "K.v.K.", "BTW-nummer",
      "Banknummer", "IBAN", "BIC", "Betalingsconditie", "Leveringsconditie", "Groep", "Rayon/verkoper"};
  const std::vector<std::string> person = {"Contactpersoon", "E-mail", "Mobiel"};
  const std::vector<std::string> debtor = {"Aanmanen", "Verzendkosten", "Leveringstop"};
  const auto titles = [&](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };

  // Without persons: one row a relation, the debtor's three columns as 24 to 26.
  XlsxSheet s = sheet({});
  std::vector<std::string> t = titles({common, debtor});
  EXPECT_EQ(titles_of(s), t);
  EXPECT_EQ(column(s, "A"), (std::vector<std::string>{"10", "20", "30"}));
  EXPECT_EQ(column(s, "B"), (std::vector<std::string>{"Bakkerij Aarts t.a.v. AARTS", "Coöperatie Zuid t.a.v. ZUID",
                                                      "akkerbouw de Vries t.a.v. VRIES"}));
  EXPECT_EQ(column(s, "D")[0], "Dorpsstraat 10");
  EXPECT_EQ(column(s, "G")[0], "Postbus 110");
  EXPECT_EQ(column(s, "O"), (std::vector<std::string>{"12345678", "", ""})) << "a KvK of 0 is an empty cell";
  // In the xlsx format "s" marks a cell that refers to a shared string; a number would not have
  // that type.
  EXPECT_EQ(s.cell("O2")->type, "s") << "the KvK number is text";
  EXPECT_EQ(column(s, "T")[0], "30 dagen netto");
  EXPECT_EQ(column(s, "U")[0], "Franco huis");
  EXPECT_EQ(column(s, "V"), (std::vector<std::string>{"Groothandel", "Agrarisch", "Groothandel"}));
  EXPECT_EQ(column(s, "W"), (std::vector<std::string>{"Noord", "Zuid", "Zuid"}));
  // The caption is the opposite of the stored field: GEENAANMANING = 1 on relation 20 gives "Nee"
  // under "Aanmanen".
  EXPECT_EQ(column(s, "X"), (std::vector<std::string>{"Ja", "Nee", "Ja"}));
  EXPECT_EQ(column(s, "Y"), (std::vector<std::string>{"Auto", "Auto", "Auto"}));
  EXPECT_EQ(column(s, "Z"), (std::vector<std::string>{"Nee", "Ja", "Nee"}));

  // With persons: a row per person, one with empty person cells for a relation without any;
  // the debtor's columns move to 27 to 29.
  s = sheet({.contact = "S"});
  t = titles({common, person, debtor});
  EXPECT_EQ(titles_of(s), t);
  EXPECT_EQ(column(s, "A"), (std::vector<std::string>{"10", "10", "10", "20", "30"}));
  EXPECT_EQ(column(s, "X"), (std::vector<std::string>{"Joop Aarts", "Anna van den Berg", "Cor Claes", "", ""}));
  EXPECT_EQ(column(s, "Z"), (std::vector<std::string>{"0611111111", "0622222222", "", "", ""}));
  // Index 3 is row 5, relation 20, because the three persons of relation 10 take the first three
  // rows.
  EXPECT_EQ(column(s, "AA")[3], "Nee");
  EXPECT_EQ(column(s, "AC")[3], "Ja");

  // A creditor has no debtor's columns.
  s = sheet({.kind = "C"});
  t = titles({common});
  EXPECT_EQ(titles_of(s), t);
  EXPECT_EQ(column(s, "A"), std::vector<std::string>{"50"});
}

// A sheet that would pass the spreadsheet's last row ends the run with the message and no file.
TEST_F(RelatieReportTest, ASheetPastItsLastRowEndsTheRunWithTheMessageAndNoFile) {
  world();
  // The titles and two relations; the third is one row too many.
  const int previous_limit = ovlogic::set_sheet_row_limit(3);
  auto r = run({});
  Screen box = driver_->wait_for("Werkblad");
  // Put back as soon as the message is up, and before the first ASSERT: a failure there would
  // leave the test, and the limit of 3 would stay on for later ones.
  ovlogic::set_sheet_row_limit(previous_limit);
  ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(box.message().text, "Het werkblad kan niet meer dan 3 rijen bevatten; er is geen bestand gemaakt.");
  box.answer(rt::MessageAnswer::Ok);
  EXPECT_EQ(r.result(), 2) << "the run stops at the first row too many";
  EXPECT_TRUE(opener_->opened().empty());
}

TEST_F(RelatieReportTest, TheFilterNarrowsTheRowsAndEveryGroupCellIsTheChosenGroup) {
  world();
  XlsxSheet s = sheet({.keuze = {.groep = 1}});
  EXPECT_EQ(column(s, "A"), (std::vector<std::string>{"10", "30"}));
  EXPECT_EQ(column(s, "V"), (std::vector<std::string>{"Groothandel", "Groothandel"}));
  // Both conditions must hold: 10 is in group 1 but in region "NO", 20 is in region "ZU" but in
  // group 4, so 30 is left.
  s = sheet({.keuze = {.groep = 1, .rayon = "ZU"}});
  EXPECT_EQ(column(s, "A"), (std::vector<std::string>{"30"}));

  // Nothing passes: no sheet is started.
  EXPECT_EQ(run({.keuze = {.land = "BE"}}).result(), 1);
  EXPECT_TRUE(opener_->opened().empty());
}

TEST_F(RelatieReportTest, ARelationPrintsOnceWithItsPersonsUnderItAndItsExtraLinesUnlessShort) {
  world();
  const auto count = [](const std::vector<std::string>& texts, const std::string& text) {
    return std::count(texts.begin(), texts.end(), text);
  };
  std::vector<std::string> texts = printed({.output = "P", .contact = "S"}, "Debiteuren");
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "Debiteuren");
  EXPECT_EQ(count(texts, "Bakkerij Aarts"), 1);
  EXPECT_EQ(count(texts, "Coöperatie Zuid"), 1);
  EXPECT_EQ(count(texts, "Aa Vervallen"), 0);
  // The caption prints for Cor Claes too, although he has no mobile number.
  EXPECT_EQ(count(texts, "Mobiel:"), 3) << "three persons, all under the first relation";
  // Position of a text's first occurrence. The two comparisons below place the persons after the
  // name of relation 10 and before that of relation 20.
  const auto at = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) - texts.begin(); };
  EXPECT_LT(at("Bakkerij Aarts"), at("Joop Aarts"));
  EXPECT_LT(at("Cor Claes"), at("Coöperatie Zuid"));
  EXPECT_EQ(count(texts, "Directeur"), 1);
  // As with the mobile number, the caption is on every relation's band, while the value is left
  // blank for a 0.
  EXPECT_EQ(count(texts, "K.v.K.:"), 3);
  EXPECT_EQ(count(texts, "12345678"), 1) << "a KvK of 0 prints nothing";
  EXPECT_EQ(count(texts, "Groep:"), 0) << "no filter, no filter lines";
  EXPECT_EQ(texts.back(), Ovlogic::GETPRINTSTRINGREPORTFOOTER());

  // The short list: the relations' own bands only, the persons neither.
  texts = printed({.output = "P", .verkort = 1, .keuze = {.groep = 1, .rayon = "ZU"}}, "Debiteuren");
  EXPECT_EQ(count(texts, "K.v.K.:"), 0);
  EXPECT_EQ(count(texts, "Joop Aarts"), 0);
  EXPECT_EQ(count(texts, "akkerbouw de Vries"), 1);
  EXPECT_EQ(count(texts, "Groep:"), 1);
  EXPECT_EQ(count(texts, "1 Groothandel"), 1);
  EXPECT_EQ(count(texts, "ZU Zuid"), 1);
  EXPECT_EQ(count(texts, "Land:"), 0);

  texts = printed({.kind = "C", .output = "P"}, "Crediteuren");
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "Crediteuren");
  EXPECT_EQ(count(texts, "Leverancier Oost"), 1);
}

// ------------------------------------------------------------------------------------------
// The options window

std::vector<std::string> choices(const Screen& s, const char* name) {
  // Text and value are joined, so one comparison checks what the user reads, what is stored and
  // the order of the list.
  std::vector<std::string> out;
  for (const rt::ui::Choice& c : s.control(name).choices) out.push_back(c.text + "=" + c.value);
  return out;
}

TEST_F(RelatieReportTest, TheCaptionFollowsTheKindAndOnlyACreditorsRegionStaysFreeForAUserOfHisOwnOrders) {
  world();
  // Only the first selection gets a name; the second shows the caption the window falls back on.
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Selectie_1", "Grootverbruiker"), 0);
  const struct {
    const char* kind;
    int right;  // 257: 0 holds the user to his own region
    const char* caption;
    bool region_free;
  } cases[] = {
      {"D", 1, "Afdrukken debiteuren stamgegevens", true},
      {"D", 0, "Afdrukken debiteuren stamgegevens", false},
      {"P", 0, "Afdrukken prospect stamgegevens", false},
      {"C", 0, "Afdrukken crediteuren stamgegevens", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + std::to_string(c.right));
    // Set before the window is started, because its state is checked as soon as it opens.
    GLO::USERBEVOEGDHEID[257] = static_cast<std::uint8_t>(c.right);
    // The kind is a C string, so it is wrapped in std::string to compare the text and not the
    // pointers. Group 4 is passed for debtors only, as it is a debtor's group.
    auto run = preset(c.kind, c.kind == std::string("D") ? 4 : 0);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), c.caption);
    EXPECT_EQ(s.snapshot()->icon, "Icons\\print.ico");
    EXPECT_EQ(s.enabled("?LOC:RAYON"), c.region_free);
    EXPECT_EQ(s.value("?LOC:RAYON"), c.region_free ? "" : "JA") << "the user JAN's first two letters";
    EXPECT_EQ(s.control("?LOC:SELECTIE_1").text, "Grootverbruiker");
    EXPECT_EQ(s.control("?LOC:SELECTIE_2").text, "Selectie 2") << "one the administration has not named";
    if (c.kind == std::string("D")) {
      // Sorted by name and not by number, and without group 2, which belongs to creditors.
      EXPECT_EQ(choices(s, "?LOC:GROEP"), (std::vector<std::string>{"Agrarisch=4", "Groothandel=1"}));
      EXPECT_EQ(s.value("?LOC:GROEP"), "4") << "the list's group preset";
      EXPECT_TRUE(s.control("?LOC:GROEP").striped);
    }
    EXPECT_EQ(choices(s, "?LOC:RAYON"), (std::vector<std::string>{"Noord=NO", "Zuid=ZU"}));
    s.press("?Annuleren");
    // Cancelling also ends with 1, so the result does not show whether a report ran; the check
    // after the loop, that no file was opened, does.
    EXPECT_EQ(run.result(), 1);
  }
  EXPECT_TRUE(opener_->opened().empty());
}

// The controls each output asks for, in the order a user meets them. The letter keeps the
// address (its data file uses it), whatever output came before it.
TEST_F(RelatieReportTest, EachOutputEnablesWhatItUsesAndClearsWhatItDoesNot) {
  world();
  ASSERT_TRUE(rt::IniFile(CON::VOORKEUREN.get()).put("AppSet", "Labelprinter", "DYMO LabelWriter 450"));
  auto run = preset("C");
  Screen s = run.screen();
  struct State {
    bool etiket, verkort, adres, bestand, labelprinter, contact;
    const char* picture;
  };
  // An entry and its lookup button or prompt must switch together, so both are checked against one
  // flag. Exactly one of the three pictures may be visible.
  const auto expect = [&s](const State& e) {
    EXPECT_EQ(s.enabled("?LOC:ETIKET"), e.etiket);
    EXPECT_EQ(s.enabled("?Etiket:Prompt"), e.etiket);
    EXPECT_EQ(s.enabled("?LOC:VERKORT"), e.verkort);
    EXPECT_EQ(s.enabled("?LOC:ADRES"), e.adres);
    EXPECT_EQ(s.enabled("?LOC:BESTAND"), e.bestand);
    EXPECT_EQ(s.enabled("?LookupBestand"), e.bestand);
    EXPECT_EQ(s.enabled("?LOC:LABELPRINTER"), e.labelprinter);
    EXPECT_EQ(s.enabled("?LookupLabelprinter"), e.labelprinter);
    EXPECT_EQ(s.enabled("?LOC:CONTACTPERSOON"), e.contact);
    for (const char* picture : {"?PrinterPicture", "?ExcelPicture", "?WordPicture"})
      EXPECT_EQ(s.hidden(picture), std::string(picture) != e.picture) << picture;
  };
  expect({false, true, true, false, false, true, "?PrinterPicture"});
  EXPECT_EQ((std::vector<std::string>{s.value("?LOC:ADRES"), s.value("?LOC:SORTEER"), s.value("?Uitvoer"),
                                      s.value("?LOC:ETIKET")}),
            (std::vector<std::string>{"P", "N", "P", "7160"}));

  // The persons are ticked first, so that ticking the short list has something to clear.
  s.check("?LOC:CONTACTPERSOON", true);
  s.check("?LOC:VERKORT", true);
  expect({false, true, true, false, false, false, "?PrinterPicture"});
  EXPECT_EQ(s.value("?LOC:CONTACTPERSOON"), "") << "the short list has no persons";

  s.choose("?Uitvoer", "Etiketten");
  expect({true, false, true, false, false, true, "?PrinterPicture"});
  EXPECT_EQ(s.value("?LOC:VERKORT"), "0");
  EXPECT_EQ(s.value("?LOC:CONTACTPERSOON"), "");

  // Choosing labels is not enough to enable the label printer: the sheet label "7160" of the start
  // leaves it off, the Dymo label turns it on and fills it from the setting written above.
  s.choose("?LOC:ETIKET", "Dymo 89x36mm");
  expect({true, false, true, false, true, true, "?PrinterPicture"});
  EXPECT_EQ(s.value("?LOC:LABELPRINTER"), "DYMO LabelWriter 450") << "the workstation's label printer";

  s.choose("?Uitvoer", "Printer");
  expect({false, true, true, false, false, true, "?PrinterPicture"});
  EXPECT_EQ(s.value("?LOC:VERKORT"), "0") << "the short list stays unticked";
  EXPECT_EQ(s.value("?LOC:LABELPRINTER"), "");

  // Excel turns the address off, and Word comes straight after it to show that the address is
  // enabled again.
  s.choose("?Uitvoer", "Microsoft Excel");
  expect({false, false, false, false, false, true, "?ExcelPicture"});

  s.choose("?Uitvoer", "Microsoft Word");
  expect({false, false, true, true, false, true, "?WordPicture"});
  s.press("?Annuleren");
  EXPECT_EQ(run.result(), 1);
}

// The template comes from the file dialog in the template folder, the label printer from the
// printer dialog; a letter without an existing template keeps the window open on "Bestand:".
TEST_F(RelatieReportTest, TheDialogsFillTheirEntriesAndALetterNeedsAnExistingTemplate) {
  world();
  auto run = preset("D");
  Screen s = run.screen();
  // The printer lookup is enabled only for labels of the Dymo kind, so these two choices have to
  // come before the button.
  s.choose("?Uitvoer", "Etiketten");
  s.choose("?LOC:ETIKET", "Dymo 89x36mm");
  s.press("?LookupLabelprinter");
  Screen printer = driver_->wait_for("Selecteer een labelprinter");
  EXPECT_EQ(printer.dialog().kind, rt::ui::DialogKind::Printer);
  printer.answer(rt::ui::DialogAnswer{.chosen = true, .printer = "Zebra GK420"});
  EXPECT_EQ(s.value("?LOC:LABELPRINTER"), "Zebra GK420");

  s.choose("?Uitvoer", "Microsoft Word");
  // With the entry still empty, OK does no more than move the focus to it; the window stays open.
  s.press("?OK");
  EXPECT_TRUE(s.open());
  EXPECT_EQ(s.focus(), "?LOC:BESTAND");
  // A file that is not there is told, not passed over in silence.
  s.type("?LOC:BESTAND", (folder_ / "bestaat-niet.docx").string());
  s.press("?OK");
  Screen told = driver_->wait_for("Fout");
  // The message gives the file's name without its folder.
  EXPECT_EQ(told.message().text, "Het sjabloon \"bestaat-niet.docx\" bestaat niet.");
  told.answer(rt::MessageAnswer::Ok);
  EXPECT_TRUE(s.open());
  EXPECT_EQ(s.focus(), "?LOC:BESTAND");
  // So is a letter whose merge fields the merge does not have, before any relation is read.
  const fs::path guessed = folder_ / "eigen.docx";
  // A minimal document with one merge field, "Adres", which is not among the eight the message
  // lists. The file itself exists, so this gets past the check on a missing file.
  ASSERT_TRUE(rt::office::write_docx(guessed, R"(<w:p><w:fldSimple w:instr=" MERGEFIELD Adres "/></w:p>)").ok);
  s.type("?LOC:BESTAND", guessed.string());
  s.press("?OK");
  Screen refused = driver_->wait_for("Fout");
  EXPECT_EQ(refused.message().text,
            "Het sjabloon \"eigen.docx\" bevat het samenvoegveld «Adres», dat niet bestaat. De samenvoegvelden zijn "
            "Nummer, Naw1, Naw2, Naw3, Naw4, Naw5, Naw6 en Aanhef.");
  refused.answer(rt::MessageAnswer::Ok);
  EXPECT_TRUE(s.open());
  EXPECT_EQ(s.focus(), "?LOC:BESTAND");

  // The dialog starts in the templates' folder, made with the example letter in it.
  const fs::path templates = folder_ / "Sjablonen";
  // The window is already open here, so the folder is read when the lookup button is pressed. The
  // test does not create it; the example letter checked below shows that the lookup did.
  ASSERT_TRUE(rt::IniFile(CON::VOORKEUREN.get()).put("AppSet", "TemplateFolder", templates.string()));
  s.press("?LookupBestand");
  Screen file = driver_->wait_for("Selecteer document");
  const rt::ui::DialogRequest asked = file.dialog();
  EXPECT_EQ(asked.folder, templates.string());
  EXPECT_EQ(rt::office::template_problem(templates / "Voorbeeldbrief.docx"), "");
  ASSERT_EQ(asked.filters.size(), 2u);
  EXPECT_EQ(asked.filters[0].patterns, "*.doc *.docx");
  EXPECT_EQ(asked.filters[1].patterns, "*.odt");
  // This file is not made by the test. Choosing it just fills the entry; whether it exists is
  // looked at on OK, and the window is cancelled before that.
  file.answer(rt::ui::DialogAnswer{.chosen = true, .file = (folder_ / "brief.odt").string()});
  EXPECT_EQ(s.value("?LOC:BESTAND"), (folder_ / "brief.odt").string());
  s.press("?Annuleren");
  EXPECT_EQ(run.result(), 1);
}

// "OK" hands the choices to the report: the filter tab's group and label, and the sheet.
TEST_F(RelatieReportTest, OkRunsTheReportWithTheWindowsChoices) {
  world();
  // Without this right the window would hold the region to "JA", and no relation in world() has
  // that region.
  GLO::USERBEVOEGDHEID[257] = 1;
  // The first pass filters on the group alone, the second adds the label.
  for (bool label : {false, true}) {
    SCOPED_TRACE(label);
    auto run = preset("D");
    Screen s = run.screen();
    s.choose("?LOC:SORTEER", "Zoeknaam");
    s.choose("?Uitvoer", "Microsoft Excel");
    s.check("?LOC:CONTACTPERSOON", true);
    // The group and label controls are on this tab, so it is opened before they are used.
    s.choose_tab("?CurrentTab", "&Filter");
    s.choose("?LOC:GROEP", "Groothandel");
    if (label) {
      s.press("?Label");
      Screen picker = driver_->wait_for("Kies een kleur");
      // The row has to stand for label 2, the one world() gives to relation 30.
      picker.select_row("?Kleuren", 2);
      picker.press("?Kiezen");
      EXPECT_FALSE(s.control("?Label").icon.empty()) << "the chosen label's icon on the button";
    }
    s.press("?OK");
    EXPECT_EQ(run.result(), 1);
    const std::vector<fs::path> opened = opener_->opened();
    // Emptied for the second pass, which again expects a single file.
    opener_->clear();
    ASSERT_EQ(opened.size(), 1u);
    const auto sheets = read_xlsx(opened[0]);
    ASSERT_EQ(sheets.size(), 1u);
    // Group 1 holds 10 and 30. With persons on, 10 takes three rows and 30 one; the label then
    // leaves just 30.
    EXPECT_EQ(column(sheets[0], "A"),
              label ? std::vector<std::string>{"30"} : (std::vector<std::string>{"10", "10", "10", "30"}));
  }
}

}  // namespace
}  // namespace ovmaster::testing
