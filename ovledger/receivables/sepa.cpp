/*
 * Turns the journal entry in the DBJ buffer into a SEPA order file and provides the windows around
 * that export. PresetTelebankierenSepa fills a SepaOptions from settings and session globals, lets
 * the form edit it in place, and on saving calls ProcessTelebankierenSepa, which reads the orders
 * with their relations and hands them to sepa::write. The output path travels through BST::EXPORT
 * and the edited declarant through a thread-local pointer, so both must be set before the writer
 * runs. The batch counter is stored only after a successful write. Small choice windows ask for
 * the kind of order and the file format.
 */
#include "ovledger/receivables/sepa.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovledger/ovledger.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/bank_checks.h"
#include "ovlogic/settings.h"
#include "ovlogic/table_access.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/ini.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovledger {

namespace sepa_detail {

namespace fs = std::filesystem;
namespace ui = rt::ui;

// Guards g_progress. The writer copies the callback under this lock and calls the copy after
// releasing it, so a callback that itself calls set_sepa_progress doesn't deadlock on this
// non-recursive mutex.
std::mutex g_progress_mutex;
SepaProgress g_progress;

// The declarant the options window hands its writer: its own copies, edited or not, serve this
// file only; without it the writer takes the session's.
thread_local const sepa::Declarant* t_declarant = nullptr;

// Builds a fresh copy from the session globals on each call, so editing the result in the options
// window leaves the session untouched until the user stores it there.
sepa::Declarant session_declarant() {
  sepa::Declarant d;
  d.name = GLO::AANGEVERNAAM.get();
  d.address = GLO::AANGEVERADRES.get();
  d.place = GLO::AANGEVERPLAATS.get();
  d.country = GLO::AANGEVERLAND.get();
  d.iban = GLO::AANGEVERIBAN.get();
  d.bic = GLO::AANGEVERBIC.get();
  d.kvk = GLO::AANGEVERKVK.load();
  d.location = GLO::AANGEVERKVKLOCATIE.load();
  return d;
}

std::string text_of(const rt::FieldBase& f) { return rt::stripped(f.get_text()); }

// The orders of the entry in the buffer, line by line with their relations; false when a table
// cannot be read.
bool read_orders(std::vector<sepa::Order>& out) {
  // Both tables stay open for the whole function: the journal lines are gathered first, the
  // relations are looked up in a second loop after the view has been walked.
  rt::FileManager& lines = ovlogic::manager_of(Access::GROOTBOEKJOURNAAL, GBJ);
  const rt::OpenGuard use_lines(lines, ovlogic::use_reported);
  const rt::OpenGuard use_relations(ovlogic::manager_of(Access::RELATIE, REL), ovlogic::use_reported);
  if (!use_lines || !use_relations) return false;
  const std::int32_t id = DBJ.ID.value();
  rt::View v(lines);
  v.order(&GBJ.IDkey);
  // The view takes its range from the shared GBJ buffer, so the buffer is cleared and given only
  // the entry's ID. The clone holds the caller's row and is copied back before any return below;
  // without it the caller would find another row in the buffer.
  const std::unique_ptr<rt::Record> keep = GBJ.clone();
  GBJ.clear();
  GBJ.ID = id;
  // Limits the view to the first component of IDkey, the ID just set, so all lines of this one
  // entry come by.
  v.range(1);
  // Rows collect in a local vector that is moved to `out` only at the end, so a failed read leaves
  // the caller's vector as it was.
  std::vector<sepa::Order> read;
  const bool ok = ovlogic::each_row<GROOTBOEKJOURNAAL>(v, [&](const GROOTBOEKJOURNAAL& row) {
    // A row with line number zero is no order and is left out, so the number of orders can be
    // lower than the number of rows under the ID.
    if (row.REGEL.value().is_zero()) return;
    sepa::Order o;
    o.line = row.REGEL.value();
    o.relation = static_cast<std::int32_t>(row.RELATIE.value());
    o.invoice = static_cast<std::int32_t>(row.FACTUUR.value());
    o.description = text_of(row.OMSCHRIJVING);
    o.amount = row.BEDRAG.value();
    read.push_back(std::move(o));
  });
  GBJ.copy_from(*keep);
  if (!ok) return false;
  for (sepa::Order& o : read) {
    // The outcome of a lookup isn't tested: an order stays in the list with its line data even
    // when nothing was filled in from a relation, and the function still answers true.
    ovlogic::read_row(
        Access::RELATIE, REL, &RELATIE::NummerKey, [&](RELATIE& r) { r.NUMMER = o.relation; },
        [&](const RELATIE& r) {
          o.name = text_of(r.NAAM);
          o.iban = text_of(r.IBAN);
          o.bic = text_of(r.BIC);
          o.mandate = text_of(r.INCASSOMANDAAT);
          o.mandate_date = static_cast<std::int32_t>(r.INCASSOMANDAATDATUM.get_int());
          o.holder_name = text_of(r.NAAMREKENINGHOUDER);
          o.holder_place = text_of(r.PLAATSREKENINGHOUDER);
          o.address = text_of(r.ADRES);
          o.postcode = text_of(r.POSTCODE);
          o.place = text_of(r.PLAATS);
          o.country = text_of(r.LAND);
        });
  }
  out = std::move(read);
  return true;
}

// Pads with zeros to at least four digits: 7 gives "0007", while 12345 stays as it is. The size
// test comes before the subtraction because size() is unsigned and would wrap for longer numbers.
std::string four_digits(std::int32_t n) {
  std::string s = std::to_string(n);
  return std::string(s.size() < 4 ? 4 - s.size() : 0, '0') + s;
}

// The folder of the files: "SepaFolder", else the workstation's export folder.
std::string sepa_folder() {
  // A folder set for the administration wins over the workstation's. The working directory is
  // passed along for the export folder setting, and without a preferences file in VOORKEUREN that
  // setting's default is used instead of reading the file.
  std::string folder = rt::stripped(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "SepaFolder"));
  if (!folder.empty()) return folder;
  // The error_code overload keeps current_path from throwing; on failure `working` is an empty
  // path.
  std::error_code ec;
  const fs::path working = fs::current_path(ec);
  if (CON::VOORKEUREN.get().empty()) return ovlogic::setting_default(ovlogic::appset_setting("ExportFolder"), working);
  return rt::stripped(ovlogic::read_appset(rt::IniFile(CON::VOORKEUREN.get()), "ExportFolder", working));
}

