// The sales invoice on the document frame: its cases as a table (numbered, credit note under an
// English layout, proforma, headings per packing slip, payment-discount and reverse-charge
// texts, direct debit), its outputs and what it answers, the mail with the UBL file per the
// customer's digital copy, and the frame's file names and layout overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/trade_world.h"
#include "ovprint/document_frame.h"
#include "ovprint/electronic_documents.h"
#include "ovprint/ovprint.h"
#include "ovprint/sales_documents.h"
#include "ovprint/tests/kept_printer.h"
#include "ovprint/tests/order_world.h"
#include "runtime/core/date.h"
#include "runtime/report/print_job.h"
#include "runtime/ui/desktop.h"
#include "runtime/ui/process_manager.h"
#include "tests/smtp_server.h"
#include "tests/temp_folder.h"

namespace ovprint::testing {
namespace {

namespace fs = std::filesystem;
using ovcodes::testing::pdf_text;
using ovlogic::testing::customer;
using ovlogic::testing::dec;

constexpr std::int32_t invoice_id = 70;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The administration's own details as a test found them, put back when it ends.
struct KeptOwnDetails {
  std::string name = GLO::AANGEVERNAAM.get(), street = GLO::AANGEVERADRES.get(), suffix = GLO::AANGEVERTOEVOEGING.get(),
              postcode = GLO::AANGEVERPOSTCODE.get(), place = GLO::AANGEVERPLAATS.get(), country = GLO::AANGEVERLAND.get(),
              vat = GLO::AANGEVERBTWNUMMER.get(), iban = GLO::AANGEVERIBAN.get();
  std::int32_t number = GLO::AANGEVERHUISNUMMER.load(), kvk = GLO::AANGEVERKVK.load();
  ~KeptOwnDetails() {
    GLO::AANGEVERNAAM = name;
    GLO::AANGEVERADRES = street;
    GLO::AANGEVERTOEVOEGING = suffix;
    GLO::AANGEVERPOSTCODE = postcode;
    GLO::AANGEVERPLAATS = place;
    GLO::AANGEVERLAND = country;
    GLO::AANGEVERBTWNUMMER = vat;
    GLO::AANGEVERIBAN = iban;
    GLO::AANGEVERHUISNUMMER = number;
    GLO::AANGEVERKVK = kvk;
  }
};

class Invoice : public OrderDocumentTest {
protected:
  void SetUp() override {
    OrderDocumentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::create_directories(documents_);
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DocFolder", documents_.string()), 0);
    for (const auto& [code, percentage] : {std::pair{1, "21"}, std::pair{2, "9"}}) {
      BTW.clear();
      BTW.CODE = code;
      BTW.SOORT = "V";
      BTW.PERCENTAGE = dec(percentage);
      BTW.VERLEGDOMSCHRIJVING = "Van dit bedrag [G-bedrag] op de G-rekening en [bedrag] op de gewone rekening.";
      seed(*Access::BTWCODE);
    }
    // Two lines of packing slip 900, one without a slip, one hidden.
    invoice_line(900, "1", "BOUT", "Bouten M8", "10", "2.50", 1);
    invoice_line(900, "2", "MOER", "Moeren M8", "4", "1.25", 2);
    invoice_line(0, "3", "VRACHT", "Vracht", "1", "0", 1);
    invoice_line(0, "4", "GEHEIM", "Verborgen regel", "1", "7.00", 1, 1);
    VKP.clear();
    VKP.NUMMER = 900;
    VKP.RELATIE = customer;
    VKP.DATUM = rt::make_date(2026, 12, 15);
    VKP.REFERENTIE = "Levering week 51";
    seed(*Access::VERKOOPPAKBON);
    vat_row(1, "21", "25.00", "5.25", 0);
    vat_row(2, "9", "5.00", "0.45", 0);
    // Condition 2 by direct debit, 3 with a payment discount; relation 101 with its IBAN, 102 to
    // 104 taking their invoice digitally as 0, 1 and 2.
    BTC.clear();
    BTC.CODE = 2;
    BTC.BETAALWIJZE = "I";
    seed(*Access::BETALINGSCONDITIE);
    BTC.clear();
    BTC.CODE = 3;
    BTC.KORTINGOMSCHRIJVING = "[procent]% binnen [dagen] dagen ([datum]): [bedrag]; [procent] [bedrag] [bedrag]";
    seed(*Access::BETALINGSCONDITIE);
    for (const std::int32_t number : {101, 102, 103, 104}) {
      REL.clear();
      REL.NUMMER = number;
      REL.NAAM = "Klant " + std::to_string(number);
      REL.IBAN = number == 101 ? "NL91ABNA0417164300" : "";
      REL.KOPIEFACTUURDIGITAAL = static_cast<std::uint8_t>(number == 101 ? 0 : number - 102);
      seed(*Access::RELATIE);
    }
    invoice_header(7, "35.70");
    GLO::BIJLAGEQUEUE.clear();
    GLO::SENDBYOUTLOOK = 0;
  }
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    GLO::BIJLAGEQUEUE.clear();
    OrderDocumentTest::TearDown();
  }

