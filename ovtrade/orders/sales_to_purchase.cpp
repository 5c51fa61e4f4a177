/*
 * Turns a sales order, or one line of it, into a purchase order with a supplier, and can then
 * place that order. The steps pass their data through shared record buffers: VKO holds the sales
 * order, IKO the purchase order, REG the current line, and ART, PRI and REL the looked-up article,
 * price row and supplier, so the order of calls matters. The header is primed and takes the
 * supplier's values first, because the lines read their order ID, supplier and currency from IKO.
 * Placing comes last and recomputes the stock claims from the stored lines.
 */
#include "ovtrade/orders/sales_to_purchase.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/address_label.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/basis_settings.h"
#include "ovlogic/article_language.h"
#include "ovlogic/numbering.h"
#include "ovlogic/party.h"
#include "ovlogic/purchase_prices.h"
#include "ovlogic/settings.h"
#include "ovlogic/stock.h"
#include "ovtrade/orders/order_rights.h"
#include "ovtrade/orders/order_status.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"

namespace ovtrade::orders {

using rt::Decimal;
using rt::data::Status;

namespace {



// The smallest whole number not below `x`.
Decimal ceiling(const Decimal& x) {
  // Truncating drops the decimals, so 2.4 becomes 2, which is below 2.4 and goes up to 3; 3.0
  // stays 3.
  const Decimal whole = x.truncate(0);
  return whole < x ? whole + Decimal(1) : whole;
}

// An empty code leaves ART cleared and skips the fetch, so values of the article read before do
// not linger.
bool read_article(std::string_view code) {
  ART.clear();
  ART.CODE = std::string(code);
  return !code.empty() && Access::ARTIKEL->try_fetch(ART.CodeKey) == Status::Ok;
}

// The supplier's price at the break of the line's quantity, and what the line is worth, as the
// line in REG's buffer holds it.
void price_line(std::int32_t supplier, std::string_view currency) {
  // Needs the quantity and unit price already in REG. The break comes first because the price is
  // asked with it.
  const std::string article = trimmed(REG.ARTIKEL);
  REG.STAFFEL = Ovlogic::GETINKOOPSTAFFEL(supplier, article, currency, REG.BESTELD.value());
  const ovlogic::PurchasePrice price = ovlogic::unpack_purchase_price(
      Ovlogic::GETINKOOPPRIJS(supplier, article, currency, static_cast<std::uint8_t>(REG.STAFFEL.value())));
  REG.PRIJS = price.price;
  REG.KORTING = price.discount;
  // A unit price of zero becomes 1 before the amount is worked out; without a known currency rate
  // the amount is rounded to the cent.
  if (REG.EENHEIDPRIJS.value().is_zero()) REG.EENHEIDPRIJS = Decimal(1);
  const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(currency);
  REG.BEDRAG = ovlogic::line_amount(REG, REG.BESTELD.value(), rate ? rate->rounding : ovlogic::cent());
}

// Leaves the unit price fields alone; only the break, price, discount and amount are reset.
void clear_price() {
  REG.STAFFEL = 0;
  REG.PRIJS = Decimal(0);
  REG.KORTING = Decimal(0);
  REG.BEDRAG = Decimal(0);
}

}  // namespace

// Besides the returned terms, callers use the row left in PRI for the supplier's texts, so they
// must read those before anything asks for another price.
OrderTerms read_order_terms(std::int32_t supplier, std::string_view article, std::string_view currency) {
  // The price question leaves the supplier's row in PRI's buffer, or clears it.
  (void)Ovlogic::GETINKOOPPRIJS(supplier, article, currency, 0);
  OrderTerms t;
  t.found = !PRI.ARTIKEL.is_blank();
  if (!t.found) return t;
  t.ratio = PRI.BESTELVERHOUDING.value();
  t.minimum = PRI.BESTELAANTAL.value();
  t.packing = PRI.BESTELVERPAKKING.value();
  return t;
}

// A ratio of 0 means no conversion, and the quantity then returns unrounded. With ratio 10, a
// quantity of 25 gives 2.5 and so 3 order units.
Decimal whole_order_units(const Decimal& quantity, std::int64_t ratio) {
  return ratio == 0 ? quantity : ceiling(quantity / Decimal(static_cast<long long>(ratio)));
}

// Only the first rule that applies speaks: the ratio, then an unmet minimum, then the packing. The
// ratio and packing proposals start from the sold quantity, not from the quantity entered.
QuantityAdvice advise_quantity(const OrderTerms& t, const Decimal& quantity, const Decimal& sold) {
  QuantityAdvice a;
  if (t.ratio != 0) {
    a.warning = "Letop! De bestelverhouding is factor " + std::to_string(t.ratio);
    a.proposal = whole_order_units(sold, t.ratio);
  } else if (Decimal(static_cast<long long>(t.minimum)) > quantity) {
    a.warning = "Letop! Minimum bestelaantal is " + std::to_string(t.minimum);
    a.proposal = Decimal(static_cast<long long>(t.minimum));
  } else if (t.packing != 0) {
    const Decimal packing(static_cast<long long>(t.packing));
    a.warning = "Letop! Dit artikel wordt verkocht per " + std::to_string(t.packing) + " eenheden";
    // The packing warning is given even when the quantity fits, but then without a new proposal.
    // With packing 12, an entered 20 and a sold 30, the proposal is 36; an entered 24 gets the
    // warning alone.
    if (!(quantity % packing).is_zero()) a.proposal = ceiling(sold / packing) * packing;
  }
  return a;
}

std::string quantity_question(const Decimal& proposal) {
  return "Wilt u het bestelaantal wijzigen in " + proposal.normalized().to_string();
}

// The minimum and packing are applied after the ratio, so they count in order units. To order 25
// at ratio 10 gives 3, a minimum of 5 lifts it to 5, and packing 4 makes it 8. Rounding up to the
// packing comes last, so it cannot bring the quantity back under the minimum.
Decimal copied_quantity(const OrderTerms& t, std::int64_t article_packing, const Decimal& to_order) {
  Decimal q = whole_order_units(to_order, t.ratio);
  if (t.minimum != 0 && q < Decimal(static_cast<long long>(t.minimum))) q = Decimal(static_cast<long long>(t.minimum));
  // The supplier's packing goes before the article's own; when the one chosen is not above 0, no
  // rounding to packs takes place.
  const std::int64_t packing = t.packing != 0 ? t.packing : article_packing;
  if (packing > 0) {
    const Decimal unit(static_cast<long long>(packing));
    q = ceiling(q / unit) * unit;
  }
  return q;
}

// ---- The header ----------------------------------------------------------------------------

std::int32_t purchase_number() {
  // With a highest number of 5003 and a first number of 5000 set, this gives 5004; with a highest
  // of 1200 it gives 5000. A setting below 1 counts as 1.
  const std::int64_t highest = ovlogic::highest_number(*Access::INKOOPORDER, IKO.AutoNumKey);
  const std::int64_t floor = std::max<std::int64_t>(Ovlogic::basis_number("EersteInkooporder"), 1);
  return static_cast<std::int32_t>(std::max(highest + 1, floor));
}

// Fills the buffer only and stores nothing. The supplier is taken as given; take_supplier_defaults
// is the step that checks it.
void prime_purchase_order(std::uint8_t status, std::int32_t supplier) {
  IKO.DATUM = GLO::BOEKINGSDATUM.load();
  IKO.NUMMER = purchase_number();
  IKO.STATUS = status;
  IKO.RELATIE = supplier;
}

// Leaves the supplier's row in REL when it is found, which take_supplier_values reads, so that one
// must follow a successful check.
bool supplier_fits() {
  REL.clear();
  REL.NUMMER = IKO.RELATIE.value();
  return IKO.RELATIE.value() != 0 && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok &&
         ovlogic::relation_fits(ovlogic::party_row(REL), ovlogic::TradeSide::Purchase, false, {});
}

void take_supplier_values() {
  const ovlogic::RelationDefaults d =
      ovlogic::relation_defaults(ovlogic::party_row(REL), ovlogic::party_fallbacks(ovlogic::TradeSide::Purchase), ovlogic::TradeSide::Purchase);
  IKO.VALUTA = d.currency;
  IKO.BETALINGSCONDITIE = d.condition;
  // When the supplier has no shipping method, the sales order's is used, so VKO must hold that
  // order.
  IKO.VERZENDWIJZE = d.shipping != 0 ? d.shipping : VKO.VERZENDWIJZE.value();
}

bool take_supplier_defaults() {
  if (!supplier_fits()) {
    // A supplier that does not fit is taken off the order, while currency, payment condition and
    // shipping method keep what they had.
    IKO.RELATIE = 0;
    return false;
  }
  take_supplier_values();
  return true;
}

bool direct_delivery_possible() { return VKO.RELATIE.value() != 0 && VKO.AFLEVERADRES.value() != 0; }

std::string apply_direct_delivery() {
  std::string label;
  // Switching direct delivery off clears only the customer and address; the reference, remark and
  // delivery date copied earlier stay. The label is then empty.
  if (IKO.DIRECTELEVERING.value() != 0) {
    IKO.AFNEMER = VKO.RELATIE.value();
    IKO.AFNEMERADRES = VKO.AFLEVERADRES.value();
    IKO.REFERENTIE = VKO.REFERENTIE.get_text();
    IKO.OPMERKING = VKO.OPMERKING.get_text();
    IKO.LEVERDATUM = static_cast<std::int32_t>(VKO.LEVERDATUM);
    label = Ovlogic::GETADRESLABEL(static_cast<std::int32_t>(IKO.AFNEMER.value()), "B",
                                   static_cast<std::int32_t>(IKO.AFNEMERADRES.value()), "");
  } else {
    IKO.AFNEMER = 0;
    IKO.AFNEMERADRES = 0;
  }
  // Runs after the copy above, since the sales order's delivery date may lie before the purchase
  // order's own date.
  check_delivery_date();
  return label;
}

void check_delivery_date() {
  // A delivery date of 0 means none and stays so; one before the order date moves up to the order
  // date.
  const std::int32_t delivery = IKO.LEVERDATUM, ordered = IKO.DATUM;
  if (delivery != 0 && delivery < ordered) IKO.LEVERDATUM = ordered;
}

// ---- The single line -----------------------------------------------------------------------

SalesLineCopy copy_of_sales_line() {
  // Holds the values outside REG, because write_single_line clears that buffer before it fills in
  // the purchase line.
  return {.article = trimmed(REG.ARTIKEL),
          .ordered = REG.BESTELD.value(),
          .description = std::string(REG.OMSCHRIJVING.get_text()),
          .unit = std::string(REG.EENHEID.get_text()),
          .extended = std::string(REG.OMSCHRIJVINGUITGEBREID.get_text()),
          .extended_on_invoice = static_cast<std::uint8_t>(REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value())};
}

bool write_single_line(const SalesLineCopy& sales, const Decimal& quantity, bool sales_texts) {
  const auto supplier = static_cast<std::int32_t>(IKO.RELATIE.value());
  const std::string currency = trimmed(IKO.VALUTA);
  // Asked before the line is built: the supplier's texts below come from the PRI row this leaves.
  // price_line asks for the price again, so it has to come after those texts are read.
  const OrderTerms terms = read_order_terms(supplier, sales.article, currency);
  REG.clear();
  REG.INKOOPID = IKO.ID.value();
  REG.INKOOPREGEL = Decimal(1);
  REG.ARTIKEL = sales.article;
  REG.BESTELD = quantity;
  const bool article = read_article(sales.article);
  REG.EENHEIDPRIJS = ART.EENHEIDPRIJS.value();
  REG.EENHEIDPRIJSVERMENIGVULDIGING = ART.EENHEIDPRIJSVERMENIGVULDIGING.value();
  // Only an article kept in stock gets a warehouse. Placing skips lines with warehouse 0, so these
  // put no claim on stock.
  REG.MAGAZIJN = article && ART.VOORRAAD.value() != 0 ? GLO::MAGAZIJN.load() : 0;
  REG.BTWCODE = Ovlogic::GETBTWCODE(supplier, sales.article);
  // One source supplies the texts: the sales line if asked for, else the supplier's order
  // description if there is one, else the article. The last two bring their extended text only
  // when its flag is set.
  if (sales_texts) {
    REG.OMSCHRIJVING = sales.description;
    REG.OMSCHRIJVINGUITGEBREIDFACTUUR = sales.extended_on_invoice;
    REG.OMSCHRIJVINGUITGEBREID = sales.extended;
    REG.EENHEID = sales.unit;
  } else if (terms.found && !PRI.BESTELOMSCHRIJVING.is_blank()) {
    REG.OMSCHRIJVING = PRI.BESTELOMSCHRIJVING.get_text();
    REG.EENHEID = PRI.BESTELEENHEID.get_text();
    if (PRI.BESTELOMSCHRIJVINGUITGEBREIDORDER.value() != 0) {
      REG.OMSCHRIJVINGUITGEBREIDFACTUUR = PRI.BESTELOMSCHRIJVINGUITGEBREIDORDER.value();
      REG.OMSCHRIJVINGUITGEBREID = PRI.BESTELOMSCHRIJVINGUITGEBREID.get_text();
    }
  } else {
    REG.OMSCHRIJVING = ART.OMSCHRIJVING.get_text();
    REG.EENHEID = ART.EENHEID.get_text();
    if (ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0) {
      REG.OMSCHRIJVINGUITGEBREIDFACTUUR = ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value();
      REG.OMSCHRIJVINGUITGEBREID = ART.OMSCHRIJVINGUITGEBREID.get_text();
    }
  }
  price_line(supplier, currency);
  return Access::REGEL->try_insert() == Status::Ok;
}

// ---- The lines of a sales order ------------------------------------------------------------

LineCopier::LineCopier(std::int32_t order, CopyOptions options) : order_(order), options_(options) {
  // The customer and currency are kept here for the EAN lookup, so VKO must hold the sales order
  // when the copier is made.
  ean_ = Ovlogic::basis_number("EanNaarInkoop") != 0;
  customer_ = static_cast<std::int32_t>(VKO.RELATIE.value());
  sales_currency_ = trimmed(VKO.VALUTA);
}

// True also covers a line that was skipped; false means an insert failed, with the message in the
// outcome.
bool LineCopier::copy_line() {
  const auto supplier = static_cast<std::int32_t>(IKO.RELATIE.value());
  const std::string currency = trimmed(IKO.VALUTA);
  const Decimal rest = REG.BESTELD.value() - REG.REEDSGELEVERD.value();
  // The larger of the open rest and the quantity now being delivered. Ordered 10 with 4 delivered
  // earlier leaves 6, but a current delivery of 8 makes it 8.
  const Decimal to_order = REG.GELEVERD.value() > rest ? REG.GELEVERD.value() : rest;
  const std::string article = trimmed(REG.ARTIKEL);
  const bool copy_zero = options_.zero_lines && to_order.is_zero();
  if (options_.preferred_only) {
    (void)read_article(article);
    // A zero line that is to be copied passes whichever supplier the article prefers.
    if (ART.LEVERANCIER.value() != supplier && !copy_zero) return true;
  }
  // Negative quantities are skipped even with zero lines switched on, since copy_zero holds only
  // for exactly 0.
  if (to_order.sign() <= 0 && !copy_zero) return true;

  // The sales line stays as it is: the purchase line is written from a copy, and the buffer
  // given back afterwards.
  const std::unique_ptr<rt::Record> sales = REG.make();
  sales->copy_from(REG);
  // The destructor restores REG on each return below, including those after a failed insert.
  struct PutBack {
    rt::Record& sales;
    ~PutBack() { REG.copy_from(sales); }
  } put_back{*sales};

  // The copy carries over the sales line's other fields, so its link to the sales order has to be
  // cut, or it would be read back as one of that order's lines.
  REG.VERKOOPORDER = 0;
  REG.VERKOOPORDERREGEL = Decimal(0);
  REG.INKOOPID = IKO.ID.value();
  REG.INKOOPREGEL = Decimal(++counter_);
  bool priced = false;
  if (!article.empty()) {
    // The values come from language_mode: 255 takes the article's standard texts, another value
    // but 0 those in the supplier's language, and 0 keeps the sales line's texts.
    if (options_.language == 255) {
      if (read_article(article)) {
        REG.EENHEID = ART.EENHEID.get_text();
        REG.OMSCHRIJVING = ART.OMSCHRIJVING.get_text();
        if (ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0) REG.OMSCHRIJVINGUITGEBREID = ART.OMSCHRIJVINGUITGEBREID.get_text();
      }
    } else if (options_.language != 0) {
      Ovlogic::GETARTIKELTAAL(article, supplier);
      REG.OMSCHRIJVING = ART.OMSCHRIJVING.get_text();
      REG.EENHEID = ART.EENHEID.get_text();
      REG.EENHEIDPRIJS = ART.EENHEIDPRIJS.value();
      REG.EENHEIDPRIJSVERMENIGVULDIGING = ART.EENHEIDPRIJSVERMENIGVULDIGING.value();
      REG.OMSCHRIJVINGUITGEBREIDFACTUUR = ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value();
    }
    (void)read_article(article);
    // ART was just read again because the language step may have left translated values in it.
    const std::int64_t article_packing = ART.EENHEIDVERPAKKING.value();
    const bool extended_on_invoice = ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0;
    const OrderTerms terms = read_order_terms(supplier, article, currency);
    if (!terms.found) {
      REG.BESTELD = to_order;
    } else {
      // These steps override each other in order: the extended text goes if the article does not
      // print it or the supplier has its own description, and the supplier's extended text, when
      // flagged, is put in last.
      if (!extended_on_invoice) {
        REG.OMSCHRIJVINGUITGEBREIDFACTUUR = 0;
        REG.OMSCHRIJVINGUITGEBREID = "";
      }
      if (!PRI.BESTELOMSCHRIJVING.is_blank()) {
        REG.OMSCHRIJVING = PRI.BESTELOMSCHRIJVING.get_text();
        REG.OMSCHRIJVINGUITGEBREID = "";
      }
      if (PRI.BESTELOMSCHRIJVINGUITGEBREIDORDER.value() != 0) {
        REG.OMSCHRIJVINGUITGEBREIDFACTUUR = PRI.BESTELOMSCHRIJVINGUITGEBREIDORDER.value();
        REG.OMSCHRIJVINGUITGEBREID = PRI.BESTELOMSCHRIJVINGUITGEBREID.get_text();
      }
      if (!PRI.BESTELEENHEID.is_blank()) REG.EENHEID = PRI.BESTELEENHEID.get_text();
      REG.BESTELD = copied_quantity(terms, article_packing, to_order);
      // A price request goes out without prices, so the line stays unpriced and is cleared below.
      if (IKO.STATUS.value() != purchase_price_request) {
        price_line(supplier, currency);
        priced = true;
      }
    }
  }
  // Without this, a line with no article, no supplier terms or on a price request would keep the
  // price and amount copied from the sales line.
  if (!priced) clear_price();
  REG.GELEVERD = Decimal(0);
  REG.REEDSGELEVERD = Decimal(0);
  REG.BACKORDER = Decimal(0);
  REG.BTWCODE = Ovlogic::GETBTWCODE(supplier, article);
  if (Access::REGEL->try_insert() != Status::Ok) {
    outcome_.failed = true;
    outcome_.message = "Orderregel kan niet worden aangemaakt.";
    return false;
  }
  ++outcome_.added;
  // The EAN goes on a text line of its own directly after the article's line, under the next line
  // number. It is looked up for the customer in the sales currency, not for the supplier.
  if (!ean_ || article.empty()) return true;
  const std::int64_t ean = Ovlogic::GETEANRELATIE(customer_, article, sales_currency_);
  if (ean == 0) return true;
  REG.clear();
  REG.INKOOPID = IKO.ID.value();
  REG.INKOOPREGEL = Decimal(++counter_);
  REG.OMSCHRIJVING = "EAN: " + std::to_string(ean);
  if (Access::REGEL->try_insert() != Status::Ok) {
    outcome_.failed = true;
    outcome_.message = "EAN code kan niet worden toegevoegd.";
    return false;
  }
  ++outcome_.added;
  return true;
}

LineCopyOutcome copy_sales_lines(std::int32_t order, CopyOptions options) {
  LineCopier copier(order, options);
  // The lines are read first: the copies go into the same table.
  std::vector<std::unique_ptr<rt::Record>> lines;
  REG.clear();
  REG.VERKOOPORDER = order;
  Access::REGEL->set_from(REG.OrderKey);
  while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPORDER.value() == order) {
    // Lines already on a packing slip are left out. The loop ends at the first row of another
    // order, as the key keeps an order's lines together.
    if (REG.VERKOOPPAKBON.value() != 0) continue;
    lines.push_back(REG.make());
    lines.back()->copy_from(REG);
  }
  for (const auto& line : lines) {
    REG.copy_from(*line);
    // Stops at the first failure; the outcome still counts the lines added before it.
    if (!copier.copy_line()) break;
  }
  return copier.outcome();
}

