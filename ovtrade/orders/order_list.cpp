/*
 * Builds and runs the window that lists the sales orders on eight tabs, with its filters, icons,
 * buttons and the way to the order form. One ListState is shared by the whole list: the opening
 * step fills it from the rights, the settings and a start text, the tab routine and the controls
 * change it, and the filter, the column bindings and the print and quick-order arguments read it.
 * The filter asks its values of that state through lambdas, so the state has to be right before
 * the rows are read. Each row read fills the same few computed cells, and the button rule then
 * looks at the tab, the rights and the selected row. The numbers of the tabs tie several tables
 * together: the status bounds, the widths, the controls and the tab declarations follow one order.
 */
#include "ovtrade/orders/order_list.h"
#include "ovlogic/procedure_names.h"
#include "ovtrade/orders/order_rights.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/trade/rayon.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/lookups.h"
#include "ovlogic/memo_systeem.h"
#include "ovlogic/party.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/orders/hand_over.h"
#include "ovtrade/orders/order_list_sorts.h"
#include "ovtrade/orders/pick_lists.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/orders/order_status.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/table.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovtrade::orders {

using rt::Filter;
using rt::ui::Align;
using rt::ui::ListControl;
using rt::ui::ListHandle;
using Op = rt::Filter::Op;

namespace {

// Inserting, changing, deleting and copying orders.
// LEGENDA's kind of the sales orders.
constexpr int legend_orders = 3;

// The row's icons, numbered from 1 in `icons`.
constexpr int icon_world = 1, icon_cart = 2, icon_cross = 3, icon_tick = 4, icon_first_flag = 5, icon_note = 11;
// The order here is the numbering: the constants above count from 1, so the six flags have to stay
// together at 5 to 10 and the note at 11. An icon put in between shifts the ones behind it, and
// the constants must move along.
const std::vector<std::string> icons = {
    "~Icons\\world.ico",       "~Icons\\cart.ico",        "~Icons\\cross.ico",     "~Icons\\tick.ico",
    "~Icons\\flag_purple.ico", "~Icons\\flag_blue.ico",   "~Icons\\flag_green.ico", "~Icons\\flag_yellow.ico",
    "~Icons\\flag_orange.ico", "~Icons\\flag_red.ico",    "~Icons\\note.ico"};

// The procedures of later parts, called by name; their buttons stay off while they are missing.
constexpr std::string_view copy_procedure = ovlogic::procedures::CopyVerkoopOrder;
constexpr std::string_view quick_procedure = ovlogic::procedures::BrowsePrijslijst;
constexpr std::string_view running_orders_procedure = ovlogic::procedures::PresetLopendeOrders;


// The columns' widths, on every tab but where the tab routine changes them. A date and the kind
// take the room their widest text needs in the front end's font ("16-12-2026", "Backorder").
constexpr int date_width = 54, kind_width = 46;
// One width for each entry of `columns` in order_list, in the same order. The fourth, the kind, is
// 0 and so hidden unless widths_of opens it. A column added there needs its width here, and the
// two column indexes below must still point at the status icon and the kind.
const std::vector<int> widths = {14, 14, 14, 0, 40, date_width, date_width, 40, 160, 82, 160, 160, 160, 160};
constexpr std::size_t column_status = 0, column_kind = 3;

// Works on a copy, so the shared widths stay as they are for the next tab. The history drops the
// status icon; the customer and region tabs mix quotes, orders and backorders, so there the kind
// gets its room.
std::vector<int> widths_of(std::size_t tab) {
  std::vector<int> w = widths;
  if (tab == tab_history) w[column_status] = 0;
  if (tab == tab_customer || tab == tab_region) w[column_kind] = kind_width;
  return w;
}

// What one open list keeps: the window's values and the computed cells of the row being filled.
struct ListState {
  // The caller's text as given; set_up reads it when the window opens, not when the list is
  // declared.
  std::string start;
  std::size_t tab = tab_orders;
  // The status range of the current tab. An upper bound of 0 means one status, the lower bound
  // alone, and not a range that ends at 0.
  std::uint8_t status_from = status_order, status_to = 0;
  // 0 while no customer is chosen; the customer tab then takes the one of the selected row.
  std::int32_t customer = 0;
  std::string customer_name;
  std::string region, region_name;
  // Check boxes, 0 or 1, each read by the filter on one tab: `closed` on the quotes, `earlier` on
  // the delivery dates, `history` on the customer, `history2` on the region. `year_filter` is the
  // exception: the filter looks at `year` instead.
  std::uint8_t closed = 0, year_filter = 0, earlier = 0, history = 0, history2 = 0;
  // 0 stands for no year, which leaves the history unbounded.
  std::int16_t year = 0;
  rt::DateNum date = 0;
  // `relation_mode` is the list opened for one customer, with the other tabs hidden; `b2b` shows
  // the web tab even when neither sync switch is on; `own_orders` holds the user to his own
  // region.
  bool no_rights = false, relation_mode = false, b2b = false, own_orders = false;
  // 0 when none is set, and row_display then leaves the names alone.
  std::int32_t one_time_debtor = 0;
  Filter selection;
  // The row's cells.
  int status_icon = 0, flag_icon = 0, note_icon = 0;
  // `blank` stays empty: the icon columns need a value to bind to, and theirs is this one.
  std::string status_tip, flag_tip, note_tip, kind, blank;
};

// Leans on the order of the tabs: those up to the delivery dates select by status, the customer
// and region tabs behind them do not. A new status tab belongs before tab_delivery, with its own
// row in the bounds of tab_routine.
bool status_tab(std::size_t tab) { return tab <= tab_delivery; }

// The status bounds, and the two tabs of customer and region on their own key.
// The filter reads the state it belongs to: held by pointer, so that the state does not hold
// itself.
Filter selection_of(ListState* s) {
  // `single` and `span` exclude each other, so a status tab gets either one equality or a lower
  // and an upper bound. Backorders, with an upper bound of 0, ask for status_backorder exactly;
  // the web tab asks for status_web up to status_portal. On the customer and region tabs both are
  // false, whatever bounds the last status tab left behind.
  const auto single = [s] { return status_tab(s->tab) && s->status_to == 0; };
  const auto span = [s] { return status_tab(s->tab) && s->status_to != 0; };
  const auto from = [s] { return Filter::Value(std::int64_t{s->status_from}); };
  const auto to = [s] { return Filter::Value(std::int64_t{s->status_to}); };
  // Makes the condition for one tab. The tab number is copied into the inner lambda, as the
  // argument itself is gone by the time the filter asks.
  const auto on = [s](std::size_t tab) { return [s, tab] { return s->tab == tab; }; };
  // Reads the year when the filter asks for it, so a new year in the box needs no new filter. With
  // 2023 the two conditions run from 1 January to 31 December 2023, both days included.
  const auto year_day = [s](int month, int day) {
    return [s, month, day] { return Filter::Value(std::int64_t{rt::make_date(s->year, month, day)}); };
  };
  const auto date = [s] { return Filter::Value(std::int64_t{s->date}); };
  return Filter::all({
      Filter::where(VKO.STATUS, Op::Eq, from).only_if(single),
      Filter::where(VKO.STATUS, Op::Ge, from).only_if(span),
      Filter::where(VKO.STATUS, Op::Le, to).only_if(span),
      Filter::where(VKO.SLUITEN, Op::Eq, 0).only_if([s] { return s->tab == tab_quotes && s->closed == 0; }),
      // One year of the history, as a range of days that the key on the date serves.
      Filter::where(VKO.DATUM, Op::Ge, year_day(1, 1)).only_if([s] { return s->tab == tab_history && s->year != 0; }),
      Filter::where(VKO.DATUM, Op::Le, year_day(12, 31)).only_if([s] { return s->tab == tab_history && s->year != 0; }),
      // Every earlier delivery date leaves out the orders without one.
      Filter::where(VKO.LEVERDATUM, Op::Ge, 1).only_if([s] { return s->tab == tab_delivery && s->earlier != 0; }),
      Filter::where(VKO.LEVERDATUM, Op::Le, date).only_if([s] { return s->tab == tab_delivery && s->earlier != 0; }),
      Filter::where(VKO.LEVERDATUM, Op::Eq, date).only_if([s] { return s->tab == tab_delivery && s->earlier == 0; }),
      Filter::where(VKO.RELATIE, Op::Eq, [s] { return Filter::Value(std::int64_t{s->customer}); }).only_if(on(tab_customer)),
      Filter::where(VKO.STATUS, Op::Lt, status_done).only_if([s] { return s->tab == tab_customer && s->history == 0; }),
      Filter::where(VKO.SLUITEN, Op::Eq, 0).only_if([s] { return s->tab == tab_customer && s->history == 0; }),
      Filter::where(VKO.RAYON, Op::Eq, [s] { return Filter::Value(s->region); }, true).only_if(on(tab_region)),
      Filter::where(VKO.SLUITEN, Op::Eq, 0).only_if([s] { return s->tab == tab_region && s->history2 == 0; }),
      Filter::where(VKO.STATUS, Op::Lt, status_done).only_if([s] { return s->tab == tab_region && s->history2 == 0; }),
      // A user held to his own orders sees those of his own region on every tab.
      Filter::where(VKO.RAYON, Op::Eq, [] { return Filter::Value(ovlogic::own_region()); }, true).only_if([s] {
        // Joined to the tab's own conditions and not put in their place: on the region tab both
        // region conditions hold, which is why set_up gives such a user his own region there as
        // well.
        return s->own_orders;
      }),
  });
}

// Goes through the shared REL buffer and leaves it on this relation, or without a found one, so a
// caller must not count on what REL held before. An unknown number gives an empty name.
std::string relation_name(std::int32_t number) {
  REL.clear();
  REL.NUMMER = number;
  return Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok ? std::string(rt::rtrim(REL.NAAM.str()))
                                                                          : std::string();
}

// The same lookup through the RAY buffer, which it overwrites; an unknown code gives an empty
// name.
std::string region_name(const std::string& code) {
  RAY.clear();
  RAY.CODE = code;
  return Access::RAYON->try_fetch(RAY.CodeKey) == rt::data::Status::Ok ? std::string(rt::rtrim(RAY.NAAM.str()))
                                                                      : std::string();
}

// The year box follows its check box: last calendar year when it had none, none when unticked.
void year_rule(ListState& s) {
  // Runs at opening and each time the box is ticked or unticked. Ticked in 2025 with year 0 it
  // fills in 2024; a year already chosen is kept. Unticking sets 0, and as the filter tests the
  // year, that alone lifts the two date conditions.
  if (s.year_filter == 0) s.year = 0;
  else if (s.year == 0) s.year = static_cast<std::int16_t>(rt::year_of(rt::today()) - 1);
}

// Set-up that reads the tables, when the window opens: the rights, settings, the region and the
// start mode. Answers the tab to open on.
std::size_t set_up(ListState& s) {
  // The answer counts the other way round: anything but 0 means the user lacks the right.
  s.no_rights = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_orders) != 0;
  const std::int16_t admin = GLO::ADMIN.load();
  s.one_time_debtor = static_cast<std::int32_t>(ovlogic::passing_relation(admin));
  // Has to be known before year_rule below, which derives the year from it.
  s.year_filter = ovlogic::setting_integer(Ovlogic::GETBASISVAR(admin, "PresetBrowseJaarFilter"), 0, 1) != 0 ? 1 : 0;
  s.date = GLO::BOEKINGSDATUM.load();
  s.own_orders = GLO::ALLEENEIGENORDERSFACTUREN.load() != 0;
  // A user held to his region starts with that one and cannot choose another, as the controls of
  // the region tab are disabled for him. For others it is a first choice, and an empty one is
  // filled from the selected row when the tab opens.
  s.region = s.own_orders ? ovlogic::own_region() : Ovlogic::GETRAYONVERKOPER();
  if (s.own_orders) s.region_name = region_name(ovlogic::own_region());
  year_rule(s);

