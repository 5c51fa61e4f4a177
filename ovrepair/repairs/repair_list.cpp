/*
 * Shows the repairs in a list with five status tabs and a customer tab, or only the return
 * authorisations when opened with mode R. One shared ListState carries the current tab, the chosen
 * customer and the cells of the row being drawn; the filter, the columns and the callbacks all
 * read it. A tab change updates that state and the buttons, and each row fills its icon, tip and
 * name cells from the joined buffers. Inserting, changing, deleting and viewing go through the
 * repair form, after which a handed-off follow-up is carried out and the list is filled again.
 */
#include "ovrepair/repairs/repair_list.h"

#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/agri_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/memo_systeem.h"
#include "ovlogic/party.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovrepair/ovrepair.h"
#include "ovrepair/repairs/repair_form.h"
#include "ovrepair/repairs/repair_rules.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovrepair {

namespace {

using rt::Filter;
using rt::ui::Align;
using rt::ui::ListControl;
using rt::ui::ListHandle;
using rt::ui::Request;
using Op = rt::Filter::Op;

// The procedure name passed on when the repair form's hand-off is carried out.
constexpr std::string_view invoicing = ovlogic::procedures::PresetProcessReparatie;
// LEGENDA's kind of the repairs.
constexpr int legend_repairs = 5;

// The tabs, in order; the statuses of the first five.
constexpr std::size_t tab_customer = 5;
// Indexed by the tab number, so the order must match the orders in repair_list. The customer tab
// has no entry; test for a tab below tab_customer before indexing.
constexpr std::uint8_t tab_status[] = {status_rma, status_received, status_treatment, status_ready, status_handled};

// The row's icons, numbered from 1 in `icons`.
const std::vector<std::string> icons = {"~Icons\\flag_blue.ico",   "~Icons\\flag_green.ico", "~Icons\\flag_orange.ico",
                                        "~Icons\\flag_purple.ico", "~Icons\\flag_red.ico",   "~Icons\\flag_yellow.ico",
                                        "~Icons\\note.ico",        "~Icons\\tick.ico"};
// A flag's colour (1 purple .. 6 red, as the marker numbers them) to its icon.
constexpr int flag_icon[] = {0, 4, 1, 2, 6, 3, 5};

// The cells are bound by reference into the columns, so this object must stay in place as long as
// the list uses them. The shared_ptr held by the callbacks sees to that.
struct ListState {
  bool rma_only = false;
  std::size_t tab = 1;
  std::int32_t customer = 0;
  std::string customer_name;
  std::int64_t one_time_debtor = 0;
  // The row's cells.
  int done_icon = 0, flag = 0, note = 0;
  std::string done_tip, flag_tip, note_tip, name, blank;
};

// The values are read from the state through lambdas, so a change of tab or customer needs no new
// filter. On tab 3 of the full list only the status of that tab applies; on the customer tab of
// the RMA list, customer 1200 gives that customer's repairs that also have the RMA status. The raw
// pointer relies on the shared state kept alive by the list's callbacks.
Filter selection_of(ListState* s) {
  const auto on_status_tab = [s] { return s->tab < tab_customer; };
  return Filter::all({
      Filter::where(REP.STATUS, Op::Eq, [s] { return Filter::Value(std::int64_t{tab_status[s->tab]}); })
          .only_if(on_status_tab),
      Filter::where(REP.RELATIE, Op::Eq, [s] { return Filter::Value(std::int64_t{s->customer}); })
          .only_if([s] { return s->tab == tab_customer; }),
      // The RMA list holds return authorisations alone, on every tab.
      Filter::where(REP.STATUS, Op::Eq, std::int64_t{status_rma}).only_if([s] { return s->rma_only; }),
  });
}

// Leaves the relation in REL's buffer, replacing what was there. An unknown number gives an empty
// name.
std::string relation_name(std::int32_t number) {
  REL.clear();
  REL.NUMMER = number;
  return Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok ? rt::rtrimmed(REL.NAAM) : std::string();
}

// Works on the buffers of the current row and its joined records. Each cell is set on every call,
// with 0 or an empty text for nothing, because the cells are shared by all rows and would
// otherwise keep the previous row's values.
void row_display(ListState& s) {
  const bool done = REP.STATUS.value() == status_handled;
  s.done_icon = done ? 8 : 0;
  s.done_tip = done ? "Afgehandeld" : "";
  const std::int64_t marker = REP.MARKER.value();
  // The range test guards both lookups below. Marker 4, for example, gives icon 6, the yellow
  // flag, and the fourth legend text; marker 0 or 7 gives no flag.
  const bool flagged = marker >= 1 && marker <= 6;
  s.flag = flagged ? flag_icon[marker] : 0;
  s.flag_tip = flagged ? rt::rtrimmed(GLO::LEGENDA[legend_repairs][static_cast<int>(marker)].get()) : std::string();
  // A filled memo code means that the join found a note for this repair; the tip shows its text
  // fitted to 20 characters.
  const bool note = !rt::rtrimmed(MMS.CODE).empty();
  s.note = note ? 7 : 0;
  s.note_tip = note ? rt::fit_string(MMS.MEMO.str(), 20) : "";
  s.name = rt::rtrimmed(REL.NAAM);
  // Repairs for the one-time debtor share one relation, so the name of the delivery address is
  // added to tell them apart. A number of 0 means there is no such relation and switches this off.
  if (s.one_time_debtor != 0 && REP.RELATIE.value() == s.one_time_debtor)
    s.name += " (" + rt::rtrimmed(AFL.NAAM) + ")";
}

void tab_routine(ListState& s, ListHandle& h) {
  s.tab = h.tab();
  // On the first visit to the customer tab no customer is chosen yet, so the one of the selected
  // row is taken. A customer chosen earlier is kept, and without a selected row the number stays
  // 0.
  if (s.tab == tab_customer && s.customer == 0) {
    if (const rt::Record* row = h.selected_row()) {
      s.customer = static_cast<std::int32_t>(row->field(REP.RELATIE.number()).get_int());
      s.customer_name = relation_name(s.customer);
    }
  }
  rt::ui::Window& w = h.window();
  // Adding is possible on tabs 0 to 3. A new repair takes its status from the tab, which the
  // customer tab cannot supply, and the history tab holds handled repairs.
  if (h.request() != Request::View) w.enable(w.id_of("?Toevoegen"), s.tab < tab_customer && s.tab != 4);
  w.display();
}

// A handled repair can be neither changed nor deleted from the list. The status is read from the
// selected row and not from REP's buffer.
void button_rule(const ListState&, ListHandle& h) {
  rt::ui::Window& w = h.window();
  const rt::Record* row = h.selected_row();
  const bool handled = row != nullptr && row->field(REP.STATUS.number()).get_int() == status_handled;
  // In a view-only or empty list these two buttons are left as they are.
  if (h.request() != Request::View && !h.empty()) {
    w.enable(w.id_of("?Wijzigen"), !handled);
    w.enable(w.id_of("?Verwijderen"), !handled);
  }
  w.enable(w.id_of("?Button:Memo"), !h.empty());
}

// The cell's text is bound to a string that stays blank, so only the icon and its tip show. Both
// are taken by reference and must be members of the list's state.
rt::ui::ColumnDecl icon_column(ListState& s, int& icon, std::string& tip, int width = 14) {
  return {.value = rt::ui::bind(s.blank), .width = width, .resizable = false, .icon = rt::ui::bind(icon),
          .tooltip = rt::ui::bind(tip)};
}

}  // namespace