// The countries of LAND for the drop list: "Nederland|#NL|...".
std::string country_choices(const std::string& current) {
  // `current` must be among the choices, or the drop list would have no line for the value it is
  // bound to. An empty `current` needs no line and counts as present.
  std::string out;
  bool has_current = current.empty();
  rt::FileManager& land = ovlogic::manager_of(Access::LAND, LND);
  const rt::OpenGuard use(land, ovlogic::use_silent);
  if (use) {
    rt::View v(land);
    v.order(&LND.CodeKey);
    (void)ovlogic::each_row<LAND>(v, [&](const LAND& row) {
      const std::string code = text_of(row.CODE);
      if (code.empty()) return;
      if (!out.empty()) out += "|";
      // A country without a name shows its code instead. A row without a code is skipped above,
      // since there would be no value to store.
      out += (text_of(row.NAAM).empty() ? code : text_of(row.NAAM)) + "|#" + code;
      if (code == current) has_current = true;
    });
  }
  // An unknown code goes in front, shown as itself: "XX" with only the Netherlands in the table
  // gives "XX|#XX|Nederland|#NL". When the table can't be opened, the list holds just the current
  // code.
  if (!has_current) out = current + "|#" + current + (out.empty() ? "" : "|" + out);
  return out;
}

// Puts a prompt and its entry on one row. The prompt is named after the entry with ":Prompt"
// added, and the options window relies on that name when it hides a row.
ui::ControlSpec field_row(std::string prompt, std::string name, std::shared_ptr<ui::Binding> value, std::string picture,
                          int width, std::string tip = {}) {
  ui::ControlSpec e = ui::entry(name, std::move(value), std::move(picture)).width(width);
  if (!tip.empty()) e.tip(std::move(tip));
  return ui::row({ui::prompt(std::move(prompt), name + ":Prompt"), std::move(e)});
}

