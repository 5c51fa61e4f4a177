/*
 * Copies one booked journal entry into a chosen year, period and date. CopyDagboekjournaal loads
 * the source header into a Values, copy_form binds the window's fields to it, and the form's
 * check, save and saved steps pass their results on through that same object. save calls
 * copy_entry, which reads the source's ledger lines, reworks the DBJ buffer into the new header
 * and has post_journal_entry book both. The record buffers are global: the two readers put TOF and
 * GBJ back as they found them, while DBJ has to keep the new header, because save and saved read
 * it afterwards.
 */
#include "ovledger/ledger/copy_entry.h"

#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovledger/ledger/journal_access.h"
#include "ovledger/ovledger.h"
#include "ovlogic/lookups.h"
#include "ovlogic/periods.h"
#include "ovlogic/windows.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovledger {

namespace copy_entry_detail {

namespace ui = rt::ui;
using rt::data::Status;

// Whether a line of entry `id` was booked from a received invoice.
bool has_received_lines(std::int32_t id) {
  rt::FileManager* file = Access::TEONTVANGENFACTUREN;
  if (file == nullptr) return false;
  const rt::OpenGuard use(*file, {.report = false});
  if (!use) return false;
  // The range value has to be set in the global TOF buffer, so its contents are kept here and put
  // back before the result is returned.
  const std::unique_ptr<rt::Record> keep = TOF.clone();
  rt::View v(*file);
  v.order(&TOF.BoekstukKey);
  TOF.clear();
  TOF.BOEKSTUK = id;
  v.range(1);
  // One row is enough for the answer, hence a page of one. An id of 0 is no entry and is ruled out
  // before anything is read.
  const bool found = id != 0 && v.first(1) == Status::Ok && v.size() > 0;
  TOF.copy_from(*keep);
  return found;
}

// Reads the ledger lines of entry `id` in pages. `read` tells a complete read from a broken-off
// one, which the returned lines alone can't show: an entry without lines gives an empty list with
// `read` true.
std::vector<ovlogic::LedgerLine> source_lines(std::int32_t id, bool& read) {
  std::vector<ovlogic::LedgerLine> lines;
  rt::View v(*Access::GROOTBOEKJOURNAAL);
  v.order(&GBJ.IDkey);
  const std::unique_ptr<rt::Record> keep = GBJ.clone();
  GBJ.clear();
  GBJ.ID = id;
  v.range(1);
  constexpr int page = 512;
  Status st = v.first(page);
  while (st == Status::Ok) {
    for (int i = 0; i < v.size(); ++i) {
      const auto& row = static_cast<const GROOTBOEKJOURNAAL&>(v.row(i));
      // The line's description is left out, since copy_entry gives every line the description of
      // the copy.
      lines.push_back({.number = row.REGEL.value(),
                       .account = static_cast<std::int32_t>(row.REKENING.value()),
                       .amount = row.BEDRAG.value(),
                       .foreign = row.BEDRAGVV.value(),
                       .relation = static_cast<std::int32_t>(row.RELATIE.value()),
                       .invoice = static_cast<std::int32_t>(row.FACTUUR.value()),
                       .vat_code = static_cast<std::uint8_t>(row.BTWCODE.value()),
                       .vat_amount = row.BTWBEDRAG.value(),
                       .vat_inclusive = row.BTWINCLUSIEF.value() != 0,
                       .cost_centre = static_cast<std::int16_t>(row.KOSTENPLAATS.value())});
    }
    // A page that isn't full is the last one. With 1100 lines the pages hold 512, 512 and 76 rows,
    // and the third ends the loop; with exactly 512 a second fetch is needed to find the end.
    if (v.size() < page) break;
    st = v.after(v.position(v.size() - 1), page);
  }
  // Running out of records is the normal end of the loop, so those two statuses count as a
  // complete read; any other status makes copy_entry refuse rather than book part of an entry.
  read = st == Status::Ok || st == Status::NoRecord || st == Status::RecordNotAvailable;
  GBJ.copy_from(*keep);
  return lines;
}

// The state of one copy window. The controls are bound to these fields and the form's callbacks
// hold a reference to them, so the object must outlive the run of the form.
struct Values {
  std::int32_t source = 0;
  std::int32_t number = 0;  // the source's document number, shown
  std::string source_description;
  std::int32_t period = 0, year = 0;
  std::string description;
  std::int32_t date = 0, due = 0, invoice = 0;
  // Set when the source header has a relation; only then are the due date and invoice fields shown
  // and is an invoice number required.
  bool with_relation = false;
  bool found = false;
  // False once the user answers No to the date question; save and saved then do nothing.
  bool go_on = true;
  // Stays 0 until the copy is booked, which is how saved knows there is something to report.
  std::int32_t new_number = 0;
};

// The prompt is named after its entry plus ":Prompt"; copy_form relies on that to hide a field
// together with its prompt.
ui::ControlSpec field_row(std::string prompt, std::string name, std::shared_ptr<ui::Binding> value, std::string picture,
                          int width, std::string tip) {
  return ui::row({ui::prompt(std::move(prompt), name + ":Prompt"),
                  ui::entry(name, std::move(value), std::move(picture)).width(width).tip(std::move(tip))});
}

// Keeps references to `v` in the bindings and callbacks, so the declaration may not be used after
// `v` is gone.
ui::SettingsFormDecl copy_form(Values& v) {
  ui::SettingsFormDecl d{.procedure = "CopyDagboekjournaal", .caption = "Journaalpost kopiëren", .icon = "Icons\\copy.ico"};
  d.ok_tip = "Accepteer bewerking";
  d.tabs = {ui::tab(
      "Algemeen",
      {
          ui::group("Bron", {field_row("Stuknummer:", "?DBJ:STUKNUMMER", ui::bind(v.number), "@n_8b", 50,
                                       "Geef hier het boekstuknummer op"),
                             field_row("Omschrijving:", "?DBJ:OMSCHRIJVING", ui::bind(v.source_description), "@s30", 160,
                                       "Geef hier een korte omschrijving van het boekstuk op")}),
          ui::group(
              "Doel",
              {ui::row({ui::prompt("Periode:", "?LOC:PERIODE:Prompt"),
                        ui::ControlSpec(ui::ControlKind::Spin, "?LOC:PERIODE")
                            .bind(ui::bind(v.period))
                            .picture("@n2")
                            .range(0, 13)
                            .width(24)
                            .tip("Geef hier de boekingsperiode op")}),
               ui::row({ui::prompt("Boekjaar:", "?LOC:BOEKJAAR:Prompt"),
                        ui::ControlSpec(ui::ControlKind::Spin, "?LOC:BOEKJAAR")
                            .bind(ui::bind(v.year))
                            .picture("@n04")
                            .range(Ovlogic::GETBOEKJAARLAAG(), Ovlogic::GETBOEKJAARHOOG())
                            .width(30)
                            .tip("Selecteer het boekjaar")}),
               field_row("Omschrijving:", "?LOC:OMSCHRIJVING", ui::bind(v.description), "@s30", 160,
                         "Geef hier een korte omschrijving van het boekstuk op"),
               ui::with_calendar(field_row("Datum:", "?LOC:DATUM", ui::bind(v.date), "@d6-b", 50, "Geef hier de boekingsdatum op"),
                                 std::string(CON::SELECTDATE)),
               ui::with_calendar(
                   field_row("Vervaldatum:", "?LOC:VERVALDATUM", ui::bind(v.due), "@d6-b", 50, "Geef hier de vervaldatum op"),
                   std::string(CON::SELECTDATE)),
               field_row("Factuur:", "?LOC:FACTUUR", ui::bind(v.invoice), "@n_10b", 50, "Geef hier het factuurnummer op")}),
      })};
  d.on_open = [&v](ui::Window& w) {
    // The source's number and description are shown for recognition only and can't be edited.
    for (const char* name : {"?DBJ:STUKNUMMER", "?DBJ:OMSCHRIJVING"}) w.set_read_only(w.id_of(name));
    for (const char* name : {"?LOC:VERVALDATUM", "?LOC:VERVALDATUM:Prompt", "?LOC:FACTUUR", "?LOC:FACTUUR:Prompt"})
      w.hide(w.id_of(name), !v.with_relation);
    w.select(w.id_of("?LOC:PERIODE"));
  };
  d.check = [&v]() -> ui::Verdict {
    if (!v.found) return ui::refuse("?LOC:DATUM", "De journaalpost bestaat niet meer.");
    if (v.with_relation && v.invoice == 0) return ui::refuse("?LOC:FACTUUR", "Geef hier het factuurnummer op");
    // The copy's own period must be open, whatever the source's was.
    if (Ovlogic::CHECKBOEKINGSPERIODE(static_cast<std::int16_t>(v.year), static_cast<std::uint8_t>(v.period)) != 0) {
      ovlogic::tell({.title = "Boekingsperiode gesloten!", .text = "U kunt niet boeken in de opgegeven periode.",
                     .icon = rt::MessageIcon::Stop});
      return ui::refuse("?LOC:PERIODE");
    }
    // Set anew at each check, so that a No given earlier doesn't block a later attempt.
    v.go_on = true;
    // Asks when the date lies outside the chosen year or month: 15 April with period 3 asks, with
    // period 4 of the same year it doesn't. Periods 0 and 13 match no calendar month, so they
    // always ask.
    if (rt::year_of(v.date) != v.year || rt::month_of(v.date) != v.period)
      v.go_on = ovlogic::ask({.title = "Bevestiging",
                              .text = "De opgegeven datum valt niet binnen het geselecteerd boekjaar, wilt u toch doorgaan?",
                              .icon = rt::MessageIcon::Question,
                              .buttons = rt::MessageButtons::YesNo});
    // A No passes as well; the refusal to book travels in go_on, which save tests first.
    return ui::passed();
  };
  // The two tables copy_entry writes, which it expects to be covered by its caller's transaction.
  d.tables = {Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL};
  d.save = [&v]() -> ui::Verdict {
    if (!v.go_on) return ui::passed();
    const ovlogic::Outcome<std::int32_t> id =
        copy_entry(v.source, {.year = static_cast<std::int16_t>(v.year), .period = static_cast<std::uint8_t>(v.period),
                              .date = v.date, .due = v.due, .invoice = v.invoice, .description = v.description});
    if (!id) {
      ovlogic::tell({.title = "Fout", .text = id.message, .icon = rt::MessageIcon::Stop});
      return ui::refuse("?LOC:DATUM");
    }
    // The outcome carries the new entry's ID, but the user knows an entry by its document number,
    // which is taken from the header left in DBJ.
    v.new_number = static_cast<std::int32_t>(DBJ.STUKNUMMER.value());
    return ui::passed();
  };
  d.saved = [&v] {
    if (!v.go_on || v.new_number == 0) return;
    ovlogic::tell({.title = "Voltooid",
                   .text = "De journaalpost is gekopieerd. U kunt deze terug vinden onder stuknummer " +
                           std::to_string(v.new_number),
                   .icon = rt::MessageIcon::Information});
    // DBJ still holds the new header here; the check for a double booking is run only when that
    // header has both an invoice number and a relation.
    if (DBJ.FACTUUR.value() != 0 && DBJ.RELATIE.value() != 0) CONTROLEDUBBELEBOEKING();
  };
  return d;
}

}  // namespace copy_entry_detail