  static void invoice_line(std::int32_t slip, const char* number, const char* article, const char* text,
                           const char* quantity, const char* price, std::uint8_t vat, std::uint8_t hidden = 0,
                           std::int32_t order = order_number) {
    REG.clear();
    REG.VERKOOPORDER = order;
    REG.VERKOOPORDERREGEL = dec(number);
    REG.VERKOOPPAKBON = slip;
    REG.VERKOOPPAKBONREGEL = dec(number);
    REG.VERKOOPFACTUUR = invoice_id;
    REG.ARTIKEL = article;
    REG.OMSCHRIJVING = text;
    REG.EENHEID = "st";
    REG.BESTELD = dec(quantity);
    REG.GELEVERD = dec(quantity);
    REG.PRIJS = dec(price);
    REG.EENHEIDPRIJS = dec("1");
    REG.BEDRAG = dec(quantity) * dec(price);
    REG.BTWCODE = vat;
    REG.VERBERGEN = hidden;
    seed(*Access::REGEL);
  }
  static void vat_row(std::uint8_t code, const char* percentage, const char* base, const char* vat, std::uint8_t g_share) {
    VKB.clear();
    VKB.FACTUUR = invoice_id;
    VKB.BTWCODE = code;
    VKB.PERCENTAGE = dec(percentage);
    VKB.BEDRAG = dec(base);
    VKB.BEDRAGBTW = dec(vat);
    VKB.VERLEGD = g_share;
    seed(*Access::VERKOOPFACTUURBTW);
  }
  // The posted invoice in the thread's buffer, as the invoice windows leave it.
  static void invoice_header(std::int32_t number, const char* total) {
    VKF.clear();
    VKF.ID = invoice_id;
    VKF.NUMMER = number;
    VKF.RELATIE = customer;
    VKF.VALUTA = "EUR";
    VKF.MUNT = "E";
    VKF.KOERS = dec("1");
    VKF.BETALINGSCONDITIE = 1;
    VKF.DATUM = rt::make_date(2026, 12, 16);
    VKF.VERVALDATUM = rt::make_date(2027, 1, 15);
    VKF.REFERENTIE = "Uw order 4711";
    VKF.SUBTOTAAL = dec("30.00");
    VKF.TOTAALEXCLUSIEF = dec("30.00");
    VKF.TOTAALINCLUSIEF = dec(total);
  }
  static void change(rt::FileManager& file, const rt::Key& key, const std::function<void()>& set) {
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    ASSERT_EQ(file.try_fetch(key), rt::data::Status::Ok);
    set();
    ASSERT_EQ(file.try_update(), rt::data::Status::Ok);
    file.close();
  }
  // Layout 3 of kind "F", with its rows: (control, band, text, hidden).
  static void layout(const char* document, std::vector<std::tuple<int, int, const char*, int>> rows) {
    LAY.clear();
    LAY.NUMMER = 3;
    LAY.SOORT = "F";
    LAY.DOCUMENT = document;
    seed(*Access::LAYOUT);
    for (const auto& [control, band, text, hidden] : rows) {
      LYC.clear();
      LYC.LAYOUT = 3;
      LYC.CONTROL = static_cast<std::uint16_t>(control);
      LYC.BAND = static_cast<std::uint8_t>(band);
      LYC.TEKST = text;
      LYC.XPOS = 0;
      LYC.YPOS = 0;
      LYC.BREEDTE = 152;
      LYC.HOOGTE = 0;
      LYC.HIDE = static_cast<std::uint8_t>(hidden);
      LYC.TYPE = 2;
      if (std::string_view(text).starts_with("MOD:")) {
        LYC.DATABASEVELD = text;
        LYC.TEKST = "";
      }
      seed(*Access::LAYOUTCONTROL);
    }
  }