  // The fixed start texts are tried before the text is read as a debtor, so "O", "B2B" and "D"
  // have their own meaning here whatever debtor_named would make of them.
  if (s.start == "O") return tab_quotes;
  if (s.start == "B2B") {
    s.b2b = true;
    return tab_web;
  }
  if (s.start == "D") {
    // Replaces the booking date set above. With the earlier dates ticked the tab opens on the
    // orders whose delivery date is yesterday or before, those without a date left out.
    s.date = rt::today() - 1;
    s.earlier = 1;
    return tab_delivery;
  }
  // A debtor's number: his orders alone; any other text starts as an empty one.
  if (const auto debtor = ovlogic::debtor_named(s.start)) {
    s.customer = debtor->first;
    s.customer_name = debtor->second;
    // Hides the other tabs, so the status tabs, which set the customer back to 0, are not reached
    // from here.
    s.relation_mode = true;
    return tab_customer;
  }
  return tab_orders;
}

// Where this is false the tab routine and the button rule leave the insert, change and delete
// buttons as they stand, instead of switching on what the rights or the view mode had switched
// off.
bool may_change(const ListState& s, const ListHandle& h) {
  return !s.no_rights && h.request() != rt::ui::Request::View;
}

// The tab routine: the tab's status bounds, widths and buttons.
void tab_routine(ListState& s, ListHandle& h) {
  // First of all, since the filter, the button rule and the form call all go by the tab kept here.
  s.tab = h.tab();
  rt::ui::Window& w = h.window();
  struct Bounds {
    std::uint8_t from, to;
    bool print, insert;
  };
  // Indexed by the tab number, so the rows follow the tabs from the quotes to the delivery dates.
  // The delivery tab spans status_order to status_backorder; the history offers neither printing
  // nor inserting.
  static constexpr Bounds bounds[] = {{status_quote, 0, true, true},         {status_web, status_portal, false, true},
                                      {status_order, 0, true, true},         {status_backorder, 0, true, false},
                                      {status_done, 0, false, false},        {status_order, status_backorder, true, true}};
  // May be null, as on an empty list; both uses below test for it.
  const rt::Record* row = h.selected_row();
  if (status_tab(s.tab)) {
    const Bounds& b = bounds[s.tab];
    s.status_from = b.from;
    s.status_to = b.to;
    // Forgotten on purpose of the next visit: going from a status tab to the customer tab then
    // takes the customer of the row selected at that moment. With an order of customer 1200
    // selected, the customer tab opens on 1200.
    s.customer = 0;
    w.hide(w.id_of("?Button:Afdrukken"), !b.print);
    if (may_change(s, h)) w.enable(w.id_of("?Toevoegen"), b.insert);
  } else if (s.tab == tab_customer) {
    // The lower bound is left as the last status tab set it, so code that looks at status_from
    // must ask for the tab too, as button_rule does.
    s.status_to = 0;
    // A customer already known, from the start text or the lookup button, goes before that of the
    // row. Without either the number stays 0 and the filter asks for customer 0.
    if (s.customer == 0 && row != nullptr) {
      s.customer = static_cast<std::int32_t>(row->field(VKO.RELATIE.number()).get_int());
      s.customer_name = relation_name(s.customer);
    }
    w.unhide(w.id_of("?Button:Afdrukken"));
    if (may_change(s, h)) w.enable(w.id_of("?Toevoegen"));
  } else {
    // Unlike the customer, the region is not reset by the status tabs: once chosen or taken from a
    // row it stays for the next visit.
    if (s.region.empty() && row != nullptr) {
      s.region = std::string(rt::rtrim(row->field(VKO.RAYON.number()).get_text()));
      s.region_name = region_name(s.region);
    }
    if (may_change(s, h)) w.enable(w.id_of("?Toevoegen"));
  }
  w.display();
}