// The drop list counterpart of field_row, with the same naming of the prompt. `choices` alternates
// the text shown with "#" and the value stored, as in "Batch|#1".
ui::ControlSpec drop_row(std::string prompt, std::string name, std::shared_ptr<ui::Binding> value,
                         std::string_view choices, int width, std::string tip = {}) {
  ui::ControlSpec d = ui::drop_list(name, std::move(value), choices).width(width);
  if (!tip.empty()) d.tip(std::move(tip));
  return ui::row({ui::prompt(std::move(prompt), name + ":Prompt"), std::move(d)});
}

// Takes the number and location from the window's own fields in `v`, not from the declarant,
// because the declarant's copies lag behind until the form is saved. The country is edited in the
// declarant directly.
void refresh_creditor(SepaOptions& v) {
  v.creditor = sepa::creditor_identifier(v.declarant.country, v.kvk, v.location);
}

}  // namespace sepa_detail

using namespace sepa_detail;

// Replaces the callback for exports that start afterwards; one already running keeps the copy it
// took. An empty callback switches progress reporting off.
void set_sepa_progress(SepaProgress progress) {
  const std::lock_guard lock(g_progress_mutex);
  g_progress = std::move(progress);
}

// Closing the window answers a blank, which GetOpdrachtSoort reports as cancelled. 'B' is also the
// value that the rest of this code compares DBJ.OPDRACHT with to recognise payments.
ui::ChoiceDecl order_kind_choice() {
  return ui::ChoiceDecl{.procedure = "GetOpdrachtSoort",
                        .caption = "Kies opdrachtsoort",
                        .icon = {},
                        .lines = {"Wilt u betalings- of incasso-opdrachten invoeren?"},
                        .buttons = {{.text = "&Betaal", .answer = 'B', .tip = {}},
                                    {.text = "&Incasso", .answer = 'I', .tip = {}}},
                        .closed = ' '};
}

// Any kind other than "B" gets the collection texts. The cancel button and closing the window give
// the same blank answer.
ui::ChoiceDecl export_format_choice(std::string_view kind) {
  const bool payments = kind == "B";
  return ui::ChoiceDecl{.procedure = "KeuzeTelebankierenExport",
                        .caption = payments ? "Betalingsopdrachten" : "Incasso-opdrachten",
                        .icon = {},
                        .lines = {payments ? "Wilt u de betalingsopdrachten aanmaken?"
                                           : "Wilt u de incasso-opdrachten aanmaken?"},
                        .buttons = {{.text = "&SEPA", .answer = 'S', .tip = {}},
                                    {.text = "&CLIEOP03", .answer = 'C', .tip = {}},
                                    {.text = "Annuleren", .answer = ' ', .tip = {}}},
                        .closed = ' '};
}

