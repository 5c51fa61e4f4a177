// The brands, the animal and feed kinds and the dangerous-goods codes: what each adds to the
// common list, form and report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovcodes/general/staldier.h"
#include "ovcodes/general/voersoort.h"
#include "ovcodes/ovcodes.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/tests/portal_support.h"
#include "ovcodes/trade/adrcode.h"
#include "ovcodes/trade/merk.h"
#include "runtime/data/relation_manager.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "runtime/ui/dialog.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovcodes::testing {
namespace {

namespace fs = std::filesystem;
namespace report = rt::report;
using rt::MessageAnswer;
using rt::ui::testing::Screen;

// Checks the brand, animal kind, feed kind and ADR code procedures by driving their windows and
// then reading the stored rows back. A test fills tables with the helpers here, starts a procedure
// through the driver, works on the screens it shows, and takes the run's result once the window
// has ended. Helpers such as brands() turn a table into short strings, so a whole table is
// compared in one line. Settings, devices, openers and producers are shared by the process, so a
// test that replaces one puts the former one back at its end.
class MerkTablesTest : public CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    // A sort order remembered under SortHeader_1 would change the row order that the list tests
    // expect, so it is removed for the four lists before each test.
    for (const char* procedure : {"BrowseMerk", "BrowseStaldier", "BrowseVoersoort", "BrowseAdrCode"})
      program_settings().remove(procedure, "SortHeader_1");
  }

  // A procedure of the tables on a thread of its own, with `request` in GLOBALREQUEST and the
  // row that `fetch` reads (if any) in the buffer; its result is GLOBALRESPONSE.
  rt::ui::testing::Run<int> start_on(const char* name, rt::RelationManager* (*relate)(), void (*procedure)(),
                                     int request, std::function<void()> fetch = {}) {
    // The arguments are captured by value, because the procedure can still be running after
    // start_on has returned. The relation is looked up inside the run, by calling `relate` there.
    return driver_->start(name, [relate, procedure, request, fetch] {
      relate()->open();
      // The row is fetched after the relation is open and before the request is set, so the
      // request is the last thing written before the procedure reads it.
      if (fetch) fetch();
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      procedure();
      relate()->close();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // The stored rows of a table in the order of `key`, each as `row` shows it.
  static std::vector<std::string> rows_of(rt::FileManager* file, const rt::Key& key,
                                          const std::function<std::string()>& row) {
    std::vector<std::string> out;
    // A table that fails to open gives an empty list, which a comparison with expected rows then
    // reports as a difference.
    if (file->open() != rt::Severity::Benign) return out;
    // Reading starts at the beginning of the key's order, and each step refills the global record
    // buffer that `row` reads. A status other than Ok ends the loop, the end of the table
    // included.
    file->set(&key);
    while (file->try_next() == rt::data::Status::Ok) out.push_back(row());
    file->close();
    return out;
  }
  // A brand reads as number, name and picture, such as "1|Acme|acme.jpg". Without a picture the
  // last part is empty: "7|Acme|".
  static std::vector<std::string> brands() {
    return rows_of(Access::MERK, MRK.NummerKey,
                   [] { return MRK.NUMMER.to_display() + "|" + MRK.NAAM.str() + "|" + MRK.AFBEELDING.str(); });
  }
  // The last part is the grazing flag, so a grazing kind reads "2|Schapen|1" and one kept indoors
  // "5|Melkkoeien|0".
  static std::vector<std::string> kinds() {
    return rows_of(Access::STALDIER, STL.CodeKey,
                   [] { return STL.CODE.to_display() + "|" + STL.SOORT.str() + "|" + STL.GRAAS.to_display(); });
  }
  // The rows come in code order, so the code added last is at the back as long as the codes rise.
  // The info text is left out.
  static std::vector<std::string> adr_codes() {
    return rows_of(Access::ADRCODE, ADR.CodeKey, [] {
      return ADR.CODE.to_display() + "|" + ADR.OMSCHRIJVING.str() + "|" + ADR.CATEGORIE.to_display() + "|" +
             ADR.MAXIMUM.to_display();
    });
  }

  void brand(int nummer, const char* naam) {
    insert(Access::MERK, [&] {
      MRK.NUMMER = nummer;
      MRK.NAAM = naam;
    });
  }
  void kind(int code, const char* soort, int graas) {
    insert(Access::STALDIER, [&] {
      STL.CODE = code;
      STL.SOORT = soort;
      STL.GRAAS = graas;
    });
  }
};

TEST_F(MerkTablesTest, ABrandsPictureIsChosenInTheImageFolderAndStoredRelativeToIt) {
  const fs::path images = folder_ / "Afbeeldingen";
  GLO::MAPAFBEELDING = images.string();
  // Request 1 opens the form for a new row, as its caption shows.
  auto run = start_on("UpdateMerk", [] { return Relate::MERK; }, UpdateMerk, 1);
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Merk toevoegen");
  EXPECT_EQ(strip(f.value("?MRK:NUMMER")), "1") << "numbered when the form opens";
  EXPECT_EQ(f.value("?Afbeelding"), "") << "no picture: an empty box";
  EXPECT_EQ(f.tooltip("?MRK:AFBEELDINGKies"), "Selecteer een afbeelding");
  f.type("?MRK:NAAM", "Acme");

  struct Choice {
    const char* what;
    rt::ui::DialogAnswer answer;
    std::string stored;
  };
  // The order of the choices matters, because `stored` is the field's value after each step. The
  // cancelled and the refused choice must leave "Merken/acme.png" from the first one, and the last
  // choice must replace it.
  const Choice choices[] = {
      {"inside the folder", {.chosen = true, .file = (images / "Merken" / "acme.png").string()}, "Merken/acme.png"},
      {"cancelled", {.chosen = false}, "Merken/acme.png"},
      {"outside the folder: refused", {.chosen = true, .file = "/srv/elders/logo.jpg"}, "Merken/acme.png"},
      {"back inside", {.chosen = true, .file = (images / "acme.jpg").string()}, "acme.jpg"},
  };
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.what);
    f.press("?MRK:AFBEELDINGKies");
    Screen dialog = run.screen();
    const rt::ui::DialogRequest asked = dialog.dialog();
    EXPECT_EQ(asked.title, "Selecteer een afbeelding");
    EXPECT_EQ(asked.folder, images.string());
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0].patterns, "*.jpg *.png");
    dialog.answer(c.answer);
    // The choice outside the folder raises a message that must be answered before the form can be
    // used again. The field is read after that, to show that the refusal changed nothing.
    if (c.answer.file == "/srv/elders/logo.jpg") {
      Screen box = run.screen();
      EXPECT_EQ(box.caption(), "Foutieve invoer");
      EXPECT_EQ(box.message().text, "Het bestand /srv/elders/logo.jpg staat niet in de map " + images.generic_string() +
                                        ". Kies een bestand in die map.");
      box.answer(MessageAnswer::Ok);
    }
    EXPECT_EQ(f.value("?MRK:AFBEELDING"), c.stored);
  }
  // The field holds the path relative to the image folder, while the picture box gets the full
  // path made from both.
  EXPECT_EQ(f.value("?Afbeelding"), (images / "acme.jpg").string());
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(brands(), std::vector<std::string>{"1|Acme|acme.jpg"});
  GLO::MAPAFBEELDING = "";
}