// Builds the whole declaration around one state object. The callbacks hold the shared_ptr, while
// the bound cells and the filter only refer to it.
rt::ui::ListDecl repair_list(std::string_view mode) {
  auto state = std::make_shared<ListState>();
  ListState& s = *state;
  // The comparison is exact: any mode other than R gives the full list.
  s.rma_only = mode == "R";

  rt::ui::ListDecl b;
  b.procedure = "BrowseReparatie";
  b.access = Access::REPARATIE;
  b.relate = Relate::REPARATIE;
  b.caption = s.rma_only ? "RMA" : "Reparatieopdrachten";
  b.select_caption = b.caption;
  b.icon = "Icons\\hammer_screwdriver.ico";
  b.icons = icons;
  b.rows_shown = 14;
  const std::string number = "@n_8b";
  // The widths set per tab further down follow this order and count, so a column added or moved
  // here needs the same change there.
  b.columns = {
      icon_column(s, s.done_icon, s.done_tip, 0),
      icon_column(s, s.flag, s.flag_tip),
      icon_column(s, s.note, s.note_tip),
      {.header = "Nummer", .field = &REP.NUMMER, .width = 40, .picture = number, .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Datum", .field = &REP.DATUM, .width = 54, .picture = "@d6-b"},
      {.header = "Klant", .field = &REP.RELATIE, .width = 40, .picture = number, .align = Align::Right,
       .header_align = Align::Right},
      {.header = "Naam", .value = rt::ui::bind(s.name), .width = 160, .picture = "@s60"},
      {.header = "Zoeknaam", .field = &REL.ZOEKNAAM, .width = 82, .picture = "@s20"},
      {.header = "Actie/status", .field = &RPS.OMSCHRIJVING, .width = 100, .picture = "@s30",
       .sort_by = {&REP.ACTIE, &REP.NUMMER}},
      {.header = "Serienummer", .field = &REP.SERIENUMMER, .width = 80, .picture = "@s20", .sortable = true},
      {.header = "Referentie", .field = &REP.REFERENTIE, .width = 120, .picture = "@s40", .sortable = true},
      {.header = "Opmerking", .field = &REP.OPMERKING, .width = 120, .picture = "@s40", .sortable = true},
      {.header = "Datum in", .field = &REP.DATUMIN, .width = 54, .picture = "@d6-b"},
      {.header = "Datum uit", .field = &REP.DATUMUIT, .width = 54, .picture = "@d6-b"},
  };
  // The delivery address is found by relation and address number together. The memo is found by
  // the fixed code REP and the repair's number, the same pair the note button passes, so the two
  // must stay equal.
  b.joins = {{.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}},
             {.table = Access::REPARATIESTATUS, .key = &RPS.NummerKey, .fields = {"ACTIE"}},
             {.table = Access::AFLEVERADRES, .key = &AFL.RelatieKey, .fields = {"RELATIE", "AFLEVERADRES"}},
             {.table = Access::MEMOSYSTEEM, .key = &MMS.CodeKey, .fields = {"NUMMER"}, .values = {std::string("REP")}}};
  // Hides the four later status tabs in the RMA list, which leaves the RMA tab and the customer
  // tab.
  const auto all_repairs = [state] { return !state->rma_only; };
  b.orders = {
      {.tab = "RMA", .key = &REP.StatusKey, .tooltip = "RMA opdrachten aanmaken"},
      {.tab = "Ontvangst", .key = &REP.StatusKey, .tooltip = "Reparatieopdrachten inboeken", .shown = all_repairs},
      {.tab = "Behandeling", .key = &REP.StatusKey, .tooltip = "Reparatie opdrachten die in behandeling zijn",
       .shown = all_repairs},
      {.tab = "Gereed", .key = &REP.StatusKey, .tooltip = "Nog af te halen (retour te zenden) reparaties",
       .shown = all_repairs},
      {.tab = "Historie", .key = &REP.StatusKey, .tooltip = "Afgehandelde reparatie", .shown = all_repairs},
      {.tab = "Klant", .key = &REP.RelatieKey, .tooltip = "Reparaties per klant"},
  };
  // The handled tick shows on the customer's tab alone, where every status stands together.
  for (std::size_t i = 0; i < b.orders.size(); ++i)
    b.orders[i].widths = {i == tab_customer ? 14 : 0, 14, 14, 40, 54, 40, 160, 82, 100, 80, 120, 120, 54, 54};
  // The button refills the list after a choice, since the filter reads the customer number set
  // here. Cancelling the selection leaves the present customer in place.
  b.orders[tab_customer].controls = {
      {.kind = ListControl::Kind::Display, .name = "?LOC:NAAM", .text = "Klant:", .value = rt::ui::bind(s.customer_name),
       .picture = "@s40", .width = 160},
      {.kind = ListControl::Kind::Button, .name = "?Button:Klant", .tooltip = "Selecteer een klant",
       .icon = "Icons\\magnifier.ico", .same_row = true, .after = ListControl::After::Refill,
       .accepted =
           [state] {
             if (ovlogic::call_window([] { SelectRelatie("K"); }, Request::Select) != rt::ui::Response::Completed)
               return;
             // Relies on the selection window leaving the chosen relation in REL's buffer.
             state->customer = static_cast<std::int32_t>(REL.NUMMER.value());
             state->customer_name = rt::rtrimmed(REL.NAAM);
           },
       .width = 20}};
  b.tips = {.insert = "Nieuwe reparatieopdracht aanmaken",
            .change = "Geselecteerde reparatieopdracht wijzigen",
            .remove = "Geselecteerde reparatieopdracht verwijderen",
            .view = "Geselecteerde reparatieopdracht raadplegen"};
  b.form = UpdateReparatie;
  b.print = false;
  b.close_text = "Sluiten";
  b.actions = {{.name = "?Button:Memo", .text = "Notitie", .icon = "Icons\\note.ico", .tooltip = "Notitie bewerken",
                .action = [] { Ovlogic::UPDATEMEMOSYSTEEM("REP", static_cast<std::int32_t>(REP.NUMMER.value())); },
                .menu_text = "Notitie", .loads_row = true}};
  b.conditions = selection_of(state.get());
  // Also looks up the one-time debtor, which the row display needs for its names. The full list
  // opens on the received repairs, the RMA list on its own tab.
  b.first_tab = [state] {
    state->one_time_debtor = ovlogic::passing_relation(GLO::ADMIN.load());
    return state->rma_only ? std::size_t{0} : std::size_t{1};
  };
  b.on_tab = [state](ListHandle& h) { tab_routine(*state, h); };
  b.on_buttons = [state](ListHandle& h) { button_rule(*state, h); };
  b.on_row = [state] { row_display(*state); };
  b.form_call = [state](Request request, ListHandle& h) {
    if (request == Request::Insert) {
      // Clearing comes first, so the new repair takes over nothing from the row last loaded except
      // the status of the tab it is made on. On tab 1, for instance, it starts as received.
      REP.clear();
      if (state->tab < tab_customer) REP.STATUS = tab_status[state->tab];
    }
    // Drops a hand-off left by an earlier window, which would otherwise be carried out for this
    // repair.
    ovlogic::clear_hand_off();
    const rt::ui::Response answer = ovlogic::call_window(UpdateReparatie, request);
    // Read after the form and not before, because a new repair gets its number only when the form
    // opens.
    const std::int64_t number = REP.NUMMER.value();
    ovlogic::carry_out_hand_off(invoicing, number);
    // Done whatever the answer was, since the form or the hand-off may have changed the rows.
    h.refill();
    return answer;
  };
  return b;
}

}  // namespace ovrepair

void BrowseReparatie(std::string_view mode) {
  // Opens the tables the list reads besides its own and holds them until the list closes. If that
  // fails, the list is not shown.
  const rt::OpenGuard tables({Relate::AFLEVERADRES, Access::MEMOSYSTEEM, Access::RELATIE, Access::REPARATIESTATUS,
                              Access::REGEL});
  if (!tables) return;
  ovlogic::run_list(ovrepair::repair_list(mode), Ovrepair::settings());
}
