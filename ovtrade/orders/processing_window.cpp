/*
 * Runs the window in which a sales order is processed, from reserving the order to printing or
 * mailing the documents that follow. The set-up fills one set of choices and facts from settings,
 * the customer and the order, and the controls are bound straight to those choices. After an
 * accepted control the rules run again over choices and facts, and their answer is put on the
 * controls. OK passes its own checks before the form closes; then the order is processed in one
 * call and the documents are made from the same choices. The order and customer buffers of the
 * thread are shared throughout, so the order must stay in its buffer until the documents are done.
 */
#include "ovtrade/orders/processing_window.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ovbase/connectors/payment_request.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/document_mail.h"
#include "ovlogic/lookups.h"
#include "ovlogic/memo_systeem.h"
#include "ovlogic/periods.h"
#include "ovlogic/reservations.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/invoicing/finalise.h"
#include "ovtrade/invoicing/numbers.h"
#include "ovtrade/orders/processing.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/ini.h"
#include "runtime/core/picture.h"
#include "runtime/data/open_guard.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/kit/calendar.h"
#include "runtime/ui/kit/settings_form.h"
#include "runtime/ui/window.h"

namespace ovtrade::orders {

namespace {

namespace ui = rt::ui;
using rt::data::Status;

// Asked for once in set_up; where it is refused, the rules keep direct invoicing switched off and
// its box disabled.
constexpr std::int16_t right_direct_invoicing = 203;

// Cuts spaces at both ends and no other white space; a text of spaces alone gives an empty one.
// For "  ab " first is 2 and the last non-space is 3, so 3 - 2 + 1 = 2 characters are kept.
std::string stripped(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(' ') - first + 1));
}

// Reads a setting of the current administration as a number, with absent as the value for a
// missing key. The bounds handed over are those the cast to 32 bits can hold, so callers needing a
// smaller type clamp again.
std::int32_t setting_number(std::string_view key, std::string_view absent = {}) {
  return static_cast<std::int32_t>(
      ovlogic::setting_integer(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key, absent), 0, INT32_MAX));
}

rt::DateNum first_of_year(rt::DateNum d) { return rt::make_date(rt::year_of(d), 1, 1); }
rt::DateNum last_of_year(int year) { return rt::make_date(year, 12, 31); }

std::string shown_date(rt::DateNum d) { return rt::format_date("@d06-", d); }

// The two fields of a packing slip the proposal needs, copied out because the next read overwrites
// the VKP buffer.
struct Slip {
  std::int32_t number = 0;
  rt::DateNum date = 0;
};

}  // namespace

// Proposes number and date for the next packing slip from the slips already there. The date asked
// for may come back later than it went in, and what the user should know comes back as messages,
// so that set_up can hold them until the window is open. The number can be changed by the user
// just where editable is set: for the very first slip and for the first of a new year.
SlipProposal propose_slip_number(rt::DateNum date) {
  SlipProposal p;
  p.date = date;
  const std::int32_t first_number = setting_number("EerstePakbon");
  rt::FileManager& slips = *Access::VERKOOPPAKBON;
  const rt::OpenGuard use(slips, {.report = false, .keep_position = true});
  // VKP:NummerKey runs from the highest number down.
  std::optional<Slip> last;
  if (use) {
    VKP.clear();
    // With the buffer cleared and the scan set on this key, the first read gives the highest
    // number; the loop further down goes on from there with the second highest.
    slips.set(&VKP.NummerKey);
    if (slips.try_next() == Status::Ok) last = Slip{static_cast<std::int32_t>(VKP.NUMMER.value()), static_cast<rt::DateNum>(VKP.DATUM)};
  }
  // No slip yet, or the table could not be opened: numbering starts at the setting, but at 1 at
  // least, and any day from 1 January of the date's year will do.
  if (!last) {
    p.number = std::max(first_number, 1);
    p.editable = true;
    p.lowest_date = first_of_year(date);
    return p;
  }
  p.last_number = last->number;
  p.last_date = last->date;
  const int year = rt::year_of(date);
  // Walks down the numbers until a slip of the asked year or an older one turns up; passed is then
  // the lowest number used after that year. If the walk ends at an older year, in_year stays
  // empty, and the normal numbering below moves the date up instead.
  if (year < rt::year_of(last->date)) {
    // A year's packing slips stay together in number order: one made in an earlier year takes
    // a number left free after that year's last slip.
    std::int32_t passed = last->number;
    std::optional<Slip> in_year;
    while (slips.try_next() == Status::Ok) {
      const Slip s{static_cast<std::int32_t>(VKP.NUMMER.value()), static_cast<rt::DateNum>(VKP.DATUM)};
      if (rt::year_of(s.date) <= year) {
        if (rt::year_of(s.date) == year) in_year = s;
        break;
      }
      passed = s.number;
    }
    // A number is free when the year's last slip and the next one used are not neighbours. With
    // 1100 as the last of 2024 and 1151 as the first of 2025, 1101 < 1151 holds and 1101 is
    // proposed; had 2025 begun at 1101, 1101 < 1101 fails and only the message follows.
    if (in_year && in_year->number + 1 < passed) {
      p.previous_year = true;
      p.last_number = in_year->number;
      p.last_date = in_year->date;
      p.messages.push_back({.title = "Attentie",
                            .text = "Let op! U maakt een pakbon in het vorige boekjaar.",
                            .icon = rt::MessageIcon::Exclamation});
    } else if (in_year) {
      p.messages.push_back({.title = "Melding", .text = "Er is geen vrij nummer beschikbaar in het vorige boekjaar."});
    }
  }
  // last_number and last_date are by now either those of the highest slip or those of the earlier
  // year's last slip; the rest works the same for both.
  p.number = p.last_number + 1;
  // Slip dates may not run back against the numbers, so an earlier date is raised to the last
  // slip's. This must come before the comparison of years: after it, a different year can only be
  // a later one.
  if (p.date < p.last_date) {
    p.messages.push_back({.text = "De pakbondatum kan niet voor " + shown_date(p.last_date) + " liggen."});
    p.date = p.last_date;
  }
  if (rt::year_of(p.date) == rt::year_of(p.last_date)) {
    p.lowest_date = rt::first_day_of_month(p.last_date);
  } else {
    p.messages.push_back(
        {.text = "Dit wordt de eerste pakbon in een nieuw boekjaar, u kunt zelf het eerste pakbonnummer kiezen"});
    // The setting counts only while numbering has not reached it. With last slip 1200 and a
    // setting of 5000, 5000 is proposed; with a setting of 1000 it stays 1201. In both cases the
    // user may go down to 1201, which ok_checks guards.
    if (p.last_number < first_number) p.number = first_number;
    p.lowest_date = first_of_year(p.date);
    p.lowest = p.last_number + 1;
    p.editable = true;
  }
  return p;
}