TEST_F(MerkTablesTest, ARenumberedBrandReachesThePortalWithItsFormerNumberWhichIsEmptiedAfterwards) {
  brand(3, "Acme");
  // Writes each call to the portal as one line while the values are still in place: the table, the
  // action, the number now in the buffer and the former number in SAVEMERK. Renumbering 3 to 7
  // gives "MRK 2 7 was 3".
  auto recorder = std::make_shared<PortalCalls>([](std::string_view table, std::uint8_t action) {
    return std::string(table) + " " + std::to_string(action) + " " + MRK.NUMMER.to_display() + " was " +
           std::to_string(B2B::SAVEMERK);
  });
  // The producers are global, so the former ones are kept here and put back at the end, together
  // with DIRECTSYNC.
  auto previous = ovbase::set_sync_producers(recorder);
  B2B::DIRECTSYNC = 1;
  // Changed by OK, then opened and cancelled: the saved number is 0 after either.
  for (const auto& [number, typed] : {std::pair{3, "7"}, std::pair{7, ""}}) {
    // start_on returns just the response, so this run is written out to bring back SAVEMERK too,
    // read inside the run after the form has closed.
    auto run = driver_->start("UpdateMerk", [number] {
      Relate::MERK->open();
      MRK.NUMMER = number;
      Access::MERK->fetch(MRK.NummerKey);
      GLOBALREQUEST = 2;
      UpdateMerk();
      Relate::MERK->close();
      return std::pair<int, std::int32_t>(GLOBALRESPONSE, B2B::SAVEMERK);
    });
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Merk wijzigen");
    // An empty text stands for the round that cancels. The second round fetches brand 7, so it
    // depends on the first one having stored the new number.
    if (*typed != 0) {
      f.type("?MRK:NUMMER", typed);
      f.press("?OK");
    } else {
      f.press("?Annuleren");
    }
    // OK answers 1 and cancel answers 2. The saved number must be 0 in both cases, or a later
    // change could carry a former number that is not its own.
    EXPECT_EQ(run.result(), (std::pair<int, std::int32_t>(*typed != 0 ? 1 : 2, 0)));
  }
  EXPECT_EQ(brands(), std::vector<std::string>{"7|Acme|"});
  // One line is expected for two rounds: the cancelled form sends nothing to the portal.
  EXPECT_EQ(recorder->calls(), std::vector<std::string>{"MRK 2 7 was 3"});
  B2B::DIRECTSYNC = 0;
  ovbase::set_sync_producers(previous);
}

