// The relation form: what each kind sees and may use, a new relation's defaults and number,
// the rules of its fields, saving and deleting, and renumbering with Ctrl+W.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovlogic/addresses.h"
#include "ovlogic/documents.h"
#include "ovlogic/settings.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovmaster/tests/relatie_form_fixture.h"

namespace ovmaster::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::Request;
using rt::ui::testing::Screen;

TEST(RelatieFormRules, TheFirstNumberFollowsThePositionsSetting) {
  struct Case {
    std::int32_t drawn;
    const char* positions;
    std::int32_t first;
  } cases[] = {
      {124, "6", 100000},         // the first six-digit number
      {123457, "6", 123457},      // already six digits: the next number
      {7, "", 7},                 // no setting, or 0: left alone
      {7, "0", 7},
      {1, "1", 1},
      {5, "12", 100000000},       // at most nine positions
      {5, "abc", 5},
  };
  for (const Case& c : cases) EXPECT_EQ(first_relation_number(c.drawn, c.positions), c.first) << c.positions;
}

// Which controls and tabs each kind sees, and which rights disable what for which kind.
TEST_F(RelatieFormTest, EachKindSeesItsControlsAndItsRightsDisableThem) {
  seed_codes();
  const std::vector<std::pair<const char*, const char*>> shown = {
      {"?REL:KLANTNUMMER", "D"},      {"?KlantnummerCrediteur", "C"}, {"?REL:REKENING", "C"},
      {"?REL:INCASSOMANDAAT", "D"},   {"?REL:GEENAANMANING", "D"},    {"?REL:ONLINE", "D"},
      {"?REL:KOPIEFACTUUR", "D"},     {"?InkoopPerEmail", "C"},        {"?REL:ORDERKOSTEN", "C"},
      {"?REL:ORDERKOSTENTekst", "C"}, {"?TabExtra", "DC"},             {"?TabAfleveradressen", "D"},
      {"?TabPrijzen", "C"},           {"?TabAfspraken", "DC"},         {"?TabEigenCodes", "D"},
      {"?TabContactpersonen", "DCP"}, {"?TabCRM", "DCP"},              {"?TabBestanden", "DCP"},
      {"?REL:EMAIL", "DCP"},
  };
  for (const char* kind : {"D", "C", "P"}) {
    SCOPED_TRACE(kind);
    auto run = form(Request::Insert, kind);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), std::string(*kind == 'D' ? "Debiteur" : *kind == 'C' ? "Crediteur" : "Prospect") +
                               " toevoegen");
    for (const auto& [control, kinds] : shown)
      EXPECT_EQ(s.hidden(control), std::string(kinds).find(*kind) == std::string::npos) << control;
    // The number waits for Ctrl+W.
    EXPECT_FALSE(s.enabled("?REL:NUMMER"));
    s.press("?Annuleren");
    EXPECT_EQ(run.result().response, 2);
  }

  struct Right {
    const char* kind;
    std::int16_t right;
    const char* control;
    bool disabled;
  };
  const std::vector<Right> rights = {
      {"D", 160, "?TabFinancieel", true},  {"C", 160, "?TabFinancieel", false},
      {"C", 180, "?TabFinancieel", true},  {"C", 63, "?TabPrijzen", true},
      {"D", 65, "?TabAfspraken", true},    {"D", 217, "?REL:BETALINGSCONDITIE", true},
      {"D", 217, "?REL:BETALINGSCONDITIEZoek", true}, {"C", 217, "?REL:BETALINGSCONDITIE", false},
      {"P", 218, "?REL:VERZENDWIJZE", true}, {"C", 218, "?REL:VERZENDWIJZE", false},
      {"D", 51, "?REL:ONLINE", true},
  };
  for (const Right& r : rights) {
    SCOPED_TRACE(std::string(r.kind) + " " + std::to_string(r.right));
    GLO::USERBEVOEGDHEID[r.right] = 1;
    auto run = form(Request::Insert, r.kind);
    Screen s = run.screen();
    EXPECT_EQ(!s.enabled(r.control), r.disabled) << r.control;
    s.press("?Annuleren");
    run.result();
    GLO::USERBEVOEGDHEID[r.right] = 0;
  }
}

