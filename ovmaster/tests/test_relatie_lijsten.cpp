// The lists on the relation form's tabs: each shows the rows of its own relation only, with the
// texts and icons computed from the row; role and default-address choices and sector ticks
// change the relation only when it is stored; buttons follow the rights and a view; the child
// forms are called with their arguments; the layout drop lists offer what the administration
// may use.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/windows.h"
#include "ovmaster/relations/relatie_lijsten.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "ovmaster/tests/relatie_form_fixture.h"
#include "ovlogic/settings.h"
#include "runtime/core/date.h"
#include "runtime/ui/kit/form.h"

namespace ovmaster::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

// The relation form as far as the lists need it: its tabs by name, over the relation in
// the buffer.
rt::ui::FormDecl test_form(char kind) {
  // The tabs are pushed before add_relatie_lijsten runs, so it gets a form that already has its
  // eight tabs to put the lists on. The kind decides what the lists show: 'D', 'C' and 'P' give
  // different columns and buttons in the tests below.
  rt::ui::FormDecl f;
  f.procedure = "UpdateRelatie";
  f.access = Access::RELATIE;
  f.relate = Relate::RELATIE;
  f.captions = {"Relatie raadplegen", "Relatie toevoegen", "Relatie wijzigen"};
  for (auto [text, name] : {std::pair{"Algemeen", "?TabAlgemeen"}, {"Contactpersonen", "?TabContactpersonen"},
                            {"Afleveradressen", "?TabAfleveradressen"}, {"&Prijzen", "?TabPrijzen"},
                            {"Afspraken", "?TabAfspraken"}, {"Eigen codes", "?TabEigenCodes"}, {"CRM", "?TabCRM"},
                            {"Extra", "?TabExtra"}})
    f.tabs.push_back({.text = text, .name = name});
  f.tabs.front().fields = {{.prompt = "Naam:", .field = &REL.NAAM}};
  add_relatie_lijsten(f, kind);
  return f;
}

// What a run of the form leaves: its answer and the relation's fields as stored.
struct Stored {
  // 1 after "OK" has stored the relation, 2 after a cancel, and 2 as well when a relation was only
  // shown, even if that form is closed with "OK".
  int response = 0;
  // Keyed by the field's name without its prefix, such as "CONTACTPERSOON". A value of 0 means
  // that nobody has the role.
  std::map<std::string, std::int64_t> fields;
  std::vector<std::int64_t> sectors;
};

// The procedures the lists call by name, as test doubles that note their calls.
struct Calls {
  // The form runs on a thread of its own and notes its calls there, while the test takes them on
  // the test's thread, so made is only touched under this lock.
  std::mutex m;
  std::vector<std::string> made;  // "name request args..."
  void note(std::string_view name, const std::vector<std::string>& args) {
    // The request goes into the text before it is cleared below; the other way round every call
    // would be noted with request 0. An insert with the arguments "0" and "" thus becomes "name 1
    // [0] []". The response of 2 is that of a cancelled form, so the caller sees a child that
    // changed nothing.
    std::string s = std::string(name) + " " + std::to_string(GLOBALREQUEST);
    for (const std::string& a : args) s += " [" + a + "]";
    GLOBALREQUEST = 0;
    GLOBALRESPONSE = 2;
    const std::lock_guard lock(m);
    made.push_back(std::move(s));
  }
  std::vector<std::string> taken() {
    const std::lock_guard lock(m);
    // Taking also empties the list, so a second call gives only what was noted since the first.
    return std::exchange(made, {});
  }
};