TEST_F(MerkTablesTest, TheBrandListStartsInNumberOrderEveryTimeAndPrintsToPdfAndSheet) {
  // The brands are chosen so that three orders differ: 2, 1, 3 as stored, Acme, Zebra, Boxer by
  // number, and Acme, Boxer, Zebra by name.
  brand(2, "Zebra");
  brand(1, "Acme");
  brand(3, "Boxer");
  auto first = start("BrowseMerk", BrowseMerk, 0);
  Screen l = first.screen();
  EXPECT_EQ(l.caption(), "Merken");
  auto names = [](const Screen& s) {
    std::vector<std::string> out;
    for (const auto& r : s.rows("?Browse")) out.push_back(r[1]);
    return out;
  };
  EXPECT_EQ(names(l), (std::vector<std::string>{"Acme", "Zebra", "Boxer"}));
  l.header_click("?Browse", 1);
  EXPECT_EQ(names(l), (std::vector<std::string>{"Acme", "Boxer", "Zebra"}));
  l.close();
  first.result();
  // Opened a second time in the same test, the list must be back in number order although the
  // first one was closed while sorted by name.
  auto second = start("BrowseMerk", BrowseMerk, 0);
  Screen again = second.screen();
  EXPECT_EQ(names(again), (std::vector<std::string>{"Acme", "Zebra", "Boxer"})) << "the header sort is not kept";
  again.close();
  second.result();

  // These stand in for the printing devices and the program that opens documents, so the test can
  // look at the PDF and the sheet that would have gone out. Both setters return the former object,
  // which is put back below.
  auto devices = std::make_shared<KeptDevices>();
  auto opener = std::make_shared<KeptFiles>();
  auto previous_devices = report::set_devices(devices);
  auto previous_opener = rt::office::set_document_opener(opener);
  auto printed = start("PresetMerk", PresetMerk, 0);
  Screen options = printed.screen();
  EXPECT_EQ(options.caption(), "Afdrukken merken");
  options.press("?OK");
  // The preview is waited for by its caption, not taken from the run that started it.
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Merken");
  const auto pages = report::preview_pages(preview.ref().id());
  ASSERT_TRUE(pages);
  std::vector<std::string> body;
  // Texts above the column headings are skipped: collecting starts at "Nummer" and goes on from
  // there.
  for (const std::string& t : report::fixture::reading_order(*pages->page(0)))
    if (t == "Nummer" || !body.empty()) body.push_back(strip(t));
  // Two headings and three brands of two texts make 8, and what follows on the page is cut off.
  // The min keeps a shorter page from being filled up with empty strings.
  body.resize(std::min<std::size_t>(body.size(), 8));
  EXPECT_EQ(body, (std::vector<std::string>{"Nummer", "Naam", "1", "Acme", "2", "Zebra", "3", "Boxer"}));
  // The file name is laid ready before the button is pressed, because the device answers with it
  // during the press.
  devices->chosen = folder_ / "merken.pdf";
  preview.press("?Pdf");
  ASSERT_EQ(devices->pdfs.size(), 1u);
  EXPECT_EQ(devices->pdfs[0].title, "Merken");
  preview.press("?Sluiten");
  printed.result();

  // Called with "E", the report skips the options window and makes a sheet, which the kept opener
  // receives.
  auto exported = driver_->start("ReportMerk", [] {
    ReportMerk("E");
    return 0;
  });
  exported.result();
  ASSERT_EQ(opener->opened().size(), 1u);
  const auto sheet = rt::office::testing::read_xlsx(opener->opened()[0]).at(0);
  std::vector<std::string> cells;
  for (int row = 1; row <= 4; ++row)
    for (const char* column : {"A", "B"}) cells.push_back(sheet.cell(column + std::to_string(row))->value);
  // The sheet heads the number with "Nr.", where the printed page has "Nummer". The rows are in
  // the same order on both.
  EXPECT_EQ(cells, (std::vector<std::string>{"Nr.", "Naam", "1", "Acme", "2", "Zebra", "3", "Boxer"}));
  report::set_devices(previous_devices);
  rt::office::set_document_opener(previous_opener);
}

