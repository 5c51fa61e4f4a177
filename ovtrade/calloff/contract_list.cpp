/*
 * Shows the call-off contracts in a tabbed list and opens the contract form, the customer picker
 * and the report from it. A single BrowseState joins the parts: tab_routine and the customer
 * button write the tab and customer into it, the filter reads them at every fill, and form_call
 * uses them to prepare a new contract. Rows pass through VAC's and REL's buffers, from which the
 * columns are drawn. BrowseVerkoopAfroepContract opens the tables first and then runs the
 * declaration that contract_list builds.
 */
#include "ovtrade/calloff/contract_list.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/windows.h"
#include "ovpick/relatie.h"
#include "ovtrade/calloff/contract_form.h"
#include "ovtrade/orders/order_status.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/list.h"
#include "runtime/ui/window.h"

namespace ovtrade::calloff {

namespace contract_browse {

using rt::Filter;
using rt::ui::Align;
using rt::ui::ListControl;
using rt::ui::ListHandle;
using Op = rt::Filter::Op;

// Called by name, so the report may be absent from the running program; button_rule then disables
// its button.
constexpr std::string_view remaining_report = ovlogic::procedures::PresetArfroepContracten;

// The status each status tab shows, by place.
constexpr std::uint8_t tab_status[] = {0, 1, 2, 9};

// The customer stays 0 until one is taken from a highlighted row or picked with the button, and is
// then kept while the list is open, also when changing tabs.
struct BrowseState {
  // The same tab as first_tab answers, so the filter is right even before the first tab change is
  // reported.
  std::size_t tab = tab_current;
  std::int32_t customer = 0;
  std::string customer_name;
  std::string status_text;
};

// Every status tab by its status, the customer's tab by its customer over every status.
Filter selection_of(BrowseState* s) {
  // The values are read through lambdas, so a new tab or customer takes effect without building
  // the filter again. tab_status has four entries and the customer's tab is place 4, so the status
  // condition must stay switched off there.
  return Filter::all({
      Filter::where(VAC.STATUS, Op::Eq, [s] { return Filter::Value(std::int64_t{tab_status[s->tab]}); })
          .only_if([s] { return s->tab != tab_customer; }),
      Filter::where(VAC.RELATIE, Op::Eq, [s] { return Filter::Value(std::int64_t{s->customer}); })
          .only_if([s] { return s->tab == tab_customer; }),
  });
}

// Uses REL's buffer for the lookup, replacing what it held; an unknown number gives an empty name.
std::string relation_name(std::int32_t number) {
  REL.clear();
  REL.NUMMER = number;
  return Access::RELATIE->try_fetch(REL.NummerKey) == rt::data::Status::Ok ? rt::rtrimmed(REL.NAAM) : std::string();
}

// Stores the new tab first, since the filter reads it. The customer is proposed just once: after
// that customer is no longer 0 and the user's own choice stands.
void tab_routine(BrowseState& s, ListHandle& h) {
  s.tab = h.tab();
  // The customer's tab starts at the customer of the row highlighted before.
  if (s.tab == tab_customer && s.customer == 0) {
    // An empty tab has no row to start from; the customer then stays 0 until the user picks one.
    if (const rt::Record* row = h.selected_row(); row != nullptr) {
      // Taken from the highlighted row's own record by field number, not from VAC's buffer, which
      // may hold another row.
      s.customer = static_cast<std::int32_t>(row->field(VAC.RELATIE.number()).get_int());
      s.customer_name = relation_name(s.customer);
    }
  }
  h.window().display();
}

// Printing needs both a row in the list and the report procedure in the program.
void button_rule(ListHandle& h) {
  rt::ui::Window& w = h.window();
  w.enable(w.id_of("?Button:Afdrukken"), !h.empty() && ovbase::has_procedure(remaining_report));
}

// One width per column in the order of the columns, and 0 hides a column. The status text appears
// only on the customer's tab, where contracts of different statuses stand together; elsewhere the
// tab itself tells the status.
std::vector<int> widths_of(std::size_t tab) {
  // Number, date, customer, name, reference, start, end, status, status text.
  return {40, 54, 40, 160, 160, 54, 54, 0, tab == tab_customer ? 100 : 0};
}

}  // namespace contract_browse

// The history tab's status 9 has no case of its own and gets its text from the default.
std::string contract_status_text(std::int64_t status) {
  switch (status) {
    case 0: return "In voorbereiding";
    case 1: return "Wacht op accoord";
    case 2: return "Actief";
    default: return "Gesloten";
  }
}

rt::ui::ListDecl contract_list() {
  using namespace contract_browse;
  // The bound values and the filter point straight into this object. The callbacks' copies of the
  // shared pointer keep it alive as long as the declaration.
  auto state = std::make_shared<BrowseState>();
  BrowseState& s = *state;

  rt::ui::ListDecl b;
  b.procedure = "BrowseVerkoopAfroepContract";
  b.access = Access::VERKOOPAFROEPCONTRACT;
  b.relate = Relate::VERKOOPAFROEPCONTRACT;
  b.caption = "Afroepcontracten";
  b.select_caption = "Afroepcontracten";
  b.rows_shown = 16;
  b.columns = {
      {.header = "Nummer", .field = &VAC.NUMMER, .width = 40, .picture = "@n_8b", .align = Align::Right,
       .header_align = Align::Right, .sortable = true},
      {.header = "Datum", .field = &VAC.DATUM, .width = 54, .picture = "@d6-b", .sortable = true},
      {.header = "Klant", .field = &VAC.RELATIE, .width = 40, .picture = "@n_8b", .align = Align::Right,
       .header_align = Align::Right, .sortable = true},
      {.header = "Naam", .field = &REL.NAAM, .width = 160, .picture = "@s40", .sort_by = {&REL.NAAM, &VAC.NUMMER}},
      {.header = "Referentie", .field = &VAC.REFERENTIE, .width = 160, .picture = "@s40", .sortable = true},
      {.header = "Startdatum", .field = &VAC.DATUMSTART, .width = 54, .picture = "@d6-b", .sortable = true},
      {.header = "Einddatum", .field = &VAC.DATUMEIND, .width = 54, .picture = "@d6-b", .sortable = true},
      {.header = "Status", .field = &VAC.STATUS, .width = 0, .picture = "@n3"},
      {.header = "Status", .value = rt::ui::bind(s.status_text), .width = 0, .picture = "@s20"},
  };
  // Brings the customer into REL for each contract, which the name column and its sorting need.
  b.joins = {{.table = Access::RELATIE, .key = &REL.NummerKey, .fields = {"RELATIE"}}};
  // The places must match ContractTab, because the tab number is also the index into tab_status
  // and into these orders.
  b.orders = {
      {.tab = "Opstellen", .key = &VAC.StatusKey},
      {.tab = "Wacht op akkoord", .key = &VAC.StatusKey},
      {.tab = "Actueel", .key = &VAC.StatusKey},
      {.tab = "Historie", .key = &VAC.StatusKey},
      {.tab = "Klant", .key = &VAC.RelatieKey},
  };
  for (std::size_t i = 0; i < b.orders.size(); ++i) b.orders[i].widths = widths_of(i);
  b.orders[tab_customer].controls = {
      {.kind = ListControl::Kind::Display, .name = "?LOC:KlantNaam", .text = "Klant:",
       .value = rt::ui::bind(s.customer_name), .picture = "@s40", .width = 160},
      {.kind = ListControl::Kind::Button, .name = "?Button:Klant", .tooltip = "Selecteer een klant",
       .icon = "Icons\\magnifier.ico", .same_row = true, .after = ListControl::After::Refill,
       .accepted =
           [state] {
             // A cancelled pick leaves the customer shown before.
             if (ovlogic::call_window([] { SelectRelatie("K"); }, rt::ui::Request::Select) !=
                 rt::ui::Response::Completed)
               return;
             // The picker leaves the chosen relation in REL's buffer, so it is read at once,
             // before another lookup replaces it.
             state->customer = REL.NUMMER.value();
             state->customer_name = rt::rtrimmed(REL.NAAM);
           },
       .width = 20, .key = rt::ui::plain(rt::ui::KeyCode::F7)},
  };
  b.tips = {.insert = "Nieuw afroepcontract toevoegen",
            .change = "Geselecteerd afroepcontract wijzigen",
            .remove = "Geselecteerd afroepcontract verwijderen",
            .view = "Geselecteerd afroepcontract raadplegen"};
  b.print = false;
  b.close_text = "Sluiten";
  b.form = UpdateVerkoopAfroepContract;
  b.actions = {
      {.name = "?Button:Afdrukken", .text = "Afdrukken", .icon = "Icons\\print.ico",
       .tooltip = "Overzicht actuele contracten",
       .action = [] { (void)ovbase::call_procedure(remaining_report, {}); }, .menu_text = "Afdrukken"},
  };
  // Takes a bare pointer, which stays valid because the callbacks below own the state.
  b.conditions = selection_of(state.get());
  b.first_tab = [] { return std::size_t{tab_current}; };
  b.on_tab = [state](ListHandle& h) { tab_routine(*state, h); };
  b.on_buttons = [](ListHandle& h) { button_rule(h); };
  // Worked out per row from VAC's buffer; the status text column is bound to this one string.
  b.on_row = [state] { state->status_text = contract_status_text(VAC.STATUS.value()); };
  b.form_call = [state](rt::ui::Request request, ListHandle&) {
    // A new contract starts from nothing of the row read last, the customer's on his tab.
    if (request == rt::ui::Request::Insert) {
      VAC.clear();
      // Has to follow the clear, which would wipe it. On the customer's tab without a customer it
      // stays 0.
      if (state->tab == tab_customer) VAC.RELATIE = state->customer;
    }
    return ovlogic::call_window(UpdateVerkoopAfroepContract, request);
  };
  return b;
}

}  // namespace ovtrade::calloff

void BrowseVerkoopAfroepContract() {
  // Holds the tables open until the list has closed. If they cannot be opened, no window appears.
  const rt::OpenGuard tables({Access::RELATIE, Relate::VERKOOPAFROEPREGEL});
  if (!tables) return;
  ovlogic::run_list(ovtrade::calloff::contract_list(), Ovtrade::settings());
}