// The button rule, after every reading and every change of the selected row.
void button_rule(const ListState& s, ListHandle& h) {
  rt::ui::Window& w = h.window();
  const rt::ui::ControlId insert = w.id_of("?Toevoegen"), view = w.id_of("?Raadplegen");
  const bool rows = !h.empty();
  // Copying follows the view button as the window has it now, and needs the right to orders as
  // well, for a copy is a new order.
  w.enable(w.id_of("?Copy"), rows && w.usable(view) && !s.no_rights && present(copy_procedure));
  w.enable(w.id_of("?Button:Memo"), rows);
  w.enable(w.id_of("?Button:Afdrukken"), rows && present(running_orders_procedure));
  // Only on its own tab: its key would otherwise print the selection of any tab.
  w.enable(w.id_of("?Button:Paklijsten"), rows && s.tab == tab_delivery);
  // An empty list is left out here, as there is no row to judge.
  if (may_change(s, h) && rows) {
    const rt::Record* row = h.selected_row();
    // A processed order can be viewed but not changed or deleted. This is judged per row, because
    // the customer and region tabs can show processed orders between open ones.
    const bool done = row != nullptr && row->field(VKO.STATUS.number()).get_int() == status_done;
    w.enable(w.id_of("?Wijzigen"), !done);
    w.enable(w.id_of("?Verwijderen"), !done);
    // The tab is tested beside the bound, because status_from may still be status_web on the
    // customer or region tab when the web tab was the last status tab.
    if (s.status_from == status_web && status_tab(s.tab)) w.disable(insert);
  }
  // Comes last: the quick order makes a new order, so it follows the insert button, which the
  // lines above may just have disabled.
  w.enable(w.id_of("?Snel"), w.usable(insert) && present(quick_procedure));
}

