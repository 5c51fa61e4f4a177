// The account statement of one debtor: the options window (reference date, debtor, printer,
// layout, and paper, sheet or mail), the open items gathered for that debtor into a work table
// of this run's own, handed to the statement letter or written into a sheet.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/procedures.h"
#include "ovledger/ovledger.h"
#include "ovledger/receivables/receivable_reports.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/checks.h"
#include "ovlogic/discounts.h"
#include "ovlogic/document_mail.h"
#include "ovlogic/open_items.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovlogic/table_report.h"
#include "ovlogic/windows.h"
#include "ovlogic/work_files.h"
#include "runtime/core/date.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/window.h"

namespace ovledger::receivables {

namespace statement_detail {

namespace ui = rt::ui;
using ui::bind;
using ui::Window;

// These names must match the controls that statement_options declares, because the window is
// searched by them later on.
constexpr std::string_view relation_entry = "?LOC:Relatie", relation_button = "?Button:Relatie",
                           preview_box = "?LOC:VoorbeeldOpScherm", copy_box = "?LOC:Kopie",
                           payment_box = "?LOC:Betaalverzoek", mail_client_box = "?GLO:SENDBYOUTLOOK",
                           layout_list = "?LAY:Omschrijving";

// The value is read for the current administration. The limits 0 and 255 are those of the byte it
// is cast to, so the cast cannot cut a number off.
std::uint8_t layout_setting(std::string_view key) {
  return static_cast<std::uint8_t>(
      ovlogic::setting_integer(rt::rtrimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key)), 0, 255));
}

// The mail-client box starts from the user's own choice in the preferences.
std::uint8_t user_mail_client() {
  // Without a preferences file there is nothing to read, and the box starts unticked.
  const std::string file = CON::VOORKEUREN.get();
  if (file.empty()) return 0;
  const rt::IniFile ini{std::filesystem::path(file)};
  return ovlogic::setting_integer(rt::rtrimmed(ovlogic::read_user_setting(ini, GLO::USER.get(), "SendByOutlook")), 0,
                                  1) != 0
             ? 1
             : 0;
}

// What the window takes of relation `number`; nullopt when there is none.
struct Debtor {
  // Only kind "D" may have a statement: start_statement refuses a relation of another kind.
  std::string kind, name;
  std::int32_t person = 0;  // the reminder contact, else the invoice contact
  // Presets the payment request box, once when the box appears and again when the debtor changes
  // while it is shown.
  bool payment_requests = false;
};
// Goes through the shared REL buffer but hands back trimmed copies, so callers do not depend on
// what REL holds afterwards. Number 0, a table that does not open and a number that is not found
// all give nullopt, without telling which it was.
std::optional<Debtor> fetch_relation(std::int32_t number) {
  if (number == 0) return std::nullopt;
  const rt::OpenGuard open(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = true});
  if (!open) return std::nullopt;
  REL.clear();
  REL.NUMMER = number;
  if (Access::RELATIE->try_fetch(REL.NummerKey) != rt::data::Status::Ok) return std::nullopt;
  return Debtor{.kind = rt::rtrimmed(REL.SOORT.str()),
                .name = rt::rtrimmed(REL.NAAM.str()),
                .person = static_cast<std::int32_t>(REL.CONTACTAANMANING.value() != 0 ? REL.CONTACTAANMANING.value()
                                                                                      : REL.CONTACTFACTUUR.value()),
                .payment_requests = REL.BETAALVERZOEKAANMANING.value() != 0};
}

// The relation into the RELATIE buffer, for the sheet's title.
void relation_in_buffer(std::int32_t number) {
  // The record stays behind in REL, because statement_sheet builds its heading from REL.NUMMER and
  // REL.NAAM. When the table does not open or the number is unknown, REL is emptied, so the
  // heading cannot carry the name of a relation read earlier.
  const rt::OpenGuard open(*Access::RELATIE, rt::OpenGuard::Options{.report = false, .keep_position = false});
  REL.clear();
  REL.NUMMER = number;
  if (!open || Access::RELATIE->try_fetch(REL.NummerKey) != rt::data::Status::Ok) REL.clear();
}

// A control that the window does not have is passed over, so callers need not know which ones are
// present.
void enable_named(Window& w, std::string_view name, bool on) {
  if (const ui::ControlId id = w.find(name)) w.enable(id, on);
}
// Takes "show" where the window takes "hide", hence the negation.
void show_named(Window& w, std::string_view name, bool on) {
  if (const ui::ControlId id = w.find(name)) w.hide(id, !on);
}