// A new debtor: its number raised to the administration's positions, the workstation's
// country, the search name from the name, and the save's clean-ups of the postcodes.
TEST_F(RelatieFormTest, ANewRelationGetsItsDefaultsNumberAndSearchName) {
  seed_codes();
  add_relation(123, "D", "Bestaand");
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "PositiesRelatie", "6"), 0);
  const std::filesystem::path ini = folder_ / "appset.ini";
  std::ofstream(ini) << "[AppSet]\nEigenLandcode=BE\n";
  CON::VOORKEUREN = ini.string();

  auto run = form(Request::Insert, "D");
  Screen s = run.screen();
  EXPECT_EQ(strip(s.value("?REL:NUMMER")), "100000");
  EXPECT_EQ(s.value("?REL:LAND"), "BE");
  EXPECT_EQ(s.focus(), "?REL:NAAM");
  s.type("?REL:NAAM", "Jansen Transport BV");
  EXPECT_EQ(s.value("?REL:ZOEKNAAM"), "JANSEN");
  s.type("?REL:GROEP", "1");
  EXPECT_EQ(s.text("?REL:GROEPNaam"), "Groothandel");
  s.type("?REL:POSTCODE", "0000");
  s.type("?REL:POSTCODE2", "B-1000");
  s.press("?OK");
  const Outcome out = run.result();
  CON::VOORKEUREN = std::string();
  EXPECT_EQ(out.response, 1);
  EXPECT_EQ(out.number, 100000);
  EXPECT_EQ(out.request_after, 0);
  EXPECT_EQ(rows(Access::RELATIE, REL.NummerKey,
                 [] {
                   return std::to_string(REL.NUMMER.value()) + "|" + REL.SOORT.str() + "|" + REL.LAND.str() + "|" +
                          REL.ZOEKNAAM.str() + "|" + REL.POSTCODE.str() + "|" + REL.POSTCODESORTEER.str();
                 }),
            (std::vector<std::string>{"123|D|NL|||", "100000|D|BE|JANSEN||B-1000"}));
}

// The place follows a new postcode the postcode table knows; an unknown one keeps the typed
// place; the country sets both postcode pictures.
TEST_F(RelatieFormTest, ThePlaceFollowsAKnownPostcodeAndTheCountryThePicture) {
  seed_codes();
  add_relation(10, "D", "Jansen");
  insert(Access::POSTCODE, [] {
    PST.LAND = "NL";
    PST.CODEVAN = 9700;
    PST.CODETOT = 9799;
    PST.PLAATS = "Groningen";
  });
  const std::string groningen = Ovlogic::GETPLAATSNAAM("NL", 9712);
  ASSERT_EQ(Ovlogic::GETPLAATSNAAM("NL", 1011), "");

  auto run = form(Request::Change, "D", 10);
  Screen s = run.screen();
  EXPECT_EQ(s.control("?REL:POSTCODE").picture, "@K#### ^^Kb");
  s.type("?REL:PLAATS", "Haren");
  s.type("?REL:POSTCODE", "9712 AB");
  EXPECT_EQ(s.value("?REL:PLAATS"), groningen.empty() ? "Haren" : groningen);
  s.type("?REL:PLAATS2", "Amsterdam");
  s.type("?REL:POSTCODE2", "1011 AA");
  EXPECT_EQ(s.value("?REL:PLAATS2"), "Amsterdam");
  s.type("?REL:LAND", "BE");
  EXPECT_EQ(s.text("?REL:LANDNaam"), "België");
  EXPECT_EQ(s.control("?REL:POSTCODE").picture, "@s7");
  EXPECT_EQ(s.control("?REL:POSTCODE2").picture, "@s7");
  s.press("?Annuleren");
  run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result().response, 2);
  // Cancelled: nothing stored.
  EXPECT_EQ(relations(), std::vector<std::string>{"10|D|Jansen|0"});
}