TEST_F(MerkTablesTest, AnimalKindsListInFileOrderWithTheirKindAndRefuseCodesOutsideOneTo99) {
  // Code 5 is stored before code 2, so a list in the order of storing differs from one in code
  // order. The list shows 5 first, while kinds() below reads by code and gives 2 first.
  kind(5, "Melkkoeien", 0);
  kind(2, "Schapen", 1);
  auto list = start("BrowseStaldier", BrowseStaldier, 0);
  Screen l = list.screen();
  EXPECT_EQ(l.caption(), "Diersoorten");
  std::vector<std::vector<std::string>> rows;
  for (const auto& r : l.rows("?Browse")) rows.push_back({strip(r[0]), r[1], r[2]});
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"5", "Melkkoeien", "Stal"}, {"2", "Schapen", "Graas"}}));

  l.press("?Toevoegen");
  Screen f = list.screen();
  EXPECT_EQ(f.caption(), "Een nieuw diersoort aanmaken");
  EXPECT_EQ(f.value("?STL:GRAAS"), "0");
  struct Code {
    const char* typed;
    bool taken;
  };
  // The values sit on both sides of each limit: 0 and 100 are refused, 1 and 99 are taken. 99
  // comes last, so it is the code that OK stores.
  for (const Code c : {Code{"0", false}, Code{"100", false}, Code{"1", true}, Code{"99", true}}) {
    SCOPED_TRACE(c.typed);
    f.type("?STL:CODE", c.typed);
    if (!c.taken) {
      EXPECT_EQ(f.focus(), "?STL:CODE") << "refused quietly";
    }
    // The current screen must still be the form itself. A message box would be another window and
    // give another reference.
    EXPECT_EQ(list.screen().ref(), f.ref()) << "no message";
  }
  f.type("?STL:SOORT", "Pony's");
  // The form offers a text, and the row stores the flag 1 for it, as the last entry of kinds()
  // shows.
  f.choose("?STL:GRAAS", "Graasdier");
  f.press("?OK");
  EXPECT_EQ(kinds(), (std::vector<std::string>{"2|Schapen|1", "5|Melkkoeien|0", "99|Pony's|1"}));
  l.close();
  list.result();
}

TEST_F(MerkTablesTest, TheAnimalKindsPrintWithoutTheirGrazingFlagUnderTwoTitles) {
  kind(5, "Melkkoeien", 0);
  kind(2, "Schapen", 1);
  auto devices = std::make_shared<KeptDevices>();
  auto opener = std::make_shared<KeptFiles>();
  auto previous_devices = report::set_devices(devices);
  auto previous_opener = rt::office::set_document_opener(opener);
  auto printed = start("PresetStaldier", PresetStaldier, 0);
  Screen options = printed.screen();
  // The options window speaks of "diersoorten", while the preview and the PDF carry
  // "Staldiersoorten". Both names are checked on purpose, here and below.
  EXPECT_EQ(options.caption(), "Afdrukken diersoorten");
  options.press("?OK");
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Staldiersoorten");
  const auto pages = report::preview_pages(preview.ref().id());
  ASSERT_TRUE(pages);
  std::vector<std::string> body;
  for (const std::string& t : report::fixture::reading_order(*pages->page(0)))
    if (t == "Code" || !body.empty()) body.push_back(strip(t));
  // Six texts are two headings and two kinds of two texts each. A printed grazing flag would push
  // itself in between and break the comparison.
  body.resize(std::min<std::size_t>(body.size(), 6));
  EXPECT_EQ(body, (std::vector<std::string>{"Code", "Soort", "2", "Schapen", "5", "Melkkoeien"}));
  devices->chosen = folder_ / "diersoorten.pdf";
  preview.press("?Pdf");
  ASSERT_EQ(devices->pdfs.size(), 1u);
  EXPECT_EQ(devices->pdfs[0].title, "Staldiersoorten");
  preview.press("?Sluiten");
  printed.result();

  driver_->start("ReportStaldier", [] {
    ReportStaldier("E");
    return 0;
  }).result();
  ASSERT_EQ(opener->opened().size(), 1u);
  const auto sheet = rt::office::testing::read_xlsx(opener->opened()[0]).at(0);
  std::vector<std::string> cells;
  for (int row = 1; row <= 3; ++row)
    for (const char* column : {"A", "B", "C"}) {
      // A cell that was not written comes back as null and is noted as "-". Column C is read along
      // to show that it stays empty in the heading and in both rows.
      const auto* cell = sheet.cell(column + std::to_string(row));
      cells.push_back(cell != nullptr ? cell->value : "-");
    }
  EXPECT_EQ(cells, (std::vector<std::string>{"Code", "Soort", "-", "2", "Schapen", "-", "5", "Melkkoeien", "-"}));
  report::set_devices(previous_devices);
  rt::office::set_document_opener(previous_opener);
}

