#include "ovmaster/articles/artikel_prijsafspraak.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/prices.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovmaster/ovmaster.h"
#include "ovtrade/prices/relatie_prijsafspraak.h"
#include "runtime/core/decimal.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovmaster {

using Kind = rt::ui::FormField::Kind;
using rt::ui::ControlState;
using rt::ui::Request;

namespace {

constexpr const char* invalid_customer = "U heeft een ongeldige klant opgegeven.";

std::string admin_currency() {
  const std::string code = GLO::ADMINVALUTA.get();
  return std::string(rt::rtrim(code));
}

// What the form's hooks share while it runs.
struct AfspraakForm {
  ovlogic::AgreementShape vorm;
  rt::ui::Window* window = nullptr;
  Request request = Request::None;
  std::string artikel;            // of a new agreement, as the caller left it
  bool ean = false;               // the administration keeps customers' own EAN numbers
  int levels = 0;                 // the highest break level the article's sales price has
  std::int32_t last_relation = 0;  // the customer as the form last took it
  std::string last_currency;       // the currency the level range was last read for
  std::unique_ptr<rt::OpenGuard> relations;
};

// The level spin and the level kind follow the levels the article's sales price has.
void show_levels(AfspraakForm& st) {
  if (st.window == nullptr) return;
  rt::ui::Window& w = *st.window;
  rt::ui::Control& spin = w.change(w.id_of("?PRA:STAFFEL"));
  // The level of a level agreement is 1 at least; the other kinds show it empty.
  spin.low = st.levels > 0 && st.vorm.soort == "S" ? 1 : 0;
  spin.high = st.levels;
  if (const rt::ui::ControlId level = ovtrade::radio_choice(w, "?LOC:SOORT", "S"))
    w.enable(level, st.levels > 0 && st.request != Request::View);
}

// The level range for the currency the agreement has now.
void read_levels(AfspraakForm& st) {
  st.levels = ovlogic::agreement_levels(st.vorm);
  st.last_currency = rt::rtrimmed(PRA.VALUTA);
  show_levels(st);
}

// The window's reset: a new customer is checked and gives a price its currency, a new
// currency reads the level range again.
void reset(AfspraakForm& st) {
  if (PRA.RELATIE.value() != st.last_relation) {
    const bool found = ovlogic::read_agreement_customer();
    if (PRA.RELATIE.value() != 0 && (!found || rt::rtrimmed(REL.SOORT) != "D")) {
      Ovlogic::FOUTIEVEINVOER(invalid_customer);
      PRA.RELATIE = 0;
      REL.clear();
      if (st.window != nullptr) st.window->select(st.window->id_of("?PRA:RELATIE"));
    } else if (st.vorm.soort == "P") {
      // Only a price is in a currency: a discount or a level stays without one.
      const std::string own = rt::rtrimmed(REL.VALUTA);
      PRA.VALUTA = own.empty() ? admin_currency() : own;
    }
    st.last_relation = static_cast<std::int32_t>(PRA.RELATIE.value());
  }
  if (rt::rtrimmed(PRA.VALUTA) != st.last_currency) read_levels(st);
  else show_levels(st);
  // A discount or a level has no currency, and no currency's name beside the entry.
  if (rt::rtrimmed(PRA.VALUTA).empty()) VAL.clear();
  if (st.window != nullptr) st.window->display();
}

// The kind rule, then the reset.
void rules(AfspraakForm& st) {
  ovlogic::read_agreement_customer();
  ovlogic::apply_agreement_rules(st.vorm, rt::rtrimmed(REL.VALUTA));
  reset(st);
}

}  // namespace

ovlogic::AgreementFault afspraak_fout(const ovlogic::AgreementShape& vorm) {
  if (PRA.RELATIE.value() == 0) return {"U heeft geen klant opgegeven.", "?PRA:RELATIE"};
  if (!ovlogic::read_agreement_customer() || rt::rtrimmed(REL.SOORT) != "D") return {invalid_customer, "?PRA:RELATIE"};
  return ovlogic::agreement_fault(vorm);
}