// Runs for each row on the joined buffers and writes cells that the rows share. Every cell must
// therefore be set on both outcomes, or a row would show the icon or tip of the one before it.
void row_display(ListState& s) {
  const std::int64_t status = VKO.STATUS.value();
  // The one-time debtor's orders are told apart by their delivery address.
  if (s.one_time_debtor != 0 && VKO.RELATIE.value() == s.one_time_debtor)
    REL.NAAM = std::string(rt::rtrim(REL.NAAM.str())) + " (" + std::string(rt::rtrim(AFL.NAAM.str())) + ")";
  const bool closed = VKO.SLUITEN.value() != 0, blocked = VKO.BLOKKADE.value() != 0;
  // The tip and the icon rank their cases differently. The tip looks at closed and blocked first,
  // the icon at the two web statuses first, so a closed order of status_web shows the world with
  // the tip "Gesloten".
  s.status_tip = closed ? "Gesloten" : blocked ? "Geblokkeerd" : status == status_done ? "Verwerkt" : "";
  s.status_icon = status == status_web      ? icon_world
                  : status == status_portal ? icon_cart
                  : closed || blocked       ? icon_cross
                  : status == status_done   ? icon_tick
                                            : 0;
  const std::int64_t marker = VKO.MARKER.value();
  const bool flagged = marker >= 1 && marker <= 6;
  // Markers 1 to 6 fall on icons 5 to 10: marker 3 gives 5 + 3 - 1 = 7, the green flag. Any other
  // marker shows no flag, and the range also bounds the index into the legend below.
  s.flag_icon = flagged ? icon_first_flag + static_cast<int>(marker) - 1 : 0;
  if (flagged) {
    const std::string legend = GLO::LEGENDA[legend_orders][static_cast<int>(marker)].get();
    s.flag_tip = std::string(rt::rtrim(legend));
  } else {
    s.flag_tip.clear();
  }
  // Joined: cleared where the order has none.
  const bool note = !rt::rtrim(MMS.CODE.str()).empty();
  s.note_icon = note ? icon_note : 0;
  s.note_tip = note ? rt::fit_string(MMS.MEMO.str(), 40) : "";
  // Web, portal and processed orders all read "Order"; the status icon tells them apart.
  s.kind = status == status_quote ? "Offerte" : status == status_backorder ? "Backorder" : "Order";
}

