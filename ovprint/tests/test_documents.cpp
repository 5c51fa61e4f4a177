// The plain sales documents and the one routine that puts them out: printed through the
// preview to a PDF, as a sheet, as a PDF in the customer's document folder mailed to the SMTP
// stand-in or handed to the mail program, and the labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/procedure_table.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/trade_world.h"
#include "ovprint/labels.h"
#include "ovprint/ovprint.h"
#include "ovprint/plain_document.h"
#include "ovprint/sales_documents.h"
#include "ovprint/tests/kept_printer.h"
#include "ovprint/tests/order_world.h"
#include "runtime/core/date.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/driver.h"
#include "tests/recording_opener.h"
#include "tests/smtp_server.h"
#include "tests/temp_folder.h"
#include "tests/xlsx_reader.h"

namespace ovprint::testing {
namespace {

namespace fs = std::filesystem;
using ovcodes::testing::pdf_text;
using ovlogic::testing::customer;
using ovlogic::testing::dec;
using ovtest::SmtpTestServer;

std::string file_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The bytes of each base64 attachment of a received mail, by its file name.
std::vector<std::pair<std::string, std::string>> attachments_of(const ovtest::ReceivedMail& m) {
  static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::pair<std::string, std::string>> out;
  const std::string& c = m.content;
  for (auto at = c.find("filename=\""); at != std::string::npos; at = c.find("filename=\"", at + 1)) {
    const std::string name = c.substr(at + 10, c.find('"', at + 10) - at - 10);
    const auto body = c.find("\r\n\r\n", at) + 4;
    const auto end = c.find("\r\n--", body);
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (char ch : c.substr(body, end - body)) {
      const auto d = digits.find(ch);
      if (d == std::string::npos) continue;
      bits = bits << 6 | static_cast<unsigned>(d);
      if ((count += 6) >= 8) bytes += static_cast<char>(bits >> (count -= 8) & 0xFF);
    }
    out.emplace_back(name, bytes);
  }
  return out;
}

// A line of order 4712 for the cases below: ordered, already delivered, delivered now, its
// slip, price, discount, price unit and VAT code; the amount is the ordered quantity's.
struct CaseLine {
  const char* article;
  const char* ordered;
  const char* already = "0";
  const char* now = "0";
  std::int32_t slip = 0;
  const char* price = "0";
  const char* discount = "0";
  const char* unit = "1";
  std::uint8_t vat = 1;
};

class Documents : public OrderDocumentTest {
protected:
  void SetUp() override {
    OrderDocumentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::create_directories(documents_);
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DocFolder", documents_.string()), 0);
    std::ofstream(folder_ / "offerte.txt") << "Geachte klant,\nHierbij onze offerte.\n";
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DocOfferte", (folder_ / "offerte.txt").string()), 0);
    seed_vat_codes();
    // Line 1 with its extended description, 2 with nothing to deliver now, 3 hidden.
    seed_line({.number = "1", .article = "BOUT", .text = "Bouten M8", .deliver = "10", .price = "2.50", .vat = 1,
               .extended = "per doos van 100"});
    seed_line({.number = "2", .article = "MOER", .text = "Moeren M8", .back_order = "4", .price = "1.25", .vat = 2});
    seed_line({.number = "3", .article = "GEHEIM", .text = "Verborgen regel", .deliver = "1", .price = "7.00", .vat = 1,
               .hidden = 1});
    seed_order(0);
    SMTP::SERVER = "127.0.0.1";
    SMTP::SECURE = "G";
    SMTP::USER = "";
    SMTP::SENDERNAME = "Jansen Handel";
    SMTP::SENDERADDRESS = "info@jansen.nl";
    GLO::SENDBYOUTLOOK = 0;
    GLO::BIJLAGEQUEUE.clear();
    previous_opener_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    if (previous_opener_) rt::office::set_document_opener(previous_opener_);
    GLO::BIJLAGEQUEUE.clear();
    GLO::SENDBYOUTLOOK = 0;
    OrderDocumentTest::TearDown();
  }

  // A file the caller chose to go with the next mail, marked or not.
  void queue_attachment(const char* name, std::uint8_t marked) {
    std::ofstream(folder_ / name) << "inhoud van " << name;
    GLO::BIJLAGEQUEUE.push_back({.TAG = marked, .TAGICON = 0, .BESTAND = (folder_ / name).string()});
  }

