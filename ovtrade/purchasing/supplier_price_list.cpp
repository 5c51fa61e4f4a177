/*
 * Fits the shared price list window to one supplier's purchase prices. The caller's text
 * parameters are parsed into an opening, supplier_side wraps that in a set of closures, and the
 * shared list runs on both. As the user moves through the list, the closures take the article from
 * ART's buffer, fetch the supplier's row for it into PRI's buffer and copy the texts into a
 * SupplierPanel, which the controls are bound to. PRI's buffer is working space here: showing,
 * stepping and opening the form each overwrite it, so nothing may be expected to stay in it
 * between calls.
 */
#include "ovtrade/purchasing/supplier_price_list.h"

#include <array>
#include <cctype>
#include <charconv>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/documents.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/purchase_prices.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/purchasing/supplier_price_order.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"

namespace ovtrade::purchasing {

using rt::Decimal;
using rt::data::Status;
using prices::PriceListOpening;
using prices::PriceListSide;

namespace supplier_list_detail {

// "Inkoopprijs bijwerken": changing a supplier's price.
constexpr std::int16_t right_purchase_price = 62;
constexpr std::string_view price_form_procedure = ovlogic::procedures::UpdateRelatiePrijsInkoop;
// Key under which the user's tick is kept: read when the list is built and written each time the
// box is accepted.
constexpr const char* supplier_filter_key = "FilterArtikelenLeverancier";

// On a blank text find_first_not_of gives npos; the min with the size turns that into removing
// nothing from an empty view. \"  42 \" becomes \"42\". The result points into the caller's text
// and must not outlive it.
std::string_view trim_blanks(std::string_view t) {
  t = rt::rtrim(t);
  t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
  return t;
}
// Zero gives an empty text, so a price that is not filled in shows as blank. Blanks the picture
// puts around the number are taken off.
std::string amount_text(const Decimal& d) {
  return d.is_zero() ? std::string() : std::string(trim_blanks(rt::format("@n-12`2", d)));
}
// The suffix goes with the number: 10 with \"+\" gives \"10+\", and 0 gives an empty text without
// the \"+\".
std::string whole_text(std::int64_t n, const char* after = "") {
  return n == 0 ? std::string() : std::to_string(n) + after;
}

// The supplier's row of the article in ART's buffer in `currency`, left in PRI's buffer
// (cleared when there is none).
bool read_supplier_row(std::int32_t supplier, const std::string& currency) {
  // Cleared first so that nothing of the previous article's row lingers. Without a supplier or an
  // article no fetch is tried.
  PRI.clear();
  PRI.RELATIE = supplier;
  PRI.VALUTA = currency;
  PRI.ARTIKEL = rt::rtrimmed(ART.CODE);
  if (supplier != 0 && !rt::rtrimmed(ART.CODE).empty() && Access::PRIJSINKOOP->try_fetch(PRI.RelatieKey) == Status::Ok)
    return true;
  // Takes the key values out again. Callers that ignore the result, such as the step and the least
  // quantity, then read zeros, which they treat as not filled in.
  PRI.clear();
  return false;
}

// What the panel shows of the highlighted article, and the supplier check box.
struct SupplierPanel {
  // Also the value the list's condition filters on, not just something shown.
  std::int32_t supplier = 0;
  std::uint8_t only_his = 0;  // "Toon alleen artikelen van deze leverancier"
  // Texts ready to show. The controls are bound to these very strings, so the panel is refilled in
  // place and must stay at its address while the window is up.
  std::string bruto, korting, netto, datum;
  std::string packing, quantity, ratio, lead_time;
  // Index 0 is break 2, index 2 is break 4.
  std::array<std::string, 3> from, discount, price;
  // The note is not among the panel's rows; the list asks for it through side->note.
  std::string description, note;
};

void fill_panel(SupplierPanel& p, bool has_row, const std::string& currency) {
  if (!has_row) {
    // The reset would also wipe the supplier and the tick, on which the list's filter depends: the
    // list would then filter on supplier 0 or lose its filter. Both are carried over.
    const std::int32_t supplier = p.supplier;
    const std::uint8_t only_his = p.only_his;
    p = SupplierPanel{};
    p.supplier = supplier;
    p.only_his = only_his;
    return;
  }
  // The base price is asked for a quantity of 1. The supplier's row is read after that call, so
  // that PRI's buffer holds it for the fields below whatever the call left there.
  const ovlogic::PurchasePrice base =
      ovlogic::unpack_purchase_price(Ovlogic::GETINKOOPPRIJS(p.supplier, rt::rtrimmed(ART.CODE), currency, 1));
  (void)read_supplier_row(p.supplier, currency);
  p.bruto = amount_text(base.price);
  p.korting = Ovlogic::DECIMAALNAARSTRING(base.discount, "%");
  // Rounded once, at the end: 19.99 with 15% discount gives 19.99 * 85 / 100 = 16.9915, shown as
  // 16.99.
  p.netto = amount_text((base.price * (Decimal(100) - base.discount) / Decimal(100)).round(2));
  p.datum = PRI.MUTATIEDATUM.get_int() == 0 ? std::string() : rt::format_date("@d06-", PRI.MUTATIEDATUM.get_int());
  p.packing = whole_text(PRI.BESTELVERPAKKING.value());
  p.quantity = whole_text(PRI.BESTELAANTAL.value());
  p.ratio = whole_text(PRI.BESTELVERHOUDING.value());
  p.lead_time = whole_text(PRI.LEVERTIJD.value(), " dag(en)");
  // The row has a separate column for each break; gathering them in arrays lets one loop fill the
  // three lines.
  const std::array<std::int64_t, 3> from = {PRI.STAFFEL2.value(), PRI.STAFFEL3.value(), PRI.STAFFEL4.value()};
  const std::array<Decimal, 3> discounts = {PRI.KORTING2.value(), PRI.KORTING3.value(), PRI.KORTING4.value()};
  const std::array<Decimal, 3> prices_ = {PRI.PRIJS2.value(), PRI.PRIJS3.value(), PRI.PRIJS4.value()};
  for (std::size_t i = 0; i < 3; ++i) {
    p.from[i] = whole_text(from[i], "+");
    p.discount[i] = Ovlogic::DECIMAALNAARSTRING(discounts[i], "%");
    p.price[i] = amount_text(prices_[i]);
  }
  p.description = rt::rtrimmed(PRI.BESTELOMSCHRIJVING);
  p.note = std::string(rt::rtrim(PRI.BESTELOMSCHRIJVINGUITGEBREID.get_text()));
}

// Builds the controls once; after that fill_panel changes the texts behind the bindings. `p` is
// bound by reference, so it has to outlive the controls.
std::vector<rt::ui::ControlSpec> panel_rows(SupplierPanel& p) {
  namespace ui = rt::ui;
  const auto value = [](const std::string& prompt, const std::string& name, std::string& bound) {
    return ui::row({ui::prompt(prompt), ui::string(name, ui::bind(bound)).width(56)});
  };
  std::vector<ui::ControlSpec> breaks;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 2);
    breaks.push_back(ui::row({ui::prompt(n + ")"), ui::string("?PRI:Staffel" + n, ui::bind(p.from[i])).width(36),
                              ui::string("?PRI:Korting" + n, ui::bind(p.discount[i])).width(30),
                              ui::string("?PRI:Prijs" + n, ui::bind(p.price[i])).width(50)}));
  }
  return {
      ui::row({ui::group("Inkoopprijs", {value("Brutoprijs:", "?LOC:Prijs", p.bruto),
                                         value("Korting:", "?LOC:Korting", p.korting),
                                         value("Nettoprijs:", "?LOC:Netto", p.netto),
                                         value("Datum:", "?PRI:MutatieDatum", p.datum)}),
               ui::group("Extra", {value("Verpakking:", "?PRI:BestelVerpakking", p.packing),
                                   value("Bestelaantal:", "?PRI:BestelAantal", p.quantity),
                                   value("Verhouding:", "?PRI:BestelVerhouding", p.ratio),
                                   value("Levertijd:", "?PRI:Levertijd", p.lead_time)})}),
      ui::group("Staffels", std::move(breaks)),
      ui::string("?PRI:BestelOmschrijving", ui::bind(p.description)).width(220),
  };
}