// Needs the DBJ buffer on the entry to export, since the kind and the date come from it. `count`
// and `total` are carried along as given.
SepaOptions sepa_options(std::int32_t count, const rt::Decimal& total, std::string_view iban) {
  SepaOptions v;
  v.collection = rt::stripped(DBJ.OPDRACHT.str()) != "B";
  v.count = count;
  v.total = total;
  // An entry date in the past is raised to today, because the form's check refuses earlier dates.
  v.date = std::max<std::int32_t>(static_cast<std::int32_t>(DBJ.DATUM.get_int()), rt::today());
  const std::int16_t admin = GLO::ADMIN.load();
  // Collections and payments number their files separately.
  const std::string counter = v.collection ? "SepaTellerSDD" : "SepaTellerSCT";
  std::int32_t next = std::atoi(Ovlogic::GETBASISVAR(admin, counter).c_str()) + 1;
  // An empty or unreadable counter counts as 0 and gives 1; after 9999 the numbering starts again
  // at 1, which keeps the file name at four digits. The number is only proposed here: cancelling
  // leaves the stored counter alone, so the next run offers the same one.
  if (next > 9999 || next < 1) next = 1;
  v.batch = static_cast<std::int16_t>(next);
  // Payment batch 7 gives "SCT0007.XML" in the SEPA folder, and a collection gets "SDD" in front.
  v.file = (fs::path(sepa_folder()) / ((v.collection ? "SDD" : "SCT") + four_digits(next) + ".XML")).string();
  v.booking = rt::stripped(Ovlogic::GETBASISVAR(admin, "SepaBatchBoeking", "0"));
  v.sequence = rt::stripped(Ovlogic::GETBASISVAR(admin, "SepaIncassoSoort", "RCUR"));
  v.type = rt::stripped(Ovlogic::GETBASISVAR(admin, "SepaIncassoType", "CORE"));
  v.declarant = session_declarant();
  // A given IBAN replaces the session's for this export; a blank one leaves it.
  if (!rt::stripped(iban).empty()) v.declarant.iban = rt::stripped(iban);
  // The form edits these two in `v` itself, and saving copies them back to the declarant. The
  // creditor identifier is worked out last, as it depends on them.
  v.kvk = v.declarant.kvk;
  v.location = v.declarant.location;
  refresh_creditor(v);
  return v;
}

