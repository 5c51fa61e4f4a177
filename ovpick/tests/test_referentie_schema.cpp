// The reference chart's lookup and form: the buttons by table and right, the keys and the
// context menu, the lookup's answers to the ledger account form, the buttons that start the
// XML exchange, and the form's checks of side, level and unique code and number.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/windows.h"
#include "ovpick/ovpick.h"
#include "ovpick/referentie_schema.h"
#include "ovpick/tests/ovpick_fixture.h"
#include "ovcodes/finance/schema.h"
#include "ovcodes/tests/ledger_codes_fixture.h"
#include "runtime/data/relation_manager.h"
#include "runtime/qt/application.h"
#include "runtime/ui/kit/list.h"

namespace ovpick::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::ctrl;
using rt::ui::KeyCode;
using rt::ui::letter;
using rt::ui::plain;
using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

// code, number, description, side, level, wrapper
using Account = std::tuple<const char*, const char*, const char*, const char*, int, const char*>;

// What the lookup's exchange buttons ran, in place of the XML export and import.
std::atomic<int> g_exports{0};
std::atomic<int> g_imports{0};

void store(std::initializer_list<Account> accounts) {
  ASSERT_EQ(Access::REFERENTIEGROOTBOEKSCHEMA->open(), rt::Severity::Benign);
  for (const auto& [code, number, description, side, level, wrapper] : accounts) {
    RGS.clear();
    RGS.CODE = code;
    RGS.NUMMER = number;
    RGS.OMSCHRIJVING = description;
    RGS.DC = side;
    RGS.NIVEAU = level;
    RGS.OMSLAGCODE = wrapper;
    EXPECT_EQ(Access::REFERENTIEGROOTBOEKSCHEMA->insert(), rt::Severity::Benign) << code;
  }
  Access::REFERENTIEGROOTBOEKSCHEMA->close();
}

// An import that brings three accounts, out of code order.
void ImportThree() {
  ++g_imports;
  store({{"WOmzArt", "8001000", "Omzet goederen", "C", 3, ""},
         {"BLimKas", "1001000", "Kasmiddelen", "D", 3, ""},
         {"BIva", "0100000", "Immateriële vaste activa", "D", 2, "BIvaOms"}});
}
void ExportCounted() { ++g_exports; }

class ReferentieSchemaTest : public LookupTest {
protected:
  void SetUp() override {
    LookupTest::SetUp();
    // What an earlier test left of the lookup's header sort.
    ovtest::program_settings().remove("SelectReferentieGrootboekschema", "SortHeader_1");
    g_exports = 0;
    g_imports = 0;
  }
  void TearDown() override {
    GLO::USERBEVOEGDHEID[2] = 0;
    LookupTest::TearDown();
  }

  // The stored accounts as "code|number|description|side|level|wrapper", in code order.
  std::vector<std::string> stored() {
    auto read = driver_->start("lezen", [] {
      std::vector<std::string> out;
      Access::REFERENTIEGROOTBOEKSCHEMA->open();
      Access::REFERENTIEGROOTBOEKSCHEMA->set(&RGS.CodeKey);
      while (Access::REFERENTIEGROOTBOEKSCHEMA->next() == rt::Severity::Benign)
        out.push_back(RGS.CODE.str() + "|" + RGS.NUMMER.str() + "|" + RGS.OMSCHRIJVING.str() + "|" + RGS.DC.str() +
                      "|" + std::to_string(RGS.NIVEAU.get_int()) + "|" + RGS.OMSLAGCODE.str());
      Access::REFERENTIEGROOTBOEKSCHEMA->close();
      return out;
    });
    return read.result();
  }

  struct Outcome {
    int response = 0;
    std::string code, description;
    friend bool operator==(const Outcome&, const Outcome&) = default;
  };
  // The lookup (or, with `exchange`, its declaration with the counting buttons) called with
  // `request`, the buffer holding `code` as a caller leaves it.
  rt::ui::testing::Run<Outcome> lookup(int request, std::string code = {}, bool exchange = false) {
    return driver_->start("SelectReferentieGrootboekschema", [request, code, exchange] {
      RGS.clear();
      RGS.CODE = code;
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      if (exchange)
        ovlogic::run_list(referentie_schema_select(ReferentieSchemaExchange{ImportThree, ExportCounted}),
                          Ovpick::settings());
      else
        SelectReferentieGrootboekschema();
      return Outcome{GLOBALRESPONSE, RGS.CODE.str(), RGS.OMSCHRIJVING.str()};
    });
  }
  // The form called with `request` on the stored account `code`.
  rt::ui::testing::Run<Outcome> form(int request, std::string code = {}) {
    return driver_->start("UpdateReferentieGrootboekschema", [request, code] {
      Relate::REFERENTIEGROOTBOEKSCHEMA->open();
      RGS.clear();
      if (!code.empty()) {
        RGS.CODE = code;
        Access::REFERENTIEGROOTBOEKSCHEMA->fetch(RGS.CodeKey);
      }
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateReferentieGrootboekschema();
      Relate::REFERENTIEGROOTBOEKSCHEMA->close();
      return Outcome{GLOBALRESPONSE, RGS.CODE.str(), RGS.OMSCHRIJVING.str()};
    });
  }

