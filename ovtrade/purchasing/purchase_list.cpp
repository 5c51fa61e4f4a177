/*
 * Builds and runs the list of purchase documents, spread over six tabs by status, delivery date or
 * supplier. purchase_list makes one ListState, and the columns, tab controls, filter and callbacks
 * all work on that object. set_up picks the opening tab and tab_routine copies the tab at hand
 * into the state, from which the filter takes its values. row_display turns the IKO, REL and MMS
 * buffers of a row into the computed cells, and button_rule adjusts the buttons to the selected
 * row. The record buffers are shared by the whole thread, so a fetch here replaces what they held.
 */
#include "ovtrade/purchasing/purchase_list.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/memo_systeem.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/purchasing/purchase_form.h"
#include "ovtrade/purchasing/purchase_order.h"
#include "ovtrade/purchasing/purchase_rights.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/table.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovtrade::purchasing {

namespace {

using rt::Filter;
using rt::ui::Align;
using rt::ui::ListControl;
using rt::ui::ListHandle;
using Op = rt::Filter::Op;

// LEGENDA's kind of the purchase documents.
constexpr int legend_purchase = 4;

// Positions in `icons`, counted from 1; 0 in an icon cell means no icon. flag_icons holds such
// positions too, so inserting or moving a file name means renumbering both: marker 4 gives
// flag_icons[4] = 7, the seventh name, the yellow flag.
constexpr int icon_cross = 1, icon_note = 8, icon_tick = 9;
const std::vector<std::string> icons = {
    "~Icons\\cross.ico",       "~Icons\\flag_blue.ico", "~Icons\\flag_green.ico", "~Icons\\flag_orange.ico",
    "~Icons\\flag_purple.ico", "~Icons\\flag_red.ico",  "~Icons\\flag_yellow.ico", "~Icons\\note.ico",
    "~Icons\\tick.ico"};
// The icon of each flag's colour, 1 to 6: purple, blue, green, yellow, orange, red.
constexpr int flag_icons[] = {0, 5, 2, 3, 7, 4, 6};

// These three procedures are reached by name at run time and may be absent; button_rule disables
// the button of one that has_procedure does not find.
constexpr std::string_view copy_procedure = ovlogic::procedures::CopyInkoopOrder;
constexpr std::string_view quick_procedure = ovlogic::procedures::BrowsePrijslijstInkoop;
constexpr std::string_view running_procedure = ovlogic::procedures::PresetLopendeInkoopOrders;

// The header sorts of the columns that no key of the record holds, as the dictionary declares
// them with the table.
const std::vector<std::string> declared_sorts = [] {
  // A minus before a field name sorts that field descending, as sort_reversed does in the column
  // declarations.
  std::vector<std::string> k;
  for (const std::vector<std::string>& fields : std::vector<std::vector<std::string>>{
           {"MARKER", "RELATIE", "-ID"}, {"DATUM", "RELATIE", "ID"}, {"LEVERDATUM", "RELATIE", "ID"},
           {"RELATIE", "ID"}, {"STATUS", "DATUM", "RELATIE"}, {"STATUS", "LEVERDATUM", "RELATIE"},
           {"STATUS", "RELATIE", "ID"}, {"STATUS", "MARKER", "RELATIE"}, {"STATUS", "NUMMER"}})
    k.push_back(rt::declared_sort<INKOOPORDER>(fields));
  // The columns "Naam" and "Zoeknaam" show fields of the joined relation, so their sorts are
  // declared on RELATIE and not on the document table.
  k.push_back(rt::declared_sort<RELATIE>({"NAAM"}));
  k.push_back(rt::declared_sort<RELATIE>({"ZOEKNAAM"}));
  // The orders due on one day in the delivery-date tab's own order (the status key's, after
  // the day): a page of a day's few orders is read by keyset, not found among all to receive.
  k.push_back(rt::declared_sort<INKOOPORDER>({"LEVERDATUM", "STATUS", "-NUMMER"}));
  return k;
}();

// The state of one open list. Columns and controls are bound to its fields by address, so it must
// neither move nor be freed while the list is open; the shared_ptr copies in the callbacks keep it
// alive.
struct ListState {
  std::string start;
  std::size_t tab = tab_orders;
  std::uint8_t status = status_to_place;
  // 0 means no supplier chosen yet; tab_routine then takes one from the selected row.
  std::int32_t supplier = 0;
  std::string supplier_name;
  // Check box values, zero for off: `older` widens the delivery-date tab from one day to every
  // date up to it, `history` adds the processed documents on the supplier tab.
  std::uint8_t older = 0, history = 0;
  rt::DateNum date = 0;
  // supplier_mode is set when the list was started with a valid supplier number, and hides every
  // tab but the supplier's.
  bool no_rights = false, supplier_mode = false;
  Filter selection;
  // The computed cells, overwritten by row_display for each row. `blank` stays empty: it is the
  // text of the columns that show just an icon.
  int status_icon = 0, flag_icon = 0, note_icon = 0;
  std::string status_tip, flag_tip, note_tip, status_name, number, blank;
};

// Holds as long as the tabs with a fixed status come first and tab_delivery is the last of them;
// `statuses` in tab_routine is indexed on the same assumption.
bool status_tab(std::size_t tab) { return tab <= tab_delivery; }

// The values are lambdas, so a refill picks up the current state without a new filter. It takes a
// raw pointer because the state stores this filter itself: a shared_ptr in the lambdas would make
// the state own itself and never be freed.
Filter selection_of(ListState* s) {
  const auto on = [s](std::size_t tab) { return [s, tab] { return s->tab == tab; }; };
  const auto status = [s] { return Filter::Value(std::int64_t{s->status}); };
  const auto date = [s] { return Filter::Value(std::int64_t{s->date}); };
  // Conditions whose only_if fails drop out. On the delivery-date tab the status is "to receive"
  // and the date equals `date`; with older dates ticked the date runs from 1 to `date`, where the
  // lower bound keeps out orders without a delivery date, stored as 0.
  return Filter::all({
      Filter::where(IKO.STATUS, Op::Eq, status).only_if([s] { return status_tab(s->tab); }),
      Filter::where(IKO.LEVERDATUM, Op::Eq, date).only_if([s] { return s->tab == tab_delivery && s->older == 0; }),
      Filter::where(IKO.LEVERDATUM, Op::Ge, 1).only_if([s] { return s->tab == tab_delivery && s->older != 0; }),
      Filter::where(IKO.LEVERDATUM, Op::Le, date).only_if([s] { return s->tab == tab_delivery && s->older != 0; }),
      Filter::where(IKO.RELATIE, Op::Eq, [s] { return Filter::Value(std::int64_t{s->supplier}); }).only_if(on(tab_supplier)),
      Filter::where(IKO.STATUS, Op::Lt, status_processed).only_if([s] {
        // Without "Historie tonen" the supplier tab mixes all statuses below processed, which is
        // why widths_of shows the status column there.
        return s->tab == tab_supplier && s->history == 0;
      }),
  });
}

// Answers an empty string when the relation does not exist. The REL buffer is cleared and
// refilled, so a caller must not count on its earlier contents.
std::string relation_name(std::int32_t number) {
  REL.clear();
  REL.NUMMER = number;
  return Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok ? trimmed(REL.NAAM.get_text())
                                                                          : std::string();
}

// Prepares the state and answers the tab to open on. A start text that is a nonzero number of an
// existing relation with SOORT "C" opens the supplier tab for it; text that is no number, zero, an
// unknown number or another kind of relation falls through to the orders tab.
std::size_t set_up(ListState& s) {
  s.date = rt::today();
  // A nonzero answer from GETBEVOEGDHEID counts as the right being withheld.
  s.no_rights = Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right_purchase_orders) != 0;
  if (const std::optional<rt::Decimal> n = rt::Decimal::parse(trimmed(s.start)); n && !n->is_zero()) {
    REL.clear();
    REL.NUMMER = static_cast<std::int32_t>(n->to_int());
    if (Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok && trimmed(REL.SOORT.get_text()) == "C") {
      s.supplier = REL.NUMMER.value();
      s.supplier_name = trimmed(REL.NAAM.get_text());
      s.supplier_mode = true;
      return tab_supplier;
    }
  }
  return tab_orders;
}

