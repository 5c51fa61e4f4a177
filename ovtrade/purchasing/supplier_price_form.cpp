// What the supplier charges for one article in one currency: the gross price with its
// discount or breaks, the supplier's order data and lead time. Beside the entries it shows
// what the price comes to (the purchase price rules of ovlogic, shared with the article
// form's purchase price), and for the article's main supplier a button revalues the article
// at the price's cost of a stock unit in the administration's currency.

#include "ovtrade/purchasing/supplier_price_form.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/purchase_price_figures.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/decimal.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovtrade::purchasing {

namespace supplier_price_detail {

using rt::Decimal;
using Kind = rt::ui::FormField::Kind;
using rt::ui::ControlState;
using rt::ui::Request;

// The one name serves both the check that enables the button and the call behind it, so the two
// cannot come to mean different procedures.
constexpr std::string_view revaluation = ovlogic::procedures::PresetMagazijnprijzen;

// State the form's closures share through a shared_ptr, so it lives as long as one of them does.
// The net and price displays keep addresses inside `figures`: refresh it by assignment, as
// recompute does, and do not move it elsewhere while the form is up.
struct PriceForm {
  // Null until before_show runs, hence the null checks before each display().
  rt::ui::Window* window = nullptr;
  ovlogic::PurchasePriceFigures figures;
  // Held here instead of in on_open's scope, so the tables stay open after on_open has returned.
  std::unique_ptr<rt::OpenGuard> tables;
};

// The article of the row in ARTIKEL's buffer (cleared when there is none), read again on
// every refresh: the entry may have changed it.
void read_article() {
  // An empty code leaves ART cleared without a fetch. A code that finds no row clears ART again,
  // as the buffer would otherwise keep the typed code as if that article existed.
  const std::string code = rt::rtrimmed(PRI.ARTIKEL.str());
  ART.clear();
  if (code.empty()) return;
  ART.CODE = code;
  if (Access::ARTIKEL->try_fetch(ART.CodeKey) != rt::data::Status::Ok) ART.clear();
}

// purchase_price_figures takes no arguments and works from what stands in the shared buffers, so
// the article has to be in ART's buffer before it is called.
void recompute(PriceForm& st) {
  read_article();
  st.figures = ovlogic::purchase_price_figures();
}

// Works from the figures recompute left and fetches nothing itself, so the states are as fresh as
// the last recompute. The shared states come first and this form's own button is added behind
// them.
std::vector<std::pair<std::string, ControlState>> states(const PriceForm& st) {
  std::vector<std::pair<std::string, ControlState>> out = purchase_price_states(st.figures.agreement);
  const bool present = ovbase::has_procedure(revaluation);
  // Enabled when both hold: the revaluation procedure is present in this program and the article's
  // warehouse price differs from what the price comes to.
  out.emplace_back("?BUTTON:MAGAZIJNPRIJS", ControlState{.disabled = !(present && ovlogic::warehouse_price_differs(st.figures))});
  return out;
}

}  // namespace supplier_price_detail

namespace {

// In these four tables index i stands for break i + 2, the same index ovlogic::price_break takes:
// index 0 is break 2, index 2 is break 4. Their order must stay equal, as purchase_price_states
// walks them side by side.
const char* const staffel_control[3] = {"?PRI:STAFFEL2", "?PRI:STAFFEL3", "?PRI:STAFFEL4"};
const char* const prijs_control[3] = {"?PRI:PRIJS2", "?PRI:PRIJS3", "?PRI:PRIJS4"};
const char* const korting_control[3] = {"?PRI:KORTING2", "?PRI:KORTING3", "?PRI:KORTING4"};
const char* const netto_control[3] = {"?LOC:NETTO2", "?LOC:NETTO3", "?LOC:NETTO4"};

}  // namespace

// Looks the controls up by name in the window it is given, so it belongs in before_show, when
// there is a window to look in. The agreement's discount is a display but is in the list too, so
// that it reads like the entries beside it.
void show_purchase_price_window(rt::ui::Window& w) {
  w.set_icon("Icons\\money_euro.ico");
  for (const char* c : {"?PRI:KORTING", "?PRI:KORTING2", "?PRI:KORTING3", "?PRI:KORTING4", "?LOC:STANDAARDKORTING"})
    Ovlogic::WIJZIGINVOERKORTING(w, w.id_of(c));
}

