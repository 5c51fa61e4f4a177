#include "ovtrade/slips/slip_list.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/lookups.h"
#include "ovlogic/party.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/table.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovtrade::slips {

namespace slip_list_detail {

using rt::Filter;
using rt::ui::Align;
using rt::ui::ListControl;
using rt::ui::ListHandle;
using Op = rt::Filter::Op;

// Rights: 257 holds a user to the slips of his own territory; 251 refuses the reference form.
constexpr std::int16_t right_all_slips = 257, right_reference = 251;

// The windows it opens, called by name: each may come later than the list.
constexpr std::string_view slip_window = ovlogic::procedures::UpdateVerkoopPakbon;
constexpr std::string_view reference_window = ovlogic::procedures::UpdateVerkoopPakbonReferentie;
constexpr std::string_view copy_window = ovlogic::procedures::PresetKopiePakbon;
constexpr std::string_view report_window = ovlogic::procedures::PresetPakbonnen;

struct ListState {
  std::size_t tab = slip_tab_general;
  std::int32_t customer = 0;
  std::string customer_name;
  std::uint8_t shipping = 0;
  std::uint8_t year_filter = 0;
  std::int16_t year = 0;
  std::uint8_t own_orders_only = 0;  // LOC:AlleenEigenOrders, handed to the list report
  bool own_territory = false;        // GLO:AlleenEigenOrdersFacturen: the filter on the territory
  std::int32_t one_time_debtor = 0;
};

// The year box follows its check box: the booking date's year when ticked, all years when not.
void year_rule(ListState& s) {
  s.year = s.year_filter != 0 ? static_cast<std::int16_t>(rt::year_of(GLO::BOEKINGSDATUM.load())) : std::int16_t{0};
}

std::size_t set_up(ListState& s) {
  const std::int16_t admin = GLO::ADMIN.load();
  s.one_time_debtor = static_cast<std::int32_t>(ovlogic::passing_relation(admin));
  s.year_filter = ovlogic::setting_integer(Ovlogic::GETBASISVAR(admin, "PresetBrowseJaarFilter"), 0, 1) != 0 ? 1 : 0;
  year_rule(s);
  s.own_orders_only = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_all_slips) == 0 ? 1 : 0;
  s.own_territory = GLO::ALLEENEIGENORDERSFACTUREN.load() != 0;
  return slip_tab_general;
}

// The year is a range of days on the slip's date, which the store can serve from an index,
// not a year computed per row.
Filter selection_of(ListState* s) {
  const auto year_day = [s](int month, int day) {
    return [s, month, day] { return Filter::Value(std::int64_t{rt::make_date(s->year, month, day)}); };
  };
  const auto one_year = [s] { return s->year != 0; };
  return Filter::all({
      Filter::where(VKP.DATUM, Op::Ge, year_day(1, 1)).only_if(one_year),
      Filter::where(VKP.DATUM, Op::Le, year_day(12, 31)).only_if(one_year),
      Filter::where(VKP.RELATIE, Op::Eq, [s] { return Filter::Value(std::int64_t{s->customer}); })
          .only_if([s] { return s->tab == slip_tab_customer; }),
      Filter::where(VKP.VERZENDWIJZE, Op::Eq, [s] { return Filter::Value(std::int64_t{s->shipping}); })
          .only_if([s] { return s->tab == slip_tab_shipping; }),
      // The customer's territory must be the user's own; texts without trailing blanks.
      Filter::where(REL.RAYON, Op::Eq, [] { return Filter::Value(ovlogic::own_region()); }, true).only_if([s] {
        return s->own_territory;
      }),
  });
}

std::string shipping_name(std::uint8_t number) {
  VZW.clear();
  VZW.NUMMER = number;
  return Access::VERZENDWIJZE->try_fetch(VZW.NummerKey) == rt::data::Status::Ok
             ? std::string(rt::rtrim(VZW.OMSCHRIJVING.str()))
             : std::string();
}