// Both conditions matter: a user with the right still changes nothing in a list opened to view.
bool may_change(const ListState& s, const ListHandle& h) { return !s.no_rights && h.request() != rt::ui::Request::View; }

// Runs on a tab change and brings state and buttons in line with the new tab. The state has to be
// set here because the filter reads tab, status and supplier from it.
void tab_routine(ListState& s, ListHandle& h) {
  s.tab = h.tab();
  rt::ui::Window& w = h.window();
  // Indexed by tab. The delivery-date tab, last, repeats the status of "Te ontvangen": it shows
  // the same orders, narrowed by date.
  static constexpr std::uint8_t statuses[] = {status_request, status_to_place, status_to_receive, status_processed,
                                              status_to_receive};
  if (status_tab(s.tab)) {
    s.status = statuses[s.tab];
    // Forgetting the supplier lets the next visit to the supplier tab follow the row selected
    // then, and makes "Afdrukken" pass 0 instead of a supplier left over from that tab.
    s.supplier = 0;
    w.hide(w.id_of("?Button:Afdrukken"), s.tab == tab_requests || s.tab == tab_history);
    // Adding is possible for requests and orders to place; on the other status tabs the button
    // goes grey. Without the right to change, its state is left as it was.
    if (may_change(s, h)) w.enable(w.id_of("?Toevoegen"), s.tab == tab_requests || s.tab == tab_orders);
  } else {
    const rt::Record* row = h.selected_row();
    // A supplier already set, by set_up or the lookup button, is kept. With none set, selecting an
    // order of supplier 1200 and then opening this tab shows the orders of 1200; with no row
    // selected it stays 0.
    if (s.supplier == 0 && row != nullptr) {
      s.supplier = static_cast<std::int32_t>(row->field(IKO.RELATIE.number()).get_int());
      s.supplier_name = relation_name(s.supplier);
    }
    w.unhide(w.id_of("?Button:Afdrukken"));
    if (may_change(s, h)) w.enable(w.id_of("?Toevoegen"));
  }
  w.display();
}