TEST_F(MerkTablesTest, AnAnimalKindThatInvoiceLinesCarryIsNotDeleted) {
  kind(5, "Melkkoeien", 0);
  kind(6, "Vleesvarkens", 0);
  ASSERT_EQ(Access::REGEL->open(), rt::Severity::Benign);
  // The invoice line is written straight into the table store with nothing but the kind filled in,
  // which is enough to make kind 5 a kind in use.
  REG.clear();
  REG.STALDIER = 5;
  rt::data::RowId id = 0;
  ASSERT_EQ(Access::REGEL->table_store()->insert(REG, id), rt::data::Status::Ok);
  Access::REGEL->close();

  // Both kinds go through the same delete, request 3, with the question answered Yes. Kind 5 meets
  // the integrity message and gives 2, while the unused kind 6 gives 1 and is gone afterwards.
  for (const int code : {5, 6}) {
    auto run = start_on("UpdateStaldier", [] { return Relate::STALDIER; }, UpdateStaldier, 3, [code] {
      STL.CODE = code;
      Access::STALDIER->fetch(STL.CodeKey);
    });
    run.screen().answer(MessageAnswer::Yes);
    if (code == 5) {
      Screen box = run.screen();
      EXPECT_EQ(box.caption(), "Referentiële integriteitfout");
      box.answer(MessageAnswer::Ok);
    }
    EXPECT_EQ(run.result(), code == 5 ? 2 : 1);
  }
  EXPECT_EQ(kinds(), std::vector<std::string>{"5|Melkkoeien|0"});
}

TEST_F(MerkTablesTest, FeedKindsHaveNoPrintingAndKeepTheirTypedCode) {
  auto list = start("BrowseVoersoort", BrowseVoersoort, 0);
  Screen l = list.screen();
  EXPECT_EQ(l.caption(), "Voersoorten");
  EXPECT_TRUE(l.hidden("?Afdrukken"));
  l.press("?Toevoegen");
  Screen f = list.screen();
  EXPECT_EQ(f.caption(), "Een nieuw voersoort aanmaken");
  // The value is compared without strip, so the padding to three places counts as well.
  EXPECT_EQ(f.value("?VRS:CODE"), "  0") << "0 is shown";
  f.type("?VRS:CODE", "120");
  f.type("?VRS:OMSCHRIJIVNG", "Biggenkorrel");
  f.press("?OK");
  EXPECT_EQ(l.rows("?Browse"), (std::vector<std::vector<std::string>>{{"120", "Biggenkorrel"}}));
  l.close();
  list.result();
}

