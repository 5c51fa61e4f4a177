/*
 * Copies a sales invoice with its lines to a new invoice without a number, for the same or another
 * customer, optionally reversed or with fresh prices. CopyVerkoopFactuur fills the copy window
 * shared with orders and gives it the customer check and the copy step as callbacks.
 * copy_sales_invoice first reads the source and its lines into clones, then writes header and
 * lines in one transaction. The global buffers VKF, REG, REL and VAL serve both reading and
 * writing, so the order of the steps matters.
 */
#include "ovtrade/invoicing/invoice_copy.h"

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/group_accounts.h"
#include "ovlogic/lookups.h"
#include "ovlogic/money.h"
#include "ovlogic/prices.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/invoicing/invoice_rights.h"
#include "ovtrade/invoicing/invoice_states.h"
#include "ovtrade/orders/order_copy.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/window.h"

namespace ovtrade::invoicing {


namespace {

using rt::Decimal;
using rt::data::Status;

// Used by the checks here and also handed to the copy window, so both give the same text.
constexpr const char* invalid_customer = "U heeft een ongeldig klantnummer opgegeven.";
constexpr const char* source_missing = "De factuur kan niet worden gekopieerd";

}  // namespace

// An empty result means the customer may be used: he exists, has SOORT "D" and, where the setting
// asks for it, lies in the user's own region. On success the relation stays in the REL buffer, and
// copy_sales_invoice relies on that for the customer's preferences.
std::string invoice_copy_refusal(std::int32_t relation) {
  REL.clear();
  REL.NUMMER = relation;
  if (relation == 0 || Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok || rt::rtrimmed(REL.SOORT) != "D" ||
      (GLO::ALLEENEIGENORDERSFACTUREN.load() != 0 && rt::rtrimmed(REL.RAYON) != ovlogic::own_region()))
    return invalid_customer;
  return {};
}

// The periodic states from weekly to yearly carry over, so a copy of a weekly invoice is weekly
// again; any other state, a finalised one included, starts as open.
std::uint8_t copied_invoice_status(std::uint8_t source_status) {
  return source_status >= InvoiceStatus::weekly && source_status <= InvoiceStatus::yearly ? source_status
                                                                                           : InvoiceStatus::open;
}

// Returns the new id, or an error text when something failed. Any return before the commit leaves
// the copy uncommitted.
InvoiceCopyOutcome copy_sales_invoice(std::int32_t source, const InvoiceCopyChoices& c) {
  InvoiceCopyOutcome out;
  VKF.clear();
  VKF.ID = source;
  if (source == 0 || Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) != Status::Ok) {
    out.error = source_missing;
    return out;
  }
  // VKF is about to be cleared and filled for the copy, so the source lives on in this clone. src
  // refers into it and is valid only as long as original is.
  const std::unique_ptr<rt::Record> original = VKF.clone();
  const VERKOOPFACTUUR& src = static_cast<const VERKOOPFACTUUR&>(*original);
  if (!invoice_copy_refusal(c.relation).empty()) {
    out.error = invalid_customer;
    return out;
  }
  // Decides further down whether the lines need a new VAT code and revenue account.
  const bool other_customer = c.relation != src.RELATIE.value();