  void buttons_follow_the_table_and_right_two();
  void duplicates_are_refused();

  // The items of an open popup menu: text (without "&") to enabled.
  static std::map<std::string, bool> menu_items(const Screen& menu) {
    std::map<std::string, bool> out;
    for (const rt::ui::Control& c : menu.snapshot()->controls) {
      std::string text;
      for (char ch : c.text)
        if (ch != '&') text += ch;
      out[text] = c.enabled;
    }
    return out;
  }
};

void ReferentieSchemaTest::buttons_follow_the_table_and_right_two() {
  struct Case {
    bool filled, may_maintain;
  };
  for (Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(::testing::Message() << "filled " << c.filled << ", right 2 " << c.may_maintain);
    if (c.filled && stored().empty()) store({{"BIva", "0100000", "Immateriële vaste activa", "D", 2, ""}});
    GLO::USERBEVOEGDHEID[2] = c.may_maintain ? 0 : 1;
    auto run = lookup(4);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Selecteer een code uit het Referentie Grootboekschema");
    if (c.filled) s.select_row("?Browse", 0);
    EXPECT_EQ(s.enabled("?Importeren"), !c.filled);
    EXPECT_TRUE(s.hidden("?Exporteren"));
    EXPECT_EQ(s.enabled("?Toevoegen"), c.may_maintain);
    EXPECT_EQ(s.enabled("?Wijzigen"), c.may_maintain && c.filled);
    EXPECT_EQ(s.enabled("?Verwijderen"), c.may_maintain && c.filled);
    EXPECT_EQ(s.enabled("?Selecteren"), c.filled);
    for (const char* absent : {"?Raadplegen", "?Afdrukken"}) EXPECT_TRUE(s.hidden(absent)) << absent;

    // Without the right the keys open no form either.
    s.key("?Browse", plain(KeyCode::Insert));
    Screen now = run.screen();
    EXPECT_EQ(now.caption(), c.may_maintain ? "Een nieuwe code aanmaken" : s.caption());
    if (c.may_maintain) now.press("?Annuleren");

    // Hidden, "Exporteren" is not in the context menu; shown, it is there as the button is.
    s.context_menu("?Browse");
    EXPECT_EQ(menu_items(run.screen()).count("Exporteren"), 0u);
    run.screen().close();
    s.key("?Browse", ctrl(letter('e')));
    EXPECT_FALSE(s.hidden("?Exporteren"));
    EXPECT_EQ(s.enabled("?Exporteren"), c.filled);
    s.context_menu("?Browse");
    EXPECT_EQ(menu_items(run.screen()).at("Exporteren"), c.filled);
    run.screen().close();
    s.key("?Browse", ctrl(letter('e')));
    EXPECT_TRUE(s.hidden("?Exporteren"));

    // Ctrl+I turns "Importeren" over, and back.
    s.key("?Browse", ctrl(letter('i')));
    EXPECT_EQ(s.enabled("?Importeren"), c.filled);
    s.key("?Browse", ctrl(letter('i')));
    EXPECT_EQ(s.enabled("?Importeren"), !c.filled);
    s.close();
    EXPECT_EQ(run.result().response, 2);
  }
}

TEST_F(ReferentieSchemaTest, TheButtonsFollowTheTableAndRightTwo) { buttons_follow_the_table_and_right_two(); }

TEST_F(ReferentieSchemaTest, TheButtonsFollowTheTableAndRightTwoOnTheDataServer) {
  if (use_data_server()) buttons_follow_the_table_and_right_two();
}

