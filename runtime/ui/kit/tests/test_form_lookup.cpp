// A lookup field takes what the dictionary's relation and the table's registered lookup say; a
// form writes only what differs, and a lookup that leads nowhere is a fault of the declaration.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/open_guard.h"
#include "runtime/data/relation_manager.h"
#include "runtime/data/table.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/kit/registry.h"
#include "tests/form_kit.h"

namespace rt::ui::fixture {
namespace {

using testing::Screen;

// Countries: a customer's country field has no key of its own, so only a lookup follows it.
struct LKLAND : Table<LKLAND> {
  static TableInfo info() {
    TableInfo i;
    i.label = "LKLAND";
    i.prefix = "LKL";
    i.display_name = "Landen";
    i.file_name = [] { return std::string("\\001\\LKP001"); };
    // Links pair this table's field with the child's: CODE here against LAND there. No child_key
    // is given, since LKKLANT has no key on LAND.
    i.lookups = {{.child = "LKKLANT", .links = {{"CODE", "LAND"}}}};
    return i;
  }
  Str<3> CODE{this, "CODE"};
  Str<30> NAAM{this, "NAAM"};
  Key CodeKey{this, "CodeKey", {CODE}, key::PRIMARY | key::NOCASE};
};

// Currencies, related with rules; the key by description comes first, so the key by code is
// found by its field, not by its place.
struct LKMUNT : Table<LKMUNT> {
  static TableInfo info() {
    TableInfo i;
    i.label = "LKMUNT";
    i.prefix = "LKM";
    i.display_name = "Munten";
    i.file_name = [] { return std::string("\\001\\LKP002"); };
    i.relations = {{.child = "LKKLANT", .child_key = "MuntKey", .links = {{"CODE", "MUNT"}},
                    .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict}};
    return i;
  }
  Str<3> CODE{this, "CODE"};
  Str<30> OMSCHRIJVING{this, "OMSCHRIJVING"};
  Key OmschrijvingKey{this, "OmschrijvingKey", {OMSCHRIJVING}, key::DUP | key::NOCASE};
  // Not marked PRIMARY, and the table has no primary key at all, so the lookup has to reach this
  // key through CODE, the field the relation links.
  Key CodeKey{this, "CodeKey", {CODE}, key::NOCASE};
};

// Regions, without a registered lookup.
struct LKREGIO : Table<LKREGIO> {
  static TableInfo info() {
    TableInfo i;
    i.label = "LKREGIO";
    i.prefix = "LKR";
    i.display_name = "Regio's";
    i.file_name = [] { return std::string("\\001\\LKP003"); };
    i.relations = {{.child = "LKKLANT", .child_key = "RegioKey", .links = {{"CODE", "REGIO"}}}};
    return i;
  }
  Str<3> CODE{this, "CODE"};
  Key CodeKey{this, "CodeKey", {CODE}, key::PRIMARY | key::NOCASE};
};

// Customers: THUIS is related to nothing.
struct LKKLANT : Table<LKKLANT> {
  static TableInfo info() {
    TableInfo i;
    i.label = "LKKLANT";
    i.prefix = "LKK";
    i.display_name = "Klanten";
    i.file_name = [] { return std::string("\\001\\LKP004"); };
    i.parents = {"LKMUNT", "LKREGIO"};
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Str<3> LAND{this, "LAND"};
  Str<3> MUNT{this, "MUNT"};
  Str<3> REGIO{this, "REGIO"};
  Str<3> THUIS{this, "THUIS"};
  Long ADRES{this, "ADRES"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY};
  Key MuntKey{this, "MuntKey", {MUNT}, key::DUP | key::NOCASE};
  Key RegioKey{this, "RegioKey", {REGIO}, key::DUP | key::NOCASE};
};

// Addresses, numbered within their customer.
struct LKADRES : Table<LKADRES> {
  static TableInfo info() {
    TableInfo i;
    i.label = "LKADRES";
    i.prefix = "LKA";
    i.display_name = "Adressen";
    i.file_name = [] { return std::string("\\001\\LKP005"); };
    return i;
  }
  Long KLANT{this, "KLANT"};
  Long NUMMER{this, "NUMMER"};
  // The number is unique only within a customer: 7/1 and 8/1 are different rows.
  Key KlantKey{this, "KlantKey", {KLANT, NUMMER}, key::PRIMARY};
};

// Members are constructed in declared order, so the tables come first, then the file managers
// bound to them, then the relation managers bound to those. Each instance has fields of its own,
// so rows written through one reach another only through the store.
struct LookupTables {
  LKLAND LKL;
  LKMUNT LKM;
  LKREGIO LKR;
  LKKLANT LKK;
  LKADRES LKA;
  FileManager land{LKL}, munt{LKM}, regio{LKR}, klant{LKK}, adres{LKA};
  RelationManager land_r{land}, munt_r{munt}, regio_r{regio}, klant_r{klant};
};

// These lists do nothing when run; the tests compare their addresses to see which one a lookup
// resolved to or a form called.
void BrowseLkLand() {}
void OtherLkLand() {}
void SelectLkMunt(std::string_view) {}
void SelectLkAdres(std::string_view) {}

// The dictionary and the registries outlive a single test, and every test here comes through this
// function, so call_once keeps a second run from adding the same entries again.
void register_lookup_tables() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TableDef* def : {&LKLAND::definition(), &LKMUNT::definition(), &LKREGIO::definition(),
                                &LKKLANT::definition(), &LKADRES::definition()})
      Dictionary::instance().add(*def);
    register_windows("KitLookups", {{.procedure = "BrowseLkLand", .kind = DeclKind::List, .run = BrowseLkLand},
                                    {.procedure = "SelectLkMunt", .kind = DeclKind::List, .run_with = SelectLkMunt,
                                     .arguments = {"A", "B"}}});
    // Tables, lists and name fields are given here as strings, so a wrong one shows only when a
    // lookup is resolved: LKKLANT's entry registers without complaint and faults in a test below.
    register_lookups("KitLookups", {{.table = "LKLAND", .list = "BrowseLkLand", .name = "NAAM"},
                                    {.table = "LKMUNT", .list = "SelectLkMunt", .argument = "A", .name = "OMSCHRIJVING"},
                                    // A list that no library registered.
                                    {.table = "LKKLANT", .list = "BrowseLkKlant"}});
  });
}

