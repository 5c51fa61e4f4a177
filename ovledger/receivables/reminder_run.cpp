/*
 * Runs two mailings over the debtors with open items, reminders and account statements, through
 * one common window. A worker builds a work table of open items as of the reference date; once it
 * is done the debtors appear, with the items of the highlighted one beneath. "Start" passes the
 * ticked debtors to the run and takes those it finished out of the list. The callbacks of a window
 * share one RunState, which has to know its kind of run and hold its settings before the lists are
 * built, and which stores those settings when it is destroyed.
 */
#include "ovledger/receivables/receivable_reports.h"
#include "ovledger/receivables/reminder_run.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovledger/ovledger.h"
#include "ovledger/receivables/dunning.h"
#include "ovlogic/address_label.h"
#include "ovlogic/icons.h"
#include "ovlogic/memo_systeem.h"
#include "ovlogic/open_items.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/print_windows.h"
#include "runtime/core/ini.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/dialog.h"
#include "runtime/core/text.h"
#include "runtime/data/filter.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/ticks.h"
#include "runtime/ui/window.h"

namespace ovledger::receivables {

namespace {

namespace ui = rt::ui;
using rt::data::Status;

constexpr const char* confirm_text = "Weet u zeker dat u het proces wilt starten?";

// What one opening of a run's window keeps: the worker and its table, the debtors listed with
// their ticks, and the settings as the window shows them.
struct RunState {
  // Null until debtor_list makes it, which is why the destructor tests it before asking it to
  // stop.
  std::unique_ptr<OpenItemsWorker> worker;
  WorkTable table;
  std::vector<std::int64_t> keys;  // the debtors listed, by number
  // 0 is off, 1 is on and 2 is done. A debtor without an entry reads as 0, because looking it up
  // in the map creates it with that value.
  std::map<std::int32_t, std::uint8_t> ticks;
  bool statements = false;  // the statement run, else the reminder run
  // Filled and stored by the reminder run alone, as `statement` is by the statement run.
  DunningSettings settings;
  StatementSettings statement;
  // 0 while the debtor list has no row.
  std::int32_t followed = 0;  // the debtor whose items show
  std::string email;          // the highlighted debtor's address
  std::string printer;        // the run's documents print here
  std::string address;        // the highlighted debtor's address block (statements)
  // The settings are kept as the window closes, as "Opslaan" or "Start" keep them. A worker
  // still building the table is told to leave off first, and is waited for after that, before
  // its table goes.
  ~RunState() {
    if (worker) worker->stop();
    // Just the settings of this kind of run were read at opening. Storing the other kind as well
    // would write its untouched initial values over what the user had kept.
    if (statements) store_statement_settings(statement);
    else store_dunning_settings(settings);
  }
};


// Works on the item in the OPP buffer, so a row must have been loaded there.
bool item_disputed() { return disputed(static_cast<std::int32_t>(OPP.ID.value())); }

// The level the item in the buffer gets next, where it is past due; 0 where it is not, 5 past
// the fourth level.
int shown_level(rt::DateNum date) {
  // An item due on the reference date itself is not yet past due: with a reference date of 80000,
  // due date 80000 gives 0 and 79999 goes on to next_level.
  if (static_cast<rt::DateNum>(OPP.VERVALDATUM.value()) >= date) return 0;
  // next_level answers 0 when there is no further reminder. That would look the same as "not past
  // due" here, so it becomes 5.
  const int level = next_level(open_item(OPP));
  return level == 0 ? 5 : level;
}

// The dispute mark has to stay first, because the statement run takes front() as its single icon.
// The level icons exclude one another, since shown_level gives one number per item; a dispute is
// tested apart from the level.
std::vector<ui::StatusIcon> item_states(rt::DateNum date) {
  return {{"~Icons\\bookmark_red.ico", "dispuut", [] { return item_disputed(); }},
          {"~Icons\\bullet_green.ico", "aanmaning 1", [date] { return shown_level(date) == 1; }},
          {"~Icons\\bullet_yellow.ico", "aanmaning 2", [date] { return shown_level(date) == 2; }},
          {"~Icons\\bullet_orange.ico", "aanmaning 3", [date] { return shown_level(date) == 3; }},
          {"~Icons\\bullet_red.ico", "aanmaning 4", [date] { return shown_level(date) == 4; }},
          {"~Icons\\cross.ico", "uit traject", [date] { return shown_level(date) == 5; }}};
}

// Touches the listed debtors alone. Those already done have left `keys` and keep their 2.
void set_all(RunState& s, std::uint8_t state) {
  for (const std::int64_t k : s.keys) s.ticks[static_cast<std::int32_t>(k)] = state;
}

// Asks for confirmation, runs the reminders for the ticked debtors and brings the list up to date
// with the outcome. A refusal leaves ticks and list unchanged.
void start_run(RunState& s, rt::DateNum date, ui::ListHandle& list) {
  if (!ovlogic::ask({.title = "Bevestiging", .text = confirm_text, .icon = rt::MessageIcon::Question})) return;
  std::vector<std::int32_t> ticked;
  // Goes by the debtors still listed rather than by the map of ticks, where the finished ones
  // remain with a 2 that would count as ticked.
  for (const std::int64_t k : s.keys)
    if (s.ticks[static_cast<std::int32_t>(k)] != 0) ticked.push_back(static_cast<std::int32_t>(k));
  // Puts the debtors in ascending number, whatever order the work table gave them in.
  std::sort(ticked.begin(), ticked.end());
  DunningDocuments documents;
  std::vector<DebtorOutcome> outcomes;
  {
    // The printer is selected for the length of this block, so the selection has ended before the
    // closing message and the refill. The outcomes are declared outside it because they are needed
    // afterwards.
    const rt::report::CurrentPrinter device(s.printer);
    outcomes = run_reminders(ticked, s.table, date, s.settings, documents);
  }
  // Done: out of the list until the window opens again; a debtor not stored stays ticked.
  for (const DebtorOutcome& o : outcomes)
    if (o.stored) {
      // Both are needed: erasing the number takes the debtor out of the list's condition, and the
      // 2 records that it is done. With 101, 102 and 103 listed and 102 stored, 101 and 103
      // remain.
      s.ticks[o.relation] = 2;
      std::erase(s.keys, o.relation);
    }
  // Empty when there is nothing to tell, and then no message appears.
  const std::vector<std::string> lines = closing_lines(outcomes);
  if (!lines.empty()) {
    std::string text = "Niet alles is verwerkt:";
    for (const std::string& l : lines) text += "|" + l;
    ovlogic::tell({.title = "Aanmaningen", .text = text, .icon = rt::MessageIcon::Exclamation});
  }
  // The list's condition is built on `keys`, so the finished debtors disappear from view at this
  // refill.
  list.refill();
}

void show_invoice() {
  rt::FileManager& invoices = *Access::VERKOOPFACTUUR;
  // Opens the invoices for the length of this function and keeps the position another user of the
  // table may have in it.
  const rt::OpenGuard use(invoices, {.report = false, .keep_position = true});
  VKF.clear();
  // The key field is set after the clear, which would otherwise wipe it, and before the fetch that
  // searches by it.
  VKF.NUMMER = OPP.FACTUUR.value();
  // The guard is tested first, so no fetch is tried on a table that did not open. A failed opening
  // and a missing invoice give the same message.
  if (!use || invoices.try_fetch(VKF.NummerKey) != Status::Ok) {
    ovlogic::tell({.title = "Fout", .text = "Verkoopfactuur niet gevonden", .icon = rt::MessageIcon::Stop});
    return;
  }
  // The request travels in the global, not as an argument, so it has to be set before the call.
  GLOBALREQUEST = 6;
  ovbase::call_procedure(ovlogic::procedures::UpdateVerkoopFactuur, {"0"});
}

// The items of the highlighted debtor.
std::shared_ptr<ui::ListDecl> items_list(const std::shared_ptr<RunState>& s, rt::DateNum date, const std::string& procedure) {
  auto l = std::make_shared<ui::ListDecl>();
  l->procedure = procedure;
  l->access = Access::OPENPOSTEN;
  l->relate = Relate::OPENPOSTEN;
  const ui::Align right = ui::Align::Right;
  // The state icons share the invoice column: the dispute mark alone for statements, the whole
  // series for reminders.
  std::vector<ui::ColumnDecl> columns = {
      {.header = "Factuur", .field = &OPP.FACTUUR, .width = 50, .picture = "@n_9",
       .states = s->statements ? std::vector<ui::StatusIcon>{item_states(date).front()} : item_states(date)},
      {.header = "Saldo in " + rt::stripped(GLO::ADMINMUNT.get()), .field = &OPP.SALDO, .width = 55,
       .picture = "@n-13`2", .align = right, .header_align = right},
      {.header = "Datum", .field = &OPP.DATUM, .width = 45, .picture = "@d6-b"},
      {.header = "Oud", .field = &OPP.DAGENOUD, .width = 25, .picture = "@n-6b", .align = right, .header_align = right},
      {.header = "Vervaldatum", .field = &OPP.VERVALDATUM, .width = 45, .picture = "@d6-b"},
  };
  if (s->statements)
    columns.push_back({.header = "Verv.", .field = &OPP.DAGENVERVALLEN, .width = 25, .picture = "@n-6b",
                       .align = right, .header_align = right});
  // The condition on `statements` keeps the loop from running at all for the statement run.
  // DATUMAANMANING is indexed from 1, unlike the settings per level, which start at 0. A level
  // without a date shows empty rather than as a zero date, and the setter refuses input because
  // the column is for reading.
  for (int level = 1; level <= 4 && !s->statements; ++level) {
    columns.push_back({.header = std::to_string(level) + "e sommatie",
                       .value = ui::bind([level] { return OPP.DATUMAANMANING[level] == 0 ? std::string()
                                                                                     : day_text(static_cast<rt::DateNum>(OPP.DATUMAANMANING[level])); },
                                         [](std::string_view) { return false; }),
                       .width = 45});
  }
  l->columns = std::move(columns);
  l->orders = {{.tab = "Posten", .key = &OPP.RelatieKey, .locator = false}};
  // Asks for the followed debtor through a function, so one declaration serves whichever debtor is
  // highlighted.
  l->conditions = rt::Filter::where(OPP.RELATIE, rt::Filter::Op::Eq, [s] { return rt::Filter::Value(std::int64_t{s->followed}); });
  // Both actions read the OPP buffer, hence loads_row: it brings the highlighted item there before
  // the action runs.
  l->actions = {
      {.name = "?Factuur", .text = "Factuur", .icon = "Icons\\page_white_magnify.ico",
       .tooltip = "Geselecteerde factuur raadplegen", .action = [] { show_invoice(); }, .needs_rows = true,
       .menu_text = "Factuur", .loads_row = true},
      {.name = "?Dispuut", .text = "Dispuut", .icon = "Icons\\bookmark_red.ico", .tooltip = s->statements ? "Leg dispuut over factuur vast" : "Leg dispuut over factuur vast.",
       .action = [] { Ovlogic::UPDATEMEMOSYSTEEM("DVF", static_cast<std::int32_t>(OPP.ID.value())); }, .needs_rows = true,
       .menu_text = "Dispuut", .loads_row = true},
  };
  l->view_button = false;
  l->keep_sort = false;
  // The reminder run explains its state icons under the items, beside "Factuur" and "Dispuut";
  // the statement run shows the dispute mark alone, which its tooltip names.
  if (!s->statements) l->legend = ui::legend(item_states(date));
  return l;
}

// The layouts of a kind of document ("M" reminders, "R" statements) that belong to no
// administration or to the open one.
std::function<void(rt::View&)> layouts_of(std::string kind) {
  // `kind` is captured by value because the returned function is used after this one has ended.
  // The administration is read when the filter is applied: with 12 open, "M" admits reminder
  // layouts of administration 0 and of 12.
  return [kind](rt::View& v) {
    v.filter(rt::Filter::all({rt::Filter::where(LAY.SOORT, rt::Filter::Op::Eq, kind),
                              rt::Filter::any({rt::Filter::where(LAY.ADMINISTRATIE, rt::Filter::Op::Eq, 0),
                                               rt::Filter::where(LAY.ADMINISTRATIE, rt::Filter::Op::Eq,
                                                                 static_cast<int>(GLO::ADMIN.load()))})}));
  };
}

// Makes a check box that writes straight into `flag`. It keeps the address, so the flag must
// outlive the control; the callers pass members of the RunState. "1" sets the flag and other text
// clears it.
ui::ListControl flag_check(std::string name, std::string text, bool& flag) {
  bool* b = &flag;
  return {.kind = ui::ListControl::Kind::Check, .name = std::move(name), .text = std::move(text),
          .value = ui::bind([b] { return std::string(*b ? "1" : "0"); }, [b](std::string_view v) {
            *b = v == "1";
            return true;
          })};
}

// Builds the controls of the settings tab, which write directly into s->settings. There is no
// separate copy to confirm, so a change counts for the next "Start" even without "Opslaan".
std::vector<ui::ListControl> level_settings(const std::shared_ptr<RunState>& s) {
  std::vector<ui::ListControl> out;
  const auto layout_filter = layouts_of("M");
  for (int level = 1; level <= 4; ++level) {
    // Level 1 sits at index 0. The bindings below refer to this element itself, so the levels must
    // stay where they are while the window is open.
    LevelSettings& l = s->settings.levels[static_cast<std::size_t>(level - 1)];
    const std::string n = std::to_string(level);
    // Two rows a level, so that the four levels fit on the tab beside the other tab's few
    // controls without the tab sheet pushing the debtor list small.
    out.push_back({.kind = ui::ListControl::Kind::Display, .name = "?Niveau" + n, .text = n + "e aanmaning",
                   .value = ui::bind([] { return std::string(); }, [](std::string_view) { return false; })});
    // The term is kept between 0 and 255 days, which the three digits of the picture can show.
    out.push_back({.kind = ui::ListControl::Kind::Spin, .name = "?AanmaningDagen" + n, .text = "Betalingstermijn:",
                   .value = ui::bind(l.term), .picture = "@n3", .same_row = true, .low = 0, .high = 255});
    out.push_back({.kind = ui::ListControl::Kind::Display, .name = "?Dagen" + n, .text = " dagen",
                   .value = ui::bind([] { return std::string(); }, [](std::string_view) { return false; }),
                   .same_row = true});
    // Finds its level again through `s` and the number at every read and write; the captured `s`
    // also keeps the settings in existence for the other controls.
    out.push_back({.kind = ui::ListControl::Kind::Check, .name = "?AanmaningKopieFactuur" + n,
                   .text = "Kopie factuur afdrukken/meesturen",
                   .value = ui::bind([s, level] { return std::string(s->settings.levels[static_cast<std::size_t>(level - 1)].invoice_copies ? "1" : "0"); },
                                     [s, level](std::string_view v) {
                                       s->settings.levels[static_cast<std::size_t>(level - 1)].invoice_copies = v == "1";
                                       return true;
                                     }),
                   .same_row = true});
    out.push_back({.kind = ui::ListControl::Kind::DropList, .name = "?LayoutAanmaning" + n, .text = "Lay-out afdruk:",
                   .value = ui::bind(l.print_layout), .choice_text = &LAY.OMSCHRIJVING, .choice_value = &LAY.NUMMER,
                   .choice_filter = layout_filter, .width = 140});
    out.push_back({.kind = ui::ListControl::Kind::DropList, .name = "?LayoutAanmaningEmail" + n, .text = "Lay-out e-mail:",
                   .value = ui::bind(l.mail_layout), .same_row = true, .choice_text = &LAY.OMSCHRIJVING,
                   .choice_value = &LAY.NUMMER, .choice_filter = layout_filter, .width = 140});
  }
  // Gives the binding alone, unlike flag_check, so the control around it can add a tooltip of its
  // own.
  const auto flag = [](bool& b) {
    return ui::bind([&b] { return std::string(b ? "1" : "0"); }, [&b](std::string_view v) {
      b = v == "1";
      return true;
    });
  };
  out.push_back({.kind = ui::ListControl::Kind::Check, .name = "?AanmaningKopieBrief", .text = "Kopie van aanmaning afdrukken",
                 .value = flag(s->settings.copy_letter)});
  out.push_back({.kind = ui::ListControl::Kind::Check, .name = "?AanmaningKopiePDF", .text = "Digitaal archiveren in PDF",
                 .value = flag(s->settings.pdf_copy),
                 .tooltip = "Kopie van aanmaning als PDF document opslaan in de debiteurenmap"});
  // Stores at once while the window stays open. Closing it stores again, with whatever was changed
  // since.
  out.push_back({.kind = ui::ListControl::Kind::Button, .name = "?Opslaan", .text = "Opslaan", .tooltip = "Instellingen opslaan",
                 .icon = "Icons\\disk.ico", .accepted = [s] { store_dunning_settings(s->settings); }});
  return out;
}

}  // namespace

namespace {

// The debtors of a run's work table with their items: the list waits for the worker, then shows
// the debtors it found, each ticked by a click, "Alles aan", "Alles uit" or "Aan / Uit".
ui::ListDecl debtor_list(const std::shared_ptr<RunState>& s, rt::DateNum date, const std::string& procedure,
                         const std::string& title, const std::string& kind) {
  // Made before the window shows; d.wait below asks it whether the table is complete. `kind` tells
  // the worker which of the two runs it gathers for, "A" for reminders and "D" for statements.
  s->worker = std::make_unique<OpenItemsWorker>(kind, date);
  // The items list and the statements open the work table under its name on this thread.
  BST::OPENPOSTEN = s->worker->table_name();

  ui::ListDecl d;
  d.procedure = procedure;
  d.access = Access::RELATIE;
  d.relate = Relate::RELATIE;
  d.caption = title + " | Peildatum " + day_text(date);
  d.select_caption = d.caption;
  d.icon = "Icons\\email_error.ico";
  const ui::Align right = ui::Align::Right;
  // The tick is looked up by the debtor in the REL buffer, so it stays with its debtor when the
  // list is sorted otherwise. The column without a header tells how the debtor is reached: the
  // mail icon where EMAILAANMANING is set, the printer icon where it is 0.
  d.columns = {
      ui::tick_column({.state = [s] { return s->ticks[static_cast<std::int32_t>(REL.NUMMER.value())]; },
                       .set_state = [s](std::uint8_t t) { s->ticks[static_cast<std::int32_t>(REL.NUMMER.value())] = t; }}),
      {.header = "", .value = ui::bind([] { return std::string(); }, [](std::string_view) { return false; }),
       .width = 14,
       .states = {{"~Icons\\email_go.ico", "E-mail", [] { return REL.EMAILAANMANING.value() != 0; }},
                  {"~Icons\\print.ico", "Afdrukken", [] { return REL.EMAILAANMANING.value() == 0; }}}},
      {.header = "Debiteur", .field = &REL.NUMMER, .width = 40, .picture = "@n_9", .align = right, .header_align = right},
      {.header = "Naam", .field = &REL.NAAM, .width = 120},
      {.header = "Zoeknaam", .field = &REL.ZOEKNAAM, .width = 70},
  };
  // The statement run leaves out street and postcode here, since its panel beside the list shows
  // the address block.
  if (!s->statements) {
    d.columns.push_back({.header = "Adres", .field = &REL.ADRES, .width = 100});
    d.columns.push_back({.header = "Postcode", .field = &REL.POSTCODE, .width = 35});
  }
  d.columns.push_back({.header = "Plaats", .field = &REL.PLAATS, .width = 80});
  d.columns.push_back({.header = "Telefoon", .field = &REL.TELEFOON, .width = 60});
  if (!s->statements) {
    d.columns.push_back({.header = "E-mail", .value = ui::bind(s->email), .width = 100});
    // The address is found per row and put where the column is bound, so it has to be filled
    // before the row is drawn.
    d.on_row = [s] { s->email = reminder_address(static_cast<std::int32_t>(REL.NUMMER.value())); };
  }
  d.orders = {{.tab = "Openstaande posten", .key = &REL.NummerKey}};
  // `keys` is read through a function at filling: empty while the worker is busy, filled by
  // on_ready, and shorter after a run.
  d.conditions = rt::Filter::all({rt::Filter::where(REL.SOORT, rt::Filter::Op::Eq, "D"),
                                  rt::Filter::one_of(REL.NUMMER, [s] { return s->keys; })});
  d.wait = ui::ListWait{.ready = [s] { return s->worker->done(); },
                        .on_ready =
                            [s] {
                              // Reading has to wait for this moment, as the worker is still
                              // filling the table before it. The result stays in the state, where
                              // start_run passes it on to the reminders.
                              s->table = read_work_table(s->worker->table_name(), one_time_debtor());
                              // The debtors found decide what the list shows; a debtor without an
                              // entry in the work table does not appear.
                              s->keys.assign(s->table.debtors.begin(), s->table.debtors.end());
                              // Everyone starts unticked, so a run reaches nobody the user did not
                              // choose.
                              s->ticks.clear();
                            },
                        .tick = 1};
  // Follows the highlight: the number set here is the one the condition of the items list asks
  // for. Without a row it becomes 0, so the items of the last debtor do not linger.
  d.detail = ui::ListDetail{.list = items_list(s, date, procedure), .follow = [s](bool has_row) {
                              s->followed = has_row ? static_cast<std::int32_t>(REL.NUMMER.value()) : 0;
                            }};
  d.actions = {
      {.name = "?AllesAan", .text = "Alles aan", .action = [s] { set_all(*s, 1); }, .needs_rows = true,
       .menu_text = "Alles aan"},
      {.name = "?AllesUit", .text = "Alles uit", .action = [s] { set_all(*s, 0); }, .needs_rows = true,
       .menu_text = "Alles uit"},
      {.name = "?AanUit", .text = "Aan / Uit", .tooltip = "Wissel de keuze van de geselecteerde debiteur",
       .action = [s] {
         // A reference into the map, so the assignment below changes the stored tick itself.
         // loads_row makes sure REL holds the highlighted debtor.
         std::uint8_t& t = s->ticks[static_cast<std::int32_t>(REL.NUMMER.value())];
         t = ui::toggle_tick(t);
       },
       .needs_rows = true, .menu_text = "Aan / Uit", .loads_row = true},
  };
  // The reminder run prints where it printed last on this workstation; the statement run starts
  // at the user's printer, and a printer chosen in either is the reminder run's next time.
  s->printer = s->statements ? rt::stripped(GLO::PRINTER.get()) : ovtrade::orders::proposed_printer("Aanmaningprinter", false);
  // These controls come first on the window; the statement options and the follow-up fields are
  // appended behind them by the callers.
  d.controls = {
      {.kind = ui::ListControl::Kind::Display, .name = "?Printer", .text = "Printer:", .value = ui::bind(s->printer),
       .width = 140},
      {.kind = ui::ListControl::Kind::Button, .name = "?KiesPrinter", .text = "...", .tooltip = std::string(CON::SELECTPRINTER),
       .same_row = true, .after = ui::ListControl::After::Redraw,
       .accepted =
           [s] {
             const auto chosen = ui::ask_printer(std::string(CON::SELECTPRINTER), s->printer);
             // Leaving the dialog, or an answer without a printer name, keeps the printer as it
             // was.
             if (!chosen || chosen->printer.empty()) return;
             s->printer = chosen->printer;
             // Without a preferences file the choice holds for this window alone. The result of
             // writing is ignored, since the run prints from s->printer and does not depend on it.
             if (const std::string file = CON::VOORKEUREN.get(); !file.empty())
               (void)rt::IniFile(std::filesystem::path(file)).put("AppSet", "Aanmaningprinter", s->printer);
           }},
      // The send route of the whole program, not of this window alone.
      {.kind = ui::ListControl::Kind::Check, .name = "?SendByOutlook", .text = "Verzenden met Microsoft Outlook",
       .value = ui::bind([] { return std::string(GLO::SENDBYOUTLOOK.load() != 0 ? "1" : "0"); },
                         [](std::string_view v) {
                           // Takes effect at once for the whole program and does not wait for
                           // "Start" or for closing the window.
                           GLO::SENDBYOUTLOOK = v == "1" ? 1 : 0;
                           return true;
                         })},
  };
  // A debtor's row opens no form of its own: its tick is the row's action.
  d.form_call = [](ui::Request, ui::ListHandle&) { return ui::Response::Cancelled; };
  // The window finds its button by name here and hides it, since form_call opens nothing.
  d.on_buttons = [](ui::ListHandle& list) { list.window().hide(list.window().id_of("?Wijzigen"), true); };
  d.print = false;
  d.keep_sort = false;
  d.adds_and_removes = false;
  d.view_button = false;
  d.hide_unoffered = true;
  d.close_text = "Sluiten";
  return d;
}

// Stands for "no marker" both at opening and after a choice that ends in 0.
constexpr const char* no_marker = "~Icons\\bullet_blanc.ico";

// The follow-up's marker on its button: its colour, or the blank bullet for none.
void show_marker(ui::Window& w, ui::ControlId button, std::uint8_t marker) {
  // 0 means that the window has no such control, so there is nothing to put an icon on.
  if (button == 0) return;
  // GETICON sets the icon of a marker on the button and returns 0 when there is none; the blank
  // bullet then takes its place.
  if (Ovlogic::GETICON(marker, "B", w, button) == 0) w.change(button).icon = no_marker;
}

// The follow-up fields of a run, enabled while "Opvolg actie inplannen" is ticked; the marker
// button shows the stored marker from the opening on.
void add_follow_up_controls(ui::ListDecl& d, FollowUp& follow, const std::string& prefix) {
  // The callbacks keep this pointer, so the FollowUp must live as long as the window. Both callers
  // pass a member of the RunState that their other callbacks hold.
  FollowUp* f = &follow;
  // The prefix makes the names, "?AanmaningMarker" or "?OverzichtMarker". The button is found
  // again by this name in its own action and in before_show.
  const std::string marker = "?" + prefix + "Marker";
  // The fields beneath the check box ask f->on themselves whether they are enabled, so ticking it
  // needs no code to switch them. Their values stay when it is unticked.
  std::vector<ui::ListControl> controls = {
      {.kind = ui::ListControl::Kind::Check, .name = "?" + prefix + "Opvolging", .text = "Opvolg actie inplannen",
       .value = ui::bind([f] { return std::string(f->on ? "1" : "0"); },
                         [f](std::string_view v) {
                           f->on = v == "1";
                           return true;
                         })},
      {.kind = ui::ListControl::Kind::DropList, .name = "?" + prefix + "Activiteit", .text = "Activiteit:",
       .value = ui::bind(f->kind), .tooltip = "Selecteer een activiteit", .enabled = [f] { return f->on; },
       .choice_text = &ASR.OMSCHRIJVING, .choice_value = &ASR.NUMMER, .width = 120},
      {.kind = ui::ListControl::Kind::Button, .name = marker, .tooltip = "Selecteer een marker", .icon = no_marker,
       .same_row = true,
       .with_list =
           [f, marker](ui::ListHandle& list) {
             ui::Window& w = list.window();
             const ui::ControlId button = w.id_of(marker);
             // Passes the marker raised by 100, where show_marker passes it as it is: marker 3
             // goes in as 103. What comes back replaces the stored marker. The sum has to fit a
             // byte, so a marker may be 155 at most.
             f->marker = Ovlogic::GETICON(static_cast<std::uint8_t>(f->marker + 100), "B", w, button);
             if (f->marker == 0) w.change(button).icon = no_marker;
           },
       .enabled = [f] { return f->on; }},
      {.kind = ui::ListControl::Kind::Entry, .name = "?" + prefix + "Onderwerp", .text = "Onderwerp:",
       .value = ui::bind(f->subject), .picture = "@s40", .enabled = [f] { return f->on; }},
      {.kind = ui::ListControl::Kind::Entry, .name = "?" + prefix + "OpvolgDatum", .text = "Datum:", .value = ui::bind(f->date),
       .picture = "@d6-", .enabled = [f] { return f->on; }, .calendar = "Selecteer een datum"},
  };
  // The controls are moved one by one, in order, to the end of those already declared.
  for (ui::ListControl& c : controls) d.controls.push_back(std::move(c));
  // An earlier before_show is taken into the new one and runs first, so adding these fields does
  // not drop it. It is tested because there may be none.
  d.before_show = [f, marker, before = std::move(d.before_show)](ui::Window& w) {
    if (before) before(w);
    // Waits for the window, because the button has no id to look up before that.
    show_marker(w, w.id_of(marker), f->marker);
  };
}

}  // namespace

// The settings are read before anything else is built: the controls bind to them, and the
// destructor stores whatever they hold.
rt::ui::ListDecl reminder_run_list(rt::DateNum date) {
  auto s = std::make_shared<RunState>();
  s->settings = read_dunning_settings();
  ui::ListDecl d = debtor_list(s, date, "ProcessAanmaningen", "Aanmaningen", "A");
  // Placed at the front so that "Start" comes before "Alles aan"; "Historie" goes to the end. The
  // handler holds `s`, which keeps the state in existence as long as the declaration.
  d.actions.insert(d.actions.begin(),
                   {.name = "?Start", .text = "Start", .icon = "Icons\\cog_go.ico", .tooltip = "Aanmaningen verzenden",
                    .with_list = [s, date](ui::ListHandle& list) { start_run(*s, date, list); }, .needs_rows = true,
                    .menu_text = "Start"});
  d.actions.push_back({.name = "?Historie", .text = "Historie", .icon = "Icons\\time.ico",
                       .tooltip = "Historie verzonden aanmaningen",
                       .action = [] { ovbase::start_procedure(ovlogic::procedures::BrowseAanmaningen, {}); }});
  // Only the reminder run has this tab; the statement run puts its few options on the window
  // itself.
  d.extra_tabs = {{.text = "Instellingen", .name = "?TabInstellingen", .controls = level_settings(s)}};
  add_follow_up_controls(d, s->settings.follow_up, "Aanmaning");

  return d;
}


// Builds on the same debtor list as the reminders, and adds its own options, an address panel and
// a "Start" that runs the statements.
rt::ui::ListDecl statement_run_list(rt::DateNum date) {
  auto s = std::make_shared<RunState>();
  // Must be set before debtor_list, which reads it while building to choose columns, icons and
  // printer. The destructor goes by it too.
  s->statements = true;
  s->statement = read_statement_settings();
  ui::ListDecl d = debtor_list(s, date, "ProcessRekeningoverzichten", "Rekeningoverzicht", "D");
  d.actions.insert(
      d.actions.begin(),
      {.name = "?Start", .text = "Start", .icon = "Icons\\cog_go.ico", .tooltip = "Rekeningoverzichten verzenden",
       .with_list =
           [s, date](ui::ListHandle& list) {
             // Stored before the question, so the options are kept even when the user then decides
             // against the run.
             store_statement_settings(s->statement);
             if (!ovlogic::ask({.title = "Bevestiging", .text = confirm_text, .icon = rt::MessageIcon::Question})) return;
             std::vector<std::int32_t> ticked;
             for (const std::int64_t k : s->keys)
               if (s->ticks[static_cast<std::int32_t>(k)] != 0) ticked.push_back(static_cast<std::int32_t>(k));
             // The same choice as in start_run: listed debtors with a tick other than 0, by
             // ascending number.
             std::sort(ticked.begin(), ticked.end());
             DunningDocuments documents;
             // Stays selected until this handler ends, and so covers the whole run.
             const rt::report::CurrentPrinter device(s->printer);
             // A debtor whose statement was cancelled stays ticked in the list.
             for (const std::int32_t done : run_statements(ticked, date, s->statement, documents)) {
               // As with the reminders, the finished debtor is marked 2 and leaves `keys`. The
               // loop walks the run's own result, so erasing from `keys` does not disturb it.
               s->ticks[done] = 2;
               std::erase(s->keys, done);
             }
             list.refill();
           },
       .needs_rows = true, .menu_text = "Start"});
  // One filter serves both droplists, which offer the same layouts for print and for e-mail.
  const auto layouts = layouts_of("R");
  std::vector<ui::ListControl> options = {
      {.kind = ui::ListControl::Kind::DropList, .name = "?LayoutRekeningoverzicht", .text = "Lay-out afdruk:",
       .value = ui::bind(s->statement.print_layout), .choice_text = &LAY.OMSCHRIJVING, .choice_value = &LAY.NUMMER,
       .choice_filter = layouts, .width = 140},
      {.kind = ui::ListControl::Kind::DropList, .name = "?LayoutRekeningoverzichtEmail", .text = "Lay-out e-mail:",
       .value = ui::bind(s->statement.mail_layout), .choice_text = &LAY.OMSCHRIJVING, .choice_value = &LAY.NUMMER,
       .choice_filter = layouts, .width = 140},
      flag_check("?OverzichtVervallen", "Alleen vervallen posten opnemen in overzicht", s->statement.overdue_only),
      flag_check("?OverzichtDispuut", "Dispuut posten opnemen in overzicht", s->statement.disputed),
      flag_check("?OverzichtArchief", "Digitaal archiveren in PDF", s->statement.archive),
  };
  // Appended here, so these options come after the printer and before the follow-up fields.
  for (ui::ListControl& c : options) d.controls.push_back(std::move(c));
  // Beside the list the highlighted debtor's address, with where its mail goes when it gets it
  // by e-mail.
  d.panel = ui::ListPanel{.controls = {ui::string("?Adres", ui::bind(s->address))},
                          .on_row =
                              [s](ui::ListHandle&, bool has_row) {
                                // Emptied before the test, so a list without rows does not keep
                                // showing the address of the last debtor.
                                s->address.clear();
                                if (!has_row) return;
                                const auto relation = static_cast<std::int32_t>(REL.NUMMER.value());
                                const bool by_mail = REL.EMAILAANMANING.value() != 0;
                                s->address = Ovlogic::GETADRESLABEL(relation, "T", 0, "");
                                // The label names the debtor's own address already; a contact's
                                // address that the statement goes to instead is added.
                                if (!by_mail) return;
                                const std::string line = "E-mail: " + reminder_address(relation);
                                // The whole line is searched for, label included, so the same
                                // address is not shown twice; one that differs from the label's is
                                // added beneath it.
                                if (s->address.find(line) == std::string::npos) s->address += "\n" + line;
                              },
                          .on_accepted = {}};
  add_follow_up_controls(d, s->statement.follow_up, "Overzicht");
  return d;
}

}  // namespace ovledger::receivables

