// The call-off contract: the agreed lines with their prices and a signature block, or in its
// overview form what was delivered of each line on which packing slip and what remains.
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovlogic/address_label.h"
#include "ovlogic/call_off.h"
#include "ovlogic/documents.h"
#include "ovlogic/settings.h"
#include "ovlogic/spreadsheet.h"
#include "ovprint/document_frame.h"
#include "ovprint/document_output.h"
#include "ovprint/letters.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/transaction.h"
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

// The sheet of the call-off contract; a thread writes one at a time.
constexpr std::int32_t contract_sheet = 112;

// The values no record holds. contract_design binds its controls to these members, so the object
// has to stay in place as long as the report prints, and each member has to be set before the band
// that shows it is printed.
struct ContractValues {
  std::string postal, delivery, delivered, remainder, remark;
  // The sum of VAR.BEDRAG over the lines read, kept for the TOTAAL band. The sheet totals itself
  // with a formula.
  Decimal total;
};

// Builds the whole report once. Controls bind to the record buffers and to `v`, so each print
// shows what these hold at that moment. The control numbers are more than labels: the report
// function replaces controls 1 to 71 from the stored layout and addresses 2, 43 and 71 by number,
// so renumbering one here also means changing its users. Bands marked on_request come out when the
// report function prints them by name.
report::Report contract_design(ContractValues& v) {
  using namespace report;
  Report r;
  r.font = {.family = "Arial", .size = 9};
  // All positions at the right derive from the body width: the amount column starts 1000 before
  // the edge and is 950 wide, so it ends 50 short of it.
  const int w = r.page.body_width();
  const int right_x = 4200, amount_x = w - 1000;
  std::vector<Control> head = {
      // The title at the right: the overview's caption takes the top left, where layouts put it too.
      text("Afroepcontract", {right_x, 0, w - right_x, 0}).numbered(2).named("TITEL").size(16).bold(),
      text("Overzicht", {0, 20, 3000, 0}).numbered(71).named("STATUS").size(18).bold().coloured(0x808080).hide(),
      text("Postadres:", {0, 720, 1500, 0}).numbered(3).size(8).coloured(0x606060),
      value(bind(v.postal), "", {0, 900, 3800, 1000}).numbered(4).named("POSTADRESLABEL").wrapping(),
      text("Afleveradres:", {right_x, 720, 1500, 0}).numbered(5).size(8).coloured(0x606060),
      value(bind(v.delivery), "", {right_x, 900, w - right_x, 1000}).numbered(6).named("AFLEVERADRESLABEL").wrapping(),
  };
  // Two columns of five rows at a pitch of 190: y runs 2000, 2190, 2380, 2570, 2760. The line
  // headings then start at 2000 + 950 + 150 = 3100, which makes the header 3430 high.
  const int y0 = 2000, step = 190, vx = 1350, rvx = right_x + 1250;
  // Adds a caption and its value as a pair. The caption is 50 narrower than the room given, so
  // that it stops short of the value: with a width of 1350 it ends at x + 1300. It appends to
  // `head`, so it can't be used once that has moved into the header band.
  auto row = [&head](int y, int label, const char* caption, int number, Control c, int x, int width) {
    head.push_back(text(caption, {x, y, width - 50, 0}).numbered(label));
    head.push_back(std::move(c.numbered(number)));
  };
  row(y0, 7, "BTW nr.:", 8, field(REL.BTWREGNR, "", {vx, y0, 2700, 0}), 0, 1350);
  row(y0 + step, 9, "Rayon/verkoper:", 10, field(RAY.NAAM, "", {vx, y0 + step, 2700, 0}), 0, 1350);
  row(y0 + 2 * step, 11, "Referentie:", 12, field(VAC.REFERENTIE, "", {vx, y0 + 2 * step, 2700, 0}), 0, 1350);
  row(y0 + 3 * step, 13, "Betalingsconditie:", 14, field(BTC.OMSCHRIJVING, "", {vx, y0 + 3 * step, 2700, 0}), 0, 1350);
  row(y0 + 4 * step, 15, "Verzendwijze:", 16, field(VZW.OMSCHRIJVING, "", {vx, y0 + 4 * step, 2700, 0}), 0, 1350);
  row(y0, 17, "Contract:", 18, field(VAC.NUMMER, "@n_9", {rvx, y0, 1500, 0}), right_x, 1250);
  row(y0 + step, 19, "Datum:", 20, field(VAC.DATUM, "@d6-b", {rvx, y0 + step, 1500, 0}), right_x, 1250);
  row(y0 + 2 * step, 21, "Klant:", 22, field(VAC.RELATIE, "@n_9", {rvx, y0 + 2 * step, 1500, 0}), right_x, 1250);
  row(y0 + 3 * step, 23, "Startdatum:", 24, field(VAC.DATUMSTART, "@d6-b", {rvx, y0 + 3 * step, 1500, 0}), right_x, 1250);
  row(y0 + 4 * step, 25, "Einddatum:", 26, field(VAC.DATUMEIND, "@d6-b", {rvx, y0 + 4 * step, 1500, 0}), right_x, 1250);
  const int ty = y0 + 5 * step + 150;
  // The headings go into the same list as the rest of the header, so this has to come before the
  // move below. Numbers 27 to 34 are kept free for them between the last row (26) and DETAIL1
  // (35).
  add_line_headers(head, ty, w, 34, 27, priced_line_headers(amount_x));
  r.header = band("HEADER", ty + 330, std::move(head)).numbered(1);

  // One contract line. The extended description (43) starts at 190, right under the first row, and
  // is hidden or shown for each line before the band is printed.
  r.bands.push_back(band("DETAIL1", 190, {
      field(VAR.ARTIKEL, "", {50, 0, 1200, 0}).numbered(36),
      field(VAR.OMSCHRIJVING, "", {1300, 0, 2500, 0}).numbered(37).wrapping(),
      field(VAR.AANTAL, "@n-10", {3850, 0, 750, 0}).numbered(38).right(),
      field(VAR.EENHEID, "", {4700, 0, 600, 0}).numbered(39),
      field(VAR.PRIJS, "@n-12`2", {5350, 0, 800, 0}).numbered(40).right(),
      field(VAR.KORTING, "@n-6`2b", {6200, 0, 350, 0}).numbered(41).right(),
      field(VAR.BEDRAG, "@n-14`2", {amount_x, 0, 950, 0}).numbered(42).right(),
      field(VAR.OMSCHRIJVINGUITGEBREID, "", {1300, 190, 3300, 0}).numbered(43).wrapping().size(8),
  }).numbered(35).on_request().may_break());
  // One delivery of the line above it. Its quantity has the same position and width as the line's
  // own (3850, 750), so that ordered, delivered and remaining stand under each other.
  r.bands.push_back(band("LEVERING", 190, {
      value(bind(v.delivered), "", {3850, 0, 750, 0}).numbered(45).right(),
      text("Geleverd op", {1300, 0, 900, 0}).numbered(46).italic(),
      field(REG.MAGAZIJNDATUM, "@d6-b", {2200, 0, 900, 0}).numbered(47).italic(),
      text("pakbon", {4700, 0, 550, 0}).numbered(48).italic(),
      field(REG.VERKOOPPAKBON, "@n_9", {5250, 0, 900, 0}).numbered(49).italic(),
  }).numbered(44).on_request());
  // The short rule covers the quantity column alone, as above the outcome of a sum.
  r.bands.push_back(band("RESTANT", 260, {
      line(3850, 20, 4600, 20).numbered(51),
      text("Restant", {1300, 50, 900, 0}).numbered(52).bold(),
      value(bind(v.remainder), "", {3850, 50, 750, 0}).numbered(53).right().bold(),
  }).numbered(50).on_request());
  r.bands.push_back(band("LIJN", 100, {line(0, 50, w, 50).numbered(55)}).numbered(54).on_request());
  // TEKST follows this band when there is a remark, otherwise AKKOORD; the total is kept with
  // whichever comes.
  r.bands.push_back(band("TOTAAL", 300, {
      line(right_x, 40, w, 40).numbered(57),
      text("Totaal ex. BTW", {right_x, 80, amount_x - right_x - 100, 0}).numbered(58).bold(),
      value(bind(v.total), "@n-15`2", {amount_x, 80, 950, 0}).numbered(59).right().bold(),
  }).numbered(56).on_request().keep_with_next());
  r.bands.push_back(band("TEKST", 400, {
      value(bind(v.remark), "", {0, 150, w, 0}).numbered(61).wrapping(),
  }).numbered(60).on_request());
  r.bands.push_back(band("AKKOORD", 1400, {
      line(0, 100, w, 100).numbered(63),
      text("Voor akkoord", {0, 200, 3000, 0}).numbered(64).bold(),
      text("Handtekening:", {0, 500, 1500, 0}).numbered(65),
      text("Naam:", {0, 850, 1500, 0}).numbered(66),
      text("Plaats + datum:", {0, 1200, 1500, 0}).numbered(67),
  }).numbered(62).on_request());
  r.footer = band("FOOTER", 300, {
      line(0, 40, w, 40).numbered(69),
      page_number("@n~Blad ~_9", {w - 1500, 90, 1500, 0}).numbered(70).right().size(8),
  }).numbered(68);
  return r;
}

