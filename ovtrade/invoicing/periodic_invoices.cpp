/*
 * The window gathers the choices in one shared state, checks them when the user confirms and hands
 * a copy to `run_periodic_invoices`. That run copies each template of the chosen kind into a new
 * open invoice and, unless proforma invoices were asked for, posts the copy and sends it to the
 * customer. One failing template is reported and the run goes on with the next. The VKF, REG and
 * REL buffers are shared by all steps, so each step loads what it needs and the next cannot rely
 * on leftovers. The period of the run is stored per kind, so that a repeat can be questioned.
 */
#include "ovtrade/invoicing/periodic_invoices.h"

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/document_mail.h"
#include "ovlogic/periods.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/invoicing/invoice_list_rights.h"
#include "ovtrade/invoicing/invoice_states.h"
#include "ovtrade/invoicing/numbers.h"
#include "ovtrade/invoicing/posting.h"
#include "ovtrade/orders/print_windows.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/picture.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
#include "runtime/report/devices.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"
#include "runtime/ui/spec.h"
#include "runtime/ui/window.h"

namespace ovtrade::invoicing {

namespace periodic_detail {

using namespace list_rights;

using rt::data::Status;

// The first three are set by `copy_template` and mean that no invoice was stored. The last is told
// when posting refused a copy that already exists.
constexpr const char* not_initiated = "Er kan geen factuur worden geïnitieerd.";
constexpr const char* not_made = "Factuur kon niet worden aangemaakt.";
constexpr const char* line_not_made = "Factuurregel kan niet worden aangemaakt.";
constexpr const char* not_posted = "Factuur wel aangemaakt, maar niet verwerkt.";

std::string date_text(rt::DateNum d) {
  static const rt::Picture picture = *rt::Picture::parse("@d6-");
  return picture.format_date(d);
}

void tell_failure(const std::string& text, std::int32_t customer) {
  ovlogic::tell({.title = "Fout", .text = text + " Klantnummer: " + std::to_string(customer),
                 .icon = rt::MessageIcon::Exclamation});
}

// The templates of the kind, in their key's order, read before any is copied: the copies are
// open invoices and never join the walk.
std::vector<std::int32_t> templates_of(std::uint8_t kind) {
  // IDs are collected instead of records, because `copy_template` reloads each template into the
  // same buffer.
  std::vector<std::int32_t> ids;
  rt::FileManager& file = *Access::VERKOOPFACTUUR;
  VKF.clear();
  VKF.STATUS = kind;
  // With the rest of the key cleared, the walk starts at this status and ends at the first record
  // of another one.
  file.set_from(VKF.StatusKey);
  while (file.try_next() == Status::Ok && VKF.STATUS.value() == kind) ids.push_back(VKF.ID.value());
  return ids;
}

// The copy of one template, header and lines, in one transaction: the new invoice's VKF:ID, or
// the message of the step that failed, with nothing stored.
std::int32_t copy_template(std::int32_t id, const std::string& reference, std::string& error) {
  VKF.clear();
  VKF.ID = id;
  if (Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) != Status::Ok) {
    error = not_initiated;
    return 0;
  }
  // The header is kept aside as a record of its own, because the VKF buffer is refilled for the
  // insert.
  const std::unique_ptr<rt::Record> header = VKF.clone();
  std::vector<std::unique_ptr<rt::Record>> lines;
  REG.clear();
  REG.VERKOOPFACTUUR = id;
  // The walk starts from the largest packing slip value. On a key that runs downwards in that
  // part, a cleared 0 would start past the lines that carry a slip number.
  REG.VERKOOPPAKBON = std::numeric_limits<std::int32_t>::max();
  Access::REGEL->set_from(REG.FactuurKey);
  while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPFACTUUR.value() == id) lines.push_back(REG.clone());