// Runs the lists on the small form of test_form. A test inserts its rows, starts the form with
// form(), works it through the Screen and at last reads the Stored result, which comes from the
// tables and not from the screen. Rights, administration and the procedure finder are global, so a
// test sets them before the step that must see them and TearDown puts them back.
class RelatieLijstenTest : public RelationTest {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    // The tests count on these values: layouts of administration 1 are its own, margins are worked
    // out for agreements in EUR, and the sign ends up in the column header "Omzet in €".
    GLO::ADMIN = 1;
    GLO::ADMINVALUTA = "EUR";
    GLO::ADMINMUNT = "€";
  }
  void TearDown() override {
    // The finder outlives the test object, so without this the next test would still find this
    // one's doubles. The rights are the three that tests here take away; 1 means taken away and 0
    // allowed.
    set_lijst_procedure_finder({});
    for (std::int16_t r : {62, 64, 255}) GLO::USERBEVOEGDHEID[r] = 0;
    GLO::ADMIN = 0;
    GLO::ADMINVALUTA = "";
    GLO::ADMINMUNT = "";
    RelationTest::TearDown();
  }

  // The price forms and prints as doubles, or none of them when `present` is false.
  std::shared_ptr<Calls> install(bool present = true) {
    // The finder and the procedures it hands out share ownership of the calls, so a test may
    // ignore the returned pointer and the doubles still have somewhere to note.
    auto calls = std::make_shared<Calls>();
    set_lijst_procedure_finder([calls, present](std::string_view name) -> LijstProcedure {
      // An empty procedure stands for one that is not there; the lists must then disable the
      // buttons that need it, which the case "no price forms yet" checks.
      if (!present) return {};
      for (const char* known : {"UpdateRelatiePrijsInkoop", "UpdateRelatiePrijsAfspraak", "PresetRelatieInkoopprijzen",
                                "PresetRelatieAfspraken", "PresetRelatieArtikel"})
        if (name == known)
          return [calls, n = std::string(name)](const std::vector<std::string>& args) { calls->note(n, args); };
      return {};
    });
    return calls;
  }

  // What every relation must name, stored with the first relation (after a test's choice of
  // store).
  void base() {
    // relation() comes here for each relation it makes; the flag keeps the group, country and
    // currencies from being inserted a second time.
    if (based_) return;
    based_ = true;
    insert(Access::GROEP, [] {
      GRP.NUMMER = 1;
      GRP.SOORT = "D";
      GRP.NAAM = "Klanten";
    });
    insert(Access::LAND, [] {
      LND.CODE = "NL";
      LND.NAAM = "Nederland";
    });
    for (const char* code : {"EUR", "USD"})
      insert(Access::VALUTA, [code] {
        VAL.CODE = code;
        VAL.NAAM = code;
      });
  }
  bool based_ = false;

  void relation(std::int32_t number, const char* kind, std::function<void()> more = {}) {
    base();
    // The extra step runs after the defaults and before the row is stored, so it can add fields or
    // replace a default such as the group or country.
    insert(Access::RELATIE, [&] {
      REL.NUMMER = number;
      REL.SOORT = kind;
      REL.NAAM = "Relatie " + std::to_string(number);
      REL.GROEP = 1;
      REL.LAND = "NL";
      if (more) more();
    });
  }
  void person(std::int32_t number, std::int32_t rel, const char* name, std::function<void()> more = {}) {
    insert(Access::PERSOON, [&] {
      PER.NUMMER = number;
      PER.RELATIE = rel;
      PER.NAAM = name;
      PER.GESLACHT = "M";
      PER.TITEL = "D";
      if (more) more();
    });
  }

  // The form of relation `number` in `request`, on a thread of its own.
  rt::ui::testing::Run<Stored> form(char kind, std::int32_t number, rt::ui::Request request) {
    // Kind, number and request are captured by value because the body runs on another thread. The
    // relation has to be in the buffer and the request set before run_form, since the form works
    // on that buffer and finds its request there.
    return driver_->start("UpdateRelatie", [kind, number, request] {
      Stored out;
      Relate::RELATIE->open();
      REL.NUMMER = number;
      Access::RELATIE->fetch(REL.NummerKey);
      ovlogic::set_request(request);
      ovlogic::run_form(test_form(kind), nullptr);
      out.response = GLOBALRESPONSE;
      // The fetch replaces whatever the form left in the buffer with the stored row. Without it a
      // cancelled change of a role would be reported as if it had been kept.
      REL.NUMMER = number;
      Access::RELATIE->fetch(REL.NummerKey);
      for (auto [name, field] : std::initializer_list<std::pair<const char*, rt::Long*>>{
               {"CONTACTPERSOON", &REL.CONTACTPERSOON}, {"CONTACTFACTUUR", &REL.CONTACTFACTUUR},
               {"CONTACTINKOOP", &REL.CONTACTINKOOP}, {"AFLEVERADRES", &REL.AFLEVERADRES}})
        out.fields[name] = field->value();
      Relate::RELATIE->close();
      Access::RELATIEBRANCHE->open();
      // No key is given, so the links of other relations pass by too and are left out by the
      // comparison in the loop.
      Access::RELATIEBRANCHE->set(nullptr);
      while (Access::RELATIEBRANCHE->try_next() == rt::data::Status::Ok)
        if (RLB.RELATIE.value() == number) out.sectors.push_back(RLB.BRANCHE.value());
      Access::RELATIEBRANCHE->close();
      return out;
    });
  }

  // Ticks of sectors are kept aside until the relation is stored.
  void sector_ticks_wait_for_ok() {
    for (auto [nummer, naam] : {std::pair{1, "Akkerbouw"}, std::pair{2, "Melkveehouderij"}, std::pair{3, "Varkenshouderij"}})
      insert(Access::BRANCHE, [nummer, naam] {
        BRN.NUMMER = nummer;
        BRN.OMSCHRIJVING = naam;
      });
    // Relation 900 has sector 2 and relation 901 has sector 1. A list that looked at links without
    // their relation would show sector 1 ticked for 900 as well.
    relation(900, "D");
    relation(901, "D");
    insert(Access::RELATIEBRANCHE, [] {
      RLB.RELATIE = 900;
      RLB.BRANCHE = 2;
    });
    insert(Access::RELATIEBRANCHE, [] {
      RLB.RELATIE = 901;
      RLB.BRANCHE = 1;
    });
    {
      auto run = form('D', 900, rt::ui::Request::Change);
      Screen f = run.screen();
      ASSERT_EQ(f.rows("?BROWSE:BRANCHE").size(), 3u) << "every sector";
      EXPECT_EQ(f.rows("?BROWSE:BRANCHE")[0][0], "0") << "another relation's link is not this one's";
      // Rows 0 and 1 are sectors 1 and 2, and column 0 holds the tick. The list shows the new
      // ticks at once, yet after the cancel the table still has only sector 2.
      f.edit_cell("?BROWSE:BRANCHE", 0, 0, "1");
      f.edit_cell("?BROWSE:BRANCHE", 1, 0, "0");
      EXPECT_EQ(f.rows("?BROWSE:BRANCHE")[0][0], "1");
      close_asked(f, run);
      EXPECT_EQ(run.result().sectors, std::vector<std::int64_t>{2}) << "a cancel stores no tick";
    }
    auto run = form('D', 900, rt::ui::Request::Change);
    Screen f = run.screen();
    // The second run starts from the stored links, so sector 2 is ticked again. The same two edits
    // followed by "OK" must add the link to sector 1 and remove the one to sector 2, leaving
    // exactly {1}.
    EXPECT_EQ(f.rows("?BROWSE:BRANCHE")[1][0], "1");
    f.edit_cell("?BROWSE:BRANCHE", 0, 0, "1");
    f.edit_cell("?BROWSE:BRANCHE", 1, 0, "0");
    f.press("?OK");
    EXPECT_EQ(run.result().sectors, std::vector<std::int64_t>{1});
  }

  static void close_asked(Screen f, rt::ui::testing::Run<Stored>& run) {
    // A cancel after changes may first bring up a question, and Yes then ends the form without
    // storing. When no message shows there is nothing to answer, so the helper serves both
    // courses.
    f.press("?Annuleren");
    if (Screen ask = run.screen(); ask.kind() == rt::ui::WindowKind::Message) ask.answer(MessageAnswer::Yes);
  }
};