// The controls are bound to fields of `v` and the handlers capture it by reference, so `v` must
// outlive the returned declaration and stay at the same address.
ui::SettingsFormDecl sepa_options_window(SepaOptions& v) {
  ui::SettingsFormDecl d{.procedure = "PresetTelebankierenSepa",
                         .caption = v.collection ? "Incasso-opdrachten exporteren" : "Betalingsopdrachten exporteren",
                         .icon = {}};
  d.ok_tip = "Opdrachten bestand aanmaken";
  sepa::Declarant& o = v.declarant;
  d.tabs = {
      ui::tab("Algemeen",
              {ui::string("?Uitleg", "Met deze functie kunt u uw SEPA opdrachten exporteren. Deze kunt u"),
               ui::string("?Uitleg2", "vervolgens aanbieden bij uw bank."),
               ui::with_calendar(field_row("Uitvoer&datum:", "?LOC:DATUM", ui::bind(v.date), "@d6-b", 11),
                                 std::string(CON::SELECTDATE)),
               drop_row("&Boeking:", "?LOC:BOEKING", ui::bind(v.booking), "Transactie|#0|Batch|#1", 22,
                        "Boeken in batch of per transactie"),
               drop_row("Incasso &soort:", "?LOC:INCASSOSOORT", ui::bind(v.sequence),
                        "Doorlopend|#RCUR|Eenmalig|#OOFF|Eerste|#FRST|Laatste|#FNAL", 22),
               drop_row("Incasso &type:", "?LOC:INCASSOTYPE", ui::bind(v.type),
                        "Particulieren (CORE)|#CORE|Zakelijk (B2B)|#B2B", 22),
               field_row("&Uitvoerbestand:", "?LOC:BESTAND", ui::bind(v.file), "@s80", 60,
                         "Geef hier de naam van het uitvoerbestand op")}),
      ui::tab("Uw gegevens",
              {field_row("&Naam:", "?LOC:NAAM", ui::bind(o.name), "@s40", 40),
               field_row("&Adres:", "?LOC:ADRES", ui::bind(o.address), "@s40", 40),
               field_row("&Postcode + plaats:", "?LOC:PLAATS", ui::bind(o.place), "@s40", 40),
               drop_row("&Land", "?LOC:LAND", ui::bind(o.country), country_choices(o.country), 30),
               ui::row({ui::prompt("&IBAN:", "?LOC:IBAN:Prompt"),
                        ui::entry("?LOC:IBAN", ui::bind(o.iban), "@s30").width(30),
                        ui::button("?Check", "Check").tip("Controleer het IBAN")}),
               field_row("&BIC:", "?LOC:BIC", ui::bind(o.bic), "@s11", 12),
               field_row("&K.v.K. nummer:", "?LOC:KVK", ui::bind(v.kvk), "@n_8b", 9),
               field_row("l&ocatie:", "?LOC:KVKLOCATIE", ui::bind(v.location), "@n04", 5),
               ui::row({ui::prompt("Uw incassant ID:", "?LOC:INCASSANT:Prompt"),
                        ui::string("?LOC:INCASSANT", ui::bind(v.creditor)).width(24),
                        ui::button("?Opslaan", "Opslaan").tip("Wijzigingen opslaan")})})};
  d.on_open = [&v](ui::Window& w) {
    // The sequence only matters for collections. The prompt is a control of its own and has to be
    // hidden along with the drop list.
    for (const char* name : {"?LOC:INCASSOSOORT", "?LOC:INCASSOSOORT:Prompt"}) w.hide(w.id_of(name), !v.collection);
    w.set_tooltip(w.id_of("?Annuleren"), "Opdracht annuleren");
  };
  // Runs for each accepted control, not just the two buttons, so the creditor identifier follows
  // edits of the country, number or location right away.
  d.on_accepted = [&v](ui::Window& w, const std::string& name) {
    if (name == "?Check") {
      (void)Ovlogic::CHECKIBAN(v.declarant.iban, 0);
    } else if (name == "?Opslaan") {
      if (!ovlogic::ask({.title = "Bevestiging",
                         .text = "Weet u zeker dat u deze gegevens wilt opslaan?",
                         .icon = rt::MessageIcon::Question,
                         .buttons = rt::MessageButtons::YesNo}))
        return;
      const std::int16_t admin = GLO::ADMIN.load();
      const sepa::Declarant& o = v.declarant;
      // Once one write fails the remaining keys are not attempted, and the session globals below
      // are left as they were.
      bool stored = true;
      for (const auto& [key, value] :
           std::vector<std::pair<const char*, std::string>>{{"AangeverNaam", o.name},
                                                            {"AangeverAdres", o.address},
                                                            {"AangeverPlaats", o.place},
                                                            {"AangeverLand", o.country},
                                                            {"AangeverIBAN", o.iban},
                                                            {"AangeverBIC", o.bic},
                                                            {"AangeverKvK", std::to_string(v.kvk)},
                                                            {"AangeverKvKlocatie", std::to_string(v.location)}})
        stored = stored && Ovlogic::PUTBASISVAR(admin, key, value) == 0;
      if (!stored) return;
      // The session follows only after every setting was stored, so that session_declarant and
      // GETSEPACREDITORIDENTIFIER give the new details without a restart. Edits that aren't stored
      // this way still serve the current export.
      GLO::AANGEVERNAAM = o.name;
      GLO::AANGEVERADRES = o.address;
      GLO::AANGEVERPLAATS = o.place;
      GLO::AANGEVERLAND = o.country;
      GLO::AANGEVERIBAN = o.iban;
      GLO::AANGEVERBIC = o.bic;
      GLO::AANGEVERKVK = v.kvk;
      GLO::AANGEVERKVKLOCATIE = static_cast<std::int16_t>(v.location);
    }
    refresh_creditor(v);
    w.display(w.id_of("?LOC:INCASSANT"));
  };
  // The tests run from required fields to IBAN, date and file, so the overwrite question comes
  // only when everything else is in order. Each refusal names the control to return to; its text
  // is empty where the user has already seen a message or answered a question.
  d.check = [&v]() -> ui::Verdict {
    const sepa::Declarant& o = v.declarant;
    if (rt::stripped(o.name).empty() || rt::stripped(o.iban).empty()) {
      Ovlogic::FOUTIEVEINVOER("U bent verplicht uw gegevens op te geven.");
      return ui::refuse(rt::stripped(o.name).empty() ? "?LOC:NAAM" : "?LOC:IBAN", "");
    }
    if (Ovlogic::CHECKIBAN(o.iban, 1) != 0) return ui::refuse("?LOC:IBAN", "U heeft een ongeldig IBAN opgegeven");
    if (v.date < rt::today()) return ui::refuse("?LOC:DATUM", "De opgegeven datum ligt in het verleden.");
    // With an error_code, exists doesn't throw; a path that can't be examined counts as not
    // existing and no question is asked.
    std::error_code ec;
    // The file written takes the old one's place only when it is complete.
    if (fs::exists(fs::path(rt::stripped(v.file)), ec) &&
        !ovlogic::ask({.title = "Bestand bestaat al",
                       .text = "Het bestand " + rt::stripped(v.file) + " bestaat al, wilt u dit overschrijven?",
                       .icon = rt::MessageIcon::Question,
                       .buttons = rt::MessageButtons::YesNo,
                       .default_answer = rt::MessageAnswer::No}))
      return ui::refuse("?LOC:BESTAND", "");
    return ui::passed();
  };
  d.save = [&v]() -> ui::Verdict {
    // Without these two copies the writer would get the number and location the window opened with
    // instead of the edited ones.
    v.declarant.kvk = v.kvk;
    v.declarant.location = static_cast<std::int16_t>(v.location);
    BST::EXPORT = rt::stripped(v.file);
    // The writer is called on this same thread, which a thread-local pointer requires. It is reset
    // straight after the call so that later exports use the session's declarant and no pointer to
    // `v` remains.
    t_declarant = &v.declarant;
    const std::uint8_t failed = ProcessTelebankierenSepa(v.date, v.batch, v.booking == "1" ? 1 : 0, v.sequence, v.type,
                                                         v.count, v.total);
    t_declarant = nullptr;
    // A failed export also ends with passed, but leaves v.result unset and stores neither the
    // choices nor the counter, so the batch number is offered again next time.
    if (failed != 0) {
      ovlogic::tell({.title = "Export mislukt",
                     .text = "De opdrachten zijn niet juist aangemaakt, probeer het opnieuw.",
                     .icon = rt::MessageIcon::Exclamation});
      return ui::passed();
    }
    // Only a written file uses up its number: after batch 7 the counter holds 7 and sepa_options
    // proposes 8. The booking and collection choices become the proposals for the next run.
    const std::int16_t admin = GLO::ADMIN.load();
    (void)Ovlogic::PUTBASISVAR(admin, "SepaBatchBoeking", v.booking);
    (void)Ovlogic::PUTBASISVAR(admin, "SepaIncassoSoort", v.sequence);
    (void)Ovlogic::PUTBASISVAR(admin, "SepaIncassoType", v.type);
    (void)Ovlogic::PUTBASISVAR(admin, v.collection ? "SepaTellerSDD" : "SepaTellerSCT", std::to_string(v.batch));
    v.result = v.batch;
    return ui::passed();
  };
  return d;
}

}  // namespace ovledger