  std::vector<std::string> files_in_documents() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(documents_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  static void seed_case_lines(const std::vector<CaseLine>& lines) {
    int n = 0;
    for (const CaseLine& l : lines) {
      REG.clear();
      REG.VERKOOPORDER = 4712;
      REG.VERKOOPORDERREGEL = dec(std::to_string(++n).c_str());
      REG.ARTIKEL = l.article;
      REG.OMSCHRIJVING = std::string("Artikel ") + l.article;
      REG.BESTELD = dec(l.ordered);
      REG.REEDSGELEVERD = dec(l.already);
      REG.GELEVERD = dec(l.now);
      REG.VERKOOPPAKBON = l.slip;
      REG.PRIJS = dec(l.price);
      REG.KORTING = dec(l.discount);
      REG.EENHEIDPRIJS = dec(l.unit);
      REG.BEDRAG = dec(l.ordered) * dec(l.price) * (dec("100") - dec(l.discount)) / dec("100") / dec(l.unit);
      REG.BTWCODE = l.vat;
      seed(*Access::REGEL);
    }
  }

  ovtest::TempFolder temp_{"ovrim-documents"};
  fs::path folder_ = temp_.path();
  fs::path documents_ = folder_ / "Documenten";
  std::shared_ptr<ovtest::RecordingOpener> opener_ = std::make_shared<ovtest::RecordingOpener>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

// The quote through the preview, saved there as a PDF: the header, the lines that print with
// the extended description, and the totals of the one VAT calculation.
TEST_P(Documents, TheQuoteGoesThroughThePreviewToAPdfWithItsLinesAndVatTotals) {
  const fs::path file = folder_ / "offerte.pdf";
  {
    const ovcodes::testing::PdfFrontEnd front_end(file);
    rt::ui::testing::Driver driver;
    auto run = driver.start("ReportOfferte", [] {
      ovbase::init_thread_managers(ovtest::program_errors());
      order_header(0);
      const std::uint8_t answer = ReportOfferte(0, 0, "P", "");
      ovbase::kill_thread_managers();
      return int{answer};
    });
    ovcodes::testing::save_preview_as_pdf(driver, "Afdrukvoorbeeld Offerte");
    EXPECT_EQ(run.result(), 1);
  }
  const std::string text = pdf_text(file);
  for (const char* t : {"Offerte", "4711", "14-12-2026", "Bestelling week 51", "Bouten M8", "per doos van 100",
                        "Moeren M8", "25,00", "5,00", "Totaal exclusief BTW", "30,00", "21% BTW", "5,25", "9% BTW", "0,45",
                        "35,70"})
    EXPECT_TRUE(contains(text, t)) << t << "\n" << text;
  EXPECT_FALSE(contains(text, "Verborgen regel"));
  EXPECT_TRUE(files_in_documents().empty()) << "paper leaves no file behind";
}

// Straight to the printer: the lines one under the other, then the totals once, under a rule.
TEST_P(Documents, OnPaperTheLinesFollowOneAnotherAndTheTotalsComeOnceAfterThem) {
  auto printer = std::make_shared<KeptPrinter>();
  const auto previous = report::set_devices(printer);
  EXPECT_EQ(ReportOfferte(0, 1, "P", ""), 1);
  report::set_devices(previous);
  ASSERT_EQ(printer->pages.size(), 1u);
  const report::Page& page = printer->pages[0];
  auto top = [&](const char* text) { return report::fixture::text_item(page, text).box.y; };
  const int line_height = report::fixture::text_item(page, "Bouten M8").box.height;
  EXPECT_LE(top("per doos van 100") - top("Bouten M8"), 2 * line_height);
  EXPECT_LE(top("Moeren M8") - top("per doos van 100"), 2 * line_height);
  EXPECT_GT(top("Totaal exclusief BTW"), top("Moeren M8"));
  EXPECT_LE(top("Totaal exclusief BTW") - top("Moeren M8"), 4 * line_height);
  EXPECT_LT(top("21% BTW"), top("Totaal inclusief BTW"));
  EXPECT_FALSE(printer->requests.at(0).ask);
}

// "E": the sheet the desktop is handed, figures as number cells.
TEST_P(Documents, TheQuoteAsASheetHoldsTheLinesAndTotalsAsNumbers) {
  EXPECT_EQ(ReportOfferte(0, 1, "E", ""), 1);
  const std::vector<fs::path> opened = opener_->opened();
  ASSERT_EQ(opened.size(), 1u);
  const auto sheets = rt::office::testing::read_xlsx(opened[0]);
  ASSERT_EQ(sheets.size(), 1u);
  const auto& s = sheets[0];
  auto value = [&](const char* at) { return s.cell(at) != nullptr ? s.cell(at)->value : std::string("-"); };
  auto type = [&](const char* at) { return s.cell(at) != nullptr ? s.cell(at)->type : std::string("-"); };
  EXPECT_EQ(value("A1"), "Offerte 4711");
  EXPECT_EQ(value("A3"), "Artikel");
  EXPECT_EQ(value("G3"), "Bedrag");
  EXPECT_EQ(value("A4"), "BOUT");
  EXPECT_EQ(value("B5"), "per doos van 100");
  EXPECT_EQ(value("A6"), "MOER");
  EXPECT_EQ(value("G4"), "25");
  EXPECT_EQ(type("G4"), "n");
  EXPECT_EQ(type("C4"), "n");
  // A blank row, then the totals with their caption in the column before.
  EXPECT_EQ(value("F8"), "Totaal ex.BTW");
  EXPECT_EQ(value("G8"), "30");
  EXPECT_EQ(value("F11"), "Totaal");
  EXPECT_EQ(value("G11"), "35.7");
  EXPECT_EQ(type("G11"), "n");
}

// "M": the PDF in the customer's folder under the first free name, mailed with the marked
// attachments and the administration's text.
TEST_P(Documents, AMailedQuoteArrivesWithItsPdfAndTheMarkedAttachmentsUnderAFreeName) {
  SmtpTestServer server(SmtpTestServer::Mode::Plain, {});
  SMTP::PORT = static_cast<std::int16_t>(server.port());
  queue_attachment("productblad.pdf", 1);
  queue_attachment("niet-mee.pdf", 0);
  {
    const ovcodes::testing::PdfFrontEnd front_end(folder_ / "ongebruikt.pdf");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReportOfferte(0, 1, "M", "piet@example.nl"), 1) << ::testing::PrintToString(shown());
    // A layout of the kind with a document name of its own names the file.
    LAY.clear();
    LAY.NUMMER = 3;
    LAY.SOORT = "O";
    LAY.DOCUMENT = "Prijsopgave";
    seed(*Access::LAYOUT);
    EXPECT_EQ(ReportOfferte(3, 1, "M", "piet@example.nl"), 1);
    // A layout of another kind does not.
    EXPECT_EQ(document_name(3, "B", "Orderbevestiging"), "Orderbevestiging");
  }
  EXPECT_EQ(files_in_documents(), (std::vector<std::string>{"Offerte4711-1.pdf", "Offerte4711-2.pdf",
                                                            "Offerte4711.pdf", "Prijsopgave4711.pdf"}));
  const std::vector<ovtest::ReceivedMail> mails = server.mails();
  ASSERT_EQ(mails.size(), 4u);
  // The marked attachment goes with the first mail only: the queue is emptied after every run.
  const ovtest::ReceivedMail& m = mails[0];
  EXPECT_EQ(m.to, "piet@example.nl");
  EXPECT_EQ(m.from, "info@jansen.nl");
  EXPECT_EQ(m.header("Subject"), "Offerte 4711");
  EXPECT_TRUE(contains(m.content, "Hierbij onze offerte.")) << m.content;
  const auto files = attachments_of(m);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].first, "Offerte4711.pdf");
  EXPECT_EQ(files[0].second, file_bytes(documents_ / "Offerte4711.pdf"));
  EXPECT_EQ(attachments_of(mails[1]).size(), 1u);
  EXPECT_EQ(files[1].first, "productblad.pdf");
  EXPECT_EQ(files[1].second, "inhoud van productblad.pdf");
  EXPECT_EQ(BST::EXPORT, (documents_ / "Prijsopgave4711.pdf").string());
  const std::string text = pdf_text(documents_ / "Offerte4711.pdf");
  EXPECT_TRUE(contains(text, "Bouten M8")) << text;
  EXPECT_TRUE(contains(text, "35,70")) << text;
}

// A mail that does not go out is told and not answered as sent; the PDF stays.
TEST_P(Documents, AMailThatFailsIsToldAndAnsweredAsNotSent) {
  const ovcodes::testing::PdfFrontEnd front_end(folder_ / "ongebruikt.pdf");
  SMTP::SERVER = "";
  EXPECT_EQ(ReportOfferte(0, 1, "M", "piet@example.nl"), 0);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_TRUE(contains(shown()[0], "Verzenden van de e-mail aan piet@example.nl is mislukt.")) << shown()[0];
  EXPECT_TRUE(contains(shown()[0], "Er is geen mailserver (SMTP-server) opgegeven.")) << shown()[0];

  // A server that is not there.
  SMTP::SERVER = "127.0.0.1";
  int closed = 0;
  {
    const ovtest::SilentServer gone;
    closed = gone.port();
  }
  SMTP::PORT = static_cast<std::int16_t>(closed);
  EXPECT_EQ(ReportOfferte(0, 1, "M", "piet@example.nl"), 0);
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_TRUE(contains(shown()[1], "Er is geen verbinding met de mailserver 127.0.0.1")) << shown()[1];

  // An attachment that has gone: nothing goes out.
  SmtpTestServer server(SmtpTestServer::Mode::Plain, {});
  SMTP::PORT = static_cast<std::int16_t>(server.port());
  GLO::BIJLAGEQUEUE.push_back({.TAG = 1, .TAGICON = 0, .BESTAND = (folder_ / "weg.pdf").string()});
  EXPECT_EQ(ReportOfferte(0, 1, "M", "piet@example.nl"), 0);
  ASSERT_EQ(shown().size(), 3u);
  EXPECT_TRUE(contains(shown()[2], "weg.pdf kan niet worden gelezen")) << shown()[2];
  EXPECT_TRUE(server.mails().empty());
  EXPECT_EQ(files_in_documents().size(), 3u);
}

// With the mail-client box the mail program gets the draft with its files; no SMTP.
TEST_P(Documents, WithTheMailClientBoxTheMailProgramGetsTheDraft) {
  const ovcodes::testing::PdfFrontEnd front_end(folder_ / "ongebruikt.pdf");
  GLO::SENDBYOUTLOOK = 1;
  SMTP::SERVER = "";
  queue_attachment("productblad.pdf", 1);
  EXPECT_EQ(ReportBevestiging(0, 1, 0, "M", "piet@example.nl"), 1);
  const std::vector<rt::office::MailDraft> drafts = opener_->drafts();
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].recipient, "piet@example.nl");
  EXPECT_EQ(drafts[0].subject, "Orderbevestiging 4711");
  EXPECT_EQ(drafts[0].attachments,
            (std::vector<fs::path>{documents_ / "Orderbevestiging4711.pdf", folder_ / "productblad.pdf"}));
  EXPECT_TRUE(shown().empty());

  opener_->answer = false;
  EXPECT_EQ(ReportBevestiging(0, 1, 0, "M", "piet@example.nl"), 0);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_TRUE(contains(shown()[0], "Het e-mailprogramma kon niet worden geopend")) << shown()[0];

  // What is no address never reaches the mail program, an option-like text least of all.
  opener_->answer = true;
  const std::size_t handed = opener_->drafts().size();
  for (const char* recipient : {"--help", "piet", "piet@example nl"}) {
    EXPECT_EQ(ReportBevestiging(0, 1, 0, "M", recipient), 0) << recipient;
    EXPECT_EQ(opener_->drafts().size(), handed) << recipient;
    EXPECT_TRUE(contains(shown().back(), "e-mailadres")) << shown().back();
    EXPECT_TRUE(contains(shown().back(), "Het document staat in")) << shown().back();
  }
  EXPECT_EQ(shown().size(), 4u);
}