// Keeps the pointer and reads through it at each display, so a recomputed figure shows without a
// new binding. The figure must therefore outlive the window's controls. The null second argument
// leaves the binding without a way to write back.
std::shared_ptr<rt::ui::Binding> shown_figure(const rt::Decimal* value) {
  return rt::ui::bind([value] { return value->to_string(); }, nullptr);
}

// Declares a price, a discount and a net display for each break whatever the mode is. Which of
// them show is left to purchase_price_states, so a change of mode needs no new fields.
// `net_breaks` is kept as addresses of its three elements and must stay valid while the form is in
// use.
std::vector<rt::ui::FormField> purchase_break_fields(const rt::Decimal* net_breaks) {
  using Kind = rt::ui::FormField::Kind;
  const std::string discount = Ovlogic::discount_picture();
  const std::string price_entry = "@n-13`2b";
  static const char* const ordinal[3] = {"2de", "3de", "4de"};
  std::vector<rt::ui::FormField> fields;
  // Index i is break i + 2, so i = 0 gives the texts for \"2\" and \"2de\". The quantity opens the
  // line and the other three follow it through same_line.
  for (int i = 0; i < 3; ++i) {
    const ovlogic::PriceBreak b = ovlogic::price_break(i);
    fields.push_back(rt::ui::spin({.field = &b.quantity, .picture = "@n_8~ +~b",
                                   .tooltip = "Geef hier aan bij welk aantal staffel " + std::to_string(i + 2) + " begint",
                                   .low = 0, .high = 99999999}));
    fields.push_back(rt::ui::entry({.field = &b.price, .width = 12, .picture = price_entry,
                                    .tooltip = std::string("Voer hier de ") + ordinal[i] + " staffelprijs in",
                                    .same_line = true}));
    fields.push_back(rt::ui::spin({.field = &b.discount, .picture = discount,
                                   .tooltip = std::string("Geef hier de korting voor de ") + ordinal[i] + " staffel op",
                                   .low = 0, .high = 100, .same_line = true}));
    fields.push_back({.kind = Kind::Display, .prompt = "Netto:", .picture = price_entry, .name = netto_control[i],
                      .value = shown_figure(&net_breaks[i]), .same_line = true});
  }
  return fields;
}

// Mode \"P\" gives each break its own price and hides the general discount and net price. Mode
// \"K\" keeps those two and gives each break a discount with its net price. With another value,
// such as \"G\" or blank, the controls of the breaks are hidden and the general discount stays.
std::vector<std::pair<std::string, rt::ui::ControlState>> purchase_price_states(const rt::Decimal& agreement) {
  using rt::ui::ControlState;
  std::vector<std::pair<std::string, ControlState>> out;
  const std::string mode(rt::rtrim(PRI.STAFFELS.str()));
  const bool breaks = mode == "P" || mode == "K";
  const ControlState hidden{.hidden = true};
  // Shown but greyed out when not enabled, as opposed to `hidden`, which takes the control away.
  const auto shown = [](bool enabled) { return ControlState{.disabled = !enabled}; };
  out.emplace_back("?PRI:KORTING", mode == "P" ? hidden : shown(true));
  out.emplace_back("?LOC:NETTO", mode == "P" ? hidden : shown(true));
  for (int i = 0; i < 3; ++i) {
    // A break's price or discount opens once its own quantity is filled, and its quantity opens
    // once the break before it has one. With quantities 10, 0, 0 in mode \"P\", the quantities of
    // breaks 2 and 3 are open and that of break 4 is greyed out, while of the prices just that of
    // break 2 is open.
    const bool given = ovlogic::price_break(i).quantity.value() != 0;
    const bool reachable = i == 0 || ovlogic::price_break(i - 1).quantity.value() != 0;
    out.emplace_back(staffel_control[i], breaks ? shown(reachable) : hidden);
    out.emplace_back(prijs_control[i], mode == "P" ? shown(given) : hidden);
    out.emplace_back(korting_control[i], mode == "K" ? shown(given) : hidden);
    out.emplace_back(netto_control[i], mode == "K" ? shown(true) : hidden);
  }
  // A zero agreement means there is nothing to show, so the display disappears instead of reading
  // zero.
  out.emplace_back("?LOC:STANDAARDKORTING", agreement.is_zero() ? hidden : shown(true));
  // The table stamps the date.
  out.emplace_back("?PRI:MUTATIEDATUM", ControlState{.read_only = true});
  return out;
}