// The selected slip's customer and shipping method in their buffers, where the windows it
// opens read them.
void load_parents() {
  REL.clear();
  REL.NUMMER = VKP.RELATIE.value();
  if (VKP.RELATIE.value() == 0 || Access::RELATIE->try_fetch(REL.NummerKey) != rt::data::Status::Ok) {
    REL.clear();
  }
  const auto shipping = static_cast<std::uint8_t>(VKP.VERZENDWIJZE.value());
  VZW.clear();
  VZW.NUMMER = shipping;
  if (Access::VERZENDWIJZE->try_fetch(VZW.NummerKey) != rt::data::Status::Ok) VZW.clear();
}

void tab_routine(ListState& s, ListHandle& h) {
  s.tab = h.tab();
  const rt::Record* row = h.selected_row();
  if (s.tab == slip_tab_general) {
    s.customer = 0;
    s.customer_name.clear();
    s.shipping = 0;
  } else if (s.tab == slip_tab_customer) {
    s.shipping = 0;
    if (row != nullptr) {
      s.customer = static_cast<std::int32_t>(row->field(VKP.RELATIE.number()).get_int());
      REL.clear();
      REL.NUMMER = s.customer;
      s.customer_name = Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok
                            ? std::string(rt::rtrim(REL.NAAM.str()))
                            : std::string();
    }
  } else {
    s.customer = 0;
    s.customer_name.clear();
    if (row != nullptr) s.shipping = static_cast<std::uint8_t>(row->field(VKP.VERZENDWIJZE.number()).get_int());
  }
  h.window().display();
}

bool choose_customer(ListState& s) {
  if (ovlogic::call_window([] { SelectRelatie("K"); }, rt::ui::Request::Select) != rt::ui::Response::Completed)
    return false;
  s.customer = static_cast<std::int32_t>(REL.NUMMER.value());
  s.customer_name = std::string(rt::rtrim(REL.NAAM.str()));
  return true;
}

void button_rule(ListHandle& h) {
  rt::ui::Window& w = h.window();
  const bool rows = !h.empty();
  w.enable(w.id_of("?Button:Pakbon"), rows && ovbase::has_procedure(copy_window));
  w.enable(w.id_of("?Button:Lijst"), rows && ovbase::has_procedure(report_window));
  w.enable(w.id_of("?Button:Referentie"),
           rows && ovbase::has_procedure(reference_window) && Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_reference) == 0);
  if (!ovbase::has_procedure(slip_window)) w.disable(w.id_of("?Raadplegen"));
}

void row_display(const ListState& s) {
  // The one-time debtor's slips are told apart by their delivery address's name.
  if (s.one_time_debtor != 0 && VKP.RELATIE.value() == s.one_time_debtor)
    REL.NAAM = rt::fit_string(std::string(rt::rtrim(REL.NAAM.str())) + " (" + std::string(rt::rtrim(AFL.NAAM.str())) + ")",
                              40);
}

std::vector<ListControl> tab_controls(const std::shared_ptr<ListState>& state, std::size_t tab) {
  ListState& s = *state;
  const auto refill = ListControl::After::Refill;
  switch (tab) {
    case slip_tab_customer:
      return {{.kind = ListControl::Kind::Display, .name = "?LOC:RelatieNaam", .text = "Klant:",
               .value = rt::ui::bind(s.customer_name), .picture = "@s40", .width = 160},
              {.kind = ListControl::Kind::Button, .name = "?Button:Klant", .tooltip = "Selecteer een klant",
               .icon = "Icons\\magnifier.ico", .same_row = true, .after = refill,
               .accepted = [state] { choose_customer(*state); }, .width = 20}};
    case slip_tab_shipping:
      return {{.kind = ListControl::Kind::DropList, .name = "?LOC:Verzendwijze", .text = "Verzendwijze:",
               .value = rt::ui::bind(s.shipping), .after = refill, .choice_text = &VZW.OMSCHRIJVING,
               .choice_value = &VZW.NUMMER, .width = 160}};
    default: return {};
  }
}

// The slip window only shows the slip: the list stays where it was.
rt::ui::Response form_call(rt::ui::Request request, ListHandle&) {
  if (request != rt::ui::Request::View || !ovbase::has_procedure(slip_window)) return rt::ui::Response::Cancelled;
  load_parents();
  ovlogic::set_request(rt::ui::Request::View);
  (void)ovbase::call_procedure(slip_window, {});
  return ovlogic::last_response();
}

