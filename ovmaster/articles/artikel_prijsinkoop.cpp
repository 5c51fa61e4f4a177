// The form of one purchase price of an article: the supplier's gross price, discount and
// breaks, the net prices and the warehouse price they come to, and the order data. Every
// figure it shows is worked out again whenever a value it reads is accepted, and once more
// just before the row is stored, so what is stored is what was shown.

#include "ovmaster/articles/artikel_prijsinkoop.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/money.h"
#include "ovlogic/purchase_price_figures.h"
#include "ovlogic/purchase_prices.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "ovtrade/purchasing/supplier_price_form.h"
#include "runtime/core/decimal.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovmaster {

using rt::Decimal;
using Kind = rt::ui::FormField::Kind;
using rt::ui::ControlState;
using rt::ui::Request;

namespace {

// What the form works out from the record, the article and the supplier.
struct PurchaseForm {
  rt::ui::Window* window = nullptr;
  Request request = Request::None;  // Insert once a new row is primed
  std::uint8_t aanpassen = 0;  // LOC:MagazijnprijsAanpassen
  bool aanpassen_usable = false;
  Decimal standaard;    // LOC:StandaardKorting
  Decimal magazijn;     // LOC:Magazijnprijs, in the purchase currency
  Decimal netto;        // LOC:Netto
  Decimal netto_break[3];  // LOC:Netto2 to LOC:Netto4
  std::int64_t ratio = 1;
  std::optional<ovlogic::CurrencyRate> rate;  // none: the currency cannot be used
  std::string rate_fault;
  std::unique_ptr<rt::OpenGuard> relations, agreements;
};

// The breaks' fields of the calling thread's buffer, break 2 first.
struct Break {
  rt::Long& staffel;
  rt::Dec<11, 2>& prijs;
  rt::Dec<5, 2>& korting;
};
Break at(int i) {
  switch (i) {
    case 0: return {PRI.STAFFEL2, PRI.PRIJS2, PRI.KORTING2};
    case 1: return {PRI.STAFFEL3, PRI.PRIJS3, PRI.KORTING3};
    default: return {PRI.STAFFEL4, PRI.PRIJS4, PRI.KORTING4};
  }
}
const char* const staffel_control[3] = {"?PRI:STAFFEL2", "?PRI:STAFFEL3", "?PRI:STAFFEL4"};
const char* const prijs_control[3] = {"?PRI:PRIJS2", "?PRI:PRIJS3", "?PRI:PRIJS4"};
const char* const korting_control[3] = {"?PRI:KORTING2", "?PRI:KORTING3", "?PRI:KORTING4"};
const char* const netto_control[3] = {"?LOC:NETTO2", "?LOC:NETTO3", "?LOC:NETTO4"};

// The supplier of the row in RELATIE's buffer (cleared when there is none).
void read_supplier() {
  const std::int32_t number = static_cast<std::int32_t>(PRI.RELATIE.value());
  REL.clear();
  if (number == 0) return;
  REL.NUMMER = number;
  if (Access::RELATIE->try_fetch(REL.NummerKey) != rt::data::Status::Ok) REL.clear();
}

// All the form's figures from the record, the article and the supplier: the purchase price
// rules', and whether the net price per sales unit may become the warehouse price.
void recompute(PurchaseForm& st) {
  read_supplier();
  const ovlogic::PurchasePriceFigures f = ovlogic::purchase_price_figures();
  st.rate = f.rate;
  st.rate_fault = f.rate_fault;
  st.magazijn = f.warehouse;
  st.standaard = f.agreement;
  st.netto = f.net;
  for (std::size_t i = 0; i < 3; ++i) st.netto_break[i] = f.net_break[i];
  st.ratio = f.ratio;

  const bool usable_before = st.aanpassen_usable;
  // A net price per sales unit that is not the warehouse price may become the new one.
  st.aanpassen_usable = rt::rtrimmed(PRI.STAFFELS.str()) != "P" && rt::rtrimmed(PRI.STAFFELS.str()) != "K" && st.rate &&
                        !st.netto.is_zero() &&
                        ovlogic::ROUND(st.netto / Decimal(st.ratio), ovlogic::cent()) != st.magazijn;
  if (!st.aanpassen_usable) {
    st.aanpassen = 0;
  } else if (!usable_before && st.request == Request::Insert && ART.VOORRAAD.value() != 0 &&
             PRI.RELATIE.value() != 0 && PRI.RELATIE.value() == ART.LEVERANCIER.value()) {
    // Ticked for the main supplier when it becomes possible; the user's choice stands after.
    st.aanpassen = 1;
  }
}

std::vector<std::pair<std::string, ControlState>> states(const PurchaseForm& st) {
  std::vector<std::pair<std::string, ControlState>> out;
  const std::string mode = rt::rtrimmed(PRI.STAFFELS.str());
  const bool breaks = mode == "P" || mode == "K";
  const ControlState hidden{.hidden = true};
  const auto shown = [](bool enabled) { return ControlState{.disabled = !enabled}; };
  out.emplace_back("?PRI:KORTING", mode == "P" ? hidden : shown(true));
  out.emplace_back("?LOC:NETTO", mode == "P" ? hidden : shown(true));
  for (int i = 0; i < 3; ++i) {
    const bool given = at(i).staffel.value() != 0;
    const bool reachable = i == 0 || at(i - 1).staffel.value() != 0;
    out.emplace_back(staffel_control[i], breaks ? shown(reachable) : hidden);
    out.emplace_back(prijs_control[i], mode == "P" ? shown(given) : hidden);
    out.emplace_back(korting_control[i], mode == "K" ? shown(given) : hidden);
    out.emplace_back(netto_control[i], mode == "K" ? shown(true) : hidden);
  }
  const bool stock = ART.VOORRAAD.value() != 0;
  out.emplace_back("?LOC:MAGAZIJNPRIJS", stock ? shown(true) : hidden);
  out.emplace_back("?LOC:MAGAZIJNPRIJSAANPASSEN", stock ? shown(st.aanpassen_usable) : hidden);
  out.emplace_back("?LOC:STANDAARDKORTING", st.standaard.is_zero() ? hidden : shown(true));
  // The table stamps the date.
  out.emplace_back("?PRI:MUTATIEDATUM", ControlState{.read_only = true});
  return out;
}

std::shared_ptr<rt::ui::Binding> shown(const Decimal* value) {
  return rt::ui::bind([value] { return value->to_string(); }, nullptr);
}

}  // namespace