// Binds to the caller's cells by reference, so both must be members of the state and not locals.
rt::ui::ColumnDecl icon_column(ListState& s, int& icon, std::string& tip) {
  return {.value = rt::ui::bind(s.blank), .width = 14, .resizable = false, .icon = rt::ui::bind(icon),
          .tooltip = rt::ui::bind(tip)};
}

// The arguments go by position, as text. The region goes along on its own tab or for a user held
// to it; elsewhere it is left empty, since the state may still hold a region that the rows shown
// are not limited to.
std::vector<std::string> running_orders_arguments(const ListState& s) {
  const std::string region = s.tab == tab_region || s.own_orders ? s.region : std::string();
  return {std::to_string(s.status_from), std::to_string(s.status_to), std::to_string(s.customer), region,
          std::to_string(s.date), std::to_string(s.earlier)};
}

// On the customer tab the new order is for that customer; the last argument separates a quote from
// the other documents.
std::vector<std::string> quick_order_arguments(const ListState& s) {
  return {"", s.tab == tab_customer ? std::to_string(s.customer) : "D", s.tab == tab_quotes ? "O" : "V"};
}

// The price list's quick order: the list moves to the order it made.
void quick_order(const ListState& s, ListHandle& h) {
  // Looked up again at the press, as the procedure may be absent; then nothing happens.
  const ovbase::NamedProcedure price_list = ovbase::find_procedure(quick_procedure);
  if (!price_list) return;
  const rt::ui::Result made = price_list(quick_order_arguments(s));
  // No result or number 0 means that no order was made, and the list stays on its row.
  if (!made || made.as_long() == 0) return;
  VKO.clear();
  VKO.NUMMER = made.as_long();
  // The list moves to what is in the VKO buffer, so it does so only after the order was really
  // read.
  if (Access::VERKOOPORDER->try_fetch(VKO.NummerKey) == rt::data::Status::Ok) h.show_buffer_row();
}

