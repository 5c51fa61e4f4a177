// The rules of the order processing window, on both stores: the packing slip number it proposes
// (first ever, a new year, the previous year with and without a free number), the control
// rules as a table of the cases a person meets, and what follows the processing: the documents
// each on its own printer with their copies, the invoice posted first, the note copied, a
// document that fails told while the processing stands, and a posting that fails sending no
// invoice; the packing slip as the document library makes it, printed and mailed to the SMTP
// stand-in, and a mail that cannot go told after the processing.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/reservations.h"
#include "ovlogic/windows.h"
#include "ovprint/sales_documents.h"
#include "ovtrade/orders/processing_window.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "runtime/core/picture.h"
#include "runtime/data/open_guard.h"
#include "runtime/qt/report_devices.h"
#include "runtime/report/devices.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/driver.h"
#include "tests/report_fixture.h"
#include "tests/smtp_server.h"

namespace ovtrade::orders::testing {
namespace {

class ProcessingWindow : public Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(Access::MEMOSYSTEEM->open(), rt::Severity::Benign);
  }
  void TearDown() override {
    if (!IsSkipped()) Access::MEMOSYSTEEM->close();
    Processing::TearDown();
  }

  static void slip(std::int32_t number, rt::DateNum date) {
    VKP.clear();
    VKP.NUMMER = number;
    VKP.DATUM = date;
    VKP.RELATIE = customer;
    seed(*Access::VERKOOPPAKBON);
  }

  static void note(const char* code, std::int32_t id, const char* text) {
    MMS.clear();
    MMS.CODE = code;
    MMS.ID = id;
    MMS.MEMO = text;
    ASSERT_EQ(Access::MEMOSYSTEEM->try_insert(), Status::Ok);
  }

  static std::string stored_note(const char* code, std::int32_t id) {
    MMS.clear();
    MMS.CODE = code;
    MMS.ID = id;
    return Access::MEMOSYSTEEM->try_fetch(MMS.CodeKey) == Status::Ok ? MMS.MEMO.str() : "(geen)";
  }

  // The documents' reports as stand-ins that note "name(arguments)@printer" in order; `failing`
  // throws as a printer that fails.
  void record_documents(const std::string& failing = {}) {
    ovbase::set_procedure_finder([this, failing](std::string_view name) -> ovbase::NamedProcedure {
      const std::string called(name);
      if (called != "ReportPakbon" && called != "ReportPakbonEtiket" && called != "ReportVerkoopFactuur") return {};
      return [this, called, failing](const std::vector<std::string>& a) {
        std::string line = called + "(";
        for (std::size_t i = 0; i < a.size(); ++i) line += (i == 0 ? "" : ",") + a[i];
        line += ")@" + rt::report::current_printer();
        documents_.push_back(line);
        if (called == failing) throw std::runtime_error("printer offline");
        return rt::ui::Result();
      };
    });
  }

  // Writes the buffer of `file` back over its current row, past the table's rules.
  template <class Change>
  static void rewrite(rt::FileManager& file, rt::Record& buffer, Change change) {
    const std::unique_ptr<rt::Record> before = buffer.clone();
    change();
    ASSERT_EQ(file.table_store()->update(file.position().row, buffer, before.get()), Status::Ok);
  }