// Gives the icons of the first `columns` cells of a row counted from 0. The at() calls make a
// missing row or cell throw instead of reading past the end.
std::vector<int> icons_of(const rt::ui::ListData& list, int row, int columns) {
  std::vector<int> out;
  for (int c = 0; c < columns; ++c) out.push_back(list.rows.at(static_cast<std::size_t>(row)).cells.at(static_cast<std::size_t>(c)).icon);
  return out;
}

TEST(RelatieLijstRegels, QuantityStepsKeepTheNumbersWidthAndBlankWhatIsNotThere) {
  struct Case {
    const char* staffels;
    const char* price;
    const char* discount;
    std::int32_t quantity;
    const char* text;
  };
  // "P" steps show a price and "K" steps a discount; the other value is ignored, and a zero in the
  // one that counts gives an empty text. The price is set right in 13 places and the discount in 7
  // before its percent sign. In the last case 13 places, a space and "(1000000" make 22, so the
  // closing "+)" falls off.
  for (const Case& c : std::vector<Case>{
           {"P", "12.50", "0", 10, "        12,50 (10+)"},
           {"P", "0", "5", 10, ""},                 // a price step without a price
           {"K", "0", "5", 25, "   5,00% (25+)"},
           {"K", "12.50", "0", 25, ""},
           {"", "12.50", "5", 10, ""},             // no kind of steps
           {"P", "1234567.89", "0", 1000000, " 1.234.567,89 (1000000"},  // cut at 22
       }) {
    SCOPED_TRACE(std::string(c.staffels) + " " + c.price + " " + c.discount);
    EXPECT_EQ(staffel_tekst(c.staffels, *rt::Decimal::parse(c.price), *rt::Decimal::parse(c.discount), c.quantity), c.text);
  }
  EXPECT_EQ(netto_prijs(*rt::Decimal::parse("19.99"), *rt::Decimal::parse("12.5")).to_string(), "17.49");  // 17.49125
}


TEST_F(RelatieLijstenTest, PersonsOfTheRelationShowTheirNameFunctionAndRolesAndRolesMoveOnlyInTheBuffer) {
  insert(Access::FUNCTIE, [] {
    FNC.CODE = 3;
    FNC.OMSCHRIJVING = "Inkoper";
  });
  // Both roles name person 1, who may also order online, so one row has to carry three icons at
  // once. Person 2 has no role and shows that the other row stays empty.
  relation(100, "D", [] {
    REL.CONTACTPERSOON = 1;
    REL.CONTACTFACTUUR = 1;
  });
  relation(200, "D");
  person(1, 100, "Jansen", [] {
    PER.VOORLETTERS = "P.";
    PER.TUSSENVOEGSEL = "van";
    PER.FUNCTIE = 3;
    PER.ONLINE = 1;
  });
  person(2, 100, "Bakker", [] { PER.VOORNAAM = "Anna"; });
  person(3, 200, "Elders");

  {
    auto run = form('D', 100, rt::ui::Request::Change);
    Screen f = run.screen();
    const auto rows = f.rows("?BROWSE:PERSOON");
    ASSERT_EQ(rows.size(), 2u) << "another relation's person never shows";
    EXPECT_EQ(rows[0][7], "Jansen, P. van");
    EXPECT_EQ(rows[0][9], "Inkoper");
    EXPECT_EQ(rows[1][7], "Bakker") << "no comma without initials or infix after it";
    EXPECT_EQ(rows[1][8], "Anna");
    // Default, invoice and portal at once: columns 1, 3 and 7.
    rt::ui::ListData list = f.list("?BROWSE:PERSOON");
    EXPECT_EQ(icons_of(list, 0, 7), (std::vector<int>{7, 0, 2, 0, 0, 0, 1}));
    EXPECT_EQ(list.rows[0].cells[2].tooltip, "Contactpersoon voor facturen en aanmaningen");
    EXPECT_EQ(list.rows[1].cells[2].tooltip, "");
    EXPECT_EQ(icons_of(list, 1, 7), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
    for (int c = 0; c < 7; ++c) EXPECT_EQ(list.columns[static_cast<std::size_t>(c)].width, 14) << "a debtor shows every role";
    EXPECT_NE(list.rows[1].cells[7].colours.background, list.rows[0].cells[7].colours.background) << "striped";

    // Row 1 is person 2. Both roles leave person 1 and show on person 2 before anything is stored,
    // so the icons must be worked out from the relation's buffer and not from its stored row.
    f.select_row("?BROWSE:PERSOON", 1);
    f.press("?BUTTON:STANDAARD:FACTUUR");
    f.press("?BUTTON:STANDAARD");
    list = f.list("?BROWSE:PERSOON");
    EXPECT_EQ(icons_of(list, 0, 3), (std::vector<int>{0, 0, 0})) << "the icons follow the buffer";
    EXPECT_EQ(icons_of(list, 1, 3), (std::vector<int>{7, 0, 2}));
    f.select_row("?BROWSE:PERSOON", 1);
    f.press("?BUTTON:STANDAARD:FACTUUR");  // twice on one person: nobody
    close_asked(f, run);
    const Stored kept = run.result();
    EXPECT_EQ(kept.response, 2);
    EXPECT_EQ(kept.fields.at("CONTACTPERSOON"), 1) << "a cancel keeps the old roles";
    EXPECT_EQ(kept.fields.at("CONTACTFACTUUR"), 1);
  }
  auto run = form('D', 100, rt::ui::Request::Change);
  Screen f = run.screen();
  // The default goes from person 1 to person 2. The invoice role is pressed twice: the first press
  // gives it to person 2, the second takes it away, so 0 is stored and not the old 1.
  f.select_row("?BROWSE:PERSOON", 1);
  f.press("?BUTTON:STANDAARD");
  f.press("?BUTTON:STANDAARD:FACTUUR");
  f.press("?BUTTON:STANDAARD:FACTUUR");
  f.press("?OK");
  const Stored saved = run.result();
  EXPECT_EQ(saved.response, 1);
  EXPECT_EQ(saved.fields.at("CONTACTPERSOON"), 2);
  EXPECT_EQ(saved.fields.at("CONTACTFACTUUR"), 0);
}

TEST_F(RelatieLijstenTest, TheOrderContactsDoorAndTheRoleButtonsFollowTheKind) {
  struct Case {
    char kind;
    int door;                     // the icon of column 4
    std::vector<int> widths;      // columns 1 to 7
    std::vector<bool> buttons;    // Standaard, Aanmaning, Factuur, Order, Pakbon, Webshop
  };
  // The order must be that of Case::buttons, since the two are compared by position.
  const char* names[] = {"?BUTTON:STANDAARD", "?BUTTON:STANDAARD:AANMANING", "?BUTTON:STANDAARD:FACTUUR",
                         "?BUTTON:STANDAARD:INKOOP", "?BUTTON:STANDAARD:PAKBON", "?BUTTON:STANDAARD:WEB"};
  std::int32_t number = 10;
  // A width of 14 shows a role's column and 0 hides it. A debtor has all seven, a creditor only
  // the default and the order contact, and kind 'P' only the default; the buttons keep to the same
  // choice.
  for (const Case& c : std::vector<Case>{
           {'D', 5, {14, 14, 14, 14, 14, 14, 14}, {true, true, true, true, true, true}},
           {'C', 4, {14, 0, 0, 14, 0, 0, 0}, {true, false, false, true, false, false}},
           {'P', 0, {14, 0, 0, 0, 0, 0, 0}, {true, false, false, false, false, false}},
       }) {
    SCOPED_TRACE(c.kind);
    ++number;
    // The numbers run 11, 12, 13 and their persons 110, 120, 130. Making that person the order
    // contact gives the one row something to show in column 4, whatever the kind.
    relation(number, std::string(1, c.kind).c_str(), [number] { REL.CONTACTINKOOP = number * 10; });
    person(number * 10, number, "Inkoop");
    auto run = form(c.kind, number, rt::ui::Request::Change);
    Screen f = run.screen();
    const rt::ui::ListData list = f.list("?BROWSE:PERSOON");
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.rows[0].cells[3].icon, c.door);
    EXPECT_EQ(list.rows[0].cells[3].tooltip, "Contactpersoon voor orders") << "also where no door shows";
    std::vector<int> widths;
    for (int i = 0; i < 7; ++i) widths.push_back(list.columns[static_cast<std::size_t>(i)].width);
    EXPECT_EQ(widths, c.widths);
    std::vector<bool> shown;
    for (const char* b : names) shown.push_back(f.snapshot()->find(b) != nullptr && !f.hidden(b));
    // A button counts as shown only if the form has it and does not hide it. The lookup comes
    // first, so hidden() is not asked about a control that is not there.
    EXPECT_EQ(shown, c.buttons);
    f.press("?Annuleren");
    EXPECT_EQ(run.result().response, 2);
  }
}

