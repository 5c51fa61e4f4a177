/*
 * Keeps the price agreement in the global PRA buffer consistent with the AgreementShape a form
 * holds beside it. agreement_shape derives the choices from the row, apply_agreement_rules clears
 * what they exclude, agreement_levels withdraws a level where no sales break exists, and
 * agreement_fault reports what the user must correct. Nothing here stores the row.
 */
#include "ovlogic/agreements.h"

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/prices.h"
#include "ovlogic/settings.h"
#include "runtime/core/decimal.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"

namespace ovlogic {

namespace {

std::string agreement_admin_currency() {
  const std::string code = GLO::ADMINVALUTA.get();
  return std::string(rt::rtrim(code));
}

bool agreement_zero(const rt::FieldBase& f) { return f.get_int() == 0; }

}  // namespace

AgreementShape agreement_shape() {
  AgreementShape s;
  // The level is tested first, so a row with both a level and a discount opens as "S".
  if (PRA.STAFFEL.value() != 0) s.soort = "S";
  else if (!PRA.KORTING.value().is_zero() || !PRA.KORTING2.value().is_zero()) s.soort = "K";
  else s.soort = "P";
  s.staffels = rt::rtrimmed(PRA.STAFFELS) == "G" ? "N" : "J";
  return s;
}

bool agreement_ean_kept() {
  const std::string setting = Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "EanRelatie");
  return rt::rtrim(setting) == "1";
}

bool agreement_ean_open(const AgreementShape& shape) {
  return !group_agreement(shape) && !rt::rtrimmed(PRA.ARTIKEL).empty();
}

bool group_agreement(const AgreementShape& shape) {
  // The form's choice outranks the row, which may still name the other subject until
  // apply_agreement_rules clears it.
  if (!shape.onderwerp.empty()) return shape.onderwerp == "G";
  return PRA.GROEP.value() != 0 && rt::rtrimmed(PRA.ARTIKEL).empty();
}

void apply_agreement_rules(AgreementShape& shape, std::string_view relation_currency) {
  const rt::Decimal none(0);
  if (shape.onderwerp == "A") PRA.GROEP = 0;
  if (group_agreement(shape)) {
    if (shape.onderwerp == "G") PRA.ARTIKEL = "";
    PRA.EAN = 0.0;
    // Changed before the kinds are handled below, so the discount branch also clears the currency
    // and price.
    if (shape.soort == "P") shape.soort = "K";
  }
  if (shape.soort == "S") {
    PRA.VALUTA = "";
    if (PRA.STAFFEL.value() == 0) PRA.STAFFEL = 1;
    // Sends a level agreement to the last branch, which clears the break fields.
    shape.staffels = "N";
    PRA.PRIJS = none;
    PRA.KORTING = none;
  } else if (shape.soort == "K") {
    PRA.VALUTA = "";
    PRA.PRIJS = none;
    PRA.STAFFEL = 0;
  } else {
    if (rt::rtrimmed(PRA.VALUTA).empty())
      PRA.VALUTA = relation_currency.empty() ? agreement_admin_currency() : std::string(rt::rtrim(relation_currency));
    PRA.KORTING = none;
    PRA.STAFFEL = 0;
  }
  if (shape.staffels == "J") {
    // A break begins only after the one before it.
    if (agreement_zero(PRA.STAFFEL2)) {
      PRA.PRIJS2 = none;
      PRA.KORTING2 = none;
      // Zeroing the next quantity makes the following test succeed too: quantities 0, 50, 100 end
      // as 0, 0, 0.
      PRA.STAFFEL3 = 0;
    }
    if (agreement_zero(PRA.STAFFEL3)) {
      PRA.PRIJS3 = none;
      PRA.KORTING3 = none;
      PRA.STAFFEL4 = 0;
    }
    if (agreement_zero(PRA.STAFFEL4)) {
      PRA.PRIJS4 = none;
      PRA.KORTING4 = none;
    }
    if (shape.soort == "P") {
      PRA.KORTING2 = none;
      PRA.KORTING3 = none;
      PRA.KORTING4 = none;
    } else {
      PRA.PRIJS2 = none;
      PRA.PRIJS3 = none;
      PRA.PRIJS4 = none;
    }
  } else {
    PRA.STAFFEL2 = 0;
    PRA.STAFFEL3 = 0;
    PRA.STAFFEL4 = 0;
    PRA.PRIJS2 = none;
    PRA.PRIJS3 = none;
    PRA.PRIJS4 = none;
    PRA.KORTING2 = none;
    PRA.KORTING3 = none;
    PRA.KORTING4 = none;
  }
}

int agreement_levels(AgreementShape& shape) {
  int highest = 4;
  if (!group_agreement(shape)) {
    // Level and discount agreements have lost their currency in apply_agreement_rules, so the
    // administration's is used for them.
    const std::string currency = rt::rtrimmed(PRA.VALUTA);
    highest = sales_break_range(rt::rtrimmed(PRA.ARTIKEL), currency.empty() ? agreement_admin_currency() : currency)
                  .high;
  }
  if (highest == 0) {
    PRA.STAFFEL = 0;
    if (shape.soort == "S") shape.soort = "K";
  }
  return highest;
}

AgreementFault agreement_fault(const AgreementShape& shape) {
  const rt::Decimal korting = PRA.KORTING.value();
  if (korting < rt::Decimal(0) || korting > rt::Decimal(100))
    return {"De korting moet tussen 0 en 100 liggen.", "?PRA:KORTING"};
  if (shape.staffels == "J" && shape.soort != "S") {
    // Quantity 0 means an unused break and is skipped; equal quantities such as 50 and 50 are
    // refused. Expects apply_agreement_rules to have run, so that no break follows an empty one.
    if (!agreement_zero(PRA.STAFFEL3) && PRA.STAFFEL3.value() <= PRA.STAFFEL2.value())
      return {"Staffel 3 moet bij een groter aantal beginnen dan staffel 2.", "?PRA:STAFFEL3"};
    if (!agreement_zero(PRA.STAFFEL4) && PRA.STAFFEL4.value() <= PRA.STAFFEL3.value())
      return {"Staffel 4 moet bij een groter aantal beginnen dan staffel 3.", "?PRA:STAFFEL4"};
  }
  return {};
}

bool read_agreement_customer() {
  REL.clear();
  if (PRA.RELATIE.value() == 0) return false;
  REL.NUMMER = PRA.RELATIE.value();
  if (Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok) return true;
  // Removes the number set for the lookup; otherwise GETADRESLABEL would take the buffer for that
  // relation's row.
  REL.clear();
  return false;
}

}  // namespace ovlogic