// Brings the choices into agreement with each other and says how the controls should look. It
// works on its two arguments alone and touches no window or table, so the messages are returned
// for show_rules to tell. It runs at opening and after each accepted control, which means that a
// rule here overrides what the user just entered. The order counts: collective invoicing is
// settled before direct invoicing, and the output and payment rules build on both.
ProcessingLooks apply_processing_rules(ProcessingChoices& c, const ProcessingFacts& f) {
  ProcessingLooks l;
  l.slip_printer = c.print_slip != 0;

  // The label box keeps its value aside while there are no parcels to label.
  if (c.parcels == 0 && c.parcels_before != 0) {
    // Going from 3 parcels to 0 stores the box and clears it; going from 0 to 2 brings the stored
    // value back. Comparing with parcels_before makes this happen at the change alone, so a box
    // the user clears while there are parcels stays cleared.
    c.labels_put_aside = c.print_labels;
    c.print_labels = 0;
  } else if (c.parcels != 0 && c.parcels_before == 0 && c.print_labels == 0) {
    c.print_labels = c.labels_put_aside;
  }
  c.parcels_before = c.parcels;
  l.labels_box = c.parcels != 0;
  l.label_printer = c.print_labels != 0;

  // Started afresh from the slip's limit at each run, so that a limit set for direct invoicing
  // below is gone once that box is cleared.
  c.lowest_date = c.slip_lowest_date;

  // A collective invoice stays open for more lines, so it rules out invoicing at once and wins
  // when both are set.
  if (c.collective != 0) {
    c.invoice_now = 0;
    l.invoice_now = false;
  } else if (f.production) {
    l.collective_shown = false;
    c.collective = 0;
    c.invoice_now = 0;
    l.invoice_now = false;
  } else {
    // Direct invoicing needs the user's right and a slip in the current numbering; for a slip put
    // into an earlier year it is off.
    l.invoice_now = !f.direct_invoicing_refused && !f.previous_year;
    if (!l.invoice_now) c.invoice_now = 0;
  }

  // A note goes along to an invoice made for this order alone, and only if the order has one. When
  // the user empties the note through its button, this also clears the box.
  if (c.collective != 0) c.copy_note = 0;
  l.note = c.collective == 0 && f.has_note;
  if (!l.note) c.copy_note = 0;

  if (c.invoice_now != 0) {
    l.invoice_outputs = true;
    c.collective = 0;
    c.block = 0;
    l.collective = false;
    l.block = false;
    // True without any invoice, or when the last one is from a year before the chosen date. Last
    // invoice 20-12-2025 and date 5-1-2026 give true, and the number may then be chosen, provided
    // the proposal allows that too.
    const bool new_year = f.last_invoice == 0 || rt::year_of(f.last_invoice_date) < rt::year_of(c.date);
    l.invoice_number = new_year;
    // Told once a window, not at every click while it holds.
    if (f.last_invoice != 0 && new_year && !c.new_year_told) {
      l.messages.push_back(
          {.text = "Dit wordt de eerste factuur in een nieuw boekjaar, u kunt zelf het eerste factuurnummer kiezen"});
      c.new_year_told = true;
    }
    // Invoice dates may not run back either. The shared date is raised, so the slip and the stock
    // movements move along with the invoice.
    if (f.last_invoice != 0 && c.date < f.last_invoice_date) {
      l.messages.push_back({.text = "De factuurdatum kan niet voor " + shown_date(f.last_invoice_date) + " liggen"});
      c.date = f.last_invoice_date;
    }
    if (f.last_invoice != 0 && f.last_invoice_date > c.lowest_date)
      c.lowest_date = f.sync_invoice_date ? f.last_invoice_date : first_of_year(f.last_invoice_date);
  } else {
    c.payment_request = 0;
    l.collective = !f.one_time_debtor;
    l.block = true;
  }
  // Comes after the branch above, which would otherwise have enabled these two controls again for
  // a production order.
  if (!l.collective_shown) {
    l.collective = false;
    l.block = false;
  }

  // The output choice keeps its value while no invoice is made, so "M" alone does not mean that an
  // invoice will be mailed; both conditions are needed.
  const bool mailed_invoice = c.invoice_now != 0 && c.output == "M";
  if (c.invoice_now == 0) {
    l.printer_image = l.email_image = false;
  } else if (c.output == "M") {
    l.email_image = true;
  } else {
    l.printer_image = true;
  }
  if (mailed_invoice) {
    l.invoice_address = true;
    // Filled in only when blank: an address the user typed stays, and one he wiped out is replaced
    // by the customer's first address at the next run.
    if (stripped(c.invoice_address).empty()) c.invoice_address = f.first_invoice_address;
  }
  // The box is visible as soon as the output is e-mail and the order allows payment requests, but
  // it can hold a value only together with direct invoicing.
  if (c.output == "M" && f.payment_requests) {
    l.payment_shown = true;
    if (c.invoice_now == 0) c.payment_request = 0;
  } else {
    c.payment_request = 0;
  }

  l.slip_address = c.mail_slip != 0;
  if (l.slip_address && stripped(c.slip_address).empty()) c.slip_address = f.first_slip_address;
  l.mail_client = c.mail_slip != 0 || mailed_invoice;
  return l;
}

// Copies the order's note to the invoice by reading it into the buffer, changing the two key
// fields and inserting the same buffer, so the other fields go along as read. An order without a
// note counts as success, because there is nothing to copy; any other failed read or a failed
// insert gives false, which produce_documents tells the user.
bool copy_order_note(std::int32_t order, std::int32_t invoice) {
  rt::FileManager& notes = *Access::MEMOSYSTEEM;
  const rt::OpenGuard use(notes, {.report = false, .keep_position = true});
  if (!use) return false;
  MMS.clear();
  MMS.CODE = "VKO";
  MMS.ID = order;
  const Status read = notes.try_fetch(MMS.CodeKey);
  if (read == Status::NoRecord || read == Status::RecordNotAvailable) return true;
  if (read != Status::Ok) return false;
  MMS.CODE = "VKF";
  MMS.ID = invoice;
  return notes.try_insert() == Status::Ok;
}