  ovtest::TempFolder temp_{"ovrim-invoice"};
  fs::path documents_ = temp_.path() / "Documenten";
};

// Each case: the change to the invoice, its layout, what the saved PDF shows and leaves out, and
// the mail subject it sets.
struct InvoiceCase {
  const char* name;
  std::function<void(Invoice&)> set;
  std::uint8_t layout;
  const char* file;
  std::vector<const char*> shows, leaves_out;
  const char* subject;
};

TEST_P(Invoice, EveryCaseOfTheInvoicePrintsItsTextsAndAmounts) {
  const std::string today = rt::format_date("@d6-", rt::today());
  const std::vector<InvoiceCase> cases = {
      {"numbered", {}, 0, "Factuur7.pdf",
       {"Factuur", "Bouten M8", "Moeren M8", "25,00", "21% BTW", "5,25", "9% BTW", "0,45", "35,70", "16-12-2026",
        "15-01-2027", "Gelieve bij betaling te vermelden: 100/7", "Totaal exclusief BTW"},
       {"Verborgen regel", "Kopie", "Pakbon:", "Betaal mij", "Subtotaal"}, "Factuur 7"},
      {"credit note under an English layout",
       [](Invoice&) {
         layout("Invoice", {{2, 1, "Invoice", 0}});
         VKF.TOTAALINCLUSIEF = dec("-35.70");
       },
       3, "Invoice7.pdf", {"Credit invoice", "Bouten M8"}, {"Gelieve bij betaling"}, "Credit invoice 7"},
      {"proforma, VAT from the calculator",
       [](Invoice&) {
         VKF.NUMMER = 0;
         VKF.TOTAALINCLUSIEF = dec("0");
       },
       0, "Proforma.pdf", {"Proforma", today.c_str(), "21% BTW", "5,25", "9% BTW", "0,45", "35,70", "100/proforma."},
       {"Factuur:", "Vervaldatum:", "15-01-2027"}, "Proforma"},
      {"headings per packing slip, blank for the line without one",
       [](Invoice&) { ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "PakbonInfoFactuur", "1"), 0); }, 0, "Factuur7.pdf",
       {"Pakbon:", "15-12-2026", "Levering week 51"}, {}, "Factuur 7"},
      {"payment-discount text, its placeholders twice and a third left",
       [](Invoice&) {
         VKF.BETALINGSKORTING = dec("2");
         VKF.BETALINGSKORTINGTERMIJN = 8;
         VKF.BETALINGSCONDITIE = 3;
       },
       0, "Factuur7.pdf", {"2% binnen 8 dagen (24-12-2026): E 35,10; 2 E 35,10 [bedrag]"}, {}, "Factuur 7"},
      {"reverse charge with the G-account text",
       [](Invoice&) {
         VKB.FACTUUR = invoice_id;
         VKB.BTWCODE = 1;
         change(*Access::VERKOOPFACTUURBTW, VKB.FactuurKey, [] { VKB.VERLEGD = 30; });
       },
       0, "Factuur7.pdf",
       {"BTW verlegd", "Van dit bedrag E 7,50 op de G-rekening en E 17,50 op de gewone rekening.", "9% BTW"},
       {"21% BTW"}, "Factuur 7"},
      {"direct debit",
       [](Invoice&) {
         VKF.BETALINGSCONDITIE = 2;
         VKF.RELATIE = 101;
       },
       0, "Factuur7.pdf", {"Dit bedrag wordt rond 15-01-2027 afgeschreven van uw rekening NL91ABNA0417164300."},
       {"Gelieve"}, "Factuur 7"},
  };
  const ovcodes::testing::PdfFrontEnd front_end(temp_.path() / "ongebruikt.pdf");
  for (const InvoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    invoice_header(7, "35.70");
    if (c.set) c.set(*this);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(ReportVerkoopFactuur(c.layout, 0, 1, "aanmaning"), DocumentOutcome::Saved);
    EXPECT_TRUE(shown().empty()) << shown()[0];
    const std::string text = pdf_text(documents_ / c.file);
    for (const char* t : c.shows) EXPECT_TRUE(has(text, t)) << t << "\n" << text;
    for (const char* t : c.leaves_out) EXPECT_FALSE(has(text, t)) << t << "\n" << text;
    EXPECT_EQ(SMTP::SUBJECT.get(), c.subject);
    // The proforma's working values are put back.
    if (VKF.NUMMER.value() == 0) {
      EXPECT_EQ(static_cast<rt::DateNum>(VKF.DATUM), 0);
    }
    fs::remove_all(documents_);
    fs::create_directories(documents_);
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "PakbonInfoFactuur", "0"), 0);
  }
}