  // What posting invoice `invoice` of order 1 reads: the customer a debtor in a debtors' group,
  // the debtors', sales and VAT accounts, VAT code 2, the sales journal, the shipping method's
  // account, and a sales account on each of the invoice's lines.
  static void ready_to_post(std::int32_t invoice) {
    constexpr std::int32_t debtors = 1300, vat = 1500, sales = 8000, shipping = 8050;
    constexpr std::uint8_t journal = 60;
    for (const std::int32_t account : {debtors, vat, sales, shipping}) {
      SCH.clear();
      SCH.NUMMER = account;
      SCH.NAAM = "Rekening";
      SCH.SOORT = "B";
      seed(*Access::SCHEMA);
    }
    GRP.clear();
    GRP.NUMMER = 20;
    GRP.SOORT = "D";
    GRP.REKENING = debtors;
    seed(*Access::GROEP);
    BTW.clear();
    BTW.CODE = 2;
    BTW.SOORT = "V";
    BTW.PERCENTAGE = dec("21");
    BTW.REKENING = vat;
    BTW.REKENINGKORTING = sales;
    seed(*Access::BTWCODE);
    DGB.clear();
    DGB.NUMMER = journal;
    DGB.NAAM = "Verkoop";
    DGB.SOORT = "V";
    seed(*Access::DAGBOEK);
    Ovlogic::PUTBASISVAR(1, "DagboekVerkopen", std::to_string(journal));
    {
      const rt::OpenGuard open({Access::RELATIE, Access::VERZENDWIJZE});
      REL.clear();
      REL.NUMMER = customer;
      ASSERT_EQ(Access::RELATIE->try_fetch(REL.NummerKey), Status::Ok);
      rewrite(*Access::RELATIE, REL, [] {
        REL.SOORT = "D";
        REL.GROEP = 20;
      });
      VZW.clear();
      VZW.NUMMER = plain_post;
      ASSERT_EQ(Access::VERZENDWIJZE->try_fetch(VZW.NummerKey), Status::Ok);
      rewrite(*Access::VERZENDWIJZE, VZW, [] {
        VZW.REKENING = shipping;
        VZW.BTWCODE = 2;
      });
    }
    REG.clear();
    REG.VERKOOPORDER = 1;
    Access::REGEL->set_from(REG.OrderKey);
    while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPORDER.value() == 1)
      if (REG.VERKOOPFACTUUR.value() == invoice) rewrite(*Access::REGEL, REG, [] { REG.REKENING = sales; });
  }

  // The invoice's number and status as stored.
  static std::pair<std::int64_t, std::int64_t> stored_invoice(std::int32_t id) {
    EXPECT_TRUE(invoice_read(id));
    return {VKF.NUMMER.value(), VKF.STATUS.value()};
  }

  // Order 1 with a note, processed: its invoice's VKF:ID.
  std::int32_t processed_with_note() {
    order({});
    note("VKO", 1, "Achterom leveren");
    return run({.slip = 500}).invoice;
  }

  // The invoice finalised at once with the note copied; no packing slip, no labels.
  static ProcessingChoices invoiced_with_note() {
    ProcessingChoices c;
    c.date = day(2026, 3, 10);
    c.print_slip = 0;
    c.print_labels = 0;
    c.invoice_now = 1;
    c.invoice = 900;
    c.copy_note = 1;
    return c;
  }

  std::vector<std::string> documents_;
};

// ---- the packing slip number ---------------------------------------------------------------