// Saving checks all five contacts against the relation's own persons and writes the web
// contact's login with the relation; a login another person uses is refused with its message.
TEST_F(RelatieFormTest, TheSaveChecksEveryContactAndWritesTheWebLogin) {
  seed_codes();
  add_relation(10, "D", "Jansen", [] {
    REL.CONTACTPERSOON = 21;    // a person of another relation
    REL.CONTACTFACTUUR = 20;
    REL.CONTACTPAKBON = 99;     // no such person
    REL.CONTACTINKOOP = 21;
    REL.CONTACTAANMANING = 20;
    REL.CONTACTWEB = 20;
  });
  add_relation(11, "D", "Pietersen", [] { REL.CONTACTWEB = 22; });
  add_person(20, 10, "inkoop@jansen.nl");
  add_person(21, 11, "info@pietersen.nl", "inkoop@jansen.nl");
  add_person(22, 11, "verkoop@pietersen.nl");

  auto run = form(Request::Change, "D", 10);
  run.screen().press("?OK");
  // Person 21 logs in with Jansen's address already.
  Screen box = run.screen();
  EXPECT_EQ(box.message().title, "Uniek e-mailadres vereist");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(run.result().response, 1);
  EXPECT_EQ(rows(Access::RELATIE, REL.NummerKey,
                 [] {
                   return std::to_string(REL.CONTACTPERSOON.value()) + " " + std::to_string(REL.CONTACTFACTUUR.value()) +
                          " " + std::to_string(REL.CONTACTPAKBON.value()) + " " +
                          std::to_string(REL.CONTACTINKOOP.value()) + " " +
                          std::to_string(REL.CONTACTAANMANING.value()) + " " + std::to_string(REL.CONTACTWEB.value());
                 })
                .front(),
            "0 20 0 0 20 0");

  // A free address becomes the web contact's login in the same save.
  auto again = form(Request::Change, "D", 11);
  again.screen().press("?OK");
  EXPECT_EQ(again.result().response, 1);
  EXPECT_EQ(persons(), (std::vector<std::string>{"20|10|", "21|11|inkoop@jansen.nl", "22|11|verkoop@pietersen.nl"}));
  EXPECT_EQ(relations(), (std::vector<std::string>{"10|D|Jansen|0", "11|D|Pietersen|22"}));
}

// What the change triggers queue for the shop and the portal.
class Queued final : public ovbase::SyncProducers {
public:
  void WEBUPDATETABEL(std::string_view table, std::uint8_t action) override {
    add("web " + std::string(table) + " " + std::to_string(action));
  }
  void WEBUPDATERELATIE(std::string_view person, std::string_view action) override {
    add("web login " + std::string(person) + " " + std::string(action));
  }
  void B2BUPDATETABEL(std::string_view table, std::uint8_t action, std::string_view, std::string_view,
                      std::uint8_t) override {
    add("portal " + std::string(table) + " " + std::to_string(action));
  }
  void B2BUPDATERELATIE(std::uint8_t action) override { add("portal relation " + std::to_string(action)); }
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

private:
  void add(std::string what) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(what));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

// The triggers read the web contact and the number as the form opened them: a change that
// keeps both is a change for the shop and, for a relation online, for the portal; closed, the
// form leaves no hand-over behind.
TEST_F(RelatieFormTest, TheTriggersSeeTheRelationAsTheFormOpenedIt) {
  seed_codes();
  add_relation(30, "D", "Online", [] {
    REL.CONTACTWEB = 31;
    REL.ONLINE = 1;
    REL.ONLINEVORIG = 1;  // online at its last write too
  });
  add_person(31, 30, "inkoop@online.nl", "inkoop@online.nl");
  auto q = std::make_shared<Queued>();
  const auto before = ovbase::set_sync_producers(q);
  GLO::WEBSYNCOUTDIRECT = 1;
  B2B::DIRECTSYNC = 1;
  auto run = form(Request::Change, "D", 30);
  Screen s = run.screen();
  s.type("?REL:NAAM", "Online BV");
  s.press("?OK");
  const Outcome out = run.result();
  ovbase::set_sync_producers(before);
  GLO::WEBSYNCOUTDIRECT = 0;
  B2B::DIRECTSYNC = 0;
  EXPECT_EQ(out.response, 1);
  EXPECT_EQ(q->calls(), (std::vector<std::string>{"web REL 2", "portal REL 2"}));
  EXPECT_EQ(out.saved_web, 0);
  EXPECT_EQ(out.saved_relation, 0);
}