namespace {

// Runs a document's report by name; absent, that document is not made. A report that fails
// is told here: the processing before it stands.
void run_report(const char* name, const std::vector<std::string>& arguments, const char* what) {
  const ovbase::NamedProcedure report = ovbase::find_procedure(name);
  if (!report) return;
  // Only standard exceptions are caught, and each report has its own catch, so a failed slip does
  // not keep the labels or the invoice from being made.
  try {
    (void)report(arguments);
  } catch (const std::exception& e) {
    ovlogic::tell({.title = "Fout",
                   .text = std::string(what) + " kon niet worden gemaakt: " + e.what(),
                   .icon = rt::MessageIcon::Stop});
  }
}

// The customer's own number of copies goes first and the setting fills in for 0. So a customer
// with 0 and a setting of 2 gets 2 copies: a customer's 0 does not mean none.
std::uint8_t customer_copies(std::int64_t own, std::string_view setting) {
  if (own != 0) return static_cast<std::uint8_t>(own);
  return static_cast<std::uint8_t>(std::clamp(setting_number(setting), 0, 255));
}

// The invoice finalised at once: the one run of the invoice window (posting, payment request,
// document, copies) on the window's choices, under the reservation taken here.
void produce_invoice(const ProcessingChoices& c, std::int32_t invoice) {
  rt::FileManager& invoices = *Access::VERKOOPFACTUUR;
  const rt::OpenGuard use(invoices, {.report = false, .keep_position = true});
  // Must come before the record is read, so that what is read cannot be changed by another process
  // while it is finalised. On refusal the function leaves before Release exists, and so does not
  // give up a reservation held by someone else.
  if (!ovlogic::reserve_quietly("VKF", invoice)) {
    ovlogic::tell({.title = "Fout", .text = "Factuur is in gebruik door andere gebruiker of proces.",
                   .icon = rt::MessageIcon::Stop});
    return;
  }
  // Gives the reservation back on every way out from here, including an exception.
  struct Release {
    std::int32_t id;
    ~Release() { Ovlogic::UPDATEIPHOLD("VKF", id, 3); }
  } release{invoice};
  VKF.clear();
  VKF.ID = invoice;
  if (!use || invoices.try_fetch(VKF.IDkey) != Status::Ok) {
    ovlogic::tell({.title = "Fout", .text = "De factuur kan niet worden afgedrukt", .icon = rt::MessageIcon::Stop});
    return;
  }
  const invoicing::SendChoices choices{.number = c.invoice,
                                       .date = c.date,
                                       .layout = c.invoice_layout,
                                       .printer = c.invoice_printer,
                                       .output = c.output,
                                       .email = stripped(c.invoice_address),
                                       .payment_request = c.payment_request};
  invoicing::RunOutcome outcome;
  if (!invoicing::finalise_invoice(invoice, choices, outcome)) return;
  // The processing and the posting stand; what did not go out is told, as for the other documents.
  for (const invoicing::NotSent& n : outcome.not_sent)
    ovlogic::tell({.title = "Fout",
                   .text = "Factuur " + std::to_string(n.number) + " is verwerkt maar niet verzonden: " + n.why,
                   .icon = rt::MessageIcon::Stop});
}

}  // namespace

// Makes the documents the user ticked, for an order that has been processed and is still in the
// VKO buffer: both the customer and the note's order number are taken from it. The processing is
// already kept, so a failure here is told and undoes nothing.
void produce_documents(const ProcessingChoices& c, std::int32_t invoice) {
  // The customer's copies are read while the documents are made.
  const rt::OpenGuard customer(*Access::RELATIE, {.report = false, .keep_position = true});
  REL.clear();
  REL.NUMMER = VKO.RELATIE.value();
  // Without a customer record the cleared buffer gives 0 own copies, and customer_copies falls
  // back on the setting.
  if (!customer || Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) REL.clear();
  const std::string slip_layout = std::to_string(c.slip_layout);
  if (c.print_slip != 0) {
    // Stays in force to the end of this block, so that the slip and its copies come from the same
    // printer; the mailed slip below is outside it.
    const rt::report::CurrentPrinter printer(c.slip_printer);
    const std::uint8_t copies = customer_copies(REL.KOPIEPAKBON.value(), "KopiePakbon");
    run_report("ReportPakbon", {slip_layout, "0", "1", ""}, "De pakbon");
    // The second argument tells a copy ("1") from the slip itself ("0").
    for (int i = 0; i < copies; ++i) run_report("ReportPakbon", {slip_layout, "1", "1", ""}, "Een kopie van de pakbon");
  }
  if (c.mail_slip != 0) run_report("ReportPakbon", {slip_layout, "0", "1", stripped(c.slip_address)}, "De pakbon");
  if (c.print_labels != 0) {
    const rt::report::CurrentPrinter printer(c.label_printer);
    run_report("ReportPakbonEtiket", {std::to_string(c.label_layout), "1", std::to_string(c.parcels)},
               "De verzendetiketten");
  }
  if (c.invoice_now != 0) produce_invoice(c, invoice);
  if (c.copy_note != 0 && !copy_order_note(VKO.NUMMER.value(), invoice))
    ovlogic::tell({.title = "Fout", .text = "Notitie kon niet worden gekopieerd", .icon = rt::MessageIcon::Stop});
}