// Only the deliveries: the lines with a quantity to deliver now, at that quantity and its
// amount; the payment link under the totals.
TEST_P(Documents, TheConfirmationOfOnlyTheDeliveriesCarriesTheirAmountsAndThePaymentLink) {
  REG.clear();
  REG.VERKOOPORDER = order_number;
  REG.VERKOOPORDERREGEL = dec("1");
  ASSERT_EQ(Access::REGEL->fetch(REG.OrderKey), rt::Severity::Benign);
  REG.GELEVERD = dec("4");
  ASSERT_EQ(Access::REGEL->update(), rt::Severity::Benign);
  {
    const ovcodes::testing::PdfFrontEnd front_end(folder_ / "ongebruikt.pdf");
    GLO::SENDBYOUTLOOK = 1;
    EXPECT_EQ(ReportBevestiging(0, 1, 1, "M", "piet@example.nl", "https://betaal.example/abc"), 1);
  }
  const std::string text = pdf_text(documents_ / "Orderbevestiging4711.pdf");
  EXPECT_TRUE(contains(text, "Bouten M8")) << text;
  EXPECT_FALSE(contains(text, "Moeren M8")) << text;
  EXPECT_TRUE(contains(text, "10,00")) << "4 at 2,50\n" << text;
  EXPECT_TRUE(contains(text, "12,10")) << "with 21% VAT\n" << text;
  EXPECT_TRUE(contains(text, "18-12-2026")) << text;
  EXPECT_TRUE(contains(text, "Betaal mij met een Tikkie")) << text;
  EXPECT_TRUE(contains(file_bytes(documents_ / "Orderbevestiging4711.pdf"), "/URI (https://betaal.example/abc)"));
}

