// A document of the kit's own: a header with a status and a 21-column line grid whose columns,
// titles and colours follow the status, entered by keyboard, with a totals panel; lines
// buffered until the header and they are stored together, or not at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/kit/registry.h"
#include "runtime/ui/kit/tests/document_fixture.h"
#include "tests/temp_folder.h"

namespace rt::ui {
namespace {

using testing::Screen;
using namespace document_testing;

class DocumentTest : public ::testing::Test {
protected:
  void SetUp() override {
    register_document_tables();
    folder_ = ovtest::make_temp_folder("ovrim-document");
    data::set_store(Storage::Server, std::make_shared<data::SqliteStore>(folder_));
    driver_ = std::make_unique<testing::Driver>();
    seed_document();
  }
  void TearDown() override {
    driver_.reset();
    data::set_store(Storage::Server, nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // The document form on document 1 (or a new one), its answer.
  testing::Run<Response> run(Request request) {
    return driver_->start("UpdateDocument", [request] { return UpdateDocument(request); });
  }

  std::filesystem::path folder_;
  std::unique_ptr<testing::Driver> driver_;
};

std::vector<std::string> headers(const ListData& l) {
  std::vector<std::string> out;
  for (const ListColumn& c : l.columns)
    if (c.width > 0) out.push_back(c.header);
  return out;
}

std::string column_text(const ListData& l, int row, const char* header) {
  for (std::size_t c = 0; c < l.columns.size(); ++c)
    if (l.columns[c].header == header) return rt::stripped(l.rows.at(static_cast<std::size_t>(row)).cells.at(c).text);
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
  EXPECT_EQ(rt::stripped(f.text("?AantalRegels")), "2");
  EXPECT_EQ(f.control("?Teken").icon, "Icons\\tick.ico");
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

// Figures kept as numbers: shown through their picture, with their text after them, as the
// refill leaves them at every showing.
TEST_F(DocumentTest, TotalsKeptAsNumbersAreShownThroughTheirPicture) {
  auto r = driver_->start("UpdateDocument", [] {
    Tables t;
    Totals totals;
    const OpenGuard open(t.dkp);
    t.DKP.NUMMER = 1;
    EXPECT_EQ(t.dkp.try_fetch(t.DKP.NummerKey), data::Status::Ok);
    DocumentDecl d = document(t, totals);
    d.totals = {{.name = "?Totaal", .prompt = "Totaal:", .value = figure_of(totals.amount, "@n-12`2", " EUR")},
                {.name = "?Tegen", .prompt = "Tegen:", .value = figure_of([&totals] { return -totals.amount; }, "@n-12`2")}};
    return run_document(d, Call{.request = Request::Change});
  });
  Screen f = r.screen();
  EXPECT_EQ(f.text("?Totaal"), rt::format("@n-12`2", Decimal(35)) + " EUR");
  EXPECT_EQ(f.text("?Tegen"), rt::format("@n-12`2", Decimal(-35)));
  f.edit_cell("?Regels", 1, 3, "8");  // PEER: 4 -> 8 at 2.50
  EXPECT_EQ(f.text("?Totaal"), rt::format("@n-12`2", Decimal(45)) + " EUR");
  EXPECT_EQ(f.text("?Tegen"), rt::format("@n-12`2", Decimal(-45)));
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
  EXPECT_EQ(rt::stripped(f.text("?AantalRegels")), "3");
  EXPECT_EQ(f.control("?Teken").icon, "Icons\\cross.ico");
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
  EXPECT_EQ(rt::stripped(f.text("?AantalRegels")), "2");
  EXPECT_EQ(f.control("?Teken").icon, "Icons\\tick.ico");
  f.press("?OK");
  EXPECT_EQ(r.result(), Response::Completed);
  EXPECT_EQ(stored(), (std::vector<std::string>{"1|O|Jansen", "1|2|KIWI|6", "1|3|PEER|4"}));
}

// A document whose lines a form of their own writes: the grid shows what the store holds,
// filtered by a switch of the form; a button (here by its context-menu item) writes a line and
// the grid reads the lines again;
// Enter opens the selected line; the totals stand in boxes; the form's save writes no line.
struct StoredDocument {
  Tables t;
  Totals totals;
  bool all = false;
  std::vector<std::string> opened;
  int ordered = 0;  // presses of the menu-only "Bestel"
  DocumentLines* lines = nullptr;

  DocumentDecl decl() {
    DocumentDecl d = document(t, totals);
    d.grid.stored = true;
    d.grid.band = stripe_colour;
    d.grid.shows = [this] { return all || t.DRG.GELEVERD.get_int() < t.DRG.AANTAL.get_int(); };
    d.grid.opened = [this] { opened.push_back(std::string(t.DRG.ARTIKEL.get_text())); };
    d.grid.columns.at(1).tooltip = [this] { return "Code " + std::string(t.DRG.ARTIKEL.get_text()); };
    // A mark on the lines of one article, from the grid's own icons.
    d.grid.icons = {"~Icons\\exclamation.ico"};
    d.grid.columns.at(1).icon = [this] { return std::string(t.DRG.ARTIKEL.get_text()).starts_with("PEER") ? 1 : 0; };
    d.grid.buttons = {{.name = "?Bij", .text = "Bij", .action = [this] {
                         // As a line form would: the line written, then the grid reads again.
                         t.DRG.DOC = 1;
                         t.DRG.VOLG = 7;
                         t.DRG.ARTIKEL = "KIWI";
                         t.DRG.AANTAL = 3;
                         t.DRG.GELEVERD = 0;
                         t.DRG.PRIJS = Decimal(2);
                         EXPECT_EQ(t.drg.try_insert(), data::Status::Ok);
                         lines->reread();
                       },
                       .menu_text = "&Bij"},
                      {.name = "?Bestel", .text = "Bestel", .action = [this] { ++ordered; }, .menu_text = "Bestel",
                       .menu_only = true}};
    d.attached = [this](DocumentLines& l) { lines = &l; };
    for (TotalField& f : d.totals) f.group = "?Cijfers", f.group_text = "Cijfers";
    d.header.tabs.at(0).fields.push_back({.kind = FormField::Kind::Check, .prompt = "Alle regels", .name = "?Alles",
                                          .value = bind([this] { return std::string(all ? "1" : "0"); },
                                                        [this](std::string_view v) {
                                                          all = v == "1";
                                                          return true;
                                                        }),
                                          .accepted = [this] { lines->reread(); }});
    return d;
  }
};

TEST_F(DocumentTest, StoredLinesAreReadAgainAfterTheirFormAndNeverWrittenByTheSave) {
  auto r = driver_->start("UpdateDocument", [] {
    StoredDocument doc;
    const OpenGuard open({doc.t.dkp, doc.t.drg});
    doc.t.DKP.NUMMER = 1;
    EXPECT_EQ(doc.t.dkp.try_fetch(doc.t.DKP.NummerKey), data::Status::Ok);
    const DocumentDecl d = doc.decl();
    const Response answer = run_document(d, Call{.request = Request::Change});
    EXPECT_EQ(doc.opened, std::vector<std::string>{"KIWI"});
    EXPECT_EQ(doc.ordered, 1);
    return answer;
  });
  Screen f = r.screen();
  // APPEL is delivered in full: left out until every line is shown.
  ListData grid = f.list("?Regels");
  ASSERT_EQ(grid.rows.size(), 1u);
  EXPECT_EQ(column_text(grid, 0, "Artikel"), "PEER");
  EXPECT_EQ(grid.rows[0].cells[1].tooltip, "Code PEER");
  EXPECT_EQ(grid.rows[0].cells[1].icon, 1);
  EXPECT_EQ(grid.icons, std::vector<std::string>{"~Icons\\exclamation.ico"});
  EXPECT_EQ(rt::stripped(f.text("?AantalRegels")), "1");
  EXPECT_FALSE(f.hidden("?Cijfers"));
  f.check("?Alles", true);
  grid = f.list("?Regels");
  ASSERT_EQ(grid.rows.size(), 2u);
  EXPECT_EQ(grid.rows[0].cells[0].colours.background, no_colour);
  EXPECT_EQ(grid.rows[1].cells[0].colours.background, stripe_colour);
  // Nothing is entered in place, and Ins does not make a line.
  for (const ListColumn& c : grid.columns) EXPECT_FALSE(c.editable) << c.header;
  f.key("?Regels", plain(KeyCode::Insert));
  EXPECT_EQ(f.list("?Regels").rows.size(), 2u);
  // The button's item in the grid's context menu presses it.
  f.context_menu("?Regels", 1);
  r.screen().choose_item("Bij");
  grid = f.list("?Regels");
  ASSERT_EQ(grid.rows.size(), 3u);
  EXPECT_EQ(column_text(grid, 2, "Artikel"), "KIWI");
  EXPECT_EQ(grid.selected, 1) << "the selection stays on its line";
  EXPECT_EQ(rt::stripped(f.text("?AantalRegels")), "3");
  // A button that is only an item of the menu: no button in sight, its item usable.
  EXPECT_TRUE(f.hidden("?Bestel"));
  f.context_menu("?Regels", 1);
  r.screen().choose_item("Bestel");
  f.open_row("?Regels", 2);
  f.type("?DKP:KLANT", "Pietersen");
  f.press("?OK");
  EXPECT_EQ(r.result(), Response::Completed);
  EXPECT_EQ(stored(), (std::vector<std::string>{"1|O|Pietersen", "1|1|APPEL|10", "1|2|PEER|4", "1|7|KIWI|3"}));
}

// Lines read again by a hook of the grid's own (Enter here, as a line form opened on the line
// would) carry the form's states with them, as a new selection does: no button is pressed.
TEST_F(DocumentTest, TheFormsStatesFollowStoredLinesReadAgainWithoutAButton) {
  auto r = driver_->start("UpdateDocument", [] {
    StoredDocument doc;
    const OpenGuard open({doc.t.dkp, doc.t.drg});
    doc.t.DKP.NUMMER = 1;
    EXPECT_EQ(doc.t.dkp.try_fetch(doc.t.DKP.NummerKey), data::Status::Ok);
    DocumentDecl d = doc.decl();
    // Enter adds a line to the store, as "?Bij" does, and the grid reads the lines again.
    d.grid.opened = [bij = d.grid.buttons.at(0).action] { bij(); };
    d.header.control_states = [&doc] {
      return std::vector<std::pair<std::string, ControlState>>{
          {"?Bij", {.disabled = doc.lines != nullptr && doc.lines->size() >= 2}}};
    };
    return run_document(d, Call{.request = Request::Change});
  });
  Screen f = r.screen();
  ASSERT_EQ(f.list("?Regels").rows.size(), 1u);
  EXPECT_TRUE(f.enabled("?Bij"));
  f.open_row("?Regels", 0);
  EXPECT_EQ(f.list("?Regels").rows.size(), 2u);
  EXPECT_FALSE(f.enabled("?Bij"));
  f.press("?Annuleren");
  if (!r.ended() && r.screen().kind() == WindowKind::Message) r.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(r.result(), Response::Cancelled);
}

// A state read from the selected line (a button for undelivered lines only) follows the
// selection and leaves the lines' buffer as it was; a button's action loads the selected line.
TEST_F(DocumentTest, StatesReadTheSelectedLineWithoutDisturbingTheBuffer) {
  auto r = driver_->start("UpdateDocument", [] {
    StoredDocument doc;
    doc.all = true;
    const OpenGuard open({doc.t.dkp, doc.t.drg});
    doc.t.DKP.NUMMER = 1;
    EXPECT_EQ(doc.t.dkp.try_fetch(doc.t.DKP.NummerKey), data::Status::Ok);
    DocumentDecl d = doc.decl();
    d.header.control_states = [&doc] {
      bool delivered = true;
      doc.t.DRG.OMSCHR = "in bewerking";
      if (doc.lines != nullptr)
        (void)doc.lines->peek_selected([&] { delivered = doc.t.DRG.GELEVERD.get_int() >= doc.t.DRG.AANTAL.get_int(); });
      EXPECT_EQ(std::string(doc.t.DRG.OMSCHR.get_text()), "in bewerking");
      return std::vector<std::pair<std::string, ControlState>>{{"?Bij", {.disabled = delivered}}};
    };
    d.grid.buttons.at(0).action = [&doc] {
      doc.t.DRG.ARTIKEL = "";
      if (doc.lines->load_selected()) doc.opened.push_back(std::string(doc.t.DRG.ARTIKEL.get_text()));
    };
    const Response answer = run_document(d, Call{.request = Request::Change});
    EXPECT_EQ(doc.opened, (std::vector<std::string>{"PEER"}));
    return answer;
  });
  Screen f = r.screen();
  ASSERT_EQ(f.list("?Regels").rows.size(), 2u);
  for (const auto& [row, enabled] : {std::pair{0, false}, {1, true}, {0, false}}) {
    f.select_row("?Regels", row);
    EXPECT_EQ(f.enabled("?Bij"), enabled) << "row " << row;
  }
  f.select_row("?Regels", 1);
  f.press("?Bij");
  f.press("?Annuleren");
  if (!r.ended() && r.screen().kind() == WindowKind::Message) r.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(r.result(), Response::Cancelled);
}

// A menu-only item that follows a control is greyed while that control is, though the form's
// states name only the control.
TEST_F(DocumentTest, AMenuItemThatFollowsAControlIsGreyedWithIt) {
  auto r = driver_->start("UpdateDocument", [] {
    StoredDocument doc;
    const OpenGuard open({doc.t.dkp, doc.t.drg});
    doc.t.DKP.NUMMER = 1;
    EXPECT_EQ(doc.t.dkp.try_fetch(doc.t.DKP.NummerKey), data::Status::Ok);
    DocumentDecl d = doc.decl();
    d.grid.buttons.at(1).follows = "?Bij";
    d.header.control_states = [&doc] {
      return std::vector<std::pair<std::string, ControlState>>{
          {"?Bij", {.disabled = doc.lines != nullptr && doc.lines->size() >= 2}}};
    };
    const Response answer = run_document(d, Call{.request = Request::Change});
    EXPECT_EQ(doc.ordered, 1);
    return answer;
  });
  Screen f = r.screen();
  f.context_menu("?Regels", 0);
  r.screen().choose_item("Bestel");
  f.press("?Bij");
  EXPECT_FALSE(f.enabled("?Bij"));
  f.context_menu("?Regels", 0);
  EXPECT_THROW(r.screen().choose_item("Bestel"), testing::DriverError);
  r.screen().close();
  f.press("?Annuleren");
  if (!r.ended() && r.screen().kind() == WindowKind::Message) r.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(r.result(), Response::Cancelled);
}

// Pages within the grid's tab (a header per kind above the lines) stand above the grid, which
// stays below everything else of its tab.
TEST_F(DocumentTest, TheGridStandsBelowThePagesWithinItsTab) {
  auto r = driver_->start("UpdateDocument", [] {
    Tables t;
    Totals totals;
    const OpenGuard open(t.dkp);
    t.DKP.NUMMER = 1;
    EXPECT_EQ(t.dkp.try_fetch(t.DKP.NummerKey), data::Status::Ok);
    DocumentDecl d = document(t, totals);
    d.header.tabs[0].within = "Regels";
    d.header.tabs[0].name = "?TabAlgemeen";
    d.header.tabs[1].name = "?TabRegels";
    return run_document(d, Call{.request = Request::Change});
  });
  Screen f = r.screen();
  const auto snapshot = f.snapshot();
  const Control* sheet = snapshot->find("?TabRegelsBlad");
  const Control* grid = snapshot->find("?Regels");
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(grid, nullptr);
  for (ControlId up = grid->parent; up != 0; up = snapshot->control(up)->parent) EXPECT_NE(up, sheet->id);
  EXPECT_GT(grid->id, sheet->id);
  EXPECT_FALSE(f.hidden("?DKP:KLANT"));
  f.press("?Annuleren");
  EXPECT_EQ(r.result(), Response::Cancelled);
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

// The document as a library registers its windows: the request its caller asks, and the
// declaration on the calling thread's tables.
thread_local Request t_request = Request::None;

DocumentDecl registered_document(const Call&) {
  thread_local Tables t;
  thread_local Totals totals;
  return document(t, totals);
}

const DeclaredWindow g_document{.procedure = "UpdateDocument",
                                .kind = DeclKind::Document,
                                .run = [] { (void)UpdateDocument(t_request); },
                                .document = registered_document};

// A header field whose own hook changes what the totals follow (a customer with a surcharge of
// its own): named in refill_after, the totals follow the hook at once; not named, they lag one
// value behind, since the kit's refill after each field runs before that hook.
TEST_F(DocumentTest, NamedHeaderFieldsRefillTheTotalsAfterTheFormsOwnHook) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named);
    auto r = driver_->start("UpdateDocument", [named] {
      Tables t;
      Totals totals;
      Decimal surcharge;
      const OpenGuard open(t.dkp);
      t.DKP.NUMMER = 1;
      EXPECT_EQ(t.dkp.try_fetch(t.DKP.NummerKey), data::Status::Ok);
      DocumentDecl d = document(t, totals);
      d.header.on_user_accepted = [&t, &surcharge](const FieldBase& field) {
        if (&field == &t.DKP.KLANT) surcharge = Decimal(100);
      };
      d.refill = [fill = d.refill, &totals, &surcharge](const DocumentLines& lines) {
        fill(lines);
        totals.amount += surcharge;
      };
      if (named) d.refill_after = {&t.DKP.KLANT};
      return run_document(d, Call{.request = Request::Change});
    });
    Screen f = r.screen();
    f.type("?DKP:KLANT", "Pietersen");
    EXPECT_EQ(rt::stripped(f.text("?Totaal")), named ? "135,00" : "35,00");
    f.press("?Annuleren");
    if (!r.ended() && r.screen().kind() == WindowKind::Message) r.screen().answer(MessageAnswer::Yes);
    EXPECT_EQ(r.result(), Response::Cancelled);
  }
}

// Del goes through the document's hook first: refused with its message, handled by the hook
// itself (the line kept with nothing ordered), or on to the kit's own question and delete.
TEST_F(DocumentTest, TheDeleteHookRefusesHandlesOrLetsTheKitDeleteABufferedLine) {
  auto r = driver_->start("UpdateDocument", [] {
    Tables t;
    Totals totals;
    const OpenGuard open(t.dkp);
    t.DKP.NUMMER = 1;
    EXPECT_EQ(t.dkp.try_fetch(t.DKP.NummerKey), data::Status::Ok);
    DocumentDecl d = document(t, totals);
    d.grid.removing = [&t](DocumentLines& lines) -> LineRemoval {
      if (std::string(t.DRG.ARTIKEL.get_text()).starts_with("APPEL"))
        return {.kind = LineRemoval::Kind::Refused, .message = "Een geleverde regel blijft staan."};
      if (t.DRG.AANTAL.get_int() == 0) return {};
      t.DRG.AANTAL = 0;
      lines.store(lines.selected());
      return {.kind = LineRemoval::Kind::Handled};
    };
    return run_document(d, Call{.request = Request::Change});
  });
  Screen f = r.screen();
  f.select_row("?Regels", 0);
  f.key("?Regels", plain(KeyCode::Delete));
  Screen m = r.screen();
  ASSERT_EQ(m.kind(), WindowKind::Message);
  EXPECT_EQ(m.message().text, "Een geleverde regel blijft staan.");
  m.answer(MessageAnswer::Ok);
  EXPECT_EQ(f.list("?Regels").rows.size(), 2u);
  // Handled: no question, the line changed and the totals with it.
  f.select_row("?Regels", 1);
  f.key("?Regels", plain(KeyCode::Delete));
  EXPECT_EQ(f.list("?Regels").rows.size(), 2u);
  EXPECT_EQ(rt::stripped(f.text("?Totaal")), "25,00");
  // Let go on: the kit asks, and the line goes.
  f.key("?Regels", plain(KeyCode::Delete));
  r.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(f.list("?Regels").rows.size(), 1u);
  f.press("?OK");
  EXPECT_EQ(r.result(), Response::Completed);
  EXPECT_EQ(stored(), (std::vector<std::string>{"1|O|Jansen", "1|1|APPEL|10"}));
}

// Stored lines: the grid's delete button runs only when the hook lets it; a line the hook takes
// off the document itself (delivered in full here, as a detached line) leaves the grid when the
// lines are read again.
TEST_F(DocumentTest, AStoredGridsDeleteButtonRunsOnlyWhenTheHookLetsItGoOn) {
  auto r = driver_->start("UpdateDocument", [] {
    StoredDocument doc;
    const OpenGuard open({doc.t.dkp, doc.t.drg});
    doc.t.DKP.NUMMER = 1;
    EXPECT_EQ(doc.t.dkp.try_fetch(doc.t.DKP.NummerKey), data::Status::Ok);
    DocumentDecl d = doc.decl();
    std::vector<std::string> deleted;
    d.grid.buttons.push_back({.name = "?Weg", .text = "Weg", .action = [&doc, &deleted] {
                                if (doc.lines->selected() < 0) return;
                                doc.lines->load(doc.lines->selected());
                                deleted.push_back(std::string(doc.t.DRG.ARTIKEL.get_text()));
                              },
                              .removes = true});
    d.grid.removing = [&doc](DocumentLines&) -> LineRemoval {
      Tables& t = doc.t;
      if (!std::string(t.DRG.ARTIKEL.get_text()).starts_with("PEER")) return {};
      EXPECT_EQ(t.drg.try_fetch(t.DRG.VolgKey), data::Status::Ok);
      t.DRG.GELEVERD = t.DRG.AANTAL.get_int();
      EXPECT_EQ(t.drg.try_update(), data::Status::Ok);
      return {.kind = LineRemoval::Kind::Handled, .reread = true};
    };
    const Response answer = run_document(d, Call{.request = Request::Change});
    EXPECT_EQ(deleted, std::vector<std::string>{"APPEL"});
    return answer;
  });
  Screen f = r.screen();
  ASSERT_EQ(f.list("?Regels").rows.size(), 1u);
  f.select_row("?Regels", 0);
  f.press("?Weg");
  EXPECT_EQ(f.list("?Regels").rows.size(), 0u);
  f.check("?Alles", true);
  ASSERT_EQ(f.list("?Regels").rows.size(), 2u);
  f.select_row("?Regels", 0);
  f.press("?Weg");
  f.press("?Annuleren");
  if (!r.ended() && r.screen().kind() == WindowKind::Message) r.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(r.result(), Response::Cancelled);
}

// Registered, it is walked as the program's windows are: what it names exists, it opens in each
// request its kind takes, and its grid shows the columns of the document's status (all 21 for a
// new one, without the two of deliveries for a quotation).
TEST_F(DocumentTest, RegisteredItIsWalkedLikeAFormWithItsGridsColumns) {
  register_windows("Kit", {g_document});
  const std::vector<LibraryWindows> libraries = declared_windows();
  const auto kit = std::find_if(libraries.begin(), libraries.end(), [](const LibraryWindows& l) { return l.library == "Kit"; });
  ASSERT_NE(kit, libraries.end());
  const DeclaredWindow& w = kit->windows.at(0);
  auto checked = driver_->start("Declaratie", [&w] { return document_faults(w.document(Call{})); });
  EXPECT_EQ(checked.result(), std::vector<std::string>{});

  std::vector<std::size_t> shown;
  for (Request request : requests_of(w)) {
    auto r = driver_->start(w.procedure, [&w, request] {
      t_request = request;
      run_declared(w, std::vector<std::string>{});
      return 0;
    });
    Screen f = r.screen();
    const ListData grid = f.list("?Regels");
    shown.push_back(headers(grid).size());
    for (const std::string& h : headers(grid)) EXPECT_FALSE(h.empty());
    f.close();
    r.result();
  }
  EXPECT_EQ(shown, (std::vector<std::size_t>{21, 19}));
  register_windows("Kit", {});
}

// What the walk finds in a document that names what it does not have.
TEST_F(DocumentTest, ADocumentThatNamesWhatItDoesNotHaveFailsTheWalk) {
  const struct {
    const char* fault;
    void (*spoil)(DocumentDecl& d, Tables& t);
  } cases[] = {
      {"its grid stands on tab Lijnen, which the header does not have", [](DocumentDecl& d, Tables&) { d.grid.tab = "Lijnen"; }},
      {"its grid's key is no key of the lines", [](DocumentDecl& d, Tables& t) { d.grid.key = &t.DKP.NummerKey; }},
      {"column Aantal shows nothing of the lines",
       [](DocumentDecl& d, Tables& t) { d.grid.columns.at(3).field = &t.DKP.KLANT; }},
      {"column Artikel has no name of its own", [](DocumentDecl& d, Tables&) { d.grid.columns.at(1).name = "Volg"; }},
      {"a look of mode O names no column Levering",
       [](DocumentDecl& d, Tables&) { d.grid.looks.at(0).column = "Levering"; }},
      {"field Klant: is no field of the header",
       [](DocumentDecl& d, Tables& t) { d.header.tabs.at(0).fields.at(0).field = &t.DRG.ARTIKEL; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    auto checked = driver_->start("Declaratie", [&c] {
      Tables t;
      Totals totals;
      DocumentDecl d = document(t, totals);
      c.spoil(d, t);
      return document_faults(d);
    });
    EXPECT_EQ(checked.result(), std::vector<std::string>{c.fault});
  }
}

}  // namespace
}  // namespace rt::ui