// Gives a one-character string: "B", "I", or a blank when no choice was made. The blank is also
// what remains if the window never runs.
std::string GetOpdrachtSoort() {
  char answer = ' ';
  ovlogic::run_window({}, Ovledger::settings(), [&answer](const rt::ui::Call& call) {
    answer = rt::ui::run_choice(ovledger::order_kind_choice(), call);
    return answer == ' ' ? rt::ui::Response::Cancelled : rt::ui::Response::Completed;
  });
  return std::string(1, answer);
}

// Answers "S", "C" or a blank for none, in the same way as GetOpdrachtSoort.
std::string KeuzeTelebankierenExport(std::string_view kind) {
  char answer = ' ';
  ovlogic::run_window({}, Ovledger::settings(), [&answer, kind](const rt::ui::Call& call) {
    answer = rt::ui::run_choice(ovledger::export_format_choice(kind), call);
    return answer == ' ' ? rt::ui::Response::Cancelled : rt::ui::Response::Completed;
  });
  return std::string(1, answer);
}

// Returns the batch number of the file written. It stays 0 when the window isn't run at all. The
// options live inside the callback next to the declaration bound to them, so the result is copied
// out before they go.
std::int16_t PresetTelebankierenSepa(std::int32_t count, const rt::Decimal& total, std::string_view iban) {
  std::int16_t result = 0;
  ovlogic::run_window({Relate::GROOTBOEKJOURNAAL, Relate::RELATIE, Access::LAND}, Ovledger::settings(),
                      [&](const rt::ui::Call& call) {
                        ovledger::SepaOptions v = ovledger::sepa_options(count, total, iban);
                        const rt::ui::SettingsFormDecl d = ovledger::sepa_options_window(v);
                        const rt::ui::Response r = rt::ui::run_settings_form(d, call);
                        result = v.result;
                        return r;
                      });
  return result;
}