  // All reading is done before the transaction starts, which keeps it short. Each early return
  // below leaves without a commit, so a header without all its lines is never kept.
  rt::Transaction tx({Access::VERKOOPFACTUUR, Access::REGEL});
  if (tx.status() != Status::Ok) {
    error = not_initiated;
    return 0;
  }
  VKF.copy_from(*header);
  VKF.ID = 0;  // numbered by the insert
  // With the template's own status the copy would itself be a template and be copied again by the
  // next run.
  VKF.STATUS = InvoiceStatus::open;
  // A blank reference in the window leaves the one from the template in place.
  if (!rt::rtrim(reference).empty()) VKF.REFERENTIE = reference;
  // An insert that leaves the ID at 0 counts as failed too, since the lines would have no invoice
  // to belong to.
  if (Access::VERKOOPFACTUUR->try_insert() != Status::Ok || VKF.ID.value() == 0) {
    error = not_made;
    return 0;
  }
  const std::int32_t made = VKF.ID.value();
  for (const std::unique_ptr<rt::Record>& line : lines) {
    REG.copy_from(*line);
    // The link to the invoice is the one field set anew; the rest of the line is taken over from
    // the template.
    REG.VERKOOPFACTUUR = made;
    if (Access::REGEL->try_insert() != Status::Ok) {
      error = line_not_made;
      return 0;
    }
  }
  if (tx.commit() != Status::Ok) {
    error = not_made;
    return 0;
  }
  return made;
}

// The posted invoice in the buffer to its customer: by mail where he wants it, else printed
// while the workstation has a printer; then the paper copies. False when it did not go out.
bool send(const PeriodicChoices& c) {
  // The buffer is cleared first, so if the customer cannot be read, no mail setting or layout of
  // an earlier customer is used.
  REL.clear();
  REL.NUMMER = VKF.RELATIE.value();
  (void)Access::RELATIE->try_fetch(REL.NummerKey);
  // The customer's own layout goes before the one chosen in the window; 0 means the customer has
  // none.
  const std::uint8_t layout =
      REL.LAYOUTFACTUUR.value() != 0 ? static_cast<std::uint8_t>(REL.LAYOUTFACTUUR.value()) : c.layout;
  std::string output;
  if (REL.EMAILFACTUUR.value() != 0) {
    std::vector<std::string> addresses;
    Ovlogic::GETEMAILADRESSEN(addresses, REL.NUMMER.value(), REL.CONTACTFACTUUR.value());
    // The first address is used. A customer who wants mail but has no address falls through with
    // an empty `output`, which means printing.
    if (!addresses.empty()) output = addresses.front();
  }
  if (!ovbase::has_procedure(list_rights::invoice_document)) return false;
  const bool printer = rt::report::devices() && rt::report::devices()->has_printer();
  // With neither an address nor a printer there is nowhere to send the invoice, and the caller
  // lists it as not sent.
  if (output.empty() && !printer) return false;
  (void)ovbase::call_procedure(list_rights::invoice_document, {std::to_string(layout), "0", "1", output});
  // A mailed invoice counts as sent on a workstation without a printer, but its paper copies are
  // skipped.
  if (!printer) return output.empty() ? false : true;
  // The customer's number of copies goes first; 0 falls back to the administration's
  // "KopieFactuur".
  int copies = REL.KOPIEFACTUUR.value();
  if (copies == 0)
    copies = static_cast<int>(ovlogic::setting_integer(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "KopieFactuur"), 0, 99));
  for (int i = 0; i < copies; ++i) (void)ovbase::call_procedure(list_rights::invoice_document, {std::to_string(layout), "1", "1", ""});
  return true;
}

// One instance is shared by the window's controls and callbacks. `proforma` is a byte for the
// check box and starts at 1, so posting has to be chosen by clearing the box; the report step
// carries it over into the choices.
struct WindowState {
  PeriodicChoices c;
  std::uint8_t proforma = 1;
  std::string printer;
  std::string last_invoice;
  NumberProposal proposal;
};

// These controls matter only to a run that posts, and they are shown and hidden together.
const std::vector<std::string_view> finalising_controls = {
    "?Factuurnummer:Prompt", "?LOC:Factuur",     "?LAATSTEFACTUUR", "?Factuurdatum:Prompt",
    "?LOC:Datum",            "?LOC:PRINTER",     "?LOC:PRINTER:Prompt", "?BUTTON:PRINTER", "?LAY:Omschrijving",
    "?LAY:Omschrijving:Prompt"};