TEST_F(ReferentieSchemaTest, TheLookupShowsItsColumnsAndButtonsAsDeclared) {
  store({{"BIva", "0100000", "Immateriële vaste activa", "D", 2, "BIvaOms"}});
  auto run = lookup(4);
  Screen s = run.screen();
  EXPECT_EQ(s.snapshot()->icon, "Icons\\magnifier.ico");
  const rt::ui::ListData list = s.list("?Browse");
  std::vector<std::string> headers;
  for (const rt::ui::ListColumn& c : list.columns) headers.push_back(c.header);
  EXPECT_EQ(headers, (std::vector<std::string>{"Code", "Nummer", "Omschrijving", "DC", "Niv.", "Omslagcode"}));
  EXPECT_EQ(list.columns[3].align, rt::ui::Align::Center);
  EXPECT_EQ(list.columns[4].align, rt::ui::Align::Center);
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"BIva", "0100000", "Immateriële vaste activa", "D", "2", "BIvaOms"}}));
  struct Button {
    const char* name;
    const char* text;
    const char* icon;
    const char* tip;
  };
  for (Button b : {Button{"?Toevoegen", "Toevoegen", "Icons\\page_white_add.ico", "Een nieuw item toevoegen"},
                   Button{"?Wijzigen", "Wijzigen", "Icons\\page_white_edit.ico", "Wijzig het geselecteerde item"},
                   Button{"?Verwijderen", "Verwijderen", "Icons\\page_white_delete.ico",
                          "Verwijder het geselecteerde item"},
                   Button{"?Selecteren", "Selecteren", "Icons\\page_white_get.ico", "Kies het geselecteerde item"},
                   Button{"?Importeren", "Importeren", "Icons\\inbox_download.ico", ""},
                   Button{"?Exporteren", "Exporteren", "Icons\\inbox_upload.ico", ""}}) {
    const rt::ui::Control c = s.control(b.name);
    EXPECT_EQ(c.text, b.text) << b.name;
    EXPECT_EQ(c.icon, b.icon) << b.name;
    EXPECT_EQ(c.tooltip, b.tip) << b.name;
  }
  bool general_tab = false;
  for (const rt::ui::Control& c : s.snapshot()->controls)
    general_tab = general_tab || (c.kind == rt::ui::ControlKind::Tab && c.text == "Algemeen");
  EXPECT_TRUE(general_tab);
  s.close();
  run.result();
}

// Each header sorts by its column's own field, rows without a number too, and the locator
// then searches that column; the choice is kept for the next time.
TEST_F(ReferentieSchemaTest, TheHeadersSortByTheirColumns) {
  store({{"BIva", "0100000", "Immateriële vaste activa", "D", 2, ""},
         {"BLimKas", "", "Kasmiddelen", "D", 3, ""},
         {"WOmz", "8000000", "Netto-omzet", "C", 1, ""}});
  auto codes = [](const Screen& s) {
    std::vector<std::string> out;
    for (const auto& row : s.rows("?Browse")) out.push_back(row[0]);
    return out;
  };
  auto run = lookup(4);
  Screen s = run.screen();
  s.header_click("?Browse", 1);  // Nummer
  EXPECT_EQ(codes(s), (std::vector<std::string>{"BLimKas", "BIva", "WOmz"}));
  s.header_click("?Browse", 4);  // Niv.
  EXPECT_EQ(codes(s), (std::vector<std::string>{"WOmz", "BIva", "BLimKas"}));
  s.type("?Locator1", "2");
  EXPECT_EQ(s.selected("?Browse"), 1);
  s.close();
  run.result();

  auto again = lookup(4);
  EXPECT_EQ(codes(again.screen()), (std::vector<std::string>{"WOmz", "BIva", "BLimKas"}));
  again.screen().close();
  again.result();
}

// The ledger account form leaves a code in the buffer and calls the lookup with 4: it opens on
// that code, answers 1 with the whole chosen account, or 2 with the buffer as it was. Viewing
// opens no form.
TEST_F(ReferentieSchemaTest, TheLookupAnswersTheLedgerAccountForm) {
  store({{"BIva", "0100000", "Immateriële vaste activa", "D", 2, ""},
         {"BLimKas", "1001000", "Kasmiddelen", "D", 3, ""},
         {"WOmzArt", "8001000", "Omzet goederen", "C", 3, ""}});
  auto chosen = lookup(4, "BLimKas");
  Screen s = chosen.screen();
  EXPECT_EQ(s.selected("?Browse"), 1);
  s.select_row("?Browse", 2);
  s.press("?Selecteren");
  EXPECT_EQ(chosen.result(), (Outcome{1, "WOmzArt", "Omzet goederen"}));

  auto closed = lookup(4, "BLimKas");
  Screen c = closed.screen();
  c.select_row("?Browse", 0);
  c.close();
  EXPECT_EQ(closed.result(), (Outcome{2, "BLimKas", ""}));

  auto viewed = lookup(6);
  Screen v = viewed.screen();
  for (const char* b : {"?Toevoegen", "?Wijzigen", "?Verwijderen"}) EXPECT_FALSE(v.enabled(b)) << b;
  v.open_row("?Browse", 0);
  EXPECT_EQ(viewed.screen().ref(), v.ref());
  v.close();
  viewed.result();
}

