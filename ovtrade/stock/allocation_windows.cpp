/*
 * Leads the user through the allocation: the options form, the search and the allocation under
 * progress windows, the list of the result and its report or sheet. "OK" keeps the choice, makes a
 * work table and runs the steps in order; a step that fails ends the chain, while one the user
 * stops lets it go on. The steps find the table through BST::OPENPOSTEN, and the captions of list
 * and report read the warehouse from the MAGAZIJN buffer, so both have to be filled before the
 * list opens. The table lasts until the list is closed.
 */
#include "ovtrade/stock/allocation_windows.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/documents.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/order_form.h"
#include "ovtrade/ovtrade.h"
#include "ovtrade/stock/allocation.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/process_manager.h"
#include "runtime/ui/window.h"

namespace ovtrade::stock {

namespace allocation_window_parts {

namespace ui = rt::ui;
using rt::data::Status;

// Guards the order form in three places of the list: the button's offer, its enabling and the call
// of the row's form.
constexpr std::int16_t right_order = 251;
// Shared by the column's declaration and the check box that hides and restores it, so that the
// column comes back at its first width.
constexpr int status_width = 14;
// Names under which the choices are kept between runs; with another name the kept values are no
// longer found and the defaults apply.
constexpr const char* setting_key = "VoorraadToewijzing";
constexpr const char* output_key = "VoorraadBeschikbaar";
// The current stock of an article, on a thread of its own; its button stays off while it is not there.
constexpr std::string_view stock_info_window = ovlogic::procedures::BrowseVoorraadInfo;

// An empty text means oldest first. Other letters pass through unchecked, and the sorting takes
// whatever is not 'F' or 'L' as delivery date.
char priority_of(std::string_view text) { return text.empty() ? oldest_first : text.front(); }

// Reads the other way round from what one may expect: a figure other than 0 means that the user
// does not have the right.
bool refused(std::int16_t right) { return Ovlogic::GETBEVOEGDHEID(GLO::USER.get(), right) != 0; }

void tell_failure(const std::string& text) {
  ovlogic::tell({.title = "Fout", .text = text, .icon = rt::MessageIcon::Stop});
}

// The warehouses as the drop list offers them: "name|#number|...".
std::string warehouse_choices() {
  std::string choices;
  rt::FileManager& warehouses = *Access::MAGAZIJN;
  const rt::OpenGuard use(warehouses, ovlogic::use_silent);
  // An index that cannot be opened gives a drop list without choices.
  if (!use) return choices;
  MAG.clear();
  warehouses.set(&MAG.NummerKey);
  while (warehouses.try_next() == Status::Ok) {
    if (!choices.empty()) choices += "|";
    // The part behind "#" is the value stored in the bound field, the part before it what the user
    // sees: "Noord|#2" shows Noord and stores 2.
    choices += rt::rtrimmed(MAG.NAAM) + "|#" + std::to_string(MAG.NUMMER.value());
  }
  return choices;
}

// The warehouse in the MAGAZIJN buffer, for the captions of the list and the report.
void fetch_warehouse(std::uint8_t warehouse) {
  rt::FileManager& warehouses = *Access::MAGAZIJN;
  const rt::OpenGuard use(warehouses, {.report = false});
  MAG.clear();
  MAG.NUMMER = warehouse;
  // When the record cannot be read the buffer is cleared again, so no other warehouse's name
  // remains, and the number is put back so that the captions can still show it.
  if (!use || warehouses.try_fetch(MAG.NummerKey) != Status::Ok) {
    MAG.clear();
    MAG.NUMMER = warehouse;
  }
}

// What the list keeps while it runs: its check box and the row's texts.
struct ListState {
  // Held by a shared pointer in the list's closures, as the list runs after the function that
  // declares it has returned. `quantity` and `stock` are one pair of texts, filled anew for each
  // row.
  std::uint8_t warehouse = 0;
  char priority = oldest_first;
  std::uint8_t only_allocated = 0;
  std::string quantity, stock;
};

// The order of the selected line in the form, and its processing where the form asks for it.
void open_order(ui::ListHandle& list) {
  // Looking at a line does not open the order.
  if (list.request() == ui::Request::View) return;
  const auto number = static_cast<std::int32_t>(OPP.STUKNUMMER.value());
  {
    // The inner block closes the order table again before the form starts; the order found stays
    // in the VKO buffer. An order that can no longer be read opens nothing.
    rt::FileManager& orders = *Access::VERKOOPORDER;
    const rt::OpenGuard use(orders, {.report = false});
    VKO.clear();
    VKO.NUMMER = number;
    if (!use || orders.try_fetch(VKO.NummerKey) != Status::Ok) return;
  }
  // The order of these calls matters: an old hand-off is cleared first, the request is set before
  // the form reads it, and what the form leaves behind is carried out after it closes.
  ovlogic::clear_hand_off();
  ovlogic::set_request(ui::Request::Change);
  UpdateVerkoopOrder(0);
  ovlogic::carry_out_hand_off("PresetVerkoopOrder", number);
}

bool selected_allocated(ui::ListHandle& list) {
  // Reads the mark from the selected row itself, not from the OPP buffer, which may hold another
  // row; without a selection the answer is no.
  const rt::Record* row = list.selected_row();
  return row != nullptr && row->field(OPP.TAG.number()).get_int() != 0;
}

// A step's progress window; "Annuleren" stops the step, not the chain.
StepProgress shown_in(rt::ui::WorkProgress& window) {
  // Holds the window by reference, so the window has to outlive the step that reports to it.
  return [&window](std::int64_t done, std::int64_t total) {
    window.report(done, total);
    return !window.cancelled();
  };
}

rt::ui::WorkProgress progress_window(std::string status) {
  return rt::ui::WorkProgress("Voortgang ...", rt::ui::WorkProgress::Cancellable{
                                                   .tip = "Annuleren", .status = std::move(status), .percent_suffix = "% Voltooid"});
}

bool run_search(std::uint8_t warehouse) {
  // The inner function ends the life of the progress window, so that it is gone before a failure
  // is told.
  const ovlogic::Outcome<std::size_t> found = [&] {
    rt::ui::WorkProgress window = progress_window("Zoeken backorderregels");
    // The delivery stop choice comes from the kept settings, not from a parameter; run_chain
    // therefore keeps the choice before it starts the search.
    return search_back_orders(BST::OPENPOSTEN, {.warehouse = warehouse,
                                                .leave_out_stopped = kept_allocation_choice().leave_out_stopped != 0,
                                                .progress = shown_in(window)});
  }();
  if (!found) tell_failure(found.message);
  // A search stopped by the user is still Completed, since it answers with the lines found so far;
  // only a refusal gives Cancelled.
  ovlogic::set_response(found ? ui::Response::Completed : ui::Response::Cancelled);
  return static_cast<bool>(found);
}

bool run_allocation(std::uint8_t warehouse, char priority) {
  // As in run_search, the window closes before a message appears. The work table has to be the one
  // that the search filled.
  const ovlogic::Outcome<std::size_t> allocated = [&] {
    rt::ui::WorkProgress window = progress_window("Beschikbare voorraad toewijzen");
    return allocate_stock(BST::OPENPOSTEN, warehouse, priority, shown_in(window));
  }();
  if (!allocated) tell_failure(allocated.message);
  ovlogic::set_response(allocated ? ui::Response::Completed : ui::Response::Cancelled);
  return static_cast<bool>(allocated);
}

// The steps of one press of "OK", over a work table of their own that goes when they end.
void run_chain(const AllocationChoice& c) {
  // Before the search, which reads the delivery stop choice back from the settings.
  keep_allocation_choice(c);
  const auto warehouse = static_cast<std::uint8_t>(c.warehouse);
  const char priority = priority_of(c.priority);
  // Lives to the end of this function, so the table is there while the list and a report started
  // from it are open, and is removed on each return.
  const AllocationFile file;
  if (!file.usable()) {
    tell_failure("Het werkbestand van de toewijzing kan niet worden aangemaakt.");
    return;
  }
  BST::OPENPOSTEN = file.name();
  // The second step is not started when the first one fails; each step has told its own failure by
  // then.
  if (!run_search(warehouse) || !run_allocation(warehouse, priority)) return;
  // The list gets no table name as an argument: it opens what this global names.
  BST::OPENPOSTEN = file.name();
  BrowseToewijzenVoorraad(warehouse, std::string(1, priority));
}

std::string quantity_text(const rt::Decimal& d) { return Ovlogic::DECIMAALNAARSTRING(d); }

}  // namespace allocation_window_parts

AllocationChoice kept_allocation_choice() {
  AllocationChoice c;
  // The warehouse starts as the session's current one and is not among the kept settings.
  c.warehouse = GLO::MAGAZIJN.load();
  const std::string priority = rt::default_ini().get("Sortering", allocation_window_parts::setting_key, "F");
  // A kept value other than "L" or "D" falls back to "F", so the drop list starts on one of its
  // choices.
  c.priority = priority == "L" || priority == "D" ? priority : std::string("F");
  // Leaving out stopped customers is the default: just a kept "0" turns it off.
  c.leave_out_stopped = rt::default_ini().get("Leveringsstop", allocation_window_parts::setting_key, "1") == "0" ? 0 : 1;
  return c;
}

void keep_allocation_choice(const AllocationChoice& c) {
  (void)rt::default_ini().put("Sortering", allocation_window_parts::setting_key, c.priority);
  (void)rt::default_ini().put("Leveringsstop", allocation_window_parts::setting_key, c.leave_out_stopped ? "1" : "0");
}

rt::ui::SettingsFormDecl allocation_options(AllocationChoice& c) {
  namespace ui = rt::ui;
  // The controls are bound to the fields of `c`, so the caller's object has to exist until the
  // form has closed and holds the answers afterwards.
  ui::SettingsFormDecl d{.procedure = "PresetToewijzenVoorraad", .caption = "Beschikbare voorraad toewijzen"};
  d.ok_tip = "Beschikbare voorraad toewijzen";
  d.tabs = {ui::tab("Algemeen",
                    {
                        ui::row({ui::image("?Info", "Icons\\information.ico"),
                                 ui::group("", {ui::string("?Uitleg1", "Met de functie kunt u uw beschikbare voorraad toewijzen aan"),
                                                ui::string("?Uitleg2", "nog uit te leveren (back)orders.")})}),
                        ui::row({ui::prompt("&Magazijn:", "?LOC:Magazijn:Prompt"),
                                 ui::drop_list("?LOC:Magazijn", ui::bind(c.warehouse),
                                               allocation_window_parts::warehouse_choices())
                                     .width(120)
                                     .tip("Geef hier de naam of omschrijving van het magazijn op")}),
                        ui::row({ui::prompt("&Prioriteit:", "?LOC:Prioriteit:Prompt"),
                                 ui::drop_list("?LOC:Prioriteit", ui::bind(c.priority), "FIFO|#F|LIFO|#L|Leverdatum|#D")
                                     .width(80)}),
                        ui::check("?LOC:Leveringsstop", "&Klanten met leveringsstop uitsluiten",
                                  ui::bind(c.leave_out_stopped)),
                    })};
  return d;
}

// Takes the name from the MAGAZIJN buffer, so fetch_warehouse comes first: number 2, name Noord
// and priority 'L' give "Magazijn: 2 Noord (LIFO)".
std::string warehouse_line(std::uint8_t warehouse, char priority) {
  return "Magazijn: " + std::to_string(warehouse) + " " + rt::rtrimmed(MAG.NAAM) + " (" + priority_text(priority) + ")";
}

// The caption is made while the list is declared, so the warehouse has to be in its buffer before
// the call. The order is joined for its live status and reference, the article for its
// description.
rt::ui::ListDecl allocation_list(std::uint8_t warehouse, char priority) {
  using namespace allocation_window_parts;
  auto s = std::make_shared<ListState>();
  s->warehouse = warehouse;
  s->priority = priority;

  ui::ListDecl l;
  l.procedure = "BrowseToewijzenVoorraad";
  l.access = Access::OPENPOSTEN;
  l.relate = Relate::OPENPOSTEN;
  l.caption = "Toewijzen beschikbare voorraad | " + warehouse_line(warehouse, priority);
  l.select_caption = l.caption;
  l.joins = {{.table = Access::VERKOOPORDER, .key = &VKO.NummerKey, .fields = {"STUKNUMMER"}},
             {.table = Access::ARTIKEL, .key = &ART.CodeKey, .fields = {"ARTIKEL"}}};
  const ui::Align right = ui::Align::Right;
  l.columns = {
      {.header = "", .width = status_width,
       .states = {{"~Icons\\tick.ico", "Voldoende voorraad", [] { return OPP.TAG.value() == 1; }},
                  {"~Icons\\cross.ico", "Onvoldoende voorraad", [] { return OPP.TAG.value() != 1; }}}},
      {.header = "Order", .field = &OPP.STUKNUMMER, .width = 40, .picture = "@n_9", .align = right, .header_align = right},
      {.header = "Klant", .field = &OPP.NAAM, .width = 120},
      {.header = "Datum", .field = &OPP.DATUM, .width = 45, .picture = "@d6-b"},
      {.header = "Leverdatum", .field = &OPP.VERVALDATUM, .width = 45, .picture = "@d6-b"},
      {.header = "Artikel", .field = &OPP.ARTIKEL, .width = 60},
      {.header = "Omschrijving", .field = &ART.OMSCHRIJVING, .width = 120},
      {.header = "Aantal", .value = ui::bind(s->quantity), .width = 45, .picture = "@s11", .align = right,
       .header_align = right},
      {.header = "Voorraad", .value = ui::bind(s->stock), .width = 45, .picture = "@s11", .align = right,
       .header_align = right},
      {.header = "Referentie", .field = &VKO.REFERENTIE, .width = 120},
  };
  // Runs for each row and fills the two texts that the quantity columns are bound to. The stock
  // shown is what was free before the line took its share, and 0 for a line that got nothing.
  l.on_row = [s] {
    s->quantity = quantity_text(OPP.DEBET.value());
    s->stock = quantity_text(OPP.CREDIT.value());
  };
  // Lines of orders processed since the run are left out; the ticks stay as the run set them.
  l.filter = [s] { return VKO.STATUS.value() < 9 && (s->only_allocated == 0 || OPP.TAG.value() != 0); };
  l.print = false;
  // The rows already stand in the order of the priority, which is the order the user has to see.
  l.keep_sort = false;
  l.adds_and_removes = false;
  l.view_button = false;
  l.hide_unoffered = true;
  l.close_text = "Sluiten";
  l.controls = {
      {.kind = ui::ListControl::Kind::Check, .name = "?LOC:Filter", .text = "Onvoldoende voorraad niet tonen",
       .value = ui::bind(s->only_allocated), .tooltip = "Backorderregels niet tonen indien onvoldoende voorraad",
       .after = ui::ListControl::After::Refill,
       // Where only ticks could show, the status column goes.
       .changed = [s](ui::Window& w) {
         std::vector<rt::ui::ListColumn>& columns = w.change(w.id_of("?Browse")).list.columns;
         // The column is made 0 wide rather than removed, so switching the box off can restore it.
         // This relies on the status column being the first one.
         if (!columns.empty()) columns.front().width = s->only_allocated != 0 ? 0 : status_width;
       }},
  };
  // The actions read the line from the OPP buffer, hence `loads_row` on the first two. The print
  // action passes on the check box as it stands at that moment, through the shared state.
  l.actions = {
      {.name = "?Order", .text = "Order", .icon = "Icons\\page_white_edit.ico", .tooltip = "Geselecteerde order wijzigen",
       .with_list = [](ui::ListHandle& list) { open_order(list); }, .needs_rows = true,
       .allowed = [] { return !refused(right_order); }, .loads_row = true},
      {.name = "?Voorraad", .text = "Voorraad", .tooltip = "Toon actuele voorraad van geselecteerde artikel",
       .action = [] { ovbase::start_procedure(stock_info_window, {rt::rtrimmed(OPP.ARTIKEL)}); }, .needs_rows = true,
       .menu_text = "Voorraad", .allowed = [] { return ovbase::has_procedure(stock_info_window); }, .loads_row = true},
      {.name = "?Print", .text = "Afdrukken", .icon = "Icons\\print.ico", .tooltip = "Afdrukken of exporteren (F5)",
       .action = [s] { PresetReportToewijzenVoorraad(std::string(1, s->priority), s->only_allocated); },
       .needs_rows = true, .menu_text = "Afdrukken", .key = ui::plain(ui::KeyCode::F5)},
  };
  // The row's form is its order's, through "Order", a double click or Enter, and only on a line
  // that can be delivered; the list's own change button is not shown.
  l.form_call = [](ui::Request, ui::ListHandle& list) {
    // A double click or Enter gets here without the button, so the right and the mark are tested
    // again.
    if (refused(right_order) || !selected_allocated(list)) return ui::Response::Cancelled;
    open_order(list);
    // The form may have changed the order's status, on which the list's filter depends.
    list.refill();
    return ovlogic::last_response();
  };
  l.on_buttons = [](ui::ListHandle& list) {
    ui::Window& w = list.window();
    w.hide(w.id_of("?Wijzigen"), true);
    // The same test as in `form_call`, so the button is on for just those lines whose form would
    // open.
    w.enable(w.id_of("?Order"), !refused(right_order) && selected_allocated(list));
  };
  return l;
}

rt::ui::PrintOptionsDecl allocation_report_options(char priority, std::uint8_t only_allocated) {
  namespace ui = rt::ui;
  // A copy of the list's check box for this window: changing it here changes what is printed and
  // leaves the list as it is.
  struct Options {
    std::uint8_t only_allocated = 0;
  };
  auto o = std::make_shared<Options>();
  o->only_allocated = only_allocated;
  ui::PrintOptionsDecl d;
  d.procedure = "PresetReportToewijzenVoorraad";
  d.caption = "Afdrukken toewijzen beschikbare voorraad";
  d.plural = "toewijzingen";
  d.output_prompt = "&Uitvoer naar:";
  d.options = {ui::check("?LOC:Filter", "Onvoldoende voorraad niet tonen", ui::bind(o->only_allocated))};
  // Starts with the output of the last print, or "P" when none was kept.
  d.first_output = [] { return rt::default_ini().get("Uitvoer", allocation_window_parts::output_key, "P"); };
  d.report = [o, priority](std::string_view output) {
    // The options are read when the report runs, so they are the user's final ones; the chosen
    // output is kept after that.
    ReportToewijzenVoorraad(std::string(1, priority), o->only_allocated, output);
    (void)rt::default_ini().put("Uitvoer", allocation_window_parts::output_key, std::string(output));
  };
  return d;
}

ovlogic::TableReport allocation_report(char priority, std::uint8_t only_allocated) {
  namespace ui = rt::ui;
  using rt::report::mm;
  using ui::bind;
  // Shared by the row function, the printed columns and the sheet, and kept alive by their
  // closures after this function returns.
  struct Texts {
    std::string quantity, stock, allocated;
  };
  auto t = std::make_shared<Texts>();
  ovlogic::TableReport r;
  r.procedure = "ReportToewijzenVoorraad";
  r.access = Access::OPENPOSTEN;
  r.relate = Relate::OPENPOSTEN;
  r.plural = "toewijzingen";
  r.title = "Toewijzen beschikbare voorraad";
  r.name = "Voorraad toewijzen";
  r.joins = {{.table = Access::VERKOOPORDER, .key = &VKO.NummerKey, .fields = {"STUKNUMMER"}},
             {.table = Access::ARTIKEL, .key = &ART.CodeKey, .fields = {"ARTIKEL"}}};
  // The rows as the allocation wrote them, in its order; the report keeps lines of orders
  // processed since.
  r.arrange = [](rt::View&) {};
  // Differs from the list in that the order's status is not tested; the mark alone decides, and
  // just when the option is set.
  r.filter = [only_allocated] { return only_allocated == 0 || OPP.TAG.value() != 0; };
  r.on_row = [t] {
    t->quantity = allocation_window_parts::quantity_text(OPP.DEBET.value());
    t->stock = allocation_window_parts::quantity_text(OPP.CREDIT.value());
    // The list shows this mark as an icon, the report and the sheet as a word.
    t->allocated = OPP.TAG.value() != 0 ? "Ja" : "Nee";
  };
  // The number comes from the MAGAZIJN buffer when the header is made, so the report depends on
  // the warehouse that BrowseToewijzenVoorraad fetched.
  r.header_lines = {[priority] { return warehouse_line(static_cast<std::uint8_t>(MAG.NUMMER.value()), priority); }};
  r.when_empty = ovlogic::WhenEmpty::Notice;
  const ui::Align right = ui::Align::Right;
  r.columns = {
      {.title = "Order", .value = bind(OPP.STUKNUMMER), .picture = "@n_9", .width = mm(14), .align = right},
      {.title = "Datum", .value = bind(OPP.DATUM), .picture = "@d6-b", .width = mm(20)},
      {.title = "Leverdatum", .value = bind(OPP.VERVALDATUM), .picture = "@d6-b", .width = mm(22)},
      {.title = "Klant", .value = bind(OPP.NAAM), .width = mm(34)},
      {.title = "Artikel", .value = bind(OPP.ARTIKEL), .width = mm(24)},
      {.title = "Omschrijving", .value = bind(ART.OMSCHRIJVING), .width = mm(34)},
      {.title = "Aantal", .value = bind(t->quantity), .width = mm(16), .align = right},
      {.title = "Voorraad", .value = bind(t->stock), .width = mm(17), .align = right},
      {.title = "", .value = bind(t->allocated), .width = mm(9)},
  };
  // A date of 0 becomes an empty cell instead of a formatted day number.
  const auto date_text = [](const rt::FieldBase& f) {
    // Without the blank the picture keeps for a one-digit day.
    return f.get_int() == 0 ? std::string() : rt::stripped(rt::format("@d6-", rt::Decimal(f.get_int())));
  };
  // The sheet has its own texts: quantities go out as plain decimals instead of the list's
  // formatted ones, and the order number and article code as text.
  r.sheet = {
      {.title = "Order", .width = 9, .format = "@", .value = [] { return std::to_string(OPP.STUKNUMMER.value()); }},
      {.title = "Datum", .width = 9, .value = [date_text] { return date_text(OPP.DATUM); }},
      {.title = "Leverdatum", .width = 9, .value = [date_text] { return date_text(OPP.VERVALDATUM); }},
      {.title = "Klant", .width = 30, .value = [] { return rt::rtrimmed(OPP.NAAM); }},
      {.title = "Artikel", .width = 14, .format = "@", .value = [] { return rt::rtrimmed(OPP.ARTIKEL); }},
      {.title = "Omschrijving", .width = 30, .value = [] { return rt::rtrimmed(ART.OMSCHRIJVING); }},
      {.title = "Aantal", .width = 9, .value = [] { return OPP.DEBET.value().normalized().to_string(); }},
      {.title = "Voorraad", .width = 9, .value = [] { return OPP.CREDIT.value().normalized().to_string(); }},
      {.title = "Toewijzen", .width = 10, .value = [t] { return t->allocated; }},
  };
  return r;
}

}  // namespace ovtrade::stock