TEST_P(ProcessingWindow, TheSlipNumberFollowsTheLastSlipAndItsYear) {
  if (IsSkipped()) return;
  struct Stored {
    std::int32_t number;
    rt::DateNum date;
  };
  const struct {
    const char* name;
    std::vector<Stored> slips;
    const char* first;  // "EerstePakbon"
    rt::DateNum date;
    std::int32_t number, lowest;
    bool editable, previous_year;
    rt::DateNum moved_to, lowest_date;
    std::vector<std::string> told;
  } cases[] = {
      {"the very first", {}, "0", day(2026, 3, 10), 1, 0, true, false, day(2026, 3, 10), day(2026, 1, 1), {}},
      {"the very first, from the setting", {}, "5000", day(2026, 3, 10), 5000, 0, true, false, day(2026, 3, 10),
       day(2026, 1, 1), {}},
      {"the same year", {{10, day(2026, 3, 2)}}, "0", day(2026, 3, 10), 11, 0, false, false, day(2026, 3, 10),
       day(2026, 3, 1), {}},
      {"before the last slip", {{10, day(2026, 3, 12)}}, "0", day(2026, 3, 10), 11, 0, false, false, day(2026, 3, 12),
       day(2026, 3, 1), {"De pakbondatum kan niet voor 12-03-2026 liggen."}},
      {"a new year", {{1200, day(2025, 12, 20)}}, "0", day(2026, 1, 5), 1201, 1201, true, false, day(2026, 1, 5),
       day(2026, 1, 1), {"Dit wordt de eerste pakbon in een nieuw boekjaar, u kunt zelf het eerste pakbonnummer kiezen"}},
      {"a new year from the setting", {{1200, day(2025, 12, 20)}}, "2000", day(2026, 1, 5), 2000, 1201, true, false,
       day(2026, 1, 5), day(2026, 1, 1),
       {"Dit wordt de eerste pakbon in een nieuw boekjaar, u kunt zelf het eerste pakbonnummer kiezen"}},
      {"last year without a free number", {{1200, day(2025, 12, 20)}, {1201, day(2026, 1, 5)}, {1202, day(2026, 1, 6)}},
       "0", day(2025, 12, 28), 1203, 0, false, false, day(2026, 1, 6), day(2026, 1, 1),
       {"Er is geen vrij nummer beschikbaar in het vorige boekjaar.", "De pakbondatum kan niet voor 06-01-2026 liggen."}},
      {"last year with a free number", {{1200, day(2025, 12, 20)}, {2001, day(2026, 1, 5)}}, "0", day(2025, 12, 28), 1201,
       0, false, true, day(2025, 12, 28), day(2025, 12, 1), {"Let op! U maakt een pakbon in het vorige boekjaar."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_again();
    for (const Stored& s : c.slips) slip(s.number, s.date);
    Ovlogic::PUTBASISVAR(1, "EerstePakbon", c.first);
    const SlipProposal p = propose_slip_number(c.date);
    EXPECT_EQ(p.number, c.number);
    EXPECT_EQ(p.lowest, c.lowest);
    EXPECT_EQ(p.editable, c.editable);
    EXPECT_EQ(p.previous_year, c.previous_year);
    EXPECT_EQ(rt::format_date("@d10-", p.date), rt::format_date("@d10-", c.moved_to));
    EXPECT_EQ(rt::format_date("@d10-", p.lowest_date), rt::format_date("@d10-", c.lowest_date));
    std::vector<std::string> told;
    for (const rt::Message& m : p.messages) told.push_back(m.text);
    EXPECT_EQ(told, c.told);
  }
}

// ---- the control rules ---------------------------------------------------------------------

TEST(ProcessingWindowRules, TheControlsFollowTheChoicesTheOrderAndTheUser) {
  const rt::DateNum march = rt::make_date(2026, 3, 10);
  const auto choices = [march] {
    ProcessingChoices c;
    c.date = march;
    c.slip_lowest_date = rt::make_date(2026, 3, 1);
    return c;
  };
  struct Expect {
    bool invoice_now_on, collective_shown, collective_on, block_on, note_on, payment_shown, slip_address_on;
    std::uint8_t invoice_now, collective, payment_request;
  };
  const struct {
    const char* name;
    ProcessingFacts facts;
    std::function<void(ProcessingChoices&)> set;
    Expect expect;
  } cases[] = {
      {"direct invoicing", {}, [](ProcessingChoices& c) { c.invoice_now = 1; },
       {true, true, false, false, false, false, false, 1, 0, 0}},
      {"right 203 refused", {.direct_invoicing_refused = true}, [](ProcessingChoices& c) { c.invoice_now = 1; },
       {false, true, true, true, false, false, false, 0, 0, 0}},
      {"a production order", {.production = true}, [](ProcessingChoices& c) { c.invoice_now = 1, c.collective = 0; },
       {false, false, false, false, false, false, false, 0, 0, 0}},
      {"the previous year", {.previous_year = true}, [](ProcessingChoices& c) { c.invoice_now = 1; },
       {false, true, true, true, false, false, false, 0, 0, 0}},
      {"the one-time debtor", {.one_time_debtor = true}, [](ProcessingChoices&) {},
       {true, true, false, true, false, false, false, 0, 0, 0}},
      {"a collective invoice", {.has_note = true}, [](ProcessingChoices& c) { c.collective = 1, c.invoice_now = 1, c.copy_note = 1; },
       {false, true, true, true, false, false, false, 0, 1, 0}},
      {"a note to copy", {.has_note = true}, [](ProcessingChoices&) {},
       {true, true, true, true, true, false, false, 0, 0, 0}},
      {"mailed, with payment requests", {.payment_requests = true, .first_invoice_address = "a@b.nl"},
       [](ProcessingChoices& c) { c.invoice_now = 1, c.output = "M", c.payment_request = 1; },
       {true, true, false, false, false, true, false, 1, 0, 1}},
      {"printed, with payment requests", {.payment_requests = true},
       [](ProcessingChoices& c) { c.invoice_now = 1, c.output = "P", c.payment_request = 1; },
       {true, true, false, false, false, false, false, 1, 0, 0}},
      {"mailed, not invoiced now", {.payment_requests = true},
       [](ProcessingChoices& c) { c.output = "M", c.payment_request = 1; },
       {true, true, true, true, false, true, false, 0, 0, 0}},
      {"a mailed slip", {.first_slip_address = "pakbon@b.nl"}, [](ProcessingChoices& c) { c.mail_slip = 1; },
       {true, true, true, true, false, false, true, 0, 0, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ProcessingChoices c = choices();
    k.set(c);
    const ProcessingLooks l = apply_processing_rules(c, k.facts);
    EXPECT_EQ(l.invoice_now, k.expect.invoice_now_on);
    EXPECT_EQ(l.collective_shown, k.expect.collective_shown);
    EXPECT_EQ(l.collective, k.expect.collective_on);
    EXPECT_EQ(l.block, k.expect.block_on);
    EXPECT_EQ(l.note, k.expect.note_on);
    EXPECT_EQ(l.payment_shown, k.expect.payment_shown);
    EXPECT_EQ(l.slip_address, k.expect.slip_address_on);
    EXPECT_EQ(c.invoice_now, k.expect.invoice_now);
    EXPECT_EQ(c.collective, k.expect.collective);
    EXPECT_EQ(c.payment_request, k.expect.payment_request);
    if (k.expect.payment_shown && c.invoice_now) {
      EXPECT_EQ(c.invoice_address, "a@b.nl");
    }
    if (k.expect.slip_address_on) {
      EXPECT_EQ(c.slip_address, "pakbon@b.nl");
    }
  }
}

TEST(ProcessingWindowRules, NoParcelsPutTheLabelBoxAsideUntilThereAreParcelsAgain) {
  ProcessingChoices c;
  c.print_labels = 1;
  c.parcels = 0;
  ProcessingLooks l = apply_processing_rules(c, {});
  EXPECT_FALSE(l.labels_box);
  EXPECT_EQ(c.print_labels, 0);
  EXPECT_FALSE(l.label_printer);
  apply_processing_rules(c, {});  // the rules run again on another control: still aside
  c.parcels = 3;
  l = apply_processing_rules(c, {});
  EXPECT_TRUE(l.labels_box);
  EXPECT_EQ(c.print_labels, 1);
  EXPECT_TRUE(l.label_printer);
}

TEST(ProcessingWindowRules, DirectInvoicingKeepsTheDateAfterTheLastInvoice) {
  const struct {
    bool sync;
    rt::DateNum date, last, moved_to, lowest;
    std::vector<std::string> told;
  } cases[] = {
      // Before the last invoice: moved up to it, and no earlier date is taken.
      {true, rt::make_date(2026, 3, 10), rt::make_date(2026, 3, 12), rt::make_date(2026, 3, 12), rt::make_date(2026, 3, 12),
       {"De factuurdatum kan niet voor 12-03-2026 liggen"}},
      {false, rt::make_date(2026, 3, 20), rt::make_date(2026, 3, 12), rt::make_date(2026, 3, 20), rt::make_date(2026, 1, 1), {}},
      // The first invoice of a new year: told once, however often the rules run.
      {true, rt::make_date(2026, 1, 10), rt::make_date(2025, 12, 30), rt::make_date(2026, 1, 10), rt::make_date(2026, 1, 1),
       {"Dit wordt de eerste factuur in een nieuw boekjaar, u kunt zelf het eerste factuurnummer kiezen"}},
  };
  for (const auto& k : cases) {
    ProcessingChoices c;
    c.date = k.date;
    c.slip_lowest_date = rt::make_date(rt::year_of(k.date), 1, 1);
    c.invoice_now = 1;
    const ProcessingFacts f{.last_invoice = 7, .last_invoice_date = k.last, .sync_invoice_date = k.sync};
    ProcessingLooks l = apply_processing_rules(c, f);
    std::vector<std::string> told;
    for (const rt::Message& m : l.messages) told.push_back(m.text);
    EXPECT_EQ(told, k.told);
    EXPECT_EQ(c.date, k.moved_to);
    EXPECT_EQ(c.lowest_date, k.lowest);
    EXPECT_EQ(l.invoice_number, rt::year_of(k.last) < rt::year_of(k.date));
    l = apply_processing_rules(c, f);
    EXPECT_TRUE(l.messages.empty());
  }
}

// ---- after the processing ------------------------------------------------------------------

TEST_P(ProcessingWindow, EachDocumentGoesToItsOwnPrinterWithItsCopiesAndTheInvoiceFinalisedFirst) {
  if (IsSkipped()) return;
  {
    const rt::OpenGuard open(*Access::RELATIE);
    REL.clear();
    REL.NUMMER = customer;
    ASSERT_EQ(Access::RELATIE->try_fetch(REL.NummerKey), Status::Ok);
    const std::unique_ptr<rt::Record> before = REL.clone();
    REL.KOPIEPAKBON = 2;
    ASSERT_EQ(Access::RELATIE->table_store()->update(Access::RELATIE->position().row, REL, before.get()), Status::Ok);
  }
  Ovlogic::PUTBASISVAR(1, "KopieFactuur", "1");
  order({});
  const std::int32_t invoice = run({.slip = 500, .parcels = 2}).invoice;
  ASSERT_NE(invoice, 0);
  ready_to_post(invoice);
  record_documents();
  ProcessingChoices c;
  c.date = day(2026, 3, 10);
  c.parcels = 2;
  c.print_slip = 1;
  c.slip_printer = "Pakbonprinter";
  c.slip_layout = 3;
  c.mail_slip = 1;
  c.slip_address = "pakbon@klant.nl";
  c.print_labels = 1;
  c.label_printer = "Etiketprinter";
  c.label_layout = 4;
  c.invoice_now = 1;
  c.invoice = 900;
  c.invoice_printer = "Factuurprinter";
  c.invoice_layout = 5;
  c.output = "I";
  {
    const rt::report::CurrentPrinter before("Standaard");
    produce_documents(c, invoice);
    // Every document's printer was its own job's: the one before is current again.
    EXPECT_EQ(rt::report::current_printer(), "Standaard");
  }
  EXPECT_EQ(documents_, (std::vector<std::string>{
                            "ReportPakbon(3,0,1,)@Pakbonprinter", "ReportPakbon(3,1,1,)@Pakbonprinter",
                            "ReportPakbon(3,1,1,)@Pakbonprinter", "ReportPakbon(3,0,1,pakbon@klant.nl)@Standaard",
                            "ReportPakbonEtiket(4,1,2)@Etiketprinter",
                            // EDI: the invoice goes out under the address "I"; its copy is printed.
                            "ReportVerkoopFactuur(5,0,1,I)@Factuurprinter", "ReportVerkoopFactuur(5,1,1,)@Factuurprinter"}));
  // The electronic invoice leaves no paper behind: the user is told it went.
  EXPECT_EQ(shown(), std::vector<std::string>{"Voltooid: Factuur 900 is elektronisch verzonden."});
  // Posted under the number and on the date chosen in the window before it went out.
  EXPECT_EQ(stored_invoice(invoice), (std::pair<std::int64_t, std::int64_t>{900, 9}));
  EXPECT_EQ(static_cast<rt::DateNum>(VKF.DATUM), day(2026, 3, 10));
}

// The Qt front end's PDF writer for a mailed document; a printed one kept with its printer.
class SlipDevices final : public rt::report::Devices {
public:
  explicit SlipDevices(std::shared_ptr<rt::report::Devices> qt) : qt_(std::move(qt)) {}
  std::unique_ptr<rt::report::TextMetrics> metrics() override { return qt_->metrics(); }
  std::unique_ptr<rt::report::PageSink> pdf(const std::filesystem::path& file, const rt::report::DocumentInfo& info,
                                            std::string& why) override {
    return qt_->pdf(file, info, why);
  }
  std::unique_ptr<rt::report::PageSink> printer(const rt::report::PrinterRequest& request, std::string&) override {
    printers.push_back(request.printer);
    return std::make_unique<Printed>(pages);
  }
  std::filesystem::path choose_pdf_file(const std::string&) override { return {}; }
  std::string default_printer() override { return "Standaard"; }
  bool has_printer() override { return true; }

  std::vector<std::string> printers;
  std::vector<rt::report::Page> pages;

private:
  struct Printed final : rt::report::PageSink {
    explicit Printed(std::vector<rt::report::Page>& to) : to_(to) {}
    void add(rt::report::Page page) override { to_.push_back(std::move(page)); }
    bool finish() override { return true; }
    void abort() override {}
    std::vector<rt::report::Page>& to_;
  };
  std::shared_ptr<rt::report::Devices> qt_;
};

// The packing slip of the processing as the document library makes it: printed on the slip's
// printer, and mailed as a PDF from the customer's document folder to the SMTP stand-in. With
// the mail server gone the slip is told not to have gone out; the processing stands.
TEST_P(ProcessingWindow, ThePackingSlipIsPrintedAndMailedAfterTheProcessingOrToldWhereItCannotGo) {
  if (IsSkipped()) return;
  const std::filesystem::path documents = folder_ / "Documenten";
  std::filesystem::create_directories(documents);
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DocFolder", documents.string()), 0);
  SMTP::SERVER = "127.0.0.1";
  SMTP::SECURE = "G";
  SMTP::USER = "";
  SMTP::SENDERNAME = "Jansen Handel";
  SMTP::SENDERADDRESS = "info@jansen.nl";
  GLO::SENDBYOUTLOOK = 0;
  ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
    if (name != "ReportPakbon") return {};
    return [](const std::vector<std::string>& a) {
      ReportPakbon(static_cast<std::uint8_t>(std::stoi(a.at(0))), static_cast<std::uint8_t>(std::stoi(a.at(1))),
                   static_cast<std::uint8_t>(std::stoi(a.at(2))), a.at(3));
      return rt::ui::Result();
    };
  });
  order({.lines = {Line{.article = service, .ordered = "3", .deliver = "3", .price = "45"}}});
  ASSERT_NE(run({.slip = 500}).invoice, 0);
  ProcessingChoices c;
  c.print_slip = 1;
  c.slip_printer = "Pakbonprinter";
  c.mail_slip = 1;
  c.slip_address = "inkoop@klant.nl";
  c.print_labels = 0;
  {
    const ovcodes::testing::PdfFrontEnd front_end(folder_ / "ongebruikt.pdf");
    auto devices = std::make_shared<SlipDevices>(rt::qt::make_report_devices());
    const std::shared_ptr<rt::report::Devices> before = rt::report::set_devices(devices);
    {
      ovtest::SmtpTestServer server(ovtest::SmtpTestServer::Mode::Plain, {});
      SMTP::PORT = static_cast<std::int16_t>(server.port());
      produce_documents(c, 0);
      EXPECT_EQ(shown(), std::vector<std::string>{});
      const std::vector<ovtest::ReceivedMail> mails = server.mails();
      ASSERT_EQ(mails.size(), 1u);
      EXPECT_EQ(mails[0].header("Subject"), "Pakbon 500");
      EXPECT_NE(mails[0].to.find("inkoop@klant.nl"), std::string::npos) << mails[0].to;
    }
    EXPECT_EQ(devices->printers, std::vector<std::string>{"Pakbonprinter"});
    ASSERT_FALSE(devices->pages.empty());
    for (const char* t : {"Pakbon", "500", service})
      EXPECT_TRUE(rt::report::fixture::has_text(devices->pages[0], t)) << t;

    // The mail server is gone: the slip is told, the order stays processed with its slip.
    int closed = 0;
    {
      const ovtest::SilentServer gone;
      closed = gone.port();
    }
    SMTP::PORT = static_cast<std::int16_t>(closed);
    c.print_slip = 0;
    produce_documents(c, 0);
    rt::report::set_devices(before);
  }
  std::vector<std::filesystem::path> pdfs;
  for (const auto& e : std::filesystem::recursive_directory_iterator(documents))
    if (e.path().extension() == ".pdf") pdfs.push_back(e.path());
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(pdfs[0].filename(), "Pakbon500.pdf");
  const std::string text = ovcodes::testing::pdf_text(pdfs[0]);
  for (const char* t : {"Pakbon", "500", service}) EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_NE(shown()[0].find("Er is geen verbinding met de mailserver 127.0.0.1"), std::string::npos) << shown()[0];
  EXPECT_EQ(stored_status(1), 9);
  EXPECT_EQ(lines_of(1).size(), 1u);

  ovbase::set_procedure_finder(nullptr);
  SMTP::SERVER = "";
  SMTP::PORT = 0;
  SMTP::SENDERNAME = "";
  SMTP::SENDERADDRESS = "";
}

// The printer chosen in the window's print dialog is the one the documents go to, on a
// workstation without a printer too, where the dialog offers only its printing into a PDF file:
// the slip and then the invoice are written there, the invoice beside the slip since a job never
// writes over a file, and nothing is told.
TEST_P(ProcessingWindow, ThePrinterChosenInThePrintDialogIsTheOneTheDocumentsGoTo) {
  if (IsSkipped()) return;
  order({.lines = {Line{.article = service, .ordered = "3", .deliver = "3", .price = "45"}}});
  ready_to_post(0);
  GLO::BOEKINGSDATUM = day(2026, 3, 10);
  ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
    if (name == "ReportPakbon")
      return [](const std::vector<std::string>& a) {
        ReportPakbon(static_cast<std::uint8_t>(std::stoi(a.at(0))), static_cast<std::uint8_t>(std::stoi(a.at(1))),
                     static_cast<std::uint8_t>(std::stoi(a.at(2))), a.at(3));
        return rt::ui::Result();
      };
    if (name == "ReportVerkoopFactuur")
      return [](const std::vector<std::string>& a) {
        return rt::ui::Result::of_byte(static_cast<std::uint8_t>(
            ReportVerkoopFactuur(static_cast<std::uint8_t>(std::stoi(a.at(0))),
                                 static_cast<std::uint8_t>(std::stoi(a.at(1))),
                                 static_cast<std::uint8_t>(std::stoi(a.at(2))), a.at(3))));
      };
    return {};
  });
  const std::filesystem::path chosen = folder_ / "Afdrukken" / "dag.pdf";
  std::filesystem::create_directories(chosen.parent_path());
  {
    // The front end's PDF writer, and no printer.
    const ovcodes::testing::PdfFrontEnd front_end(folder_ / "ongebruikt.pdf");
    rt::ui::testing::Driver driver;
    auto run = driver.start("PresetVerkoopOrder", [] {
      // The thread's own managers, as the program's threads get them.
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      PresetVerkoopOrder(1);
      const rt::ui::Response answer = ovlogic::last_response();
      ovbase::kill_thread_managers();
      return answer;
    });
    rt::ui::testing::Screen w = run.screen();
    ASSERT_EQ(w.caption(), "Order verwerken");
    for (const char* button : {"?BUTTON:PAKBONPRINTER", "?BUTTON:FACTUURPRINTER"}) {
      w.press(button);
      rt::ui::testing::Screen dialog = run.screen();
      ASSERT_EQ(dialog.dialog().kind, rt::ui::DialogKind::Printer) << button;
      dialog.answer({.chosen = true, .printer = chosen.string()});
    }
    EXPECT_EQ(w.value("?LOC:PAKBONPRINTER"), chosen.string());
    EXPECT_EQ(w.value("?LOC:FACTUURPRINTER"), chosen.string());
    w.check("?LOC:PAKBONAFDRUKKEN", true);
    w.check("?LOC:VERZENDAFDRUKKEN", false);
    w.check("?LOC:FACTUURAFDRUKKEN", true);
    w.type("?LOC:FACTUUR", "900");
    w.press("?OK");
    // A document that did not go out would be told in a box that holds the run up.
    EXPECT_EQ(run.result(), rt::ui::Response::Completed);
  }
  EXPECT_EQ(stored_status(1), 9);
  const std::string slip = ovcodes::testing::pdf_text(chosen);
  for (const char* t : {"Pakbon", service}) EXPECT_NE(slip.find(t), std::string::npos) << t << "\n" << slip;
  const std::filesystem::path beside = chosen.parent_path() / "dag-1.pdf";
  ASSERT_TRUE(std::filesystem::exists(beside));
  const std::string invoice = ovcodes::testing::pdf_text(beside);
  for (const char* t : {"Factuur", "900", "135,00"}) EXPECT_NE(invoice.find(t), std::string::npos) << t << "\n" << invoice;
  GLO::BOEKINGSDATUM = 0;
  ovbase::set_procedure_finder(nullptr);
}

