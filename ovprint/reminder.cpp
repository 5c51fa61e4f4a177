// The payment reminder: a letter to the relation with its overdue invoices, their age and
// balance, the total and, where a payment request was made for it, the link to pay.
#include <string>
#include <vector>

#include "ovbase/connectors/payment_request.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovlogic/settings.h"
#include "ovprint/document_frame.h"
#include "ovprint/document_output.h"
#include "ovprint/letter_head.h"
#include "ovprint/letters.h"
#include "ovprint/sales_documents.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/arguments.h"

namespace ovprint {
namespace {

namespace report = rt::report;
using rt::Decimal;
using rt::data::Status;
using rt::ui::bind;

// Goes to layout_head, whose document name ends up in the PDF's file name. The heading printed on
// the letter is control 2 of the design, a separate text that a layout can replace.
constexpr std::string_view reminder_title = "Aanmaning";

// What the letter shows beyond the table fields. The design binds these members while they are
// still empty and reminder_run fills them later, so the struct must outlive the report and its
// print job. `age` and `total` change with every invoice line; the others are set once, before
// printing starts.
struct ReminderValues {
  std::string address, reference, days, age, currency;
  Decimal total;
};

// Builds the letter with its bands and numbered controls. The numbers are a contract: reminder_run
// addresses controls 2, 3, 10 and 36 by number, and layouts are applied over 1 to 36. Renumbering
// a control means changing those places too.
report::Report reminder_design(ReminderValues& v) {
  using namespace report;
  Report r;
  r.font = {.family = "Arial", .size = 10};
  const int w = r.page.body_width();
  // `amount_x` is shared by the "Saldo" heading, the balance of each line and the total, which
  // keeps the three right-aligned in one column.
  const int right_x = 4600, amount_x = w - 1300;
  r.header = band("HEADER", 2600, {
      text("Aanmaning", {0, 0, 3800, 0}).numbered(2).named("TITEL").size(16).bold(),
      text("Kopie", {0, 330, 1500, 0}).numbered(3).named("KOPIE").bold().hide(),
      value(bind(v.address), "", {0, 800, 4000, 1100}).numbered(4).named("ADRESLABEL").wrapping(),
      text("Kenmerk:", {right_x, 2100, 900, 0}).numbered(5),
      value(bind(v.reference), "", {right_x + 950, 2100, 1800, 0}).numbered(6),
      text("Plaatsnaam,", {right_x, 2300, 900, 0}).numbered(7),
      field(AAN.DATUM, "@d6-", {right_x + 950, 2300, 1800, 0}).numbered(8),
  }).numbered(1);
  const int ty = 1250;
  std::vector<Control> opening = {
      text("[aanhef]", {0, 100, w, 0}).numbered(10).named("AANHEF"),
      text("Uit onze administratie blijkt dat onderstaande facturen nog niet door u zijn voldaan. Wij verzoeken u het "
           "verschuldigde", {0, 450, w, 0}).numbered(11).wrapping(),
      text("bedrag binnen", {0, 650, 1000, 0}).numbered(12),
      value(bind(v.days), "", {1000, 650, 800, 0}).numbered(13),
      text("aan ons over te maken op rekening ........ ", {1800, 650, w - 1800, 0}).numbered(14),
  };
  // The x positions repeat those of the fields in DETAIL1 (50, 1500, 2900 and `amount_x`), so a
  // column is moved in both places.
  add_line_headers(opening, ty, w, 15, 16,
                   {{.title = "Factuur", .x = 50, .width = 1200},
                    {.title = "Datum", .x = 1500, .width = 1200},
                    {.title = "Oud", .x = 2900, .width = 700, .right = true},
                    {.title = "Saldo", .x = amount_x, .width = 1250, .right = true}});
  r.bands.push_back(band("KOP", ty + 300, std::move(opening)).numbered(9).on_request().keep_with_next());
  r.bands.push_back(band("DETAIL1", 200, {
      field(AAF.FACTUUR, "@n_9", {50, 0, 1200, 0}).numbered(21),
      field(AAF.FACTUURDATUM, "@d6-", {1500, 0, 1200, 0}).numbered(22),
      value(bind(v.age), "", {2900, 0, 700, 0}).numbered(23).right(),
      field(AAF.SALDO, "@n-15`2", {amount_x, 0, 1250, 0}).numbered(24).right(),
  }).numbered(20).on_request());
  // The closing part, printed once after the last invoice. Control 36 starts hidden and appears
  // only when there is a payment link to put under it.
  r.bands.push_back(band("STAART", 2000, {
      line(0, 40, w, 40).numbered(26),
      text("Betaal mij met een Tikkie", {0, 100, 3000, 0}).numbered(36).named("BETAALVERZOEK").coloured(0xC05000).hide(),
      text("Totaal:", {right_x, 100, 900, 0}).numbered(27).bold(),
      value(bind(v.currency), "", {amount_x - 300, 100, 250, 0}).numbered(28).bold(),
      value(bind(v.total), "@n-15`2", {amount_x, 100, 1250, 0}).numbered(29).right().bold(),
      line(right_x, 340, w, 340).numbered(30),
      line(right_x, 360, w, 360).numbered(31),
      text("Indien dit bedrag inmiddels aan ons is betaald kunt u deze brief als niet verzonden beschouwen.",
           {0, 600, w, 0}).numbered(32).wrapping(),
      text("Hoogachtend,", {0, 1000, 3000, 0}).numbered(33),
      text("Uw naam", {0, 1600, 3000, 0}).numbered(34),
  }).numbered(25).on_request());
  r.footer = band("FOOTER", 200, {}).numbered(35);
  return r;
}

// Fetches one record by key into its table's buffer. The caller fills the key field first. False
// means either that the file did not open or that the record was not found; callers that go on
// after a false clear the buffer themselves.
bool reminder_read(rt::FileManager* file, const rt::Key& key) {
  const rt::OpenGuard use(file, {.report = false, .keep_position = false});
  return use && file->try_fetch(key) == Status::Ok;
}

// A PDF copy of each invoice of the reminder, made through the invoice document; an invoice
// that is no longer there is left out. The files, in the reminder's order.
std::vector<std::string> reminder_invoice_copies(std::int32_t reminder) {
  // The invoice numbers are collected in full, and the table is closed again, before the first
  // invoice document runs. The reading loop therefore does not depend on what those runs do to the
  // tables.
  std::vector<std::int32_t> numbers;
  {
    const rt::OpenGuard use(Access::AANMANINGFACTUUR, {.report = true, .keep_position = true});
    if (!use) return {};
    AAF.clear();
    AAF.ID = reminder;
    Access::AANMANINGFACTUUR->set_from(AAF.IDKey);
    // Reading follows the ID key from the position just set, so the first row with another ID ends
    // the reminder's invoices.
    while (Access::AANMANINGFACTUUR->try_next() == Status::Ok && AAF.ID.value() == reminder)
      numbers.push_back(static_cast<std::int32_t>(AAF.FACTUUR.value()));
  }
  const std::uint8_t setting_layout = static_cast<std::uint8_t>(
      rt::ui::number_argument(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), "LayoutFactuur"), 0, 255));
  // The relation's own invoice layout goes before the general setting: 12 against a setting of 3
  // gives 12, while 0 gives 3. It is worked out before the loop because the invoice runs change
  // the relation buffer.
  const std::uint8_t layout = REL.LAYOUTFACTUUR.value() != 0 ? static_cast<std::uint8_t>(REL.LAYOUTFACTUUR.value())
                                                             : setting_layout;
  // Each invoice run reports its file through BST::EXPORT, so the caller's value is kept here and
  // put back after the loop.
  const std::string kept(BST::EXPORT);
  std::vector<std::string> files;
  for (const std::int32_t number : numbers) {
    VKF.clear();
    VKF.NUMMER = number;
    // ReportVerkoopFactuur is given no invoice number, so the invoice has to be in VKF's buffer
    // before the call.
    if (number == 0 || !reminder_read(Access::VERKOOPFACTUUR, VKF.NummerKey)) continue;
    // A run with another outcome than Saved adds no file, and the loop goes on with the next
    // invoice.
    if (ReportVerkoopFactuur(layout, 1, 1, "aanmaning") == DocumentOutcome::Saved) files.emplace_back(BST::EXPORT);
  }
  BST::EXPORT = kept;
  return files;
}