TEST_F(RelatieLijstenTest, ListButtonsFollowTheRightsTheViewAndTheProceduresThatAreThere) {
  relation(300, "C");
  person(31, 300, "Inkoop");
  insert(Access::PRIJSINKOOP, [] {
    PRI.RELATIE = 300;
    PRI.STAFFELS = "G";
    PRI.ARTIKEL = "A1";
    PRI.VALUTA = "EUR";
  });
  insert(Access::PRIJSAFSPRAAK, [] {
    PRA.RELATIE = 300;
    PRA.STAFFELS = "G";
    PRA.VALUTA = "EUR";
    PRA.ARTIKEL = "A1";
  });
  // Buttons: purchase prices view, insert, print; agreements insert, copy, print; persons
  // view, insert, Standaard. Each row selected first, so that a row's buttons may work.
  const std::vector<std::string> buttons = {
      "?BROWSE:INKOOPPRIJZENRaadplegen", "?BROWSE:INKOOPPRIJZENToevoegen", "?PRINT:INKOOPPRIJS",
      "?BROWSE:AFSPRAKENToevoegen",      "?COPY:PRIJSAFSPRAAK",           "?PRINT:PRIJSAFSPRAAK",
      "?BROWSE:PERSOONRaadplegen",       "?BROWSE:PERSOONToevoegen",       "?BUTTON:STANDAARD"};
  struct Case {
    const char* what;
    rt::ui::Request request;
    std::int16_t blocked;  // a right the user lacks (0: none)
    bool procedures;       // the price forms and prints are there
    std::vector<bool> enabled;
  };
  // Right 62 governs adding purchase prices and right 64 adding agreements; copying and printing
  // agreements do not need 64. In a view only the persons' "Raadplegen" is left. Without the price
  // procedures, copying an agreement and the persons' buttons still work, as these do not call
  // them.
  for (const Case& c : std::vector<Case>{
           {"every right", rt::ui::Request::Change, 0, true, {true, true, true, true, true, true, true, true, true}},
           {"no right 62", rt::ui::Request::Change, 62, true, {true, false, true, true, true, true, true, true, true}},
           {"no right 64", rt::ui::Request::Change, 64, true, {true, true, true, false, true, true, true, true, true}},
           {"only shown", rt::ui::Request::View, 0, true, {false, false, false, false, false, false, true, false, false}},
           {"no price forms yet", rt::ui::Request::Change, 0, false, {false, false, false, false, true, false, true, true, true}},
       }) {
    SCOPED_TRACE(c.what);
    // Finder and rights are set anew for each case before its form starts, so nothing carries over
    // from the case before.
    install(c.procedures);
    GLO::USERBEVOEGDHEID[62] = c.blocked == 62 ? 1 : 0;
    GLO::USERBEVOEGDHEID[64] = c.blocked == 64 ? 1 : 0;
    auto run = form('C', 300, rt::ui::Request::Change == c.request ? rt::ui::Request::Change : c.request);
    Screen f = run.screen();
    for (const char* list : {"?BROWSE:INKOOPPRIJZEN", "?BROWSE:AFSPRAKEN", "?BROWSE:PERSOON"}) f.select_row(list, 0);
    std::vector<bool> enabled;
    for (const std::string& b : buttons) enabled.push_back(f.enabled(b));
    EXPECT_EQ(enabled, c.enabled);
    f.press(c.request == rt::ui::Request::View ? "?OK" : "?Annuleren");
    EXPECT_EQ(run.result().response, 2);
  }
}