// "Wijzigen" and "Raadplegen": the supplier's price of the article in the list's currency, a new
// one when he has none.
rt::ui::Response price_form(std::int32_t supplier, rt::ui::Request request, const std::string& currency) {
  // The list changes and views prices but does not insert or delete by request; a new price comes
  // about below, when there is no row to open.
  if (request == rt::ui::Request::Insert || request == rt::ui::Request::Delete) return rt::ui::Response::Cancelled;
  if (!ovbase::has_procedure(price_form_procedure)) return rt::ui::Response::Cancelled;
  const std::string article = rt::rtrimmed(ART.CODE);
  PRI.clear();
  PRI.RELATIE = supplier;
  PRI.ARTIKEL = article;
  PRI.VALUTA = currency;
  // After a failed fetch the buffer is cleared and the key set once more, so the form starts a new
  // row from the supplier, article and currency alone and not from what the fetch left. The
  // request becomes an insert, also when it was to view.
  if (Access::PRIJSINKOOP->try_fetch(PRI.RelatieKey) != Status::Ok) {
    PRI.clear();
    PRI.RELATIE = supplier;
    PRI.ARTIKEL = article;
    PRI.VALUTA = currency;
    request = rt::ui::Request::Insert;
  }
  // The form gets no parameters: it finds the row or the primed key in PRI's buffer.
  return ovlogic::call_window([] { (void)ovbase::call_procedure(price_form_procedure, {}); }, request);
}

}  // namespace supplier_list_detail