// The web contact's login and the relation are kept together: a login the store refuses at
// the save keeps nothing of it, and the next "OK" stores the relation without web login.
TEST_F(RelatieFormTest, ALoginWriteThatFailsKeepsNothingOfTheSave) {
  seed_codes();
  add_relation(10, "D", "Jansen", [] { REL.CONTACTWEB = 20; });
  // A person the table's rules refuse to write again (a gender it does not know).
  ovcodes::testing::raw_insert(Access::PERSOON, [] {
    PER.NUMMER = 20;
    PER.RELATIE = 10;
    PER.NAAM = "Oud";
    PER.GESLACHT = "X";
    PER.TITEL = "D";
    PER.EMAIL = "inkoop@jansen.nl";
  });
  auto run = form(Request::Change, "D", 10);
  Screen s = run.screen();
  s.type("?REL:NAAM", "Jansen en Zonen");
  s.press("?OK");
  std::vector<std::string> titles;
  for (int boxes = 0; boxes < 3; ++boxes) {
    Screen box = run.screen();
    if (box.ref() == s.ref()) break;
    titles.push_back(box.message().title);
    box.answer(MessageAnswer::Ok);
  }
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Fout"), titles.end());
  EXPECT_EQ(relations(), std::vector<std::string>{"10|D|Jansen|20"});
  EXPECT_EQ(persons(), std::vector<std::string>{"20|10|"});
  s.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  EXPECT_EQ(relations(), std::vector<std::string>{"10|D|Jansen en Zonen|0"});
}

// A relation with a web login or active on the ordering portal is not deleted; any other is,
// after the question.
TEST_F(RelatieFormTest, ADeleteIsRefusedWhileTheRelationLogsInOrOrdersOnline) {
  seed_codes();
  add_relation(10, "D", "Weblogin", [] { REL.CONTACTWEB = 20; });
  add_relation(11, "D", "Portaal", [] { REL.ONLINE = 1; });
  add_relation(12, "D", "Gewoon");
  add_person(20, 10, "a@b.nl");
  struct Case {
    std::int32_t number;
    const char* title;  // nullptr: the delete question
  };
  for (const Case& c : {Case{10, "Weblogin actief"}, Case{11, "Onlinebestelsysteem actief"}, Case{12, nullptr}}) {
    SCOPED_TRACE(c.number);
    auto run = form(Request::Delete, "D", c.number);
    Screen box = run.screen();
    if (c.title != nullptr) {
      EXPECT_EQ(box.message().title, c.title);
      EXPECT_EQ(box.message().icon, rt::MessageIcon::Stop);
      box.answer(MessageAnswer::Ok);
      EXPECT_EQ(run.result().response, 2);
    } else {
      box.answer(MessageAnswer::Yes);
      EXPECT_EQ(run.result().response, 1);
    }
  }
  EXPECT_EQ(relations(), (std::vector<std::string>{"10|D|Weblogin|20", "11|D|Portaal|0"}));
}