// False for a hidden box and also for one the window does not have.
bool payment_box_shown(Window& w) {
  const ui::ControlId id = w.find(payment_box);
  return id != 0 && !w.control(id).hidden;
}

// After each change: the debtor's name beside its number, and its addresses (and its wish for
// a payment request) taken anew only when the debtor changed.
void reset(Window& w, StatementChoice& c) {
  // A number that is not found empties the name but stays in the entry, so the user can correct
  // it.
  const std::optional<Debtor> debtor = fetch_relation(c.relation);
  c.relation_name = debtor ? debtor->name : std::string();
  if (c.relation == 0) {
    c.email.clear();
    c.addresses.clear();
  } else if (c.relation != c.addresses_of) {
    // Runs only when the number differs from the one the addresses were taken for; with the same
    // debtor an address typed by the user survives. Going from 120 to 135 fetches the addresses of
    // 135 and puts the first in the entry, or leaves it empty when there are none.
    Ovlogic::GETEMAILADRESSEN(c.addresses, c.relation, debtor ? debtor->person : 0);
    c.email = c.addresses.empty() ? std::string() : c.addresses.front();
    // While the box is hidden its value stays as it is; follow_output presets it when the box
    // appears.
    if (payment_box_shown(w)) c.payment_request = debtor && debtor->payment_requests ? 1 : 0;
  }
  // Set after the comparison above, otherwise a change of debtor would never be noticed.
  c.addresses_of = c.relation;
  // The drop-down list is rebuilt on each call from the addresses held, with the address serving
  // as both the value and the text of a choice.
  std::vector<ui::Choice>& known = w.change(w.id_of("?LOC:EMAIL")).choices;
  known.clear();
  for (const std::string& a : c.addresses) known.push_back({a, a});
  w.display();
}

// REL carries the number both ways: it goes into the selection window with the present debtor and
// comes back with the chosen one. When the user leaves without choosing, c.relation keeps its
// value and the result is false.
bool look_up_debtor(StatementChoice& c) {
  REL.clear();
  REL.NUMMER = c.relation;
  if (ovlogic::call_window([] { (void)ovbase::call_procedure(ovlogic::procedures::SelectRelatie, {"D"}); },
                           ui::Request::Select) != ui::Response::Completed)
    return false;
  c.relation = static_cast<std::int32_t>(REL.NUMMER.value());
  return true;
}

// Which controls each output leaves usable: the preview and the printer only on paper, copy
// and layout also with a mail (as the paper choice left them), the addresses and the mail
// client only with a mail, the payment request only with a mail and the service switched on.
void follow_output(Window& w, StatementChoice& c, std::string_view output) {
  // A sheet is neither paper nor mail, so both flags are false and the controls below are switched
  // off for it.
  const bool paper = output == ui::output_printer, mail = output == ui::output_mail;
  enable_named(w, preview_box, paper);
  // A disabled box would still pass its tick on to the statement, so the value goes as well.
  if (!paper) c.preview = 0;
  if (!mail) {
    enable_named(w, copy_box, paper);
    enable_named(w, layout_list, paper);
    enable_named(w, std::string(layout_list) + ":Prompt", paper);
  }
  const bool payments = mail && GLO::TIKKIEACTIEF.load() != 0;
  // Must be read before the next line changes it: only a box that was hidden until now is preset
  // below.
  const bool was_shown = payment_box_shown(w);
  show_named(w, payment_box, payments);
  if (!payments) c.payment_request = 0;
  else if (!was_shown) {
    // Choosing mail a second time does not come here, so a tick the user has set or removed since
    // then is kept.
    const std::optional<Debtor> debtor = fetch_relation(c.relation);
    c.payment_request = debtor && debtor->payment_requests ? 1 : 0;
  }
  // An address already in the entry is left alone. For the layouts below: with mail layout 7 and
  // paper layout 3, choosing mail sets 7 and going back to paper sets 3. If the user picked 5
  // while on mail, going back to paper leaves 5, because it is no longer the mail layout.
  if (mail && c.email.empty() && !c.addresses.empty()) c.email = c.addresses.front();
  // A mail goes in the mail layout where the administration names one; paper in the other.
  if (mail && c.mail_layout != 0) c.layout = c.mail_layout;
  else if (!mail && c.mail_layout != 0 && c.layout == c.mail_layout) c.layout = layout_setting("LayoutRekeningoverzicht");
}

