// The account statement: a letter to the relation with its open items on a date, their total
// and, when asked, a payment request for that total with the link to pay it.
#include <string>

#include "ovbase/connectors/payment_request.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_constants.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovprint/document_frame.h"
#include "ovprint/document_output.h"
#include "ovprint/letter_head.h"
#include "ovprint/letters.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"

namespace ovprint {
namespace {

namespace report = rt::report;
using rt::Decimal;
using rt::data::Status;
using rt::ui::bind;

// Prints one relation's open items as a letter on paper, in a preview or as a PDF that can be
// mailed. The design is bound to the fields of this struct, which are filled only after the design
// is built, so the struct must outlive the report and its print job. The entry procedure applies
// the chosen layout, fills the letter head, prints and totals the items that pass its filters, and
// closes with the total and an optional payment link. The control numbers tie these steps
// together: the procedure finds the title, greeting, copy mark and payment line by number.
struct StatementValues {
  std::string address, date, currency;
  Decimal total;
};

report::Report statement_design(StatementValues& v) {
  using namespace report;
  Report r;
  r.font = {.family = "Arial", .size = 10};
  const int w = r.page.body_width();
  // Measured from the right edge so the amounts follow the page width: a column 1250 wide starting
  // at w - 1300 ends 50 short of the edge.
  const int right_x = 4600, amount_x = w - 1300;
  r.header = band("HEADER", 2600, {
      text("Rekeningoverzicht", {0, 0, 4500, 0}).numbered(2).named("TITEL").size(16).bold(),
      text("Kopie", {0, 330, 1500, 0}).numbered(32).named("KOPIE").bold().hide(),
      value(bind(v.address), "", {0, 800, 4000, 1100}).numbered(3).named("ADRESLABEL").wrapping(),
      text("Plaatsnaam,", {right_x, 2300, 900, 0}).numbered(4),
      value(bind(v.date), "", {right_x + 950, 2300, 1800, 0}).numbered(5),
  }).numbered(1);
  const int ty = 1300;
  std::vector<Control> opening = {
      text("[aanhef]", {0, 100, w, 0}).numbered(7).named("AANHEF"),
      text("Uit onze administratie blijkt dat onderstaande facturen nog niet zijn voldaan. Wij verzoeken u de facturen "
           "waarvan de", {0, 450, w, 0}).numbered(8).wrapping(),
      text("vervaldatum is verstreken over te maken op onze rekening ....", {0, 650, w, 0}).numbered(9),
      text("Indien dit schrijven en uw betaling elkaar kruisen kunt u deze brief als niet verzonden beschouwen.",
           {0, 950, w, 0}).numbered(10).wrapping(),
  };
  // The numbers 11 to 16 are left for these headers, since DETAIL1 takes 17. The x positions match
  // the fields of DETAIL1 and must change together with them.
  add_line_headers(opening, ty, w, 11, 12,
                   {{.title = "Factuur", .x = 50, .width = 1200},
                    {.title = "Datum", .x = 1500, .width = 1200},
                    {.title = "Oud", .x = 2900, .width = 700, .right = true},
                    {.title = "Vervallen", .x = 3800, .width = 900, .right = true},
                    {.title = "Saldo", .x = amount_x, .width = 1250, .right = true}});
  r.bands.push_back(band("KOP", ty + 300, std::move(opening)).numbered(6).on_request().keep_with_next());
  // The fields are tied to the OPP buffer itself, so the band shows whichever item was read last.
  r.bands.push_back(band("DETAIL1", 200, {
      field(OPP.FACTUUR, "@n_9", {50, 0, 1200, 0}).numbered(18),
      field(OPP.DATUM, "@d6-", {1500, 0, 1200, 0}).numbered(19),
      field(OPP.DAGENOUD, "@n-7", {2900, 0, 700, 0}).numbered(20).right(),
      field(OPP.DAGENVERVALLEN, "@n-7b", {3800, 0, 900, 0}).numbered(21).right(),
      field(OPP.SALDO, "@n-15`2", {amount_x, 0, 1250, 0}).numbered(22).right(),
  }).numbered(17).on_request());
  // The total is read when this band prints, so it may be printed only after the last item is
  // added. The payment line stays hidden until a link has been obtained.
  r.bands.push_back(band("STAART", 1800, {
      line(0, 40, w, 40).numbered(24),
      text("Totaal:", {right_x, 100, 900, 0}).numbered(25).bold(),
      value(bind(v.currency), "", {amount_x - 300, 100, 250, 0}).numbered(26).bold(),
      value(bind(v.total), "@n-15`2", {amount_x, 100, 1250, 0}).numbered(27).right().bold(),
      line(right_x, 340, w, 340).numbered(28),
      text("Betaal mij met een Tikkie", {0, 450, 3000, 0}).numbered(33).named("BETAALVERZOEK").coloured(0xC05000).hide(),
      text("Wij vertrouwen u hiermee voldoende te hebben geïnformeerd en zien uw betaling tegemoet.",
           {0, 800, w, 0}).numbered(29).wrapping(),
      text("Hoogachtend,", {0, 1200, 3000, 0}).numbered(30),
  }).numbered(23).on_request());
  r.footer = band("FOOTER", 200, {}).numbered(31);
  return r;
}

// An item with a "DVF" note is disputed.
bool disputed_item(std::int32_t id) {
  const rt::OpenGuard use(Access::MEMOSYSTEEM, {.report = false, .keep_position = false});
  MMS.clear();
  MMS.CODE = "DVF";
  MMS.ID = id;
  // When the notes cannot be opened the fetch is skipped and the item counts as undisputed, so it
  // stays on the statement.
  return use && Access::MEMOSYSTEEM->try_fetch(MMS.CodeKey) == Status::Ok;
}

// The payment request for the statement's total: within the service's limit (that amount
// itself included) and only for items all in the administration's currency; told otherwise.
std::string statement_payment_link(const Decimal& total, bool foreign, rt::DateNum date) {
  const auto limit = static_cast<std::int64_t>(GLO::TIKKIEMAXAMOUNT.load());
  // With a limit of 500, a total of 500.00 passes and 500.01 is refused. This test comes first, so
  // a statement that is both too high and in foreign currency gets only this message.
  if (total > Decimal(limit)) {
    document_tell("Overschrijding limiet",
                  "Er kan geen betaalverzoek worden aangemaakt, het totaalbedrag overschrijdt de € " + std::to_string(limit));
    return {};
  }
  if (foreign) {
    document_tell("Vreemde valuta",
                  "Er kan geen betaalverzoek worden aangemaakt, één of meer facturen zijn in vreemde valuta");
    return {};
  }
  // Nothing to pay asks the service for nothing.
  if (total.sign() <= 0) return {};
  return ovbase::request_payment({.kind = "R",
                                  .document = "Rekeningoverzicht van " + (date == 0 ? std::string() : rt::format_date("@d6-", date)),
                                  .currency = std::string(clip(GLO::ADMINVALUTA.get())),
                                  .amount = total,
                                  .expiry = 0})
      .url;
}

}  // namespace
}  // namespace ovprint