TEST_F(MerkTablesTest, TheAdrDropListsStoreTheirValuesAndShowTheirTextsAgain) {
  struct Case {
    const char* categorie;
    const char* maximum;
    const char* stored;  // category|maximum
  };
  // Each row pairs the texts chosen in the two lists with the numbers stored for them.
  // "Uitzondering" becomes 255, "Vrijstelling" 0 and "Geen vrijstelling" -1, while the other texts
  // are stored as the number they show.
  const Case cases[] = {
      {"0", "Geen vrijstelling", "0|-1"}, {"1", "20", "1|20"},   {"2", "50", "2|50"},
      {"3", "333", "3|333"},              {"4", "1000", "4|1000"}, {"Uitzondering", "Vrijstelling", "255|0"},
  };
  int code = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.categorie);
    // Follows the numbering of the form: each round stores one code, so the next form must propose
    // one more.
    ++code;
    auto run = start_on("UpdateAdrCode", [] { return Relate::ADRCODE; }, UpdateAdrCode, 1);
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), "Een nieuwe ADR-code toevoegen");
    EXPECT_EQ(strip(f.value("?ADR:CODE")), std::to_string(code)) << "numbered when the form opens";
    EXPECT_EQ(f.value("?ADR:CATEGORIE"), "0");
    EXPECT_EQ(f.value("?ADR:MAXIMUM"), "0") << "a new code starts exempt";
    f.type("?ADR:OMSCHRIJVING", "Klasse " + std::string(c.categorie));
    f.choose("?ADR:CATEGORIE", c.categorie);
    f.choose("?ADR:MAXIMUM", c.maximum);
    f.press("?OK");
    EXPECT_EQ(run.result(), 1);
    // The code just stored is the highest, so it is the last in code order. The first round gives
    // "1|Klasse 0|0|-1".
    EXPECT_EQ(adr_codes().back(), std::to_string(code) + "|Klasse " + c.categorie + "|" + c.stored);

    // The stored row is opened again with request 6, for viewing, to check the way back from
    // number to text.
    auto again = start_on("UpdateAdrCode", [] { return Relate::ADRCODE; }, UpdateAdrCode, 6, [code] {
      ADR.CODE = code;
      Access::ADRCODE->fetch(ADR.CodeKey);
    });
    Screen v = again.screen();
    EXPECT_EQ(v.caption(), "ADR-Code raadplegen");
    // The control holds the stored value, so its text is found by looking that value up among the
    // choices. "?" comes back when no choice has it, which makes the comparison fail with a clear
    // sign.
    const auto shown = [&v](const char* name) {
      const rt::ui::Control c = v.control(name);
      for (const auto& choice : c.choices)
        if (choice.value == c.value) return choice.text;
      return std::string("?");
    };
    EXPECT_EQ(shown("?ADR:CATEGORIE"), c.categorie);
    EXPECT_EQ(shown("?ADR:MAXIMUM"), c.maximum);
    EXPECT_FALSE(v.enabled("?ADR:CATEGORIE"));
    EXPECT_FALSE(v.enabled("?ADR:MAXIMUM"));
    v.press("?OK");
    // A view ends with 2 even when it is closed with OK, since nothing was stored.
    EXPECT_EQ(again.result(), 2);
  }
}

TEST_F(MerkTablesTest, AnAdrCodeOutsideOneTo9999IsRefusedQuietly) {
  auto run = start_on("UpdateAdrCode", [] { return Relate::ADRCODE; }, UpdateAdrCode, 1);
  Screen f = run.screen();
  for (const char* refused : {"0", "-5"}) {
    SCOPED_TRACE(refused);
    f.type("?ADR:CODE", refused);
    EXPECT_EQ(f.focus(), "?ADR:CODE");
    EXPECT_EQ(run.screen().ref(), f.ref()) << "no message";
  }
  // Leaving the field does not get round the check: OK tests the code again, keeps the form open
  // and puts the focus back on the code.
  f.focus("?ADR:OMSCHRIJVING");
  f.press("?OK");
  EXPECT_TRUE(f.open());
  EXPECT_EQ(f.focus(), "?ADR:CODE");
  f.type("?ADR:CODE", "9999");
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  // The highest code is accepted, and a description is not required: the text between the first
  // two bars is empty.
  EXPECT_EQ(adr_codes(), std::vector<std::string>{"9999||0|0"});
}

// Fills the buffer with a code whose info is exactly 400 characters long. It serves as the filler
// for insert and is called once more to put the same text in the buffer for comparing.
void long_info_code() {
  ADR.CODE = 1;
  ADR.OMSCHRIJVING = "Diesel";
  std::string info;
  for (int i = 0; info.size() < 400; ++i) info += "Regel " + std::to_string(i) + ". ";
  ADR.INFO.set_text(info.substr(0, 399) + ".");
}