// The packing slip and the invoice mailed to an address write over their earlier file.
TEST_P(Documents, ThePackingSlipByMailWritesOverItsEarlierFile) {
  SmtpTestServer server(SmtpTestServer::Mode::Plain, {});
  SMTP::PORT = static_cast<std::int16_t>(server.port());
  // The order's first delivery: line 1 on slip 900.
  REG.clear();
  REG.VERKOOPORDER = order_number;
  REG.VERKOOPORDERREGEL = dec("1");
  ASSERT_EQ(Access::REGEL->fetch(REG.OrderKey), rt::Severity::Benign);
  REG.VERKOOPPAKBON = 900;
  REG.VERKOOPPAKBONREGEL = dec("1");
  ASSERT_EQ(Access::REGEL->update(), rt::Severity::Benign);
  VKP.clear();
  VKP.NUMMER = 900;
  VKP.RELATIE = customer;
  VKP.DATUM = rt::make_date(2026, 12, 15);
  VKP.COLLI = 2;
  {
    const ovcodes::testing::PdfFrontEnd front_end(folder_ / "ongebruikt.pdf");
    ReportPakbon(0, 0, 1, "piet@example.nl");
    ReportPakbon(0, 1, 1, "piet@example.nl");
  }
  EXPECT_TRUE(shown().empty()) << shown()[0];
  EXPECT_EQ(files_in_documents(), (std::vector<std::string>{"Pakbon900.pdf"}));
  const std::vector<ovtest::ReceivedMail> mails = server.mails();
  ASSERT_EQ(mails.size(), 2u);
  EXPECT_EQ(mails[0].header("Subject"), "Pakbon 900");
  const std::string slip = pdf_text(documents_ / "Pakbon900.pdf");
  for (const char* t : {"Pakbon", "900", "Kopie", "Bouten M8"}) EXPECT_TRUE(contains(slip, t)) << t << "\n" << slip;
  EXPECT_FALSE(contains(slip, "Moeren M8"));
}

