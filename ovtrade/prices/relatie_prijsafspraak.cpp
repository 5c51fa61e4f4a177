/*
 * Builds and runs the form on one row of PRIJSAFSPRAAK, with the pieces the article's form shares.
 * The choices on subject, kind and breaks live in an AgreementShape, inside a state object the
 * form's hooks hold together. Accepting a choice the rules depend on leads to a refresh, which
 * applies ovlogic's rules and then narrows the radio buttons and the level range. The entries'
 * states follow from the same shape, and before storing it is refreshed, checked and turned into
 * the break mode the row keeps. PRA and REL are global buffers, so the relation has to be read
 * before a rule asks about it.
 */
#include "ovtrade/prices/relatie_prijsafspraak.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/agreements.h"
#include "ovlogic/discounts.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/event.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovtrade {

using Kind = rt::ui::FormField::Kind;
using rt::ui::ControlState;
using rt::ui::Request;

namespace {

// A break counts as not given while its quantity is 0; that locks the price and discount beside it
// and the quantity after it.
bool pra_zero(const rt::FieldBase& f) { return f.get_int() == 0; }

}  // namespace

// Both hooks work on one global: the first copies the key out of PRA's buffer, the second empties
// it. The copy has to be made before the entries write a new key into that same buffer.
rt::ui::SavedKey agreement_saved_key() {
  return {[] {
            B2B::SAVEPRIJSAFRPAAKKEY = {.SAVERELATIE = static_cast<std::int32_t>(PRA.RELATIE.value()),
                                        .SAVEGROEP = static_cast<std::int16_t>(PRA.GROEP.value()),
                                        .SAVEARTIKEL = rt::rtrimmed(PRA.ARTIKEL),
                                        .SAVEVALUTA = rt::rtrimmed(PRA.VALUTA)};
          },
          [] { B2B::SAVEPRIJSAFRPAAKKEY = {}; }};
}

void show_agreement_window(rt::ui::Window& w) {
  for (const char* c : {"?PRA:KORTING", "?PRA:KORTING2", "?PRA:KORTING3", "?PRA:KORTING4"})
    Ovlogic::WIJZIGINVOERKORTING(w, w.id_of(c));
  w.set_icon("Icons\\money_euro.ico");
}

// Anything but "S" or "K", a blank kind included, lands on the price.
const char* agreement_kind_entry(const ovlogic::AgreementShape& v) {
  return v.soort == "S" ? "?PRA:STAFFEL" : v.soort == "K" ? "?PRA:KORTING" : "?PRA:PRIJS";
}

// Without a window nothing happens, which lets a hook call this before the window is there.
void focus_agreement_kind(rt::ui::Window* w, const ovlogic::AgreementShape& shape) {
  if (w == nullptr) return;
  w->enable(w->id_of(agreement_kind_entry(shape)));
  w->select(w->id_of(agreement_kind_entry(shape)));
}

rt::ui::ControlId radio_choice(const rt::ui::Window& w, const char* group, std::string_view value) {
  for (rt::ui::ControlId id : w.children(w.id_of(group)))
    if (w.control(id).true_value == value) return id;
  return 0;
}

// Breaks open step by step. With kind "K", breaks "J", STAFFEL2 at 10 and STAFFEL3 at 0, KORTING2
// and STAFFEL3 can be filled in, KORTING3 and STAFFEL4 are shown but locked, and PRIJS2 to PRIJS4
// are hidden.
std::vector<std::pair<std::string, ControlState>> agreement_states(const ovlogic::AgreementShape& shape, bool ean_kept,
                                                                   Request request) {
  const bool p = shape.soort == "P", k = shape.soort == "K", s = shape.soort == "S";
  const bool breaks = shape.staffels == "J" && !s;
  std::vector<std::pair<std::string, ControlState>> out = {
      {"?PRA:PRIJS", {.disabled = !p}},
      {"?PRA:KORTING", {.disabled = !k}},
      {"?PRA:STAFFEL", {.disabled = !s}},
      {"?PRA:VALUTA", {.disabled = !p}},
      {"?PRA:VALUTAZoek", {.disabled = !p}},
      // A level has no breaks.
      {"?LOC:STAFFELS", {.disabled = s}},
      {"?PRA:STAFFEL2", {.hidden = !breaks}},
      {"?PRA:STAFFEL3", {.hidden = !breaks, .disabled = pra_zero(PRA.STAFFEL2)}},
      {"?PRA:STAFFEL4", {.hidden = !breaks, .disabled = pra_zero(PRA.STAFFEL3)}},
      {"?PRA:EAN", {.hidden = !ean_kept, .disabled = !ovlogic::agreement_ean_open(shape)}},
      // The table dates the row; a new one has no date yet.
      {"?PRA:MUTATIEDATUM", {.hidden = request == Request::Insert, .read_only = true}},
  };
  const rt::FieldBase* quantities[] = {&PRA.STAFFEL2, &PRA.STAFFEL3, &PRA.STAFFEL4};
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 2);
    out.push_back({"?PRA:PRIJS" + n, {.hidden = !breaks || !p, .disabled = pra_zero(*quantities[i])}});
    out.push_back({"?PRA:KORTING" + n, {.hidden = !breaks || !k, .disabled = pra_zero(*quantities[i])}});
  }
  return out;
}