  // The lines as the copy holds them, worked out before anything is written.
  std::vector<std::unique_ptr<rt::Record>> lines;
  // Cloned up front because REG is a single buffer, which the loop below overwrites with each
  // copied line.
  REG.clear();
  REG.VERKOOPFACTUUR = source;
  // Slips descend in the key: the first line is the one of the highest slip.
  REG.VERKOOPPAKBON = std::numeric_limits<std::int32_t>::max();
  Access::REGEL->set_from(REG.FactuurKey);
  while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPFACTUUR.value() == source) lines.push_back(REG.clone());

  VAL.clear();
  VAL.CODE = rt::rtrimmed(src.VALUTA);
  // The rounding step for line amounts: that of the source's currency, or a cent when the currency
  // is not found or has no rounding.
  const Decimal step = Access::VALUTA->try_fetch(VAL.CodeKey) == Status::Ok && !VAL.AFRONDING.value().is_zero()
                           ? VAL.AFRONDING.value()
                           : ovlogic::cent();

  // Covers both tables, so header and lines are stored together.
  rt::Transaction tx({Access::VERKOOPFACTUUR, Access::REGEL});
  if (tx.status() != Status::Ok) {
    out.error = "Er kan geen transactieframe worden opgebouwd.";
    return out;
  }
  VKF.clear();
  if (Access::VERKOOPFACTUUR->prime_record() != rt::Severity::Benign) {
    out.error = "De factuur kan niet worden aangemaakt.";
    return out;
  }
  // Numbers are not copied; until it gets its own, the copy also stays out of the invoice book.
  VKF.NUMMER = 0;
  VKF.STATUS = copied_invoice_status(static_cast<std::uint8_t>(src.STATUS.value()));
  VKF.RELATIE = c.relation;
  VKF.VALUTA = src.VALUTA.get_text();
  VKF.MUNT = src.MUNT.get_text();
  VKF.REFERENTIE = src.REFERENTIE.get_text();
  VKF.OPMERKING = src.OPMERKING.get_text();
  VKF.BLOKKADE = src.BLOKKADE.value();
  if (c.preferences) {
    (void)invoice_copy_refusal(c.relation);  // the relation into REL's buffer
    // The payment condition falls back in three steps: the customer's, then the administration's
    // basic setting, then the source invoice's. With 0 at the customer and a setting of "14" it
    // becomes 14; a setting that is no number counts as 0. The fields below take the customer's
    // value even when it is 0.
    std::int64_t condition = REL.BETALINGSCONDITIE.value();
    if (condition == 0) {
      const std::optional<Decimal> d = Decimal::parse(rt::rtrimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "Betalingsconditie")));
      condition = d ? d->to_int() : 0;
    }
    VKF.BETALINGSCONDITIE = condition != 0 ? condition : src.BETALINGSCONDITIE.value();
    VKF.AFLEVERADRES = REL.AFLEVERADRES.value();
    VKF.KORTING = REL.KORTINGORDERFACTUUR.value();
    VKF.RAYON = REL.RAYON.get_text();
    VKF.VERZENDWIJZE = 0;
  } else {
    VKF.BETALINGSCONDITIE = src.BETALINGSCONDITIE.value();
    VKF.KORTING = src.KORTING.value();
    VKF.AFLEVERADRES = src.AFLEVERADRES.value();
    VKF.VERZENDWIJZE = src.VERZENDWIJZE.value();
    VKF.RAYON = src.RAYON.get_text();
  }
  if (Access::VERKOOPFACTUUR->try_insert_unchecked() != Status::Ok) {
    out.error = "De factuur kan niet worden vastgelegd.";
    return out;
  }
  // The lines need this id, so the header is inserted first.
  out.id = VKF.ID.value();

  Decimal running;
  for (const std::unique_ptr<rt::Record>& line : lines) {
    REG.copy_from(*line);
    REG.VERKOOPFACTUUR = out.id;
    const Decimal old = REG.VERKOOPPAKBONREGEL.value();
    // Renumbers the lines, as those of different slips may carry the same number and all lose
    // their slip below. A whole number moves on to the next whole one, a fraction adds 0.01 to the
    // last: 3, 3.01, 7 become 1, 1.01, 2.
    running = old != old.truncate(0) ? running + *Decimal::parse("0.01") : running.truncate(0) + Decimal(1);
    REG.VERKOOPPAKBONREGEL = running;
    // Cuts the copy loose from the slip, order, repair, warehouse and call-off contract of the
    // source line. The delivered quantity and the price stay.
    REG.VERKOOPPAKBON = 0;
    REG.VERKOOPORDER = 0;
    REG.VERKOOPORDERREGEL = Decimal(0);
    REG.REPARATIE = 0;
    REG.REPARATIEREGEL = Decimal(0);
    REG.MAGAZIJN = 0;
    REG.MAGAZIJNDATUM = 0;
    REG.MAGAZIJNPRIJS = Decimal(0);
    REG.BESTELD = Decimal(0);
    REG.BACKORDER = Decimal(0);
    REG.REEDSGELEVERD = Decimal(0);
    REG.AFROEPCONTRACT = 0;
    if (REG.EENHEIDPRIJS.value().is_zero()) REG.EENHEIDPRIJS = Decimal(1);
    // Works on REG as it stands at the call, so quantity, price and discount must be set before
    // it.
    const auto recompute = [&step] {
      REG.BEDRAG = ovlogic::line_amount(REG, REG.GELEVERD.value(), step);
    };
    // Turns the sign of the quantity and lets the amount follow: 3 delivered becomes -3 at the
    // same price. A line without a quantity has only its amount to turn, so 25.00 becomes -25.00.
    if (c.reverse) {
      if (!REG.GELEVERD.value().is_zero()) {
        REG.GELEVERD = -REG.GELEVERD.value();
        recompute();
      } else {
        REG.BEDRAG = -REG.BEDRAG.value();
      }
      REG.AANTALKG = -REG.AANTALKG.value();
    }
    const std::string article = rt::rtrimmed(REG.ARTIKEL);
    // Comes after the reversal, so the price is asked for the quantity with its final sign, for
    // the new customer and in the source's currency. Lines without an article, or with VERBERGEN
    // set, keep their price.
    if (c.refresh_prices && !article.empty() && REG.VERBERGEN.value() == 0) {
      const ovlogic::SalesPrice p = ovlogic::unpack_sales_price(
          Ovlogic::GETVERKOOPPRIJSRELATIE(c.relation, article, rt::rtrimmed(src.VALUTA), REG.GELEVERD.value(), 1));
      REG.PRIJS = p.price;
      REG.KORTING = p.discount;
      REG.STAFFEL = p.level;
      recompute();
    }
    // Tested after the price refresh, so a line that only now got a price is included. Lines with
    // neither price nor amount keep their code and account.
    if (other_customer && (!REG.PRIJS.value().is_zero() || !REG.BEDRAG.value().is_zero())) {
      REG.BTWCODE = Ovlogic::GETBTWCODE(c.relation, article);
      REG.REKENING = Ovlogic::GETOPBRENGSTREKENING(c.relation, article);
    }
    if (Access::REGEL->try_insert() != Status::Ok) {
      out.error = "Regel " + running.normalized().to_string() + " kon niet worden gekopieerd.";
      // Set back to 0 because the header's id was already filled in, while that header is not
      // committed.
      out.id = 0;
      return out;
    }
  }
  if (tx.commit() != Status::Ok) {
    out.error = "De factuur kan niet worden vastgelegd.";
    out.id = 0;
    return out;
  }
  // Leaves the new invoice in VKF for the caller. The result is ignored, as the copy is already
  // committed.
  VKF.clear();
  VKF.ID = out.id;
  (void)Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey);
  return out;
}