TEST_P(Documents, EveryDocumentIsExportedByNameWithTheParametersOfTheProcedureTable) {
  for (const char* name : {"REPORTOFFERTE", "REPORTBEVESTIGING", "REPORTPAKBON", "REPORTVERKOOPFACTUUR",
                           "ReportPakbonEtiket", "ReportArtikelEtiket", "REPORTAFROEPCONTRACT", "REPORTAANMANING",
                           "REPORTREKENINGOVERZICHT"}) {
    const ovbase::Export* e = Ovprint::find_export(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(ovlogic::parameters_fault(e->name, e->parameters), "") << name;
  }
  EXPECT_EQ(ovlogic::result_fault("REPORTOFFERTE", Ovprint::find_export("REPORTOFFERTE")->result), "");
  for (const char* name : {"REPORTVERKOOPFACTUUR", "REPORTAFROEPCONTRACT", "REPORTAANMANING", "REPORTREKENINGOVERZICHT"})
    EXPECT_EQ(ovlogic::result_fault(name, Ovprint::find_export(name)->result), "") << name;
  EXPECT_EQ((*Ovprint::find_export("REPORTOFFERTE"))({"0", "1", "E", ""}).as_byte(), 1);
  EXPECT_EQ(opener_->opened().size(), 1u);
}

// The order documents' figures: the discount and its VAT, a surcharge, the delivered lines at
// their price unit, the lines of an open and of a completed order, and shipping costs only
// until the first delivery. Each case is mailed through the mail program, so the mail hand-off
// and the PDF are read back.
TEST_P(Documents, TheQuoteAndTheConfirmationPrintTheirFiguresCaseByCase) {
  struct Case {
    const char* name;
    std::vector<CaseLine> lines;
    std::function<void()> set;
    bool confirmation;
    std::uint8_t deliveries_only;
    std::vector<const char*> shows, leaves_out;
  };
  const std::vector<Case> cases = {
      {"10% discount: 217,80", {{.article = "A", .ordered = "3", .price = "50.00"}, {.article = "B", .ordered = "1", .price = "50.00"}}, [] { VKO.KORTING = 10; },
       false, 0, {"10% Korting", "20,00", "180,00", "21% BTW", "37,80", "217,80", "Subtotaal", "200,00"},
       {"Verzendkosten", "Betaal mij"}},
      {"5% surcharge, positive", {{.article = "A", .ordered = "4", .price = "50.00"}}, [] { VKO.KORTING = -5; }, false, 0,
       {"5% Ordertoeslag", "10,00", "210,00", "44,10", "254,10"}, {"-10,00"}},
      {"delivered only at a price unit of 100: 27,00",
       {{.article = "A", .ordered = "300", .now = "250", .price = "12.00", .discount = "10", .unit = "100"}, {.article = "B", .ordered = "5", .price = "3.00"}},
       {}, true, 1, {"Artikel A", "250", "27,00", "5,67", "32,67"}, {"Artikel B", "15,00"}},
      {"open order: lines on a packing slip left out, shipping costs shown",
       {{.article = "A", .ordered = "2", .price = "10.00"}, {.article = "B", .ordered = "1", .slip = 900, .price = "99.00"}},
       [] { VKO.VERZENDKOSTEN = dec("7.50"); }, true, 0, {"Artikel A", "Verzendkosten", "7,50", "27,50"},
       {"Artikel B", "99,00"}},
      {"completed order: all lines, no shipping costs after status 4",
       {{.article = "A", .ordered = "2", .price = "10.00"}, {.article = "B", .ordered = "1", .slip = 900, .price = "99.00"}},
       [] {
         VKO.VERZENDKOSTEN = dec("7.50");
         VKO.STATUS = 9;
       },
       true, 0, {"Artikel A", "Artikel B", "119,00"}, {"Verzendkosten"}},
  };
  const ovcodes::testing::PdfFrontEnd front_end(folder_ / "ongebruikt.pdf");
  GLO::SENDBYOUTLOOK = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Access::REGEL->open(), rt::Severity::Benign);
    REG.clear();
    REG.VERKOOPORDER = 4712;
    Access::REGEL->set_from(REG.OrderKey);
    while (Access::REGEL->try_next() == rt::data::Status::Ok && REG.VERKOOPORDER.value() == 4712)
      ASSERT_EQ(Access::REGEL->try_delete_record(), rt::data::Status::Ok);
    Access::REGEL->close();
    seed_case_lines(c.lines);
    order_header(0);
    VKO.NUMMER = 4712;
    if (c.set) c.set();
    const std::size_t before = opener_->drafts().size();
    EXPECT_EQ(c.confirmation ? ReportBevestiging(0, 1, c.deliveries_only, "M", "piet@example.nl")
                             : ReportOfferte(0, 1, "M", "piet@example.nl"),
              1);
    const std::vector<rt::office::MailDraft> drafts = opener_->drafts();
    ASSERT_EQ(drafts.size(), before + 1);
    const rt::office::MailDraft& draft = drafts.back();
    EXPECT_EQ(draft.recipient, "piet@example.nl");
    EXPECT_EQ(draft.subject, c.confirmation ? "Orderbevestiging 4712" : "Offerte 4712");
    ASSERT_FALSE(draft.attachments.empty());
    const std::string text = pdf_text(draft.attachments[0]);
    for (const char* t : c.shows) EXPECT_TRUE(contains(text, t)) << t << "\n" << text;
    for (const char* t : c.leaves_out) EXPECT_FALSE(contains(text, t)) << t << "\n" << text;
    // The first page of the quote and of the confirmation as pictures, beside the other screenshots.
    const std::string picture = c.confirmation ? "ovprint_orderbevestiging" : "ovprint_offerte";
    if (!fs::exists(picture + ".png")) {
      EXPECT_EQ(ovcodes::testing::output_of("pdftoppm -r 96 -png -singlefile -f 1 -l 1 '" + draft.attachments[0].string() +
                                            "' " + picture + " 2>&1"),
                "");
    }
  }
  EXPECT_TRUE(shown().empty()) << shown()[0];
}