TEST_P(ProcessingWindow, APrinterThatFailsIsToldAndTheProcessingAndTheNextDocumentsStand) {
  if (IsSkipped()) return;
  const std::int32_t invoice = processed_with_note();
  ASSERT_NE(invoice, 0);
  ready_to_post(invoice);
  record_documents("ReportPakbon");
  ProcessingChoices c = invoiced_with_note();
  c.print_slip = 1;
  c.print_labels = 1;
  produce_documents(c, invoice);
  EXPECT_EQ(documents_.size(), 3u);  // slip, labels, invoice
  EXPECT_EQ(shown(), std::vector<std::string>{"Fout: De pakbon kon niet worden gemaakt: printer offline"});
  EXPECT_EQ(stored_status(1), 9);
  EXPECT_EQ(stored_note("VKF", invoice), "Achterom leveren");
}

TEST_P(ProcessingWindow, TheNoteIsCopiedToTheInvoiceOrTheFailureTold) {
  if (IsSkipped()) return;
  // No note: nothing to copy, nothing to tell.
  EXPECT_TRUE(copy_order_note(1, 7));
  EXPECT_EQ(stored_note("VKF", 7), "(geen)");
  note("VKO", 1, "Bellen voor levering");
  EXPECT_TRUE(copy_order_note(1, 7));
  EXPECT_EQ(stored_note("VKF", 7), "Bellen voor levering");
  EXPECT_EQ(stored_note("VKO", 1), "Bellen voor levering");
  // The invoice has a note of its own already: the copy cannot be stored.
  EXPECT_FALSE(copy_order_note(1, 7));
  order({});
  record_documents();
  VKO.NUMMER = 1;
  ProcessingChoices c;
  c.print_slip = 0;
  c.print_labels = 0;
  c.copy_note = 1;
  produce_documents(c, 7);
  EXPECT_EQ(shown(), std::vector<std::string>{"Fout: Notitie kon niet worden gekopieerd"});
}

