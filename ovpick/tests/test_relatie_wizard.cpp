// The relation entry wizard: its pages and their rules, the drop lists it offers, the search
// name and the place it fills in, and the save of a relation with its contact person.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/addresses.h"
#include "ovlogic/settings.h"
#include "ovpick/relatie_wizard.h"
#include "ovpick/tests/ovpick_fixture.h"
#include "runtime/data/relation_manager.h"

namespace ovpick::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

// Every message the change triggers hand the shop connectors.
class Queued final : public ovbase::SyncProducers {
public:
  void WEBUPDATETABEL(std::string_view table, std::uint8_t action) override { add("web " + std::string(table), action); }
  void B2BUPDATETABEL(std::string_view table, std::uint8_t action, std::string_view, std::string_view,
                      std::uint8_t) override {
    add("portal " + std::string(table), action);
  }
  void WEBUPDATERELATIE(std::string_view person, std::string_view action) override {
    add("web login " + std::string(person), static_cast<std::uint8_t>(action.empty() ? 0 : action[0] - '0'));
  }
  void B2BUPDATERELATIE(std::uint8_t action) override { add("portal relation", action); }
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

private:
  void add(std::string what, std::uint8_t action) {
    std::lock_guard lock(mutex_);
    calls_.push_back(what + " " + std::to_string(action));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

class RelatieWizardTest : public LookupTest {
protected:
  // What the wizard's thread has afterwards: its answer and the RELATIE buffer.
  struct Outcome {
    int response = 0;
    std::int32_t number = 0;
    std::int32_t contact = 0;
    int request_after = -1;
  };

  void seed_codes() {
    struct Group {
      int number;
      const char* name;
      const char* kind;
    };
    for (Group g : {Group{1, "Groothandel", "D"}, Group{2, "Leveranciers", "C"}, Group{3, "Kansen", "P"},
                    Group{4, "Detailhandel", "D"}}) {
      insert(Access::GROEP, [&] {
        GRP.NUMMER = g.number;
        GRP.NAAM = g.name;
        GRP.SOORT = g.kind;
      });
    }
    for (auto [code, name] : {std::pair{"NL", "Nederland"}, std::pair{"BE", "België"}}) {
      insert(Access::LAND, [&] {
        LND.CODE = code;
        LND.NAAM = name;
      });
    }
    struct Condition {
      int code;
      const char* text;
      int purchase, sale;
    };
    for (Condition c : {Condition{1, "Inkoop 30 dagen", 1, 0}, Condition{2, "Verkoop 14 dagen", 0, 1},
                        Condition{3, "Contant", 1, 1}}) {
      insert(Access::BETALINGSCONDITIE, [&] {
        BTC.CODE = c.code;
        BTC.OMSCHRIJVING = c.text;
        BTC.INKOOP = c.purchase;
        BTC.VERKOOP = c.sale;
        BTC.BETAALWIJZE = "R";
      });
    }
    struct Layout {
      int number;
      const char* text;
      const char* kind;
      int admin;
    };
    for (Layout l : {Layout{1, "Factuur standaard", "F", 0}, Layout{2, "Factuur eigen", "F", GLO::ADMIN.load()},
                     Layout{3, "Factuur andere administratie", "F", GLO::ADMIN.load() + 7},
                     Layout{4, "Pakbon standaard", "P", 0}}) {
      insert(Access::LAYOUT, [&] {
        LAY.NUMMER = l.number;
        LAY.OMSCHRIJVING = l.text;
        LAY.SOORT = l.kind;
        LAY.ADMINISTRATIE = l.admin;
      });
    }
  }

  rt::ui::testing::Run<Outcome> wizard(std::string kind) {
    return driver_->start("UpdateRelatieWizard", [kind] {
      GLOBALREQUEST = 1;
      UpdateRelatieWizard(kind);
      return Outcome{GLOBALRESPONSE, static_cast<std::int32_t>(REL.NUMMER.value()),
                     static_cast<std::int32_t>(REL.CONTACTPERSOON.value()), GLOBALREQUEST};
    });
  }

  // The first page filled in enough to go on.
  static void fill_general(Screen& s, const char* name = "Jansen Groothandel", const char* group = "Groothandel") {
    s.type("?REL:NAAM", name);
    s.choose("?REL:GROEP", group);
  }
  static void fill_person(Screen& s) {
    s.type("?PER:NAAM", "Visser");
    s.type("?PER:VOORNAAM", "Anna");
    s.choose("?PER:GESLACHT", "Vrouw");
    s.choose("?PER:TITEL", "Mw.");
  }
  static std::string page(const Screen& s) {
    const int index = std::stoi(s.value("?CurrentTab"));
    int i = 0;
    for (const rt::ui::Control& c : s.snapshot()->controls)
      if (c.kind == rt::ui::ControlKind::Tab && i++ == index) return c.text;
    return {};
  }

  // The stored relations as "number|kind|name|search name|contact" and persons as
  // "number|relation|surname|first name|gender|title", in number order.
  std::vector<std::string> relations() {
    std::vector<std::string> out;
    Access::RELATIE->open();
    Access::RELATIE->set(&REL.NummerKey);
    while (Access::RELATIE->next() == rt::Severity::Benign)
      out.push_back(std::to_string(REL.NUMMER.value()) + "|" + REL.SOORT.str() + "|" + REL.NAAM.str() + "|" +
                    REL.ZOEKNAAM.str() + "|" + std::to_string(REL.CONTACTPERSOON.value()));
    Access::RELATIE->close();
    return out;
  }
  std::vector<std::string> persons() {
    std::vector<std::string> out;
    Access::PERSOON->open();
    Access::PERSOON->set(&PER.NummerKey);
    while (Access::PERSOON->next() == rt::Severity::Benign)
      out.push_back(std::to_string(PER.NUMMER.value()) + "|" + std::to_string(PER.RELATIE.value()) + "|" +
                    PER.NAAM.str() + "|" + PER.VOORNAAM.str() + "|" + PER.GESLACHT.str() + "|" + PER.TITEL.str());
    Access::PERSOON->close();
    return out;
  }
};

TEST(RelatieWizardRules, TheSearchNameIsTheFirstWordInCapitals) {
  struct Case {
    const char* name;
    const char* search;
  } cases[] = {
      {"Jansen Groothandel", "JANSEN"},
      {"de Vries", "DE"},
      {" Jansen", ""},                   // a leading blank: nothing before it
      {"Bakkerij", "BAKKERIJ"},          // one word ends in the blanks after it
      {"Coöperatie Agrarisch", "COÖPERATIE"},
      {"Handelsonderneming-van-der-Heijden BV", "HANDELSONDERNEMING-V"},  // cut to 20
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN", ""},                    // 40 positions without a blank
  };
  for (const Case& c : cases) EXPECT_EQ(search_name_of(c.name), c.search) << c.name;
}

// Which pages follow for each kind, with and without a contact person; which buttons each
// page leaves usable; and where a missing field stops "Volgende" (without a message).
TEST_F(RelatieWizardTest, ThePagesFollowTheKindAndTheContactPersonAndStopAtAMissingField) {
  seed_codes();
  struct Case {
    const char* kind;
    bool contact;
    std::vector<std::string> pages;
  };
  const std::vector<Case> cases = {
      {"D", false, {"Algemeen", "Vervolg", "Debiteur"}},
      {"C", true, {"Algemeen", "Vervolg", "Persoon", "Crediteur"}},
      {"P", false, {"Algemeen", "Vervolg", "Debiteur"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto run = wizard(c.kind);
    Screen s = run.screen();
    const char* group = *c.kind == 'C' ? "Leveranciers" : *c.kind == 'P' ? "Kansen" : "Groothandel";
    fill_general(s, "Jansen Groothandel", group);
    std::vector<std::string> seen{page(s)};
    EXPECT_FALSE(s.enabled("?Vorige"));
    EXPECT_FALSE(s.enabled("?OK"));
    s.press("?Volgende");
    seen.push_back(page(s));
    if (c.contact) s.check("?LOC:Contactpersoon", true);
    s.press("?Volgende");
    seen.push_back(page(s));
    if (c.contact) {
      fill_person(s);
      s.press("?Volgende");
      seen.push_back(page(s));
    }
    EXPECT_EQ(seen, c.pages);
    EXPECT_TRUE(s.enabled("?Vorige"));
    EXPECT_FALSE(s.enabled("?Volgende"));
    EXPECT_TRUE(s.enabled("?OK"));
    s.press("?Vorige");
    EXPECT_EQ(page(s), c.pages[c.pages.size() - 2]);
    EXPECT_TRUE(s.enabled("?Volgende"));
    EXPECT_FALSE(s.enabled("?OK"));
    s.press("?Annuleren");
    if (!run.ended()) run.screen().answer(MessageAnswer::Yes);
    const Outcome out = run.result();
    EXPECT_EQ(out.response, 2);
    EXPECT_EQ(out.request_after, 0);
  }
  EXPECT_EQ(relations(), std::vector<std::string>{});

  struct Stop {
    const char* name;
    const char* search;
    const char* group;  // empty: none chosen
    const char* focus;
  };
  const std::vector<Stop> stops = {
      {"", "", "", "?REL:NAAM"},
      {" Jansen", "", "Groothandel", "?REL:ZOEKNAAM"},  // the name gives no search name
      {"Jansen BV", "", "", "?REL:GROEP"},
  };
  for (const Stop& st : stops) {
    SCOPED_TRACE(st.focus);
    auto run = wizard("D");
    Screen s = run.screen();
    s.type("?REL:NAAM", st.name);
    if (*st.group) s.choose("?REL:GROEP", st.group);
    s.press("?Volgende");
    EXPECT_EQ(run.screen().ref(), s.ref());  // no message box
    EXPECT_EQ(page(s), "Algemeen");
    EXPECT_EQ(s.focus(), st.focus);
    s.press("?Annuleren");
    if (!run.ended()) run.screen().answer(MessageAnswer::Yes);
    run.result();
  }

  // The person's page stops on its surname, gender and title in turn; unticked, it is passed
  // over and no person is added.
  auto run = wizard("D");
  Screen s = run.screen();
  fill_general(s);
  s.press("?Volgende");
  s.check("?LOC:Contactpersoon", true);
  s.press("?Volgende");
  EXPECT_EQ(page(s), "Persoon");
  for (const char* focus : {"?PER:NAAM", "?PER:GESLACHT", "?PER:TITEL"}) {
    s.press("?Volgende");
    EXPECT_EQ(page(s), "Persoon");
    EXPECT_EQ(s.focus(), focus);
    if (std::string(focus) == "?PER:NAAM") s.type("?PER:NAAM", "Visser");
    if (std::string(focus) == "?PER:GESLACHT") s.choose("?PER:GESLACHT", "Man");
  }
  s.press("?Vorige");
  EXPECT_EQ(page(s), "Vervolg");
  s.check("?LOC:Contactpersoon", false);
  s.press("?Volgende");
  EXPECT_EQ(page(s), "Debiteur");
  s.press("?OK");
  const Outcome out = run.result();
  EXPECT_EQ(out.response, 1);
  EXPECT_EQ(relations(), std::vector<std::string>{std::to_string(out.number) + "|D|Jansen Groothandel|JANSEN|0"});
  EXPECT_EQ(persons(), std::vector<std::string>{});
}

TEST_F(RelatieWizardTest, TheDropListsOfferTheKindsRowsAndTheOpenAdministrationsLayouts) {
  seed_codes();
  auto texts = [](const Screen& s, const char* name) {
    std::vector<std::string> out;
    for (const rt::ui::Choice& c : s.control(name).choices) out.push_back(c.text);
    return out;
  };
  struct Case {
    const char* kind;
    std::vector<std::string> groups, conditions;
  };
  const std::vector<Case> cases = {
      {"D", {"Groothandel", "Detailhandel"}, {"Verkoop 14 dagen", "Contant"}},
      {"C", {"Leveranciers"}, {"Inkoop 30 dagen", "Contant"}},
      {"P", {"Kansen"}, {"Inkoop 30 dagen", "Verkoop 14 dagen", "Contant"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto run = wizard(c.kind);
    Screen s = run.screen();
    EXPECT_EQ(texts(s, "?REL:GROEP"), c.groups);
    EXPECT_EQ(texts(s, "?REL:BETALINGSCONDITIE"), c.conditions);
    EXPECT_EQ(texts(s, "?REL:LAND"), (std::vector<std::string>{"Nederland", "België"}));
    EXPECT_EQ(texts(s, "?REL:LAYOUTFACTUUR"), (std::vector<std::string>{"Factuur standaard", "Factuur eigen"}));
    EXPECT_EQ(texts(s, "?REL:LAYOUTPAKBON"), std::vector<std::string>{"Pakbon standaard"});
    s.press("?Annuleren");
    run.result();
  }
}

// The place follows a new postcode when the postcode table knows it, and never wipes what the
// user typed when it does not; an unchanged postcode accepted again leaves a corrected place.
TEST_F(RelatieWizardTest, ThePlaceFollowsANewPostcodeOnlyAndTheOwnCountrySetsThePicture) {
  seed_codes();
  insert(Access::POSTCODE, [] {
    PST.LAND = "NL";
    PST.CODEVAN = 9700;
    PST.CODETOT = 9799;
    PST.PLAATS = "Groningen";
  });
  // What the place lookup answers for the postcodes typed below.
  const std::string groningen = Ovlogic::GETPLAATSNAAM("NL", 9712);
  const std::string unknown = Ovlogic::GETPLAATSNAAM("NL", 1011);
  ASSERT_EQ(unknown, "");

  for (int twice = 0; twice < 2; ++twice) {
    auto run = wizard("D");
    Screen s = run.screen();
    EXPECT_EQ(s.value("?REL:LAND"), "NL");
    EXPECT_EQ(s.control("?REL:POSTCODE").picture, "@K#### ^^Kb");
    s.type("?REL:PLAATS", "Haren");
    s.type("?REL:POSTCODE", "9712 AB");
    EXPECT_EQ(s.value("?REL:PLAATS"), groningen.empty() ? "Haren" : groningen);
    s.type("?REL:PLAATS", "Groningen-Zuid");
    s.type("?REL:POSTCODE", "9712 AB");
    EXPECT_EQ(s.value("?REL:PLAATS"), "Groningen-Zuid");
    // The postal address has its own postcode; an unknown one keeps the typed place.
    s.type("?REL:PLAATS2", "Amsterdam");
    s.type("?REL:POSTCODE2", "1011 AA");
    EXPECT_EQ(s.value("?REL:PLAATS2"), "Amsterdam");
    // One that fits the picture but is no postcode is refused where it is typed.
    s.type("?REL:POSTCODE2", "0123 AB");
    EXPECT_EQ(s.text("?Melding"),
              "De postcode 0123 AB is geen Nederlandse postcode: vier cijfers en twee letters, zoals 1234 AB.");
    s.type("?REL:POSTCODE2", "1011 AA");
    EXPECT_EQ(s.text("?Melding"), "");
    s.choose("?REL:LAND", "België");
    EXPECT_EQ(s.control("?REL:POSTCODE").picture, "@s7");
    EXPECT_EQ(s.control("?REL:POSTCODE2").picture, "@s7");
    s.press("?Annuleren");
    if (!run.ended()) run.screen().answer(MessageAnswer::Yes);
    run.result();
  }

  // The workstation's own country starts a new relation, with its postcode picture.
  const std::filesystem::path ini = folder_ / "appset.ini";
  std::ofstream(ini) << "[AppSet]\nEigenLandcode=BE\n";
  CON::VOORKEUREN = ini.string();
  auto run = wizard("D");
  Screen s = run.screen();
  EXPECT_EQ(s.value("?REL:LAND"), "BE");
  EXPECT_EQ(s.control("?REL:POSTCODE").picture, "@s7");
  s.press("?Annuleren");
  run.result();
  CON::VOORKEUREN = std::string();
}

// Both wizards on one thread: Ctrl+H reads the relation this thread's wizard saved last.
TEST_F(RelatieWizardTest, TheSearchNameSelectionCaptionsAndHistory) {
  seed_codes();
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Selectie_1", "Grootverbruiker"), 0);
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Selectie_3", "Nieuwsbrief"), 0);
  auto run = driver_->start("UpdateRelatieWizard", [] {
    std::vector<int> responses;
    // A person left in the thread's buffer by an earlier window.
    PER.NAAM = "Oud";
    for (const char* kind : {"D", "C"}) {
      GLOBALREQUEST = 1;
      UpdateRelatieWizard(kind);
      responses.push_back(GLOBALRESPONSE);
    }
    return responses;
  });
  {
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Aanmaken nieuwe debiteur");
    EXPECT_EQ(s.text("?REL:SELECTIE_1"), "Grootverbruiker");
    EXPECT_EQ(s.text("?REL:SELECTIE_3"), "Nieuwsbrief");
    for (const char* unnamed : {"?REL:SELECTIE_2", "?REL:SELECTIE_4", "?REL:SELECTIE_5"}) EXPECT_TRUE(s.hidden(unnamed));
    // A search name typed first stays.
    s.type("?REL:ZOEKNAAM", "EIGEN");
    fill_general(s, "Jansen Groothandel");
    EXPECT_EQ(s.value("?REL:ZOEKNAAM"), "EIGEN");
    s.type("?REL:EMAIL", "info@jansen.nl");
    s.press("?Volgende");
    s.check("?REL:SELECTIE_1", true);
    // "Check" tells the verdict on the IBAN typed.
    s.type("?REL:IBAN", "NL91 ABNA 0417 1643 00");
    s.press("?Check");
    Screen verdict = run.screen();
    ASSERT_EQ(verdict.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(verdict.caption() + ": " + verdict.message().text, "IBAN controle: IBAN is geldig.");
    verdict.answer(MessageAnswer::Ok);
    // The person's page starts empty, whatever the thread's buffer held.
    s.check("?LOC:Contactpersoon", true);
    s.press("?Volgende");
    ASSERT_EQ(page(s), "Persoon");
    EXPECT_EQ(s.value("?PER:NAAM"), "");
    s.press("?Vorige");
    s.check("?LOC:Contactpersoon", false);
    s.press("?Volgende");
    s.press("?OK");
  }
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Aanmaken nieuwe crediteur");
  EXPECT_EQ(s.value("?REL:NAAM"), "");
  for (const char* name : {"?REL:NAAM", "?REL:EMAIL"}) s.key(name, rt::ui::ctrl(rt::ui::letter('h')));
  EXPECT_EQ(s.value("?REL:NAAM"), "Jansen Groothandel");
  EXPECT_EQ(s.value("?REL:EMAIL"), "info@jansen.nl");
  s.press("?Annuleren");
  if (!run.ended()) run.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(run.result(), (std::vector<int>{1, 2}));
  EXPECT_EQ(relations().size(), 1u);
}

class RelatieWizardSave : public RelatieWizardTest {
protected:
  // A debtor with its contact person up to the last page, where "OK" waits.
  Screen to_the_end(rt::ui::testing::Run<Outcome>& run) {
    Screen s = run.screen();
    fill_general(s);
    s.press("?Volgende");
    s.check("?LOC:Contactpersoon", true);
    s.press("?Volgende");
    fill_person(s);
    s.press("?Volgende");
    return s;
  }
  void check_saved(const Outcome& out) {
    EXPECT_EQ(out.response, 1);
    ASSERT_NE(out.number, 0);
    const std::vector<std::string> people = persons();
    ASSERT_EQ(people.size(), 1u);
    const std::string person = people[0].substr(0, people[0].find('|'));
    EXPECT_EQ(people[0], person + "|" + std::to_string(out.number) + "|Visser|Anna|V|M");
    EXPECT_EQ(out.contact, std::stoi(person));
    std::vector<std::string> rel = relations();
    ASSERT_FALSE(rel.empty());
    EXPECT_EQ(rel.back(), std::to_string(out.number) + "|D|Jansen Groothandel|JANSEN|" + person);
  }
};

// The relation is numbered by its insert: when someone takes the number the wizard proposed,
// the person carries the number the relation was stored with.
TEST_F(RelatieWizardSave, TheRelationAndItsPersonAreStoredTogetherWithTheNumberAsStored) {
  seed_codes();
  auto q = std::make_shared<Queued>();
  const auto before = ovbase::set_sync_producers(q);
  auto run = wizard("D");
  Screen s = to_the_end(run);
  // Another workstation stores a relation meanwhile, with the number the wizard proposed.
  insert(Access::RELATIE, [] {
    REL.NUMMER = 1;
    REL.SOORT = "D";
    REL.NAAM = "Eerder";
    REL.GROEP = 1;
    REL.LAND = "NL";
  });
  s.press("?OK");
  const Outcome out = run.result();
  ovbase::set_sync_producers(before);
  EXPECT_NE(out.number, 1);
  check_saved(out);
  // A new relation with a new person goes to no shop: the wizard's writes queue nothing.
  EXPECT_EQ(q->calls(), std::vector<std::string>{});
}

// The table refuses the relation (its group went meanwhile): nothing is stored, not even the
// person; the next "OK" stores both once.
TEST_F(RelatieWizardSave, ARefusedRelationLeavesNoPersonAndTheNextOkAddsOne) {
  seed_codes();
  auto run = wizard("D");
  Screen s = to_the_end(run);
  Access::GROEP->open();
  GRP.NUMMER = 1;
  ASSERT_EQ(Access::GROEP->fetch(GRP.NummerKey), rt::Severity::Benign);
  ASSERT_EQ(Access::GROEP->delete_record(), rt::Severity::Benign);
  Access::GROEP->close();
  s.press("?OK");
  Screen box = run.screen();
  ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
  box.answer(MessageAnswer::Ok);
  EXPECT_TRUE(s.open());
  // The wizard shows the refused field's page.
  EXPECT_EQ(page(s), "Algemeen");
  EXPECT_EQ(s.focus(), "?REL:GROEP");
  EXPECT_EQ(relations(), std::vector<std::string>{});
  EXPECT_EQ(persons(), std::vector<std::string>{});

  insert(Access::GROEP, [] {
    GRP.NUMMER = 1;
    GRP.NAAM = "Groothandel";
    GRP.SOORT = "D";
  });
  for (int i = 0; i < 3; ++i) s.press("?Volgende");
  ASSERT_EQ(page(s), "Debiteur");
  s.press("?OK");
  const Outcome out = run.result();
  check_saved(out);
  EXPECT_EQ(relations().size(), 1u);
}

// A person that cannot be added (every person number is used) does not stop the relation:
// the user is told, and the relation is stored without a contact.
TEST_F(RelatieWizardSave, APersonThatCannotBeAddedLeavesTheRelationWithoutContact) {
  seed_codes();
  insert(Access::PERSOON, [] {
    PER.NUMMER = 2147483647;
    PER.NAAM = "Laatste";
    PER.GESLACHT = "M";
    PER.TITEL = "D";
  });
  auto run = wizard("D");
  Screen s = to_the_end(run);
  s.press("?OK");
  Screen box = run.screen();
  ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(box.caption() + ": " + box.message().text, "Fout: Contactpersoon kon niet worden toegevoegd.");
  box.answer(MessageAnswer::Ok);
  const Outcome out = run.result();
  EXPECT_EQ(out.response, 1);
  EXPECT_EQ(out.contact, 0);
  EXPECT_EQ(relations(), std::vector<std::string>{std::to_string(out.number) + "|D|Jansen Groothandel|JANSEN|0"});
  EXPECT_EQ(persons(), std::vector<std::string>{"2147483647|0|Laatste||M|D"});
}

TEST_F(RelatieWizardSave, OnTheDataServer) {
  if (!use_data_server()) return;
  seed_codes();
  auto run = wizard("D");
  Screen s = to_the_end(run);
  s.press("?OK");
  check_saved(run.result());
}

}  // namespace
}  // namespace ovpick::testing
