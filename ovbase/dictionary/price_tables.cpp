/*
 * Describes three price tables and the group table for the data dictionary: each info() returns
 * the names, file, parents, relations and field rules of one record type, and
 * register_price_tables() adds the results to rt::Dictionary::instance(). The quantity-break rules
 * come from shared helpers, so a change there reaches the three price tables at once. Fields, keys
 * and other tables are named by text, which the compiler cannot check against the header. The
 * thread_local buffers give each thread its own record of each table.
 */
#include "ovbase/dictionary/price_tables.h"

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/naming.h"

using rt::RelationMode;
using rt::RuleKind;
using ovbase::named_by;

// A field set in one of these buffers on one thread is not seen on another, and a reference to a
// buffer must not outlive the thread that took it.
thread_local PRIJSVERKOOP PRV;
thread_local PRIJSINKOOP PRI;
thread_local PRIJSAFSPRAAK PRA;
thread_local GROEP GRP;

namespace {

rt::ValidationRule percentage(std::string_view field, std::string_view field_text) {
  return {.field = field, .kind = RuleKind::Range, .low = 0, .high = 100, .field_text = field_text,
          .message = "0 .. 100"};
}

// The labels in the message follow the order of the codes: G is 'Geen', P 'Prijzen', K
// 'Kortingen'. A new code needs its label at the same place.
rt::ValidationRule break_scheme() {
  return {.field = "STAFFELS", .kind = RuleKind::InList, .codes = {"G", "P", "K"},
          .field_text = "Geef aan of u gebruik wilt maken van staffelprijzen of -kortingen",
          .message = "'Geen','Prijzen','Kortingen'"};
}

// The discounts of levels 2 to 4, alike in all three price tables.
void add_break_discounts(std::vector<rt::ValidationRule>& rules) {
  // Appends behind the rules already present, so PRIJSVERKOOP ends up with KORTING, STAFFELS,
  // KORTING2, KORTING3, KORTING4 in that order.
  rules.push_back(percentage("KORTING2", "Geef hier de korting voor de 2de staffel op"));
  rules.push_back(percentage("KORTING3", "Geef hier de korting voor de 3de staffel op"));
  rules.push_back(percentage("KORTING4", "Geef hier de korting voor de 4de staffel op"));
}

rt::ValidationRule zero_to_999999(std::string_view field, std::string_view field_text) {
  return {.field = field, .kind = RuleKind::Range, .low = 0, .high = 999999, .field_text = field_text,
          .message = "0 .. 999999"};
}

}  // namespace

// Built as a named local because add_break_discounts() needs an existing vector to append to.
// Listing VALUTA under parents adds no check on the field; that takes a MustExist rule, as in
// PRIJSINKOOP::info().
rt::TableInfo PRIJSVERKOOP::info() {
  rt::TableInfo info{
      .label = "PRIJSVERKOOP",
      .prefix = "PRV",
      .display_name = "PrijsVerkoop",
      .noun = "verkoopprijs",
      .plural = "verkoopprijzen",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::PRIJSVERKOOP),
      .has_owner = true,
      .parents = {"ARTIKEL", "VALUTA"},
      .rules = {percentage("KORTING", "Geef hier de eventuele korting op"), break_scheme()},
  };
  add_break_discounts(info.rules);
  return info;
}