TEST_F(RelatieLijstenTest, ChildFormsAndPrintsAreCalledWithTheirArguments) {
  auto calls = install();
  relation(400, "D");
  insert(Access::PRIJSAFSPRAAK, [] {
    PRA.RELATIE = 400;
    PRA.STAFFELS = "G";
    PRA.VALUTA = "EUR";
    PRA.GROEP = 7;
  });
  // The amounts sit at both ends, 1 and 12, so the total of 1.234,00 (1000 + 234) is right only if
  // the sum takes in the whole year.
  for (int year : {2022, 2024})
    insert(Access::VERKOOPDOEL, [year] {
      VKD.RELATIE = 400;
      VKD.BOEKJAAR = static_cast<std::int16_t>(year);
      VKD.OMZET[1] = 1000;
      VKD.OMZET[12] = 234;
      VKD.MARGE[2] = 50;
    });
  // A target of another relation with a later year. If it slipped into the list, it would come
  // first and the new target would be proposed for 2031 instead of 2025.
  insert(Access::VERKOOPDOEL, [] {
    VKD.RELATIE = 401;
    VKD.BOEKJAAR = 2030;
  });

  auto run = form('D', 400, rt::ui::Request::Change);
  Screen f = run.screen();
  f.press("?BROWSE:AFSPRAKENToevoegen");
  f = run.screen();
  f.select_row("?BROWSE:AFSPRAKEN", 0);
  f.press("?BROWSE:AFSPRAKENWijzigen");
  f = run.screen();
  f.press("?PRINT:PRIJSAFSPRAAK");
  f = run.screen();
  // The number after the name is the request: 1 for the insert, 2 for the change and 0 for the
  // print, which gets only the relation's number. The double answers the insert as cancelled, so
  // the single agreement is still row 0 when it is selected for the change.
  EXPECT_EQ(calls->taken(), (std::vector<std::string>{"UpdateRelatiePrijsAfspraak 1 [0] [] [] [0]",
                                                      "UpdateRelatiePrijsAfspraak 2 [0] [] [] [0]",
                                                      "PresetRelatieAfspraken 0 [400]"}));

  // The targets of this relation, the latest first, with their year's totals; a new one
  // follows the latest year shown.
  const auto targets = f.rows("?BROWSE:VERKOOPDOEL");
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(strip(targets[0][0]), "2024");
  EXPECT_EQ(strip(targets[0][1]), "1.234,00");
  EXPECT_EQ(strip(targets[0][2]), "50,00");
  EXPECT_EQ(f.list("?BROWSE:VERKOOPDOEL").columns[1].header, "Omzet in €");
  // This child is no double: its form really opens and becomes the current screen. After its
  // cancel, run.screen() gives the relation form again, which is cancelled in turn.
  f.press("?BROWSE:VERKOOPDOELToevoegen");
  Screen target = run.screen();
  EXPECT_EQ(strip(target.value("?VKD:BOEKJAAR")), "2025");
  target.press("?Annuleren");
  run.screen().press("?Annuleren");
  EXPECT_EQ(run.result().response, 2);
}

TEST_F(RelatieLijstenTest, PurchasePricesShowNetPriceDiscountAndSteps) {
  install();
  relation(500, "C");
  insert(Access::ARTIKEL, [] {
    ART.CODE = "A1";
    ART.ZOEKCODE = "KUNSTMEST";
    ART.OMSCHRIJVING = "Kunstmest 25 kg";
    ART.GROEP = 1;
  });
  insert(Access::PRIJSINKOOP, [] {
    PRI.RELATIE = 500;
    PRI.STAFFELS = "G";
    PRI.ARTIKEL = "A1";
    PRI.VALUTA = "EUR";
    PRI.PRIJS = *rt::Decimal::parse("19.99");
    PRI.KORTING = *rt::Decimal::parse("12.5");
    PRI.STAFFELS = "P";
    PRI.PRIJS2 = *rt::Decimal::parse("12.50");
    PRI.STAFFEL2 = 10;
    PRI.STAFFEL3 = 20;  // no price: blank
    PRI.PRIJS4 = *rt::Decimal::parse("9");
    PRI.STAFFEL4 = 50;
  });
  // A second creditor with a price for the same article. The list of relation 500 must still have
  // one row, so it has to select on the relation and not just on the article.
  relation(501, "C");
  insert(Access::PRIJSINKOOP, [] {
    PRI.RELATIE = 501;
    PRI.STAFFELS = "G";
    PRI.ARTIKEL = "A1";
    PRI.VALUTA = "EUR";
  });
  auto run = form('C', 500, rt::ui::Request::Change);
  Screen f = run.screen();
  // Column 5 is the price less the discount: 19,99 less 12,5% is 17,49125, shown as 17,49. Columns
  // 6 to 8 are the steps 2 to 4; step 3 has a quantity of 20 but no price and so stays empty.
  const auto rows = f.rows("?BROWSE:INKOOPPRIJZEN");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1], "KUNSTMEST");
  EXPECT_EQ(rows[0][2], "Kunstmest 25 kg");
  EXPECT_EQ(strip(rows[0][3]), "19,99");
  EXPECT_EQ(rows[0][4], "12,5%");
  EXPECT_EQ(strip(rows[0][5]), "17,49");
  EXPECT_EQ(rows[0][6], "        12,50 (10+)");
  EXPECT_EQ(rows[0][7], "");
  EXPECT_EQ(rows[0][8], "         9,00 (50+)");
  EXPECT_EQ(f.list("?BROWSE:INKOOPPRIJZEN").columns[5].width, f.list("?BROWSE:INKOOPPRIJZEN").columns[3].width);
  f.press("?Annuleren");
  EXPECT_EQ(run.result().response, 2);
}