// The confirmation's quantity: the delivery now where it is more than what is still open, else
// what is open; in the sheet as numbers, with the delivery date and the customer's own code.
TEST_P(Documents, TheConfirmationSheetShowsTheQuantityToDeliverAndTheCustomersCode) {
  seed_case_lines({{.article = "A", .ordered = "10", .already = "4", .now = "8", .price = "1.00"},
                   {.article = "B", .ordered = "10", .already = "4", .now = "3", .price = "1.00"}});
  RLA.clear();
  RLA.RELATIE = 4712;
  RLA.ARTIKEL = "A";
  RLA.ARTIKELRELATIE = "KLANT-A";
  seed(*Access::RELATIEARTIKEL);
  REL.clear();
  REL.NUMMER = 4712;
  REL.NAAM = "Klant met eigen codes";
  REL.ARTIKELCODEKLANTTONEN = 1;
  seed(*Access::RELATIE);
  order_header(0);
  VKO.NUMMER = 4712;
  VKO.RELATIE = 4712;
  EXPECT_EQ(ReportBevestiging(0, 1, 0, "E", ""), 1);
  ASSERT_EQ(opener_->opened().size(), 1u);
  const auto sheets = rt::office::testing::read_xlsx(opener_->opened()[0]);
  ASSERT_EQ(sheets.size(), 1u);
  const auto& s = sheets[0];
  auto value = [&](const char* at) { return s.cell(at) != nullptr ? s.cell(at)->value : std::string("-"); };
  EXPECT_EQ(value("A1"), "Orderbevestiging 4712");
  EXPECT_EQ(value("H3"), "Leverdatum");
  EXPECT_EQ(value("I3"), "Uw code");
  EXPECT_EQ(value("C4"), "8");
  EXPECT_EQ(value("C5"), "6");
  EXPECT_EQ(value("I4"), "KLANT-A");
  EXPECT_EQ(s.cell("I4")->type, "s");
  EXPECT_EQ(value("I5"), "-");
  EXPECT_EQ(s.cell("H4")->number_format, "dd-mm-yyyy");
  // A price of 0 leaves its cell empty; amounts are numbers in the column's format.
  EXPECT_EQ(value("F4"), "-");
  EXPECT_EQ(s.cell("G4")->type, "n");
  EXPECT_EQ(s.cell("G4")->number_format, "#,##0.00");
}