void show_finalising(rt::ui::Window& w, bool on) {
  for (std::string_view name : finalising_controls)
    if (const rt::ui::ControlId id = w.find(name)) w.hide(id, !on);
}

// OK's checks before a run that posts: the date within its bounds and its booking period open;
// and for any run, a second one of the same period asked first.
bool may_run(rt::ui::Window& w, WindowState& s) {
  // A proforma run gives no invoice a final date, so the date bound and the booking period are not
  // checked.
  if (s.proforma == 0) {
    if (s.proposal.lowest_date != 0 && s.c.date < s.proposal.lowest_date) {
      ovlogic::tell({.title = "Fout", .text = "De factuurdatum kan niet voor " + date_text(s.proposal.lowest_date) + " liggen",
                     .icon = rt::MessageIcon::Stop});
      // The date is corrected to the bound, but the run is still refused, so that the user sees
      // the new date before confirming again.
      s.c.date = s.proposal.lowest_date;
      w.select(w.id_of("?LOC:Datum"));
      return false;
    }
    // A nonzero answer refuses the period; the cursor returns to the date, which decides the year
    // and month checked.
    if (Ovlogic::CHECKBOEKINGSPERIODE(static_cast<std::int16_t>(rt::year_of(s.c.date)),
                                      static_cast<std::uint8_t>(rt::month_of(s.c.date)), 5) != 0) {
      w.select(w.id_of("?LOC:Datum"));
      return false;
    }
  }
  // The stored value is the period, a bar and the day of the run, for example
  // "2025-K2|14-05-2025". Proforma runs are stored as well, so they also lead to the question.
  const std::string earlier = rt::rtrimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), periodic_run_setting(s.c.kind)));
  const std::string period = period_of_run(s.c.kind, s.c.date != 0 ? s.c.date : GLO::BOEKINGSDATUM.load());
  const std::size_t bar = earlier.find('|');
  // A value without a bar, such as an empty one before the first run, counts as no earlier run.
  if (bar != std::string::npos && earlier.substr(0, bar) == period) {
    const std::string when = earlier.substr(bar + 1);
    return ovlogic::ask({.title = "Periodieke facturen",
                         .text = "De periodieke facturen van deze periode zijn al aangemaakt op " + when +
                                 ". Wilt u ze nogmaals aanmaken?",
                         .icon = rt::MessageIcon::Question,
                         .buttons = rt::MessageButtons::YesNo,
                         .default_answer = rt::MessageAnswer::No});
  }
  return true;
}

}  // namespace periodic_detail

// The text is compared for equality with the stored one, so a changed format would make earlier
// runs go unnoticed.
std::string period_of_run(std::uint8_t kind, rt::DateNum date) {
  const int year = rt::year_of(date);
  const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  switch (kind) {
    // Wednesday 31 December 2025 shows why the year is taken from the Thursday: weekday 3 gives (3
    // + 6) % 7 = 2 days back to Monday, and 3 days on is 1 January 2026, so the result is
    // "2026-W01".
    case InvoiceStatus::weekly: {
      // The week belongs to the year of its Thursday.
      const rt::DateNum thursday = date - ((rt::weekday_of(date) + 6) % 7) + 3;
      return std::to_string(rt::year_of(thursday)) + "-W" + two(rt::iso_week(date));
    }
    // May gives (5 + 2) / 3 = 2 in whole numbers, so a date in May 2025 becomes "2025-K2".
    case InvoiceStatus::quarterly: return std::to_string(year) + "-K" + std::to_string((rt::month_of(date) + 2) / 3);
    case InvoiceStatus::yearly: return std::to_string(year);
    // Monthly is the default case: May 2025 becomes "2025-05".
    default: return std::to_string(year) + "-" + two(rt::month_of(date));
  }
}

// Each kind has its own setting, so a weekly run does not erase the record of the monthly one.
std::string periodic_run_setting(std::uint8_t kind) { return "PeriodiekeFacturenRun" + std::to_string(kind); }