// Does nothing when there is no work table, so a second call does no harm. The name in c.work is
// emptied last, because the file and the comparison with the global both need it.
void remove_work_table(StatementChoice& c) {
  if (c.work.empty()) return;
  ovlogic::OpenItemsFile file(c.work);
  if (file.usable()) file.remove();
  // The global is emptied only while it still names this run's table; a name that something else
  // has put there is not touched.
  if (BST::OPENPOSTEN == c.work) BST::OPENPOSTEN.clear();
  c.work.clear();
}

// The arguments go by position, so their order here is the contract with the report: layout, copy,
// preview, overdue, disputed, date, address, relation and, if asked for, the payment request. The
// result is 0 when the report gives none, which start_statement takes as not sent.
std::uint8_t statement(const StatementChoice& c, std::uint8_t copy, std::uint8_t preview, const std::string& email,
                       bool with_request) {
  std::vector<std::string> arguments = {std::to_string(c.layout),       std::to_string(copy),
                                        std::to_string(preview),        std::to_string(c.overdue_only),
                                        std::to_string(c.disputed),     std::to_string(c.date),
                                        email,                          std::to_string(c.relation)};
  // Left off for the paper copy, so the request goes along only with the statement itself.
  if (with_request) arguments.push_back(std::to_string(c.payment_request));
  // Holds the printer chosen in the window for as long as this function runs, so it has to stand
  // before the call.
  const rt::report::CurrentPrinter device(c.printer);
  const ui::Result r = ovbase::call_procedure(ovlogic::procedures::ReportRekeningOverzicht, arguments);
  return r ? r.as_byte() : 0;
}

// OK: a debtor it must be; its open items at the date into this run's work table; then the
// statement. One that did not go out keeps the window open, its work table removed.
bool start_statement(Window& w, StatementChoice& c, std::string_view output) {
  // A relation that exists but is not a debtor is refused just like an unknown number. Nothing has
  // been made at this point, so there is nothing to remove.
  if (const std::optional<Debtor> debtor = fetch_relation(c.relation); !debtor || debtor->kind != "D") {
    Ovlogic::FOUTIEVEINVOER("U heeft een ongeldige debiteur opgegeven.");
    w.select(w.id_of(relation_entry));
    return false;
  }
  c.work = Ovlogic::GETTEMPFILENAME(1);
  BST::OPENPOSTEN = c.work;
  Ovlogic::PROCESSOPENPOSTEN(std::to_string(c.relation), std::to_string(c.date), c.work);
  // Set once more after the gathering, so that the statement or sheet reads this run's table
  // whatever the call left in the global.
  BST::OPENPOSTEN = c.work;
  // The sheet itself is written in finish_statement, which still needs the work table.
  if (output == ui::output_sheet) return true;
  // The entry may still hold an address after the user changed from mail to paper; it is passed on
  // only for a mail.
  const std::string email = output == ui::output_mail ? rt::rtrimmed(c.email) : std::string();
  if (statement(c, 0, c.preview, email, true) != 0) return true;
  remove_work_table(c);
  return false;
}

// After the statement went out, its paper copy; or the sheet. Then the work table goes.
void finish_statement(StatementChoice& c, std::string_view output) {
  if (output == ui::output_sheet) {
    // Has to come before the sheet is built, since its heading is taken from REL at that moment.
    relation_in_buffer(c.relation);
    ExcelRekeningoverzicht(c.overdue_only, c.disputed, c.date);
  } else if (c.copy != 0) {
    (void)statement(c, 1, 0, std::string(), false);
  }
  // Reached for each output, with or without a copy, so a run that succeeded leaves no work table
  // behind.
  remove_work_table(c);
}

}  // namespace statement_detail