// The date columns' header sorts over a million slips (a day's slips the newest first),
// keys that the dictionary declares with VERKOOPPAKBON so that a sorted page is read by keyset
// from an index instead of sorting every slip (the year filter is a range on the same date).
// The user held to his own territory reads the general tab's number order and leaves out the
// slips of other territories' customers, most of them: the number order once more, its index
// carrying the customer, so that the store passes those over in the index without reading each slip,
// and the customers' territory with their number, through which the store asks the
// territory's customers once a page and tests each slip's customer against them instead of
// reading the wide customer's record (a territory is a small part of the customers).
const std::vector<std::string> slip_list_sorts = [] {
  std::vector<std::string> keys = {
      rt::declared_sort<VERKOOPPAKBON>({"DATUM", "-NUMMER"}),
      rt::declared_sort<VERKOOPPAKBON>({"LEVERDATUM", "-NUMMER"}),
      rt::declared_sort<VERKOOPPAKBON>({"-NUMMER"}),
  };
  keys.push_back(rt::declared_sort<RELATIE>({"RAYON", "NUMMER"}));
  // The name's header sort: the customers in the order of their names, each one's slips the
  // newest first, which the customer's own key (optional, the customer alone) cannot give.
  keys.push_back(rt::declared_sort<VERKOOPPAKBON>({"RELATIE", "-NUMMER"}));
  keys.push_back(rt::declared_sort<RELATIE>({"NAAM"}));
  return keys;
}();

}  // namespace slip_list_detail