// Shown only: everything read-only, the lookups and the number hint gone, OK stores nothing.
TEST_F(RelatieFormTest, AViewShowsTheRelationReadOnlyAndOkStoresNothing) {
  seed_codes();
  add_relation(20, "C", "Leverancier", [] { REL.REKENING = 0; });
  auto run = form(Request::View, "C", 20);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Crediteur raadplegen");
  for (const char* name : {"?REL:NAAM", "?REL:POSTCODE", "?REL:KLANTNUMMER", "?REL:ORDERKOSTEN"})
    EXPECT_TRUE(s.read_only(name)) << name;
  for (const char* name : {"?REL:GROEPZoek", "?REL:LANDZoek", "?REL:VALUTAZoek"}) EXPECT_FALSE(s.enabled(name)) << name;
  EXPECT_TRUE(s.hidden("?REL:NUMMERTekst"));
  EXPECT_TRUE(s.hidden("?REL:REKENINGZoek"));
  s.key(rt::ui::ctrl(rt::ui::letter('w')));
  EXPECT_EQ(run.screen().ref(), s.ref());  // no warning: the number stays locked
  s.press("?OK");
  EXPECT_EQ(run.result().response, 2);
  EXPECT_EQ(relations(), std::vector<std::string>{"20|C|Leverancier|0"});
}

// Opening: a payment condition not meant for the kind is refused (not for a prospect); the
// administration's settings name the selections, the one-off debtor and the order discount;
// the agreement option keeps either the discount or the price break.
TEST_F(RelatieFormTest, OpeningAppliesTheSettingsAndTheKindsPaymentConditions) {
  seed_codes();
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Selectie_1", "Grootverbruiker"), 0);
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "EenmaligeDebiteur", "10"), 0);
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "GeenOrderFactuurKorting", "1"), 0);
  add_relation(10, "D", "Kassa", [] {
    REL.BETALINGSCONDITIE = 1;  // purchases only
    REL.CONTACTPERSOON = 5;
    REL.KORTINGORDERFACTUUR = 3;
    REL.KORTING = rt::Decimal(5);
    REL.STAFFEL = 2;
  });
  add_relation(11, "P", "Kans", [] { REL.BETALINGSCONDITIE = 1; });
  // The user's own region, by the first two characters of "JAN".
  insert(Access::RAYON, [] {
    RAY.CODE = "JA";
    RAY.NAAM = "Jan Alberts";
  });

  auto run = form(Request::Change, "D", 10);
  Screen box = run.screen();
  EXPECT_EQ(box.message().text, "U heeft een ongeldige betalingsconditie opgegeven.");
  box.answer(MessageAnswer::Ok);
  Screen s = run.screen();
  EXPECT_EQ(strip(s.value("?REL:BETALINGSCONDITIE")), "");
  EXPECT_EQ(s.text("?REL:SELECTIE_1"), "Grootverbruiker");
  EXPECT_EQ(s.text("?REL:SELECTIE_2"), "Selectie 2");
  // The one-off debtor.
  EXPECT_TRUE(s.hidden("?TabContactpersonen"));
  EXPECT_EQ(s.text("?TabAfleveradressen"), "Adressen");
  // A user who sees only his own orders keeps the relation in his region.
  EXPECT_EQ(s.value("?REL:RAYON"), "JA");
  EXPECT_FALSE(s.enabled("?REL:RAYON"));
  // Ctrl+Shift+P shows the web-shop number, and hides it again.
  EXPECT_TRUE(s.hidden("?REL:PRESTASHOPRELATIENUMMER"));
  s.key({rt::ui::letter('p'), rt::ui::modifier::Ctrl | rt::ui::modifier::Shift});
  EXPECT_FALSE(s.hidden("?REL:PRESTASHOPRELATIENUMMER"));
  s.key({rt::ui::letter('p'), rt::ui::modifier::Ctrl | rt::ui::modifier::Shift});
  EXPECT_TRUE(s.hidden("?REL:PRESTASHOPRELATIENUMMER"));
  // No order discount in this administration.
  EXPECT_FALSE(s.enabled("?REL:KORTINGORDERFACTUUR"));
  // Both agreements stored: the price break wins.
  EXPECT_EQ(s.value("?LOC:Afspraak"), "S");
  EXPECT_FALSE(s.enabled("?REL:KORTING"));
  EXPECT_TRUE(s.enabled("?REL:STAFFEL"));
  s.choose("?LOC:Afspraak", "Korting:");
  EXPECT_TRUE(s.enabled("?REL:KORTING"));
  EXPECT_FALSE(s.enabled("?REL:STAFFEL"));
  s.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  EXPECT_EQ(rows(Access::RELATIE, REL.NummerKey,
                 [] {
                   return std::to_string(REL.BETALINGSCONDITIE.value()) + " " + std::to_string(REL.CONTACTPERSOON.value()) +
                          " " + std::to_string(REL.KORTINGORDERFACTUUR.value()) + " " + std::to_string(REL.STAFFEL.value());
                 })
                .front(),
            "0 0 0 0");

  // The same condition on a prospect is accepted; a user who sees every order keeps the
  // region open.
  GLO::USERBEVOEGDHEID[257] = 1;
  auto prospect = form(Request::Change, "P", 11);
  Screen p = prospect.screen();
  EXPECT_EQ(p.caption(), "Prospect wijzigen");
  EXPECT_EQ(strip(p.value("?REL:BETALINGSCONDITIE")), "1");
  EXPECT_EQ(strip(p.value("?REL:RAYON")), "");
  EXPECT_TRUE(p.enabled("?REL:RAYON"));
  p.press("?Annuleren");
  prospect.result();
  GLO::USERBEVOEGDHEID[257] = 0;
}