// Holds each break against the one directly before it. The loop starts at 1 because break 2 has no
// earlier break to compare with, and a quantity of 0 counts as not in use. Quantities 10, 10, 0
// are refused on break 3, since 10 <= 10; 10, 25, 0 pass.
std::optional<rt::ui::Refusal> falling_break() {
  for (int i = 1; i < 3; ++i) {
    const std::int64_t from = ovlogic::price_break(i).quantity.value();
    if (from != 0 && from <= ovlogic::price_break(i - 1).quantity.value())
      return rt::ui::Refusal{.field = staffel_control[i],
                             .message = "Staffel " + std::to_string(i + 2) +
                                        " moet bij een groter aantal beginnen dan staffel " + std::to_string(i + 1) + "."};
  }
  return std::nullopt;
}

// The setting is read again at each call, and a value other than \"1\" leaves the unit as typed.
// It runs when the entry is accepted and also when this form opens, so a unit stored in small
// letters shows in capitals at once.
void capitalise_order_unit() {
  if (rt::rtrimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "CAPSeenheid")) == "1")
    PRI.BESTELEENHEID = rt::upper(PRI.BESTELEENHEID.str());
}

std::vector<rt::ui::FormField> purchase_order_fields() {
  using Kind = rt::ui::FormField::Kind;
  // The fields point straight into PRI's buffer, so what is typed is in the row at once. The
  // standard lead time is read from REL's buffer each time it is shown, so that buffer must hold
  // the supplier while the form is up.
  return {
      {.kind = Kind::Memo, .prompt = "Uitgebreide omschrijving:", .field = &PRI.BESTELOMSCHRIJVINGUITGEBREID,
       .tooltip = "Hier is ruimte voor een uitgebreide (afwijkende) artikelomschrijving", .history = true, .lines = 4},
      rt::ui::check({.prompt = "Uitgebreide omschrijving op inkooporder vermelden",
                     .field = &PRI.BESTELOMSCHRIJVINGUITGEBREIDORDER,
                     .tooltip = "Uitgebreide omschrijving op inkooporder vermelden"}),
      {.kind = Kind::Entry, .prompt = "&Bestelcode:", .field = &PRI.BESTELCODE, .width = 14, .picture = "@s14",
       .tooltip = "Geef hier de (afwijkende) bestelcode van de leverancier op", .history = true,
       .read_only_in_view = true, .heading = "Bestelgegevens", .new_column = true},
      {.kind = Kind::Entry, .prompt = "&Omschrijving:", .field = &PRI.BESTELOMSCHRIJVING, .width = 22,
       .picture = "@s40", .tooltip = "Geef hier de (afwijkende) artikelomschrijving op", .history = true,
       .read_only_in_view = true},
      {.kind = Kind::Entry, .prompt = "&Eenheid:", .field = &PRI.BESTELEENHEID, .width = 5, .picture = "@s3",
       .tooltip = "Geef hier de (afwijkende) eenheid op (mtr, kg, stk ...)", .history = true,
       .read_only_in_view = true, .accepted = capitalise_order_unit},
      rt::ui::spin({.prompt = "Bestel&aantal:", .field = &PRI.BESTELAANTAL, .picture = "@n6b",
                    .tooltip = "Geef hier de optimale bestelhoeveelheid op", .low = 0, .high = 999999}),
      rt::ui::spin({.prompt = "&Verpakking:", .field = &PRI.BESTELVERPAKKING, .picture = "@n6b",
                    .tooltip = "Geef hier verpakking van het artikel op", .low = 0, .high = 999999}),
      rt::ui::spin({.prompt = "&Verhouding:", .field = &PRI.BESTELVERHOUDING, .picture = "@n6b",
                    .tooltip = "Geef hier de verhouding tussen inkoop en verkoop aan", .low = 0, .high = 999999}),
      rt::ui::spin({.prompt = "&Levertijd:", .field = &PRI.LEVERTIJD, .picture = "@n3~ dag(en)~b",
                    .tooltip = "Geef hier de levertijd in dagen op (alleen indien afwijkend)", .low = 0, .high = 999}),
      {.kind = Kind::Display, .name = "?STANDAARDLEVERTIJD",
       .value = rt::ui::bind([] { return ovlogic::standard_lead_time_text(REL.LEVERTIJD.value()); }, nullptr)},
      {.kind = Kind::Date, .prompt = "Datum laatste mutatie:", .field = &PRI.MUTATIEDATUM, .width = 12,
       .tooltip = "Datum laatste mutatie", .history = true},
  };
}