rt::ui::ListDecl slip_list() {
  using namespace slip_list_detail;
  auto state = std::make_shared<ListState>();
  ListState& s = *state;

  rt::ui::ListDecl b;
  (void)slip_list_sorts;
  b.procedure = "BrowseVerkoopPakbon";
  b.access = Access::VERKOOPPAKBON;
  b.relate = Relate::VERKOOPPAKBON;
  b.caption = "Pakbonnen";
  b.select_caption = b.caption;
  b.icon = "Icons\\package.ico";
  b.band = 16247003;
  b.rows_shown = 16;
  const std::string number = "@n_8b";
  b.columns = {
      {.header = "Nummer", .field = &VKP.NUMMER, .width = 40, .picture = number, .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Datum", .field = &VKP.DATUM, .width = 54, .picture = "@d6-", .sort_by = {&VKP.DATUM, &VKP.NUMMER},
       .sort_reversed = {&VKP.NUMMER}},
      {.header = "Leverdatum", .field = &VKP.LEVERDATUM, .width = 54, .picture = "@d6-b",
       .sort_by = {&VKP.LEVERDATUM, &VKP.NUMMER}, .sort_reversed = {&VKP.NUMMER}},
      {.header = "Klant", .field = &VKP.RELATIE, .width = 40, .picture = number, .align = Align::Right,
       .header_align = Align::Right, .sort_by = {&VKP.RELATIE, &VKP.NUMMER}, .sort_reversed = {&VKP.NUMMER}},
      {.header = "Naam", .field = &REL.NAAM, .width = 160, .picture = "@s40", .sort_by = {&REL.NAAM, &VKP.NUMMER},
       .sort_reversed = {&VKP.NUMMER}},
      {.header = "Referentie", .field = &VKP.REFERENTIE, .width = 160, .picture = "@s40", .sortable = true},
      {.header = "Opmerking", .field = &VKP.OPMERKING, .width = 160, .picture = "@s40", .sortable = true},
      {.header = "Verzendwijze", .field = &VZW.OMSCHRIJVING, .width = 120, .picture = "@s40", .sortable = true},
      {.header = "Pakket-/zendingnummer", .field = &VKP.PAKKETNUMMER, .width = 90, .picture = "@s20", .sortable = true},
      {.header = "Colli", .field = &VKP.COLLI, .width = 30, .picture = "@n_6b", .align = Align::Right,
       .header_align = Align::Right, .sort_by = {&VKP.COLLI, &VKP.NUMMER}, .sort_reversed = {&VKP.NUMMER}},
      {.header = "Gewicht", .field = &VKP.GEWICHT, .width = 50, .picture = "@n_9~ kg~b", .align = Align::Right,
       .header_align = Align::Right, .sort_by = {&VKP.GEWICHT, &VKP.NUMMER}, .sort_reversed = {&VKP.NUMMER}},
      {.header = "Volume", .field = &VKP.VOLUME, .width = 56, .picture = "@n10`3~ m3~b", .align = Align::Right,
       .header_align = Align::Right, .sort_by = {&VKP.VOLUME, &VKP.NUMMER}, .sort_reversed = {&VKP.NUMMER}},
  };
  b.joins = {{.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}},
             {.table = Access::VERZENDWIJZE, .key = &VZW.NummerKey, .fields = {"VERZENDWIJZE"}},
             {.table = Access::AFLEVERADRES, .key = &AFL.RelatieKey, .fields = {"RELATIE", "AFLEVERADRES"}}};

  b.orders = {
      {.tab = "Algemeen", .key = &VKP.NummerKey},
      {.tab = "Klant", .key = &VKP.RelatieKey},
      {.tab = "Verzendwijze", .key = &VKP.VerzendKey},
  };
  for (std::size_t i = 0; i < b.orders.size(); ++i) b.orders[i].controls = tab_controls(state, i);
  b.controls = {
      {.kind = ListControl::Kind::Check, .name = "?LOC:JaarFilter", .text = "Toon pakbonnen uit één jaar",
       .value = rt::ui::bind(s.year_filter), .after = ListControl::After::Refill,
       .accepted = [state] { year_rule(*state); }},
      {.kind = ListControl::Kind::Spin, .name = "?LOC:Jaar", .value = rt::ui::bind(s.year), .picture = "@n04b",
       .same_row = true, .after = ListControl::After::Refill, .enabled = [state] { return state->year_filter != 0; },
       .width = 30, .low = Ovlogic::GETBOEKJAARLAAG(), .high = Ovlogic::GETBOEKJAARHOOG()},
  };

  b.tips = {.view = "Geselecteerde pakbon raadplegen"};
  b.print = false;
  b.adds_and_removes = false;
  b.close_text = "Sluiten";
  b.actions = {
      {.name = "?Button:Pakbon", .text = "Pakbon", .icon = "Icons\\printer.ico", .tooltip = "Kopie pakbon afdrukken (F5)",
       .action = [] {
         load_parents();
         (void)ovbase::call_procedure(copy_window, {std::to_string(VKP.NUMMER.value())});
       },
       .menu_text = "Pakbon", .loads_row = true, .key = rt::ui::plain(rt::ui::KeyCode::F5)},
      {.name = "?Button:Lijst", .text = "Lijst", .icon = "Icons\\report.ico", .tooltip = "Lijst afdrukken (Shift+F5)",
       .action = [state] {
         (void)ovbase::call_procedure(report_window, {std::to_string(state->customer), std::to_string(state->shipping),
                                      std::to_string(state->own_orders_only)});
       },
       .menu_text = "Lijst", .key = rt::ui::shift(rt::ui::KeyCode::F5)},
      {.name = "?Button:Referentie", .text = "Referentie", .icon = "Icons\\page_white_edit.ico",
       .tooltip = "Referentie wijzigen",
       .action = [] {
         load_parents();
         ovlogic::set_request(rt::ui::Request::Change);
         (void)ovbase::call_procedure(reference_window, {});
       },
       .hidden = true, .show_key = rt::ui::ctrl(rt::ui::letter('R')), .loads_row = true},
  };

  // A slip is only looked at here: the change button stays away, its key finds the form refusing.
  b.before_show = [](rt::ui::Window& w) { w.hide(w.id_of("?Wijzigen")); };
  b.conditions = selection_of(state.get());
  b.first_tab = [state] { return set_up(*state); };
  b.on_tab = [state](ListHandle& h) { tab_routine(*state, h); };
  b.on_buttons = [](ListHandle& h) { button_rule(h); };
  b.on_row = [state] { row_display(*state); };
  b.form_call = [](rt::ui::Request request, ListHandle& h) { return form_call(request, h); };
  return b;
}

}  // namespace ovtrade::slips

void BrowseVerkoopPakbon() {
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  const rt::OpenGuard tables({Relate::AFLEVERADRES, Access::RELATIE, Access::VERZENDWIJZE, Access::REGEL});
  if (!tables) return;
  ovlogic::run_list(ovtrade::slips::slip_list(), Ovtrade::settings());
}