// A layout described as a proforma mails the confirmation with the invoice's text and terms.
TEST_P(Documents, AProformaLayoutMailsWithTheInvoicesTextAndTerms) {
  std::ofstream(folder_ / "factuur.txt") << "Hierbij de proforma factuur.";
  std::ofstream(folder_ / "voorwaarden.pdf") << "voorwaarden";
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DocFactuur", (folder_ / "factuur.txt").string()), 0);
  GLO::VOORWAARDENDOC = (folder_ / "voorwaarden.pdf").string();
  GLO::VOORWAARDENFACTUUR = 1;
  GLO::VOORWAARDENBEVESTIGING = 0;
  LAY.clear();
  LAY.NUMMER = 5;
  LAY.SOORT = "B";
  LAY.OMSCHRIJVING = "Proforma factuur";
  LAY.DOCUMENT = "Proforma";
  seed(*Access::LAYOUT);
  const ovcodes::testing::PdfFrontEnd front_end(folder_ / "ongebruikt.pdf");
  GLO::SENDBYOUTLOOK = 1;
  EXPECT_EQ(ReportBevestiging(5, 1, 0, "M", "piet@example.nl"), 1);
  EXPECT_EQ(ReportBevestiging(0, 1, 0, "M", "piet@example.nl"), 1);
  GLO::VOORWAARDENFACTUUR = 0;
  const std::vector<rt::office::MailDraft> drafts = opener_->drafts();
  ASSERT_EQ(drafts.size(), 2u);
  EXPECT_EQ(drafts[0].text, "Hierbij de proforma factuur.");
  EXPECT_EQ(drafts[0].attachments,
            (std::vector<fs::path>{documents_ / "Proforma4711.pdf", folder_ / "voorwaarden.pdf"}));
  EXPECT_EQ(drafts[1].attachments, (std::vector<fs::path>{documents_ / "Orderbevestiging4711.pdf"}));
  EXPECT_TRUE(shown().empty()) << shown()[0];
}