// Dates are day numbers, so the term is a plain difference. A source of day 100 due on day 130,
// copied to day 200, gives 230. A source without a due date gives 200 + (0 - 100) = 100, which is
// before the new date, so 200 is returned.
std::int32_t copied_due_date(std::int32_t date, std::int32_t source_date, std::int32_t source_due) {
  const std::int32_t due = date + (source_due - source_date);
  return due < date ? date : due;
}

ovlogic::Outcome<std::int32_t> copy_entry(std::int32_t source, const EntryCopy& copy) {
  using namespace copy_entry_detail;
  using Result = ovlogic::Outcome<std::int32_t>;
  // The source header is fetched into DBJ and then changed in place: fields not set below, such as
  // the relation, carry over to the copy.
  DBJ.clear();
  DBJ.ID = source;
  if (Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey) != Status::Ok)
    return Result::refused("De journaalpost kan niet worden aangemaakt.");
  if (has_received_lines(source))
    return Result::refused(
        "Deze journaalpost bevat regels van ontvangen facturen en kan niet worden gekopieerd; boek de facturen opnieuw.");
  bool read = false;
  std::vector<ovlogic::LedgerLine> lines = source_lines(source, read);
  if (!read) return Result::refused("De journaalpost kan niet worden aangemaakt.");
  for (ovlogic::LedgerLine& l : lines) {
    l.description = copy.description;
    if (l.number == rt::Decimal(0) && l.invoice != 0) l.invoice = copy.invoice;
  }
  // ID and document number are cleared so the new header doesn't carry the source's identity into
  // the posting.
  DBJ.ID = 0;
  DBJ.STUKNUMMER = 0;
  DBJ.BOEKJAAR = copy.year;
  DBJ.PERIODE = copy.period;
  DBJ.DATUM = copy.date;
  DBJ.VERVALDATUM = copy.due;
  DBJ.FACTUUR = copy.invoice;
  DBJ.OMSCHRIJVING = copy.description;
  DBJ.PROJECT = 0;
  DBJ.STATUS = 0;
  return ovlogic::post_journal_entry(lines, {.document = "De journaalpost kan niet worden aangemaakt.",
                                             .line = "Regel kan niet worden gekopieerd."});
}

}  // namespace ovledger