// From the lookup the three buttons maintain the chart through the form: a change shows in the
// list, a delete is asked first.
TEST_F(ReferentieSchemaTest, TheLookupChangesAndDeletesThroughItsForm) {
  store({{"BIva", "0100000", "Immateriële vaste activa", "D", 2, ""},
         {"BLimKas", "1001000", "Kasmiddelen", "D", 3, ""}});
  auto run = lookup(4);
  Screen s = run.screen();
  s.select_row("?Browse", 1);
  s.press("?Wijzigen");
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Code wijzigen");
  f.type("?RGS:OMSCHRIJVING", "Kas");
  f.press("?OK");
  EXPECT_EQ(s.rows("?Browse")[1][2], "Kas");

  s.select_row("?Browse", 0);
  s.press("?Verwijderen");
  Screen ask = run.screen();
  EXPECT_EQ(ask.caption(), "Bevestig verwijderen");
  ask.answer(MessageAnswer::Yes);
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"BLimKas", "1001000", "Kas", "D", "3", ""}}));
  s.close();
  EXPECT_EQ(run.result().response, 2);
}

// "Importeren" reloads the list from the table; "Exporteren" runs from its button and from the
// context menu. Neither needs right 2.
TEST_F(ReferentieSchemaTest, ImportingAndExportingFromTheLookup) {
  GLO::USERBEVOEGDHEID[2] = 1;
  auto run = lookup(4, {}, true);
  Screen s = run.screen();
  s.press("?Importeren");
  EXPECT_EQ(g_imports, 1);
  EXPECT_EQ(s.focus(), "?Browse");
  EXPECT_EQ(s.rows("?Browse"),
            (Rows{{"BIva", "0100000", "Immateriële vaste activa", "D", "2", "BIvaOms"},
                  {"BLimKas", "1001000", "Kasmiddelen", "D", "3", ""},
                  {"WOmzArt", "8001000", "Omzet goederen", "C", "3", ""}}));
  s.key("?Browse", ctrl(letter('e')));
  ASSERT_TRUE(s.enabled("?Exporteren"));
  s.press("?Exporteren");
  s.context_menu("?Browse", 1);
  run.screen().choose_item("Exporteren");
  EXPECT_EQ(g_exports, 2);
  s.select_row("?Browse", 1);
  s.press("?Selecteren");
  EXPECT_EQ(run.result(), (Outcome{1, "BLimKas", "Kasmiddelen"}));
}