// A layout made before the overview form lacks its caption (control 71): it is added once, in a
// transaction of its own. Another station adding it at the same moment is no fault, and a write
// that fails only leaves the print with the design's caption.
void add_overview_caption(std::uint8_t layout) {
  // Layout 0 has no stored controls to complete.
  if (layout == 0) return;
  // Opened without a report of failure: a caption that can't be added is no reason to trouble the
  // user or stop the print.
  const rt::OpenGuard use({Access::LAYOUT, Access::LAYOUTCONTROL}, {.report = false, .keep_position = true});
  if (!use) return;
  LAY.clear();
  LAY.NUMMER = layout;
  // A control is added only to a layout that exists, so no loose control records arise.
  if (Access::LAYOUT->try_fetch(LAY.NummerKey) != Status::Ok) return;
  LYC.clear();
  LYC.LAYOUT = layout;
  LYC.CONTROL = 71;
  // A stored control 71 is left as it is, including changes made to it. From the second print on
  // the function ends here, without opening a transaction.
  if (Access::LAYOUTCONTROL->try_fetch(LYC.LayoutKey) == Status::Ok) return;
  rt::Transaction write({Access::LAYOUTCONTROL});
  if (write.status() != Status::Ok) return;
  // Filled anew after the failed fetch, so that the new record doesn't depend on what that left in
  // the buffer.
  LYC.clear();
  LYC.LAYOUT = layout;
  LYC.CONTROL = 71;
  // The same caption as control 71 in contract_design: band 1 is HEADER, position 0,20, size 18,
  // bold, and 8421504 is 0x808080. It is stored hidden, since the contract form uses the same
  // layout; the overview form shows it at run time.
  LYC.BAND = 1;
  LYC.TYPE = 2;
  LYC.XPOS = 0;
  LYC.YPOS = 20;
  LYC.TEKST = "Overzicht";
  LYC.FONTSIZE = 18;
  LYC.FONTBOLD = 1;
  LYC.FONTCOLOR = 8421504;
  LYC.TRANSPARANT = 1;
  LYC.HIDE = 1;
  LYC.SYSTEM = 1;
  if (Access::LAYOUTCONTROL->try_insert() == Status::Ok) write.commit();
}