// An empty message means no fault. Without breaks the row gets "G", with them the kind itself:
// breaks "J" and kind "K" store "K". PRA.STAFFELS is written only on the way to a pass, so a
// refused row keeps the mode it had.
rt::ui::Verdict agreement_verdict(const ovlogic::AgreementFault& fault, const ovlogic::AgreementShape& shape) {
  if (!fault.message.empty()) return rt::ui::Refusal{.field = fault.control, .message = fault.message};
  PRA.STAFFELS = shape.staffels == "N" ? std::string("G") : shape.soort;
  return rt::ui::passed();
}

namespace {

// What the form's hooks share while it runs.
struct AfspraakRelatie {
  ovlogic::AgreementShape vorm;
  rt::ui::Window* window = nullptr;
  Request request = Request::None;
  // What a new agreement starts with: the caller's arguments, else what it left in the buffer.
  std::int32_t relatie = 0;
  std::string artikel, valuta;
  std::int16_t groep = 0;
  bool ean = false;  // the administration keeps customers' own EAN numbers
  int levels = 0;    // the highest break level the agreement may give
  std::unique_ptr<rt::OpenGuard> tables;
};

// The relation of the agreement in RELATIE's buffer: the caller's, read when it holds another.
void relation_in_buffer() {
  // The read is skipped when the right relation is there already, as refresh comes by at many
  // accepted choices. With relation 0 the buffer stays as it is. The outcome is not looked at
  // here; before_store reads again and refuses on failure.
  if (PRA.RELATIE.value() != 0 && REL.NUMMER.value() != PRA.RELATIE.value()) ovlogic::read_agreement_customer();
}

bool creditor() { return rt::rtrimmed(REL.SOORT) == "C"; }

// The refresh: the rules, the level range, and the choices that follow them.
void refresh(AfspraakRelatie& st) {
  // The relation comes first, because both the creditor test and the currency given to the rules
  // are taken from REL. A creditor's subject is set to a group before the rules run, so that they
  // judge the right shape, and the level range is asked for after them.
  relation_in_buffer();
  if (creditor()) st.vorm.onderwerp = "G";
  ovlogic::apply_agreement_rules(st.vorm, rt::rtrimmed(REL.VALUTA));
  st.levels = ovlogic::agreement_levels(st.vorm);
  if (st.window == nullptr) return;
  rt::ui::Window& w = *st.window;
  const bool view = st.request == Request::View;
  rt::ui::Control& spin = w.change(w.id_of("?PRA:STAFFEL"));
  // With 3 levels the spin runs from 1 to 3; with none it is held at 0.
  spin.low = st.levels > 0 ? 1 : 0;
  spin.high = st.levels;
  // The three enables also test for view mode: without that, a refresh would switch choices back
  // on in a form that is only being looked at.
  if (const rt::ui::ControlId c = radio_choice(w, "?LOC:SOORT", "S")) w.enable(c, st.levels > 0 && !view);
  // A net price can be agreed on an article, not on a group.
  if (const rt::ui::ControlId c = radio_choice(w, "?LOC:SOORT", "P")) w.enable(c, st.vorm.onderwerp != "G" && !view);
  if (const rt::ui::ControlId c = radio_choice(w, "?LOC:ARTIKELGROEP", "A")) w.enable(c, !creditor() && !view);
  w.display();
}

}  // namespace