// The form: its texts, the side as a drop list, a level outside 1 to 5 refused quietly where it
// is typed and with the table's message on "OK", and Ctrl+H from the account saved last.
TEST_F(ReferentieSchemaTest, TheFormChecksSideAndLevelAndPutsBackTheLastAccount) {
  // From the list, so that both forms run on one thread, whose last saved account Ctrl+H uses.
  auto run = lookup(0);
  Screen list = run.screen();
  list.press("?Toevoegen");
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Een nieuwe code aanmaken");
  struct Field {
    const char* name;
    const char* prompt;
    const char* tip;
  };
  for (Field field : {Field{"?RGS:CODE", "&Code:", "Unieke code RGS"},
                      Field{"?RGS:NUMMER", "&Nummer:", "Uniek nummer RGS"},
                      Field{"?RGS:OMSCHRIJVING", "&Omschrijving:", "Omschrijven van de grootboekrekening"},
                      Field{"?RGS:DC", "&D/C:", "Kies debet of credit"},
                      Field{"?RGS:NIVEAU", "&Niveau:", "Niveau grootboekrekening"},
                      Field{"?RGS:OMSLAGCODE", "O&mslagcode:", "Grootboekcode indien saldo D/C omgekeerd is"}})
    EXPECT_EQ(f.tooltip(field.name), field.tip) << field.name;
  EXPECT_EQ(f.control("?RGS:DC").choices,
            (std::vector<rt::ui::Choice>{{"Debet", "D"}, {"Credit", "C"}}));
  EXPECT_EQ(f.focus(), "?RGS:CODE");

  f.type("?RGS:CODE", "BLimKas");
  f.type("?RGS:NUMMER", "1001000");
  f.type("?RGS:OMSCHRIJVING", "Kasmiddelen & kleine kas");
  f.type("?RGS:NIVEAU", "7");
  EXPECT_EQ(f.focus(), "?RGS:NIVEAU");  // put back there, without a box
  EXPECT_EQ(run.screen().ref(), f.ref());

  // On "OK" each refusal names its field with the table's message; the side's is the one
  // message of the record layer that is in English.
  struct Refusal {
    const char* side;
    const char* level;
    const char* field;
    const char* title;
    const char* text;
  };
  for (Refusal r : {Refusal{"", "3", "?RGS:DC", "Fout",
                            "De waarde van Kies debet of credit moet een van deze zijn: 'Debet','Credit'."},
                    Refusal{"Debet", "7", "?RGS:NIVEAU", "Fout",
                            "De waarde voor Niveau grootboekrekening moet tussen de waarde 1 .. 5 liggen."},
                    Refusal{"Credit", "0", "?RGS:NIVEAU", "Fout",
                            "De waarde voor Niveau grootboekrekening moet tussen de waarde 1 .. 5 liggen."}}) {
    SCOPED_TRACE(r.level);
    if (*r.side != '\0') f.choose("?RGS:DC", r.side);
    f.type("?RGS:NIVEAU", r.level);
    f.focus("?RGS:OMSLAGCODE");
    f.press("?OK");
    Screen box = run.screen();
    ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(box.caption(), r.title);
    EXPECT_EQ(box.message().text, r.text);
    box.answer(MessageAnswer::Ok);
    EXPECT_EQ(f.focus(), r.field);
  }
  EXPECT_TRUE(stored().empty());
  f.type("?RGS:NIVEAU", "3");
  f.press("?OK");
  EXPECT_FALSE(f.open());
  EXPECT_EQ(stored(), std::vector<std::string>{"BLimKas|1001000|Kasmiddelen & kleine kas|C|3|"});

  list.press("?Toevoegen");
  Screen g = run.screen();
  for (const char* name :
       {"?RGS:CODE", "?RGS:NUMMER", "?RGS:OMSCHRIJVING", "?RGS:DC", "?RGS:NIVEAU", "?RGS:OMSLAGCODE"})
    g.key(name, ctrl(letter('h')));
  EXPECT_EQ(g.value("?RGS:CODE"), "BLimKas");
  EXPECT_EQ(g.value("?RGS:OMSCHRIJVING"), "Kasmiddelen & kleine kas");
  EXPECT_EQ(g.value("?RGS:DC"), "C");
  EXPECT_EQ(g.value("?RGS:NIVEAU"), "3");
  g.press("?Annuleren");
  Screen ask = run.screen();
  EXPECT_EQ(ask.message().text, "Weet u zeker dat u wilt annuleren?");
  ask.answer(MessageAnswer::Yes);
  list.close();
  run.result();
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(ReferentieSchemaTest, ViewingShowsTheAccountReadOnly) {
  store({{"BIva", "0100000", "Immateriële vaste activa", "D", 2, ""}});
  auto run = form(6, "BIva");
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Code raadplegen");
  for (const char* name : {"?RGS:CODE", "?RGS:NUMMER", "?RGS:OMSCHRIJVING", "?RGS:NIVEAU", "?RGS:OMSLAGCODE"})
    EXPECT_TRUE(f.read_only(name)) << name;
  EXPECT_FALSE(f.enabled("?RGS:DC"));
  EXPECT_EQ(f.value("?RGS:DC"), "D");
  f.press("?OK");
  EXPECT_EQ(run.result().response, 2);
}

// A code that is used, or a number that is (whatever its case), is refused by the table's
// unique keys and the form stays open; numbers may be left blank on any number of accounts.
void ReferentieSchemaTest::duplicates_are_refused() {
  store({{"BIva", "A100000", "Immateriële vaste activa", "D", 2, ""}, {"BLimKas", "", "", "D", 3, ""}});
  auto run = form(1);
  Screen f = run.screen();
  f.choose("?RGS:DC", "Debet");
  f.type("?RGS:NIVEAU", "2");
  struct Case {
    const char* code;
    const char* number;
    const char* text;
  };
  for (Case c : {Case{"BIva", "0200000", "Er bestaat al een referentierekening met code BIva."},
                 Case{"BMva", "a100000", "Er bestaat al een referentierekening met nummer a100000."}}) {
    SCOPED_TRACE(c.code);
    f.type("?RGS:CODE", c.code);
    f.type("?RGS:NUMMER", c.number);
    f.press("?OK");
    Screen box = run.screen();
    EXPECT_EQ(box.caption(), "Geen unieke waarde");
    EXPECT_EQ(box.message().text, c.text);
    box.answer(MessageAnswer::Ok);
    EXPECT_TRUE(f.open());
  }
  f.type("?RGS:NUMMER", "");
  f.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  EXPECT_EQ(stored(), (std::vector<std::string>{"BIva|A100000|Immateriële vaste activa|D|2|", "BLimKas|||D|3|",
                                                "BMva|||D|2|"}));
}

TEST_F(ReferentieSchemaTest, ADuplicateCodeOrNumberIsRefused) { duplicates_are_refused(); }

TEST_F(ReferentieSchemaTest, ADuplicateCodeOrNumberIsRefusedOnTheDataServer) {
  if (use_data_server()) duplicates_are_refused();
}

class LedgerAccountTest : public ovcodes::testing::LedgerYearTest {};

// The ledger account form's code that the chart does not hold opens the lookup; the code
// chosen there is what the account stores, its description beside it.
TEST_F(LedgerAccountTest, AnUnknownReferenceCodeIsChosenFromTheLookup) {
  store({{"BLimBan", "1002000", "Tegoeden op bankgirorekeningen", "D", 3, ""},
         {"BLimKas", "1001000", "Kasmiddelen", "D", 3, ""}});
  auto run = driver_->start("UpdateSchema", [] {
    Relate::SCHEMA->open();
    GLOBALREQUEST = 1;
    UpdateSchema();
    const int response = GLOBALRESPONSE;
    SCH.NUMMER = 1000;
    const bool found = Access::SCHEMA->try_fetch(SCH.NummerKey) == rt::data::Status::Ok;
    Relate::SCHEMA->close();
    return std::pair{response, found ? SCH.RGS.str() : std::string("-")};
  });
  Screen f = run.screen();
  f.type("?SCH:NUMMER", "1000");
  f.type("?SCH:NAAM", "Kas");
  f.type("?SCH:RGS", "BLimK");
  Screen lookup = driver_->wait_for("Selecteer een code uit het Referentie Grootboekschema");
  EXPECT_TRUE(lookup.enabled("?Wijzigen"));
  lookup.open_row("?Browse", 1);
  EXPECT_EQ(f.value("?SCH:RGS"), "BLimKas");
  EXPECT_EQ(f.text("?SCH:RGSNaam"), "Kasmiddelen");
  f.press("?OK");
  EXPECT_EQ(run.result(), (std::pair{1, std::string("BLimKas")}));
}

// The lookup and the form as the Qt front end draws them, kept beside the test program.
TEST_F(ReferentieSchemaTest, Screenshots) {
  store({{"BIva", "0101000", "Immateriële vaste activa", "D", 2, ""},
         {"BIvaGoo", "0101010", "Goodwill", "D", 3, ""},
         {"BLim", "1000000", "Liquide middelen", "D", 1, ""},
         {"BLimKas", "1001000", "Kasmiddelen", "D", 3, ""},
         {"BLimBan", "1002000", "Tegoeden op bankgirorekeningen", "D", 3, "BSchKol"},
         {"BSchKol", "1510000", "Kortlopende schulden aan kredietinstellingen", "C", 3, "BLimBan"},
         {"WOmz", "8000000", "Netto-omzet", "C", 1, ""},
         {"WOmzArt", "8001000", "Opbrengst van de verkochte goederen", "C", 3, ""}});
  rt::qt::Application app(rt::qt::Application::Options{.offscreen = true});
  app.show();
  auto run = lookup(4, "BLimKas");
  Screen s = run.screen();
  s.key("?Browse", ctrl(letter('e')));
  ASSERT_TRUE(app.settle());
  EXPECT_TRUE(app.save_screenshot(s.ref().id(), "ovpick_rgs_select.png"));
  s.press("?Wijzigen");
  Screen f = run.screen();
  ASSERT_TRUE(app.settle());
  EXPECT_TRUE(app.save_screenshot(f.ref().id(), "ovpick_rgs_form.png"));
  f.press("?Annuleren");
  s.close();
  run.result();
}

}  // namespace
}  // namespace ovpick::testing