using namespace supplier_list_detail;

// Unusable parts are passed over without a message and leave the opening's defaults in place.
PriceListOpening read_supplier_opening(std::string_view currency, std::string_view supplier, std::string_view document) {
  PriceListOpening o;
  o.currency = std::string(rt::rtrim(currency));
  o.currency_given = !o.currency.empty();
  const std::string_view number = trim_blanks(supplier);
  std::int32_t r = 0;
  // The whole text has to be a number: \"12x\" and \"C\" stop before the end and are ignored. A
  // number too large for 32 bits is read to its end but leaves `r` at 0, so it counts as no
  // supplier.
  if (!number.empty() && std::from_chars(number.data(), number.data() + number.size(), r).ptr == number.data() + number.size())
    o.relation = r;
  const std::string_view doc = rt::rtrim(document);
  if (!doc.empty()) {
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(doc.front())));
    // Small letters count as well. \"i1042\" gives kind 'I' and document 1042; \"A\" alone gives
    // kind 'A' without a document, and another letter gives a blank kind.
    o.kind = kind == 'A' || kind == 'I' ? kind : ' ';
    // At most eight characters after the letter are looked at. For a one-letter text substr(1, 8)
    // is valid and empty.
    const std::string_view rest = trim_blanks(doc.substr(1, 8));
    std::int32_t existing = 0;
    if (!rest.empty() && std::from_chars(rest.data(), rest.data() + rest.size(), existing).ptr == rest.data() + rest.size())
      o.existing = existing;
  }
  return o;
}

