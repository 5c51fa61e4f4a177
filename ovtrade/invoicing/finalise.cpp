#include "ovtrade/invoicing/finalise.h"

#include <exception>
#include <limits>
#include <optional>
#include <string_view>

#include "ovbase/connectors/payment_request.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/document_mail.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovprint/document_outcome.h"
#include "ovprint/electronic_documents.h"
#include "ovtrade/invoicing/invoice_states.h"
#include "ovtrade/invoicing/posting.h"
#include "ovtrade/ovtrade.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/report/print_job.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"

namespace ovtrade::invoicing {

namespace {

using rt::data::Status;

constexpr std::string_view invoice_document_name = "ReportVerkoopFactuur";

std::uint8_t setting_byte(std::string_view key) {
  return static_cast<std::uint8_t>(ovlogic::setting_integer(rt::rtrimmed(Ovlogic::GETBASISVAR(GLO::ADMIN.load(), key)), 0, 255));
}

// The customer of the invoice in the buffer, read again: the caller's buffer may hold another.
bool read_customer() {
  REL.clear();
  REL.NUMMER = VKF.RELATIE.value();
  return VKF.RELATIE.value() != 0 && Access::RELATIE->try_fetch(REL.NummerKey) == Status::Ok;
}

// An identifier beginning with "EDI", in any case, marks a customer who takes his invoices as
// EDI messages.
bool takes_edi() { return rt::upper(rt::rtrimmed(REL.ID.str())).starts_with("EDI"); }

// Paper copies: the customer's own number, else the administration's.
std::uint8_t paper_copies() {
  return REL.KOPIEFACTUUR.value() != 0 ? static_cast<std::uint8_t>(REL.KOPIEFACTUUR.value()) : setting_byte("KopieFactuur");
}

// The address a bulk run mails the customer's invoice to: his invoice contact's when he names
// one, else his own; empty: printed.
std::string customer_address() {
  if (REL.CONTACTFACTUUR.value() == 0) return rt::rtrimmed(REL.EMAIL.str());
  const rt::OpenGuard use(*Access::PERSOON, {.report = false, .keep_position = true});
  PER.clear();
  PER.NUMMER = REL.CONTACTFACTUUR.value();
  if (!use || Access::PERSOON->try_fetch(PER.NummerKey) != Status::Ok) return {};
  return rt::rtrimmed(PER.EMAIL.str());
}

// The output a bulk run gives the customer in the buffer: "I", an address, or "" (printed).
std::string bulk_output() {
  if (takes_edi()) return "I";
  if (REL.EMAILFACTUUR.value() != 0) return customer_address();
  return {};
}

// The link of a new payment request for the posted invoice in the buffer; empty when the
// service made none (it tells why itself).
std::string new_payment_link() {
  return ovbase::request_payment({.kind = "F",
                                  .document = std::to_string(VKF.NUMMER.value()),
                                  .currency = rt::rtrimmed(VKF.VALUTA.str()),
                                  .amount = VKF.TOTAALINCLUSIEF.value(),
                                  .expiry = static_cast<rt::DateNum>(VKF.VERVALDATUM)})
      .url;
}

// Runs the document once; empty when it went out, else why not.
std::string send_document(std::uint8_t layout, bool copy, const std::string& output, const std::string& link = {}) {
  const ovbase::NamedProcedure report = ovbase::find_procedure(invoice_document_name);
  if (!report) return "Het factuurdocument is niet beschikbaar.";
  std::vector<std::string> arguments{std::to_string(layout), copy ? "1" : "0", "1", output};
  if (!link.empty()) arguments.push_back(link);
  try {
    return document_failure(report(arguments));
  } catch (const std::exception& e) {
    return std::string("De factuur kon niet worden gemaakt: ") + e.what();
  }
}

// The invoice and its copies, each outcome kept: the first failure of the invoice itself or of
// a copy names the invoice in the list of those not sent. True when the invoice itself went.
bool send_with_copies(std::uint8_t layout, const std::string& output, const std::string& link, RunOutcome& outcome) {
  const auto number = static_cast<std::int32_t>(VKF.NUMMER.value());
  const auto customer = static_cast<std::int32_t>(VKF.RELATIE.value());
  std::string why = send_document(layout, false, output, link);
  const bool went = why.empty();
  const std::uint8_t n = paper_copies();
  for (int i = 0; i < n; ++i) {
    const std::string copy = send_document(layout, true, {});
    if (why.empty() && !copy.empty()) why = "Kopie: " + copy;
  }
  if (!why.empty()) outcome.not_sent.push_back({number, customer, why});
  return went;
}

// Posts the invoice in the buffer; its failure is told in the posting's one box. Empty when
// posted, else why not.
std::string post(std::int32_t number, rt::DateNum date) {
  const PostingOutcome out = post_sales_invoice(number, date);
  return tell_posting(out) ? std::string() : out.error;
}

// Whether an open invoice may go in the bulk run: not blocked, its order (if any) complete.
bool may_go() {
  if (VKF.STATUS.value() != InvoiceStatus::open || VKF.BLOKKADE.value() != invoice_not_blocked) return false;
  if (VKF.VERKOOPORDER.value() == 0) return true;
  VKO.clear();
  VKO.NUMMER = VKF.VERKOOPORDER.value();
  return Access::VERKOOPORDER->try_fetch(VKO.NummerKey) == Status::Ok && VKO.STATUS.value() == 9;
}

// The open invoices of the run in the order they were made, taken before the first is posted:
// posting moves an invoice out of the open status, so walking the open ones while posting would
// skip or repeat. (The status key leaves status 0 out, as its optional keys do.)
std::vector<std::int32_t> open_invoices() {
  std::vector<std::int32_t> ids;
  rt::View view(*Access::VERKOOPFACTUUR);
  view.order(&VKF.IDkey);
  view.filter(0, "STATUS", rt::data::Condition::Op::Eq, std::int64_t{InvoiceStatus::open});
  if (view.open() != Status::Ok) return ids;
  constexpr int page = 200;
  Status st = view.first(page);
  while (st == Status::Ok && view.size() > 0) {
    for (int i = 0; i < view.size(); ++i)
      ids.push_back(static_cast<std::int32_t>(static_cast<const VERKOOPFACTUUR&>(view.row(i)).ID.value()));
    if (view.size() < page) break;
    st = view.after(view.position(view.size() - 1), page);
  }
  view.close();
  return ids;
}

bool read_invoice_by_id(std::int32_t id) {
  VKF.clear();
  VKF.ID = id;
  return Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey) == Status::Ok;
}


}  // namespace