// Adjusts the buttons to the selected row and to whether there are rows at all. It builds on
// tab_routine, which decides about "?Toevoegen" and hides "Afdrukken" on some tabs.
void button_rule(const ListState& s, ListHandle& h) {
  rt::ui::Window& w = h.window();
  const bool rows = !h.empty();
  w.enable(w.id_of("?Copy"), rows && w.usable(w.id_of("?Raadplegen")) && !s.no_rights && ovbase::has_procedure(copy_procedure));
  w.enable(w.id_of("?Button:Memo"), rows);
  w.enable(w.id_of("?Button:Afdrukken"), rows && ovbase::has_procedure(running_procedure));
  if (may_change(s, h) && rows) {
    const rt::Record* row = h.selected_row();
    // A processed document can be viewed but not changed or deleted. This matters on the supplier
    // tab with history shown, where processed and open documents stand together.
    const bool done = row != nullptr && row->field(IKO.STATUS.number()).get_int() == status_processed;
    w.enable(w.id_of("?Wijzigen"), !done);
    w.enable(w.id_of("?Verwijderen"), !done);
  }
  // Follows "?Toevoegen", since the quick entry makes a new document too; that button must have
  // its final state by now.
  w.enable(w.id_of("?Snel"), w.usable(w.id_of("?Toevoegen")) && ovbase::has_procedure(quick_procedure));
}

// Fills the computed cells from the buffers of the row being loaded. Every cell is assigned on
// each call, also when empty, or a row would show the icon or tip of the one before.
void row_display(ListState& s) {
  const std::int64_t status = IKO.STATUS.value();
  const bool blocked = IKO.BLOKKADE.value() != 0;
  // Blocked goes before processed: a document that is both gets the cross and its tip, not the
  // tick.
  s.status_icon = blocked ? icon_cross : status == status_processed ? icon_tick : 0;
  s.status_tip = blocked ? "Geblokkeerd" : status == status_processed ? "Verwerkt" : "";
  const std::int64_t marker = IKO.MARKER.value();
  // The range check guards the lookups in flag_icons, which has entries 0 to 6, and in LEGENDA;
  // any other marker shows no flag.
  const bool flagged = marker >= 1 && marker <= 6;
  s.flag_icon = flagged ? flag_icons[marker] : 0;
  s.flag_tip = flagged ? trimmed(GLO::LEGENDA[legend_purchase][static_cast<int>(marker)].get()) : std::string();
  // MMS comes from the join on the note table; a blank code means the document has no note.
  const bool note = !MMS.CODE.is_blank();
  s.note_icon = note ? icon_note : 0;
  s.note_tip = note ? rt::fit_string(MMS.MEMO.str(), 40) : "";
  s.status_name = status_name(status);
  s.number = shown_number(IKO.NUMMER.value(), IKO.VOLGNUMMER.value());
}