TEST_F(RelatieLijstenTest, AgreementMarginsOnlyForArticlesInTheOwnCurrencyAndCtrlMShowsThemWithRight255) {
  install();
  relation(600, "D");
  insert(Access::GROEP, [] {
    GRP.NUMMER = 7;
    GRP.SOORT = "A";
    GRP.NAAM = "Veevoer";
  });
  for (auto [code, warehouse] : {std::pair{"A1", "10"}, std::pair{"A2", "10"}})
    insert(Access::ARTIKEL, [code, warehouse] {
      ART.CODE = code;
      ART.OMSCHRIJVING = std::string("Artikel ") + code;
      ART.GROEP = 1;
      ART.MAGAZIJNPRIJS = *rt::Decimal::parse(warehouse);
    });
  struct Row {
    const char* valuta;
    const char* artikel;
    std::int16_t groep;
    const char* prijs;
  };
  // Each row tries one rule against a warehouse price of 10. The group has no article and so no
  // margin. A1 at 12,50 earns 2,50, which is 20,0% of its price. A2 at 0 gives -10,00 and no
  // percentage, as there is no price to divide by. The USD row stays blank because the
  // administration keeps EUR.
  for (const Row& r : std::vector<Row>{{"EUR", "", 7, "0"}, {"EUR", "A1", 0, "12.50"}, {"EUR", "A2", 0, "0"}, {"USD", "A1", 0, "30"}})
    insert(Access::PRIJSAFSPRAAK, [&r] {
      PRA.RELATIE = 600;
      PRA.STAFFELS = "G";
      PRA.VALUTA = r.valuta;
      PRA.ARTIKEL = r.artikel;
      PRA.GROEP = r.groep;
      PRA.PRIJS = *rt::Decimal::parse(r.prijs);
      PRA.KORTING = *rt::Decimal::parse("5");
    });
  auto run = form('D', 600, rt::ui::Request::Change);
  Screen f = run.screen();
  std::vector<std::vector<std::string>> shown;
  for (const auto& row : f.rows("?BROWSE:AFSPRAKEN"))
    shown.push_back({strip(row[0]), row[1], row[4], strip(row[6]), strip(row[7]), strip(row[8])});
  // In key order: currency, article, group.
  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{
                       {"7", "Veevoer", "5%", "", "", ""},
                       {"A1", "Artikel A1", "5%", "10,00", "2,50", "20,0%"},
                       {"A2", "Artikel A2", "5%", "10,00", "-10,00", ""},
                       {"A1", "Artikel A1", "5%", "", "", ""},
                   }));
  // Every column it shows says what it holds: the currency too.
  std::vector<std::string> headers;
  // Columns of width 0 are hidden, so the three margin columns are not among the headers expected
  // here.
  for (const rt::ui::ListColumn& c : f.list("?BROWSE:AFSPRAKEN").columns)
    if (c.width > 0) headers.push_back(c.header);
  EXPECT_EQ(headers, (std::vector<std::string>{"Artikel(groep)", "Omschrijving", "Valuta", "Prijs", "Korting", "Staffel",
                                               "Laatste mutatie"}));
  // The lambda holds f by reference, so it reads the screen that f was last set to after a key
  // press.
  const auto widths = [&f] {
    const auto list = f.list("?BROWSE:AFSPRAKEN");
    return std::vector<int>{list.columns[6].width, list.columns[7].width, list.columns[8].width};
  };
  EXPECT_EQ(widths(), (std::vector<int>{0, 0, 0}));
  const rt::ui::Keystroke ctrl_m = rt::ui::ctrl(rt::ui::letter('M'));
  f.key(ctrl_m);
  f = run.screen();
  EXPECT_EQ(widths(), (std::vector<int>{48, 48, 30}));
  f.key(ctrl_m);
  f = run.screen();
  EXPECT_EQ(widths(), (std::vector<int>{0, 0, 0}));
  // The margins are hidden at this point, so the next press would show them. That they stay away
  // proves the right is looked at when the key is pressed and not when the form was opened.
  GLO::USERBEVOEGDHEID[255] = 1;
  f.key(ctrl_m);
  f = run.screen();
  EXPECT_EQ(widths(), (std::vector<int>{0, 0, 0})) << "the margins are not for every eye";
  f.press("?Annuleren");
  EXPECT_EQ(run.result().response, 2);
}