// Produces one reminder from start to end: read the reminder and relation, make the invoice
// copies, choose paper or PDF, fill the design, print the opening, the lines and the closing, then
// mail if there is an address. The printed fields come from the AAN, REL and AAF buffers, so these
// must hold the right records when a band prints.
DocumentOutcome reminder_run(std::int32_t reminder, std::uint8_t layout, std::uint8_t copy, std::uint8_t preview,
                             std::string_view archive, std::string_view address_argument, std::uint8_t attach_invoices) {
  const std::string tell_title = "Aanmaning afdrukken";
  AAN.clear();
  AAN.ID = reminder;
  if (reminder == 0 || !reminder_read(Access::AANMANING, AAN.IDKey)) {
    document_tell(tell_title, "Aanmaning " + std::to_string(reminder) + " bestaat niet (meer).");
    return DocumentOutcome::Failed;
  }
  const auto relation = static_cast<std::int32_t>(AAN.RELATIE.value());
  REL.clear();
  REL.NUMMER = relation;
  // A relation that cannot be read does not stop the letter. Clearing the buffer keeps the data of
  // an earlier relation off it.
  if (!reminder_read(Access::RELATIE, REL.NummerKey)) REL.clear();
  const std::string address = rt::fit_string(clip(address_argument), 80);

  // The invoices go with the mail: made first, queued after the last, since every invoice run
  // empties the queue it leaves.
  std::vector<std::string> invoices;
  // Copies serve only as mail attachments, so without an address none are made.
  if (attach_invoices != 0 && !address.empty()) {
    invoices = reminder_invoice_copies(reminder);
    // The invoice runs leave their own view of the relation in the buffer.
    REL.clear();
    REL.NUMMER = relation;
    if (!reminder_read(Access::RELATIE, REL.NummerKey)) REL.clear();
  }

  const LayoutHead head = layout_head(layout, reminder_title);
  DocumentTarget target = DocumentTarget::paper(preview == 0);
  // Emptied first, so that a letter on paper does not leave the path of an earlier document here.
  BST::EXPORT = std::string();
  // Either an archive argument or an address leads to a PDF; with the archive argument alone the
  // file is saved and not mailed.
  if (!clip(archive).empty() || !address.empty()) {
    // With document name "Aanmaning", reminder 57 and NUMMER 2 the name is "Aanmaning-57-2".
    // Running the same reminder again gives the same name, hence the Overwrite rule.
    const DocumentFile file = document_file(relation, head.document + "-" + std::to_string(reminder) + "-" +
                                                          std::to_string(AAN.NUMMER.value()),
                                            0, FileRule::Overwrite);
    if (!file) {
      document_tell(tell_title, file.message);
      return DocumentOutcome::Failed;
    }
    target = DocumentTarget::pdf(file.path);
    BST::EXPORT = file.path.string();
  }

  ReminderValues v;
  report::Report r = reminder_design(v);
  DocumentRun run;
  // The layout goes over the design before the code below reads or changes controls. The title and
  // greeting then come from the layout's texts, and the hiding set below is not undone by it.
  REPLACEREPORTCONTROLS(r, layout, 1, 36, run);
  report::Control& greeting = r.control(10);
  // Only the untouched placeholder is replaced by a salutation; a layout with its own greeting
  // text keeps it.
  const bool greet = clip(greeting.text) == "[aanhef]";
  const LetterHead letter = letter_head(LetterKind::Reminder, greet);
  v.address = letter.address;
  if (greet) greeting.text = letter.salutation;
  r.control(3).hidden = copy == 0;
  // Relation 1200, reminder 57 and NUMMER 2 give "1200/57-2", which also ends the mail's subject.
  v.reference = std::to_string(relation) + "/" + std::to_string(reminder) + "-" + std::to_string(AAN.NUMMER.value());
  SMTP::SUBJECT = rt::fit_string(std::string(clip(r.control(2).text)) + " " + v.reference, 40);
  // The payment term in days, however long it is.
  const long days = static_cast<long>(static_cast<rt::DateNum>(AAN.VERVALDATUM)) -
                    static_cast<long>(static_cast<rt::DateNum>(AAN.DATUM));
  // Both dates are day numbers, so a due date 14 days after the reminder's date gives "14 dagen".
  v.days = std::to_string(days) + " dagen";
  v.currency = std::string(clip(GLO::ADMINMUNT.get()));
  // Without a link, control 36 stays hidden and the letter is printed without it.
  if (const std::string link = ovbase::reminder_payment_link(reminder); !link.empty()) {
    r.control(36).link = link;
    r.control(36).hidden = false;
  }
  r.info = {.title = std::string(clip(r.control(2).text)),
            .subject = std::string(clip(r.control(2).text)),
            .author = std::string(clip(GLO::USERNAME.get())),
            .keywords = {},
            .creator = std::string(CON::APPLICATIE),
            .producer = std::string(CON::APPLICATIE)};

  report::PrintJob job(r, target.output());
  if (!job.open()) return target.finish(job, tell_title);
  LetterHeadBand letter_band("KOP");
  letter_band.print(job);
  {
    const rt::OpenGuard use(Access::AANMANINGFACTUUR, {.report = true, .keep_position = true});
    if (!use) {
      job.cancel();
      return DocumentOutcome::Failed;
    }
    bool first_line = true;
    AAF.clear();
    AAF.ID = reminder;
    Access::AANMANINGFACTUUR->set_from(AAF.IDKey);
    while (Access::AANMANINGFACTUUR->try_next() == Status::Ok && AAF.ID.value() == reminder) {
      // Age is counted to the reminder's own date, not to today, so a later reprint shows the same
      // figures: an invoice dated 45 days before the reminder shows "45".
      v.age = std::to_string(static_cast<long>(static_cast<rt::DateNum>(AAN.DATUM)) -
                             static_cast<long>(static_cast<rt::DateNum>(AAF.FACTUURDATUM)));
      // Balances of 100.00 and 50.25 leave 150.25 here for the closing band, which is printed
      // after the loop.
      v.total += AAF.SALDO.value();
      job.print("DETAIL1");
      // Done after the first line is printed, so the controls concerned still appear on that line
      // and are gone from the second on.
      if (first_line) {
        run.hide_first_line_controls(r);
        first_line = false;
      }
    }
  }
  job.print("STAART");
  const DocumentOutcome printed = target.finish(job, tell_title);
  // Paper, failed runs and a PDF without an address end here; mailing needs the finished file.
  if (printed != DocumentOutcome::Saved || address.empty()) return printed;
  for (const std::string& file : invoices) GLO::BIJLAGEQUEUE.push_back({.TAG = 1, .TAGICON = 0, .BESTAND = file});
  // From here the mail's outcome is the result, no longer that of saving the file.
  return send_document_mail(target.file(), {.recipient = address, .body_setting = "DocAanmaning", .extra = {},
                                            .terms = 0, .flyer = 0});
}

}  // namespace
}  // namespace ovprint

// Callers get the result twice: as the returned outcome, and in GLOBALRESPONSE as 1 when went_out
// accepts that outcome and 2 otherwise.
ovprint::DocumentOutcome ReportAanmaning(std::int32_t reminder, std::uint8_t layout, std::uint8_t copy,
                                         std::uint8_t preview, std::string_view archive, std::string_view address,
                                         std::uint8_t attach_invoices) {
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  // The attachment queue belongs to this letter alone: what an earlier run (an archive run's
  // invoice copies) left is not mailed with it, and nothing of it rides on the next mail.
  GLO::BIJLAGEQUEUE.clear();
  const ovprint::DocumentOutcome outcome =
      ovprint::reminder_run(reminder, layout, copy, preview, archive, address, attach_invoices);
  GLO::BIJLAGEQUEUE.clear();
  GLOBALRESPONSE = ovprint::went_out(outcome) ? 1 : 2;
  return outcome;
}