// A layout over the quote: each line's delivery week through its token, the article's picture
// from the image folder, and a control shown with the first line only.
TEST_P(Documents, ALayoutShowsTheLinesWeekItsPictureAndAFirstLineControl) {
  LAY.clear();
  LAY.NUMMER = 6;
  LAY.SOORT = "O";
  seed(*Access::LAYOUT);
  struct Row {
    std::uint16_t control;
    const char* field;
    const char* text;
    std::uint8_t system;
  };
  // The layout's band 2 is the report's detail band 33.
  LYC.clear();
  LYC.LAYOUT = 6;
  LYC.CONTROL = 33;
  LYC.BAND = 2;
  LYC.TYPE = 0;
  seed(*Access::LAYOUTCONTROL);
  for (const Row& row : {Row{120, "MOD:LEVERWEEKREGEL", "", 0}, Row{121, "ART:AFBEELDING1", "", 0},
                         Row{122, "", "Alleen bij de eerste regel", 2}}) {
    LYC.clear();
    LYC.LAYOUT = 6;
    LYC.CONTROL = row.control;
    LYC.BAND = 2;
    LYC.TYPE = 2;
    LYC.DATABASEVELD = row.field;
    LYC.TEKST = row.text;
    LYC.XPOS = static_cast<std::int16_t>(254 + (row.control - 120) * 36);
    LYC.BREEDTE = 30;
    LYC.HOOGTE = 9;
    LYC.SYSTEM = row.system;
    seed(*Access::LAYOUTCONTROL);
  }
  ART.clear();
  ART.CODE = "BOUT";
  ART.OMSCHRIJVING = "Bouten M8";
  ART.AFBEELDING1 = "bout.png";
  seed(*Access::ARTIKEL);
  GLO::MAPAFBEELDING = (folder_ / "Afbeeldingen").string();
  // Line 2 has a delivery date of its own, in week 2 of 2027; line 1 takes the order's, week 51.
  REG.clear();
  REG.VERKOOPORDER = order_number;
  REG.VERKOOPORDERREGEL = dec("2");
  ASSERT_EQ(Access::REGEL->open(), rt::Severity::Benign);
  ASSERT_EQ(Access::REGEL->try_fetch(REG.OrderKey), rt::data::Status::Ok);
  REG.LEVERDATUM = rt::make_date(2027, 1, 12);
  ASSERT_EQ(Access::REGEL->try_update(), rt::data::Status::Ok);
  Access::REGEL->close();

  auto printer = std::make_shared<KeptPrinter>();
  const auto previous = report::set_devices(printer);
  EXPECT_EQ(ReportOfferte(6, 1, "P", ""), 1);
  report::set_devices(previous);
  GLO::MAPAFBEELDING = "";
  ASSERT_EQ(printer->pages.size(), 1u);
  std::vector<std::string> texts, images;
  for (const report::Item& item : printer->pages[0].items) {
    if (const auto* t = std::get_if<report::TextItem>(&item)) texts.push_back(t->text);
    if (const auto* i = std::get_if<report::ImageItem>(&item)) images.push_back(fs::path(i->file).filename().string());
  }
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "51"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "2"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Alleen bij de eerste regel"), 1);
  EXPECT_EQ(images, (std::vector<std::string>{"bout.png"}));
}

INSTANTIATE_TEST_SUITE_P(Drivers, Documents, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovprint::testing