std::string language_choice_text(std::string_view supplier_language, std::string_view customer_language) {
  const std::string supplier(rt::rtrim(supplier_language));
  // An empty text means there is nothing to choose, as both languages are the same apart from
  // trailing spaces.
  if (supplier == std::string(rt::rtrim(customer_language))) return {};
  return supplier.empty() ? "Standaard taal gebruiken" : "Taal " + supplier + " gebruiken";
}

std::uint8_t language_mode(bool ticked, std::string_view supplier_language) {
  if (!ticked) return 0;
  return rt::rtrim(supplier_language).empty() ? 255 : 1;
}

// ---- Placing -------------------------------------------------------------------------------

std::string purchase_made_text(std::int32_t number) {
  return "De inkooporder is aangemaakt onder nummer " + std::to_string(number) + "-00.";
}

void offer_placing(const PlacingTalk& talk) {
  const std::string made = purchase_made_text(static_cast<std::int32_t>(IKO.NUMMER.value()));
  // Without the right or a way to place, the user only hears the number and is not asked anything.
  if (talk.refused(right_place_purchase) || !talk.place) {
    talk.tell({.title = "Geslaagd", .text = made});
    return;
  }
  if (!talk.ask({.title = "Inkooporder plaatsen",
                 .text = made + "|Wilt u deze inkooporder direct plaatsen?",
                 .icon = rt::MessageIcon::Question,
                 .buttons = rt::MessageButtons::YesNo,
                 .default_answer = rt::MessageAnswer::No}))
    return;
  // A 0 from the callback ends quietly: the purchase order exists but is not placed.
  if (talk.place() == 0) return;
  if (!place_purchase_order())
    talk.tell({.title = "Fout", .text = "De inkooporder kon niet worden geplaatst.", .icon = rt::MessageIcon::Stop});
}

