/*
 * Works out the figures of the purchase price row in PRI's buffer for the article in ART's: the
 * currency rate, the net price of the base and of each break, and the cost per stock unit. Both
 * buffers must be filled beforehand. It also changes PRI, clearing the break fields that the row's
 * scheme does not use.
 */
#include "ovlogic/purchase_price_figures.h"

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovlogic/purchase_prices.h"
#include "runtime/core/text.h"

namespace ovlogic {

PriceBreak price_break(int i) {
  switch (i) {
    case 0: return {PRI.STAFFEL2, PRI.PRIJS2, PRI.KORTING2};
    case 1: return {PRI.STAFFEL3, PRI.PRIJS3, PRI.KORTING3};
    default: return {PRI.STAFFEL4, PRI.PRIJS4, PRI.KORTING4};
  }
}

PurchasePriceFigures purchase_price_figures() {
  PurchasePriceFigures f;
  const auto rate = currency_rate(std::string(rt::rtrim(PRI.VALUTA.str())));
  f.rate = rate.value;
  f.rate_fault = rate.message;
  const rt::Decimal step = f.rate ? f.rate->rounding : cent();
  if (f.rate) f.warehouse = f.rate->base ? ART.MAGAZIJNPRIJS.value() : from_base(ART.MAGAZIJNPRIJS.value(), *f.rate);

  const std::string mode(rt::rtrim(PRI.STAFFELS.str()));
  const bool breaks = mode == "P" || mode == "K";
  if (!breaks) {
    for (int i = 0; i < 3; ++i) {
      price_break(i).quantity.clear();
      price_break(i).price.clear();
      price_break(i).discount.clear();
    }
    f.agreement = purchase_agreement_discount(static_cast<std::int32_t>(PRI.RELATIE.value()),
                                              static_cast<std::int16_t>(ART.GROEP.value()));
  } else {
    if (mode == "P") PRI.KORTING.clear();
    bool chain = true;
    // Breaks must follow each other without a gap: with quantities 10, 0 and 50 the zero ends the
    // chain, so the 50 is cleared too, along with its price and discount.
    for (int i = 0; i < 3; ++i) {
      const PriceBreak b = price_break(i);
      if (!chain) b.quantity.clear();
      chain = chain && b.quantity.value() != 0;
      if (mode == "P") b.discount.clear();
      else b.price.clear();
      if (b.quantity.value() == 0) {
        b.price.clear();
        b.discount.clear();
      }
    }
  }
  const rt::Decimal gross = PRI.PRIJS.value();
  // A gross price of 80 with 25 percent discount gives (100 - 25) * 80 / 100 = 60, rounded to the
  // currency's step, or to a cent without a rate.
  const auto net_of = [&](const rt::Decimal& discount) {
    return ROUND((rt::Decimal(100) - discount) * gross / rt::Decimal(100), step);
  };
  // The row's own discount replaces the agreement's and is not added to it.
  f.net = net_of(PRI.KORTING.value().is_zero() ? f.agreement : PRI.KORTING.value());
  for (int i = 0; i < 3 && breaks; ++i) {
    const PriceBreak b = price_break(i);
    if (b.quantity.value() != 0) f.net_break[static_cast<std::size_t>(i)] = mode == "P" ? b.price.value() : net_of(b.discount.value());
  }
  // A ratio of 0 counts as 1.
  f.ratio = PRI.BESTELVERHOUDING.value() == 0 ? 1 : PRI.BESTELVERHOUDING.value();
  if (f.rate) f.stock_unit_cost = cost_per_stock_unit(f.net, rt::Decimal(0), f.rate->base ? rt::Decimal(1) : f.rate->rate, f.ratio);
  return f;
}

// Without a rate no stock unit cost was worked out, so there is nothing to compare. The test on
// relation 0 keeps a row without a relation from matching an article without a supplier.
bool warehouse_price_differs(const PurchasePriceFigures& f) {
  return f.rate && !f.net.is_zero() && f.stock_unit_cost != ART.MAGAZIJNPRIJS.value() && PRI.RELATIE.value() != 0 &&
         PRI.RELATIE.value() == ART.LEVERANCIER.value();
}

std::string standard_lead_time_text(std::int64_t days) {
  if (days == 0) return "Standaard is onbekend";
  return "Standaard is " + std::to_string(days) + (days == 1 ? " dag" : " dagen");
}

}  // namespace ovlogic
