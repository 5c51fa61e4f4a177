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
  std::vector<std::pair<std::string, ControlState>> out = ovtrade::purchasing::purchase_price_states(st.standaard);
  const ControlState hidden{.hidden = true};
  const bool stock = ART.VOORRAAD.value() != 0;
  out.emplace_back("?LOC:MAGAZIJNPRIJS", stock ? ControlState{} : hidden);
  out.emplace_back("?LOC:MAGAZIJNPRIJSAANPASSEN", stock ? ControlState{.disabled = !st.aanpassen_usable} : hidden);
  return out;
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
       .value = ovtrade::purchasing::shown_figure(&st->standaard)},
      {.kind = Kind::Display, .prompt = "Magazijnprijs (v.v.p.):", .picture = price, .name = "?LOC:MAGAZIJNPRIJS",
       .value = ovtrade::purchasing::shown_figure(&st->magazijn)},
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
      {.kind = Kind::Display, .prompt = "Netto:", .picture = price, .name = "?LOC:NETTO", .value = ovtrade::purchasing::shown_figure(&st->netto),
       .same_line = true},
  };
  const std::vector<rt::ui::FormField> break_fields = ovtrade::purchasing::purchase_break_fields(st->netto_break);
  fields.insert(fields.end(), break_fields.begin(), break_fields.end());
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
    ovtrade::purchasing::show_purchase_price_window(w);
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
    if (const std::optional<rt::ui::Refusal> falling = ovtrade::purchasing::falling_break()) return *falling;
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
