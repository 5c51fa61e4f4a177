/*
 * Builds the window in which one repair is entered, changed or viewed, as a declaration of fields,
 * buttons, line grid and hooks that the runtime's document kit carries out. The record lives in
 * the global buffer REP, which the callbacks read and write directly; a shared RepairForm keeps
 * what the record has no place for. UpdateReparatie turns a handled repair into a viewing and
 * stores a new one before its form is declared, so that lines can hang on its number. Opening
 * hooks fill the shared state, accept hooks react to input, and the store hooks decide whether the
 * repair may be saved.
 */
#include "ovrepair/repairs/repair_form.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/addresses.h"
#include "ovlogic/document_rules.h"
#include "ovlogic/icons.h"
#include "ovlogic/article_language.h"
#include "ovlogic/documents.h"
#include "ovlogic/mail_merge.h"
#include "ovlogic/memo_systeem.h"
#include "ovlogic/party.h"
#include "ovlogic/procedure_names.h"
#include "ovlogic/windows.h"
#include "ovpick/afleveradres.h"
#include "ovprint/mail_window.h"
#include "ovrepair/ovrepair.h"
#include "ovrepair/repairs/repair_line_form.h"
#include "ovrepair/repairs/repair_rules.h"
#include "ovrepair/serial/serial_numbers.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/kit/document.h"
#include "runtime/ui/kit/party.h"
#include "runtime/ui/window.h"

