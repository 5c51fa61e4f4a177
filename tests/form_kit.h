#pragma once
// Small tables of a record with a kind, a lookup table, child rows and a link table, and the
// form that shows them with every capability of the form kit, for the window tests and the Qt
// front end's tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "runtime/data/relation_manager.h"
#include "runtime/data/table.h"
#include "runtime/ui/child_list.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/window_manager.h"

namespace rt::ui::fixture {

struct LANDEN : Table<LANDEN> {
  static TableInfo info() {
    TableInfo i;
    i.label = "LANDEN";
    i.prefix = "LNX";
    i.display_name = "Landen";
    i.file_name = [] { return std::string("\\001\\KIT001"); };
    return i;
  }
  Str<3> CODE{this, "CODE"};
  Str<30> NAAM{this, "NAAM"};
  Key CodeKey{this, "CodeKey", {CODE}, key::PRIMARY | key::NOCASE};
};

struct PARTIJ : Table<PARTIJ> {
  static TableInfo info() {
    TableInfo i;
    i.label = "PARTIJ";
    i.prefix = "PAR";
    i.display_name = "Partijen";
    i.file_name = [] { return std::string("\\001\\KIT002"); };
    ValidationRule korting;
    korting.field = "KORTING";
    korting.kind = RuleKind::Range;
    korting.low = Decimal(0);
    korting.high = Decimal(50);
    korting.field_text = "Korting";
    i.rules = {korting};
    i.prime = [](Record& r) { static_cast<PARTIJ&>(r).SOORT = "D"; };
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Str<1> SOORT{this, "SOORT"};
  Str<30> NAAM{this, "NAAM"};
  Str<3> LAND{this, "LAND"};
  Short KORTING{this, "KORTING"};
  Long KLEUR{this, "KLEUR"};
  Str<80> FOTO{this, "FOTO"};
  Str<4> GROEP{this, "GROEP"};
  Long SINDS{this, "SINDS"};  // a date
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY};
};

struct REGEL : Table<REGEL> {
  static TableInfo info() {
    TableInfo i;
    i.label = "REGEL";
    i.prefix = "RGL";
    i.display_name = "Regels";
    i.file_name = [] { return std::string("\\001\\KIT003"); };
    ValidationRule aantal;
    aantal.field = "AANTAL";
    aantal.kind = RuleKind::Range;
    aantal.low = Decimal(0);
    aantal.high = Decimal(99);
    aantal.field_text = "Aantal";
    i.rules = {aantal};
    return i;
  }
  Long PARTIJ{this, "PARTIJ"};
  Short VOLG{this, "VOLG"};
  Short AANTAL{this, "AANTAL"};
  // Lines numbered within their party.
  Key PartijKey{this, "PartijKey", {PARTIJ, VOLG}, key::PRIMARY | key::AUTO};
};

struct GROEP : Table<GROEP> {
  static TableInfo info() {
    TableInfo i;
    i.label = "GROEP";
    i.prefix = "GRP";
    i.display_name = "Groepen";
    i.file_name = [] { return std::string("\\001\\KIT004"); };
    return i;
  }
  Str<4> CODE{this, "CODE"};
  Key CodeKey{this, "CodeKey", {CODE}, key::PRIMARY | key::NOCASE};
};

struct KOPPEL : Table<KOPPEL> {
  static TableInfo info() {
    TableInfo i;
    i.label = "KOPPEL";
    i.prefix = "KOP";
    i.display_name = "Koppelingen";
    i.file_name = [] { return std::string("\\001\\KIT005"); };
    return i;
  }
  Long PARTIJ{this, "PARTIJ"};
  Str<4> GROEP{this, "GROEP"};
  Key PartijKey{this, "PartijKey", {PARTIJ, GROEP}, key::PRIMARY | key::NOCASE};
};

// One thread's buffers and managers of the five tables.
struct PartyTables {
  LANDEN LNX;
  PARTIJ PAR;
  REGEL RGL;
  GROEP GRP;
  KOPPEL KOP;
  FileManager lnx{LNX}, par{PAR}, rgl{RGL}, grp{GRP}, kop{KOP};
  RelationManager lnx_r{lnx}, par_r{par}, rgl_r{rgl}, grp_r{grp}, kop_r{kop};
};

// What a test lets the form do besides its declaration.
struct PartyOptions {
  bool save_hook_fails = false;
  bool naam_right = true;  // the user may change the name of a creditor
  bool hooks = false;      // the hooks, buttons and hot key of HooksButtonsAndPickers
  std::filesystem::path folder;  // where the photos are
};

// The ticks of the groups list of a party: a tick is a link row of the party and the group.
std::shared_ptr<LinkTicks> group_ticks(PartyTables& t);
// The lookup of the countries: a list in select mode.
Response SelectLand(PartyTables& t);
// The form of a line of a party.
Response UpdateRegel(PartyTables& t, Request request);
// The form of a party: kind, lookup, states, link ticks, child lines, hooks and pickers.
Response UpdatePartij(PartyTables& t, Request request, PartyOptions o);

// Once per process: the tables in the dictionary.
void register_form_kit_tables();
// Three countries, three groups, party 1 (a debtor) linked to FRUI, and lines of parties 1, 7
// and 8, in the server store.
void seed_form_kit();

// Each test its own embedded server store with the rows of seed_form_kit(), and the headless
// driver.
class FormKitStoreTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path folder_;
  std::unique_ptr<testing::Driver> driver_;
};

}  // namespace rt::ui::fixture