// One width per column, in the order of the 13 entries of `b.columns`; a column added or moved
// there must be added or moved here, with the indexes below. Width 0 hides a column on that tab.
std::vector<int> widths_of(std::size_t tab) {
  // icons, status, number, dates, supplier, name, search name, reference, remark, confirmation
  std::vector<int> w = {14, 14, 14, 0, 44, 54, 54, 40, 160, 82, 120, 120, 80};
  if (tab == tab_to_receive || tab == tab_history || tab == tab_delivery) w[0] = 0;
  if (tab == tab_requests || tab == tab_orders) w[12] = 0;
  if (tab == tab_supplier) w[3] = 52;
  return w;
}

// The controls above the list for one tab, bound directly to the state. Their Refill makes the
// list read again with the new values through selection_of.
std::vector<ListControl> tab_controls(const std::shared_ptr<ListState>& state, std::size_t tab) {
  ListState& s = *state;
  const auto refill = ListControl::After::Refill;
  switch (tab) {
    case tab_delivery:
      return {{.kind = ListControl::Kind::Entry, .name = "?LOC:Datum", .text = "Leverdatum:", .value = rt::ui::bind(s.date),
               .picture = "@d6-b", .tooltip = "Selecteer een datum", .after = refill, .width = 50,
               .calendar = std::string(CON::SELECTDATE)},
              {.kind = ListControl::Kind::Check, .name = "?LOC:OUDER", .text = "Toon oudere data",
               .value = rt::ui::bind(s.older), .same_row = true, .after = refill}};
    case tab_supplier:
      return {{.kind = ListControl::Kind::Display, .name = "?LOC:RELATIENAAM", .text = "Leverancier:",
               .value = rt::ui::bind(s.supplier_name), .picture = "@s40", .width = 160},
              {.kind = ListControl::Kind::Button, .name = "?Button:Leverancier", .tooltip = "Selecteer een leverancier",
               .icon = "Icons\\magnifier.ico", .same_row = true, .after = refill,
               .accepted =
                   [state] {
                     // The lookup starts from the current supplier and hands back its choice in
                     // the REL buffer. When it is cancelled the state stays untouched, so REL is
                     // read only after Completed.
                     REL.clear();
                     REL.NUMMER = state->supplier;
                     if (ovlogic::call_window([] { SelectRelatie("L"); }, rt::ui::Request::Select) !=
                         rt::ui::Response::Completed)
                       return;
                     state->supplier = REL.NUMMER.value();
                     state->supplier_name = trimmed(REL.NAAM.get_text());
                   },
               .width = 20},
              {.kind = ListControl::Kind::Check, .name = "?LOC:HISTORIE", .text = "Historie tonen",
               .value = rt::ui::bind(s.history), .same_row = true, .after = refill}};
    default: return {};
  }
}

// Lets the user pick articles for a new document and then shows that document in the list. The tab
// decides the arguments: the supplier's number on his tab and "C" elsewhere, "A" for a request and
// "I" otherwise.
void quick_document(const ListState& s, ListHandle& h) {
  const ovbase::NamedProcedure list = ovbase::find_procedure(quick_procedure);
  if (!list) return;
  const rt::ui::Result made =
      list({"", s.tab == tab_supplier ? std::to_string(s.supplier) : "C", s.tab == tab_requests ? "A" : "I"});
  // The procedure answers the ID of the document it made; no answer or 0 means there is none, and
  // the list stays as it is.
  if (!made || made.as_long() == 0) return;
  IKO.clear();
  IKO.ID = made.as_long();
  // show_buffer_row works from the IKO buffer, so the new document has to be fetched first.
  if (Access::INKOOPORDER->try_fetch(IKO.IDkey) == rt::data::Status::Ok) h.show_buffer_row();
}

}  // namespace