rt::ui::FormDecl artikel_prijsafspraak_form() {
  auto st = std::make_shared<AfspraakForm>();
  // The request the form is called with, before the run takes it over: the declaration is made per call.
  st->request = static_cast<Request>(GLOBALREQUEST);
  // The caller leaves the article of a new agreement in the buffer, which priming clears.
  st->artikel = rt::rtrimmed(PRA.ARTIKEL);
  const auto kind_rules = [st] { rules(*st); };
  const std::string discount = Ovlogic::discount_picture();
  const std::string price = "@n-13`2b";
  const std::string quantity = "@n_8~ +~b";

  rt::ui::FormDecl f;
  f.procedure = "UpdateArtikelPrijsAfspraak";
  f.access = Access::PRIJSAFSPRAAK;
  f.relate = Relate::PRIJSAFSPRAAK;
  f.captions = {"Prijs-, korting- of staffelafspraak raadplegen", "Prijs-, korting- of staffelafspraak toevoegen",
                "Prijs-, korting- of staffelafspraak wijzigen"};
  // A break's quantity with its price or its discount on one line, as the kind asks.
  constexpr int wide = 11;
  const auto break_line = [&](int n, rt::FieldBase& qty, rt::FieldBase& prijs, rt::FieldBase& korting) {
    const std::string nth = std::to_string(n) + "de";
    return std::vector<rt::ui::FormField>{
        {.kind = Kind::Spin, .prompt = "Staffel " + std::to_string(n) + ":", .field = &qty, .width = wide,
         .picture = quantity, .low = 0, .high = 99999999,
         .tooltip = "Geef hier aan bij welk aantal staffel " + std::to_string(n) + " begint", .history = true,
         .accepted = kind_rules, .entry_width = true},
        rt::ui::entry({.field = &prijs, .width = wide, .picture = price,
                       .tooltip = "Voer hier de " + nth + " staffelprijs in", .same_line = true}),
        {.kind = Kind::Spin, .field = &korting, .width = wide, .picture = discount, .low = 0, .high = 100,
         .tooltip = "Geef hier de korting voor de " + nth + " staffel op", .history = true, .same_line = true,
         .entry_width = true},
    };
  };
  std::vector<rt::ui::FormField> fields = {
      {.kind = Kind::Lookup, .prompt = "&Klant:", .field = &PRA.RELATIE, .width = 10,
       .picture = Ovlogic::SETRELATIENUMMERSTRING(), .tooltip = "Geef hier een geldig klantnummer op", .history = true,
       .read_only_in_view = true,
       .lookup = {.argument = "K", .key_stroke = rt::ui::plain(rt::ui::KeyCode::F7),
                  .button_tip = "Selecteer een klant (F7)", .button_icon = "Icons\\magnifier.ico"},
       .accepted = [st] { reset(*st); }},
      {.kind = Kind::Lookup, .prompt = "&Valuta:", .field = &PRA.VALUTA, .width = 5,
       .tooltip = "Geef hier een geldige valutasoort op", .history = true, .read_only_in_view = true,
       .lookup = {.button_tip = "Selecteer een valuta", .button_icon = "Icons\\magnifier.ico"},
       .accepted = [st] { reset(*st); }},
      {.kind = Kind::Radio, .prompt = "Soort afspraak", .choices = " &Prijs|#P| &Korting|#K| &Staffel|#S",
       .name = "?LOC:SOORT", .value = rt::ui::bind(st->vorm.soort)},
      rt::ui::entry({.prompt = "Afwijkend EAN:", .field = &PRA.EAN, .width = 14, .picture = "@n_13b",
                     .tooltip = "Klant heeft eigen EAN code voor artikel"}),
      {.kind = Kind::Date, .prompt = "Datum laatste mutatie:", .field = &PRA.MUTATIEDATUM, .width = 13,
       .picture = "@d6-", .tooltip = "Datum laatste mutatie", .history = true, .read_only_in_view = true},
      {.kind = Kind::Entry, .prompt = "Prijs:", .field = &PRA.PRIJS, .width = wide, .picture = price,
       .tooltip = "Geef hier de nettoprijs op", .history = true, .read_only_in_view = true, .new_column = true},
      {.kind = Kind::Spin, .prompt = "Korting:", .field = &PRA.KORTING, .width = wide, .picture = discount, .low = 0,
       .high = 100, .tooltip = "Geef hier de korting op", .history = true, .entry_width = true},
      {.kind = Kind::Spin, .prompt = "Staffel:", .field = &PRA.STAFFEL, .width = wide, .picture = "@n1b", .low = 0,
       .high = 4, .tooltip = "Geef hier de staffel op", .history = true, .entry_width = true},
      {.kind = Kind::DropList, .prompt = "S&taffels:", .width = wide, .choices = "Ja|#J|Nee|#N",
       .tooltip = "Geef aan of u gebruik wilt maken van staffels", .name = "?LOC:STAFFELS",
       .value = rt::ui::bind(st->vorm.staffels), .accepted = kind_rules, .entry_width = true},
  };
  for (auto&& line : {break_line(2, PRA.STAFFEL2, PRA.PRIJS2, PRA.KORTING2),
                      break_line(3, PRA.STAFFEL3, PRA.PRIJS3, PRA.KORTING3),
                      break_line(4, PRA.STAFFEL4, PRA.PRIJS4, PRA.KORTING4)})
    fields.insert(fields.end(), line.begin(), line.end());
  // The kind chosen: its rule, then its own entry takes the focus.
  for (rt::ui::FormField& field : fields) {
    if (field.name != "?LOC:SOORT") continue;
    field.accepted = [st] {
      rules(*st);
      ovtrade::focus_agreement_kind(st->window, st->vorm);
    };
  }
  f.tabs = {{"Algemeen", std::move(fields)}};

  f.saved_key = ovtrade::agreement_saved_key();
  f.prime = [st] {
    if (rt::rtrimmed(PRA.ARTIKEL).empty()) PRA.ARTIKEL = st->artikel;
    PRA.STAFFELS = "G";
    PRA.VALUTA = admin_currency();
  };
  f.before_show = [st](rt::ui::Window& w) {
    st->window = &w;
    ovtrade::show_agreement_window(w);
  };
  f.on_open = [st] {
    st->relations = std::make_unique<rt::OpenGuard>(*Access::RELATIE);
    st->ean = ovlogic::agreement_ean_kept();
    st->vorm = ovlogic::agreement_shape();
    st->last_relation = static_cast<std::int32_t>(PRA.RELATIE.value());
    ovlogic::read_agreement_customer();
    read_levels(*st);
    rules(*st);
    if (st->window == nullptr) return;
    rt::ui::Window& w = *st->window;
    if (st->request == Request::View) w.disable(w.id_of("?LOC:SOORT"));
    w.select(w.id_of(st->request == Request::Insert ? "?PRA:RELATIE" : ovtrade::agreement_kind_entry(st->vorm)));
  };
  f.control_states = [st] { return ovtrade::agreement_states(st->vorm, st->ean, st->request); };
  f.before_store = [st]() -> rt::ui::Verdict {
    rules(*st);
    return ovtrade::agreement_verdict(afspraak_fout(st->vorm), st->vorm);
  };
  return f;
}

}  // namespace ovmaster

void UpdateArtikelPrijsAfspraak() { ovlogic::run_form(ovmaster::artikel_prijsafspraak_form(), Ovmaster::settings()); }