// A Dutch invoice names its seller and the taxable amount of each VAT rate: the administration's
// own details on every page, on paper unless its paper is a letterhead ("Briefpapier"), on the
// PDF always; a detail the administration lacks is left out of its line.
TEST_P(Invoice, TheSellersDetailsAndEachRatesTaxableAmountArePrinted) {
  const KeptOwnDetails kept;
  GLO::AANGEVERNAAM = "Handelsonderneming De Vries";
  GLO::AANGEVERADRES = "Dorpsstraat";
  GLO::AANGEVERHUISNUMMER = 12;
  GLO::AANGEVERTOEVOEGING = "a";
  GLO::AANGEVERPOSTCODE = "1234 AB";
  GLO::AANGEVERPLAATS = "Ons Dorp";
  GLO::AANGEVERKVK = 1234567;
  GLO::AANGEVERBTWNUMMER = "NL001234567B01";
  GLO::AANGEVERIBAN = "NL02ABNA0123456789";
  const std::string identity = "Handelsonderneming De Vries - Dorpsstraat 12 a - 1234 AB Ons Dorp";
  const std::string registration = "KvK 01234567 - Btw-nr. NL001234567B01 - IBAN NL02ABNA0123456789";
  const ovcodes::testing::PdfFrontEnd front_end(temp_.path() / "ongebruikt.pdf");
  // The texts of the first page on paper.
  const auto paper = [] {
    auto devices = std::make_shared<KeptPrinter>();
    const auto previous = rt::report::set_devices(devices);
    EXPECT_EQ(ReportVerkoopFactuur(0, 0, 1, ""), DocumentOutcome::Printed);
    rt::report::set_devices(previous);
    std::lock_guard lock(devices->mutex);
    return devices->pages.empty() ? std::vector<std::string>{}
                                  : rt::report::fixture::reading_order(devices->pages.front());
  };
  const auto shows = [](const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
  };
  for (const char* letterhead : {"0", "1"}) {
    SCOPED_TRACE(letterhead);
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Briefpapier", letterhead), 0);
    const std::vector<std::string> printed = paper();
    EXPECT_EQ(shows(printed, identity), letterhead[0] == '0');
    EXPECT_EQ(shows(printed, registration), letterhead[0] == '0');
    // The base of each rate beside its VAT, as the invoice's VAT rows hold them.
    for (const char* base : {"over 25,00", "over 5,00"}) EXPECT_TRUE(shows(printed, base)) << base;
    EXPECT_EQ(ReportVerkoopFactuur(0, 0, 1, "aanmaning"), DocumentOutcome::Saved);
    const std::string pdf = pdf_text(documents_ / "Factuur7.pdf");
    for (const std::string& t : {identity, registration, std::string("over 25,00")}) EXPECT_TRUE(has(pdf, t)) << t << "\n" << pdf;
  }
  // An administration without a KvK number or IBAN: the line names what there is.
  GLO::AANGEVERKVK = 0;
  GLO::AANGEVERIBAN = "";
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "Briefpapier", "0"), 0);
  EXPECT_TRUE(shows(paper(), "Btw-nr. NL001234567B01"));
  // A proforma's bases come from the calculator.
  VKF.NUMMER = 0;
  VKF.TOTAALINCLUSIEF = dec("0");
  const std::vector<std::string> proforma = paper();
  for (const char* base : {"over 25,00", "over 5,00"}) EXPECT_TRUE(shows(proforma, base)) << base;
  EXPECT_TRUE(shown().empty()) << shown()[0];
}