rt::ui::FormDecl relatie_prijsafspraak_form(std::int32_t relatie, std::string_view artikel, std::string_view valuta,
                                            std::int16_t groep) {
  // The hooks capture this pointer, so the state outlives this function's return; the controls
  // bound to the shape inside it depend on that.
  auto st = std::make_shared<AfspraakRelatie>();
  // The request the form is called with, before the run takes it over: the declaration is made per call.
  st->request = static_cast<Request>(GLOBALREQUEST);
  // A new agreement: the arguments, else what the caller primed, which priming clears.
  st->relatie = relatie != 0 ? relatie : static_cast<std::int32_t>(PRA.RELATIE.value());
  // The last resort is the relation in REL: argument 0 and PRA.RELATIE 0 with REL.NUMMER 1200
  // gives 1200.
  if (st->relatie == 0) st->relatie = static_cast<std::int32_t>(REL.NUMMER.value());
  st->artikel = !rt::rtrim(artikel).empty() ? std::string(rt::rtrim(artikel)) : rt::rtrimmed(PRA.ARTIKEL);
  // Unlike the article and the group, a blank currency is not taken from PRA here; priming fills
  // in the administration's.
  st->valuta = std::string(rt::rtrim(valuta));
  st->groep = groep != 0 ? groep : static_cast<std::int16_t>(PRA.GROEP.value());
  const auto rules = [st] { refresh(*st); };
  const std::string discount = Ovlogic::discount_picture();
  const std::string price = "@n-13`2b";
  constexpr int wide = 11;

  std::vector<rt::ui::FormField> fields = {
      {.kind = Kind::Radio, .choices = " &Artikel:|#A| &Groep:|#G", .name = "?LOC:ARTIKELGROEP",
       .value = rt::ui::bind(st->vorm.onderwerp),
       .accepted =
           [st] {
             // The focus follows the refreshed subject, not the button pressed: for a creditor,
             // refresh turns "A" back into "G".
             refresh(*st);
             if (st->window != nullptr)
               st->window->select(st->window->id_of(st->vorm.onderwerp == "G" ? "?PRA:GROEP" : "?PRA:ARTIKEL"));
           }},
      {.kind = Kind::Lookup, .field = &PRA.ARTIKEL, .width = 14, .tooltip = "Geef hier een geldige artikelcode op",
       .history = true, .read_only_in_view = true,
       .lookup = {.key_stroke = rt::ui::plain(rt::ui::KeyCode::F9), .button_tip = "Selecteer een artikel (F9)",
                  .button_icon = "Icons\\magnifier.ico"},
       .accepted = rules},
      {.kind = Kind::Lookup, .field = &PRA.GROEP, .width = 6, .picture = "@n4b",
       .tooltip = "Geef hier een geldige artikelgroep op", .history = true, .read_only_in_view = true,
       .lookup = {.argument = "A", .button_tip = "Selecteer een artikelgroep", .button_icon = "Icons\\magnifier.ico"},
       .accepted = rules},
      {.kind = Kind::Lookup, .prompt = "&Valuta:", .field = &PRA.VALUTA, .width = 5,
       .tooltip = "Geef hier een geldige valutasoort op", .history = true, .read_only_in_view = true,
       .lookup = {.button_tip = "Selecteer een valuta", .button_icon = "Icons\\magnifier.ico"}, .accepted = rules},
      {.kind = Kind::DropList, .prompt = "&Staffels:", .width = wide, .choices = "Ja|#J|Nee|#N",
       .tooltip = "Geef aan of u gebruik wilt maken van staffels", .name = "?LOC:STAFFELS",
       .value = rt::ui::bind(st->vorm.staffels), .accepted = rules, .entry_width = true},
  };
  struct Level {
    rt::FieldBase* qty;
    rt::FieldBase* prijs;
    rt::FieldBase* korting;
  };
  // One row per break, so that quantity, price and discount of the same number stay together. The
  // loops below walk it separately to list the quantities first, then the prices, then the
  // discounts.
  const Level levels[] = {{&PRA.STAFFEL2, &PRA.PRIJS2, &PRA.KORTING2},
                          {&PRA.STAFFEL3, &PRA.PRIJS3, &PRA.KORTING3},
                          {&PRA.STAFFEL4, &PRA.PRIJS4, &PRA.KORTING4}};
  for (int i = 0; i < 3; ++i) {
    const int n = i + 2;
    fields.push_back({.kind = Kind::Spin, .prompt = "Staffel " + std::to_string(n) + ":", .field = levels[i].qty,
                      .width = wide, .picture = "@n_8~ +~b", .low = 0, .high = 99999999,
                      .tooltip = "Geef hier aan bij welk aantal staffel " + std::to_string(n) + " begint",
                      .history = true, .accepted = rules, .entry_width = true});
  }
  fields.push_back({.kind = Kind::Radio, .prompt = "Soort afspraak", .choices = " &Prijs:|#P| &Korting:|#K| &Staffel:|#S",
                    .name = "?LOC:SOORT", .value = rt::ui::bind(st->vorm.soort),
                    .accepted =
                        [st] {
                          refresh(*st);
                          focus_agreement_kind(st->window, st->vorm);
                        },
                    .new_column = true});
  fields.push_back({.kind = Kind::Entry, .prompt = "Prijs:", .field = &PRA.PRIJS, .width = wide, .picture = price,
                    .tooltip = "Geef hier de nettoprijs op", .history = true, .read_only_in_view = true});
  for (int i = 0; i < 3; ++i) {
    const std::string nth = std::to_string(i + 2) + "de";
    fields.push_back(rt::ui::entry({.prompt = "Prijs " + std::to_string(i + 2) + ":", .field = levels[i].prijs,
                                    .width = wide, .picture = price,
                                    .tooltip = "Voer hier de " + nth + " staffelprijs in"}));
  }
  fields.push_back({.kind = Kind::Spin, .prompt = "Korting:", .field = &PRA.KORTING, .width = wide, .picture = discount,
                    .low = 0, .high = 100, .tooltip = "Geef hier de korting op", .history = true, .entry_width = true});
  for (int i = 0; i < 3; ++i) {
    const std::string nth = std::to_string(i + 2) + "de";
    fields.push_back({.kind = Kind::Spin, .prompt = "Korting " + std::to_string(i + 2) + ":", .field = levels[i].korting,
                      .width = wide, .picture = discount, .low = 0, .high = 100,
                      .tooltip = "Geef hier de korting voor de " + nth + " staffel op", .history = true,
                      .entry_width = true});
  }
  // These bounds are a starting point; refresh replaces them with the levels the agreement may
  // give.
  fields.push_back({.kind = Kind::Spin, .prompt = "Staffel:", .field = &PRA.STAFFEL, .width = wide, .picture = "@n1b",
                    .low = 0, .high = 4, .tooltip = "Geef hier de staffel op", .history = true, .entry_width = true});
  fields.push_back(rt::ui::entry({.prompt = "Afwijkend EAN:", .field = &PRA.EAN, .width = 14, .picture = "@n_13b",
                                  .tooltip = "Klant heeft eigen EAN code voor artikel"}));
  fields.push_back({.kind = Kind::Date, .prompt = "Datum laatste mutatie:", .field = &PRA.MUTATIEDATUM, .width = 13,
                    .picture = "@d6-b", .tooltip = "Datum laatste mutatie", .history = true, .read_only_in_view = true});

  rt::ui::FormDecl f;
  f.procedure = "UpdateRelatiePrijsAfspraak";
  f.access = Access::PRIJSAFSPRAAK;
  f.relate = Relate::PRIJSAFSPRAAK;
  f.captions = {"Prijs-, korting- of staffelafspraak raadplegen", "Nieuwe prijs-, korting- of staffelafspraak aanmaken",
                "Prijs-, korting- of staffelafspraak wijzigen"};
  f.tabs = {{"Algemeen", std::move(fields)}};
  f.saved_key = agreement_saved_key();
  // Fills the buffer of a new agreement from the values set aside above. "G" is the mode
  // agreement_verdict stores for an agreement without breaks, in line with the "N" a new shape
  // starts with.
  f.prime = [st] {
    PRA.STAFFELS = "G";
    const std::string admin = GLO::ADMINVALUTA.get();
    PRA.VALUTA = st->valuta.empty() ? std::string(rt::rtrim(admin)) : st->valuta;
    PRA.RELATIE = st->relatie;
    PRA.ARTIKEL = st->artikel;
    PRA.GROEP = st->groep;
  };
  f.before_show = [st](rt::ui::Window& w) {
    st->window = &w;
    show_agreement_window(w);
  };
  f.on_open = [st] {
    st->tables = std::make_unique<rt::OpenGuard>(
        std::initializer_list<rt::OpenGuard::Table>{*Access::RELATIE, *Access::ARTIKEL, *Access::GROEP},
        rt::OpenGuard::Options{.report = false});
    st->ean = ovlogic::agreement_ean_kept();
    // A new agreement on a group starts as a discount, as the price choice is off for groups; one
    // on an article starts as a price. An existing row gives its own shape.
    if (st->request == Request::Insert) {
      st->vorm = ovlogic::AgreementShape{.soort = PRA.GROEP.value() != 0 ? "K" : "P", .staffels = "N"};
    } else {
      st->vorm = ovlogic::agreement_shape();
    }
    // A filled group makes it a group agreement, whatever the article holds. The refresh has to
    // follow, as it may still change the subject for a creditor.
    st->vorm.onderwerp = PRA.GROEP.value() != 0 ? "G" : "A";
    refresh(*st);
    if (st->window == nullptr) return;
    rt::ui::Window& w = *st->window;
    // These three choices are bound to the shape and carry no view setting of their own, so view
    // mode switches them off here.
    if (st->request == Request::View) {
      for (const char* c : {"?LOC:SOORT", "?LOC:ARTIKELGROEP", "?LOC:STAFFELS"}) w.disable(w.id_of(c));
    }
    w.select(w.id_of(st->request == Request::Insert ? (st->vorm.onderwerp == "G" ? "?PRA:GROEP" : "?PRA:ARTIKEL")
                                                    : agreement_kind_entry(st->vorm)));
  };
  f.control_states = [st] {
    const bool g = st->vorm.onderwerp == "G";
    std::vector<std::pair<std::string, ControlState>> out = {
        {"?PRA:ARTIKEL", {.disabled = g || creditor()}},
        {"?PRA:ARTIKELZoek", {.disabled = g || creditor()}},
        {"?PRA:GROEP", {.disabled = !g}},
        {"?PRA:GROEPZoek", {.disabled = !g}},
    };
    for (auto& state : agreement_states(st->vorm, st->ean, st->request)) out.push_back(std::move(state));
    return out;
  };
  // Refreshes once more, so that the checks see the shape as the rules leave it, also when the
  // entry changed last has no hook. Subject "G" with group 0 is refused at the group, any other
  // subject with a blank article at the article. ovlogic's own check comes last, once subject and
  // relation are in order.
  f.before_store = [st]() -> rt::ui::Verdict {
    refresh(*st);
    if (st->vorm.onderwerp == "G" ? PRA.GROEP.value() == 0 : rt::rtrimmed(PRA.ARTIKEL).empty()) {
      const char* c = st->vorm.onderwerp == "G" ? "?PRA:GROEP" : "?PRA:ARTIKEL";
      return rt::ui::Refusal{.field = c, .message = st->vorm.onderwerp == "G" ? "Geef hier een geldige artikelgroep op."
                                                                              : "Geef hier een geldige artikelcode op."};
    }
    // The relation is read again here, whatever REL holds; the refusal names no field, as the form
    // has no entry for the relation.
    if (PRA.RELATIE.value() == 0 || !ovlogic::read_agreement_customer())
      return rt::ui::Refusal{.field = "", .message = "U heeft geen geldige relatie opgegeven."};
    return agreement_verdict(ovlogic::agreement_fault(st->vorm), st->vorm);
  };
  return f;
}

}  // namespace ovtrade

// The declaration is built anew at each call, because building it reads GLOBALREQUEST and the
// buffers as the caller left them.
void UpdateRelatiePrijsAfspraak(std::int32_t relatie, std::string_view artikel, std::string_view valuta,
                                std::int16_t groep) {
  ovlogic::run_form(ovtrade::relatie_prijsafspraak_form(relatie, artikel, valuta, groep), Ovtrade::settings());
}