// Puts the declaration together; the tables are first read when the list runs and calls back.
rt::ui::ListDecl purchase_list(std::string_view start) {
  (void)declared_sorts;
  auto state = std::make_shared<ListState>();
  state->start = std::string(start);
  ListState& s = *state;

  rt::ui::ListDecl b;
  b.procedure = "BrowseInkoopOrder";
  b.access = Access::INKOOPORDER;
  b.relate = Relate::INKOOPORDER;
  b.caption = "Inkooporders";
  b.select_caption = "Inkooporders";
  b.icon = "Icons\\lorry.ico";
  b.icons = icons;
  b.band = rt::ui::stripe_colour;
  b.rows_shown = 16;
  const std::string number = "@n_8b";
  // Binds to the fields of the state passed in, not to copies, so row_display can change the cell
  // later.
  const auto icon_column = [&s](int& icon, std::string& tip) {
    return rt::ui::ColumnDecl{.value = rt::ui::bind(s.blank), .width = 14, .resizable = false,
                              .icon = rt::ui::bind(icon), .tooltip = rt::ui::bind(tip)};
  };
  b.columns = {
      icon_column(s.status_icon, s.status_tip),
      {.value = rt::ui::bind(s.blank), .width = 14, .resizable = false, .sort_by = {&IKO.MARKER, &IKO.RELATIE, &IKO.ID},
       .icon = rt::ui::bind(s.flag_icon), .tooltip = rt::ui::bind(s.flag_tip), .sort_reversed = {&IKO.ID}},
      icon_column(s.note_icon, s.note_tip),
      {.header = "Status", .value = rt::ui::bind(s.status_name), .width = 0, .picture = "@s12",
       .sort_by = {&IKO.STATUS}},
      {.header = "Nummer", .value = rt::ui::bind(s.number), .width = 44, .picture = "@s12", .align = Align::Right,
       .header_align = Align::Right, .sort_by = {&IKO.NUMMER}},
      {.header = "Datum", .field = &IKO.DATUM, .width = 54, .picture = "@d6-b",
       .sort_by = {&IKO.DATUM, &IKO.RELATIE, &IKO.ID}, .sort_reversed = {&IKO.DATUM, &IKO.ID}},
      {.header = "Leverdatum", .field = &IKO.LEVERDATUM, .width = 54, .picture = "@d6-b",
       .sort_by = {&IKO.LEVERDATUM, &IKO.RELATIE, &IKO.ID}, .sort_reversed = {&IKO.ID}},
      {.header = "Leverancier", .field = &IKO.RELATIE, .width = 40, .picture = number, .align = Align::Right,
       .header_align = Align::Right, .sort_by = {&IKO.RELATIE, &IKO.ID}, .sort_reversed = {&IKO.ID}},
      {.header = "Naam", .field = &REL.NAAM, .width = 160, .picture = "@s40", .sort_by = {&REL.NAAM, &IKO.ID},
       .sort_reversed = {&IKO.ID}},
      {.header = "Zoeknaam", .field = &REL.ZOEKNAAM, .width = 82, .picture = "@s20", .sort_by = {&REL.ZOEKNAAM, &IKO.ID},
       .sort_reversed = {&IKO.ID}},
      {.header = "Referentie", .field = &IKO.REFERENTIE, .width = 120, .picture = "@s40", .sortable = true},
      {.header = "Opmerking", .field = &IKO.OPMERKING, .width = 120, .picture = "@s40", .sortable = true},
      {.header = "Bevestiging", .field = &IKO.BEVESTIGING, .width = 80, .picture = "@s20", .sortable = true},
  };
  // A note is found by "IKO" and the document's ID, the same pair the "?Button:Memo" action passes
  // to UPDATEMEMOSYSTEEM; change one and the notes no longer match.
  b.joins = {{.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}},
             // The document's note comes with its page, not with a read of its own for each row.
             {.table = Access::MEMOSYSTEEM, .key = &MMS.CodeKey, .fields = {"ID"}, .values = {std::string("IKO")}}};

  const auto not_supplier_mode = [state] { return !state->supplier_mode; };
  // The position of each tab must equal its tab_ constant: the loop below passes the index as the
  // tab to widths_of and tab_controls.
  b.orders = {
      {.tab = "Prijsaanvragen", .key = &IKO.StatusKey, .tooltip = "Aanvragen "},
      {.tab = "Orders", .key = &IKO.StatusKey, .tooltip = "Nog te plaatsen bestellingen"},
      {.tab = "Te ontvangen", .key = &IKO.StatusKey, .tooltip = "Nog te ontvangen bestelling"},
      {.tab = "Historie", .key = &IKO.StatusKey, .tooltip = "Ontvangen bestellingen"},
      {.tab = "Leverdatum", .key = &IKO.StatusKey},
      {.tab = "Leverancier", .key = &IKO.RelatieKey, .tooltip = "Bestellingen per leverancier"},
  };
  for (std::size_t i = 0; i < b.orders.size(); ++i) {
    b.orders[i].widths = widths_of(i);
    b.orders[i].controls = tab_controls(state, i);
    if (i != tab_supplier) b.orders[i].shown = not_supplier_mode;
  }

  b.tips = {.insert = "Een nieuw order aanmaken",
            .change = "Geselecteerde order wijzigen",
            .remove = "Geselecteerde order verwijderen",
            .view = "Geselecteerde order raadplegen"};
  b.print = false;
  b.close_text = "Sluiten";
  for (rt::ui::ListButton button : {rt::ui::ListButton::Insert, rt::ui::ListButton::Change, rt::ui::ListButton::Delete})
    b.button_rights.push_back({.button = button, .right = right_purchase_orders, .shown_disabled = true});

  // Copy and memo read IKO.ID from the buffer and so need loads_row to bring the selected row into
  // it. "?Snel" does without, as it makes a new document.
  b.actions = {
      {.name = "?Copy", .text = "Kopiëren", .icon = "Icons\\page_white_copy.ico",
       .tooltip = "Geselecteerde order kopiëren",
       .action = [] { (void)ovbase::call_procedure(copy_procedure, {std::to_string(IKO.ID.value()), std::to_string(IKO.NUMMER.value())}); },
       .menu_text = "Kopiëren", .loads_row = true},
      {.name = "?Snel", .text = "Snel", .icon = "Icons\\lightning.ico",
       .tooltip = "Selecteer artikelen voor een nieuwe inkooporder",
       .with_list = [state](ListHandle& h) { quick_document(*state, h); }, .menu_text = "Snel"},
      {.name = "?Button:Memo", .text = "Notitie", .icon = "Icons\\note.ico", .tooltip = "Notitie bewerken",
       .action = [] { Ovlogic::UPDATEMEMOSYSTEEM("IKO", static_cast<std::int32_t>(IKO.ID.value())); },
       .menu_text = "Notitie", .loads_row = true},
      {.name = "?Button:Afdrukken", .text = "Afdrukken", .icon = "Icons\\print.ico", .tooltip = "Lijst afdrukken (F5)",
       .action = [state] { (void)ovbase::call_procedure(running_procedure, {std::to_string(state->supplier)}); },
       .menu_text = "Afdrukken", .loads_row = true, .key = rt::ui::plain(rt::ui::KeyCode::F5)},
  };

  state->selection = selection_of(state.get());
  b.conditions = state->selection;
  // Must run before the first tab_routine: a supplier set here keeps that routine from taking one
  // from a row.
  b.first_tab = [state] { return set_up(*state); };
  b.on_tab = [state](ListHandle& h) { tab_routine(*state, h); };
  b.on_buttons = [state](ListHandle& h) { button_rule(*state, h); };
  b.on_row = [state] { row_display(*state); };
  b.form_call = [state](rt::ui::Request request, ListHandle&) {
    // A new document belongs to the tab it is added on: a request on "Prijsaanvragen", an
    // order to place on "Orders", the supplier's own on his tab.
    if (request == rt::ui::Request::Insert) {
      // Clearing comes before the presets, so nothing of the last row read ends up in the new
      // document; the form finds status and supplier in the buffer.
      IKO.clear();
      const ListState& st = *state;
      IKO.STATUS = st.tab == tab_requests ? status_request : status_to_place;
      if (st.tab == tab_supplier) IKO.RELATIE = st.supplier;
    }
    return ovlogic::call_window([] { UpdateInkoopOrder(); }, request);
  };
  return b;
}

}  // namespace ovtrade::purchasing

// The guard holds the tables open until run_list returns, as set_up, relation_name and the joins
// read from them. If opening fails no list appears.
void BrowseInkoopOrder(std::string_view start) {
  const rt::OpenGuard tables({Access::MEMOSYSTEEM, Access::RELATIE, Access::REGEL});
  if (!tables) return;
  ovlogic::run_list(ovtrade::purchasing::purchase_list(start), Ovtrade::settings());
}