std::string document_failure(const rt::ui::Result& answer) {
  // A document that answers nothing went out as asked; one that answers says what became of it.
  if (!answer) return {};
  const ovprint::DocumentOutcome outcome = ovprint::document_outcome(answer.as_byte());
  if (ovprint::went_out(outcome)) return {};
  std::string why(ovprint::outcome_text(outcome));
  why[0] = static_cast<char>(why[0] - 'a' + 'A');
  return why;
}

bool finalise_invoice(std::int32_t id, const SendChoices& c, RunOutcome& outcome) {
  const rt::OpenGuard use({Access::VERKOOPFACTUUR, Access::RELATIE, Access::VERKOOPORDER, Access::PERSOON},
                          {.report = false, .keep_position = true});
  if (!use || !read_invoice_by_id(id)) {
    ovlogic::tell({.text = "Factuur niet gevonden"});
    return false;
  }
  // The posting does not look at the status: a final invoice would be posted a second time.
  if (VKF.STATUS.value() != InvoiceStatus::open) {
    ovlogic::tell({.title = "Fout", .text = "Deze factuur is al verwerkt.", .icon = rt::MessageIcon::Stop});
    return false;
  }
  const bool mail = c.output == "M";
  // All that a mailed invoice lacks, told at once before it is posted: a posted invoice that
  // cannot go out would wait for the next missing setting, one by one.
  if (mail && !ovprint::check_invoice_send(GLO::SENDBYOUTLOOK.load() != 0)) return false;
  if (!post(c.number, c.date).empty()) return false;
  ++outcome.posted;
  read_invoice_by_id(id);
  read_customer();
  const std::string link = mail && c.payment_request != 0 && ovbase::payment_requests_available() ? new_payment_link()
                                                                                                    : std::string();
  const std::string output = c.output == "I" ? "I" : mail ? rt::rtrimmed(c.email) : std::string();
  const rt::report::CurrentPrinter device(c.printer);
  // A mailed or electronic invoice leaves no paper behind: the user is told it went.
  if (send_with_copies(c.layout, output, link, outcome) && !output.empty())
    ovlogic::tell({.title = "Voltooid",
                   .text = "Factuur " + std::to_string(VKF.NUMMER.value()) +
                           (output == "I" ? " is elektronisch verzonden." : " is verzonden naar " + output + "."),
                   .icon = rt::MessageIcon::Information});
  return true;
}