rt::ui::FormDecl artikel_prijsinkoop_form() {
  auto st = std::make_shared<PurchaseForm>();
  const std::string discount = Ovlogic::discount_picture();
  const std::string price = "@n-13`2";         // the figures it shows
  const std::string price_entry = "@n-13`2b";  // and the prices typed, blank while 0
  const auto again = [st] {
    recompute(*st);
    if (st->window != nullptr) st->window->display();
  };

  rt::ui::FormDecl f;
  f.procedure = "UpdateArtikelPrijsInkoop";
  f.access = Access::PRIJSINKOOP;
  f.relate = Relate::PRIJSINKOOP;
  f.captions = {"Inkoopprijs raadplegen", "Inkoopprijs toevoegen", "Inkoopprijs wijzigen"};

  std::vector<rt::ui::FormField> fields = {
      {.kind = Kind::Lookup, .prompt = "&Leverancier:", .field = &PRI.RELATIE, .width = 10, .picture = "@n_8b",
       .tooltip = "Geef hier een geldige leverancier op", .history = true, .read_only_in_view = true,
       .lookup = {.argument = "L", .key_stroke = rt::ui::plain(rt::ui::KeyCode::F8),
                  .button_tip = "Selecteer een leverancier (F8)", .button_icon = "Icons\\magnifier.ico"},
       .name = "?PRI:RELATIE"},
      {.kind = Kind::Display, .prompt = "Kortingsafspraak:", .picture = discount, .name = "?LOC:STANDAARDKORTING",
       .value = shown(&st->standaard)},
      {.kind = Kind::Display, .prompt = "Magazijnprijs (v.v.p.):", .picture = price, .name = "?LOC:MAGAZIJNPRIJS",
       .value = shown(&st->magazijn)},
      {.kind = Kind::Lookup, .prompt = "&Valuta:", .field = &PRI.VALUTA, .width = 5, .picture = "@s3",
       .tooltip = "Geef hier een geldige valutasoort op", .history = true, .read_only_in_view = true,
       .lookup = {.blank_allowed = false, .button_tip = "Selecteer een valutasoort",
                  .button_icon = "Icons\\magnifier.ico"},
       .name = "?PRI:VALUTA"},
      {.kind = Kind::DropList, .prompt = "&Staffels:", .field = &PRI.STAFFELS,
       .choices = "Geen|#G|Prijzen|#P|Kortingen|#K",
       .tooltip = "Geef aan of u gebruik wilt maken van staffelprijzen of -kortingen", .history = true},
      rt::ui::entry({.prompt = "&Prijs:", .field = &PRI.PRIJS, .width = 12, .picture = price_entry,
                     .tooltip = "Voer hier de bruto inkoopprijs in"}),
      rt::ui::spin({.prompt = "Korting:", .field = &PRI.KORTING, .picture = discount,
                    .tooltip = "Geef hier de eventuele korting op", .low = 0, .high = 100, .same_line = true}),
      {.kind = Kind::Display, .prompt = "Netto:", .picture = price, .name = "?LOC:NETTO", .value = shown(&st->netto),
       .same_line = true},
  };
  static const char* const ordinal[3] = {"2de", "3de", "4de"};
  for (int i = 0; i < 3; ++i) {
    const Break b = at(i);
    fields.push_back(rt::ui::spin({.field = &b.staffel, .picture = "@n_8~ +~b",
                                   .tooltip = "Geef hier aan bij welk aantal staffel " + std::to_string(i + 2) + " begint",
                                   .low = 0, .high = 99999999}));
    fields.push_back(rt::ui::entry({.field = &b.prijs, .width = 12, .picture = price_entry,
                                    .tooltip = std::string("Voer hier de ") + ordinal[i] + " staffelprijs in",
                                    .same_line = true}));
    fields.push_back(rt::ui::spin({.field = &b.korting, .picture = discount,
                                   .tooltip = std::string("Geef hier de korting voor de ") + ordinal[i] + " staffel op",
                                   .low = 0, .high = 100, .same_line = true}));
    fields.push_back({.kind = Kind::Display, .prompt = "Netto:", .picture = price_entry, .name = netto_control[i],
                      .value = shown(&st->netto_break[i]), .same_line = true});
  }
  fields.push_back({.kind = Kind::Check, .prompt = "Magazijnprijs aanpassen",
                    .tooltip = "Magazijnprijs wordt aangepast via de mutatiemagazijnprijs",
                    .name = "?LOC:MAGAZIJNPRIJSAANPASSEN", .value = rt::ui::bind(st->aanpassen)});
  const std::vector<rt::ui::FormField> order = ovtrade::purchasing::purchase_order_fields();
  fields.insert(fields.end(), order.begin(), order.end());
  f.tabs = {{"Algemeen", std::move(fields)}};

  f.prime = [st] {
    st->request = Request::Insert;
    // The article form's list hands its article over; called otherwise, the article in the buffer.
    if (rt::rtrimmed(PRI.ARTIKEL.str()).empty()) PRI.ARTIKEL = ART.CODE.str();
    PRI.RELATIE = ART.LEVERANCIER.value();
    PRI.VALUTA = GLO::ADMINVALUTA.get();
    PRI.STAFFELS = "G";
  };
  f.before_show = [st](rt::ui::Window& w) {
    st->window = &w;
    w.set_icon("Icons\\money_euro.ico");
    for (const char* c : {"?PRI:KORTING", "?PRI:KORTING2", "?PRI:KORTING3", "?PRI:KORTING4", "?LOC:STANDAARDKORTING"})
      Ovlogic::WIJZIGINVOERKORTING(w, w.id_of(c));
  };
  f.on_open = [st, again] {
    st->relations = std::make_unique<rt::OpenGuard>(*Access::RELATIE);
    st->agreements = std::make_unique<rt::OpenGuard>(*Access::PRIJSAFSPRAAK);
    ovtrade::purchasing::capitalise_order_unit();
    again();
    if (st->window != nullptr) st->window->select(st->window->id_of("?PRI:PRIJS"));
  };
  f.on_accepted = [again](const rt::FieldBase&) { again(); };
  f.control_states = [st] { return states(*st); };
  // The lookup finds any relation by its number; a purchase price is a supplier's.
  f.field_rule = [](const rt::FieldBase& field) -> std::string {
    if (&field != &PRI.RELATIE) return {};
    return ovlogic::check_supplier(static_cast<std::int32_t>(PRI.RELATIE.value())).text;
  };
  f.before_store = [st]() -> rt::ui::Verdict {
    recompute(*st);
    if (PRI.RELATIE.value() == 0) return rt::ui::Refusal{.field = "?PRI:RELATIE", .message = "U heeft geen leverancier opgegeven."};
    if (!st->rate) return rt::ui::Refusal{.field = "?PRI:VALUTA", .message = st->rate_fault};
    for (int i = 1; i < 3; ++i) {
      const std::int64_t from = at(i).staffel.value();
      if (from != 0 && from <= at(i - 1).staffel.value())
        return rt::ui::Refusal{.field = staffel_control[i],
                               .message = "Staffel " + std::to_string(i + 2) + " moet bij een groter aantal beginnen dan staffel " +
                                          std::to_string(i + 1) + "."};
    }
    if (st->window != nullptr) st->window->display();
    return rt::ui::passed();
  };
  f.on_save = [st] {
    // The article form stores the proposal with the article: the net price per sales unit in
    // the administration's currency.
    if (st->aanpassen != 0 && st->rate)
      ART.MUTATIEPRIJS = ovlogic::cost_per_stock_unit(st->netto, Decimal(0), st->rate->base ? Decimal(1) : st->rate->rate,
                                                      st->ratio);
    return true;
  };
  return f;
}

}  // namespace ovmaster

void UpdateArtikelPrijsInkoop() { ovlogic::run_form(ovmaster::artikel_prijsinkoop_form(), Ovmaster::settings()); }