// The error text alone decides between warning and confirmation.
rt::Message invoice_copy_message(const InvoiceCopyOutcome& o) {
  if (!o.error.empty()) return {.title = "Fout", .text = o.error, .icon = rt::MessageIcon::Warning};
  return {.title = "Voltooid", .text = "De factuur is gekopieerd.", .icon = rt::MessageIcon::Information};
}

}  // namespace ovtrade::invoicing

void CopyVerkoopFactuur(std::int32_t id) {
  using namespace ovtrade::invoicing;
  using ovtrade::orders::SalesCopyWindow;
  ovlogic::run_window({Relate::VERKOOPFACTUUR, Relate::REGEL, Relate::ARTIKEL, Relate::PRIJSAFSPRAAK, Relate::RELATIE,
                       Relate::VALUTA, Relate::GROEP},
                      Ovtrade::settings(), [&](const rt::ui::Call& call) {
                        SalesCopyWindow v;
                        v.source = id;
                        VKF.clear();
                        VKF.ID = id;
                        // With id 0 or an unknown invoice the form still opens, with found false
                        // and the fields at their defaults.
                        v.found = id != 0 && Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) == rt::data::Status::Ok;
                        if (v.found) {
                          v.reference = rt::rtrimmed(VKF.REFERENTIE);
                          v.relation = VKF.RELATIE.value();
                          v.name = Ovlogic::LOOKUPRELATIE(v.relation);
                        }
                        ovtrade::orders::prepare_sales_copy(v, call);
                        ovtrade::orders::SalesCopyKind kind{
                            .procedure = "CopyVerkoopFactuur",
                            .caption = "Kopiëren factuur",
                            .reference = "?VKF:Referentie",
                            .source_missing = source_missing,
                            .invalid_customer = invalid_customer,
                            .refusal = invoice_copy_refusal,
                            .copy =
                                [](const SalesCopyWindow& w) {
                                  // prices_forced overrules the user's choice: prices are then
                                  // refreshed even with the option off.
                                  const InvoiceCopyOutcome o = copy_sales_invoice(
                                      w.source, {.relation = w.relation,
                                                 .preferences = w.preferences != 0,
                                                 .refresh_prices = w.refresh != 0 || w.prices_forced,
                                                 .reverse = w.reverse != 0});
                                  ovlogic::tell(invoice_copy_message(o));
                                },
                        };
                        return rt::ui::run_settings_form(sales_copy_window(v, std::move(kind), call), call);
                      });
}