// What the invoice answers for each output, and "I" by the electronic message where there is one.
TEST_P(Invoice, EachOutputAnswersWhatBecameOfTheInvoice) {
  auto devices = std::make_shared<KeptPrinter>();
  const auto previous = rt::report::set_devices(devices);
  EXPECT_EQ(ReportVerkoopFactuur(0, 1, 1, ""), DocumentOutcome::Printed);
  EXPECT_EQ(GLOBALRESPONSE, 1);
  ASSERT_FALSE(devices->pages.empty());
  devices->cancel = true;
  EXPECT_EQ(ReportVerkoopFactuur(0, 0, 1, ""), DocumentOutcome::Cancelled);
  EXPECT_EQ(GLOBALRESPONSE, 2);
  rt::report::set_devices(previous);

  // No EDI portal set: told, and not taken for sent.
  EXPECT_EQ(ReportVerkoopFactuur(0, 0, 1, "I"), DocumentOutcome::Failed);
  ASSERT_EQ(shown().size(), 1u);
  std::vector<std::vector<std::string>> edi;
  ovbase::set_procedure_finder([&edi](std::string_view name) -> ovbase::NamedProcedure {
    if (name != "PROCESSEDIVERKOOPFACTUUR") return nullptr;
    return [&edi](const std::vector<std::string>& a) {
      edi.push_back(a);
      GLOBALRESPONSE = 1;
    };
  });
  EXPECT_EQ(ReportVerkoopFactuur(0, 0, 1, "I"), DocumentOutcome::Sent);
  EXPECT_EQ(edi, (std::vector<std::vector<std::string>>{{"70"}}));
  // A proforma has no number to send under: refused in Dutch, the message never written.
  VKF.NUMMER = 0;
  EXPECT_EQ(ReportVerkoopFactuur(0, 0, 1, "I"), DocumentOutcome::Failed);
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_TRUE(has(shown()[1], "proforma factuur kan niet elektronisch")) << shown()[1];
  EXPECT_EQ(edi.size(), 1u);
  EXPECT_TRUE(fs::is_empty(documents_));
}