// Sets the starting values and declares the window around them. The controls are bound to the
// fields of *c and the callbacks hold the shared pointer, which keeps those fields alive as long
// as the declaration is.
rt::ui::PrintOptionsDecl statement_options(const std::shared_ptr<StatementChoice>& c) {
  using namespace statement_detail;
  c->date = GLO::BOEKINGSDATUM.load();
  c->layout = layout_setting("LayoutRekeningoverzicht");
  c->mail_layout = layout_setting("LayoutRekeningoverzichtEmail");
  // A printer already present in the choice goes before the general one.
  if (c->printer.empty()) c->printer = rt::rtrimmed(GLO::PRINTER.get());
  c->by_mail_client = user_mail_client();
  // The global follows the box: it is set here for the start and in on_accepted after each change.
  GLO::SENDBYOUTLOOK = c->by_mail_client;

  ui::PrintOptionsDecl d;
  d.procedure = "PresetRekeningoverzicht";
  d.caption = "Afdrukken rekeningoverzicht";
  d.keep_position = true;
  d.output_prompt = "&Uitvoer naar:";
  d.outputs = {{"Printer", "P", "?IMAGE:PRINTER", "Icons\\print.ico"},
               {"Excel", "E", "?IMAGE:EXCEL", "Icons\\table_excel.ico"},
               {"E-mail", "M", "?IMAGE:EMAIL", "Icons\\email_go.ico"}};
  d.options_before = {
      ui::row({ui::prompt("&Peildatum:"), ui::entry("?LOC:Datum", bind(c->date), "@d6-b").width(60),
               ui::calendar_button("?LOC:Datum", std::string(CON::SELECTDATE))}),
      ui::row({ui::prompt("&Debiteur:"), ui::entry(std::string(relation_entry), bind(c->relation), "@n_8b").width(40),
               ui::button(std::string(relation_button), "").icon("Icons\\magnifier.ico").tip("Selecteer een debiteur (F7)"),
               ui::string("?REL:Naam", bind(c->relation_name), "@s40")}),
      ui::check("?LOC:Dispuut", "Dispuut facturen afdrukken", bind(c->disputed)),
      ui::check("?LOC:Vervallen", "Alleen vervallen facturen afdrukken", bind(c->overdue_only)),
      ui::check(std::string(preview_box), "&Voorbeeld tonen op scherm", bind(c->preview)),
      ui::check(std::string(copy_box), "Extra kopie afdrukken", bind(c->copy)),
  };
  // "E" and "M" are the codes of the sheet and the mail in d.outputs above; neither needs a
  // printer.
  d.printer = {.printer = &c->printer, .title = std::string(CON::SELECTPRINTER), .not_for = {"E", "M"},
               .hide_button = false};
  d.row_choice = {.value = bind(c->layout),
                  .rows = [] { return ovlogic::layout_choices("R", true); },
                  .tip = std::string(CON::SELECTLAYOUT)};
  d.address = {.address = &c->email, .with = {std::string(mail_client_box)}};
  // Both boxes start hidden. The payment request box is shown by follow_output, and only for a
  // mail with the service switched on.
  d.options = {
      ui::check(std::string(mail_client_box), "Ver&zenden met Microsoft Outlook", bind(c->by_mail_client))
          .tip("Verzend mail via Microsoft Outlook")
          .hidden(),
      ui::check(std::string(payment_box), "Betaalverzoek aanmaken", bind(c->payment_request)).hidden(),
  };
  d.before_show = [c](Window& w) {
    w.set_picture(w.id_of(relation_entry), Ovlogic::SETRELATIENUMMERSTRING());
    if (const ui::ControlId id = w.find("?BUTTON:PRINTER")) w.set_tooltip(id, std::string(CON::SELECTPRINTER));
    reset(w, *c);
  };
  d.on_output = [c](Window& w, std::string_view output) { follow_output(w, *c, output); };
  d.on_accepted = [c](Window& w, std::string_view control, std::string_view) {
    if (control == mail_client_box) GLO::SENDBYOUTLOOK = c->by_mail_client;
    // The conditions run from left to right: an unknown number opens the selection window, and
    // only when that is left without a choice does the cursor go back to the entry. Number 0
    // passes here, so the entry can be left empty; start_statement refuses it later.
    if (control == relation_entry && c->relation != 0 && !fetch_relation(c->relation) && !look_up_debtor(*c)) {
      reset(w, *c);
      w.select(w.id_of(relation_entry));
      return;
    }
    // The result can be ignored: without a choice the debtor is unchanged, and the reset below
    // then keeps the addresses.
    if (control == relation_button) (void)look_up_debtor(*c);
    reset(w, *c);
  };
  d.before_report = [c](Window& w, std::string_view output) { return start_statement(w, *c, output); };
  d.report = [c](std::string_view output) { finish_statement(*c, output); };
  return d;
}