PeriodicResult run_periodic_invoices(const PeriodicChoices& c) {
  using namespace periodic_detail;
  PeriodicResult result;
  // The number moves on only after a successful posting. Starting at 101, if the second invoice is
  // refused, the third is offered 102 and the series has no gap.
  std::int32_t number = c.first_number;
  for (const std::int32_t id : templates_of(c.kind)) {
    std::string error;
    const std::int32_t made = copy_template(id, c.reference, error);
    // After a failed copy the buffer may hold a half-made invoice, so the template is read again
    // to name its customer in the message.
    if (made == 0) {
      VKF.clear();
      VKF.ID = id;
      (void)Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey);
      tell_failure(error, VKF.RELATIE.value());
      continue;
    }
    result.made.push_back(made);
    // A proforma run stops at the open copy, which keeps number 0.
    if (c.proforma) continue;
    // Posting is given a number and a date but no invoice ID, so the new invoice must be in the
    // VKF buffer before the call.
    VKF.clear();
    VKF.ID = made;
    (void)Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey);
    // The customer is noted before posting, so the failure message does not depend on what posting
    // leaves in the buffer.
    const std::int32_t customer = VKF.RELATIE.value();
    // The copy was committed on its own, so a refused posting leaves it behind as an open invoice.
    if (Ovtrade::PROCESSVERKOOPFACTUUR(number, c.date) != 0) {
      tell_failure(not_posted, customer);
      continue;
    }
    result.posted.push_back(number);
    // A failed send does not undo the posting; the number stays used and is reported after the
    // run.
    if (!send(c)) result.not_sent.push_back(number);
    ++number;
  }
  // The run is kept with its period, the next run of that period asks first.
  const rt::DateNum day = c.date != 0 ? c.date : GLO::BOEKINGSDATUM.load();
  (void)Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), periodic_run_setting(c.kind),
                             period_of_run(c.kind, day) + "|" + date_text(rt::today()));
  // Unsent invoices are told in one message at the end, as in "101, 104", so the run is not held
  // up by each of them.
  if (!result.not_sent.empty()) {
    std::string numbers;
    for (const std::int32_t n : result.not_sent) numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
    ovlogic::tell({.title = "Periodieke facturen",
                   .text = "Deze facturen zijn verwerkt, maar niet afgedrukt of verzonden: " + numbers,
                   .icon = rt::MessageIcon::Exclamation});
  }
  return result;
}