// Returns 1 when the letter went out and 0 otherwise, with GLOBALRESPONSE set to 1 or 2 to match.
// The caller gathers the open items beforehand; here they are only read. A filled mail argument
// leads to a PDF instead of paper or preview.
std::uint8_t ReportRekeningOverzicht(std::uint8_t layout, std::uint8_t copy, std::uint8_t preview,
                                     std::uint8_t overdue_only, std::uint8_t disputed, rt::DateNum date,
                                     std::string_view mail_argument, std::int32_t relation, std::uint8_t payment_request) {
  using namespace ovprint;
  namespace report = rt::report;
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  // The destructor empties the queue on every way out, early returns included, and only after the
  // return value is worked out, so the mail at the end is sent before the queue is cleared.
  struct QueueEmptied {
    ~QueueEmptied() { GLO::BIJLAGEQUEUE.clear(); }
  } queue_emptied;
  auto answer = [](DocumentOutcome o) {
    GLOBALRESPONSE = went_out(o) ? 1 : 2;
    return static_cast<std::uint8_t>(went_out(o) ? 1 : 0);
  };
  const std::string tell_title = "Rekeningoverzicht afdrukken";
  std::string mail = rt::fit_string(clip(mail_argument), 80);
  const LayoutHead head = layout_head(layout, "Rekeningoverzicht");
  DocumentTarget target = DocumentTarget::paper(preview == 0);
  BST::EXPORT = std::string();
  if (!mail.empty()) {
    const DocumentFile file = document_file(relation, head.document, 0, FileRule::Counter);
    if (!file) {
      document_tell(tell_title, file.message);
      return answer(DocumentOutcome::Failed);
    }
    target = DocumentTarget::pdf(file.path);
    BST::EXPORT = file.path.string();
    // The word ARCHIEF, in upper or lower case, asks for the file without a mail. It is cleared
    // only after the target has become a PDF; clearing it earlier would send the letter to paper.
    if (rt::upper(mail) == "ARCHIEF") mail.clear();
  }

  StatementValues v;
  report::Report r = statement_design(v);
  DocumentRun run;
  // Must run before the control texts are read below, so that the greeting test, the mail subject
  // and the document title use the texts of the chosen layout.
  REPLACEREPORTCONTROLS(r, layout, 1, 33, run);
  report::Control& greeting = r.control(7);
  // The salutation is filled in only where the placeholder is still there; a layout with its own
  // greeting text keeps it.
  const bool greet = clip(greeting.text) == "[aanhef]";
  r.control(32).hidden = copy == 0;
  SMTP::SUBJECT = rt::fit_string(clip(r.control(2).text), 40);
  REL.clear();
  REL.NUMMER = relation;
  {
    const rt::OpenGuard use(Access::RELATIE, {.report = false, .keep_position = false});
    if (!use || Access::RELATIE->try_fetch(REL.NummerKey) != rt::data::Status::Ok) {
      // A failed read leaves an empty record with just the number, so no details of a previously
      // read relation end up in the letter.
      REL.clear();
      REL.NUMMER = relation;
    }
  }
  // No relation is passed here, so the REL record is filled first.
  const LetterHead letter = letter_head(LetterKind::Statement, greet);
  v.address = letter.address;
  if (greet) greeting.text = letter.salutation;
  v.date = date == 0 ? std::string() : rt::format_date("@d6-", date);
  v.currency = std::string(clip(GLO::ADMINMUNT.get()));
  r.info = {.title = std::string(clip(r.control(2).text)),
            .subject = std::string(clip(r.control(2).text)),
            .author = std::string(clip(GLO::USERNAME.get())),
            .keywords = {},
            .creator = std::string(CON::APPLICATIE),
            .producer = std::string(CON::APPLICATIE)};

  report::PrintJob job(r, target.output());
  if (!job.open()) return answer(target.finish(job, tell_title));
  LetterHeadBand letter_band("KOP");
  bool foreign = false;
  {
    const rt::OpenGuard use(Access::OPENPOSTEN, {.report = true, .keep_position = true});
    if (!use) {
      // Without the items there is no statement, so the job that was already opened is cancelled
      // rather than finished.
      job.cancel();
      return answer(DocumentOutcome::Failed);
    }
    OPP.clear();
    OPP.RELATIE = relation;
    // Starts at the relation's first item in key order; the loop stops at the first record of
    // another relation, or when reading fails.
    Access::OPENPOSTEN->set_from(OPP.RelatieKey);
    while (Access::OPENPOSTEN->try_next() == rt::data::Status::Ok && OPP.RELATIE.value() == relation) {
      // The note is looked up only when disputed items are to be left out, once per item.
      if (disputed == 0 && disputed_item(static_cast<std::int32_t>(OPP.ID.value()))) continue;
      // Both filters come before the sum, so the total covers just the printed lines: three items
      // of 125.50 with 49, 48 and 0 days overdue give 251.00 when only overdue ones are asked for.
      if (overdue_only != 0 && OPP.DAGENVERVALLEN.value() == 0) continue;
      v.total += OPP.SALDO.value();
      // One printed item with a foreign balance is enough to rule out the payment request for the
      // whole statement; skipped items do not count.
      if (!OPP.SALDOVV.value().is_zero()) foreign = true;
      letter_band.print(job);
      job.print("DETAIL1");
      run.hide_first_line_controls(r);
    }
  }
  // Placed between the loop and the closing band: the total must be complete, and control 33 must
  // be shown before STAART prints. Without a link the letter still goes out, with the payment line
  // hidden.
  if (payment_request != 0) {
    if (const std::string link = statement_payment_link(v.total, foreign, date); !link.empty()) {
      r.control(33).link = link;
      r.control(33).hidden = false;
    }
  }
  job.print("STAART");
  const DocumentOutcome printed = target.finish(job, tell_title);
  // Mailing needs both a saved file and an address. Paper, a failed print and the archive case end
  // here with the outcome of printing; otherwise the answer depends on the mail.
  if (printed != DocumentOutcome::Saved || mail.empty()) return answer(printed);
  return answer(send_document_mail(target.file(), {.recipient = mail, .body_setting = "DocHerinnering", .extra = {},
                                                   .terms = GLO::VOORWAARDENHERINNERING.load(), .flyer = 0}));
}