namespace {

// A key from the workstation's section of the preferences, stripped; without a preferences file it
// reads as empty, which callers take as not set.
std::string processing_appset(const std::optional<rt::IniFile>& ini, std::string_view key) {
  return ini ? stripped(ini->get(ovlogic::appset_section, key)) : std::string();
}

// Reads one of the user's on/off presets. Without a preferences file the absent value goes through
// the same conversion, so both ways give a flag.
std::uint8_t user_flag(const std::optional<rt::IniFile>& ini, std::string_view key, std::string_view absent) {
  const std::string v = ini ? ini->get(ovlogic::user_section(GLO::USER.get()), key, absent) : std::string(absent);
  return static_cast<std::uint8_t>(ovlogic::setting_integer(v, 0, 1));
}

// The printer of a document: the workstation's for it, unless the user skips those, else the
// program's printer.
std::string document_printer(const std::optional<rt::IniFile>& ini, std::string_view key) {
  std::string printer = GLO::USERSKIPVOORKEURPRINTER.load() != 0 ? std::string() : processing_appset(ini, key);
  return printer.empty() ? stripped(GLO::PRINTER.get()) : printer;
}

// Anything that keeps the note from being read counts as no note, which leaves the copy box
// disabled.
bool order_has_note(std::int32_t order) {
  rt::FileManager& notes = *Access::MEMOSYSTEEM;
  const rt::OpenGuard use(notes, {.report = false, .keep_position = true});
  MMS.clear();
  MMS.CODE = "VKO";
  MMS.ID = order;
  return use && notes.try_fetch(MMS.CodeKey) == Status::Ok;
}

// All that one run of the window works on. The controls and the form's callbacks hold references
// into it, so it has to stay in place until the form has closed.
struct Processing {
  std::int32_t order = 0;
  ProcessingChoices c;
  ProcessingFacts f;
  // The bare labels double as the mark for "no last document": on_open compares with these exact
  // texts to decide on hiding them, so they must be changed in both places together.
  std::string last_slip_text = "Laatste pakbon", last_invoice_text = "Laatste factuur";
  bool slip_editable = false, invoice_editable = false, parcel_number_off = false;
  bool edi = false;
  std::vector<ui::Choice> slip_layouts, label_layouts, invoice_layouts;
  std::vector<std::string> invoice_addresses, slip_addresses;
  // The slip proposal's messages, kept until on_open because there is no window to show them over
  // during the set-up.
  std::vector<rt::Message> before_show;
};

// "Laatste pakbon 1200 (20-12-2025)": the text with the last document, when there is one.
std::string last_document_text(std::string text, std::int32_t number, rt::DateNum date) {
  if (number != 0) text += " " + std::to_string(number) + " (" + shown_date(date) + ")";
  return text;
}

// The window's values, read in the order the set-up reads them.
void set_up(Processing& p, const ui::Call& call) {
  ProcessingChoices& c = p.c;
  ProcessingFacts& f = p.f;
  std::optional<rt::IniFile> ini;
  // Without a preferences file ini stays empty and the helpers fall back on their defaults.
  if (const std::string file = CON::VOORKEUREN.get(); !file.empty()) ini.emplace(std::filesystem::path(file));
  c.date = GLO::BOEKINGSDATUM.load();
  c.slip_printer = document_printer(ini, "Pakbonprinter");
  c.print_slip = user_flag(ini, "PresetAfdrukPakbon", "1");
  c.label_printer = stripped(processing_appset(ini, "Verzendprinter"));
  // Unlike document_printer, this takes the workstation's label printer even for a user who skips
  // preferred printers, and uses the program's printer only if none is set.
  if (c.label_printer.empty()) c.label_printer = stripped(GLO::PRINTER.get());
  f.sync_invoice_date = setting_number("SyncFactuurDatum", "1") != 0;
  c.label_layout = static_cast<std::uint8_t>(std::clamp(setting_number("LayoutVerzendetiket"), 0, 255));
  c.print_labels = user_flag(ini, "PresetAfdrukVerzendEtiket", "1");
  // Gives the rules something to bring back when the first parcels are entered.
  c.labels_put_aside = c.print_labels;
  // The customer stays in the buffer while the set-up reads it; the caller's record comes back after.
  const rt::OpenGuard customer(*Access::RELATIE, {.report = false, .keep_position = true});
  REL.clear();
  REL.NUMMER = VKO.RELATIE.value();
  if (!customer || Access::RELATIE->try_fetch(REL.NummerKey) != Status::Ok) REL.clear();
  // The customer's own layout goes before the setting, with 0 meaning no layout of its own; the
  // setting is clamped to fit the byte. The invoice layout follows the same rule.
  c.slip_layout = static_cast<std::uint8_t>(REL.LAYOUTPAKBON.value() != 0 ? REL.LAYOUTPAKBON.value()
                                                                           : std::clamp(setting_number("LayoutPakbon"), 0, 255));
  c.invoice_printer = document_printer(ini, "Factuurprinter");
  c.invoice_layout = static_cast<std::uint8_t>(REL.LAYOUTFACTUUR.value() != 0 ? REL.LAYOUTFACTUUR.value()
                                                                               : std::clamp(setting_number("LayoutFactuur"), 0, 255));
  f.direct_invoicing_refused = call.is_refused(right_direct_invoicing);
  // One source decides how to invoice: the order when the global preset is on, else the customer
  // if he has a collective kind. Only when neither applies and the user has the right does the
  // direct invoice get its preset, which the workstation can switch off with "NoPresetFactuur".
  if (GLO::PRESETVERZAMELFACTUUR.load() != 0) {
    c.collective = static_cast<std::uint8_t>(VKO.VERZAMELFACTUUR.value());
  } else if (REL.VERZAMELFACTUUR.value() != 0) {
    c.collective = static_cast<std::uint8_t>(REL.VERZAMELFACTUUR.value());
  } else if (!f.direct_invoicing_refused) {
    c.invoice_now = processing_appset(ini, "NoPresetFactuur") == "1" ? 0 : user_flag(ini, "PresetAfdrukFactuur", "1");
  }

  // The slip goes first because it may move the date; the invoice number below is then proposed
  // for the date that will really be used.
  const SlipProposal slip = propose_slip_number(c.date);
  p.before_show = slip.messages;
  c.date = slip.date;
  c.slip = slip.number;
  c.slip_lowest = slip.lowest;
  c.slip_lowest_date = slip.lowest_date;
  p.slip_editable = slip.editable;
  f.previous_year = slip.previous_year;
  p.last_slip_text = last_document_text("Laatste pakbon", slip.last_number, slip.last_date);

  const invoicing::NumberProposal invoice = invoicing::propose_invoice_number(invoicing::NumberRun::Bulk, c.date);
  c.invoice = invoice.number;
  // The proposed number is also the lowest one accepted, so a user who may choose can only go up
  // from it; ok_checks holds him to that.
  c.invoice_lowest = invoice.number;
  f.last_invoice = invoice.last_number;
  f.last_invoice_date = invoice.last_date;
  p.invoice_editable = invoice.number_editable;
  p.last_invoice_text = last_document_text("Laatste factuur", invoice.last_number, invoice.last_date);

  // The first three characters of the stripped ID decide, in any case: "edi-12" becomes "EDI" and
  // sets the output to "I", going before the customer's e-mail preference.
  std::string id = stripped(REL.ID.str()).substr(0, 3);
  std::transform(id.begin(), id.end(), id.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  p.edi = id == "EDI";
  c.output = p.edi ? "I" : REL.EMAILFACTUUR.value() != 0 ? "M" : "P";
  c.mail_slip = static_cast<std::uint8_t>(REL.EMAILPAKBON.value());
  c.mail_client = user_flag(ini, "SendByOutlook", "0");
  GLO::SENDBYOUTLOOK = c.mail_client;

  // Without fiscal years there is no latest date.
  if (const int highest = Ovlogic::GETBOEKJAARHOOG(); highest > 0) c.highest_date = last_of_year(highest);
  // Undoes a collective choice made above. The rules keep the list disabled for this customer as
  // well, so it cannot be chosen again.
  if (VKO.RELATIE.value() == setting_number("EenmaligeDebiteur")) {
    c.collective = 0;
    f.one_time_debtor = true;
  }
  p.parcel_number_off = setting_number("RekeningSluitMateriaal") == 1;
  const auto promised = static_cast<rt::DateNum>(VKO.LEVERDATUM);
  // The later of the promised and the processing date: promised 10-1 with processing on 12-1 gives
  // 12-1, promised 20-1 gives 20-1.
  c.delivery = promised > c.date ? promised : c.date;
  // A slip placed in an earlier year must keep a date in that year, or its number would no longer
  // fit its neighbours. This replaces the limit of the fiscal years set above.
  if (f.previous_year) {
    c.highest_date = last_of_year(rt::year_of(c.date));
    c.invoice_now = 0;
  }

  f.production = VKO.PRODUCTIEORDER.value() != 0;
  f.has_note = order_has_note(p.order);
  // All three have to hold: the function is switched on, the order is in euros, and the payment
  // request service is available.
  f.payment_requests = GLO::TIKKIEACTIEF.load() != 0 && stripped(VKO.VALUTA.str()) == "EUR" &&
                       ovbase::payment_requests_available();
  f.customer_payment_request = static_cast<std::uint8_t>(REL.BETAALVERZOEKFACTUUR.value());
  // Last: reading the addresses reads the customer again.
  const auto delivery = static_cast<std::int32_t>(VKO.AFLEVERADRES.value());
  Ovlogic::GETEMAILADRESSEN(p.invoice_addresses, static_cast<std::int32_t>(VKO.RELATIE.value()),
                            static_cast<std::int32_t>(REL.CONTACTFACTUUR.value()), delivery);
  // The customer's contact for packing slips goes first, and the person on the order stands in
  // when there is none.
  const std::int64_t slip_contact = REL.CONTACTPAKBON.value() != 0 ? REL.CONTACTPAKBON.value() : VKO.PERSOON.value();
  Ovlogic::GETEMAILADRESSEN(p.slip_addresses, static_cast<std::int32_t>(VKO.RELATIE.value()),
                            static_cast<std::int32_t>(slip_contact), delivery);
  f.first_invoice_address = p.invoice_addresses.empty() ? "" : p.invoice_addresses.front();
  f.first_slip_address = p.slip_addresses.empty() ? "" : p.slip_addresses.front();
  // Makes the first run of the rules see no change in parcels, so the label preset is not set
  // aside or restored at opening.
  c.parcels_before = c.parcels;

  p.slip_layouts = ovlogic::layout_choices("P", true);
  p.label_layouts = ovlogic::layout_choices("V", true);
  p.invoice_layouts = ovlogic::layout_choices("F", true);
}

// Joins the addresses the way a drop-down takes its choices, with "|" between them and none at the
// ends: a and b give "a|b".
std::string choices_text(const std::vector<std::string>& addresses) {
  std::string out;
  for (const std::string& a : addresses) out += (out.empty() ? "" : "|") + a;
  return out;
}

// Made with no choices yet: on_open puts the layouts in, as they are a list of choices and not a
// text.
ui::ControlSpec layout_list(const char* name, std::uint8_t& value) {
  return ui::drop_list(name, ui::bind(value), "").tip(std::string(CON::SELECTLAYOUT)).striped().width(24);
}

ui::ControlSpec printer_button(const char* name) {
  return ui::button(name, "...").tip(std::string(CON::SELECTPRINTER)).width(3);
}

// Builds the form's single tab. Most controls are bound to fields of p.c, so what the user enters
// is in the choices without any copying, and p must outlive the form. The control names are also
// the keys by which show_rules, on_open and on_accepted find them; a name changed here has to be
// changed there too. Weight and volume are the exception to the binding: they go straight to
// globals and are not among the arguments of the processing call.
std::vector<ui::ControlSpec> window_tabs(Processing& p) {
  ProcessingChoices& c = p.c;
  ui::ControlSpec shipment = ui::group(
      "Zending",
      {ui::row({ui::prompt("Ver&werkingsdatum:", "?LOC:DATUM:Prompt"), ui::entry("?LOC:DATUM", ui::bind(c.date), "@d6-b"),
                ui::calendar_button("?LOC:DATUM", std::string(CON::SELECTDATE))}),
       ui::row({ui::prompt("&Leverdatum:", "?LOC:LEVERDATUM:Prompt"),
                ui::entry("?LOC:LEVERDATUM", ui::bind(c.delivery), "@d6-b"),
                ui::calendar_button("?LOC:LEVERDATUM", std::string(CON::SELECTDATE))}),
       ui::row({ui::prompt("Colli:", "?LOC:COLLI:Prompt"),
                ui::entry("?LOC:COLLI", ui::bind(c.parcels), "@n_5b")
                    .tip("Geef hier het aantal colli op waaruit de zending bestaat")}),
       ui::row({ui::prompt("&Gewicht:", "?GLO:GEWICHT:Prompt"),
                ui::entry("?GLO:GEWICHT", ui::bind(GLO::GEWICHT), "@n-10.3")
                    .tip("Geef hier het gewicht van de totale zending op in hele kilogrammen"),
                ui::string("?Kg", "kg")}),
       ui::row({ui::prompt("V&olume:", "?GLO:VOLUME:Prompt"), ui::entry("?GLO:VOLUME", ui::bind(GLO::VOLUME), "@n-9.3"),
                ui::string("?M3", "m3")}),
       ui::row({ui::prompt("Pakket-/&zendingnummer:", "?LOC:PAKKETNUMMER:Prompt"),
                ui::entry("?LOC:PAKKETNUMMER", ui::bind(c.parcel_number), "@s20")
                    .tip("Geef hier het pakket- of zendingnummer op")})});
  ui::ControlSpec slip = ui::group(
      "Pakbon",
      {ui::row({ui::prompt("&Pakbon:", "?LOC:PAKBON:Prompt"), ui::entry("?LOC:PAKBON", ui::bind(c.slip), "@n_10b"),
                ui::string("?LAATSTEPAKBON", p.last_slip_text).hidden()}),
       ui::check("?LOC:PAKBONAFDRUKKEN", "Pakbon afdrukken", ui::bind(c.print_slip))
           .tip("Geef aan of u de pakbon wilt afdrukken"),
       ui::row({ui::prompt("Printer:", "?LOC:PAKBONPRINTER:Prompt"),
                ui::entry("?LOC:PAKBONPRINTER", ui::bind(c.slip_printer), "@s80")
                    .width(28)
                    .tip("Geef hier aan op welke printer de pakbon moet worden afgedrukt"),
                printer_button("?BUTTON:PAKBONPRINTER")}),
       ui::row({ui::prompt("La&yout:", "?LOC:PAKBONSTRING:Prompt"), layout_list("?LOC:PAKBONSTRING", c.slip_layout)}),
       ui::check("?LOC:PAKBONEMAIL", "Pakbon per e-mail versturen", ui::bind(c.mail_slip))
           .tip("Geef aan of u de pakbon per e-mail aan de klant wilt versturen"),
       ui::row({ui::prompt("&E-mailadres:", "?LOC:EMAILPAKBON:Prompt"),
                ui::drop_combo("?LOC:EMAILPAKBON", ui::bind(c.slip_address), choices_text(p.slip_addresses))
                    .width(28)
                    .tip("Geef hier het e-mailadres op")})});
  ui::ControlSpec labels = ui::group(
      "Verzendetiketten",
      {ui::check("?LOC:VERZENDAFDRUKKEN", "Verzendetiket(ten) afdrukken", ui::bind(c.print_labels))
           .tip("Geef aan of u verzendetiketten wilt afdrukken"),
       ui::row({ui::prompt("Printer:", "?LOC:VERZENDPRINTER:Prompt"),
                ui::entry("?LOC:VERZENDPRINTER", ui::bind(c.label_printer), "@s80").width(28),
                printer_button("?BUTTON:VERZENDPRINTER")}),
       ui::row({ui::prompt("Layout:", "?LOC:VERZENDSTRING:Prompt"), layout_list("?LOC:VERZENDSTRING", c.label_layout)})});
  // In the drop-down texts the part after # is the value stored: "Per order" puts 2 in collective,
  // the value that processing takes as this order's own open invoice. The EDI output is offered
  // only to a customer recognised as such in set_up.
  ui::ControlSpec invoice = ui::group(
      "Factuur",
      {ui::row({ui::prompt("&Verzamelfactuur:", "?LOC:VERZAMELFACTUUR:Prompt"),
                ui::drop_list("?LOC:VERZAMELFACTUUR", ui::bind(c.collective), "Nee|#0|Ja|#1|Per order|#2").width(10)}),
       ui::row({ui::check("?LOC:NOTITIE", "Notitie kopiëren naar factuur", ui::bind(c.copy_note)),
                ui::button("?BUTTON:MEMO", "").icon("Icons\\note.ico").tip("Notitie bewerken")}),
       ui::check("?LOC:FACTUURAFDRUKKEN", "Factuur afdrukken", ui::bind(c.invoice_now)).tip("Order direct factureren"),
       ui::check("?LOC:FACTUURBLOKKEREN", "Factuur blokkeren", ui::bind(c.block)).tip("Factuur blokkeren voor verwerking"),
       ui::row({ui::prompt("&Factuurnummer:", "?LOC:FACTUUR:Prompt"),
                ui::entry("?LOC:FACTUUR", ui::bind(c.invoice), "@n_10b")
                    .tip("U kunt hier de eerste factuur van een boekjaar opgeven"),
                ui::string("?LAATSTEFACTUUR", p.last_invoice_text).hidden()}),
       ui::row({ui::prompt("P&rinter:", "?LOC:FACTUURPRINTER:Prompt"),
                ui::entry("?LOC:FACTUURPRINTER", ui::bind(c.invoice_printer), "@s80")
                    .width(28)
                    .tip("Geef hier aan op welke printer de factuur moet worden afgedrukt"),
                printer_button("?BUTTON:FACTUURPRINTER")}),
       ui::row({ui::prompt("Layo&ut:", "?LOC:FACTUURSTRING:Prompt"), layout_list("?LOC:FACTUURSTRING", c.invoice_layout)}),
       ui::row({ui::prompt("U&itvoer:", "?LOC:UITVOER:Prompt"),
                ui::drop_list("?LOC:UITVOER", ui::bind(c.output), p.edi ? "Printer|#P|Email|#M|EDI|#I" : "Printer|#P|Email|#M")
                    .width(10),
                ui::image("?IMAGE:PRINTER", "Icons\\print.ico"), ui::image("?IMAGE:EMAIL", "Icons\\email_go.ico").hidden()}),
       ui::row({ui::prompt("E-&mailadres:", "?LOC:EMAIL:Prompt"),
                ui::drop_combo("?LOC:EMAIL", ui::bind(c.invoice_address), choices_text(p.invoice_addresses))
                    .width(28)
                    .tip("Geef hier het e-mailadres op")}),
       ui::check("?GLO:SENDBYOUTLOOK", "Verzenden met Microsoft Outlook", ui::bind(c.mail_client)),
       ui::check("?LOC:BETAALVERZOEK", "Betaalverzoek aanmaken", ui::bind(c.payment_request)).hidden()});
  return {ui::tab(
      "Algemeen",
      {
          ui::string("?Uitleg1", "De orderregels van de geselecteerde order zullen worden verwerkt, tevens zal de"),
          ui::string("?Uitleg2", "voorraad worden gemuteerd. Verwerkte regels kunt u niet meer wijzigen."),
          ui::row({ui::group("", {shipment, labels}), ui::group("", {slip, invoice})}),
      })};
}

// Names without a control are passed over, so a list may hold more than the window has. The same
// goes for hide.
void enable(ui::Window& w, std::initializer_list<const char*> names, bool on) {
  for (const char* name : names)
    if (const ui::ControlId id = w.find(name)) w.enable(id, on);
}
void hide(ui::Window& w, std::initializer_list<const char*> names, bool on) {
  for (const char* name : names)
    if (const ui::ControlId id = w.find(name)) w.hide(id, on);
}

// Runs the rules, tells what they have to say and puts their answer on the controls.
void show_rules(ui::Window& w, Processing& p) {
  // Has to be read before the looks are applied, since the hide further down changes it; the test
  // after that needs to know whether the box has only just appeared.
  const bool payment_was_shown = !w.control(w.id_of("?LOC:BETAALVERZOEK")).hidden;
  const ProcessingLooks l = apply_processing_rules(p.c, p.f);
  for (const rt::Message& m : l.messages) ovlogic::tell(m);
  enable(w, {"?LOC:PAKBONPRINTER:Prompt", "?LOC:PAKBONPRINTER", "?BUTTON:PAKBONPRINTER", "?LOC:PAKBONSTRING:Prompt",
             "?LOC:PAKBONSTRING"},
         l.slip_printer);
  enable(w, {"?LOC:VERZENDAFDRUKKEN"}, l.labels_box);
  enable(w, {"?LOC:VERZENDPRINTER:Prompt", "?LOC:VERZENDPRINTER", "?BUTTON:VERZENDPRINTER", "?LOC:VERZENDSTRING:Prompt",
             "?LOC:VERZENDSTRING"},
         l.label_printer);
  enable(w, {"?LOC:FACTUURAFDRUKKEN"}, l.invoice_now);
  hide(w, {"?LOC:VERZAMELFACTUUR:Prompt", "?LOC:VERZAMELFACTUUR", "?LOC:FACTUURBLOKKEREN"}, !l.collective_shown);
  enable(w, {"?LOC:VERZAMELFACTUUR:Prompt", "?LOC:VERZAMELFACTUUR"}, l.collective);
  enable(w, {"?LOC:FACTUURBLOKKEREN"}, l.block);
  enable(w, {"?LOC:NOTITIE"}, l.note);
  enable(w, {"?LOC:FACTUURPRINTER:Prompt", "?LOC:FACTUURPRINTER", "?BUTTON:FACTUURPRINTER", "?LOC:FACTUURSTRING:Prompt",
             "?LOC:FACTUURSTRING", "?LOC:UITVOER:Prompt", "?LOC:UITVOER", "?LOC:BETAALVERZOEK"},
         l.invoice_outputs);
  // Two sides must agree: the rules see a new invoice year for the chosen date, and the proposal
  // made at set-up allows the number to be changed.
  enable(w, {"?LOC:FACTUUR:Prompt", "?LOC:FACTUUR"}, l.invoice_number && p.invoice_editable);
  enable(w, {"?LOC:EMAIL:Prompt", "?LOC:EMAIL"}, l.invoice_address);
  hide(w, {"?IMAGE:PRINTER"}, !l.printer_image);
  hide(w, {"?IMAGE:EMAIL"}, !l.email_image);
  hide(w, {"?LOC:BETAALVERZOEK"}, !l.payment_shown);
  // The customer's preference is the box's start, not a value forced at every click.
  if (l.payment_shown && !payment_was_shown && p.c.invoice_now != 0) p.c.payment_request = p.f.customer_payment_request;
  enable(w, {"?LOC:EMAILPAKBON:Prompt", "?LOC:EMAILPAKBON"}, l.slip_address);
  enable(w, {"?GLO:SENDBYOUTLOOK"}, l.mail_client);
  // Needed after the rules have run, as they may have changed bound values the user did not touch,
  // such as the date or an address.
  w.display();
}

// Finishes the controls once the window exists. The layout choices go in before show_rules, which
// displays the window with them, and the messages saved by the set-up are told before the first
// messages of the rules.
void on_open(ui::Window& w, Processing& p) {
  w.set_tooltip(w.id_of("?OK"), "Accepteer bewerking");
  w.set_tooltip(w.id_of("?Annuleren"), "Annuleer bewerking");
  w.change(w.id_of("?LOC:PAKBONSTRING")).choices = p.slip_layouts;
  w.change(w.id_of("?LOC:VERZENDSTRING")).choices = p.label_layouts;
  w.change(w.id_of("?LOC:FACTUURSTRING")).choices = p.invoice_layouts;
  for (const rt::Message& m : p.before_show) ovlogic::tell(m);
  enable(w, {"?LOC:PAKBON:Prompt", "?LOC:PAKBON"}, p.slip_editable);
  hide(w, {"?LAATSTEPAKBON"}, p.last_slip_text == "Laatste pakbon");
  hide(w, {"?LAATSTEFACTUUR"}, p.last_invoice_text == "Laatste factuur");
  enable(w, {"?LOC:PAKKETNUMMER:Prompt", "?LOC:PAKKETNUMMER"}, !p.parcel_number_off);
  show_rules(w, p);
}

// Handles one accepted control by name and then runs the rules, whichever control it was, because
// almost any choice can affect others.
void on_accepted(ui::Window& w, Processing& p, const std::string& name) {
  ProcessingChoices& c = p.c;
  // An empty date is let through here. A date outside the limits is set to the one it crossed:
  // with 1-12-2025 as the lowest, 20-11-2025 becomes 1-12-2025. This comes before the rules, which
  // work with the corrected date.
  if (name == "?LOC:DATUM" && c.date != 0 && (c.date < c.lowest_date || (c.highest_date != 0 && c.date > c.highest_date))) {
    ovlogic::tell({.title = "Foutieve datum", .text = "U heeft een ongeldige datum gekozen, kies opnieuw.",
                   .icon = rt::MessageIcon::Stop});
    c.date = c.date < c.lowest_date ? c.lowest_date : c.highest_date;
  }
  // The printer changes only when the dialog came back with a choice; cancelled, the old name
  // stays.
  const auto choose = [](std::string& printer) {
    if (const std::optional<ui::DialogAnswer> a = ui::ask_printer(std::string(CON::SELECTPRINTER), printer); a && a->chosen)
      printer = a->printer;
  };
  if (name == "?BUTTON:PAKBONPRINTER") choose(c.slip_printer);
  if (name == "?BUTTON:VERZENDPRINTER") choose(c.label_printer);
  if (name == "?BUTTON:FACTUURPRINTER") choose(c.invoice_printer);
  if (name == "?BUTTON:MEMO") {
    Ovlogic::UPDATEMEMOSYSTEEM("VKO", p.order);
    // Read again because the user may have made or removed the note, and the copy box depends on
    // it.
    p.f.has_note = order_has_note(p.order);
  }
  show_rules(w, p);
}

// OK's checks: the booking period, a date in the future, a carrier's address without a house
// number (completed by the user, whatever he does there).
ui::Verdict ok_checks(Processing& p) {
  const ProcessingChoices& c = p.c;
  if (Ovlogic::CHECKBOEKINGSPERIODE(static_cast<std::int16_t>(rt::year_of(c.date)),
                                    static_cast<std::uint8_t>(rt::month_of(c.date)), 5) != 0)
    return ui::refuse("?LOC:DATUM");
  // No is the default answer, so a quick Enter does not book in the future. The refusal names no
  // control, as the date itself is allowed.
  if (c.date > rt::today() &&
      !ovlogic::ask({.title = "Bevestiging",
                     .text = "De opgegeven datum ligt in de toekomst, weet u zeker dat u door wilt gaan?",
                     .icon = rt::MessageIcon::Question,
                     .buttons = rt::MessageButtons::YesNo,
                     .default_answer = rt::MessageAnswer::No}))
    return ui::refuse("");
  // A lowest of 0 means there is no limit, as for the very first slip. When the number is fixed
  // there is nothing of the user's to check.
  if (p.slip_editable && c.slip_lowest != 0 && c.slip < c.slip_lowest)
    return ui::refuse("?LOC:PAKBON", "Het pakbonnummer kan niet lager zijn dan " + std::to_string(c.slip_lowest) + ".");
  if (c.invoice_now != 0 && c.invoice < c.invoice_lowest)
    return ui::refuse("?LOC:FACTUUR", "Het factuurnummer kan niet lager zijn dan " + std::to_string(c.invoice_lowest) + ".");
  {
    // Comes after all checks that can refuse, so the user is not sent to an address window for a
    // form that then stays open. The guard covers just this block.
    const rt::OpenGuard use({*Access::VERZENDWIJZE, *Access::AFLEVERADRES, *Access::RELATIE});
    VZW.clear();
    VZW.NUMMER = VKO.VERZENDWIJZE.value();
    // Only a shipping method with a carrier needs the house number. A method that cannot be read
    // is treated as one without a carrier, and OK goes on.
    if (use && Access::VERZENDWIJZE->try_fetch(VZW.NummerKey) == Status::Ok && VZW.VERVOERDER.value() != 0) {
      // The delivery address of the order is looked at if it has one, otherwise the customer's
      // own; the two have different windows to complete them.
      if (VKO.AFLEVERADRES.value() != 0) {
        AFL.clear();
        AFL.RELATIE = VKO.RELATIE.value();
        AFL.NUMMER = VKO.AFLEVERADRES.value();
        if (Access::AFLEVERADRES->try_fetch(AFL.RelatieKey) == Status::Ok && AFL.HUISNUMMER.value() == 0) {
          // The request has to be set before the call, as the window called reads it to know that
          // it changes the record in the buffer.
          ovlogic::set_request(ui::Request::Change);
          (void)ovbase::call_procedure("UpdateAfleveradres", {"0"});
        }
      } else {
        REL.clear();
        REL.NUMMER = VKO.RELATIE.value();
        if (Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok && REL.HUISNUMMER.value() == 0) {
          ovlogic::set_request(ui::Request::Change);
          (void)ovbase::call_procedure("UpdateRelatieAdres", {});
        }
      }
    }
  }
  return ui::passed();
}

// The three print boxes are the user's next presets, however the window closed.
void keep_presets(const ProcessingChoices& c) {
  const std::string file = CON::VOORKEUREN.get();
  if (file.empty()) return;
  rt::IniFile ini{std::filesystem::path(file)};
  const std::string section = ovlogic::user_section(GLO::USER.get());
  ini.put(section, "PresetAfdrukFactuur", c.invoice_now != 0 ? "1" : "0");
  ini.put(section, "PresetAfdrukPakbon", c.print_slip != 0 ? "1" : "0");
  ini.put(section, "PresetAfdrukVerzendEtiket", c.print_labels != 0 ? "1" : "0");
}

}  // namespace

}  // namespace ovtrade::orders

