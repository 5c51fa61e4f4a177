/*
 * Takes from a relation's row what a document header needs and settles which value wins where
 * relation and administration both have a say. The row is first copied into a plain PartyRow;
 * relation_defaults and relation_fits then work on that copy and on the fallbacks alone, without
 * reading tables or settings. The payment condition is split the same way: check_payment_condition
 * reads the row, payment_condition_check decides on it, and party_block hangs that check on a
 * window's fields.
 */
#include "ovlogic/party.h"

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/checks.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "runtime/core/text.h"
#include "runtime/ui/kit/party.h"

namespace ovlogic {

namespace {

// Drops trailing blanks, so that the empty() and == tests on kind, region and currency further
// down see the bare text.
std::string cut(std::string_view text) { return std::string(rt::rtrim(text)); }

}  // namespace

PartyRow party_row(const RELATIE& r) {
  return {.number = r.NUMMER.value(),
          .kind = cut(r.SOORT.get_text()),
          .region = cut(r.RAYON.get_text()),
          .condition = r.BETALINGSCONDITIE.value(),
          .shipping = r.VERZENDWIJZE.value(),
          .currency = cut(r.VALUTA.get_text()),
          .delivery_address = r.AFLEVERADRES.value(),
          .contact = r.CONTACTPERSOON.value(),
          .buying_contact = r.CONTACTINKOOP.value(),
          .discount = r.KORTINGORDERFACTUUR.value(),
          .collective = r.VERZAMELFACTUUR.value()};
}

std::int64_t passing_relation(std::int16_t admin) {
  return setting_integer(Ovlogic::GETBASISVAR(admin, "EenmaligeDebiteur"), 0, 99999999);
}

PartyFallbacks party_fallbacks(TradeSide side) {
  PartyFallbacks f{.condition = GLO::BETALINGSCONDITIE.load(),
                   .shipping = GLO::VERZENDWIJZE.load(),
                   .currency = cut(GLO::ADMINVALUTA.get())};
  // For a purchase the surcharge stays 0 and both presets stay false.
  if (side == TradeSide::Sales) {
    f.surcharge = GLO::ORDERTOESLAG.load();
    // On when the setting reads exactly "0"; any other text, an empty one included, leaves the
    // preset off.
    f.preset_contact = cut(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "PresetContactPersoonOfferte")) == "0";
    f.preset_collective = GLO::PRESETVERZAMELFACTUUR.load() != 0;
  }
  return f;
}

RelationDefaults relation_defaults(const PartyRow& r, const PartyFallbacks& f, TradeSide side) {
  RelationDefaults d;
  d.condition = r.condition != 0 ? r.condition : f.condition;
  d.shipping = r.shipping != 0 ? r.shipping : f.shipping;
  d.currency = r.currency.empty() ? f.currency : r.currency;
  d.delivery_address = r.delivery_address;
  d.contact = r.buying_contact;
  if (side == TradeSide::Sales) {
    if (d.contact == 0 && f.preset_contact) d.contact = r.contact;
    // A surcharge wins even over a discount the relation has: surcharge 5 and discount 10 give -5.
    d.discount = f.surcharge != 0 ? -f.surcharge : r.discount;
    if (f.preset_collective) d.collective = r.collective;
  }
  return d;
}

bool relation_fits(const PartyRow& r, TradeSide side, bool prospect, std::string_view own_region) {
  const std::string kind = rt::upper(r.kind);
  // With `prospect` set a sales document takes kind "P" and turns down "D"; a purchase ignores the
  // flag.
  const bool kind_fits = side == TradeSide::Purchase ? kind == "C" : kind == (prospect ? "P" : "D");
  return r.number != 0 && kind_fits && (own_region.empty() || r.region == own_region);
}

Outcome<bool> payment_condition_check(std::int64_t code, const std::optional<ConditionRow>& row,
                                      std::optional<TradeSide> side, bool required) {
  const auto refused = [] { return Outcome<bool>::refused(std::string(invalid_payment_condition)); };
  // Has to come before the side tests, which dereference `row`.
  if (code == 0 || !row) return required ? refused() : Outcome<bool>::ok(true);
  if (side == TradeSide::Sales && !row->sales) return refused();
  if (side == TradeSide::Purchase && !row->purchase) return refused();
  return Outcome<bool>::ok(true);
}

// `row` stays empty for code 0 and when the read hands over no row, so both end in the same branch
// of payment_condition_check.
Outcome<bool> check_payment_condition(std::int64_t code, std::optional<TradeSide> side, bool required) {
  std::optional<ConditionRow> row;
  if (code != 0)
    read_row(
        Access::BETALINGSCONDITIE, BTC, &BETALINGSCONDITIE::CodeKey, [code](BETALINGSCONDITIE& c) { c.CODE = code; },
        [&row](const BETALINGSCONDITIE& c) { row = ConditionRow{c.VERKOOP.value() != 0, c.INKOOP.value() != 0}; });
  return payment_condition_check(code, row, side, required);
}

// The relation's condition replaces only the local copy of `condition`. Dates are day numbers, so
// the term is simply added: date 80000 with a term of 30 gives 80030.
std::optional<std::int32_t> due_date(std::int32_t date, std::int64_t condition, std::int32_t relation) {
  if (condition == 0 && relation != 0)
    read_row(
        Access::RELATIE, REL, &RELATIE::NummerKey, [relation](RELATIE& r) { r.NUMMER = relation; },
        [&condition](const RELATIE& r) { condition = r.BETALINGSCONDITIE.value(); });
  std::optional<std::int32_t> due;
  read_row(
      Access::BETALINGSCONDITIE, BTC, &BETALINGSCONDITIE::CodeKey, [condition](BETALINGSCONDITIE& c) { c.CODE = condition; },
      [&due, date](const BETALINGSCONDITIE& c) { due = date + static_cast<std::int32_t>(c.TERMIJN.value()); });
  return due;
}

// The hook keeps a reference to `condition` and reads it at each check, so the field must outlive
// the block. `required` is left false: an empty or unknown condition gets no refusal here.
rt::ui::PartyBlock party_block(TradeSide side, rt::FieldBase& relation, rt::FieldBase& condition) {
  return {.relation = &relation,
          .condition = &condition,
          .check_condition = [side, &condition] { return check_payment_condition(condition.get_int(), side).message; },
          .tell = [](std::string_view message) { Ovlogic::FOUTIEVEINVOER(message); }};
}

}  // namespace ovlogic