TEST_F(RelatieLijstenTest, LayoutListsOfferTheOwnAndSharedLayoutsOfTheirKindByDescription) {
  struct Layout {
    int nummer;
    const char* soort;
    int admin;
    const char* omschrijving;
  };
  // Administration 0 marks a shared layout, 1 is the own one and 2 another. For invoices that
  // leaves numbers 2 and 1, and "Eigen factuur" comes before "Zakelijk", so the order is that of
  // the description and not of the number.
  for (const Layout& l : std::vector<Layout>{{1, "F", 0, "Zakelijk"}, {2, "F", 1, "Eigen factuur"}, {3, "F", 2, "Andere administratie"},
                                             {4, "P", 0, "Pakbon"}, {5, "I", 2, "Inkoop andere"}, {6, "I", 0, "Inkoop"},
                                             {7, "A", 1, "Aanvraag"}})
    insert(Access::LAYOUT, [&l] {
      LAY.NUMMER = l.nummer;
      LAY.SOORT = l.soort;
      LAY.ADMINISTRATIE = l.admin;
      LAY.OMSCHRIJVING = l.omschrijving;
    });
  // With an invoice layout chosen, its clear button has something to clear; the packing slip
  // layout is left empty to show the button disabled.
  relation(700, "D", [] { REL.LAYOUTFACTUUR = 2; });
  relation(701, "C");
  const auto offered = [](const Screen& f, const char* name) {
    std::vector<std::string> out;
    for (const rt::ui::Choice& c : f.control(name).choices)
      if (!c.text.empty()) out.push_back(c.text);
    return out;
  };
  {
    auto run = form('D', 700, rt::ui::Request::Change);
    Screen f = run.screen();
    EXPECT_EQ(offered(f, "?REL:LAYOUTFACTUUR"), (std::vector<std::string>{"Eigen factuur", "Zakelijk"}));
    EXPECT_EQ(offered(f, "?REL:LAYOUTPAKBON"), std::vector<std::string>{"Pakbon"});
    EXPECT_EQ(f.tooltip("?REL:LAYOUTFACTUURWis"), "Wis voorkeur factuurlay-out");
    EXPECT_TRUE(f.enabled("?REL:LAYOUTFACTUURWis"));
    EXPECT_FALSE(f.enabled("?REL:LAYOUTPAKBONWis")) << "nothing to clear";
    f.press("?Annuleren");
    EXPECT_EQ(run.result().response, 2);
  }
  auto run = form('C', 701, rt::ui::Request::Change);
  Screen f = run.screen();
  EXPECT_EQ(offered(f, "?REL:LAYOUTINKOOP"), std::vector<std::string>{"Inkoop"}) << "another administration's stays out";
  EXPECT_EQ(offered(f, "?REL:LAYOUTAANVRAAG"), std::vector<std::string>{"Aanvraag"});
  EXPECT_EQ(f.tooltip("?REL:LAYOUTAANVRAAGWis"), "Wis voorkeur aanvraaglay-out");
  f.press("?Annuleren");
  EXPECT_EQ(run.result().response, 2);
}

TEST_F(RelatieLijstenTest, DeliveryAddressesShowExpiredOverDefaultAndTheDefaultMovesOnlyInTheBuffer) {
  // The default is address 2, which has also expired. One cell holds both signs, so its icon 1
  // shows that expired wins over default.
  relation(800, "D", [] { REL.AFLEVERADRES = 2; });
  struct Address {
    int nummer;
    std::int32_t relatie;
    const char* naam;
    bool vervallen;
    const char* adres;
    int huisnummer;
    const char* toevoeging;
  };
  for (const Address& a : std::vector<Address>{{1, 800, "Loods", false, "veldweg", 12, ""},
                                               {2, 800, "Winkel", true, "Akkerlaan", 7, ""},
                                               {3, 800, "Stal", false, "Veldweg", 3, "b"},
                                               {1, 801, "Elders", false, "Akkerlaan", 1, ""}})
    insert(Access::AFLEVERADRES, [&a] {
      AFL.RELATIE = a.relatie;
      AFL.NUMMER = a.nummer;
      AFL.NAAM = a.naam;
      AFL.NAAMEXTRA = "achter";
      AFL.ADRES = a.adres;
      AFL.HUISNUMMER = a.huisnummer;
      AFL.TOEVOEGING = a.toevoeging;
      AFL.VERVALLEN = a.vervallen ? 1 : 0;
    });
  auto run = form('D', 800, rt::ui::Request::Change);
  Screen f = run.screen();
  rt::ui::ListData list = f.list("?BROWSE:AFLEVERADRES");
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(list.columns[1].width, 0) << "a debtor's address shows its name under the other name";
  EXPECT_EQ(list.rows[0].cells[5].text, "Loods achter");
  EXPECT_EQ(strip(list.rows[0].cells[2].text), "veldweg 12");
  EXPECT_EQ(list.rows[1].cells[0].icon, 1);
  EXPECT_EQ(list.rows[1].cells[0].tooltip, "Vervallen");
  EXPECT_EQ(list.rows[0].cells[0].icon, 0);
  const auto streets = [&f] {
    std::vector<std::string> out;
    for (const auto& row : f.rows("?BROWSE:AFLEVERADRES")) out.push_back(strip(row[2]));
    return out;
  };
  // The address column sorts by street without case, then house number and addition.
  f.header_click("?BROWSE:AFLEVERADRES", 2);
  // The two Veldweg rows count as the same street in spite of their case, so the house number
  // decides, and as a number: 3 comes before 12, while as text "12" would come first.
  EXPECT_EQ(streets(), (std::vector<std::string>{"Akkerlaan 7", "Veldweg 3 b", "veldweg 12"}));
  f.header_click("?BROWSE:AFLEVERADRES", 2);
  EXPECT_EQ(streets(), (std::vector<std::string>{"veldweg 12", "Veldweg 3 b", "Akkerlaan 7"}));
  f.header_click("?BROWSE:AFLEVERADRES", 2, rt::ui::modifier::Shift);
  EXPECT_EQ(streets(), (std::vector<std::string>{"veldweg 12", "Akkerlaan 7", "Veldweg 3 b"})) << "the key's order again";
  // This relies on the key's order having just been restored: row 2 is then address 3. In the
  // descending order before it, the same row was Akkerlaan 7, which is address 2.
  f.select_row("?BROWSE:AFLEVERADRES", 2);
  f.press("?BUTTON:AFLEVERADRES");
  list = f.list("?BROWSE:AFLEVERADRES");
  EXPECT_EQ(list.rows[2].cells[0].icon, 2);
  EXPECT_EQ(list.rows[2].cells[0].tooltip, "Standaard afleveradres");
  f.press("?OK");
  EXPECT_EQ(run.result().fields.at("AFLEVERADRES"), 3);

  // A relation only shown opens none of its addresses, though "Raadplegen" stays.
  auto view = form('D', 800, rt::ui::Request::View);
  Screen v = view.screen();
  v.select_row("?BROWSE:AFLEVERADRES", 0);
  EXPECT_TRUE(v.enabled("?BROWSE:AFLEVERADRESRaadplegen"));
  EXPECT_FALSE(v.enabled("?BUTTON:AFLEVERADRES"));
  v.press("?BROWSE:AFLEVERADRESRaadplegen");
  // The caption is still that of the relation form, which shows that the press opened no address
  // form.
  EXPECT_EQ(view.screen().caption(), v.caption());
  view.screen().press("?OK");
  EXPECT_EQ(view.result().response, 2);
}