// The bindings point into the state, while the lambdas hold it by shared pointer.
std::vector<ListControl> tab_controls(const std::shared_ptr<ListState>& state, std::size_t tab) {
  ListState& s = *state;
  const auto refill = ListControl::After::Refill;
  switch (tab) {
    case tab_quotes:
      return {{.kind = ListControl::Kind::Check, .name = "?LOC:Sluiten", .text = "Toon gesloten offertes",
               .value = rt::ui::bind(s.closed), .after = refill}};
    case tab_history:
      return {{.kind = ListControl::Kind::Check, .name = "?LOC:FilterJaar",
               .value = rt::ui::bind(s.year_filter), .tooltip = "Toon orderhistorie van één jaar", .after = refill,
               .accepted = [state] { year_rule(*state); }},
              {.kind = ListControl::Kind::Spin, .name = "?LOC:Jaar", .value = rt::ui::bind(s.year), .picture = "@n04b",
               .same_row = true, .after = refill, .enabled = [state] { return state->year_filter != 0; }, .width = 30,
               .low = Ovlogic::GETBOEKJAARLAAG(), .high = Ovlogic::GETBOEKJAARHOOG()}};
    case tab_delivery:
      return {{.kind = ListControl::Kind::Entry, .name = "?LOC:Datum", .text = "Leverdatum:", .value = rt::ui::bind(s.date),
               .picture = "@d6-b", .after = refill, .width = 50, .calendar = std::string(CON::SELECTDATE)},
              {.kind = ListControl::Kind::Check, .name = "?LOC:DatumVorige", .text = "Toon vorige data",
               .value = rt::ui::bind(s.earlier), .same_row = true, .after = refill},
              {.kind = ListControl::Kind::Button, .name = "?Button:Paklijsten", .text = "Paklijsten",
               .tooltip = "Alle paklijsten uit bladerscherm afdrukken (Shift+F5)", .icon = "Icons\\printer.ico",
               .same_row = true, .after = ListControl::After::Redraw,
               .with_list = [](ListHandle& h) { print_pick_lists(h); },
               .key = rt::ui::shift(rt::ui::KeyCode::F5)}};
    case tab_customer:
      return {{.kind = ListControl::Kind::Display, .name = "?LOC:RelatieNaam", .text = "Klant:",
               .value = rt::ui::bind(s.customer_name), .picture = "@s40", .width = 160},
              {.kind = ListControl::Kind::Button, .name = "?Button:Klant", .tooltip = "Selecteer een klant (F7)",
               .icon = "Icons\\magnifier.ico", .same_row = true, .after = refill,
               .accepted =
                   [state] {
                     // The lookup leaves its choice in the REL buffer. Anything but a completed
                     // selection returns first, so the buffer is not read and the customer shown
                     // stays.
                     if (ovlogic::call_window([] { SelectRelatie("K"); }, rt::ui::Request::Select) !=
                         rt::ui::Response::Completed)
                       return;
                     state->customer = REL.NUMMER.value();
                     state->customer_name = std::string(rt::rtrim(REL.NAAM.str()));
                   },
               .width = 20, .key = rt::ui::plain(rt::ui::KeyCode::F7)},
              {.kind = ListControl::Kind::Check, .name = "?LOC:Historie", .text = "Historie tonen",
               .value = rt::ui::bind(s.history), .same_row = true, .after = refill}};
    case tab_region:
      return {{.kind = ListControl::Kind::Display, .name = "?LOC:RayonNaam", .text = "Rayon:",
               .value = rt::ui::bind(s.region_name), .picture = "@s40",
               .enabled = [state] { return !state->own_orders; }, .width = 160},
              {.kind = ListControl::Kind::Button, .name = "?Button:Rayon", .tooltip = "Selecteer een rayon of verkoper",
               .icon = "Icons\\magnifier.ico", .same_row = true, .after = refill,
               .accepted =
                   [state] {
                     // As with the customer: the choice is read from the RAY buffer, and a lookup
                     // broken off keeps the region.
                     if (ovlogic::call_window([] { BrowseRayon(); }, rt::ui::Request::Select) !=
                         rt::ui::Response::Completed)
                       return;
                     state->region = std::string(rt::rtrim(RAY.CODE.str()));
                     state->region_name = std::string(rt::rtrim(RAY.NAAM.str()));
                   },
               .enabled = [state] { return !state->own_orders; }, .width = 20},
              {.kind = ListControl::Kind::Check, .name = "?LOC:Historie2", .text = "Historie tonen",
               .value = rt::ui::bind(s.history2), .same_row = true, .after = refill}};
    default: return {};
  }
}

}  // namespace

