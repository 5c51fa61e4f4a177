// The workshop's documents of one repair: the return authorisation, the intake slip, the price
// quote, the return slip and the work sheet, chosen by the repair's status and the mode. The
// quote and the return slip end with their totals and VAT per rate; the others show no prices.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/address_label.h"
#include "ovlogic/documents.h"
#include "ovlogic/money.h"
#include "ovlogic/settings.h"
#include "ovprint/document_frame.h"
#include "ovprint/document_output.h"
#include "ovprint/ovprint.h"
#include "ovprint/plain_document.h"
#include "ovprint/repair_documents.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/arguments.h"

namespace ovprint {

namespace {

namespace fs = std::filesystem;
namespace report = rt::report;
using rt::Decimal;
using rt::data::Status;
using rt::ui::bind;

// Fetches one record by key into its table's buffer, with the key field filled beforehand. False
// covers both a file that did not open and a record that is not there.
bool repair_read(rt::FileManager* file, const rt::Key& key) {
  const rt::OpenGuard use(file, {.report = false, .keep_position = false});
  return use && file->try_fetch(key) == Status::Ok;
}

constexpr std::string_view repair_tell_title = "Bon afdrukken";

void repair_tell(const std::string& text) { document_tell(repair_tell_title, text); }

// Values the bands show besides the table fields, bound by the design and filled by repair_run, so
// they must outlive the report. `subtotal` is bound in two bands and `vat` is reused for each
// rate: what is printed depends on the value at the moment the band goes out.
struct RepairValues {
  std::string quantity, postal_label, delivery_label;
  Decimal subtotal, shipping, vat, total;
};

// Builds the one design that serves all the repair documents; repair_run then hides or retitles
// controls by number. The numbers 1 to 75 are also the range over which a layout is applied, so
// they must stay as they are.
report::Report repair_design(RepairValues& v) {
  using namespace report;
  Report r;
  r.font = {.family = "Arial", .size = 9};
  const int w = r.page.body_width();
  const int half = 4200, amount_x = w - 1000;
  std::vector<Control> head = {
      text("Auto titel", {0, 0, 4000, 0}).numbered(2).named("TITEL").size(16).bold(),
      text("Kopie", {0, 330, 1500, 0}).numbered(3).named("KOPIE").bold().hide(),
      text("Postadres:", {0, 600, 1300, 0}).numbered(4).bold(),
      value(bind(v.postal_label), "", {0, 790, 3900, 950}).numbered(5).named("POSTADRESLABEL").wrapping(),
      text("Afleveradres:", {half, 600, 1300, 0}).numbered(6).bold(),
      value(bind(v.delivery_label), "", {half, 790, w - half, 950}).numbered(7).named("AFLEVERADRESLABEL").wrapping(),
  };
  const int y0 = 1850, step = 190, vx = 1350, rvx = half + 1300;
  // Adds a caption and its value side by side; the caption ends 50 units before the given width.
  // It appends to `head`, so it can only be used until `head` is moved into the header band.
  auto row = [&head](int y, int x, int lw, int label, const char* caption, Control c) {
    head.push_back(text(caption, {x, y, lw - 50, 0}).numbered(label));
    head.push_back(std::move(c));
  };
  row(y0, 0, vx, 8, "Opmerking:", field(REP.OPMERKING, "", {vx, y0, 2750, 0}).numbered(9));
  row(y0, half, 1300, 10, "Nummer:", field(REP.NUMMER, "@n_9", {rvx, y0, 1500, 0}).numbered(11));
  row(y0 + step, 0, vx, 12, "Referentie:", field(REP.REFERENTIE, "", {vx, y0 + step, 2750, 0}).numbered(13));
  row(y0 + step, half, 1300, 14, "Klant:", field(REP.RELATIE, "@n_9", {rvx, y0 + step, 1500, 0}).numbered(15));
  // The payment terms here and the shipping method below come from the BTC and VZW buffers, which
  // repair_run loads before printing.
  row(y0 + 2 * step, 0, vx, 16, "Betalingsconditie:", field(BTC.OMSCHRIJVING, "", {vx, y0 + 2 * step, 2750, 0}).numbered(17));
  row(y0 + 2 * step, half, 1300, 18, "Datum:", field(REP.DATUM, "@d6-b", {rvx, y0 + 2 * step, 1500, 0}).numbered(19));
  row(y0 + 3 * step, 0, vx, 20, "Verzendwijze:", field(VZW.OMSCHRIJVING, "", {vx, y0 + 3 * step, 2750, 0}).numbered(21));
  row(y0 + 3 * step, half, 1300, 22, "Retourdatum:", field(REP.DATUMUIT, "@d6-b", {rvx, y0 + 3 * step, 1500, 0}).numbered(23));
  row(y0 + 4 * step, 0, vx, 24, "Serienummer:", field(REP.SERIENUMMER, "", {vx, y0 + 4 * step, 2750, 0}).numbered(25));
  row(y0 + 4 * step, half, 1300, 30, "Medewerker:", field(REP.MEDEWERKER, "", {rvx, y0 + 4 * step, 1500, 0}).numbered(31));
  // The rest of the header is stacked from here: `ay` is 1850 + 5 * 190 = 2800, `ky` 3370 and `ty`
  // 4230, which makes the band 4560 high. Changing `step` moves everything below along.
  const int ay = y0 + 5 * step;
  head.push_back(text("Artikel:", {0, ay, vx - 50, 0}).numbered(26));
  head.push_back(field(REP.ARTIKEL, "", {vx, ay, 1300, 0}).numbered(27));
  head.push_back(field(REP.OMSCHRIJVING, "", {vx + 1350, ay, w - vx - 1350, 0}).numbered(28));
  head.push_back(field(REP.OMSCHRIJVINGUITGEBREID, "", {vx, ay + step, w - vx, 380}).numbered(29).wrapping());
  // Three steps leave one row for the article and two for its extended description, which is 380
  // high.
  const int ky = ay + 3 * step;
  head.push_back(text("Klacht:", {0, ky, vx - 50, 0}).numbered(32));
  head.push_back(field(REP.KLACHT, "", {vx, ky, w - vx, 380}).numbered(33).wrapping());
  head.push_back(text("Interventie:", {0, ky + 2 * step + 20, vx - 50, 0}).numbered(34));
  head.push_back(field(REP.INTERVENTIE, "", {vx, ky + 2 * step + 20, w - vx, 380}).numbered(35).wrapping());
  const int ty = ky + 4 * step + 100;
  std::vector<LineHeader> columns = priced_line_headers(amount_x);
  // The shared price columns get their first heading replaced, as the first column of DETAIL holds
  // the article code.
  columns.front().title = "Artikel";
  add_line_headers(head, ty, w, 43, 36, columns);
  r.header = band("HEADER", ty + 330, std::move(head)).numbered(1);
  r.control(30).hidden = true;  // shown once the employee is filled

  // One repair line. The extended description starts at 190, just where the band's own height
  // ends, and repair_run hides it for lines that have none.
  r.bands.push_back(band("DETAIL", 190, {
      field(REG.ARTIKEL, "", {50, 0, 1200, 0}).numbered(45),
      field(REG.OMSCHRIJVING, "", {1300, 0, 2500, 0}).numbered(46).wrapping(),
      value(bind(v.quantity), "", {3850, 0, 750, 0}).numbered(47).right(),
      field(REG.EENHEID, "", {4700, 0, 600, 0}).numbered(48),
      field(REG.PRIJS, "@n-12`2", {5350, 0, 800, 0}).numbered(49).right(),
      field(REG.KORTING, "@n-6`2b", {6200, 0, 350, 0}).numbered(50).right(),
      field(REG.BEDRAG, "@n-14`2", {amount_x, 0, 950, 0}).numbered(51).right(),
      field(REG.OMSCHRIJVINGUITGEBREID, "", {1300, 190, 3300, 0}).numbered(52).wrapping().size(8),
      text("Dummy", {0, 0, 10, 0}).numbered(53).hide(),
  }).numbered(44).on_request().may_break());
  const int label_x = half;
  // Printed only when there are shipping costs. Its subtotal is that of the lines alone, since the
  // costs are added to it after this band.
  r.bands.push_back(band("ZEND", 480, {
      line(label_x, 40, w, 40).numbered(55),
      text("Subtotaal", {label_x, 80, amount_x - label_x - 100, 0}).numbered(56),
      value(bind(v.subtotal), "@n-15`2", {amount_x, 80, 950, 0}).numbered(57).right(),
      text("Verzendkosten", {label_x, 280, amount_x - label_x - 100, 0}).numbered(58),
      value(bind(v.shipping), "@n-15`2", {amount_x, 280, 950, 0}).numbered(59).right(),
  }).numbered(54).on_request().keep_with_next());
  // Shows the same bound `subtotal` as ZEND, by now including any shipping costs.
  r.bands.push_back(band("SUB", 280, {
      text("Totaal ex. BTW", {label_x, 80, amount_x - label_x - 100, 0}).numbered(61),
      line(label_x, 40, w, 40).numbered(62),
      value(bind(v.subtotal), "@n-15`2", {amount_x, 80, 950, 0}).numbered(63).right(),
  }).numbered(60).on_request().keep_with_next());
  // Printed once for each VAT rate, with the percentage put before the caption of control 65.
  r.bands.push_back(band("BTW", 200, {
      text("BTW", {label_x, 0, amount_x - label_x - 100, 0}).numbered(65),
      value(bind(v.vat), "@n-15`2", {amount_x, 0, 950, 0}).numbered(66).right(),
  }).numbered(64).on_request().keep_with_next());
  r.bands.push_back(band("TOTAAL", 380, {
      value(bind(v.total), "@n-15`2", {amount_x, 80, 950, 0}).numbered(68).right().bold(),
      line(label_x, 40, w, 40).numbered(69),
      line(label_x, 300, w, 300).numbered(70),
      line(label_x, 330, w, 330).numbered(71),
      text("Totaal incl. BTW", {label_x, 80, amount_x - label_x - 100, 0}).numbered(72).bold(),
  }).numbered(67).on_request());
  r.footer = band("FOOTER", 300, {
      line(0, 40, w, 40).numbered(74),
      page_number("@n~Blad ~_9", {w - 1500, 90, 1500, 0}).numbered(75).right().size(8),
  }).numbered(73);
  return r;
}

// The document's title by status and mode, Dutch or (under an English layout) English; empty
// keeps the design's or layout's own.
std::string repair_title(std::uint8_t status, std::uint8_t mode, bool english) {
  // The mode is tested before the status, so a repair with status 9 printed in mode 2 is headed
  // "Werkbon" and not "Reparatiebon (uitgifte)".
  if (mode == 2) return english ? "Worksheet" : "Werkbon";
  switch (status) {
    case 0: return "RMA";
    case 1: return english ? "Repair (intake)" : "Reparatiebon (inname)";
    case 2: return english ? "Price charges" : "Prijsopgaaf";
    case 9: return english ? "Repair (return)" : "Reparatiebon (uitgifte)";
    default: return {};
  }
}

// A repair line as the totals take it.
struct RepairLine {
  std::int16_t vat_code = 0;
  Decimal amount, number;
};

// Prints or mails the repair that is in REP's buffer, which the caller must have loaded. Without a
// recipient it goes to paper, otherwise to a PDF that is mailed. The lines are printed while they
// are read and also kept, because shipping and VAT can only be worked out once the subtotal is
// known. Answers 1 for success, also when there is no repair, and 0 for failure.
std::uint8_t repair_run(std::uint8_t layout, std::uint8_t copy, std::uint8_t mode, std::string_view recipient_argument) {
  const std::string recipient = clip(recipient_argument);
  const std::uint8_t status = static_cast<std::uint8_t>(REP.STATUS.value());
  const std::int32_t number = REP.NUMMER.value();
  if (number == 0) return 1;  // no repair: nothing to print
  // Empties the attachment queue on every return from here on. The return value is computed before
  // the destructor runs, so the mail at the end is sent before the queue is cleared.
  struct QueueEmptied {
    ~QueueEmptied() { GLO::BIJLAGEQUEUE.clear(); }
  } queue_emptied;
  const std::int16_t admin = GLO::ADMIN.load();

  DocumentFile file;
  if (!recipient.empty()) {
    // The "*" is a marker: a name that comes back empty or starting with it means the layout has
    // no document name of its own, and the status then chooses one.
    std::string name = clip(layout_head(layout, "*").document);
    if (name.empty() || name.starts_with("*")) {
      name = status == 0 ? "RMA" : status == 2 ? "Prijsopgaaf" : "Reparatiebon";
    } else {
      // A stored name may begin with the folder separator it was once glued on with.
      name.erase(0, name.find_first_not_of("\\/"));
    }
    file = document_file(REP.RELATIE.value(), name, number, FileRule::Counter);
    if (!file) {
      repair_tell(file.message);
      return 0;
    }
  }
  // Holds the PDF's path for a mailed document and is empty for a printed one.
  BST::EXPORT = recipient.empty() ? std::string() : file.path.string();

  BTC.clear();
  BTC.CODE = REP.BETALINGSCONDITIE.value();
  // An unknown code leaves an empty buffer, so the description prints blank instead of showing the
  // record that was read before.
  if (!repair_read(Access::BETALINGSCONDITIE, BTC.CodeKey)) BTC.clear();
  VZW.clear();
  VZW.NUMMER = REP.VERZENDWIJZE.value();
  if (!repair_read(Access::VERZENDWIJZE, VZW.NummerKey)) VZW.clear();

  RepairValues v;
  report::Report r = repair_design(v);
  DocumentRun run;
  const LayoutHead head = layout_head(layout, "");
  // Set before the layout's controls are applied. Landscape is handled after them and holds when
  // either the page or the layout head asks for it.
  if (!head.font.empty()) r.font.family = head.font;
  REPLACEREPORTCONTROLS(r, layout, 1, 75, run);
  r.page.landscape = r.page.landscape || head.landscape;

  r.control(3).hidden = copy == 0;
  // The language is read from the copy caption: a layout that has changed "Kopie" into "Copy"
  // counts as English. This needs the layout to be applied already, and works for a hidden caption
  // too, since only its text is compared.
  const bool english = rt::upper(clip(r.control(3).text)) == "COPY";
  // A known status or mode 2 overrides the title from the layout; any other status, such as 5,
  // keeps it.
  if (const std::string title = repair_title(status, mode, english); !title.empty()) r.control(2).text = title;
  // For status 0 and 1, except in mode 2, the payment terms, shipping method, intervention and
  // column headings are left out.
  if (mode != 2 && status <= 1)
    for (const int n : {16, 17, 20, 21, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43}) r.control(n).hidden = true;
  v.delivery_label = Ovlogic::GETADRESLABEL(REP.RELATIE.value(), "B", REP.AFLEVERADRES.value(), "0");
  const std::int64_t one_off =
      rt::ui::number_argument(Ovlogic::GETBASISVAR(admin, "EenmaligeDebiteur"), 0, 2147483647);
  // For the relation set as "EenmaligeDebiteur" the delivery address also serves as postal
  // address. With 9999 in the setting and as the repair's relation, both blocks show the same
  // label; a setting of 0 turns this off.
  v.postal_label = one_off != 0 && one_off == REP.RELATIE.value()
                       ? v.delivery_label
                       : Ovlogic::GETADRESLABEL(REP.RELATIE.value(), "P", 0, "0");
  const std::string shown_title = clip(r.control(2).text);
  // Built from the title as finally shown, so it follows the language: "Prijsopgaaf 1234" or
  // "Price charges 1234".
  SMTP::SUBJECT = rt::fit_string(shown_title + " " + std::to_string(number), 40);
  // The caption appears only if an employee is filled in and the layout has not hidden the field
  // beside it, so it never stands alone.
  if (!clip(REP.MEDEWERKER.get_text()).empty() && !r.control(31).hidden) r.control(30).hidden = false;
  r.info = {.title = status == 0 ? "RMA" : status == 2 ? "Prijsopgaaf" : "",
            .subject = status == 0   ? "RMA " + std::to_string(number)
                       : status == 2 ? "Reparatieopdracht " + std::to_string(number)
                                     : std::string(),
            .author = clip(GLO::USERNAME.get()),
            .keywords = {},
            .creator = std::string(CON::APPLICATIE),
            .producer = std::string(CON::APPLICATIE)};

  // Only status 2 and 9 lead to the shipping, VAT and total bands and to the calculations behind
  // them.
  const bool totals = status == 2 || status == 9;
  const DocumentTarget target = recipient.empty() ? DocumentTarget::paper(mode != 0) : DocumentTarget::pdf(file.path);
  report::PrintJob job(r, target.output());
  if (!job.open()) {
    target.abandon(job);
    return 0;
  }

  std::vector<RepairLine> lines;
  bool first_line = true;
  {
    const rt::OpenGuard use(Access::REGEL, {.report = true, .keep_position = true});
    if (!use) return 0;
    REG.clear();
    REG.REPARATIE = number;
    Access::REGEL->set_from(REG.ReparatieKey);
    while (Access::REGEL->try_next() == Status::Ok && REG.REPARATIE.value() == number) {
      v.quantity = rt::fit_string(Ovlogic::DECIMAALNAARSTRING(REG.GELEVERD.value()), 11);
      // Added before the test for hidden lines: a visible line of 100.00 and a hidden one of 25.00
      // print as one line, with a subtotal of 125.00.
      v.subtotal += REG.BEDRAG.value();
      lines.push_back({static_cast<std::int16_t>(REG.BTWCODE.value()), REG.BEDRAG.value(), REG.REPARATIEREGEL.value()});
      // A hidden line counts in the totals, but is not printed.
      if (REG.VERBERGEN.value() != 0) continue;
      // Set again for each line, because the control keeps its state from the line before.
      r.control(52).hidden = clip(REG.OMSCHRIJVINGUITGEBREID.get_text()).empty();
      job.print("DETAIL");
      // Hidden lines have already been skipped, so this is the first line actually printed.
      if (first_line) {
        run.hide_first_line_controls(r);
        first_line = false;
      }
    }
  }

  bool refused = false;
  if (totals) {
    // The costs are determined from the subtotal of the lines, before shipping is added to it.
    const ovlogic::Outcome<ovlogic::ShippingCosts> shipping =
        ovlogic::shipping_costs(REP.RELATIE.value(), REP.VERZENDWIJZE.value(), v.subtotal);
    ovlogic::VatDocument document;
    for (const RepairLine& l : lines)
      document.lines.push_back({.code = l.vat_code, .amount = l.amount, .line_number = l.number, .account = 0});
    if (shipping && !shipping->costs.is_zero()) {
      v.shipping = shipping->costs;
      // Shipping enters the VAT calculation separately with its own code; the lines passed along
      // do not contain it, so it is counted once.
      document.shipping = shipping->costs;
      document.shipping_code = shipping->vat_code;
      job.print("ZEND");
      // The order matters: with lines of 92.50 and shipping of 7.50, ZEND shows 92.50 and 7.50,
      // and SUB below shows 100.00.
      v.subtotal += v.shipping;
    }
    // VAT per code through the one calculator, to cents as posting books it.
    const ovlogic::Outcome<ovlogic::VatTotals> vat = ovlogic::document_vat(document);
    job.print("SUB");
    v.total = v.subtotal;
    // If either calculation fails, its message is shown and the document is abandoned below, bands
    // already printed included. A shipping failure is reported before a VAT failure.
    if (!shipping || !vat) {
      repair_tell(!shipping ? shipping.message : vat.message);
      refused = true;
    } else {
      report::Control& caption = r.control(65);
      for (const ovlogic::VatEntry& e : vat->entries) {
        // Skipped only when base and VAT are both zero, so a 0% rate with a base of 50.00 still
        // gets its row.
        if (e.base.is_zero() && e.vat.is_zero()) continue;
        v.vat = e.vat;
        // A subtotal of 100.00 with one entry of 21.00 VAT ends as 121.00 in the TOTAAL band.
        v.total += e.vat;
        // The prefix object lives for one pass of the loop, so each print gets its own percentage,
        // as in "21% BTW".
        const PrefixedText rate(caption, clip(Ovlogic::DECIMAALNAARSTRING(e.percentage)) + "% ");
        job.print("BTW");
      }
      job.print("TOTAAL");
    }
  }
  if (refused) {
    target.abandon(job);
    return 0;
  }
  const DocumentOutcome printed = target.finish(job, repair_tell_title);
  // A printed document is done here; only a saved PDF goes on to the mail.
  if (printed == DocumentOutcome::Printed) return 1;
  if (printed != DocumentOutcome::Saved) return 0;
  const MailRequest mail{
      .recipient = recipient,
      .body_setting = status == 0 ? "DocRMA" : status == 2 ? "DocPrijsopgaaf" : "DocReparatie",
      .extra = {},
      .terms = static_cast<std::uint8_t>(rt::ui::number_argument(Ovlogic::GETBASISVAR(admin, "VoorwaardenReparatie"), 0, 255)),
      .flyer = 0};
  // A PDF that was saved but whose mail did not go out still answers 0.
  return went_out(send_document_mail(file.path, mail)) ? 1 : 0;
}

}  // namespace
}  // namespace ovprint

// Takes no repair number: the repair is the one in REP's buffer at the time of the call.
std::uint8_t ReportReparatie(std::uint8_t layout, std::uint8_t copy, std::uint8_t mode, std::string_view recipient) {
  return ovprint::repair_run(layout, copy, mode, recipient);
}