TEST_F(RelatieLijstenTest, SectorTicksAreStoredWithTheRelationAndACancelStoresNone) { sector_ticks_wait_for_ok(); }

TEST_F(RelatieLijstenTest, SectorTicksAndRolesOnTheDataServer) {
  // The store has to be chosen before the first row goes in, which is why the fixture's base rows
  // wait for the first relation. If use_data_server() gives false, the test ends here without
  // checking anything.
  if (!use_data_server()) return;
  sector_ticks_wait_for_ok();
  // Relation 900 was made by the shared sector checks, so this person only has to point to it.
  person(91, 900, "Jansen");
  auto run = form('D', 900, rt::ui::Request::Change);
  Screen f = run.screen();
  f.select_row("?BROWSE:PERSOON", 0);
  f.press("?BUTTON:STANDAARD");
  f.press("?OK");
  EXPECT_EQ(run.result().fields.at("CONTACTPERSOON"), 91);
}

}  // namespace
}  // namespace ovmaster::testing

namespace ovmaster::testing {
namespace {

using rt::ui::Request;
using rt::ui::testing::Screen;

// The lists on the relation form itself: what the form and the lists tell each other.
using RelatieLijstenOpFormulier = RelatieFormTest;

TEST_F(RelatieLijstenOpFormulier, TheOneOffDebtorsAddressesShowTheirOwnNamesWithoutADefault) {
  seed_codes();
  // The setting names relation 10 as the one-off debtor and must be stored before the form starts.
  // Relation 11 is an ordinary debtor to compare it with.
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "EenmaligeDebiteur", "10"), 0);
  add_relation(10, "D", "Eenmalige klanten");
  add_relation(11, "D", "Jansen");
  for (std::int32_t rel : {10, 11})
    insert(Access::AFLEVERADRES, [rel] {
      AFL.RELATIE = rel;
      AFL.NUMMER = 1;
      AFL.NAAM = "Klant";
    });
  struct Case {
    std::int32_t relation;
    int naam_width, afwijkend_width;
    bool standaard;
  };
  // For the one-off debtor column 1 shows the name at width 140, column 5 is hidden and there is
  // no button to choose a default. For the ordinary debtor it is the other way round, with column
  // 5 at 160.
  for (const Case& c : {Case{10, 140, 0, false}, Case{11, 0, 160, true}}) {
    SCOPED_TRACE(c.relation);
    auto run = form(Request::Change, "D", c.relation);
    Screen f = run.screen();
    const rt::ui::ListData list = f.list("?BROWSE:AFLEVERADRES");
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.columns[1].width, c.naam_width);
    EXPECT_EQ(list.columns[5].width, c.afwijkend_width);
    EXPECT_EQ(!f.hidden("?BUTTON:AFLEVERADRES"), c.standaard);
    f.press("?Annuleren");
    // The cancel may end the form at once or first ask a question, so ended() is checked before a
    // message is answered.
    if (!run.ended()) run.screen().answer(rt::MessageAnswer::No);
    run.result();
  }
}

TEST_F(RelatieLijstenOpFormulier, PersonsWhoOrderOnlineKeepTheRelationOnlineAndCtrlMShowsTheMargins) {
  seed_codes();
  add_relation(20, "D", "Jansen", [] { REL.ONLINE = 1; });
  add_relation(21, "D", "De Vries", [] { REL.ONLINE = 1; });
  add_person(201, 20, "piet@jansen.nl");
  // add_person is given no online flag, so the stored person is fetched into the buffer first and
  // changed there; the update then keeps the other fields as they were.
  Access::PERSOON->open();
  PER.NUMMER = 201;
  Access::PERSOON->fetch(PER.NummerKey);
  PER.ONLINE = 1;
  Access::PERSOON->update();
  Access::PERSOON->close();
  struct Case {
    std::int32_t relation;
    bool switch_enabled;
  };
  // Relation 20 has a person who orders online, so its own switch is locked; relation 21 has none
  // and may be switched. The first run ends with the margins shown, yet the second starts with
  // width 0 again, so the choice does not outlast the form.
  for (const Case& c : {Case{20, false}, Case{21, true}}) {
    SCOPED_TRACE(c.relation);
    auto run = form(Request::Change, "D", c.relation);
    Screen f = run.screen();
    EXPECT_EQ(f.enabled("?REL:ONLINE"), c.switch_enabled);
    EXPECT_EQ(f.list("?BROWSE:AFSPRAKEN").columns[6].width, 0);
    f.key(rt::ui::ctrl(rt::ui::letter('m')));
    f = run.screen();
    EXPECT_EQ(f.list("?BROWSE:AFSPRAKEN").columns[6].width, 48);
    f.press("?Annuleren");
    run.result();
  }
}

}  // namespace
}  // namespace ovmaster::testing