rt::ui::ListDecl order_list(std::string_view start) {
  // The header sorts page from their keys.
  (void)order_list_sorts();
  // Shared by the callbacks below, which keep it alive. The column bindings and the filter merely
  // point into it, so at least one callback has to go on holding it as long as the list runs.
  auto state = std::make_shared<ListState>();
  state->start = std::string(start);
  ListState& s = *state;

  rt::ui::ListDecl b;
  b.procedure = "BrowseVerkoopOrder";
  b.access = Access::VERKOOPORDER;
  b.relate = Relate::VERKOOPORDER;
  b.caption = "Verkooporders";
  b.icon = "Icons\\door_out.ico";
  b.select_caption = "Verkooporders";
  b.select_icon = "Icons\\door_out.ico";
  b.icons = icons;
  b.band = 16247003;
  b.rows_shown = 16;
  const std::string number = "@n_8b";
  // The order matches `widths`, which each tab lays over the widths given here. Where the order
  // number is the second sort field and is reversed, equal names or flags show the highest number
  // first.
  b.columns = {
      icon_column(s, s.status_icon, s.status_tip),
      {.value = rt::ui::bind(s.blank), .width = 14, .resizable = false, .sort_by = {&VKO.MARKER, &VKO.NUMMER},
       .icon = rt::ui::bind(s.flag_icon), .tooltip = rt::ui::bind(s.flag_tip), .sort_reversed = {&VKO.NUMMER}},
      icon_column(s, s.note_icon, s.note_tip),
      {.header = "Soort", .value = rt::ui::bind(s.kind), .width = 0, .picture = "@s9", .sort_by = {&VKO.STATUS}},
      {.header = "Nummer", .field = &VKO.NUMMER, .width = 40, .picture = number, .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Datum", .field = &VKO.DATUM, .width = date_width, .picture = "@d6-b", .sort_by = {&VKO.DATUM, &VKO.RELATIE}},
      {.header = "Leverdatum", .field = &VKO.LEVERDATUM, .width = date_width, .picture = "@d6-b",
       .sort_by = {&VKO.LEVERDATUM, &VKO.RELATIE}},
      {.header = "Klant", .field = &VKO.RELATIE, .width = 40, .picture = number, .align = Align::Right,
       .header_align = Align::Right, .sort_by = {&VKO.RELATIE, &VKO.NUMMER}},
      {.header = "Naam", .field = &REL.NAAM, .width = 160, .picture = "@s40", .sort_by = {&REL.NAAM, &VKO.NUMMER},
       .sort_reversed = {&VKO.NUMMER}},
      {.header = "Zoeknaam", .field = &REL.ZOEKNAAM, .width = 82, .picture = "@s20",
       .sort_by = {&REL.ZOEKNAAM, &VKO.NUMMER}, .sort_reversed = {&VKO.NUMMER}},
      {.header = "Referentie", .field = &VKO.REFERENTIE, .width = 160, .picture = "@s40", .sortable = true},
      {.header = "Opmerking", .field = &VKO.OPMERKING, .width = 160, .picture = "@s40", .sortable = true},
      {.header = "Rayon / verkoper", .field = &RAY.NAAM, .width = 160, .picture = "@s40",
       .sort_by = {&RAY.NAAM, &VKO.NUMMER}, .sort_reversed = {&VKO.NUMMER}},
      {.header = "Verzendwijze", .field = &VZW.OMSCHRIJVING, .width = 160, .picture = "@s40"},
  };
  // row_display depends on the last two: the delivery address for the one-time debtor's name, the
  // note for its icon and tip. The note is found by the fixed code "VKO" together with the order
  // number.
  b.joins = {{.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}},
             {.table = Access::RAYON, .key = &RAY.CodeKey, .fields = {"RAYON"}},
             {.table = Access::VERZENDWIJZE, .key = &VZW.NummerKey, .fields = {"VERZENDWIJZE"}},
             {.table = Access::AFLEVERADRES, .key = &AFL.RelatieKey, .fields = {"RELATIE", "AFLEVERADRES"}},
             // The order's note comes with its page, not with a read of its own for each row.
             {.table = Access::MEMOSYSTEEM, .key = &MMS.CodeKey, .fields = {"NUMMER"}, .values = {std::string("VKO")}}};

  const auto not_in_relation_mode = [state] { return !state->relation_mode; };
  // The position is the tab number, used as an index by the loop below and by before_show, so a
  // tab cannot be moved without its constant.
  b.orders = {
      {.tab = "Offertes", .key = &VKO.StatusKey},
      {.tab = "Weborders", .key = &VKO.StatusKey, .tooltip = "Te fiatteren weborders",
       .shown =
           [state] {
             return !state->relation_mode &&
                    (state->b2b || GLO::WEBSYNCINDIRECT.load() != 0 || B2B::DIRECTSYNC.load() != 0);
           }},
      {.tab = "Orders", .key = &VKO.StatusKey},
      {.tab = "Backorders", .key = &VKO.StatusKey},
      {.tab = "Historie", .key = &VKO.StatusKey},
      {.tab = "Leverdatum", .key = &VKO.StatusKey},
      {.tab = "Klant", .key = &VKO.RelatieKey},
      // Its open orders come through the partial key of the region's open orders
      // (region_open_orders), whose condition the tab's filter holds; with "Historie tonen"
      // every order of the region, through this key's own index.
      {.tab = "Rayon/verkoper", .key = &VKO.RayonKey},
  };
  // The web tab keeps the condition declared with it and the customer tab gets none; the rest are
  // hidden in relation mode, which leaves just the customer tab there.
  for (std::size_t i = 0; i < b.orders.size(); ++i) {
    b.orders[i].widths = widths_of(i);
    b.orders[i].controls = tab_controls(state, i);
    if (i != tab_web && i != tab_customer) b.orders[i].shown = not_in_relation_mode;
  }

  b.tips = {.insert = "Nieuwe order aanmaken",
            .change = "Geselecteerde order wijzigen",
            .remove = "Geselecteerde order verwijderen",
            .view = "Geselecteerde order raadplegen"};
  b.print = false;
  b.close_text = "Sluiten";
  for (rt::ui::ListButton button : {rt::ui::ListButton::Insert, rt::ui::ListButton::Change, rt::ui::ListButton::Delete})
    b.button_rights.push_back({.button = button, .right = right_orders, .shown_disabled = true});

  // The names are the ones button_rule looks up. The actions that take the order number from the
  // VKO buffer ask for the row to be loaded first; the quick order makes an order of its own and
  // does not.
  b.actions = {
      {.name = "?Copy", .text = "Kopiëren", .icon = "Icons\\page_white_copy.ico",
       .tooltip = "Geselecteerde order kopiëren",
       .action = [] { (void)ovbase::call_procedure(copy_procedure, {std::to_string(VKO.NUMMER.value())}); }, .menu_text = "Kopiëren",
       .loads_row = true},
      {.name = "?Snel", .text = "Snel", .icon = "Icons\\lightning.ico",
       .tooltip = "Selecteer artikelen uit prijslijst voor nieuwe order",
       .with_list = [state](ListHandle& h) { quick_order(*state, h); }, .menu_text = "Snel"},
      {.name = "?Button:Memo", .text = "Notitie", .icon = "Icons\\note.ico", .tooltip = "Notitie bewerken",
       .action = [] { Ovlogic::UPDATEMEMOSYSTEEM("VKO", VKO.NUMMER.value()); }, .menu_text = "Notitie",
       .loads_row = true},
      {.name = "?Button:Afdrukken", .text = "Afdrukken", .icon = "Icons\\print.ico", .tooltip = "Lijst afdrukken (F5)",
       .action = [state] { (void)ovbase::call_procedure(running_orders_procedure, running_orders_arguments(*state)); },
       .menu_text = "Afdrukken", .loads_row = true, .key = rt::ui::plain(rt::ui::KeyCode::F5)},
  };

  state->selection = selection_of(state.get());
  b.conditions = state->selection;
  b.first_tab = [state] { return set_up(*state); };
  b.on_tab = [state](ListHandle& h) { tab_routine(*state, h); };
  b.on_buttons = [state](ListHandle& h) { button_rule(*state, h); };
  b.on_row = [state] { row_display(*state); };
  b.before_show = [state](rt::ui::Window& w) {
    // Shown by the sync switches, the web tab speaks of both shops.
    if (GLO::WEBSYNCINDIRECT.load() != 0 || B2B::DIRECTSYNC.load() != 0) {
      // The tab's position among the children is taken as its number, which needs the hidden tabs
      // to be counted too.
      const std::vector<rt::ui::ControlId> tabs = w.children(w.id_of("?CurrentTab"));
      w.set_text(tabs[tab_web], "Web-/online orders");
    }
  };
  b.form_call = [state](rt::ui::Request request, ListHandle& h) {
    // A new document belongs to the tab it is added on: a quote on "Offertes", an order on
    // "Orders", the customer's or the region's on theirs.
    if (request == rt::ui::Request::Insert) {
      // Nothing of the order the list read last.
      VKO.clear();
      const ListState& s = *state;
      // The lower bound is the status of the new document: on the delivery tab, which spans two
      // statuses, that is status_order. The customer and region tabs leave the status as the
      // cleared buffer has it.
      if (status_tab(s.tab)) VKO.STATUS = s.status_from;
      if (s.tab == tab_customer) VKO.RELATIE = s.customer;
      if (s.tab == tab_region) VKO.RAYON = s.region;
    }
    // The step afterwards brings the list to the orders, with the bound set before the rows are
    // read again. It holds the list handle by reference, so it may run only while this list is
    // open.
    return hand_over(request, [state, &h] {
      state->status_from = status_order;
      // The customer's own list keeps its one tab.
      if (state->relation_mode) h.refill();
      else h.choose_tab(tab_orders);
    });
  };
  return b;
}

}  // namespace ovtrade::orders

void BrowseVerkoopOrder(std::string_view start) {
  // The row's delivery address, note, region and shipping method are read with each order.
  const rt::OpenGuard tables({Relate::AFLEVERADRES, Access::MEMOSYSTEEM, Access::RELATIE, Access::RAYON,
                              Access::VERZENDWIJZE, Access::REGEL});
  // When the tables do not open, no window appears. The guard lives until the list has closed, so
  // the joined tables stay open for the rows.
  if (!tables) return;
  ovlogic::run_list(ovtrade::orders::order_list(start), Ovtrade::settings());
}