class RenumberTest : public RelatieFormTest {
protected:
  // Relation 10 with a person, an address and a sector; relation 11 beside it; a sector row
  // left over under number 13.
  void seed_world() {
    seed_codes();
    add_relation(10, "D", "Jansen", [] { REL.CONTACTPERSOON = 20; });
    add_relation(11, "D", "Pietersen");
    add_person(20, 10, "a@jansen.nl");
    insert(Access::AFLEVERADRES, [] {
      AFL.RELATIE = 10;
      AFL.NUMMER = 1;
      AFL.NAAM = "Magazijn";
      AFL.LAND = "NL";
    });
    insert(Access::BRANCHE, [] {
      BRN.NUMMER = 5;
      BRN.OMSCHRIJVING = "Akkerbouw";
    });
    add_relation(13, "D", "Opgeheven");
    for (std::int32_t relation : {10, 13}) {
      insert(Access::RELATIEBRANCHE, [relation] {
        RLB.RELATIE = relation;
        RLB.BRANCHE = 5;
      });
    }
    // Relation 13 gone by the table alone, its sector row left behind.
    Access::RELATIE->open();
    REL.NUMMER = 13;
    ASSERT_EQ(Access::RELATIE->fetch(REL.NummerKey), rt::Severity::Benign);
    ASSERT_EQ(Access::RELATIE->delete_record(), rt::Severity::Benign);
    Access::RELATIE->close();
  }
  static std::vector<std::string> world() {
    std::vector<std::string> out = relations();
    for (const std::string& p : persons()) out.push_back("P " + p);
    for (const std::string& a :
         rows(Access::AFLEVERADRES, AFL.RelatieKey, [] { return std::to_string(AFL.RELATIE.value()); }))
      out.push_back("A " + a);
    for (const std::string& b :
         rows(Access::RELATIEBRANCHE, RLB.RelatieKey, [] { return std::to_string(RLB.RELATIE.value()); }))
      out.push_back("B " + b);
    return out;
  }
  // Ctrl+W with its warning, then the new number typed.
  static void renumber(Screen& s, rt::ui::testing::Run<Outcome>& run, const char* number) {
    s.key(rt::ui::ctrl(rt::ui::letter('w')));
    Screen warning = run.screen();
    EXPECT_EQ(warning.message().title, "Belangrijk");
    warning.answer(MessageAnswer::Ok);
    EXPECT_TRUE(s.enabled("?REL:NUMMER"));
    s.type("?REL:NUMMER", number);
  }

