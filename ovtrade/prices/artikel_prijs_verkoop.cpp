/*
 * Runs the form for one sales price row of an article, held in the global PRV buffer, and works
 * out its net prices and margins. One function brings the buffer's quantity breaks and promotion
 * dates into a consistent state, a second reads the buffer and derives the figures, and the form
 * calls them in that order on opening, after an accepted value and before storing. The figures
 * live in a state object shared by the form's callbacks, and its controls show them from there.
 * The article's warehouse price comes from the ART buffer, which must already hold the right
 * article.
 */
#include "ovtrade/prices/artikel_prijs_verkoop.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/discounts.h"
#include "ovlogic/windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/form.h"
#include "runtime/ui/window.h"

namespace ovtrade {

using Kind = rt::ui::FormField::Kind;
using rt::Decimal;
using rt::ui::ControlState;
using rt::ui::Request;

namespace {

// Used on the whole-number break quantities; prices are tested with is_zero() on their Decimal
// instead.
bool zero(const rt::FieldBase& f) { return f.get_int() == 0; }

// The break fields of levels 2 to 4.
struct Break {
  // The three pointers refer to fields of the global PRV buffer and own nothing, so writing
  // through them changes the row being edited.
  rt::Long* quantity;
  rt::DecimalField* price;
  rt::DecimalField* discount;
};
// Index i stands for level i + 2, and for index i + 1 in the figures' arrays, where index 0 is the
// base price.
std::array<Break, 3> breaks() {
  return {Break{&PRV.STAFFEL2, &PRV.PRIJS2, &PRV.KORTING2}, Break{&PRV.STAFFEL3, &PRV.PRIJS3, &PRV.KORTING3},
          Break{&PRV.STAFFEL4, &PRV.PRIJS4, &PRV.KORTING4}};
}

// What the form shows while it runs.
struct PrijsForm {
  // Null until before_show sets it; recalculate skips the redraw while it is.
  rt::ui::Window* window = nullptr;
  Request request = Request::None;
  std::string valuta;   // of a new price
  std::string artikel;  // of a new price, as the caller left it
  // Index 0 of its arrays is the base price, 1 to 3 are levels 2 to 4. The form's controls are
  // bound to these members, so this object must outlive them.
  VerkoopCijfers cijfers;
  std::string fout;  // why there are no figures (the currency)
};

// The margin as a percentage of the net price, to the hundredth; none without a net price.
Decimal percentage(const Decimal& marge, const Decimal& netto) {
  // The base level gets here even with a net price of 0, so this guards the division. With net 90
  // and margin 30 the result is 30 * 100 / 90 = 33.33; a loss gives a negative percentage.
  if (netto.is_zero()) return Decimal(0);
  return ovlogic::ROUND(marge * Decimal(100) / netto, ovlogic::cent());
}

// The rules and the figures again, for what the controls hold now.
void recalculate(PrijsForm& st) {
  // The rules go first because the figures read the fields they clear; the other way round, a
  // dropped break would still show a net price.
  apply_verkoopprijs_regels(rt::today());
  const ovlogic::Outcome<VerkoopCijfers> c = verkoopprijs_cijfers();
  // Assigned in place, so the bound controls keep pointing at the same values. Without a rate the
  // figures are emptied, so none from the previous currency stay behind.
  st.cijfers = c ? *c : VerkoopCijfers{};
  st.fout = c.message;
  if (st.window != nullptr) st.window->display();
}

}  // namespace

// Normalises the PRV buffer in place and stores nothing itself. Running it again on its own result
// with the same day changes nothing, which lets the form call it after each accepted value.
void apply_verkoopprijs_regels(rt::DateNum today) {
  const std::string mode = rt::rtrimmed(PRV.STAFFELS);
  const std::array<Break, 3> b = breaks();
  if (mode == "P" || mode == "K") {
    // With price breaks the base discount is dropped; with discount breaks it stays and applies to
    // the base level only.
    if (mode == "P") PRV.KORTING = Decimal(0);
    // A break whose quantity is 0 ends the breaks: those after it go as well.
    bool ended = false;
    // Quantities 10, 0, 50 become 10, 0, 0: level 3 ends the breaks, level 4 then has its quantity
    // cleared and so loses its price and discount in the same pass.
    for (const Break& br : b) {
      if (ended) br.quantity->clear();
      if (zero(*br.quantity)) {
        ended = true;
        br.price->clear();
        br.discount->clear();
      }
      // A break that stays keeps only the value its mode uses, so switching from prices to
      // discounts leaves no old price in the row.
      if (mode == "P") br.discount->clear();
      else br.price->clear();
    }
  } else {
    // Any letter other than P or K counts as no breaks. The base discount is left alone here.
    for (const Break& br : b) {
      br.quantity->clear();
      br.price->clear();
      br.discount->clear();
    }
  }
  // Dates without a promotion price mean nothing, so clearing the price clears them too.
  if (PRV.ACTIEPRIJS.value().is_zero()) {
    PRV.ACTIEDATUMIN = 0;
    PRV.ACTIEDATUMUIT = 0;
  } else {
    // The start is filled in before the end is compared with it. With today 100, no start and an
    // end of 90, the start becomes 100 and the end 101. An end equal to the start is kept.
    if (PRV.ACTIEDATUMIN == 0) PRV.ACTIEDATUMIN = today;
    // A promotion without a last day is open-ended; one that would end before it starts lasts a day.
    if (PRV.ACTIEDATUMUIT != 0 && PRV.ACTIEDATUMUIT < PRV.ACTIEDATUMIN) PRV.ACTIEDATUMUIT = PRV.ACTIEDATUMIN + 1;
  }
}

// Reads PRV and ART without changing them, and expects apply_verkoopprijs_regels to have run. It
// is refused, with the message from the rate lookup, when the currency has no usable rate.
ovlogic::Outcome<VerkoopCijfers> verkoopprijs_cijfers() {
  const ovlogic::Outcome<ovlogic::CurrencyRate> rate = ovlogic::currency_rate(rt::rtrimmed(PRV.VALUTA));
  if (!rate) return ovlogic::Outcome<VerkoopCijfers>::refused(rate.message);
  VerkoopCijfers c;
  const Decimal warehouse = ART.MAGAZIJNPRIJS.value();
  // The warehouse price is kept in the base currency, so it is converted before being set against
  // prices in the row's currency.
  c.magazijnprijs = rate->base ? warehouse : ovlogic::from_base(warehouse, *rate);
  // The net price is the line amount for a quantity of one, so it follows the currency's own
  // rounding.
  const auto net = [&rate](const Decimal& price, const Decimal& discount) {
    return ovlogic::line_amount({.price = price, .discount = discount, .quantity = Decimal(1)}, rate->rounding);
  };
  const std::string mode = rt::rtrimmed(PRV.STAFFELS);
  c.netto[0] = net(PRV.PRIJS.value(), PRV.KORTING.value());
  const std::array<Break, 3> b = breaks();
  for (std::size_t i = 0; i < b.size(); ++i) {
    // An unused break keeps its initial net price, which the margin loop below skips as zero.
    if (zero(*b[i].quantity)) continue;
    // A break price is already net, so no discount is applied. A break discount works on the base
    // price and replaces the base discount rather than adding to it.
    if (mode == "P") c.netto[i + 1] = b[i].price->value();
    else if (mode == "K") c.netto[i + 1] = net(PRV.PRIJS.value(), b[i].discount->value());
  }
  for (std::size_t i = 0; i < 4; ++i) {
    // The base level is worked out even at net 0, where the margin is minus the warehouse price
    // and the percentage 0.
    if (i > 0 && c.netto[i].is_zero()) continue;
    c.marge[i] = c.netto[i] - c.magazijnprijs;
    c.procent[i] = percentage(c.marge[i], c.netto[i]);
  }
  return ovlogic::Outcome<VerkoopCijfers>::ok(c);
}

// Build this right before running the form: it reads the request and the article from globals that
// the run changes. The callbacks share ownership of the state, which keeps it alive as long as the
// declaration.
rt::ui::FormDecl artikel_prijs_verkoop_form(std::string_view valuta) {
  auto st = std::make_shared<PrijsForm>();
  // The request the form is called with, before the run takes it over: the declaration is made per call.
  st->request = static_cast<Request>(GLOBALREQUEST);
  st->valuta = std::string(rt::rtrim(valuta));
  // The caller leaves the article of a new price in the buffer, which priming clears.
  st->artikel = rt::rtrimmed(PRV.ARTIKEL);
  const std::string discount = Ovlogic::discount_picture();
  const std::string price = "@n-13`2b";
  const std::string percent = "@n-9`2~%~b";
  constexpr int wide = 11;

  // One line of the four levels: the base's field with the line's prompt, the breaks' after it.
  std::vector<rt::ui::FormField> fields;
  // Each call adds four fields that form one row, so the columns line up as base level and levels
  // 2 to 4.
  const auto line = [&fields](rt::ui::FormField base, std::array<rt::ui::FormField, 3> levels) {
    fields.push_back(std::move(base));
    for (rt::ui::FormField& f : levels) {
      f.same_line = true;
      fields.push_back(std::move(f));
    }
  };
  // These values belong to no table field, so they carry an explicit name by which control_states
  // can find them.
  const auto shown = [st, wide](const char* name, Decimal& value, const std::string& picture, std::string prompt = {}) {
    return rt::ui::FormField{.kind = Kind::Entry, .prompt = std::move(prompt), .width = wide, .picture = picture,
                             .name = name, .value = rt::ui::bind(value)};
  };
  const auto nth = [](int n) { return std::to_string(n) + "de"; };
  VerkoopCijfers& c = st->cijfers;

  // Leaving this field is checked by field_rule, since the currency decides both the conversion
  // and the rounding.
  fields.push_back({.kind = Kind::Lookup, .prompt = "&Valuta:", .field = &PRV.VALUTA, .width = 5,
                    .tooltip = "Geef hier een geldige valutasoort op", .history = true, .read_only_in_view = true,
                    .lookup = {.button_tip = "Selecteer een valutasoort", .button_icon = "Icons\\magnifier.ico"}});
  std::array<rt::ui::FormField, 3> quantities;
  std::array<rt::ui::FormField, 3> prices;
  std::array<rt::ui::FormField, 3> discounts;
  const std::array<Break, 3> b = breaks();
  // i = 0 builds level 2, so its tooltip reads "2de staffelprijs".
  for (int i = 0; i < 3; ++i) {
    const int n = i + 2;
    quantities[i] = {.kind = Kind::Spin, .field = b[i].quantity, .width = wide, .picture = "@n_8~ +~b", .low = 0,
                     .high = 99999999,
                     .tooltip = "Geef hier aan bij welk aantal staffel " + std::to_string(n) + " begint",
                     .history = true, .entry_width = true};
    prices[i] = rt::ui::entry({.field = b[i].price, .width = wide, .picture = price,
                               .tooltip = "Voer hier de " + nth(n) + " staffelprijs in"});
    discounts[i] = {.kind = Kind::Spin, .field = b[i].discount, .width = wide, .picture = discount, .low = 0,
                    .high = 100, .tooltip = "Geef hier de korting voor de " + nth(n) + " staffel op", .history = true,
                    .entry_width = true};
  }
  // The letters after # are the stored values G, P and K that the rules and the figures compare
  // with.
  line({.kind = Kind::DropList, .prompt = "&Staffels:", .field = &PRV.STAFFELS, .width = wide,
        .choices = "Geen|#G|Prijzen|#P|Kortingen|#K",
        .tooltip = "Geef aan of u gebruik wilt maken van staffelprijzen of -kortingen", .history = true,
        .read_only_in_view = true, .entry_width = true},
       quantities);
  line(rt::ui::entry({.prompt = "&Prijs:", .field = &PRV.PRIJS, .width = wide, .picture = price,
                      .tooltip = "Voer hier de bruto verkoopprijs in"}),
       prices);
  line({.kind = Kind::Spin, .prompt = "&Korting:", .field = &PRV.KORTING, .width = wide, .picture = discount, .low = 0,
        .high = 100, .tooltip = "Geef hier de eventuele korting op", .history = true, .entry_width = true},
       discounts);
  line(shown("?LOC:NETTO", c.netto[0], price, "Netto:"),
       {shown("?LOC:NETTO2", c.netto[1], price), shown("?LOC:NETTO3", c.netto[2], price),
        shown("?LOC:NETTO4", c.netto[3], price)});
  line(shown("?LOC:MARGE", c.marge[0], price, "Marge:"),
       {shown("?LOC:MARGE2", c.marge[1], price), shown("?LOC:MARGE3", c.marge[2], price),
        shown("?LOC:MARGE4", c.marge[3], price)});
  line(shown("?LOC:PROCENT", c.procent[0], percent, "Procent:"),
       {shown("?LOC:PROCENT2", c.procent[1], percent), shown("?LOC:PROCENT3", c.procent[2], percent),
        shown("?LOC:PROCENT4", c.procent[3], percent)});
  fields.push_back(rt::ui::entry({.prompt = "A&dviesprijs:", .field = &PRV.ADVIESPRIJS, .width = wide,
                                  .picture = price, .tooltip = "Voer hier de adviesprijs in"}));
  fields.push_back(rt::ui::entry({.prompt = "A&ctieprijs:", .field = &PRV.ACTIEPRIJS, .width = wide, .picture = price,
                                  .tooltip = "Voer hier de actieprijs in"}));
  fields.push_back({.kind = Kind::Date, .prompt = "&Startdatum:", .field = &PRV.ACTIEDATUMIN, .width = 13,
                    .picture = "@d6-b", .tooltip = "Geef hier de startdatum van de actie op", .history = true});
  fields.push_back({.kind = Kind::Date, .prompt = "&Einddatum:", .field = &PRV.ACTIEDATUMUIT, .width = 13,
                    .picture = "@d6-b", .tooltip = "Geef hier de einddatum van de actie op", .history = true});
  // Comes from the figures, so it is shown in the currency of the row, not in the base currency.
  fields.push_back({.kind = Kind::Entry, .prompt = "Magazijnprijs (vvp):", .width = wide, .picture = "@n-12`2b",
                    .tooltip = "De vaste verrekenprijs of magazijnprijs", .name = "?LOC:MAGAZIJNPRIJS",
                    .value = rt::ui::bind(c.magazijnprijs), .new_column = true});
  fields.push_back({.kind = Kind::Date, .prompt = "Datum laatste mutatie:", .field = &PRV.MUTATIEDATUM, .width = 13,
                    .picture = "@d6-b", .history = true});

  rt::ui::FormDecl f;
  f.procedure = "UpdateArtikelPrijsVerkoop";
  f.access = Access::PRIJSVERKOOP;
  f.relate = Relate::PRIJSVERKOOP;
  f.captions = {"Verkoopprijs raadplegen", "Verkoopprijs toevoegen", "Verkoopprijs wijzigen"};
  f.tabs = {{"Algemeen", std::move(fields)}};
  f.prime = [st] {
    // Only an empty article is filled in, so one that priming did set is kept.
    if (rt::rtrimmed(PRV.ARTIKEL).empty()) PRV.ARTIKEL = st->artikel;
    PRV.STAFFELS = "G";
    const std::string admin = GLO::ADMINVALUTA.get();
    // An empty currency from the caller means the administration's own.
    PRV.VALUTA = st->valuta.empty() ? std::string(rt::rtrim(admin)) : st->valuta;
  };
  f.before_show = [st](rt::ui::Window& w) {
    st->window = &w;
    for (const char* name : {"?PRV:KORTING", "?PRV:KORTING2", "?PRV:KORTING3", "?PRV:KORTING4"})
      Ovlogic::WIJZIGINVOERKORTING(w, w.id_of(name));
    w.select(w.id_of("?PRV:PRIJS"));
  };
  // The rules run here as well, so the buffer may already differ from the stored row before
  // anything is typed.
  f.on_open = [st] { recalculate(*st); };
  // Every value the figures read changes them at once.
  f.on_accepted = [st](const rt::FieldBase&) { recalculate(*st); };
  // A currency the warehouse price cannot be expressed in is refused where it is typed.
  f.field_rule = [st](const rt::FieldBase& field) -> std::string {
    // Other fields get an empty answer, which means no objection.
    if (&field != &PRV.VALUTA) return {};
    return ovlogic::currency_rate(rt::rtrimmed(PRV.VALUTA)).message;
  };
  f.control_states = [st] {
    const std::string mode = rt::rtrimmed(PRV.STAFFELS);
    const bool p = mode == "P", k = mode == "K", any = p || k;
    // A warehouse price of 0, also the result of a refused currency, hides the margins, which
    // would otherwise equal the whole net price.
    const bool margins = !st->cijfers.magazijnprijs.is_zero();
    const bool promotion = !PRV.ACTIEPRIJS.value().is_zero();
    std::vector<std::pair<std::string, ControlState>> out = {
        {"?LOC:MAGAZIJNPRIJS", {.read_only = true}},
        {"?PRV:MUTATIEDATUM", {.read_only = true}},
        {"?PRV:KORTING", {.hidden = p}},
        {"?LOC:NETTO", {.hidden = p, .read_only = true}},
        {"?LOC:MARGE", {.hidden = !margins, .read_only = true}},
        {"?LOC:PROCENT", {.hidden = !margins, .read_only = true}},
        {"?PRV:ACTIEDATUMIN", {.disabled = !promotion}},
        {"?PRV:ACTIEDATUMUIT", {.disabled = !promotion}},
    };
    // With discount breaks and quantities 10, 0, 0, level 2 is fully open, level 3 accepts a
    // quantity but no discount yet, and level 4 is disabled. Net prices of breaks show only for
    // discounts, as a break price is its own net price.
    const std::array<Break, 3> b = breaks();
    for (std::size_t i = 0; i < b.size(); ++i) {
      const std::string n = std::to_string(i + 2);
      // A break is open once the one before it has a quantity; its value once it has one itself.
      const bool open = i == 0 || !zero(*b[i - 1].quantity);
      const bool used = !zero(*b[i].quantity);
      out.push_back({"?PRV:STAFFEL" + n, {.hidden = !any, .disabled = !open}});
      out.push_back({"?PRV:PRIJS" + n, {.hidden = !p, .disabled = !used}});
      out.push_back({"?PRV:KORTING" + n, {.hidden = !k, .disabled = !used}});
      out.push_back({"?LOC:NETTO" + n, {.hidden = !k, .read_only = true}});
      out.push_back({"?LOC:MARGE" + n, {.hidden = !any || !margins, .read_only = true}});
      out.push_back({"?LOC:PROCENT" + n, {.hidden = !any || !margins, .read_only = true}});
    }
    return out;
  };
  // The row is stored as the figures were last shown for it, never with a value the rules drop.
  f.before_store = [st]() -> rt::ui::Verdict {
    // Also catches a currency that was never typed, such as the primed one, which field_rule would
    // not have seen.
    recalculate(*st);
    if (!st->fout.empty()) return rt::ui::Refusal{.field = "?PRV:VALUTA", .message = st->fout};
    return rt::ui::passed();
  };
  return f;
}

}  // namespace ovtrade

// The article of a new price must be in PRV.ARTIKEL on entry; the declaration copies it before the
// run starts.
void UpdateArtikelPrijsVerkoop(std::string_view valuta) {
  ovlogic::run_form(ovtrade::artikel_prijs_verkoop_form(valuta), Ovtrade::settings());
}