// The choice is a local that the form fills in; the chain starts after the form has closed, and on
// a cancel nothing is kept or run.
void PresetToewijzenVoorraad() {
  using namespace ovtrade::stock;
  ovlogic::run_window({Access::MAGAZIJN}, Ovtrade::settings(), [](const rt::ui::Call& call) {
    AllocationChoice c = kept_allocation_choice();
    const rt::ui::Response answer = rt::ui::run_settings_form(allocation_options(c), call);
    if (answer == rt::ui::Response::Completed) allocation_window_parts::run_chain(c);
    return answer;
  });
}

// Works on the table that BST::OPENPOSTEN already names. The result of the step is left in the
// last response instead of being returned.
void ProcessToewijzenZoeken(std::uint8_t warehouse) { ovtrade::stock::allocation_window_parts::run_search(warehouse); }

// Expects the rows of ProcessToewijzenZoeken in the table that BST::OPENPOSTEN names; running it
// again with another priority allocates anew, since old marks are wiped.
void ProcessToewijzenVoorraad(std::uint8_t warehouse, std::string_view priority) {
  using namespace ovtrade::stock::allocation_window_parts;
  run_allocation(warehouse, priority_of(priority));
}

void BrowseToewijzenVoorraad(std::uint8_t warehouse, std::string_view priority) {
  using namespace ovtrade::stock;
  // The order's status is read live for each row, the article's description beside it.
  const rt::OpenGuard use({Access::VERKOOPORDER, Access::ARTIKEL});
  // Has to come before allocation_list, which puts the warehouse's name in the caption straight
  // away.
  allocation_window_parts::fetch_warehouse(warehouse);
  ovlogic::run_list(allocation_list(warehouse, allocation_window_parts::priority_of(priority)), Ovtrade::settings());
}

void PresetReportToewijzenVoorraad(std::string_view priority, std::uint8_t only_allocated) {
  using namespace ovtrade::stock;
  // Carries the priority along for the header's text; the rows themselves were put in order by the
  // allocation.
  ovlogic::run_print_options(allocation_report_options(allocation_window_parts::priority_of(priority), only_allocated),
                             Ovtrade::settings());
}

void ReportToewijzenVoorraad(std::string_view priority, std::uint8_t only_allocated, std::string_view output) {
  using namespace ovtrade::stock;
  // Prints the current contents of the work table, so it has to run while the AllocationFile of
  // the chain still exists.
  ovlogic::run_report(allocation_report(allocation_window_parts::priority_of(priority), only_allocated), output,
                      Ovtrade::settings());
}
