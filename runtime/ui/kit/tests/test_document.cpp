// A document of the kit's own: a header with a status and a 21-column line grid whose columns,
// titles and colours follow the status, entered by keyboard, with a totals panel; lines
// buffered until the header and they are stored together, or not at all.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/table.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/kit/document.h"
#include "tests/temp_folder.h"

namespace rt::ui {
namespace {

using testing::Screen;

struct DOCKOP : Table<DOCKOP> {
  static TableInfo info() {
    TableInfo i;
    i.label = "DOCKOP";
    i.prefix = "DKP";
    i.display_name = "Documenten";
    i.file_name = [] { return std::string("\\001\\DOK001"); };
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Str<1> STATUS{this, "STATUS"};  // O offerte, L levering
  Str<20> KLANT{this, "KLANT"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY | key::AUTO};
};

struct DOCREG : Table<DOCREG> {
  static TableInfo info() {
    TableInfo i;
    i.label = "DOCREG";
    i.prefix = "DRG";
    i.display_name = "Documentregels";
    i.file_name = [] { return std::string("\\001\\DOK002"); };
    ValidationRule aantal;
    aantal.field = "AANTAL";
    aantal.kind = RuleKind::Range;
    aantal.low = Decimal(0);
    aantal.high = Decimal(999);
    aantal.field_text = "Aantal";
    i.rules = {aantal};
    return i;
  }
  Long DOC{this, "DOC"};
  Short VOLG{this, "VOLG"};
  Str<10> ARTIKEL{this, "ARTIKEL"};
  Str<30> OMSCHR{this, "OMSCHR"};
  Long AANTAL{this, "AANTAL"};
  Long GELEVERD{this, "GELEVERD"};
  Dec<9, 2> PRIJS{this, "PRIJS"};
  Key VolgKey{this, "VolgKey", {DOC, VOLG}, key::PRIMARY};
  // An article once per document: what makes a line's write fail in the tests.
  Key ArtikelKey{this, "ArtikelKey", {DOC, ARTIKEL}, key::NOCASE};
};

struct Tables {
  DOCKOP DKP;
  DOCREG DRG;
  FileManager dkp{DKP}, drg{DRG};
  RelationManager dkp_r{dkp}, drg_r{drg};
};

constexpr Colour red = 0x0000FF;
constexpr Colour pink = 0xC0C0FF;

// The 21 columns an order line shows, most of them computed from the few fields of the table.
std::vector<GridColumn> columns(Tables& t) {
  DOCREG& r = t.DRG;
  auto open = [&r] { return r.AANTAL.get_int() - r.GELEVERD.get_int(); };
  auto amount = [&r] { return r.PRIJS.value() * Decimal(r.AANTAL.get_int()); };
  auto text = [](auto f) { return [f] { return f().to_string(); }; };
  auto number = [](auto f) { return [f] { return std::to_string(f()); }; };
  return {
      {.name = "Volg", .title = "Nr", .field = &r.VOLG, .width = 16},
      {.name = "Artikel", .title = "Artikel", .field = &r.ARTIKEL, .width = 40, .editable = true},
      {.name = "Omschrijving", .title = "Omschrijving", .field = &r.OMSCHR,
       .second_line = [&r] { return "Artikel " + std::string(r.ARTIKEL.get_text()); }, .width = 90, .editable = true},
      {.name = "Aantal", .title = "Aantal", .field = &r.AANTAL, .width = 30, .align = Align::Right, .editable = true},
      {.name = "Prijs", .title = "Prijs", .field = &r.PRIJS, .width = 40, .picture = "@n10.2", .align = Align::Right, .editable = true},
      {.name = "Bedrag", .title = "Bedrag", .value = text(amount), .width = 44, .align = Align::Right},
      {.name = "Geleverd", .title = "Geleverd", .field = &r.GELEVERD, .width = 30, .align = Align::Right},
      {.name = "Open", .title = "Open", .value = number(open), .width = 30, .align = Align::Right,
       .colours = [open] { return open() > 0 ? Colours{.background = pink} : Colours{}; }},
      {.name = "Eenheid", .title = "Eenheid", .value = [] { return std::string("st"); }, .width = 24},
      {.name = "Btw", .title = "Btw", .value = [] { return std::string("H"); }, .width = 16},
      {.name = "Korting", .title = "Korting", .value = [] { return std::string("0"); }, .width = 24},
      {.name = "Netto", .title = "Netto", .value = text(amount), .width = 44},
      {.name = "Magazijn", .title = "Magazijn", .value = [] { return std::string("1"); }, .width = 24},
      {.name = "Locatie", .title = "Locatie", .value = [] { return std::string(); }, .width = 30},
      {.name = "Partij", .title = "Partij", .value = [] { return std::string(); }, .width = 30},
      {.name = "Gewicht", .title = "Gewicht", .value = [] { return std::string("0"); }, .width = 30},
      {.name = "Volume", .title = "Volume", .value = [] { return std::string("0"); }, .width = 30},
      {.name = "Leverdatum", .title = "Leverdatum", .value = [] { return std::string(); }, .width = 40},
      {.name = "Kostprijs", .title = "Kostprijs", .value = [] { return std::string("0"); }, .width = 40},
      {.name = "Marge", .title = "Marge", .value = text(amount), .width = 40},
      {.name = "Opmerking", .title = "Opmerking", .value = [] { return std::string(); }, .width = 60},
  };
}

// What the test's document keeps besides its tables: the totals panel's figures.
struct Totals {
  Decimal amount;
  int lines = 0;
};

DocumentDecl document(Tables& t, Totals& totals) {
  DocumentDecl d;
  d.header.procedure = "UpdateDocument";
  d.header.access = &t.dkp;
  d.header.relate = &t.dkp_r;
  d.header.captions = {"Document raadplegen", "Document toevoegen", "Document wijzigen"};
  d.header.tabs = {{.text = "Algemeen",
                    .fields = {{.prompt = "Klant:", .field = &t.DKP.KLANT}, {.prompt = "Status:", .field = &t.DKP.STATUS}}},
                   {.text = "Regels"}};
  d.grid = {.tab = "Regels", .lines = &t.drg, .relate = &t.drg_r, .key = &t.DRG.VolgKey,
            .header_fields = {&t.DKP.NUMMER}, .columns = columns(t),
            .looks = {{.mode = "O", .column = "Geleverd", .shown = false},
                      {.mode = "O", .column = "Open", .shown = false},
                      {.mode = "L", .column = "Prijs", .title = "Verkoopprijs", .width = 50}},
            .mode = [&t] { return std::string(t.DKP.STATUS.get_text()); },
            .row_colours = [&t] {
              return t.DKP.STATUS.get_text() == "L" && t.DRG.GELEVERD.get_int() < t.DRG.AANTAL.get_int()
                         ? Colours{.text = red} : Colours{};
            },
            .prime = [&t] { t.DRG.OMSCHR = "Nieuw"; }};
  d.totals = {{.name = "?Totaal", .prompt = "Totaal:", .value = bind(totals.amount), .picture = "@n12.2"},
              {.name = "?AantalRegels", .prompt = "Regels:", .value = bind(totals.lines), .picture = "@n3"}};
  d.refill = [&t, &totals](const DocumentLines& lines) {
    totals = {};
    lines.for_each([&] {
      totals.amount += t.DRG.PRIJS.value() * Decimal(t.DRG.AANTAL.get_int());
      ++totals.lines;
    });
  };
  return d;
}

// What the store holds: "number|status|klant" per document, then "number|volg|artikel|aantal"
// per line.
std::vector<std::string> stored() {
  Tables t;
  const OpenGuard open({t.dkp, t.drg});
  std::vector<std::string> out;
  t.dkp.set(&t.DKP.NummerKey);
  while (t.dkp.try_next() == data::Status::Ok)
    out.push_back(std::to_string(t.DKP.NUMMER.get_int()) + "|" + std::string(t.DKP.STATUS.get_text()) + "|" +
                  std::string(t.DKP.KLANT.get_text()));
  t.drg.set(&t.DRG.VolgKey);
  while (t.drg.try_next() == data::Status::Ok)
    out.push_back(std::to_string(t.DRG.DOC.get_int()) + "|" + std::to_string(t.DRG.VOLG.get_int()) + "|" +
                  std::string(t.DRG.ARTIKEL.get_text()) + "|" + std::to_string(t.DRG.AANTAL.get_int()));
  return out;
}

class DocumentTest : public ::testing::Test {
protected:
  void SetUp() override {
    static std::once_flag once;
    std::call_once(once, [] {
      Dictionary::instance().add(DOCKOP::definition());
      Dictionary::instance().add(DOCREG::definition());
    });
    folder_ = ovtest::make_temp_folder("ovrim-document");
    data::set_store(Storage::Server, std::make_shared<data::SqliteStore>(folder_));
    driver_ = std::make_unique<testing::Driver>();
    // Document 1, a quotation of two lines, one of them partly delivered.
    Tables t;
    const OpenGuard open({t.dkp, t.drg});
    t.DKP.NUMMER = 1;
    t.DKP.STATUS = "O";
    t.DKP.KLANT = "Jansen";
    ASSERT_EQ(t.dkp.insert(), Severity::Benign);
    for (auto [volg, artikel, aantal, geleverd] : {std::tuple{1, "APPEL", 10, 10}, {2, "PEER", 4, 1}}) {
      t.DRG.DOC = 1;
      t.DRG.VOLG = volg;
      t.DRG.ARTIKEL = artikel;
      t.DRG.OMSCHR = artikel;
      t.DRG.AANTAL = aantal;
      t.DRG.GELEVERD = geleverd;
      t.DRG.PRIJS = Decimal::parse("2.50").value();
      ASSERT_EQ(t.drg.insert(), Severity::Benign);
    }
  }
  void TearDown() override {
    driver_.reset();
    data::set_store(Storage::Server, nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // The document form on document 1 (or a new one), its answer.
  testing::Run<Response> run(Request request) {
    return driver_->start("UpdateDocument", [request] {
      Tables t;
      Totals totals;
      const OpenGuard open(t.dkp);
      if (request != Request::Insert) {
        t.DKP.NUMMER = 1;
        EXPECT_EQ(t.dkp.try_fetch(t.DKP.NummerKey), data::Status::Ok);
      }
      const DocumentDecl d = document(t, totals);
      return run_document(d, Call{.request = request});
    });
  }

  std::filesystem::path folder_;
  std::unique_ptr<testing::Driver> driver_;
};

// A figure as a picture shows it, without the spaces that align it.
std::string trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> headers(const ListData& l) {
  std::vector<std::string> out;
  for (const ListColumn& c : l.columns)
    if (c.width > 0) out.push_back(c.header);
  return out;
}

std::string column_text(const ListData& l, int row, const char* header) {
  for (std::size_t c = 0; c < l.columns.size(); ++c)
    if (l.columns[c].header == header) return trimmed(l.rows.at(static_cast<std::size_t>(row)).cells.at(c).text);
  return "<" + std::string(header) + " not shown>";
}

TEST_F(DocumentTest, TheGridFollowsTheStatusWithItsColoursAndTotals) {
  auto r = run(Request::Change);
  Screen f = r.screen();
  ListData grid = f.list("?Regels");
  ASSERT_EQ(grid.columns.size(), 21u);
  ASSERT_EQ(grid.rows.size(), 2u);
  EXPECT_EQ(grid.rows[1].cells[2].text, "PEER");
  EXPECT_EQ(grid.rows[1].cells[2].second_line, "Artikel PEER");
  EXPECT_EQ(trimmed(f.text("?AantalRegels")), "2");
  const std::string total = f.text("?Totaal");
  EXPECT_NE(total.find("35"), std::string::npos) << total;

  struct Case {
    const char* status;
    std::vector<const char*> hidden;  // not among the columns shown
    const char* price_title;
    Colour peer_text;                 // the row still to deliver, in red once it is a delivery
    Colour peer_open_background;      // the open column's own colour (when shown)
  };
  const Case cases[] = {
      {"O", {"Geleverd", "Open"}, "Prijs", no_colour, pink},
      {"L", {}, "Verkoopprijs", red, pink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    f.type("?DKP:STATUS", c.status);
    grid = f.list("?Regels");
    const std::vector<std::string> shown = headers(grid);
    EXPECT_EQ(shown.size(), 21u - c.hidden.size());
    for (const char* h : c.hidden) EXPECT_EQ(std::count(shown.begin(), shown.end(), h), 0) << h;
    EXPECT_EQ(grid.columns[4].header, c.price_title);
    EXPECT_EQ(grid.rows[1].cells[0].colours.text, c.peer_text);
    EXPECT_EQ(grid.rows[0].cells[0].colours.text, no_colour) << "delivered in full";
    EXPECT_EQ(grid.rows[1].cells[7].colours.background, c.peer_open_background);
    EXPECT_EQ(grid.rows[0].cells[7].colours.background, no_colour);
  }
  f.press("?Annuleren");
  if (Screen ask = r.screen(); ask.kind() == WindowKind::Message) ask.answer(MessageAnswer::Yes);
  EXPECT_EQ(r.result(), Response::Cancelled);
}

TEST_F(DocumentTest, LinesAreAddedRenumberedAndRemovedByKeyboardAndStoredWithTheHeader) {
  auto r = run(Request::Change);
  Screen f = r.screen();
  // Ins after the first line: a new line numbered after the highest, its first cell open.
  f.select_row("?Regels", 0);
  f.key("?Regels", plain(KeyCode::Insert));
  ListData grid = f.list("?Regels");
  ASSERT_EQ(grid.rows.size(), 3u);
  EXPECT_EQ(column_text(grid, 1, "Nr"), "3");
  EXPECT_EQ(column_text(grid, 1, "Omschrijving"), "Nieuw");
  EXPECT_EQ(grid.selected, 1);
  EXPECT_EQ(grid.edit_column, 1);
  // Enter leaves each cell for the next editable one; a refused value keeps its cell open.
  f.edit_cell("?Regels", 1, 1, "KIWI");
  EXPECT_EQ(f.list("?Regels").edit_column, 2);
  f.edit_cell("?Regels", 1, 2, "Kiwi groen");
  f.edit_cell("?Regels", 1, 3, "5000");
  EXPECT_EQ(f.list("?Regels").edit_column, 3);
  EXPECT_FALSE(f.text("?Melding").empty());
  f.edit_cell("?Regels", 1, 3, "6");
  EXPECT_EQ(f.list("?Regels").edit_column, 4);
  f.edit_cell("?Regels", 1, 4, "1,00");
  EXPECT_EQ(trimmed(f.text("?AantalRegels")), "3");
  EXPECT_NE(f.text("?Totaal").find("41"), std::string::npos) << f.text("?Totaal");
  // Shift+Ins numbers them as they stand; Del asks, and "Nee" keeps the line.
  f.key("?Regels", shift(KeyCode::Insert));
  grid = f.list("?Regels");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(column_text(grid, i, "Nr"), std::to_string(i + 1));
  EXPECT_EQ(column_text(grid, 1, "Artikel"), "KIWI");
  f.select_row("?Regels", 0);
  f.key("?Regels", plain(KeyCode::Delete));
  r.screen().answer(MessageAnswer::No);
  EXPECT_EQ(f.list("?Regels").rows.size(), 3u);
  f.key("?Regels", plain(KeyCode::Delete));
  r.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(f.list("?Regels").rows.size(), 2u);
  EXPECT_EQ(trimmed(f.text("?AantalRegels")), "2");
  f.press("?OK");
  EXPECT_EQ(r.result(), Response::Completed);
  EXPECT_EQ(stored(), (std::vector<std::string>{"1|O|Jansen", "1|2|KIWI|6", "1|3|PEER|4"}));
}

// A new document: its lines wait in the grid, so that a cancel, or a line that the store
// refuses, leaves neither the header nor a line behind.
TEST_F(DocumentTest, ANewDocumentIsStoredWholeOrNotAtAll) {
  struct Case {
    const char* what;
    std::vector<const char*> articles;
    bool ok;  // "OK" (else "Annuleren")
    std::vector<std::string> after;  // what is stored afterwards; empty: the new document as well
  };
  const std::vector<std::string> seeded = stored();
  const Case cases[] = {
      {"cancelled", {"APPEL"}, false, seeded},
      {"a line refused", {"APPEL", "APPEL"}, true, seeded},
      {"stored", {"APPEL", "PEER"}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = run(Request::Insert);
    Screen f = r.screen();
    f.type("?DKP:KLANT", "Pietersen");
    f.type("?DKP:STATUS", "O");
    for (std::size_t i = 0; i < c.articles.size(); ++i) {
      f.key("?Regels", plain(KeyCode::Insert));
      f.edit_cell("?Regels", static_cast<int>(i), 1, c.articles[i]);
      f.edit_cell("?Regels", static_cast<int>(i), 3, "2");
    }
    f.press(c.ok ? "?OK" : "?Annuleren");
    if (c.after.empty()) {
      EXPECT_EQ(r.result(), Response::Completed);
      EXPECT_EQ(stored(), (std::vector<std::string>{seeded[0], "2|O|Pietersen", seeded[1], seeded[2], "2|1|APPEL|2",
                                                    "2|2|PEER|2"}));
      continue;
    }
    Screen box = r.screen();
    ASSERT_EQ(box.kind(), WindowKind::Message);
    if (c.ok) {
      // The duplicate is told; the form stays with the user's lines and nothing is stored.
      box.answer(MessageAnswer::Ok);
      Screen still = r.screen();
      EXPECT_EQ(still.list("?Regels").rows.size(), 2u);
      EXPECT_EQ(stored(), c.after);
      still.press("?Annuleren");
      box = r.screen();
    }
    box.answer(MessageAnswer::Yes);
    EXPECT_EQ(r.result(), Response::Cancelled);
    EXPECT_EQ(stored(), c.after);
  }
}

}  // namespace
}  // namespace rt::ui