// A posting that fails is told in its box and sends no invoice; the invoice stays open under
// no number, and the note still goes to it. An invoice document that does not go out is told.
TEST_P(ProcessingWindow, APostingThatFailsSendsNoInvoiceAndADocumentThatFailsIsTold) {
  if (IsSkipped()) return;
  const std::int32_t invoice = processed_with_note();
  ASSERT_NE(invoice, 0);
  record_documents("ReportVerkoopFactuur");
  produce_documents(invoiced_with_note(), invoice);  // no sales journal: the posting fails
  EXPECT_EQ(documents_, std::vector<std::string>{});
  const std::vector<std::string> told = shown();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].starts_with("Fout tijdens verwerking")) << told[0];
  EXPECT_EQ(stored_invoice(invoice).second, 0);
  EXPECT_EQ(stored_note("VKF", invoice), "Achterom leveren");

  ready_to_post(invoice);
  ProcessingChoices c = invoiced_with_note();
  c.copy_note = 0;
  produce_documents(c, invoice);
  EXPECT_EQ(documents_.size(), 1u);
  EXPECT_EQ(shown().back(),
            "Fout: Factuur 900 is verwerkt maar niet verzonden: De factuur kon niet worden gemaakt: printer offline");
  EXPECT_EQ(stored_invoice(invoice), (std::pair<std::int64_t, std::int64_t>{900, 9}));
}

// An invoice another session holds is not finalised nor printed: told, and the note still
// goes to it.
TEST_P(ProcessingWindow, AnInvoiceHeldElsewhereIsToldAndStaysProvisional) {
  if (IsSkipped()) return;
  const std::int32_t invoice = processed_with_note();
  ASSERT_NE(invoice, 0);
  record_documents();
  std::promise<void> reserved, finished;
  std::thread other([&] {
    ASSERT_TRUE(ovlogic::reserve_quietly("VKF", invoice));
    reserved.set_value();
    finished.get_future().wait();
    Ovlogic::UPDATEIPHOLD("VKF", invoice, 3);
  });
  reserved.get_future().wait();
  produce_documents(invoiced_with_note(), invoice);
  finished.set_value();
  other.join();
  EXPECT_EQ(documents_, std::vector<std::string>{});
  EXPECT_EQ(shown(), std::vector<std::string>{"Fout: Factuur is in gebruik door andere gebruiker of proces."});
  EXPECT_EQ(stored_note("VKF", invoice), "Achterom leveren");
}

INSTANTIATE_TEST_SUITE_P(Drivers, ProcessingWindow, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::orders::testing
