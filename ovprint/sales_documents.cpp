/*
 * Builds the quote and the order confirmation from the sales order in the global VKO buffer and
 * hands them to `deliver`. Both entry points only describe their variant in an OrderKind; one
 * shared routine fills the heading and columns, walks the order's lines through REG, collects
 * their amounts for the VAT calculation, and adds the totals. VKO must already hold the order when
 * an entry point is called, because it is read throughout and not loaded here. The result is 0
 * when the lines cannot be read or the VAT calculation fails, otherwise whatever `deliver`
 * answers.
 */
#include "ovprint/sales_documents.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/address_label.h"
#include "ovlogic/money.h"
#include "ovprint/plain_document.h"
#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace ovprint {

namespace {

using rt::Decimal;
using rt::data::Status;

// Date 0 means no date and gives an empty text, so a field or cell stays blank instead of showing
// a formatted zero.
std::string date_text(rt::DateNum d) { return d == 0 ? std::string() : rt::format_date("@d6-", d); }

// Person 0 means no contact and becomes an empty text, which is what the address label then
// receives.
std::string contact_of(std::int32_t person) { return person != 0 ? std::to_string(person) : std::string(); }

// Hands each stored line of a range of REGEL to `take`, in the key's order, while `in_range`
// holds; REG's buffer and reading position are put back afterwards. False when the lines
// cannot be read.
bool each_line(const rt::Key& key, const std::function<void()>& set_start, const std::function<bool()>& in_range,
               const std::function<void()>& take) {
  // The guard lives until the function returns, so the caller's REG contents and position stay
  // protected for the whole walk, including while `take` runs.
  const rt::OpenGuard use(Access::REGEL, {.report = true, .keep_position = true});
  if (!use) return false;
  // The buffer is cleared before the start values are set, so no field left from an earlier record
  // takes part in the key from which the reading starts.
  REG.clear();
  set_start();
  Access::REGEL->set_from(key);
  while (Access::REGEL->try_next() == Status::Ok && in_range()) take();
  // A range without lines also ends here with true; an order with no lines still gives a document.
  return true;
}

// The extended description as a row of its own under its line, where the line prints it.
void add_extended(PlainDocument& d, std::size_t description_column) {
  // The text is copied out of the buffer and trimmed first, so a description of nothing but spaces
  // adds no row.
  const std::string extended(rt::rtrim(REG.OMSCHRIJVINGUITGEBREID.get_text()));
  if (REG.OMSCHRIJVINGUITGEBREIDFACTUUR.value() == 0 || extended.empty()) return;
  // The row gets one empty cell per column, so `d.columns` must be complete before the first line
  // is added, and `description_column` must be a valid index in it.
  std::vector<Cell> row(d.columns.size());
  row[description_column].text = extended;
  d.lines.push_back(std::move(row));
}

// The totals under the lines, from the one VAT calculation: subtotal (with a discount or
// costs), discount, shipping, the total without VAT, each rate's VAT and the total.
void add_totals(PlainDocument& d, const ovlogic::VatTotals& t, const Decimal& discount_percent) {
  // Without discount and shipping the subtotal row is left out and the block opens with the total
  // without VAT. With a discount of 10 and no shipping, the rows before the VAT are Subtotaal,
  // Korting (shown as -10) and Totaal ex.BTW.
  const bool extra = !t.discount.is_zero() || !t.shipping.is_zero();
  if (extra) d.totals.push_back({"Subtotaal", figure(t.subtotal)});
  if (!t.discount.is_zero())
    d.totals.push_back({"Korting " + figure(discount_percent, 0).text + "%", figure(-t.discount)});
  if (!t.shipping.is_zero()) d.totals.push_back({"Verzendkosten", figure(t.shipping)});
  d.totals.push_back({"Totaal ex.BTW", figure(t.total_excl)});
  // An entry is skipped only when both its VAT and its base are zero, so a 0% rate with an amount
  // under it still prints. A whole percentage such as 21 shows no decimals; 5.5 differs from its
  // rounded value and gets two.
  for (const ovlogic::VatEntry& e : t.entries)
    if (!e.vat.is_zero() || !e.base.is_zero())
      d.totals.push_back({figure(e.percentage, e.percentage.round(0) == e.percentage ? 0 : 2).text + "% BTW",
                          figure(e.vat)});
  d.totals.push_back({"Totaal", figure(t.total_incl)});
}

void tell(const std::string& text) {
  rt::message_service()->show({.title = "Afdrukken", .text = text, .icon = rt::MessageIcon::Exclamation});
}

// The quote and the confirmation: the order in VKO with the lines that print.
struct OrderKind {
  // `kind` and `file_name` go into `document_name` together with the layout number; `mail_text`
  // names the setting for the mail's text.
  std::string title, kind, file_name, mail_text;
  // Adds the delivery date to the heading and to each line, and holds back shipping costs once the
  // order's status is above 4.
  bool confirmation = false;
  // Limits the document to lines with a delivered quantity, and bases their amounts and the totals
  // on that quantity instead of the ordered one.
  bool deliveries_only = false;
};

std::uint8_t order_document(const OrderKind& k, std::uint8_t layout, std::uint8_t skip_preview,
                            std::string_view output, std::string_view recipient, std::string_view link) {
  PlainDocument d;
  d.title = k.title;
  d.address = Ovlogic::GETADRESLABEL(VKO.RELATIE.value(), "P", 0, contact_of(VKO.PERSOON.value()));
  d.fields = {{k.confirmation ? "Order:" : "Offerte:", std::to_string(VKO.NUMMER.value())},
              {"Datum:", date_text(VKO.DATUM)},
              {"Klant:", VKO.RELATIE.value() != 0 ? std::to_string(VKO.RELATIE.value()) : std::string()},
              {"Referentie:", std::string(VKO.REFERENTIE.get_text())}};
  if (k.confirmation) d.fields.push_back({"Leverdatum:", date_text(VKO.LEVERDATUM)});
  // Cells belong to columns by position: the rows built below must follow this order, and the
  // description must stay at index 1, which is passed to `add_extended`.
  d.columns = {{"Artikel", 26, false}, {"Omschrijving", 0, false}, {"Aantal", 18, true}, {"Eenheid", 16, false},
               {"Prijs", 20, true},    {"Korting (%)", 24, true}, {"Bedrag", 24, true}};
  if (k.confirmation) d.columns.push_back({"Leverdatum", 22, false});

  // When the currency's rate cannot be found, amounts are rounded to the cent instead of the
  // document failing. The same step serves the recalculated line amounts and the VAT calculation.
  const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(VKO.VALUTA.str());
  const Decimal step = rate ? rate->rounding : ovlogic::cent();
  ovlogic::VatDocument vat{.discount_percent = Decimal(VKO.KORTING.value()), .rounding = step};
  // The number is kept in a local that the range functions capture by value, so the start and the
  // end of the walk are tested against the same order.
  const auto order = static_cast<std::int32_t>(VKO.NUMMER.value());
  const bool read = each_line(
      REG.OrderKey, [order] { REG.VERKOOPORDER = order; }, [order] { return REG.VERKOOPORDER.value() == order; },
      [&] {
        // A hidden line is skipped before anything is added, so it is absent from the VAT
        // calculation as well as from the page.
        if (REG.VERBERGEN.value() != 0) return;
        if (k.deliveries_only && REG.GELEVERD.value().is_zero()) return;
        // The stored amount belongs to the ordered quantity. With 5 ordered and 2 in GELEVERD, a
        // deliveries-only document shows 2 and calculates the amount anew for 2, using the line's
        // own price, discount and price unit.
        Decimal quantity = REG.BESTELD.value(), amount = REG.BEDRAG.value();
        if (k.deliveries_only) {
          quantity = REG.GELEVERD.value();
          amount = ovlogic::line_amount({.price = REG.PRIJS.value(),
                                         .discount = REG.KORTING.value(),
                                         .quantity = quantity,
                                         .price_unit = REG.EENHEIDPRIJS.value(),
                                         .multiply = REG.EENHEIDPRIJSVERMENIGVULDIGING.value() != 0},
                                        step);
        }
        std::vector<Cell> row = {{std::string(REG.ARTIKEL.get_text()), {}},
                                 {std::string(REG.OMSCHRIJVING.get_text()), {}},
                                 figure(quantity, 2, true),
                                 {std::string(REG.EENHEID.get_text()), {}},
                                 figure(REG.PRIJS.value(), 2, true),
                                 figure(REG.KORTING.value(), 2, true),
                                 figure(amount, 2, true)};
        // This cell must be added under the same condition as the extra column, or rows and
        // columns would differ in length.
        if (k.confirmation) row.push_back({date_text(REG.LEVERDATUM), {}});
        d.lines.push_back(std::move(row));
        // Called after the line itself is pushed, so the extended text lands directly beneath it.
        // It reads REG, which still holds this line.
        add_extended(d, 1);
        // The VAT calculation receives the very amount that was printed, so the totals follow from
        // the visible lines, also when only deliveries are shown.
        vat.lines.push_back({.code = static_cast<std::int16_t>(REG.BTWCODE.value()), .amount = amount,
                             .line_number = REG.VERKOOPORDERREGEL.value()});
      });
  // Unlike a failed VAT calculation below, this ends without a message from this routine.
  if (!read) return 0;

  // The first calculation runs without shipping because the shipping costs depend on the order's
  // total without VAT. If costs come out, they are added with their own VAT code and everything is
  // calculated a second time, so their VAT is included in the totals.
  ovlogic::Outcome<ovlogic::VatTotals> totals = ovlogic::document_vat(vat);
  // The confirmation of an order past its first delivery carries no shipping costs.
  if (totals && !(k.confirmation && VKO.STATUS.value() > 4)) {
    const ovlogic::Outcome<ovlogic::ShippingCosts> shipping =
        ovlogic::shipping_costs(VKO.RELATIE.value(), static_cast<std::uint8_t>(VKO.VERZENDWIJZE.value()),
                                totals->total_excl, VKO.VERZENDKOSTEN.value());
    // A failed lookup of the shipping costs is treated like costs of zero: the document goes on
    // with the first totals.
    if (shipping && !shipping->costs.is_zero()) {
      vat.shipping = shipping->costs;
      vat.shipping_code = shipping->vat_code;
      totals = ovlogic::document_vat(vat);
    }
  }
  // Catches a failure of either calculation, since the second one overwrites the first result.
  if (!totals) {
    tell(totals.message);
    return 0;
  }
  add_totals(d, *totals, vat.discount_percent);
  // A blank link adds no note; the quote always passes an empty one.
  if (!rt::rtrim(link).empty()) d.notes.push_back("Betaallink: " + std::string(rt::rtrim(link)));
  return deliver(d, {.output = std::string(output),
                     .skip_preview = skip_preview != 0,
                     .recipient = std::string(rt::rtrim(recipient)),
                     .relation = static_cast<std::int32_t>(VKO.RELATIE.value()),
                     .file_name = document_name(layout, k.kind, k.file_name),
                     .number = order,
                     .keep_earlier = true,
                     .mail_text_setting = k.mail_text});
}

}  // namespace

}  // namespace ovprint

// Leaves both OrderKind flags at false, so the quote prints ordered quantities, has no delivery
// dates, and has shipping costs looked up whatever the order's status.
std::uint8_t ReportOfferte(std::uint8_t layout, std::uint8_t skip_preview, std::string_view output,
                           std::string_view recipient) {
  return ovprint::order_document({.title = "Offerte", .kind = "O", .file_name = "Offerte", .mail_text = "DocOfferte"},
                                 layout, skip_preview, output, recipient, {});
}

// Any nonzero `deliveries_only` counts as yes. The confirmation differs from the quote only
// through the values set here and the payment link.
std::uint8_t ReportBevestiging(std::uint8_t layout, std::uint8_t skip_preview, std::uint8_t deliveries_only,
                               std::string_view output, std::string_view recipient, std::string_view payment_link) {
  return ovprint::order_document({.title = "Orderbevestiging",
                                  .kind = "B",
                                  .file_name = "Orderbevestiging",
                                  .mail_text = "DocBevestiging",
                                  .confirmation = true,
                                  .deliveries_only = deliveries_only != 0},
                                 layout, skip_preview, output, recipient, payment_link);
}