// The one price table here that checks its references: VALUTA is looked up through CodeKey and
// RELATIE through NummerKey. The finished list holds ten rules: four from the initializer, three
// level discounts and three order quantities.
rt::TableInfo PRIJSINKOOP::info() {
  rt::TableInfo info{
      .label = "PRIJSINKOOP",
      .prefix = "PRI",
      .display_name = "PrijsInkoop",
      .noun = "inkoopprijs",
      .plural = "inkoopprijzen",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::PRIJSINKOOP),
      .has_owner = true,
      .parents = {"ARTIKEL", "VALUTA", "RELATIE"},
      .rules =
          {
              {.field = "VALUTA", .kind = RuleKind::MustExist, .table = "VALUTA", .key = "CodeKey",
               .field_text = "Geef hier een geldige valutasoort op", .message = "Valuta"},
              {.field = "RELATIE", .kind = RuleKind::MustExist, .table = "RELATIE", .key = "NummerKey",
               .field_text = "Geef hier een geldige debiteur op", .message = "Relatie"},
              percentage("KORTING", "Geef hier de eventuele korting op"),
              break_scheme(),
          },
  };
  add_break_discounts(info.rules);
  info.rules.push_back(zero_to_999999("BESTELAANTAL", "Geef hier de optimale bestelhoeveelheid op"));
  info.rules.push_back(zero_to_999999("BESTELVERPAKKING", "Geef hier verpakking van het artikel op"));
  info.rules.push_back(
      zero_to_999999("BESTELVERHOUDING", "Geef hier de verhouding tussen inkoop en verkoop aan"));
  return info;
}

rt::TableInfo PRIJSAFSPRAAK::info() {
  // The level-1 discount of an agreement has no range check.
  rt::TableInfo info{
      .label = "PRIJSAFSPRAAK",
      .prefix = "PRA",
      .display_name = "PrijsAfspraak",
      .noun = "prijsafspraak",
      .plural = "prijsafspraken",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::PRIJSAFSPRAAK),
      .has_owner = true,
      .parents = {"RELATIE", "ARTIKEL", "GROEP", "VALUTA"},
      .rules = {break_scheme()},
  };
  add_break_discounts(info.rules);
  return info;
}

// Each link pairs the parent field with the child field. Renumbering group 5 to 7 therefore
// changes GROEP from 5 to 7 in the price agreements, articles and relations that carry it.
// Deleting a group takes its price agreements along, but is refused while an article or relation
// still refers to it, so those must be moved to another group first.
rt::TableInfo GROEP::info() {
  return {
      .label = "GROEP",
      .prefix = "GRP",
      .display_name = "Groep",
      .storage = rt::Storage::Server,
      .file_name = named_by(BST::GROEP),
      .has_owner = true,
      .relations =
          {
              {.child = "PRIJSAFSPRAAK", .child_key = "GroepKey", .links = {{"NUMMER", "GROEP"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Cascade},
              {.child = "ARTIKEL", .child_key = "GroepKey", .links = {{"NUMMER", "GROEP"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
              {.child = "RELATIE", .child_key = "GroepKey", .links = {{"NUMMER", "GROEP"}},
               .on_update = RelationMode::Cascade, .on_delete = RelationMode::Restrict},
          },
      .parents = {"SCHEMA", "BTWCODE"},
      .rules =
          {
              {.field = "SOORT", .kind = RuleKind::InList, .codes = {"D", "C", "P", "A"},
               .field_text = "Selecteer de groepsoort",
               .message = "'Debiteuren','Crediteuren','Prospects','Artikelen'"},
              {.field = "AFSPRAAKSTAFFEL", .kind = RuleKind::Range, .low = 0, .high = 4,
               .field_text = "Geef hier de standaard staffel voor de gehele debiteurengroep op",
               .message = "0 .. 4"},
              percentage("AFSPRAAKKORTING", "Geef hier de standaard korting voor de gehele debiteurengroep op"),
              percentage("AFSPRAAKFACTUURKORTING",
                         "Geef hier de standaard order-/factuurkorting voor de gehele debiteurengroep op"),
          },
  };
}

// A further table needs its struct and extern declaration in the header, its buffer and info()
// above, and a line here. definition() is inherited from rt::Table.
void register_price_tables() {
  auto& dictionary = rt::Dictionary::instance();
  dictionary.add(PRIJSVERKOOP::definition());
  dictionary.add(PRIJSINKOOP::definition());
  dictionary.add(PRIJSAFSPRAAK::definition());
  dictionary.add(GROEP::definition());
}