// Fills REL's buffer with the supplier, for the caption here and for what reads the supplier
// later. The panel is shared by the closures, which keep it alive after this function returns.
std::shared_ptr<PriceListSide> supplier_side(const PriceListOpening& opening) {
  auto panel = std::make_shared<SupplierPanel>();
  panel->supplier = opening.relation;
  panel->only_his = ovlogic::user_flag(supplier_filter_key);
  REL.clear();
  REL.NUMMER = opening.relation;
  if (opening.relation == 0 || Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) REL.clear();

  auto side = std::make_shared<PriceListSide>();
  side->procedure = "BrowsePrijslijstInkoop";
  side->caption = opening.relation != 0 ? "Prijslijst | " + rt::rtrimmed(REL.NAAM) : "Prijslijst";
  side->change_tip = "Wijzig de inkoopprijs van het geselecteerde artikel";
  side->view_tip = "Inkoopprijs raadplegen van het geselecteerde artikel";
  side->change_right = right_purchase_price;
  side->order_tip = opening.kind == 'A' ? "Maak prijsaanvraag van geselecteerde artikelen"
                                        : "Maak inkooporder van geselecteerde artikelen";
  side->economic_header = "Economisch";
  side->price_rows = [panel] { return panel_rows(*panel); };
  side->price_row = [panel](bool has_row, const std::string& currency) { fill_panel(*panel, has_row, currency); };
  side->note = [panel] { return panel->note; };
  // Copied because the closures outlive this call, while `opening` is just a reference to the
  // caller's object.
  const std::int32_t supplier = opening.relation;
  side->price_form = [supplier](rt::ui::Request request, const std::string& currency) {
    return price_form(supplier, request, currency);
  };
  // The supplier's packing goes first, then the article's own, then 1, so the step is not 0. With
  // 0 at the supplier and 12 at the article it is 12. The row is fetched afresh, as PRI's buffer
  // may hold another one by now.
  side->step = [supplier](const std::string& currency) {
    (void)read_supplier_row(supplier, currency);
    const std::int64_t packing = PRI.BESTELVERPAKKING.value() != 0 ? PRI.BESTELVERPAKKING.value() : ART.EENHEIDVERPAKKING.value();
    return Decimal(static_cast<long long>(packing != 0 ? packing : 1));
  };
  // Gives 0 when the supplier has no row or no order quantity, which sets no minimum.
  side->least = [supplier](const std::string& currency) {
    (void)read_supplier_row(supplier, currency);
    return Decimal(static_cast<long long>(PRI.BESTELAANTAL.value()));
  };
  const char kind = opening.kind;
  const std::int32_t existing = opening.existing;
  side->order = [kind, existing, supplier](const std::vector<prices::Pick>& picks, const std::string& currency) {
    return make_purchase_document(
        {.kind = kind, .existing = existing, .supplier = supplier, .currency = currency, .picks = picks});
  };
  // The box writes straight into the panel. Accepting it stores the tick for the user, and the
  // refill makes the list apply the condition below with the new value.
  side->controls = {{.kind = rt::ui::ListControl::Kind::Check, .name = "?LOC:FILTERLEVERANCIER",
                     .text = "Toon alleen artikelen van deze leverancier", .value = rt::ui::bind(panel->only_his),
                     .after = rt::ui::ListControl::After::Refill,
                     .accepted = [panel] { ovlogic::keep_user_flag(supplier_filter_key, panel->only_his); }}};
  // Both the value and the test are closures, read from the panel when they are evaluated and not
  // fixed here; otherwise ticking the box would have no effect on a list already built.
  side->condition = rt::Filter::where(ART.LEVERANCIER, rt::Filter::Op::Eq, [panel] {
                      return rt::Filter::Value(std::int64_t{panel->supplier});
                    }).only_if([panel] { return panel->only_his != 0; });
  return side;
}

rt::ui::ListDecl supplier_price_list(const PriceListOpening& opening) {
  return prices::price_list(prices::price_list_state(opening, supplier_side(opening)));
}

}  // namespace ovtrade::purchasing

// Returns 0 when the tables cannot be opened or when the user leaves the choice of a supplier
// without picking one.
std::int32_t BrowsePrijslijstInkoop(std::string_view currency, std::string_view supplier, std::string_view document) {
  using namespace ovtrade::purchasing;
  // Taken first, because choosing a supplier below opens another window with a request of its own.
  const rt::ui::Request request = ovlogic::take_request();
  const rt::OpenGuard tables({Access::RELATIE, Access::GROEP, Access::MERK, Access::PRIJSINKOOP, Access::VOORRAAD,
                              Access::VALUTA, Access::INKOOPORDER, Access::REGEL});
  if (!tables) return 0;
  PriceListOpening opening = read_supplier_opening(currency, supplier, document);
  if (trim_blanks(supplier) == "C") {
    if (ovlogic::call_window([] { SelectRelatie("L"); }, rt::ui::Request::Select) != rt::ui::Response::Completed)
      return 0;
    // The selection leaves the chosen relation in REL's buffer. It is copied here, before
    // supplier_side clears that buffer.
    opening.relation = static_cast<std::int32_t>(REL.NUMMER.value());
  }
  // The supplier is read before the list takes his currency.
  return ovtrade::prices::run_price_list(opening, supplier_side(opening), request);
}