// With written left out, everything but the prompt and the field has to come from the dictionary
// and the registry.
FormField lookup_of(FieldBase& field, FormLookup written = {}) {
  return lookup({.prompt = "Veld:", .field = &field}, std::move(written));
}

// The field's link in the dictionary gives the other table and its key; that table's registered
// lookup gives the name and the list. For LKK.MUNT that is LKMUNT with CodeKey, then OMSCHRIJVING
// and SelectLkMunt with argument A.
TEST(FormLookup, WhatIsNotWrittenComesFromTheRelationAndTheTablesRegisteredLookup) {
  register_lookup_tables();
  LookupTables t;
  auto name_text = [] { return std::string("eigen tekst"); };
  struct Case {
    const char* what;
    FormField field;
    FileManager* other;
    const Key* key;
    FieldBase* name;
    Procedure list;
    ArgumentProcedure list_with;
    std::string argument;
  };
  // Exactly one of list and list_with is set in each row, and the other must come out null.
  // Pointers are compared, so the result must name the objects of this very t.
  const Case cases[] = {
      {"a field only a lookup follows", lookup_of(t.LKK.LAND), &t.land, &t.LKL.CodeKey, &t.LKL.NAAM, BrowseLkLand,
       nullptr, ""},
      {"a relation with rules, its list with the registered argument", lookup_of(t.LKK.MUNT), &t.munt,
       &t.LKM.CodeKey, &t.LKM.OMSCHRIJVING, nullptr, SelectLkMunt, "A"},
      // What a form writes wins, and only that.
      {"another argument", lookup_of(t.LKK.MUNT, {.argument = "B"}), &t.munt, &t.LKM.CodeKey, &t.LKM.OMSCHRIJVING,
       nullptr, SelectLkMunt, "B"},
      {"another list and name", lookup_of(t.LKK.LAND, {.name = &t.LKL.CODE, .list = OtherLkLand}), &t.land,
       &t.LKL.CodeKey, &t.LKL.CODE, OtherLkLand, nullptr, ""},
      {"a text of its own beside it", lookup_of(t.LKK.LAND, {.name_text = name_text}), &t.land, &t.LKL.CodeKey,
       nullptr, BrowseLkLand, nullptr, ""},
      {"a table the field is not related to, by its primary key", lookup_of(t.LKK.THUIS, {.other = &t.land}),
       &t.land, &t.LKL.CodeKey, &t.LKL.NAAM, BrowseLkLand, nullptr, ""},
      {"a table of the form's own, without a registered lookup, as written",
       lookup_of(t.LKK.THUIS, {.other = &t.regio, .list = OtherLkLand}), &t.regio, &t.LKR.CodeKey, nullptr,
       OtherLkLand, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FormLookup l = resolved_lookup(c.field);
    EXPECT_EQ(l.other, c.other);
    EXPECT_EQ(l.key, c.key);
    EXPECT_EQ(l.name, c.name);
    EXPECT_EQ(l.list, c.list);
    EXPECT_EQ(l.list_with, c.list_with);
    EXPECT_EQ(l.argument, c.argument);
    EXPECT_TRUE(l.blank_allowed);
  }
  // The rest of what is written is kept as it is.
  const FormLookup kept = resolved_lookup(lookup_of(
      t.LKK.LAND, {.key_stroke = plain(KeyCode::F6), .blank_allowed = false, .button_tip = "Selecteer een land",
                   .button_icon = "Icons\\magnifier.ico"}));
  EXPECT_EQ(kept.key_stroke, plain(KeyCode::F6));
  EXPECT_FALSE(kept.blank_allowed);
  EXPECT_EQ(kept.button_tip, "Selecteer een land");
  EXPECT_EQ(kept.button_icon, "Icons\\magnifier.ico");
  EXPECT_EQ(kept.list, BrowseLkLand);
}

// Each row fails for a different reason: REGIO has a relation but no registered lookup, THUIS has
// no relation, and LKKLANT's registered lookup names a list that is not registered.
TEST(FormLookup, ALookupThatLeadsToNoRegisteredListIsAFaultOfTheDeclaration) {
  register_lookup_tables();
  LookupTables t;
  struct Case {
    FormField field;
    std::string fault;
  };
  const Case cases[] = {
      {lookup_of(t.LKK.REGIO), "lookup LKK:REGIO: no lookup of LKREGIO is registered"},
      {lookup_of(t.LKK.THUIS), "lookup LKK:THUIS names no other table, and no relation of the dictionary leads from it"},
      {lookup_of(t.LKK.THUIS, {.other = &t.klant}), "lookup LKK:THUIS: BrowseLkKlant is no registered list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    try {
      (void)resolved_lookup(c.field);
      // Reached only if nothing was thrown. ADD_FAILURE records the failure without throwing, so
      // the remaining rows still run.
      ADD_FAILURE() << "resolved";
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
  }
}

// The running form: the name beside the entry is the row's, and the button calls the
// registered list with what the form writes.
class FormLookupRunTest : public FormKitStoreTest {
protected:
  // The rows go in through a LookupTables that ends with this method; the form reads them back
  // from the store through its own.
  void SetUp() override {
    FormKitStoreTest::SetUp();
    register_lookup_tables();
    LookupTables t;
    const OpenGuard open({t.land, t.munt});
    for (auto [code, naam] : {std::pair{"NL", "Nederland"}, {"BE", "België"}}) {
      t.LKL.CODE = code;
      t.LKL.NAAM = naam;
      ASSERT_EQ(t.land.insert(), Severity::Benign);
    }
    t.LKM.CODE = "EUR";
    t.LKM.OMSCHRIJVING = "Euro";
    ASSERT_EQ(t.munt.insert(), Severity::Benign);
    const OpenGuard addresses(t.adres);
    // Customer 7 has address 1 only, and customer 8 has 1 and 2. The test of the two-part key
    // depends on 7/2 being absent and 8/2 present.
    for (auto [klant, nummer] : {std::pair{7, 1}, {8, 1}, {8, 2}}) {
      t.LKA.KLANT = klant;
      t.LKA.NUMMER = nummer;
      ASSERT_EQ(t.adres.insert(), Severity::Benign);
    }
  }
};

TEST_F(FormLookupRunTest, TheFormShowsTheRegisteredNameAndCallsTheRegisteredList) {
  struct Called {
    std::vector<std::string> lists;
  };
  auto run = driver_->start("UpdateLkKlant", [] {
    LookupTables t;
    FormDecl d;
    d.procedure = "UpdateLkKlant";
    d.access = &t.klant;
    d.relate = &t.klant_r;
    d.captions = {"Klant raadplegen", "Klant toevoegen", "Klant wijzigen"};
    d.tabs = {{.text = "Algemeen",
               .fields = {entry({.prompt = "Nummer:", .field = &t.LKK.NUMMER}), lookup_of(t.LKK.LAND),
                          lookup_of(t.LKK.MUNT, {.argument = "B", .button_tip = "Selecteer een munt"})}}};
    Called called;
    // Call stands in for the running of lists: the form hands each one to call or call_with,
    // depending on whether it takes an argument, and the recorder answers Cancelled so that the
    // typed values stay.
    const Call call{.request = Request::Insert,
                    .call =
                        [&called](Procedure p, Request) {
                          called.lists.push_back(p == BrowseLkLand ? "BrowseLkLand" : "?");
                          return Response::Cancelled;
                        },
                    .call_with =
                        [&called](ArgumentProcedure p, std::string_view argument, Request) {
                          called.lists.push_back((p == SelectLkMunt ? "SelectLkMunt " : "? ") + std::string(argument));
                          return Response::Cancelled;
                        }};
    (void)run_form(d, call);
    return called;
  });
  Screen f = run.screen();
  f.type("?LKK:LAND", "BE");
  // The control names come from the field's: Naam is added for the text beside the entry and Zoek
  // for its button.
  EXPECT_EQ(f.text("?LKK:LANDNaam"), "België");
  f.type("?LKK:MUNT", "EUR");
  EXPECT_EQ(f.text("?LKK:MUNTNaam"), "Euro");
  EXPECT_EQ(f.tooltip("?LKK:MUNTZoek"), "Selecteer een munt (F6)");
  f.press("?LKK:MUNTZoek");
  f.press("?LKK:LANDZoek");
  f.close();
  run.screen().answer(MessageAnswer::Yes);  // what was typed is given up
  // Typing BE and EUR opened no list, as both rows exist, so only the two button presses appear,
  // in the order pressed. B is the form's argument in place of the registered A.
  EXPECT_EQ(run.result().lists, (std::vector<std::string>{"SelectLkMunt B", "BrowseLkLand"}));
}

// A lookup whose argument follows the form (customers or prospects), and one on a key of two
// parts whose first the form holds in another field (an address within its customer: a row of
// another customer chosen brings that customer along).
TEST_F(FormLookupRunTest, AnArgumentThatFollowsTheFormAndAKeyOfTwoParts) {
  auto run = driver_->start("UpdateLkKlant", [] {
    LookupTables t;
    FormDecl d;
    d.procedure = "UpdateLkKlant";
    d.access = &t.klant;
    d.relate = &t.klant_r;
    d.tabs = {{.text = "Algemeen",
               .fields = {entry({.prompt = "Nummer:", .field = &t.LKK.NUMMER}),
                          lookup_of(t.LKK.ADRES, {.other = &t.adres, .key = &t.LKA.KlantKey, .list_with = SelectLkAdres,
                                                  .key_before = {&t.LKK.NUMMER}}),
                          lookup_of(t.LKK.MUNT, {.argument = "K", .argument_of = [&t] {
                                                   // The function is asked anew on each press and goes
                                                   // before the fixed "K": with customer 7 it gives K,
                                                   // with customer 8 it gives P.
                                                   return std::string(t.LKK.NUMMER.value() == 8 ? "P" : "K");
                                                 }})}}};
    std::vector<std::string> lists;
    const Call call{.request = Request::Insert,
                    .call_with =
                        [&lists, &t](ArgumentProcedure p, std::string_view argument, Request) {
                          if (p == SelectLkAdres) {
                            // The list opens at the customer and the address typed, and the user
                            // picks customer 8's second address.
                            lists.push_back("SelectLkAdres " + std::to_string(t.LKA.KLANT.value()) + "/" +
                                            std::to_string(t.LKA.NUMMER.value()));
                            // Both key parts are set, since the form takes the customer from KLANT
                            // and the address from NUMMER once Completed comes back.
                            t.LKA.KLANT = 8;
                            t.LKA.NUMMER = 2;
                            return Response::Completed;
                          }
                          lists.push_back((p == SelectLkMunt ? "SelectLkMunt " : "? ") + std::string(argument));
                          return Response::Cancelled;
                        }};
    (void)run_form(d, call);
    return lists;
  });
  Screen f = run.screen();
  f.type("?LKK:NUMMER", "7");
  f.press("?LKK:MUNTZoek");
  f.type("?LKK:ADRES", "1");  // customer 7's own: no list
  f.type("?LKK:ADRES", "2");  // customer 7 has none
  // Strips leading blanks, so "     8" becomes "8". For an empty or blank value find_first_not_of
  // gives npos, which min brings back to the size, and substr then returns an empty string instead
  // of throwing.
  const auto number = [&f](const char* name) {
    const std::string v = f.value(name);
    return v.substr(std::min(v.size(), v.find_first_not_of(' ')));
  };
  EXPECT_EQ(number("?LKK:NUMMER"), "8");
  EXPECT_EQ(number("?LKK:ADRES"), "2");
  f.press("?LKK:MUNTZoek");
  f.close();
  run.screen().answer(MessageAnswer::Yes);
  // Address 1 left no entry because 7/1 exists; 7/2 does not, which opened the list. The same
  // button gives K before the choice and P after it.
  EXPECT_EQ(run.result(), (std::vector<std::string>{"SelectLkMunt K", "SelectLkAdres 7/2", "SelectLkMunt P"}));
}

void ChooseLkKlant() {}

// Lookups of a code and a number the form keeps itself, outside any record: a value is found,
// or chosen from the list, as a field's is, and a cancelled list leaves it.
TEST_F(FormLookupRunTest, ALookupOfAValueTheFormKeepsFindsAndChoosesAsAFieldDoes) {
  // Kept is both the storage the two entries are bound to and the result handed to the test, so it
  // must stay in place until run_form returns.
  struct Kept {
    std::string country;
    std::int32_t customer = 0;
    std::vector<std::string> lists;
  };
  auto run = driver_->start("UpdateLkMunt", [] {
    LookupTables t;
    {
      const OpenGuard customers(t.klant);
      t.LKK.clear();
      t.LKK.NUMMER = 5;
      // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this lambda
      // returns Kept.
      EXPECT_EQ(t.klant.insert(), Severity::Benign);
    }
    Kept kept;
    // There is no field to follow a relation from, so other is written; the key, name and list
    // still come from LKLAND. The control's name is given as well, as there is no field name to
    // build it from.
    FormField country{.kind = FormField::Kind::Lookup, .prompt = "Land:", .width = 3, .picture = "@s3",
                      .lookup = {.other = &t.land}, .name = "?LOC:Land", .value = bind(kept.country)};
    // The written list stands in for LKKLANT's registered one, which would fault, as BrowseLkKlant
    // is no registered list.
    FormField customer{.kind = FormField::Kind::Lookup, .prompt = "Klant:", .width = 6, .picture = "@n6b",
                       .lookup = {.other = &t.klant, .list = ChooseLkKlant,
                                  .name_text = [&kept] { return "klant " + std::to_string(kept.customer); }},
                       .name = "?LOC:Klant", .value = bind(kept.customer)};
    FormDecl d;
    d.procedure = "UpdateLkMunt";
    d.access = &t.munt;
    d.relate = &t.munt_r;
    d.tabs = {{.text = "Algemeen",
               .fields = {entry({.prompt = "Code:", .field = &t.LKM.CODE}), country, customer}}};
    const Call call{.request = Request::Insert, .call = [&kept, &t](Procedure p, Request) {
                      if (p == ChooseLkKlant) {
                        // At this point LKK.NUMMER holds the typed 9, the place where the list
                        // opens; setting 5 and answering Completed makes 5 the choice.
                        kept.lists.push_back("ChooseLkKlant at " + std::to_string(t.LKK.NUMMER.value()));
                        t.LKK.NUMMER = 5;
                        return Response::Completed;
                      }
                      kept.lists.push_back(p == BrowseLkLand ? "BrowseLkLand" : "?");
                      return Response::Cancelled;
                    }};
    (void)run_form(d, call);
    return kept;
  });
  Screen f = run.screen();
  // CodeKey is NOCASE, so "be" finds the row BE and the entry takes over the row's spelling.
  f.type("?LOC:Land", "be");
  EXPECT_EQ(f.value("?LOC:Land"), "BE") << "as the other table spells it";
  EXPECT_EQ(f.text("?LOC:LandNaam"), "België");
  f.type("?LOC:Klant", "5");  // there: no list
  f.type("?LOC:Klant", "9");  // not there: the list opens at it and its choice is taken
  EXPECT_EQ(f.text("?LOC:KlantNaam"), "klant 5");
  f.press("?LOC:LandZoek");  // cancelled: the code stays
  // After a cancelled list the focus is on the entry, not on the button that was pressed.
  EXPECT_EQ(f.focus(), "?LOC:Land");
  // Only values outside the LKMUNT record were changed, so no question about giving up input is
  // answered here, unlike in the tests above.
  f.close();
  const Kept kept = run.result();
  EXPECT_EQ(kept.country, "BE");
  EXPECT_EQ(kept.customer, 5);
  EXPECT_EQ(kept.lists, (std::vector<std::string>{"ChooseLkKlant at 9", "BrowseLkLand"}));
}

}  // namespace
}  // namespace rt::ui::fixture