TEST_F(MerkTablesTest, TheAdrListShowsTheStartOfTheInfoAndTheSheetAllOfIt) {
  insert(Access::ADRCODE, long_info_code);
  long_info_code();
  const std::string info(ADR.INFO.get_text());
  ASSERT_EQ(info.size(), 400u);

  auto list = start("BrowseAdrCode", BrowseAdrCode, 0);
  Screen l = list.screen();
  EXPECT_EQ(l.caption(), "ADR-codes");
  EXPECT_FALSE(l.snapshot()->resizable) << "a window of fixed size";
  // The list cuts the info at 255 characters, well short of the 400 stored.
  EXPECT_EQ(l.rows("?Browse")[0][2], info.substr(0, 255));
  l.close();
  list.result();

  // Printed, the info is a block of lines under its title.
  auto devices = std::make_shared<KeptDevices>();
  auto previous_devices = report::set_devices(devices);
  auto printed = driver_->start("ReportAdrCode", [] {
    ReportAdrCode("P");
    return 0;
  });
  Screen preview = driver_->wait_for("Afdrukvoorbeeld ADR-codes");
  const auto pages = report::preview_pages(preview.ref().id());
  ASSERT_TRUE(pages);
  const std::vector<std::string> texts = report::fixture::reading_order(*pages->page(0));
  std::string joined;
  int lines = 0;
  for (const std::string& t : texts) {
    // The printed lines are joined with one blank, which stands for the blank at which the text
    // was broken. The whole info must then be found again in one piece.
    joined += t + " ";
    if (t.find("Regel") != std::string::npos) ++lines;
  }
  // More than two pieces containing "Regel" show that the info was broken over several lines and
  // not printed as one.
  EXPECT_GT(lines, 2);
  EXPECT_NE(joined.find(info), std::string::npos) << joined;
  preview.press("?Sluiten");
  printed.result();
  report::set_devices(previous_devices);

  auto opener = std::make_shared<KeptFiles>();
  auto previous = rt::office::set_document_opener(opener);
  driver_->start("ReportAdrCode", [] {
    ReportAdrCode("E");
    return 0;
  }).result();
  ASSERT_EQ(opener->opened().size(), 1u);
  const auto sheet = rt::office::testing::read_xlsx(opener->opened()[0]).at(0);
  EXPECT_EQ(sheet.cell("A1")->value, "Code");
  EXPECT_EQ(sheet.cell("B1")->value, "Omschrijving");
  // Row 2 is the first row under the headings, and its info must be complete, unlike in the list.
  EXPECT_EQ(sheet.cell("C2")->value, info);
  rt::office::set_document_opener(previous);
}

TEST_F(MerkTablesTest, OnTheDataServerTheFormsStoreAndTheRefusalsHoldAsOnTheEmbeddedStore) {
  // Without a data server the test ends here and counts as passed, with nothing checked.
  if (!use_data_server()) return;
  kind(5, "Melkkoeien", 0);
  ASSERT_EQ(Access::REGEL->open(), rt::Severity::Benign);
  REG.clear();
  REG.STALDIER = 5;
  rt::data::RowId id = 0;
  ASSERT_EQ(Access::REGEL->table_store()->insert(REG, id), rt::data::Status::Ok);
  Access::REGEL->close();
  auto refused = start_on("UpdateStaldier", [] { return Relate::STALDIER; }, UpdateStaldier, 3, [] {
    STL.CODE = 5;
    Access::STALDIER->fetch(STL.CodeKey);
  });
  // Two windows follow each other: first the question whether to delete, then the refusal.
  refused.screen().answer(MessageAnswer::Yes);
  refused.screen().answer(MessageAnswer::Ok);
  EXPECT_EQ(refused.result(), 2);
  EXPECT_EQ(kinds(), std::vector<std::string>{"5|Melkkoeien|0"});

  auto run = start_on("UpdateAdrCode", [] { return Relate::ADRCODE; }, UpdateAdrCode, 1);
  Screen f = run.screen();
  f.type("?ADR:OMSCHRIJVING", "Diesel");
  f.choose("?ADR:CATEGORIE", "Uitzondering");
  f.choose("?ADR:MAXIMUM", "Geen vrijstelling");
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  // No code was typed, so the 1 is the number the form proposed. The pair 255 and -1 also shows
  // that the two lists can be combined freely, as the earlier cases pair them otherwise.
  EXPECT_EQ(adr_codes(), std::vector<std::string>{"1|Diesel|255|-1"});
}

}  // namespace
}  // namespace ovcodes::testing