namespace ovrepair {

using Kind = rt::ui::FormField::Kind;
using rt::Decimal;
using rt::data::Status;
using rt::ui::ControlState;
using rt::ui::Request;
using rt::ui::Response;

// What one open repair form keeps beside the record.
struct RepairForm {
  // An insert differs from a change in the party block, in the question asked on giving up, and in
  // the field selected first.
  Request request = Request::None;
  std::function<bool(std::int16_t)> refused;
  // Worked out once, when the form is declared, from the View request or the handled status; a
  // status that changes while the form is open does not alter it.
  bool view = false;
  // Zero when the administration has no such customer; the button for the one-time address then
  // stays hidden.
  std::int32_t one_time_debtor = 0;
  // The tick box is bound to this byte and not to REP.STATUS, so ticking it changes nothing in the
  // record until before_store hands it to complete_repair.
  std::uint8_t ready = 0;  // "Gereed"
  std::string serial;      // the serial number last checked
  Decimal guarantee_sales, guarantee_repair;  // of that serial number, as days
  RepairTotals totals;
  // Counted at the last refill of the grid; save_pending uses it to see whether a new repair
  // already has lines.
  int lines = 0;
  // Grid and window are borrowed from the kit, not owned. They are null until the attached and
  // before_show hooks set them, so the helpers that use them test for null first.
  rt::ui::DocumentLines* grid = nullptr;
  rt::ui::Window* window = nullptr;
  // Filled when the party block is added at the end of the header's declaration. take_relation
  // uses it without a test, so it may run only after that.
  std::shared_ptr<rt::ui::Party> party;
};

namespace {

constexpr const char* no_flag = "~Icons\\flag_grey.ico";

// These procedures are reached by name through ovbase, not linked. The states function greys a
// button whose procedure is not found, so a new one needs its has_procedure test there. The
// invoicing name is only looked for here, never called: a ready repair is passed on through
// GLO::STARTPROCESS.
constexpr std::string_view print_preset = ovlogic::procedures::PresetReparatie;
constexpr std::string_view work_order = ovlogic::procedures::PresetWerkbon;
constexpr std::string_view invoicing = ovlogic::procedures::PresetProcessReparatie;
constexpr std::string_view dossier = ovlogic::procedures::CHECKPROJECT;
constexpr std::string_view dossier_unlink = ovlogic::procedures::DOSSIERONTKOPPELEN;
constexpr std::string_view open_items = ovlogic::procedures::BrowseOpenposten;
constexpr std::string_view turnover_graph = ovlogic::procedures::WindowGrafiekOmzet;
constexpr std::string_view sales_history = ovlogic::procedures::BrowseArtikelVerkopen;
// The rights of the customer's side windows.
constexpr std::int16_t right_history = 206, right_open_items = 162, right_graph = 214;

std::string trimmed(const rt::FieldBase& field) { return rt::rtrimmed(field); }

bool ask(const rt::Message& m) { return ovlogic::ask(m); }

std::uint8_t status_now() { return static_cast<std::uint8_t>(REP.STATUS.value()); }

// REL is cleared and given the number before the test, so callers do not go on with a customer
// left there earlier. Customer 0 answers false without reading the table.
bool fetch_relation() {
  REL.clear();
  REL.NUMMER = REP.RELATIE.value();
  return REP.RELATIE.value() != 0 && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok;
}

// The repair's colour flag on its button: the one chosen, or grey for none.
void show_flag(RepairForm& st) {
  if (st.window == nullptr) return;
  rt::ui::Window& w = *st.window;
  const rt::ui::ControlId button = w.id_of("?Vlag");
  // Marker 0 skips the call altogether, and a call that answers 0 falls back to the grey flag too.
  if (REP.MARKER.value() == 0 || Ovlogic::GETICON(static_cast<std::uint8_t>(REP.MARKER.value()), "REP", w, button) == 0)
    w.change(button).icon = no_flag;
}

void choose_flag(RepairForm& st) {
  if (st.window == nullptr) return;
  rt::ui::Window& w = *st.window;
  // The extra 100 is what sets this call apart from the one in show_flag: marker 3 goes in as 103
  // here and as 3 there. The sum is cut to one byte, so a marker must not exceed 155. The answer
  // becomes the new marker, which show_flag then draws.
  REP.MARKER = Ovlogic::GETICON(static_cast<std::uint8_t>(REP.MARKER.value() + 100), "REP", w, w.id_of("?Vlag"));
  show_flag(st);
  w.display();
}

// The dossier button's icon says whether the repair has one.
void show_dossier(RepairForm& st) {
  if (st.window == nullptr) return;
  rt::ui::Window& w = *st.window;
  const rt::ui::ControlId button = w.id_of("?Dossier");
  const char* icon = REP.PROJECT.value() != 0 ? "~Icons\\file_manager.ico" : "~Icons\\file_manager_close.ico";
  // The icon is set only when it differs, while the window is redrawn either way, because callers
  // may have changed REP.PROJECT just before.
  if (w.control(button).icon != icon) w.change(button).icon = icon;
  w.display();
}

// The serial number's guarantee dates, of the row the checks read last.
void read_guarantee(RepairForm& st) {
  // Both dates are reset before the lookup, so an empty or unknown number leaves none standing
  // from the previous one. They are assigned in place because the two display fields are bound to
  // these members.
  st.guarantee_sales = Decimal(0);
  st.guarantee_repair = Decimal(0);
  const std::string number = trimmed(REP.SERIENUMMER);
  if (number.empty()) return;
  SER.clear();
  SER.NUMMER = number;
  if (Access::SERIENUMMER->try_fetch(SER.NummerKey) != Status::Ok) return;
  st.guarantee_sales = Decimal(SER.VERKOOPGARANTIEDATUM.get_int());
  st.guarantee_repair = Decimal(SER.REPARATIEGARANTIEDATUM.get_int());
}

// Only a debtor repairs with us.
std::string relation_refusal() {
  // The order matters: party_row reads the REL buffer, so the fit is judged only after the
  // customer was really fetched. A customer that does not exist and one that does not fit get the
  // same quiet refusal, without a message from here.
  const bool fits = fetch_relation() &&
                    ovlogic::relation_fits(ovlogic::party_row(REL), ovlogic::TradeSide::Sales, false, std::string());
  return fits ? std::string() : std::string(rt::ui::refused_quietly);
}

// Reads REL as it stands and does not fetch it, so the customer must have been read before, as
// relation_refusal does. Condition, shipping and currency are overwritten with the customer's
// defaults even when they were filled in by hand.
void take_relation(RepairForm& st) {
  const ovlogic::RelationDefaults d = ovlogic::relation_defaults(
      ovlogic::party_row(REL), ovlogic::party_fallbacks(ovlogic::TradeSide::Sales), ovlogic::TradeSide::Sales);
  REP.BETALINGSCONDITIE = d.condition;
  REP.VERZENDWIJZE = d.shipping;
  REP.VALUTA = d.currency;
  // The one-time debtor's address is picked per repair through choose_one_time_address, so the
  // customer's default must not replace it.
  if (!st.party->passing()) REP.AFLEVERADRES = d.delivery_address;
}

void choose_one_time_address(RepairForm& st) {
  fetch_relation();
  // The buffer carries the starting point to the selection window: the customer and the address
  // the repair has now.
  AFL.clear();
  AFL.RELATIE = REP.RELATIE.value();
  AFL.NUMMER = REP.AFLEVERADRES.value();
  // Only a completed selection reaches the repair; after a cancelled one REP keeps its address,
  // whatever AFL holds by then.
  if (ovlogic::call_window([] { SelectAfleveradres(1); }, Request::Select) == Response::Completed)
    REP.AFLEVERADRES = AFL.NUMMER.value();
  if (st.window != nullptr) st.window->display();
}

void select_serial_field(RepairForm& st) {
  if (st.window != nullptr) st.window->select(st.window->id_of(rt::ui::control_of(REP.SERIENUMMER)));
}

// The number chosen in the register's lookup; false when none was chosen.
bool serial_from_lookup() {
  SER.clear();
  // What was typed so far goes along as the lookup's starting value. REP gets a number back only
  // when the window completes, so cancelling leaves the typed text in the field.
  SER.NUMMER = trimmed(REP.SERIENUMMER);
  if (ovlogic::call_window(SelectSerienummer, Request::Select) != Response::Completed) return false;
  REP.SERIENUMMER = trimmed(SER.NUMMER);
  return true;
}

// The number taken: a sold item brings its article (and, on Yes, its customer).
void serial_taken(RepairForm& st) {
  (void)check_serial_number(false, ask);
  // Remembering the number is what lets serial_changed return at once when the same entry is
  // reported again. It has to happen after a number is accepted, not before, or a refused number
  // would pass as already checked.
  st.serial = trimmed(REP.SERIENUMMER);
  read_guarantee(st);
  if (st.window != nullptr) st.window->display();
}

// The serial number typed or changed: checked against the register, once per number; one that
// is not added opens the register's lookup, and none chosen there leaves the field selected.
void serial_changed(RepairForm& st, bool typed) {
  const std::string number = trimmed(REP.SERIENUMMER);
  // Compared without case: typing "ab12" over "AB12" asks nothing again. An empty field with an
  // empty last number ends here as well.
  if (rt::compare_nocase(number, st.serial) == 0) return;
  // Three outcomes. A number that passes the check is taken. A typed one that fails opens the
  // lookup, and is taken when a number is chosen there. A failing number that was not typed, or a
  // lookup without a choice, only selects the field; st.serial then keeps the old number, so the
  // next attempt is checked again.
  if (!check_serial_number(typed, ask) && (!typed || !serial_from_lookup())) {
    select_serial_field(st);
    return;
  }
  serial_taken(st);
}

// The button's path skips the once-per-number test of serial_changed, so choosing the same number
// again does repeat the check and read the guarantee dates afresh.
void choose_serial(RepairForm& st) {
  if (!serial_from_lookup()) {
    select_serial_field(st);
    return;
  }
  serial_taken(st);
}

// The repaired article typed: its texts in the customer's language.
void article_changed() {
  const std::string code = trimmed(REP.ARTIKEL);
  if (code.empty()) return;
  ART.clear();
  ART.CODE = code;
  // An unknown code is wiped from the field, but the descriptions already in the repair stay. An
  // empty code changes nothing at all.
  if (Access::ARTIKEL->try_fetch(ART.CodeKey) != Status::Ok) {
    REP.ARTIKEL = "";
    return;
  }
  // Has to stand between the fetch and the copies below, because the texts are taken from the ART
  // buffer after this call.
  Ovlogic::GETARTIKELTAAL(code, static_cast<std::int32_t>(REP.RELATIE.value()));
  REP.OMSCHRIJVING = ART.OMSCHRIJVING.str();
  REP.OMSCHRIJVINGTONEN = ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value();
  // The long text is copied only when the article wants it shown. Otherwise the repair keeps the
  // text it had, and the flag copied above greys its field. At most 400 bytes are taken, so a text
  // of 450 loses its last 50; a shorter one is copied whole.
  if (ART.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0)
    REP.OMSCHRIJVINGUITGEBREID = ART.OMSCHRIJVINGUITGEBREID.str().substr(0, 400);
}

// Derives the states from the current record and form instead of switching controls as events
// happen, so a change of customer, status or tick needs no enabling code of its own. A new button
// that depends on the record belongs in this list. The test for the extra tab relies on the status
// numbers rising with the progress of the work.
std::vector<std::pair<std::string, ControlState>> states(const RepairForm& st) {
  const std::uint8_t s = status_now();
  const bool v = st.view;
  const bool customer = REP.RELATIE.value() != 0;
  // The lowest bit of AFGEDRUKT. The print button sets the bit whose number is the status at that
  // moment, so this bit belongs to the lowest status, and later prints add bits without clearing
  // it.
  const bool rma_printed = (REP.AFGEDRUKT.value() & 1) != 0;
  std::vector<std::pair<std::string, ControlState>> out = {
      // "Datum in" waits for the RMA's confirmation while the goods are not in.
      {rt::ui::control_of(REP.DATUMIN), {.disabled = v || (s == status_rma && !rma_printed)}},
      {rt::ui::control_of(REP.DATUMUIT), {.hidden = s != status_handled, .disabled = true}},
      {"?RMABinnen", {.hidden = !(s == status_rma && rma_printed), .disabled = v}},
      {"?LOC:GEREED", {.hidden = s != status_treatment && s != status_ready, .disabled = v}},
      {rt::ui::control_of(REP.ACTIE), {.disabled = v || st.ready != 0}},
      {"?Werkbon", {.hidden = s != status_received && s != status_treatment,
                    .disabled = v || !ovbase::has_procedure(work_order)}},
      {"?Afdrukken", {.disabled = v || (s == status_ready ? !ovbase::has_procedure(invoicing)
                                                          : !ovbase::has_procedure(print_preset))}},
      {"?TabExtra", {.hidden = s < status_treatment}},
      {"?CALLLOOKUP:EENMALIGEDEBITEUR", {.hidden = st.one_time_debtor == 0 || REP.RELATIE.value() != st.one_time_debtor,
                                          .disabled = v}},
      {rt::ui::control_of(REP.AFLEVERADRES),
       {.hidden = st.one_time_debtor != 0 && REP.RELATIE.value() == st.one_time_debtor}},
      {"?LOC:CONTACTPERSOON", {.disabled = v || !customer}},
      {"?CALLLOOKUP:SERIENUMMER", {.disabled = v}},
      {"?InfoKlant", {.disabled = v || REP.ACTIE.value() == 0}},
      {"?Vlag", {.disabled = v}},
      {"?Dossier", {.disabled = v || !ovbase::has_procedure(dossier)}},
      // The bell stands for the customer's note, and shows only where there is one.
      {"?Bel", {.hidden = !customer || !ovlogic::has_relation_note(static_cast<std::int32_t>(REP.RELATIE.value()))}},
      // The customer's side windows, each on a thread of its own.
      {"?Openposten", {.disabled = v || !customer || st.refused(right_open_items) || !ovbase::has_procedure(open_items)}},
      {"?Omzet", {.disabled = v || !customer || st.refused(right_graph) || !ovbase::has_procedure(turnover_graph)}},
      {"?Historie", {.disabled = v || !customer || st.refused(right_history) || !ovbase::has_procedure(sales_history)}},
      {rt::ui::control_of(REP.OMSCHRIJVINGUITGEBREID), {.disabled = v || REP.OMSCHRIJVINGTONEN.value() == 0}},
  };
  return out;
}

// The header's fields, "Algemeen" first.
std::vector<rt::ui::FormField> header_fields(const std::shared_ptr<RepairForm>& st) {
  // Many callbacks below hold the plain pointer from st.get(). It stays valid because other hooks
  // of the same declaration, such as on_open and control_states, hold the shared pointer itself; a
  // callback that outlives the declaration would need its own copy.
  std::vector<rt::ui::FormField> f;
  f.push_back(rt::ui::lookup({.prompt = "&Klant:", .field = &REP.RELATIE, .width = 8, .picture = "@n_8b",
                              .tooltip = "Geef hier een geldig klantnummer op"},
                             {.argument = "K"}));
  // An address number counts only within its customer, which is why REP.RELATIE goes in front of
  // it in the key.
  f.push_back(rt::ui::lookup({.prompt = "Afleveradres:", .field = &REP.AFLEVERADRES, .width = 7, .picture = "@n_6b",
                              .tooltip = "Geef hier een afleveradres op (alleen indien afwijkend)"},
                             {.other = Access::AFLEVERADRES, .key = &AFL.RelatieKey,
                              .list_with = ovpick::select_afleveradres, .argument = "0",
                              .key_before = {&REP.RELATIE}}));
  f.push_back({.kind = Kind::Button, .prompt = "Eenmalige debiteur", .name = "?CALLLOOKUP:EENMALIGEDEBITEUR",
               .accepted = [s = st.get()] { choose_one_time_address(*s); }, .same_line = true});
  // The list depends on the customer: choices_follow answers the customer number as text, so
  // another customer can be told from the text alone and the contacts chosen anew. The name
  // differs from the field's own because the list shows a composed contact name while REP.PERSOON
  // stores the number.
  f.push_back({.kind = Kind::DropList, .prompt = "Contactpersoon:", .field = &REP.PERSOON, .width = 30,
               .tooltip = "Selecteer een contactpersoon", .choice_value = &PER.NUMMER,
               .choice_filter =
                   [](rt::View& v) {
                     // Starts from an empty filter, so the condition for an earlier customer
                     // cannot pile up with this one. Without the condition the contacts of other
                     // customers would be offered.
                     v.clear_filter();
                     v.order(&PER.RelatieKey);
                     v.filter(0, "RELATIE", rt::data::Condition::Op::Eq, std::int64_t{REP.RELATIE.value()});
                   },
               .name = "?LOC:CONTACTPERSOON",
               .choice_text_of =
                   [](const rt::Record& row) {
                     return rt::fit_string(Ovlogic::contact_name(static_cast<const PERSOON&>(row)), 30);
                   },
               .choices_follow = [] { return std::to_string(REP.RELATIE.value()); }});
  f.push_back({.kind = Kind::Date, .prompt = "Datum in:", .field = &REP.DATUMIN, .width = 13, .picture = "@d6-b",
               .history = true, .read_only_in_view = true, .calendar = std::string(CON::SELECTDATE)});
  f.push_back({.kind = Kind::Date, .prompt = "Datum uit:", .field = &REP.DATUMUIT, .width = 13, .picture = "@d6-b",
               .read_only_in_view = true});
  f.push_back(rt::ui::lookup({.prompt = "Valuta:", .field = &REP.VALUTA, .width = 5,
                              .tooltip = "Geef hier een geldige valutasoort op"}));
  f.push_back(rt::ui::lookup({.prompt = "Betalingsconditie:", .field = &REP.BETALINGSCONDITIE, .width = 4,
                              .tooltip = "Geef hier een geldige betalingsconditie op"},
                             {.argument = "V"}));
  f.push_back(rt::ui::lookup({.prompt = "Verzendwijze:", .field = &REP.VERZENDWIJZE, .width = 4}));
  f.push_back(rt::ui::entry({.prompt = "Referentie:", .field = &REP.REFERENTIE, .width = 30}));
  f.push_back(rt::ui::entry({.prompt = "Opmerking:", .field = &REP.OPMERKING, .width = 30}));
  // Not a lookup of the kit's: an unknown number is first offered to the register, and only a
  // number not added opens the lookup.
  f.push_back(rt::ui::entry({.prompt = "&Serienummer:", .field = &REP.SERIENUMMER, .width = 20,
                             .new_column = true}));
  // Refers to the entry just pushed, so nothing may come between the two statements. Here the
  // number counts as typed, which lets a refused one open the lookup; on_user_accepted reports the
  // same field as not typed.
  f.back().accepted = [s = st.get()] { serial_changed(*s, true); };
  f.push_back({.kind = Kind::Button, .prompt = "", .tooltip = "Selecteer een serienummer",
               .name = "?CALLLOOKUP:SERIENUMMER", .accepted = [s = st.get()] { choose_serial(*s); },
               .same_line = true, .icon = "Icons\\magnifier.ico"});
  f.push_back({.kind = Kind::Display, .prompt = "Garantie (verkoop) t/m:", .picture = "@d6-b",
               .name = "?LOC:GARANTIEVERKOOP", .value = rt::ui::bind(st->guarantee_sales)});
  f.push_back({.kind = Kind::Display, .prompt = "Garantie (reparatie) t/m:", .picture = "@d6-b",
               .name = "?LOC:GARANTIEREPARATIE", .value = rt::ui::bind(st->guarantee_repair)});
  f.push_back(rt::ui::check({.prompt = "Reparatie valt nog onder garantie", .field = &REP.GARANTIE}));
  f.push_back(rt::ui::check({.prompt = "Afgegeven door klant, klant haalt ook weer op", .field = &REP.BALIEOPDRACHT}));
  f.push_back(rt::ui::lookup({.prompt = "&Artikel:", .field = &REP.ARTIKEL, .width = 14}));
  // Also tied to the entry pushed directly above it.
  f.back().accepted = [] { article_changed(); };
  f.push_back(rt::ui::entry({.prompt = "Omschrijving:", .field = &REP.OMSCHRIJVING, .width = 30}));
  f.push_back(rt::ui::entry({.prompt = "Medewerker:", .field = &REP.MEDEWERKER, .width = 3}));
  f.push_back(rt::ui::lookup({.prompt = "Actie/status:", .field = &REP.ACTIE, .width = 4}));
  f.push_back({.kind = Kind::Check, .prompt = "Gereed", .name = "?LOC:GEREED", .value = rt::ui::bind(st->ready)});
  return f;
}

// A text file of the template folder appended to the complaint or the work done; one that
// would not fit is refused, named, and the text stays as it was.
void append_text(rt::FieldBase& memo, const char* title, const char* pattern) {
  // The dialog starts in the template folder and shows only files of the given pattern, which
  // keeps complaint texts and intervention texts apart.
  const std::optional<std::filesystem::path> chosen =
      rt::ui::ask_open_file(title, {{"Ovrim teksten", pattern}}, ovlogic::template_folder());
  // Cancelling the dialog is no error and passes without a message.
  if (!chosen || chosen->empty()) return;
  // The joined text is built beside the memo, which is written only after success; that is how a
  // refused file leaves the memo untouched.
  const ovlogic::Outcome<std::string> text = with_text_file(memo.get_text(), *chosen);
  if (!text) {
    ovlogic::tell({.title = "Fout", .text = text.message, .icon = rt::MessageIcon::Stop});
    return;
  }
  memo.set_text(*text);
}

std::vector<rt::ui::FormField> extra_fields() {
  std::vector<rt::ui::FormField> f;
  rt::ui::FormField complaint{.kind = Kind::Memo, .prompt = "Klacht:", .field = &REP.KLACHT, .width = 60,
                              .read_only_in_view = true, .lines = 5};
  rt::ui::FormField work{.kind = Kind::Memo, .prompt = "Interventie:", .field = &REP.INTERVENTIE, .width = 60,
                         .read_only_in_view = true, .lines = 5};
  f.push_back(complaint);
  f.push_back({.kind = Kind::Button, .prompt = "Selecteer een tekst", .tooltip = "Selecteer een klachtomschrijving",
               .name = "?KlachtTekst",
               .accepted = [] { append_text(REP.KLACHT, "Selecteer een klachtomschrijving", "*.ktxt"); },
               .focus_after = rt::ui::control_of(REP.KLACHT)});
  f.push_back(work);
  f.push_back({.kind = Kind::Button, .prompt = "Selecteer een tekst", .tooltip = "Selecteer een interventie omschrijving",
               .name = "?InterventieTekst",
               .accepted = [] { append_text(REP.INTERVENTIE, "Selecteer een interventie omschrijving", "*.itxt"); },
               .focus_after = rt::ui::control_of(REP.INTERVENTIE)});
  f.push_back(rt::ui::check({.prompt = "Toon uitgebreide artikelomschrijving op reparatiebon",
                             .field = &REP.OMSCHRIJVINGTONEN}));
  f.push_back({.kind = Kind::Memo, .prompt = "Uitgebreide omschrijving:", .field = &REP.OMSCHRIJVINGUITGEBREID,
               .width = 60, .read_only_in_view = true, .lines = 4});
  return f;
}

void open_line_form(RepairForm& st, Request request) {
  // The line window runs inside the grid's line_form instead of being called directly, so the
  // grid, which knows the selected row, surrounds the call. The request goes to both: to the grid
  // and to the window.
  if (st.grid == nullptr) return;
  (void)st.grid->line_form(request, [request] { (void)ovlogic::call_window(UpdateReparatieRegel, request); });
  if (st.window != nullptr) st.window->display();
}

void add_lines(rt::ui::DocumentDecl& d, const std::shared_ptr<RepairForm>& st) {
  const auto right = rt::ui::Align::Right;
  // The grid reads REGEL along its repair key for the number in REP.NUMMER. The value functions of
  // the columns read the REG buffer, so they give the right text only while the row being drawn is
  // in it.
  d.grid = rt::ui::LineGrid{
      .tab = "Algemeen",
      .lines = Access::REGEL,
      .relate = Relate::REGEL,
      .key = &REG.ReparatieKey,
      .header_fields = {&REP.NUMMER},
      .columns =
          {
              {.name = "Reg", .title = "Reg",
               .value = [] {
                 // A hidden line shows "n.a" in place of its number. For the others the decimals
                 // are cut off, not rounded: 2.5 would show as 2.
                 return REG.VERBERGEN.value() != 0 ? std::string("n.a")
                                                   : REG.REPARATIEREGEL.value().truncate(0).to_string();
               },
               .width = 20},
              {.name = "Artikelcode", .title = "Artikelcode", .field = &REG.ARTIKEL, .width = 60},
              {.name = "Omschrijving", .title = "Omschrijving", .field = &REG.OMSCHRIJVING, .width = 160},
              {.name = "Aantal", .title = "Aantal", .value = [] { return Ovlogic::DECIMAALNAARSTRING(REG.GELEVERD.value()); },
               .width = 40, .align = right},
              {.name = "Eenheid", .title = "", .field = &REG.EENHEID, .width = 18},
              {.name = "Prijs", .title = "Prijs", .field = &REG.PRIJS, .width = 48, .picture = "@n10`2b", .align = right},
              {.name = "Korting", .title = "Korting",
               .value = [] { return Ovlogic::DECIMAALNAARSTRING(REG.KORTING.value(), "%"); }, .width = 32,
               .align = right},
              {.name = "Bedrag", .title = "Bedrag", .field = &REG.BEDRAG, .width = 56, .picture = "@n-12`2",
               .align = right},
          },
      .band = rt::ui::stripe_colour,
      .stored = true,
  };
  d.attached = [st](rt::ui::DocumentLines& lines) { st->grid = &lines; };
  d.refill = [st](const rt::ui::DocumentLines& lines) {
    st->lines = lines.size();
    // The totals are worked out again from the stored lines at each refill. When that fails an
    // empty set of totals replaces them, so no figures of an earlier state remain on the form.
    const ovlogic::Outcome<RepairTotals> t = repair_totals(repair_lines(static_cast<std::int32_t>(REP.NUMMER.value())));
    st->totals = t ? *t : RepairTotals{};
  };
  // A reference into the shared state: the total fields are given the very members that the refill
  // hook assigns to, not copies of the figures at declaration time. The figure helper takes its
  // value by reference for the same reason.
  const RepairTotals& t = st->totals;
  const char* money = "@n-14`2";
  const auto figure = [money](const char* name, const char* prompt, const Decimal& value) {
    return rt::ui::TotalField{.name = name, .prompt = prompt, .value = rt::ui::figure_of(value, money),
                              .group = "?GROEP:TOTAAL", .group_text = "Totaal"};
  };
  d.totals = {figure("?LOC:SUBTOTAAL", "Subtotaal:", t.subtotal),
              figure("?LOC:VERZENDKOSTEN", "Verzendkosten:", t.shipping),
              figure("?LOC:TOTAALEXCL", "Totaal excl. BTW:", t.total_excl),
              figure("?LOC:BTWTOTAAL", "BTW:", t.vat),
              figure("?LOC:TOTAALINCL", "Totaal incl. BTW:", t.total_incl)};
  // Customer, shipping method and currency can alter the totals while no line changes, so each of
  // them triggers the refill too.
  d.refill_after = {&REP.RELATIE, &REP.VERZENDWIJZE, &REP.VALUTA};
  // A line can be added only once the repair has a customer; with number 0 inserting stays off.
  d.grid.line_form = {.open = [s = st.get()](Request r) { open_line_form(*s, r); },
                      .insertable = [] { return REP.RELATIE.value() != 0; }};
  d.grid.buttons = rt::ui::line_buttons();
  d.grid.scan = rt::ui::ScanEntry{
      .name = "?LOC:EAN",
      .switch_name = "?LOC:SCANNENEAN",
      .off_text = "Scannen: UIT",
      .on_text = "Scannen: AAN",
      .tooltip = "Onderdelen toevoegen aan reparatie opdracht",
      .picture = "@n_14",
      .scanned =
          [s = st.get()](const std::string& value) {
            // The code as its digits, whatever separators its picture shows.
            std::string digits;
            // A code that arrives as "12.345.678" becomes "12345678" before it is parsed.
            for (const char c : value)
              if (c >= '0' && c <= '9') digits += c;
            const std::optional<Decimal> ean = Decimal::parse(digits);
            // Input without a usable number, or with only zeros, is dropped without a message.
            if (!ean || ean->is_zero()) return;
            const std::string refused = add_scanned_article(*ean);
            if (!refused.empty())
              ovlogic::tell({.title = "Fout", .text = refused, .icon = rt::MessageIcon::Stop});
            // The scanned article goes into the table outside the grid's knowledge, so the grid
            // has to read its rows again. This runs after a refusal as well.
            if (s->grid != nullptr) s->grid->reread();
          },
  };
}

}  // namespace

// Starts with a fresh state; the overload below takes the state from its caller, who can then keep
// hold of it.
rt::ui::DocumentDecl repair_document(const rt::ui::Call& call) {
  return repair_document(std::make_shared<RepairForm>(), call);
}

rt::ui::DocumentDecl repair_document(const std::shared_ptr<RepairForm>& st, const rt::ui::Call& call) {
  // REP must hold the repair before this is called: the view flag, the ready tick, the captions
  // and the extra texts' bindings all start from that buffer.
  st->request = call.request;
  // The call is copied into the function, because rights are asked long after this declaration has
  // been built.
  st->refused = [call](std::int16_t right) { return call.is_refused(right); };
  st->view = call.request == Request::View || status_now() == status_handled;
  st->one_time_debtor = static_cast<std::int32_t>(ovlogic::passing_relation(GLO::ADMIN.load()));
  st->ready = status_now() == status_ready ? 1 : 0;

  rt::ui::DocumentDecl d;
  rt::ui::FormDecl& f = d.header;
  f.procedure = "UpdateReparatie";
  f.access = Access::REPARATIE;
  f.relate = Relate::REPARATIE;
  const std::uint8_t status = status_now();
  const std::int64_t number = REP.NUMMER.value();
  // Status and number are fixed in the captions here, so a caption does not follow a status that
  // changes while the form is open.
  f.captions = {repair_caption(Mode::View, status, number), repair_caption(Mode::Insert, status, number),
                repair_caption(Mode::Change, status, number)};
  f.tabs = {{.text = "Algemeen", .fields = header_fields(st)},
            {.text = "Extra", .fields = extra_fields(), .name = "?TabExtra"}};
  ovlogic::reserve_document(f, "REP", REP.NUMMER, &REP.NummerKey);
  // A handled repair is only looked at.
  f.view_only = [] { return status_now() == status_handled; };

  f.buttons = {
      {.name = "?RMABinnen", .text = "RMA binnen melden", .tooltip = "RMA binnen melden",
       .action = [] {
         // The booking date is filled in only when the field is empty, so a date the user typed is
         // kept. The status is not touched here.
         if (REP.DATUMIN.get_int() == 0) REP.DATUMIN = GLO::BOEKINGSDATUM.load();
       },
       .changes_record = true, .saves_and_closes = true},
      // The status mail goes to the desktop's mail program as a draft, for the user to send.
      {.name = "?InfoKlant", .text = "Info klant", .tooltip = "Klant informeren over de status van de reparatie",
       .action =
           [] {
             // An empty answer means the mail was handed over; any other text is the reason it was
             // not, and is shown as it came.
             const std::string refused = ovprint::hand_to_mail_program(status_mail());
             if (!refused.empty()) ovlogic::tell({.title = "Fout", .text = refused, .icon = rt::MessageIcon::Stop});
           }},
      {.name = "?Vlag", .tooltip = "Markeer reparatie met een vlag", .action = [s = st.get()] { choose_flag(*s); },
       .icon = no_flag, .changes_record = true},
      {.name = "?Bel", .tooltip = "Notitie bij de klant",
       .action = [] { Ovlogic::UPDATEMEMOSYSTEEM("REL", static_cast<std::int32_t>(REP.RELATIE.value())); },
       .icon = "Icons\\bell.ico"},
      // The repair's dossier: linked through the dossiers' own check, which answers the dossier.
      {.name = "?Dossier", .text = "Dossier", .tooltip = "Documentbeheer",
       .action =
           [s = st.get()] {
             // An empty answer leaves the present link alone, while a given number becomes the new
             // one. The icon is refreshed in both cases.
             const rt::ui::Result linked = ovbase::call_procedure(
                 dossier, {"REP", std::to_string(REP.PROJECT.value()), std::to_string(REP.NUMMER.value()), "0"});
             if (!linked.empty()) REP.PROJECT = linked.as_long();
             show_dossier(*s);
           },
       .icon = "~Icons\\file_manager_close.ico", .changes_record = true},
      {.name = "?Openposten", .text = "Openposten", .tooltip = "Toon openstaande posten van klant",
       .action =
           [] {
             (void)ovbase::start_procedure(open_items, {std::to_string(REP.RELATIE.value()),
                                                        std::to_string(GLO::BOEKINGSDATUM.load()), ""});
           },
       .icon = "Icons\\coins_green.ico"},
      {.name = "?Omzet", .text = "Omzet", .tooltip = "Toon omzet in grafiek van klant",
       .action = [] { (void)ovbase::start_procedure(turnover_graph, {std::to_string(REP.RELATIE.value()), "", ""}); },
       .icon = "Icons\\chart_bar.ico"},
      {.name = "?Historie", .text = "Historie", .tooltip = "Toon verkoop historie",
       .action =
           [s = st.get()] {
             std::string article;
             // The selected line is in REG only for the length of the call, so its article code is
             // copied out inside. Without a grid or a selected line the article stays empty and
             // goes along as an empty argument.
             if (s->grid != nullptr) (void)s->grid->peek_selected([&article] { article = trimmed(REG.ARTIKEL); });
             (void)ovbase::start_procedure(sales_history, {std::to_string(REP.RELATIE.value()), article});
           },
       .icon = "Icons\\database_go.ico"},
      {.name = "?Notitie", .text = "Notitie", .tooltip = "Notitie bij deze reparatie",
       .action = [] { Ovlogic::UPDATEMEMOSYSTEEM("REP", static_cast<std::int32_t>(REP.NUMMER.value())); }},
      // The work order stores the repair itself: it is read again, and once printed (1) or
      // stored without printing (2) the repair is in treatment and the form completes as OK.
      {.name = "?Werkbon", .text = "Werkbon", .tooltip = "Werkbon afdrukken", .changes_record = true,
       .saves_and_closes = true,
       .proceed = [] {
         const rt::ui::Result done = ovbase::call_procedure(work_order, {});
         // A call without a result counts as 0, so it ends like a refusal: the function answers
         // false before anything in the repair is changed.
         const std::uint8_t answer = done ? done.as_byte() : 0;
         if (answer != 1 && answer != 2) return false;
         const std::int64_t number = REP.NUMMER.value();
         REP.NUMMER = number;
         (void)Access::REPARATIE->try_fetch(REP.NummerKey);
         // Sets the whole field, unlike the print button, which adds one bit to it. The lowest bit
         // stays on, so rma_printed still holds afterwards. Answer 2 leaves the field as it was
         // just read.
         if (answer == 1) REP.AFGEDRUKT = 1 | printed_work_order;
         // Only raises the status: a repair that is already ready or further on is not set back.
         // It comes after the fetch, which would otherwise overwrite it.
         if (status_now() < status_treatment) REP.STATUS = status_treatment;
         return true;
       }},
      // A ready repair goes to invoicing through the list, once the form stored it.
      // Any other status prints its document first, and stores the repair only once it was made.
      {.name = "?Afdrukken", .text = "Afdrukken", .tooltip = "Afdrukken", .icon = "Icons\\print.ico",
       .changes_record = true, .saves_and_closes = true,
       .flag = [](bool stored) { GLO::STARTPROCESS = stored && status_now() == status_ready ? 1 : 0; },
       .proceed = [] {
         // A ready repair prints nothing here; answering true lets the store go ahead, after which
         // the flag hook raises GLO::STARTPROCESS.
         if (status_now() == status_ready) return true;
         const rt::ui::Result made = ovbase::call_procedure(print_preset, {});
         if (!made || made.as_byte() == 0) return false;
         // Adds the bit of the present status and keeps the others: printing in status 2 adds 4,
         // so a value of 1 becomes 5.
         REP.AFGEDRUKT = static_cast<std::uint8_t>(REP.AFGEDRUKT.value() | (1u << status_now()));
         return true;
       }},
  };
  f.hot_keys = {{.key = rt::ui::ctrl(rt::ui::letter('U')), .action = [s = st.get()] {
                   if (s->window == nullptr) return;
                   const rt::ui::ControlId print = s->window->id_of("?Afdrukken");
                   // Ctrl+U turns the print button over: greyed when it was usable, usable when it
                   // was greyed.
                   s->window->enable(print, !s->window->usable(print));
                 }},
                // Ctrl+Shift+D unlinks the repair from its dossier.
                {.key = {rt::ui::letter('D'), rt::ui::modifier::Ctrl | rt::ui::modifier::Shift}, .action = [s = st.get()] {
                   // A viewed form, a repair without a dossier and a missing procedure all end
                   // here without a message.
                   if (s->view || REP.PROJECT.value() == 0 || !ovbase::has_procedure(dossier_unlink)) return;
                   (void)ovbase::call_procedure(dossier_unlink, {std::to_string(REP.PROJECT.value())});
                   // Cleared after the call, since the call needs the dossier's number. Its answer
                   // is not looked at. The change is made in the buffer and reaches the table when
                   // the form is stored.
                   REP.PROJECT = 0;
                   show_dossier(*s);
                 }}};

  f.before_show = [st](rt::ui::Window& w) {
    // Must come before the two calls below, which return at once while the form has no window.
    st->window = &w;
    show_flag(*st);
    show_dossier(*st);
    // Chosen from the status when the window is shown, and not revised while it stays open.
    w.set_tooltip(w.id_of("?Afdrukken"), status_now() == status_rma         ? "Bevestiging RMA afdrukken"
                                     : status_now() == status_received  ? "Afhaalbon voor klant afdrukken"
                                     : status_now() == status_treatment ? "Prijsopgaaf afdrukken"
                                     : status_now() == status_ready     ? "Retourbon afdrukken"
                                                                        : "(Kopie) retourbon afdrukken");
    // A change to a repair in the RMA status starts at the date the goods came in; in the other
    // cases the customer comes first.
    w.select(w.id_of(st->request == Request::Change && status_now() == status_rma ? rt::ui::control_of(REP.DATUMIN)
                                                                                   : rt::ui::control_of(REP.RELATIE)));
  };
  f.on_open = [st] {
    // The stored number counts as already checked, so opening an existing repair asks nothing
    // about it. The guarantee dates are not part of the repair and are looked up from the serial
    // number.
    st->serial = trimmed(REP.SERIENUMMER);
    read_guarantee(*st);
  };
  f.on_user_accepted = [st](const rt::FieldBase& field) {
    // Fields are told apart by their address, which works because REP is the one shared buffer.
    // For a number that the field's own hook has just taken, serial_changed finds it unchanged and
    // does nothing.
    if (&field == &REP.SERIENUMMER) serial_changed(*st, false);
    // Redrawn after each accepted field, since one entry can fill others, as an article does with
    // its descriptions.
    if (st->window != nullptr) st->window->display();
  };
  f.control_states = [st] { return states(*st); };
  // A new repair's scanned and entered lines are stored already: giving it up asks first.
  f.save_pending = [st] { return st->request == Request::Insert && st->lines > 0; };

  // Ties the customer field to the sales rules: fits can turn a customer down and take copies the
  // defaults of an accepted one. The hooks below give the block what only this form knows.
  rt::ui::PartyBlock party = ovlogic::party_block(ovlogic::TradeSide::Sales, REP.RELATIE, REP.BETALINGSCONDITIE);
  party.is_new = [s = st.get()] { return s->request == Request::Insert; };
  party.fits = [] { return relation_refusal(); };
  party.take = [s = st.get()] { take_relation(*s); };
  party.passing = [s = st.get()] { return std::int64_t{s->one_time_debtor}; };
  party.choose_address = "?CALLLOOKUP:EENMALIGEDEBITEUR";
  party.address = &REP.AFLEVERADRES;
  party.contact = &REP.PERSOON;
  party.viewing = [s = st.get()] { return s->view; };
  st->party = rt::ui::add_party_block(f, std::move(party));

  f.before_store = [st]() -> rt::ui::Verdict {
    // Has the last word before storing. When complete_repair withdraws the ready tick, the form's
    // byte is reset with it, so the box matches the outcome and the action field is no longer
    // greyed by it. Otherwise the user is sent to the field that was named.
    const Completion c = complete_repair(st->ready != 0, ask);
    if (c.go) return rt::ui::passed();
    if (c.untick_ready) {
      st->ready = 0;
      return rt::ui::refuse("?LOC:GEREED");
    }
    // When no field is named, the refusal carries an empty control name.
    return rt::ui::refuse(c.focus != nullptr ? rt::ui::control_of(*c.focus) : std::string());
  };
  // The status decides which lines claim stock: the claims follow it in the same transaction.
  f.on_save = [] {
    // Takes the lines from the table by repair number, not from the grid. If the claims cannot be
    // brought in line, the hook answers false after the message, so the repair is not stored with
    // claims of its old status.
    if (refresh_repair_claims(repair_lines(static_cast<std::int32_t>(REP.NUMMER.value())))) return true;
    ovlogic::tell({.title = "Fout", .text = "De reparatieopdracht kan niet worden vastgelegd.",
                   .icon = rt::MessageIcon::Stop});
    return false;
  };
  add_lines(d, st);
  return d;
}

}  // namespace ovrepair