namespace statement_detail {

std::string number_text(std::int64_t n) { return std::to_string(n); }

// An item with a "DVF" note (joined) is disputed.
bool disputed_item() { return !rt::rtrimmed(MMS.CODE.str()).empty(); }

// Expects the debtor in REL and the open items in the table that BST::OPENPOSTEN names.
ovlogic::TableReport statement_sheet(std::uint8_t overdue_only, std::uint8_t disputed, rt::DateNum date) {
  ovlogic::TableReport t;
  t.procedure = "ExcelRekeningoverzicht";
  t.access = Access::OPENPOSTEN;
  t.relate = Relate::OPENPOSTEN;
  t.plural = "rekeningoverzicht";
  t.caption = "Exporteren rekeningoverzicht";
  t.title = "Rekeningoverzicht";
  t.order = &OPP.RelatieKey;
  // A debtor without items to show gives no message.
  t.when_empty = ovlogic::WhenEmpty::Silent;
  // The join brings in the "DVF" note with the ID of the item. An item without one leaves MMS.CODE
  // empty, which is what disputed_item tests.
  t.arrange = [](rt::View& view) {
    view.join(*Access::MEMOSYSTEEM, MMS.CodeKey, {rt::View::Value(std::string("DVF"))}, {"ID"});
    view.order(&OPP.RelatieKey);
  };
  // With disputed 0 and overdue_only 1, a disputed item is dropped whatever its age, an undisputed
  // one with 0 days overdue is dropped, and one with 12 days stays.
  t.filter = [overdue_only, disputed] {
    if (disputed == 0 && disputed_item()) return false;
    return overdue_only == 0 || OPP.DAGENVERVALLEN.value() != 0;
  };
  // Made here and captured as text, so the heading does not depend on what REL holds while the
  // report runs.
  const std::string heading = "Rekeningoverzicht debiteur: " + number_text(REL.NUMMER.value()) + " " +
                              rt::rtrimmed(REL.NAAM.str()) + " per " + day_text(date);
  t.sheet_heading = [heading] { return std::vector<std::string>{heading}; };
  t.sheet_heading_gap = 1;
  // The heading takes row 1 and the gap row 2, so the column titles stand in row 3. A second
  // heading line or another gap would move the titles, and the 3 has to follow.
  t.sheet_titles = [](std::int32_t ole) {
    Ovlogic::EXCELRIJVET(ole, 1);
    Ovlogic::EXCELRIJVET(ole, 3);
  };
  t.columns = {{.title = "Factuur", .value = ui::bind(OPP.FACTUUR), .picture = "@n_9", .width = 900}};
  t.sheet = {
      {.title = "Factuur", .width = 10, .value = [] { return number_text(OPP.FACTUUR.value()); }},
      {.title = "Datum", .width = 10, .value = [] { return number_text(OPP.DATUM.value()); }, .cell_format = "D"},
      {.title = "Vervaldatum", .width = 10, .value = [] { return number_text(OPP.VERVALDATUM.value()); },
       .cell_format = "D"},
      {.title = "Oud", .width = 10, .value = [] { return number_text(OPP.DAGENOUD.value()); }},
      {.title = "Vervallen", .width = 10, .value = [] { return number_text(OPP.DAGENVERVALLEN.value()); }},
      {.title = "Debet", .width = 9, .format = "#.##0,00", .value = [] { return OPP.DEBET.value().to_string(); },
       .cell_format = "D2b"},
      {.title = "Credit", .width = 9, .format = "#.##0,00", .value = [] { return OPP.CREDIT.value().to_string(); },
       .cell_format = "D2b"},
      {.title = "Saldo", .width = 9, .format = "#.##0,00", .value = [] { return OPP.SALDO.value().to_string(); },
       .cell_format = "D2b"},
  };
  // Columns count from 1: "Totaal" stands under Vervallen, and 6, 7 and 8 are Debet, Credit and
  // Saldo. A column added before these shifts the numbers.
  t.sheet_totals = {{.column = 5, .text = [] { return std::string("Totaal"); }},
                    {.column = 6, .sum = true},
                    {.column = 7, .sum = true},
                    {.column = 8, .sum = true}};
  t.sheet_totals_bold = true;
  return t;
}

}  // namespace statement_detail

}  // namespace ovledger::receivables

void PresetRekeningoverzicht() {
  // Made outside the callback, so the choice lives until run_window has returned.
  auto c = std::make_shared<ovledger::receivables::StatementChoice>();
  ovlogic::run_window({Relate::LAYOUT, Relate::RELATIE}, Ovledger::settings(), [&](const rt::ui::Call& call) {
    const rt::report::CurrentPrinter back(rt::rtrimmed(GLO::PRINTER.get()));
    return rt::ui::run_print_options(ovledger::receivables::statement_options(c), call);
  });
}

// Expects the work table and REL to be filled already, as finish_statement does.
void ExcelRekeningoverzicht(std::uint8_t overdue_only, std::uint8_t disputed, rt::DateNum date) {
  // The memo table has to be open while the report runs, since the view joins the dispute notes
  // from it.
  const rt::OpenGuard memos(*Access::MEMOSYSTEEM, {.report = false});
  ovlogic::run_report(ovledger::receivables::statement_detail::statement_sheet(overdue_only, disputed, date), "E",
                      Ovledger::settings());
}