  void renumbers_with_everything_that_names_it() {
    seed_world();
    const std::vector<std::string> before = world();
    auto run = form(Request::Change, "D", 10);
    Screen s = run.screen();
    // A number in use, or none, is refused on the form.
    for (const char* refused : {"11", "0"}) {
      renumber(s, run, refused);
      EXPECT_FALSE(strip(s.text("?Melding")).empty()) << refused;
      s.key(rt::ui::ctrl(rt::ui::letter('w')));
      EXPECT_FALSE(s.enabled("?REL:NUMMER"));
      // Locked again, the refused number is not stored either.
      s.press("?OK");
      Screen box = run.screen();
      EXPECT_EQ(box.message().title, "Fout") << refused;
      box.answer(MessageAnswer::Ok);
    }
    renumber(s, run, "12");
    EXPECT_TRUE(strip(s.text("?Melding")).empty());
    for (const char* tab : {"?TabContactpersonen", "?TabAfleveradressen", "?TabAfspraken"})
      EXPECT_FALSE(s.enabled(tab)) << tab;
    s.press("?OK");
    EXPECT_EQ(run.result().response, 1);
    EXPECT_EQ(world(), (std::vector<std::string>{"11|D|Pietersen|0", "12|D|Jansen|0", "P 20|12|", "A 12", "B 12",
                                                 "B 13"}));

    // 12 to 13 collides with the sector row under 13 half-way: nothing of it is kept.
    const std::vector<std::string> renumbered = world();
    auto failing = form(Request::Change, "D", 12);
    Screen f = failing.screen();
    renumber(f, failing, "13");
    f.press("?OK");
    // The store's refusal, then the question whether to try again: no.
    for (int boxes = 0; boxes < 4 && !failing.ended(); ++boxes) {
      Screen box = failing.screen();
      if (box.ref() == f.ref()) {
        f.press("?Annuleren");
        continue;
      }
      box.answer(rt::offers(box.message().buttons, MessageAnswer::No) ? MessageAnswer::No
                 : rt::offers(box.message().buttons, MessageAnswer::Yes) ? MessageAnswer::Yes
                                                                           : MessageAnswer::Ok);
    }
    EXPECT_EQ(failing.result().response, 2);
    EXPECT_EQ(world(), renumbered);
    EXPECT_NE(before, renumbered);
  }
};

// The document folder follows the number; a folder of the new number already there stops the
// renumbering before anything is written.
TEST_F(RenumberTest, TheDocumentFolderFollowsTheNumber) {
  seed_world();
  // A folder per relation.
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DocFolderKlant", "1"), 0);
  const std::string first = Ovlogic::GETDOCUMENTPATH(10, 1);
  ASSERT_FALSE(first.empty() || first == Ovlogic::GETDOCUMENTPATH(11, 0))
      << "no document folder per relation: " << first;
  std::ofstream(std::filesystem::path(first) / "brief.pdf") << "brief";
  {
    auto run = form(Request::Change, "D", 10);
    Screen s = run.screen();
    renumber(s, run, "12");
    s.press("?OK");
    EXPECT_EQ(run.result().response, 1);
  }
  const std::string moved = Ovlogic::GETDOCUMENTPATH(12, 0);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(moved) / "brief.pdf"));
  EXPECT_FALSE(std::filesystem::exists(first));

  const std::vector<std::string> before = world();
  const std::string taken = Ovlogic::GETDOCUMENTPATH(14, 1);
  auto run = form(Request::Change, "D", 12);
  Screen s = run.screen();
  renumber(s, run, "14");
  s.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.message().title, "Fout");
  box.answer(MessageAnswer::Ok);
  s.press("?Annuleren");
  run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result().response, 2);
  EXPECT_EQ(world(), before);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(moved) / "brief.pdf"));
}

TEST_F(RenumberTest, CtrlWRenumbersTheRelationAndWhatNamesItOrNothing) { renumbers_with_everything_that_names_it(); }

TEST_F(RenumberTest, CtrlWRenumbersOnTheDataServer) {
  if (!use_data_server()) return;
  renumbers_with_everything_that_names_it();
}

}  // namespace
}  // namespace ovmaster::testing