// The sheet of kind "E": the title in row 1, the headings in row 3, a row per line from row 4;
// the overview form only the first four columns. Prices and amounts are number cells, so that
// the total's formula adds them.
class ContractSheet {
 public:
  explicit ContractSheet(bool overview) : overview_(overview) {}
  // Writes the line at row_ and moves on. The first call also sets up the sheet, so a contract
  // without lines never starts one.
  void contract_line() {
    start();
    Ovlogic::EXCELCEL(contract_sheet, row_, 1, clip(VAR.ARTIKEL.get_text()), "A");
    Ovlogic::EXCELCEL(contract_sheet, row_, 2, clip(VAR.OMSCHRIJVING.get_text()), "A");
    Ovlogic::EXCELCEL(contract_sheet, row_, 3, std::to_string(VAR.AANTAL.value()), "D0");
    Ovlogic::EXCELCEL(contract_sheet, row_, 4, clip(VAR.EENHEID.get_text()), "A");
    if (!overview_) {
      Ovlogic::EXCELCEL(contract_sheet, row_, 5, VAR.PRIJS.value().to_string(), "D2b");
      Ovlogic::EXCELCEL(contract_sheet, row_, 6, VAR.KORTING.value().to_string(), "D2b");
      Ovlogic::EXCELCEL(contract_sheet, row_, 7, VAR.BEDRAG.value().to_string(), "D2b");
    }
    ++row_;
    const std::string extended = rt::fit_string(clip(VAR.OMSCHRIJVINGUITGEBREID.get_text()), 1000);
    // The same condition as for control 43 on paper: the line's flag is set and there is text. The
    // text takes a row of its own and leaves column 7 empty, so the total is not affected.
    if (VAR.OMSCHRIJVINGUITGEBREIDFACTUUR.value() != 0 && !extended.empty())
      Ovlogic::EXCELCEL(contract_sheet, row_++, 2, extended, "A");
  }
  // A delivery or the remainder under its line: text in the description column, number in the
  // quantity column. Used by the overview form.
  void note(const std::string& text, const Decimal& quantity) {
    Ovlogic::EXCELCEL(contract_sheet, row_, 2, text, "A");
    Ovlogic::EXCELCEL(contract_sheet, row_, 3, quantity.to_string(), "D2");
    ++row_;
  }
  void finish() {
    // Without a line nothing was started, so there is nothing to total or close.
    if (!started_) return;
    // row_ is the first free row here. Three lines without extended text fill rows 4 to 6, so row
    // 7 gets the formula =SOM(G4:G6). G is column 7, the amount; moving that column means changing
    // the letter too.
    if (!overview_ && row_ > 4) {
      Ovlogic::EXCELRIJVET(contract_sheet, row_);
      Ovlogic::EXCELCEL(contract_sheet, row_, 6, "Totaal " + std::string(clip(VAL.MUNT.get_text())), "A");
      Ovlogic::EXCELCEL(contract_sheet, row_, 7, Ovlogic::Formula("=SOM(G4:G" + std::to_string(row_ - 1) + ")"));
    }
    Ovlogic::EXCELWERKBLAD(contract_sheet, 255);
  }