// The closures below form one cycle: an accepted field runs `again`, which recomputes the figures
// from the buffers and redraws, and the displays and control states then read those figures.
// Storing recomputes once more before it checks.
rt::ui::FormDecl supplier_price_form() {
  using namespace supplier_price_detail;
  auto st = std::make_shared<PriceForm>();
  const std::string discount = Ovlogic::discount_picture();
  const std::string price = "@n-13`2";
  const std::string price_entry = "@n-13`2b";
  // The figures are renewed before the redraw because the displays read them while drawing. Called
  // before there is a window, it just recomputes.
  const auto again = [st] {
    recompute(*st);
    if (st->window != nullptr) st->window->display();
  };

  rt::ui::FormDecl f;
  f.procedure = "UpdateRelatiePrijsInkoop";
  f.access = Access::PRIJSINKOOP;
  f.relate = Relate::PRIJSINKOOP;
  f.captions = {"Inkoopprijs raadplegen", "Een nieuwe inkoopprijs toevoegen", "Inkoopprijs wijzigen"};

  std::vector<rt::ui::FormField> fields = {
      {.kind = Kind::Lookup, .prompt = "&Artikel:", .field = &PRI.ARTIKEL, .width = 14, .picture = "@s14",
       .tooltip = "Geef hier een geldig artikel op", .history = true, .read_only_in_view = true,
       .lookup = {.blank_allowed = false, .button_tip = "Selecteer een artikel", .button_icon = "Icons\\magnifier.ico"}},
      {.kind = Kind::Display, .prompt = "Magazijnprijs (v.v.p.):", .picture = price, .name = "?LOC:MAGAZIJNPRIJS",
       .value = shown_figure(&st->figures.warehouse)},
      {.kind = Kind::Button, .prompt = "Muteren magazijnprijs", .tooltip = "Magazijnprijs van het artikel aanpassen",
       .name = "?BUTTON:MAGAZIJNPRIJS",
       .accepted =
           [st, again] {
             // The cost of a stock unit in the administration's currency, as the goods receipt
             // values it: what the article is revalued to.
             recompute(*st);
             (void)ovbase::call_procedure(revaluation, {rt::rtrimmed(PRI.ARTIKEL.str()), st->figures.stock_unit_cost.to_string()});
             // The revaluation may have changed the article. Reading it again brings the new
             // warehouse price on the display and greys the button when no difference is left.
             again();
           },
       .same_line = true},
      {.kind = Kind::Lookup, .prompt = "&Valuta:", .field = &PRI.VALUTA, .width = 5, .picture = "@s3",
       .tooltip = "Geef hier een geldige valutasoort op", .history = true, .read_only_in_view = true,
       .lookup = {.blank_allowed = false, .button_tip = "Selecteer een valutasoort",
                  .button_icon = "Icons\\magnifier.ico"},
       .name = "?PRI:VALUTA"},
      {.kind = Kind::Display, .prompt = "Kortingsafspraak:", .picture = discount, .name = "?LOC:STANDAARDKORTING",
       .value = shown_figure(&st->figures.agreement)},
      {.kind = Kind::DropList, .prompt = "&Staffels:", .field = &PRI.STAFFELS,
       .choices = "Geen|#G|Prijzen|#P|Kortingen|#K",
       .tooltip = "Geef aan of u gebruik wilt maken van staffelprijzen of -kortingen", .history = true},
      {.kind = Kind::Entry, .prompt = "&Prijs:", .field = &PRI.PRIJS, .width = 12, .picture = price_entry,
       .tooltip = "Voer hier de bruto inkoopprijs in", .history = true, .read_only_in_view = true},
      rt::ui::spin({.prompt = "Korting:", .field = &PRI.KORTING, .picture = discount,
                    .tooltip = "Geef hier de eventuele korting op", .low = 0, .high = 100, .same_line = true}),
      {.kind = Kind::Display, .prompt = "Netto:", .picture = price, .name = "?LOC:NETTO",
       .value = shown_figure(&st->figures.net), .same_line = true},
  };
  // Takes an address inside `figures` once, at declaration. It stays good because recompute
  // assigns into the same PriceForm and the closures in `f` keep that alive.
  const std::vector<rt::ui::FormField> break_fields = purchase_break_fields(st->figures.net_break.data());
  fields.insert(fields.end(), break_fields.begin(), break_fields.end());
  const std::vector<rt::ui::FormField> order = purchase_order_fields();
  fields.insert(fields.end(), order.begin(), order.end());
  f.tabs = {{"Algemeen", std::move(fields)}};

  // The caller's supplier and article stay; a new price starts in the administration's
  // currency without breaks, whatever list it came from.
  f.prime = [] {
    PRI.VALUTA = GLO::ADMINVALUTA.get();
    // \"G\" is the drop list's value for \"Geen\".
    PRI.STAFFELS = "G";
  };
  f.before_show = [st](rt::ui::Window& w) {
    st->window = &w;
    show_purchase_price_window(w);
  };
  f.on_open = [st, again] {
    // The tables must be open before `again` runs, as that fetches the article. The unit is
    // capitalised before it too, so the first drawing already shows the capitals.
    st->tables.reset(new rt::OpenGuard({Access::PRIJSAFSPRAAK, Access::ARTIKEL, Access::VALUTA}));
    capitalise_order_unit();
    again();
  };
  // Does not look at which field it was: article, currency, price, discount and breaks all bear on
  // the figures, so one full recompute covers them.
  f.on_accepted = [again](const rt::FieldBase&) { again(); };
  f.control_states = [st] { return states(*st); };
  // Recomputes first so that the checks judge the row as it is about to be stored. The first check
  // that fails decides the message: a missing rate, reported on the currency with the text the
  // figures carry, goes before breaks that do not rise.
  f.before_store = [st]() -> rt::ui::Verdict {
    recompute(*st);
    if (!st->figures.rate) return rt::ui::Refusal{.field = "?PRI:VALUTA", .message = st->figures.rate_fault};
    if (const std::optional<rt::ui::Refusal> falling = falling_break()) return *falling;
    if (st->window != nullptr) st->window->display();
    return rt::ui::passed();
  };
  return f;
}

}  // namespace ovtrade::purchasing

// Supplier and article are copied out of the buffer before the form runs, because by the time a
// new row is primed the buffer may have been cleared.
void UpdateRelatiePrijsInkoop() {
  rt::ui::FormDecl form = ovtrade::purchasing::supplier_price_form();
  // A new row keeps the supplier and the article its caller put in the buffer (the price list
  // primes both), where the list's own priming gave none.
  const auto supplier = PRI.RELATIE.value();
  const std::string article(rt::rtrim(PRI.ARTIKEL.str()));
  // The declaration's own priming is moved into the new closure before form.prime is assigned, so
  // `prime()` calls the earlier step and not itself. It runs last: a new price gets the
  // administration's currency even where the caller had put another in the buffer.
  form.prime = [supplier, article, prime = std::move(form.prime)] {
    // Filled in just where the field is blank, so a supplier or article that priming has already
    // set wins over the caller's.
    if (PRI.RELATIE.value() == 0) PRI.RELATIE = supplier;
    if (rt::rtrim(PRI.ARTIKEL.str()).empty()) PRI.ARTIKEL = article;
    prime();
  };
  ovlogic::run_form(form, Ovtrade::settings());
}
