/*
 * Turns an article and the supplier's price row into the fields of a purchase line, and checks and
 * prices its ordered quantity. IKO must hold the document and REG the line with its article before
 * a call, since supplier, currency and article are read from there each time. Filling copies the
 * article first and lets the supplier's row override it; pricing then works from the resulting
 * quantity. ART and PRI are overwritten on the way, so a caller cannot count on what it had there.
 */
#include "ovtrade/purchasing/purchase_line.h"

#include <memory>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/article_language.h"
#include "ovlogic/basis_settings.h"
#include "ovlogic/money.h"
#include "ovlogic/purchase_prices.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "runtime/data/file_manager.h"

namespace ovtrade::purchasing {

using rt::Decimal;
using rt::data::Status;

namespace {

std::int32_t supplier() { return static_cast<std::int32_t>(IKO.RELATIE.value()); }
std::string currency() { return trimmed(IKO.VALUTA.get_text()); }
std::string article() { return trimmed(REG.ARTIKEL.get_text()); }

bool whole_multiple(const Decimal& quantity, std::int64_t packing) {
  if (packing == 0) return true;
  const Decimal units = quantity / Decimal(static_cast<long long>(packing));
  return units == units.truncate(0);
}

}  // namespace

SupplierTerms supplier_terms(bool lead_time) {
  SupplierTerms t;
  PRI.clear();
  PRI.RELATIE = supplier();
  PRI.VALUTA = currency();
  PRI.ARTIKEL = article();
  if (supplier() == 0 || article().empty() || Access::PRIJSINKOOP->try_fetch(PRI.RelatieKey) != Status::Ok) {
    PRI.clear();
  } else {
    t.found = true;
    t.quantity = PRI.BESTELAANTAL.value();
    t.packing = PRI.BESTELVERPAKKING.value();
    t.ratio = PRI.BESTELVERHOUDING.value();
    t.lead_days = PRI.LEVERTIJD.value();
    const std::string breaks = trimmed(PRI.STAFFELS.get_text());
    t.breaks = breaks.empty() ? 'G' : breaks.front();
    // Tested from the top down, so a gap does not matter: with the fourth quantity set and the
    // third 0 the answer is still 4.
    t.highest_break = PRI.STAFFEL4.value() != 0 ? 4 : PRI.STAFFEL3.value() != 0 ? 3 : PRI.STAFFEL2.value() != 0 ? 2 : 1;
  }
  if (lead_time && t.lead_days == 0) {
    // The caller may still need the relation in REL's buffer, so its contents are set aside for
    // this read and copied back.
    const std::unique_ptr<rt::Record> kept = REL.clone();
    REL.clear();
    REL.NUMMER = supplier();
    if (supplier() != 0 && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok) t.lead_days = REL.LEVERTIJD.value();
    REL.copy_from(*kept);
  }
  return t;
}

bool fill_line_from_article(LineSource source) {
  ART.clear();
  ART.CODE = article();
  // Left before REG is touched, so an unknown article leaves the line's fields as they were.
  if (article().empty() || Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) return false;
  // The texts in the supplier's language, which GETARTIKELTAAL leaves in ART's buffer.
  Ovlogic::GETARTIKELTAAL(article(), supplier());
  REG.OMSCHRIJVING = std::string(ART.OMSCHRIJVING.get_text());
  REG.EENHEID = std::string(ART.EENHEID.get_text());
  REG.EENHEIDPRIJS = ART.EENHEIDPRIJS.value();
  REG.EENHEIDPRIJSVERMENIGVULDIGING = ART.EENHEIDPRIJSVERMENIGVULDIGING.value();
  REG.OMSCHRIJVINGUITGEBREIDFACTUUR = ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value();
  // A line made in the form starts without the long text; the form's extended_rule fills it
  // afterwards when the flag is on.
  if (source == LineSource::Scan && ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0)
    REG.OMSCHRIJVINGUITGEBREID = std::string(ART.OMSCHRIJVINGUITGEBREID.get_text());
  else
    REG.OMSCHRIJVINGUITGEBREID.clear();
  REG.BTWCODE = Ovlogic::GETBTWCODE(supplier(), article());
  const std::int64_t packing = ART.EENHEIDVERPAKKING.value();
  if (source == LineSource::Scan) {
    REG.BESTELD = Decimal(packing != 0 ? packing : 1);
  } else {
    // With packing 12 an ordered 24 stays, while 30 becomes 0 and then 12. Without a packing the
    // quantity becomes 1.
    if (packing == 0 || !whole_multiple(REG.BESTELD.value(), packing)) REG.BESTELD = Decimal(0);
    if (REG.BESTELD.value().is_zero()) REG.BESTELD = Decimal(packing != 0 ? packing : 1);
  }
  REG.MAGAZIJN = ART.VOORRAAD.value() != 0 ? GLO::MAGAZIJN.load() : 0;
  const SupplierTerms terms = supplier_terms();
  if (terms.found) {
    if (!PRI.BESTELOMSCHRIJVING.is_blank()) {
      // The supplier's own description switches the print flag off, unless the row brings a flag
      // of its own just below.
      REG.OMSCHRIJVING = std::string(PRI.BESTELOMSCHRIJVING.get_text());
      REG.OMSCHRIJVINGUITGEBREIDFACTUUR = 0;
    }
    if (PRI.BESTELOMSCHRIJVINGUITGEBREIDORDER.value() != 0)
      REG.OMSCHRIJVINGUITGEBREIDFACTUUR = PRI.BESTELOMSCHRIJVINGUITGEBREIDORDER.value();
    if (!PRI.BESTELEENHEID.is_blank()) REG.EENHEID = std::string(PRI.BESTELEENHEID.get_text());
    // With packing 10 and order quantity 50 a scan gets 10 and the form 50.
    if (terms.packing != 0) REG.BESTELD = Decimal(terms.packing);
    if (source == LineSource::Form && terms.quantity != 0) REG.BESTELD = Decimal(terms.quantity);
  }
  return true;
}

void price_line() {
  // The break comes first because the price lookup takes it as an argument.
  REG.STAFFEL = Ovlogic::GETINKOOPSTAFFEL(supplier(), article(), currency(), REG.BESTELD.value());
  const ovlogic::PurchasePrice price = ovlogic::unpack_purchase_price(
      Ovlogic::GETINKOOPPRIJS(supplier(), article(), currency(), static_cast<std::uint8_t>(REG.STAFFEL.value())));
  REG.PRIJS = price.price;
  REG.KORTING = price.discount;
  REG.BEDRAG = purchase_line_amount();
}

std::int64_t quantity_step(const SupplierTerms& terms) {
  if (terms.packing != 0) return terms.packing;
  ART.clear();
  ART.CODE = article();
  if (!article().empty() && Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok && ART.EENHEIDVERPAKKING.value() != 0)
    return ART.EENHEIDVERPAKKING.value();
  return 1;
}

std::optional<std::string> packing_refusal(const SupplierTerms& terms) {
  if (admin_number("GeenControleVerpakkingseenheid") == 1) return std::nullopt;
  std::int64_t packing = terms.packing;
  // The correction prefers the supplier's order quantity: with packing 10, order quantity 50 and
  // 12 ordered, the line gets 50 and the message names 10. With only an article packing of 6, an
  // ordered 8 becomes 6.
  std::int64_t corrected = terms.quantity != 0 ? terms.quantity : terms.packing;
  if (packing == 0) {
    ART.clear();
    ART.CODE = article();
    if (article().empty() || Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) return std::nullopt;
    packing = ART.EENHEIDVERPAKKING.value();
    corrected = packing;
  }
  if (packing == 0 || whole_multiple(REG.BESTELD.value(), packing)) return std::nullopt;
  REG.BESTELD = Decimal(corrected);
  return "Dit artikel wordt ingekocht per " + std::to_string(packing);
}

}  // namespace ovtrade::purchasing