 private:
  // Sets up the sheet at the first line and does nothing after that.
  void start() {
    if (started_) return;
    started_ = true;
    Ovlogic::EXCELWERKBLAD(contract_sheet, 1);
    struct Column {
      const char* title;
      int width;
      const char* format;
    };
    const Column columns[] = {{"Artikel", 14, "@"}, {"Omschrijving", 40, "@"},     {"Aantal", 12, ""},
                              {"Eenheid", 12, "@"}, {"Prijs", 12, "#.##0,00"},   {"Korting (%)", 12, "#.##0,00"},
                              {"Bedrag", 12, "#.##0,00"}};
    // The four columns of the overview have to stay first in the array: the count simply cuts off
    // the price columns behind them.
    const int count = overview_ ? 4 : 7;
    for (int c = 0; c < count; ++c) {
      Ovlogic::EXCELKOLOM(contract_sheet, c + 1, "", columns[c].width, columns[c].format);
      Ovlogic::EXCELCEL(contract_sheet, 3, c + 1, columns[c].title, "A");
    }
    Ovlogic::EXCELCEL(contract_sheet, 1, 1, "Afroepcontract " + std::to_string(VAC.NUMMER.value()), "A");
    Ovlogic::EXCELRIJVET(contract_sheet, 1);
    Ovlogic::EXCELRIJVET(contract_sheet, 3);
  }

  bool overview_;
  bool started_ = false;
  // The next free row, so the last one written is row_ - 1.
  std::int32_t row_ = 4;
};

}  // namespace
}  // namespace ovprint