// Opens the window for one order and, on OK, processes it and makes its documents. The order is
// reserved before the set-up and given back after the last document, so nobody else can change it
// between what the user saw and what is processed.
void PresetVerkoopOrder(std::int32_t order) {
  using ovtrade::orders::Processing;
  ovlogic::run_window({Relate::AFLEVERADRES, Relate::LAYOUT, Relate::VERZENDWIJZE, Relate::RELATIE,
                       Relate::VERKOOPFACTUUR, Relate::VERKOOPORDER, Relate::VERKOOPPAKBON, Relate::MEMOSYSTEEM},
                      Ovtrade::settings(), [order](const rt::ui::Call& call) {
    // Clearing is needed only when another order is in the buffer. The read below is done in both
    // cases, so the window starts from the stored record.
    if (VKO.NUMMER.value() != order) {
      VKO.clear();
      VKO.NUMMER = order;
    }
    (void)Access::VERKOOPORDER->try_fetch(VKO.NummerKey);
    // Anything but 0 means the reservation was not obtained; the run ends as cancelled before a
    // window is shown, and before Release exists.
    if (Ovlogic::UPDATEIPHOLD("VKO", order, 1) != 0) return rt::ui::Response::Cancelled;
    struct Release {
      std::int32_t order;
      ~Release() { Ovlogic::UPDATEIPHOLD("VKO", order, 3); }
    } release{order};
    // Declared after Release and before the form, so it outlives the controls and callbacks that
    // refer to it and is gone before the order is given back.
    Processing p;
    p.order = order;
    ovtrade::orders::set_up(p, call);
    rt::ui::SettingsFormDecl d{.procedure = "PresetVerkoopOrder", .caption = "Order verwerken", .icon = "Icons\\print.ico"};
    d.ok_tip = "Accepteer bewerking";
    d.tabs = ovtrade::orders::window_tabs(p);
    d.on_open = [&p](rt::ui::Window& w) { ovtrade::orders::on_open(w, p); };
    d.on_accepted = [&p](rt::ui::Window& w, const std::string& name) { ovtrade::orders::on_accepted(w, p, name); };
    d.check = [&p] { return ovtrade::orders::ok_checks(p); };
    const rt::ui::Response answer = rt::ui::run_settings_form(d, call);
    // Before the test of the answer, so that the boxes are remembered after a cancel as well.
    ovtrade::orders::keep_presets(p.c);
    if (answer != rt::ui::Response::Completed) return answer;
    // The set-up put the preset in this global; the user's own choice must replace it before the
    // documents are mailed.
    GLO::SENDBYOUTLOOK = p.c.mail_client;
    const std::int32_t invoice =
        Ovtrade::PROCESSVERKOOPORDER(order, p.c.slip, p.c.date, p.c.delivery, p.c.collective, p.c.block, p.c.parcels,
                                     p.c.parcel_number);
    // 0 comes back after a failure and for a production order; in both cases no documents are made
    // from this window.
    if (invoice != 0) ovtrade::orders::produce_documents(p.c, invoice);
    return answer;
  });
}