// The proposal is made once, while the window is being declared, and the callbacks keep working
// with it. They hold the shared state by `shared_ptr`, which keeps the bound fields alive after
// this function returns.
rt::ui::PrintOptionsDecl periodic_invoices_window() {
  using namespace periodic_detail;
  using rt::ui::bind;
  auto s = std::make_shared<WindowState>();
  const std::string kept = rt::rtrimmed(rt::default_ini().get("Periodiek", "FacturenPeriodiek", "5"));
  s->c.kind = static_cast<std::uint8_t>(ovlogic::setting_integer(kept, 4, 7));
  // A remembered kind outside the template states falls back to monthly.
  if (!InvoiceStatus::is_template(s->c.kind)) s->c.kind = InvoiceStatus::monthly;
  s->c.date = GLO::BOEKINGSDATUM.load();
  s->c.layout = static_cast<std::uint8_t>(
      ovlogic::setting_integer(rt::rtrimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "LayoutFactuur")), 0, 255));
  s->printer = orders::proposed_printer("Factuurprinter", true);
  s->proposal = propose_invoice_number(NumberRun::Periodic, s->c.date);
  s->c.first_number = s->proposal.number;
  // The proposed date can be later than the booking date, because it is never before the last
  // invoice's.
  s->c.date = s->proposal.date != 0 ? s->proposal.date : s->c.date;
  if (s->proposal.last_number != 0)
    s->last_invoice = "LaatsteFactuur " + std::to_string(s->proposal.last_number) + " (" +
                      date_text(s->proposal.last_date) + ")";

  rt::ui::PrintOptionsDecl d;
  d.procedure = "PresetPeriodiekeFactuur";
  d.caption = "Periodieke facturen afdrukken en verwerken";
  d.keep_position = true;
  d.outputs = {{"Printer", "P", "?IMAGE:PRINTER", "Icons\\print.ico"}};
  d.options_before = {
      rt::ui::string("?Uitleg1", "Met deze functie kunt u de periodieke facturen uit de door u gekozen"),
      rt::ui::string("?Uitleg2", "periodiek verwerken en factureren."),
      rt::ui::row({rt::ui::prompt("Periodiek:"),
                   rt::ui::drop_list("?LOC:Periodiek", bind(s->c.kind), "Week|#4|Maand|#5|Kwartaal|#6|Jaar|#7").width(80)}),
      rt::ui::row({rt::ui::prompt("Referentie:"), rt::ui::entry("?LOC:Referentie", bind(s->c.reference), "@s40").width(160)}),
      rt::ui::check("?LOC:Proforma", "Proforma facturen aanmaken", bind(s->proforma))
          .tip("Facturen niet direct verwerken, maar plaatsen bij proforma facturen"),
      rt::ui::row({rt::ui::prompt("Factuurnummer:", "?Factuurnummer:Prompt"),
                   rt::ui::entry("?LOC:Factuur", bind(s->c.first_number), "@n_10b").width(50),
                   rt::ui::string("?LAATSTEFACTUUR", bind(s->last_invoice), "@s40")}),
      rt::ui::row({rt::ui::prompt("Factuurdatum:", "?Factuurdatum:Prompt"),
                   rt::ui::entry("?LOC:Datum", bind(s->c.date), "@d6-b").width(60)}),
  };
  d.printer = {.printer = &s->printer, .title = "Selecteer een printer"};
  d.row_choice = {.value = bind(s->c.layout),
                  .rows = [] { return ovlogic::layout_choices("F", true); },
                  .tip = std::string(CON::SELECTLAYOUT)};
  // The proposal's messages come first, so the user knows about a raised date or a free choice of
  // number before seeing the fields. The output choice is hidden because printing is the single
  // output declared.
  d.before_show = [s](rt::ui::Window& w) {
    for (const rt::Message& m : s->proposal.messages) ovlogic::tell(m);
    for (std::string_view name : {"?Uitvoer:Prompt", "?Uitvoer", "?IMAGE:PRINTER"})
      if (const rt::ui::ControlId id = w.find(name)) w.hide(id);
    // The number can be typed only for a first invoice or the first of a new year; otherwise it
    // must follow the last one.
    w.enable(w.id_of("?LOC:Factuur"), s->proposal.number_editable);
    show_finalising(w, s->proforma == 0);
  };
  d.on_accepted = [s](rt::ui::Window& w, std::string_view control, std::string_view) {
    if (control == "?LOC:Proforma") show_finalising(w, s->proforma == 0);
    // A number below the proposal would be one already used.
    if (control == "?LOC:Factuur" && s->c.first_number < s->proposal.number) s->c.first_number = s->proposal.number;
  };
  d.before_report = [s](rt::ui::Window& w, std::string_view) { return may_run(w, *s); };
  // The kind is remembered here, after the checks of `may_run`, so a refused attempt does not
  // change what the window proposes next time.
  d.report = [s](std::string_view) {
    (void)rt::default_ini().put("Periodiek", "FacturenPeriodiek", std::to_string(s->c.kind));
    // The chosen printer is set before the run and held by this object until the report ends, so
    // it covers each invoice and copy printed in between.
    const rt::report::CurrentPrinter device(s->printer);
    // The run gets its own copy of the choices, with the check box turned into a bool.
    PeriodicChoices c = s->c;
    c.proforma = s->proforma != 0;
    (void)run_periodic_invoices(c);
  };
  return d;
}

}  // namespace ovtrade::invoicing

void PresetPeriodiekeFactuur() {
  // The guard lives until the function returns, so these tables stay open for the whole window,
  // including the run. If they cannot be opened, no window is shown.
  const rt::OpenGuard tables({Access::RELATIE, Access::REGEL, Access::LAYOUT, Access::PERSOON});
  if (!tables) return;
  ovlogic::run_print_options(ovtrade::invoicing::periodic_invoices_window(), Ovtrade::settings());
}