// Expects the contract in the VAC buffer. Output "E" writes the sheet, "M" makes a PDF and mails
// it, anything else prints. Returns 1 when the document went out and 0 when not; GLOBALRESPONSE
// then holds 1 or 2.
std::uint8_t ReportAfroepContract(std::uint8_t layout, std::uint8_t skip_preview, std::string_view output_argument,
                                  std::string_view address_argument, std::uint8_t overview_argument) {
  using namespace ovprint;
  namespace report = rt::report;
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  // Empties the attachment queue on each way out. The destructor runs after the return expression,
  // so the mail at the end is sent before the queue is cleared.
  struct QueueEmptied {
    ~QueueEmptied() { GLO::BIJLAGEQUEUE.clear(); }
  } queue_emptied;
  auto answer = [](DocumentOutcome o) {
    GLOBALRESPONSE = went_out(o) ? 1 : 2;
    return static_cast<std::uint8_t>(went_out(o) ? 1 : 0);
  };
  const std::string tell_title = "Afroepcontract afdrukken";
  const std::string output = rt::upper(clip(output_argument));
  const std::string address = rt::fit_string(clip(address_argument), 80);
  const bool sheet = output == "E", mail = output == "M", overview = overview_argument != 0;
  const std::int16_t admin = GLO::ADMIN.load();
  // 0 means that no one-off debtor is set, which is why it is tested before comparing with the
  // relation.
  const std::int64_t one_off = rt::ui::number_argument(Ovlogic::GETBASISVAR(admin, "EenmaligeDebiteur"), 0, 2147483647);
  const auto relation = static_cast<std::int32_t>(VAC.RELATIE.value());
  const auto number = static_cast<std::int32_t>(VAC.NUMMER.value());

  // The contract's own records, so that the document shows them whatever the caller's buffers hold.
  read_document_records(relation, VAC.RAYON.get_text(), VAC.BETALINGSCONDITIE.value(), VAC.VERZENDWIJZE.value());
  VAL.clear();
  VAL.CODE = VAC.VALUTA.get_text();
  document_read_or_clear(Access::VALUTA, VAL.CodeKey, VAL);

  const LayoutHead head = layout_head(layout, "Contract");
  DocumentTarget target = DocumentTarget::paper(skip_preview != 0);
  // Emptied first, so that a path from an earlier document doesn't linger when this one isn't
  // mailed.
  BST::EXPORT = std::string();
  if (mail) {
    const DocumentFile file = document_file(relation, head.document, number, FileRule::Counter);
    if (!file) {
      document_tell(tell_title, file.message);
      return answer(DocumentOutcome::Failed);
    }
    target = DocumentTarget::pdf(file.path);
    BST::EXPORT = file.path.string();
  }

  // Declared before the report that binds to it, so that it also outlives it.
  ContractValues v;
  report::Report r = contract_design(v);
  DocumentRun run;
  // Before the replacement below, so that a caption just added is among the controls that it
  // reads.
  add_overview_caption(layout);
  REPLACEREPORTCONTROLS(r, layout, 1, 71, run);
  const std::string person = VAC.PERSOON.value() != 0 ? std::to_string(VAC.PERSOON.value()) : "0";
  v.delivery = Ovlogic::GETADRESLABEL(relation, "B", static_cast<std::int32_t>(VAC.AFLEVERADRES.value()), person);
  // A one-off debtor's postal address is the contract's delivery address, not one looked up under
  // the shared debtor number.
  v.postal = one_off != 0 && one_off == relation ? v.delivery : Ovlogic::GETADRESLABEL(relation, "P", 0, person);
  // Taken from the title after the layout was applied, so a title changed there also reaches the
  // subject: "Afroepcontract 1234" for contract 1234 with the design's title.
  SMTP::SUBJECT = rt::fit_string(std::string(clip(r.control(2).text)) + " " + std::to_string(number), 40);
  if (VAC.AFLEVERADRES.value() != 0) {
    AFL.clear();
    AFL.RELATIE = relation;
    AFL.NUMMER = VAC.AFLEVERADRES.value();
    if (document_read_or_clear(Access::AFLEVERADRES, AFL.RelatieKey, AFL)) {
      // The delivery address's own numbers take precedence in the REL buffer; an empty one leaves
      // the relation's. This has to follow read_document_records, which fills REL.
      if (!clip(AFL.TELEFOON.get_text()).empty()) REL.TELEFOON = AFL.TELEFOON.get_text();
      if (!clip(AFL.TELEFAX.get_text()).empty()) REL.TELEFAX = AFL.TELEFAX.get_text();
    }
  }
  // After the replacement, since the stored control is hidden and would hide the caption again.
  if (overview) r.control(71).hidden = false;
  v.remark = std::string(clip(VAC.OPMERKINGEXTERN.get_text()));
  r.info = {.title = std::string(clip(r.control(2).text)),
            .subject = std::string(SMTP::SUBJECT.get()),
            .author = std::string(clip(GLO::USERNAME.get())),
            .keywords = {},
            .creator = std::string(CON::APPLICATIE),
            .producer = std::string(CON::APPLICATIE)};

  // The contract's lines in their order, read first: the balance of each is asked of the order engine.
  std::vector<std::uint16_t> lines;
  {
    const rt::OpenGuard use(Access::VERKOOPAFROEPREGEL, {.report = true, .keep_position = true});
    if (!use) return answer(DocumentOutcome::Failed);
    VAR.clear();
    // With the rest of the key cleared, reading starts at the contract's first line; the loop ends
    // at the first line of another contract or at the end of the file.
    VAR.CONTACT = number;
    Access::VERKOOPAFROEPREGEL->set_from(VAR.ContractKey);
    while (Access::VERKOOPAFROEPREGEL->try_next() == Status::Ok && VAR.CONTACT.value() == number)
      lines.push_back(static_cast<std::uint16_t>(VAR.ID.value()));
  }

  ContractSheet rows(overview);
  // Stays empty for the sheet, so each use of `job` below has to be on the paper side of a test on
  // `sheet`.
  std::optional<report::PrintJob> job;
  if (!sheet) {
    job.emplace(r, target.output());
    if (!job->open()) return answer(target.finish(*job, tell_title));
  }
  bool first_line = true;
  for (const std::uint16_t id : lines) {
    VAR.clear();
    VAR.ID = id;
    // A line that can no longer be read is left out, of the total as well.
    if (!document_read_or_clear(Access::VERKOOPAFROEPREGEL, VAR.IdKey, VAR)) continue;
    v.total += VAR.BEDRAG.value();
    if (sheet) {
      rows.contract_line();
    } else {
      // Set for each line, as the control would otherwise keep the state of the line before.
      r.control(43).hidden = VAR.OMSCHRIJVINGUITGEBREIDFACTUUR.value() == 0 || clip(VAR.OMSCHRIJVINGUITGEBREID.get_text()).empty();
      job->print("DETAIL1");
      // Only after the first DETAIL1 is out, so that the first line still shows the controls that
      // the later ones go without.
      if (first_line) {
        run.hide_first_line_controls(r);
        first_line = false;
      }
    }
    // The contract form is done with the line here; deliveries, remainder and separating rule
    // belong to the overview.
    if (!overview) continue;
    // What went out on a packing slip of this line; what remains is the order engine's balance.
    bool delivered = false;
    {
      const rt::OpenGuard use(Access::REGEL, {.report = true, .keep_position = true});
      if (use) {
        REG.clear();
        REG.AFROEPCONTRACT = id;
        Access::REGEL->set_from(REG.AfroepKey);
        while (Access::REGEL->try_next() == Status::Ok && REG.AFROEPCONTRACT.value() == id) {
          // Rows without a packing slip or with nothing delivered are passed over. Only zero is
          // skipped, so a negative quantity is listed too.
          if (REG.VERKOOPPAKBON.value() == 0 || REG.GELEVERD.value().is_zero()) continue;
          delivered = true;
          if (sheet) {
            std::string day = rt::format_date("@d6-", REG.MAGAZIJNDATUM);
            // Removes the padding in front of the day; a date that formats as blanks alone becomes
            // an empty text.
            day.erase(0, day.find_first_not_of(' '));
            rows.note("Geleverd op " + day + " pakbon " +
                          std::to_string(REG.VERKOOPPAKBON.value()),
                      REG.GELEVERD.value());
          } else {
            v.delivered = rt::fit_string(Ovlogic::DECIMAALNAARSTRING(REG.GELEVERD.value()), 11);
            job->print("LEVERING");
          }
        }
      }
    }
    // A line without deliveries gets no remainder, as it would only repeat the agreed quantity.
    if (delivered) {
      const Decimal remaining = ovlogic::call_off_remaining(id);
      if (sheet) {
        rows.note("Restant", remaining);
      } else {
        // Zero is written out as ten spaces and "0", eleven characters, the width the other
        // quantities are fitted to.
        v.remainder = remaining.is_zero() ? std::string(10, ' ') + "0"
                                          : rt::fit_string(Ovlogic::DECIMAALNAARSTRING(remaining), 11);
        job->print("RESTANT");
      }
    }
    if (!sheet) job->print("LIJN");
  }
  if (sheet) {
    rows.finish();
    return answer(DocumentOutcome::Saved);
  }
  if (!overview) {
    job->print("TOTAAL");
    if (!v.remark.empty()) job->print("TEKST");
    job->print("AKKOORD");
  }
  const DocumentOutcome printed = target.finish(*job, tell_title);
  // Mailing needs the finished PDF, so any outcome but Saved ends here, as does a document that
  // isn't to be mailed.
  if (printed != DocumentOutcome::Saved || !mail) return answer(printed);
  // Limited to 0 to 255, so that the setting fits the byte it is cast to.
  const auto terms = static_cast<std::uint8_t>(
      rt::ui::number_argument(Ovlogic::GETBASISVAR(admin, "VoorwaardenAfroepcontract"), 0, 255));
  return answer(send_document_mail(target.file(), {.recipient = address, .body_setting = "DocAfroepcontract",
                                                   .extra = {}, .terms = terms, .flyer = 0}));
}