RunOutcome finalise_open_invoices(const SendChoices& c) {
  RunOutcome outcome;
  const rt::OpenGuard use({Access::VERKOOPFACTUUR, Access::RELATIE, Access::VERKOOPORDER, Access::PERSOON},
                          {.report = false, .keep_position = true});
  if (!use) return outcome;
  std::vector<std::int32_t> ids;
  bool mails = false;
  for (const std::int32_t id : open_invoices()) {
    if (!read_invoice_by_id(id) || !may_go()) continue;
    ids.push_back(id);
    if (!mails && read_customer() && !takes_edi() && REL.EMAILFACTUUR.value() != 0 && !customer_address().empty())
      mails = true;
  }
  // Once, before the first invoice is posted: a run that cannot mail would post its mailed
  // invoices and send none of them.
  if (mails && Ovlogic::CHECKSMTPSETTINGS(GLO::SENDBYOUTLOOK.load()) != 0) {
    outcome.stopped = true;
    return outcome;
  }
  const rt::report::CurrentPrinter device(c.printer);
  // The posting's tables stay open and its settings are read once over the run.
  PostingTables posting_tables;
  std::int32_t number = c.number;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const std::int32_t id = ids[i];
    // Read again: another workstation may have posted or blocked it since the list was taken.
    if (!read_invoice_by_id(id) || !may_go()) continue;
    posting_tables.post_next(i + 1 < ids.size() ? ids[i + 1] : 0);
    const std::string failed = post(number, c.date);
    if (!failed.empty()) {
      // It ends the run; its number stays free for the next run.
      outcome.stopped = true;
      outcome.not_sent.push_back({0, static_cast<std::int32_t>(VKF.RELATIE.value()), "Niet verwerkt: " + failed});
      break;
    }
    ++outcome.posted;
    ++number;
    read_invoice_by_id(id);
    const std::uint8_t layout =
        read_customer() && REL.LAYOUTFACTUUR.value() != 0 ? static_cast<std::uint8_t>(REL.LAYOUTFACTUUR.value()) : c.layout;
    send_with_copies(layout, bulk_output(), {}, outcome);
  }
  return outcome;
}

void print_not_sent(const RunOutcome& outcome) {
  if (outcome.not_sent.empty()) return;
  namespace report = rt::report;
  using rt::ui::bind;
  std::string number, customer, why;
  report::Report r;
  r.info = report::DocumentInfo{.title = "Niet verzonden facturen"};
  const int width = r.page.body_width();
  r.header = report::band("HEADER", 900, {
      report::text("Niet verzonden facturen", {0, 0, width, 0}).size(14).bold(),
      report::text("Deze facturen zijn verwerkt maar niet verzonden.", {0, 320, width, 0}).size(9),
      report::text("Factuur", {0, 640, 1200, 0}).bold(),
      report::text("Klant", {1300, 640, 1200, 0}).bold(),
      report::text("Reden", {2600, 640, width - 2600, 0}).bold(),
  });
  r.bands.push_back(report::band("DETAIL", 200, {
      report::value(bind(number), "", {0, 0, 1200, 0}),
      report::value(bind(customer), "", {1300, 0, 1200, 0}),
      report::value(bind(why), "", {2600, 0, width - 2600, 0}).wrapping(),
  }));
  report::PrintJob job(r, report::Output{.to = report::Destination::Preview, .settings = Ovtrade::settings()});
  if (!job.open()) return;
  for (const NotSent& n : outcome.not_sent) {
    number = n.number != 0 ? std::to_string(n.number) : std::string("(open)");
    customer = std::to_string(n.customer);
    why = n.why;
    job.row();
  }
  (void)job.finish();
}

}  // namespace ovtrade::invoicing