// "Annuleren" in the progress window "Factuur afdrukken" stops the run between two lines: the
// print job is given up and the invoice answers that it was cancelled.
TEST_P(Invoice, AnnulerenInTheProgressWindowStopsTheRun) {
  // Enough lines, each measured slowly, that the run outlasts the window's first look at its
  // button however fast the machine; on orders and slips of their own (line numbers end at 999).
  for (int n = 0; n < 5000; ++n)
    invoice_line(901 + n / 900, std::to_string(n % 900 + 5).c_str(), "BOUT", "Bouten M8", "1", "2.50", 1, 0,
                 order_number + 1 + n / 900);
  auto devices = std::make_shared<KeptPrinter>();
  devices->per_measure = std::chrono::microseconds(200);
  const auto previous = rt::report::set_devices(devices);
  std::atomic<bool> done{false}, pressed{false};
  std::thread user([&] {
    while (!done && !pressed) {
      for (const rt::ui::WindowRef& w : rt::ui::open_windows()) {
        const auto s = w.snapshot();
        const rt::ui::Control* cancel = s && s->caption == "Factuur afdrukken" ? s->find(rt::ui::progress_cancel_name) : nullptr;
        if (cancel && cancel->tooltip == "Afdrukken annuleren") {
          w.post(rt::ui::Event{.kind = rt::ui::EventKind::Accepted, .control = cancel->id});
          pressed = true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  const DocumentOutcome outcome = ReportVerkoopFactuur(0, 0, 1, "");
  done = true;
  user.join();
  rt::report::set_devices(previous);
  ASSERT_TRUE(pressed) << "the progress window was not seen";
  EXPECT_EQ(outcome, DocumentOutcome::Cancelled);
  EXPECT_TRUE(devices->aborted);
}

// The mail per the customer's digital copy: 0 the PDF, 1 the UBL file and the PDF, 2 the UBL
// file alone; the caller's marked attachments after the document; the queue emptied after.
TEST_P(Invoice, TheMailCarriesTheUblFilePerTheDigitalCopyAndThePaymentLinkIsALink) {
  ovtest::SmtpTestServer server(ovtest::SmtpTestServer::Mode::Plain, {});
  SMTP::SERVER = "127.0.0.1";
  SMTP::PORT = static_cast<std::int16_t>(server.port());
  SMTP::SECURE = "G";
  SMTP::USER = "";
  SMTP::SENDERADDRESS = "info@jansen.nl";
  ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
    if (name != "PROCESSVERKOOPFACTUURUBL") return nullptr;
    return [](const std::vector<std::string>& a) {
      std::string xml = a.at(1);
      xml.replace(xml.size() - 4, 4, ".xml");
      std::ofstream(xml) << "<Invoice/>";
      BST::EXPORT = xml;
      GLOBALRESPONSE = 1;
    };
  });
  const ovcodes::testing::PdfFrontEnd front_end(temp_.path() / "ongebruikt.pdf");
  std::vector<std::vector<std::string>> attached;
  for (const std::int32_t relation : {102, 103, 104}) {
    invoice_header(7, "35.70");
    VKF.RELATIE = relation;
    std::ofstream(temp_.path() / "folder.pdf") << "folder";
    GLO::BIJLAGEQUEUE = {{.TAG = 1, .TAGICON = 0, .BESTAND = (temp_.path() / "folder.pdf").string()},
                         {.TAG = 0, .TAGICON = 0, .BESTAND = (temp_.path() / "niet.pdf").string()}};
    EXPECT_EQ(ReportVerkoopFactuur(0, 0, 1, "piet@example.nl", "https://betaal.example/f7"), DocumentOutcome::Mailed);
    EXPECT_TRUE(GLO::BIJLAGEQUEUE.empty());
  }
  EXPECT_TRUE(shown().empty()) << shown()[0];
  const std::vector<ovtest::ReceivedMail> mails = server.mails();
  ASSERT_EQ(mails.size(), 3u);
  for (const auto& m : mails) {
    EXPECT_EQ(m.header("Subject"), "Factuur 7");
    std::vector<std::string> names;
    for (auto at = m.content.find("filename=\""); at != std::string::npos; at = m.content.find("filename=\"", at + 1))
      names.push_back(m.content.substr(at + 10, m.content.find('"', at + 10) - at - 10));
    attached.push_back(names);
  }
  EXPECT_EQ(attached, (std::vector<std::vector<std::string>>{{"Factuur7.pdf", "folder.pdf"},
                                                             {"Factuur7.xml", "folder.pdf", "Factuur7.pdf"},
                                                             {"Factuur7.xml", "folder.pdf"}}));
  // The payment link: its text on the page and a link annotation over it, nothing left of the temporary file.
  EXPECT_TRUE(has(pdf_text(documents_ / "Factuur7.pdf"), "Betaal mij met een Tikkie"));
  const std::string bytes = bytes_of(documents_ / "Factuur7.pdf");
  EXPECT_TRUE(has(bytes, "/Subtype /Link")) << "no link annotation";
  EXPECT_TRUE(has(bytes, "/URI (https://betaal.example/f7)"));
  EXPECT_FALSE(fs::exists(documents_ / "Factuur7.pdf.tmp"));
  // Its first page as a picture, kept beside the test program with the other screenshots.
  EXPECT_EQ(ovcodes::testing::output_of("pdftoppm -r 96 -png -singlefile -f 1 -l 1 '" + (documents_ / "Factuur7.pdf").string() +
                                        "' ovprint_factuur 2>&1"),
            "");
  EXPECT_TRUE(fs::exists("ovprint_factuur.png"));
}

// A mailed invoice that lacks settings names all of them in one message, each with where it is
// set: the mail server and sender, and for a customer who takes the UBL file what the file needs
// of him and of the administration. Complete, it goes to the mail server.
TEST_P(Invoice, AMailedInvoiceNamesAllItLacksInOneMessageAndThenGoes) {
  const KeptOwnDetails kept;
  GLO::AANGEVERNAAM = "Handelsonderneming De Vries";
  GLO::AANGEVERADRES = "Dorpsstraat";
  GLO::AANGEVERPOSTCODE = "1234 AB";
  GLO::AANGEVERPLAATS = "Ons Dorp";
  GLO::AANGEVERLAND = "NL";
  GLO::AANGEVERKVK = 1234567;
  GLO::AANGEVERBTWNUMMER = "NL001234567B01";
  GLO::AANGEVERIBAN = "NL02ABNA0123456789";
  // Two Dutch customers: 105 takes the UBL file with his invoice, 106 the PDF alone.
  for (const std::int32_t relation : {105, 106}) {
    REL.clear();
    REL.NUMMER = relation;
    REL.NAAM = "Klant " + std::to_string(relation);
    REL.LAND = "NL";
    REL.KOPIEFACTUURDIGITAAL = relation == 105 ? 1 : 0;
    seed(*Access::RELATIE);
  }
  SMTP::SERVER = "";
  SMTP::PORT = 25;
  SMTP::SENDERADDRESS = "";
  const std::string server = "de SMTP-server (Applicatie voorkeurinstellingen, tabblad Mail-server, of Administratie "
                             "voorkeuren, tabblad Extra)";
  const std::string sender = "het afzenderadres (Administratie voorkeuren, tabblad Extra)";
  const std::string kvk = "het KvK-nummer van de klant (debiteur 105, tabblad Algemeen)";
  const std::string lead = "Factuur verzenden: De factuur kan niet worden verzonden. Vul eerst aan:";
  struct Case {
    std::int32_t relation;
    bool by_mail_client;
    std::string told;  // empty: nothing missing
  };
  for (const Case& c : {Case{105, false, lead + "|- " + server + "|- " + sender + "|- " + kvk},
                        Case{105, true, lead + "|- " + kvk},
                        Case{106, false, lead + "|- " + server + "|- " + sender},
                        Case{106, true, ""}}) {
    SCOPED_TRACE(std::to_string(c.relation) + (c.by_mail_client ? " by the mail program" : " by SMTP"));
    invoice_header(7, "35.70");
    VKF.RELATIE = c.relation;
    REL.clear();
    REL.NUMMER = 999;
    const std::size_t before = shown().size();
    EXPECT_EQ(check_invoice_send(c.by_mail_client), c.told.empty());
    ASSERT_EQ(shown().size(), before + (c.told.empty() ? 0 : 1));
    if (!c.told.empty()) {
      EXPECT_EQ(shown().back(), c.told);
    }
    EXPECT_EQ(REL.NUMMER.value(), 999);  // the caller's relation buffer as it was
  }
  // Put right, the check is silent and the invoice goes to the stand-in mail server.
  ovtest::SmtpTestServer mail_server(ovtest::SmtpTestServer::Mode::Plain, {});
  SMTP::SERVER = "127.0.0.1";
  SMTP::PORT = 2525;
  SMTP::SECURE = "G";
  SMTP::USER = "";
  SMTP::SENDERADDRESS = "info@jansen.nl";
  invoice_header(7, "35.70");
  VKF.RELATIE = 106;
  const std::size_t before = shown().size();
  EXPECT_TRUE(check_invoice_send(false));
  // The stand-in server listens where the system gives it room, above the four digits a
  // setting holds; the mail is sent there as to the setting's port.
  SMTP::PORT = static_cast<std::int16_t>(mail_server.port());
  const ovcodes::testing::PdfFrontEnd front_end(temp_.path() / "ongebruikt.pdf");
  EXPECT_EQ(ReportVerkoopFactuur(0, 0, 1, "piet@example.nl"), DocumentOutcome::Mailed);
  EXPECT_EQ(shown().size(), before);
  ASSERT_EQ(mail_server.mails().size(), 1u);
  EXPECT_EQ(mail_server.mails()[0].to, "piet@example.nl");
}

// The file names of the frame: the counter, the earlier file replaced or written over, the
// proforma's own name, and a layout's document name that would leave the folder refused.
TEST_P(Invoice, DocumentFileNamesFollowTheirRuleAndRefuseAHostileName) {
  std::ofstream(documents_ / "Offerte12.pdf") << "eerder";
  std::ofstream(documents_ / "Offerte12-1.pdf") << "eerder";
  struct Case {
    const char* name;
    std::int32_t number;
    FileRule rule;
    const char* file;  // empty: refused
  };
  for (const Case& c : std::vector<Case>{
           {"Offerte", 12, FileRule::Counter, "Offerte12-2.pdf"},
           {"Offerte", 12, FileRule::Overwrite, "Offerte12.pdf"},
           {"Pakbon", 900, FileRule::Counter, "Pakbon900.pdf"},
           {"Proforma", 0, FileRule::Overwrite, "Proforma.pdf"},
           {"..\\..\\Windows\\x", 7, FileRule::Overwrite, ""},
           {"../buiten", 7, FileRule::Replace, ""},
           {"a/b", 7, FileRule::Replace, ""},
           {"C:boot", 7, FileRule::Replace, ""},
           {"Factuur..", 7, FileRule::Replace, ""},
       }) {
    const DocumentFile f = document_file(customer, c.name, c.number, c.rule);
    if (*c.file == 0) {
      EXPECT_FALSE(f) << c.name;
      EXPECT_TRUE(has(f.message, "geen geldige bestandsnaam")) << f.message;
    } else {
      ASSERT_TRUE(f) << c.name << ": " << f.message;
      EXPECT_EQ(f.path.parent_path(), documents_) << c.name;
      EXPECT_EQ(f.path.filename(), c.file);
    }
  }
  // The invoice under a layout whose document name is hostile: told, nothing written.
  layout("..\\Factuur", {});
  EXPECT_EQ(ReportVerkoopFactuur(3, 0, 1, "aanmaning"), DocumentOutcome::Failed);
  ASSERT_EQ(shown().size(), 1u);
}

// The overlay: a control moved and hidden, an added token control showing its run's value, a
// first-line control hidden after the first line, a label prefixed and put back.
TEST_P(Invoice, TheOverlayMovesHidesAndAddsControlsAndEachRunKeepsItsTokens) {
  layout("Factuur", {{3, 1, "Duplicaat", 0}, {24, 1, "Artikel", 1}, {37, 5, "", 0}, {120, 5, "MOD:COLLI", 0}});
  // Row 37 describes the layout's band 5: the report's detail band 37.
  LYC.LAYOUT = 3;
  LYC.CONTROL = 37;
  change(*Access::LAYOUTCONTROL, LYC.LayoutKey, [] { LYC.TYPE = 0; });
  LYC.LAYOUT = 3;
  LYC.CONTROL = 120;
  change(*Access::LAYOUTCONTROL, LYC.LayoutKey, [] {
    LYC.SYSTEM = 2;
    LYC.XPOS = 356;
  });
  namespace report = rt::report;
  auto small = [] {
    report::Report r;
    r.header = report::band("HEADER", 400, {report::text("Kopie", {0, 0, 1000, 0}).numbered(3),
                                           report::text("Omschrijving", {0, 200, 1000, 0}).numbered(24)})
                   .numbered(1);
    r.bands.push_back(report::band("DETAIL", 200, {report::text("regel", {0, 0, 1000, 0}).numbered(38)}).numbered(37));
    return r;
  };
  // Two runs at once on two threads, each with its own value of the token.
  std::vector<std::string> seen(2);
  std::vector<report::Report> reports = {small(), small()};
  std::vector<DocumentRun> runs(2);
  for (int i = 0; i < 2; ++i) REPLACEREPORTCONTROLS(reports[static_cast<std::size_t>(i)], 3, 1, 97, runs[static_cast<std::size_t>(i)]);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < 2; ++i)
    threads.emplace_back([&, i] {
      for (int n = 0; n < 2000; ++n) {
        runs[i].set("mod:colli", std::to_string(i * 10000 + static_cast<std::size_t>(n)));
        const std::string shown_value = reports[i].control(120).value->show(nullptr);
        if (shown_value != std::to_string(i * 10000 + static_cast<std::size_t>(n))) seen[i] = shown_value;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"", ""}));

  report::Report& r = reports[0];
  EXPECT_EQ(r.control(3).text, "Duplicaat");
  EXPECT_EQ(r.control(3).at.width, 2992);  // 152 of the page area's 380 units
  EXPECT_TRUE(r.control(24).hidden);
  EXPECT_EQ(r.control(120).at.x, 7008);
  EXPECT_EQ(&r.band(37).controls.back(), &r.control(120));
  EXPECT_EQ(runs[0].first_line_controls, (std::vector<int>{120}));
  runs[0].hide_first_line_controls(r);
  EXPECT_TRUE(r.control(120).hidden);
  EXPECT_TRUE(runs[0].first_line_controls.empty());
  {
    const PrefixedText rate(r.control(3), "21% ");
    EXPECT_EQ(r.control(3).text, "21% Duplicaat");
  }
  EXPECT_EQ(r.control(3).text, "Duplicaat");
  EXPECT_EQ(FINDREPLACE("[a] en [a]", "a", std::string(300, 'x')).size(), 307u);
}

INSTANTIATE_TEST_SUITE_P(Drivers, Invoice, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovprint::testing