bool place_purchase_order() {
  rt::Transaction tx({Access::INKOOPORDER, Access::REGEL, Access::VOORRAAD});
  if (tx.status() != Status::Ok) return false;
  // The stored row replaces what IKO's buffer held, so edits not yet saved are not written along
  // with the new status.
  const std::int64_t id = IKO.ID.value();
  if (Access::INKOOPORDER->try_fetch(IKO.IDkey) != Status::Ok) return false;
  IKO.STATUS = purchase_placed;
  // Sets one bit and keeps the others, so 1 becomes 3 and 2 stays 2.
  IKO.AFGEDRUKT = IKO.AFGEDRUKT.value() | 2;
  if (Access::INKOOPORDER->try_update() != Status::Ok) return false;
  // The claims on order follow from the stored lines, each in whole stock units by the order
  // ratio, not from the quantities passed around.
  std::set<std::pair<std::string, std::uint8_t>> pairs;
  REG.clear();
  REG.INKOOPID = id;
  Access::REGEL->set_from(REG.InkoopKey);
  // The set holds each article and warehouse once, so several lines of the same article refresh
  // its claims a single time.
  while (Access::REGEL->try_next() == Status::Ok && REG.INKOOPID.value() == id)
    if (REG.MAGAZIJN.value() != 0) pairs.emplace(trimmed(REG.ARTIKEL), static_cast<std::uint8_t>(REG.MAGAZIJN.value()));
  for (const auto& [article, warehouse] : pairs)
    if (!ovlogic::refresh_stock_claims(article, warehouse)) return false;
  // The commit comes last, so the new status and the claims take effect together; a failed refresh
  // returns before it.
  return tx.commit() == Status::Ok;
}

}  // namespace ovtrade::orders