// Asks for the reference date and runs the statement window on it.
void ProcessRekeningoverzichten() {
  const rt::DateNum date = Ovlogic::GETPEILDATUM();
  // Date 0 means that no date was chosen. Returning here comes before statement_run_list, which
  // would already set a worker to building a table; the caller sees the cancellation in
  // GLOBALRESPONSE.
  if (date == 0) {
    GLOBALRESPONSE = static_cast<std::uint8_t>(rt::ui::Response::Cancelled);
    return;
  }
  // The declaration holds the RunState through its callbacks, so the state, its worker and the
  // unsaved settings live at least until the list has closed.
  rt::ui::ListDecl d = ovledger::receivables::statement_run_list(date);
  ovlogic::run_list(d, Ovledger::settings());
}

// The reminder run's way in, with the same steps as the statements: the date first, then the list
// built on it.
void ProcessAanmaningen() {
  const rt::DateNum date = Ovlogic::GETPEILDATUM();
  if (date == 0) {
    // No reference date: no window, no work table.
    GLOBALRESPONSE = static_cast<std::uint8_t>(rt::ui::Response::Cancelled);
    return;
  }
  rt::ui::ListDecl d = ovledger::receivables::reminder_run_list(date);
  ovlogic::run_list(d, Ovledger::settings());
}