// Writes the file named in BST::EXPORT, which the caller must have set, for the entry in the DBJ
// buffer. Returns 0 on success and 1 when the orders can't be read or the write fails. It can also
// be called without the options window, in which case the session's declarant is used.
std::uint8_t ProcessTelebankierenSepa(std::int32_t date, std::int16_t batch, std::uint8_t booking,
                                      std::string_view sequence, std::string_view type, std::int32_t count,
                                      const rt::Decimal& total) {
  using namespace ovledger;
  std::vector<sepa::Order> orders;
  if (!read_orders(orders)) return 1;
  sepa::Batch b;
  b.collection = rt::stripped(DBJ.OPDRACHT.str()) != "B";
  b.date = date;
  b.number = batch;
  b.batch_booking = booking != 0;
  b.sequence = rt::stripped(sequence);
  b.type = rt::stripped(type);
  b.admin = GLO::ADMIN.load();
  // Count and total are the caller's figures and are passed on unchanged; they are not recomputed
  // from the orders read.
  b.count = count;
  b.total = total;
  b.comment = std::string(CON::APPLICATIE) + " Versie " + CON::VERSIE.to_string() + " Build " + std::to_string(CON::BUILD);
  const sepa::Declarant d = t_declarant != nullptr ? *t_declarant : session_declarant();
  SepaProgress progress;
  {
    // The lock covers only the copy, so a long write doesn't hold up set_sepa_progress.
    const std::lock_guard lock(g_progress_mutex);
    progress = g_progress;
  }
  const std::size_t of = orders.size();
  // An empty text means success; otherwise it holds the reason, which is shown to the user.
  // Without a progress callback the lambda answers true at every step, and with one its own answer
  // is passed on to the writer.
  const std::string why = sepa::write(fs::path(BST::EXPORT), b, d, orders, [&](std::size_t done) {
    return !progress || progress(done, of);
  });
  if (why.empty()) return 0;
  ovlogic::tell({.title = "Export mislukt", .text = why, .icon = rt::MessageIcon::Exclamation});
  return 1;
}

// Works from the session globals, so edits in an open options window show up here only once they
// have been stored.
std::string GETSEPACREDITORIDENTIFIER() {
  return ovledger::sepa::creditor_identifier(GLO::AANGEVERLAND.get(), GLO::AANGEVERKVK.load(),
                                             GLO::AANGEVERKVKLOCATIE.load());
}