void CopyDagboekjournaal(std::int32_t id) {
  using namespace ovledger::copy_entry_detail;
  ovlogic::run_window({Relate::DAGBOEKJOURNAAL, Relate::GROOTBOEKJOURNAAL, Relate::DAGBOEK, Relate::RELATIE,
                       Access::TEONTVANGENFACTUREN},
                      Ovledger::settings(), [id](const ui::Call& call) {
    DBJ.clear();
    DBJ.ID = id;
    // A source gone meanwhile still shows the window, whose "OK" then says so.
    Values v;
    v.found = id != 0 && Access::DAGBOEKJOURNAAL->try_fetch(DBJ.IDkey) == Status::Ok;
    // Clears what the buffer still holds, so the window shows empty source fields instead of
    // leftovers.
    if (!v.found) DBJ.clear();
    v.source = id;
    v.number = static_cast<std::int32_t>(DBJ.STUKNUMMER.value());
    v.source_description = rt::stripped(DBJ.OMSCHRIJVING.str());
    v.year = static_cast<std::int32_t>(DBJ.BOEKJAAR.value());
    v.period = static_cast<std::int32_t>(DBJ.PERIODE.value());
    // The proposed date is the session's booking date, not the source's. The invoice number is
    // left at 0, so check makes the user enter one when there is a relation.
    v.date = GLO::BOEKINGSDATUM.load();
    v.description = v.source_description;
    v.with_relation = DBJ.RELATIE.value() != 0;
    if (v.with_relation)
      v.due = ovledger::copied_due_date(v.date, static_cast<std::int32_t>(DBJ.DATUM.get_int()),
                                        static_cast<std::int32_t>(DBJ.VERVALDATUM.get_int()));
    const ui::SettingsFormDecl d = copy_form(v);
    return ui::run_settings_form(d, call);
  });
}