// A new repair is stored before its form opens, because its lines need a repair number to refer
// to. Giving it up therefore means deleting it, which is what the discard hook is for.
void UpdateReparatie() {
  using rt::ui::Response;
  // Names the tables the form and its callbacks work with. A callback that starts using another
  // table needs it added here.
  ovlogic::run_window({Relate::REPARATIE, Relate::REGEL, Relate::RELATIE, Relate::AFLEVERADRES, Relate::PERSOON,
                       Relate::SERIENUMMER, Relate::VERKOOPORDER, Relate::ARTIKEL, Relate::VOORRAAD,
                       Relate::MEMOSYSTEEM, Relate::BETALINGSCONDITIE, Relate::VERZENDWIJZE, Relate::VALUTA,
                       Relate::BTWCODE, Relate::REPARATIESTATUS},
                      Ovrepair::settings(), [](const rt::ui::Call& taken) {
                        rt::ui::Call call = taken;
                        // Changes a copy of the call, so a handled repair runs as a viewing from
                        // the start, whatever was asked for.
                        if (REP.STATUS.value() == ovrepair::status_handled) call.request = rt::ui::Request::View;
                        // Shared by create and discard: the number is kept apart from REP, so the
                        // repair removed is the one created here even if the buffer holds another
                        // by then.
                        const auto made = std::make_shared<std::int32_t>(0);
                        return rt::ui::run_document(
                            rt::ui::StoredAtOnce{
                                .create = [made] {
                                  // The order is fixed: prime_repair prepares the buffer with the
                                  // booking date, insert_repair stores it, and only then is the
                                  // number read from REP.
                                  ovrepair::prime_repair(GLO::BOEKINGSDATUM.load());
                                  const ovlogic::Outcome<std::int64_t> n = ovrepair::insert_repair();
                                  *made = static_cast<std::int32_t>(REP.NUMMER.value());
                                  // An empty string reports success; otherwise the message tells
                                  // why the repair could not be created.
                                  return n ? std::string() : n.message;
                                },
                                .declare = [](const rt::ui::Call& c) -> std::optional<rt::ui::DocumentDecl> {
                                  return ovrepair::repair_document(c);
                                },
                                .closed = [](Response answer) {
                                  // Takes back the request for invoicing when the form did not
                                  // complete, so that the flag is not left raised for a repair
                                  // that was given up.
                                  if (answer != Response::Completed) GLO::STARTPROCESS = 0;
                                },
                                .discard = [made] {
                                  // Follows the same convention as create: empty for success,
                                  // otherwise the text of the failure.
                                  return ovrepair::discard_repair(*made)
                                             ? std::string()
                                             : std::string("De nieuwe reparatieopdracht kan niet worden verwijderd.");
                                },
                            },
                            call);
                      });
}
