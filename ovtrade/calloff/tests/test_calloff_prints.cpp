// The call-off print windows as a person meets them, on the embedded store and on the PostgreSQL
// test server, through to what comes out: the contract's print window to the preview (saved as a
// PDF and read back), to a sheet and by mail (the address and the mail settings checked first, the
// mail handed to the mail program with the contract's PDF); the remaining quantities' window to
// the preview and to a sheet, for every customer or one, keeping the output it was last used
// with.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/app_settings.h"
#include "ovlogic/settings.h"
#include "ovprint/mail_window.h"
#include "ovprint/ovprint.h"
#include "ovtrade/calloff/contract_print.h"
#include "ovtrade/calloff/remaining_report.h"
#include "ovtrade/tests/order_form_world.h"
#include "runtime/core/date.h"
#include "runtime/core/default_ini.h"
#include "runtime/core/ini.h"
#include "runtime/net/smtp.h"
#include "runtime/office/desktop_open.h"
#include "tests/recording_opener.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::testing {
namespace calloff_prints {

namespace fs = std::filesystem;
using rt::MessageAnswer;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

constexpr std::int32_t mailer = 300;  // a second customer, with a mail address

class CallOffPrints : public OrderWorld<OnEitherStore> {
protected:
  void SetUp() override {
    OrderWorld<OnEitherStore>::SetUp();
    if (IsSkipped()) return;
    GLO::ADMINMUNT = "E";
    documents_ = folder_ / "Documenten";
    fs::create_directories(documents_);
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DocFolder", documents_.string()), 0);
    settings_file_ = CON::VOORKEUREN.get();
    CON::VOORKEUREN = (folder_ / "appset.ini").string();
    printer_ = GLO::PRINTER.get();
    GLO::PRINTER = "Standaard";
    rt::set_default_ini_folder(folder_);
    previous_opener_ = rt::office::set_document_opener(opener_);
    // The print window finds the contract's document by its name, as the program's table does.
    ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
      const ovbase::Export* e = Ovprint::find_export(name);
      if (e == nullptr) return {};
      return [e](const std::vector<std::string>& arguments) { return (*e)(arguments); };
    });
    // The mail window's SMTP mails are kept, not sent.
    previous_sender_ = ovprint::set_mail_sender(
        [this](const rt::net::SmtpSettings&, const rt::net::MailMessage& m, const std::atomic<bool>*) {
          const std::scoped_lock lock(mutex_);
          sent_.push_back(m);
          return std::string();
        });
    world();
  }
  void TearDown() override {
    ovprint::set_mail_sender(previous_sender_);
    ovbase::set_procedure_finder(nullptr);
    rt::office::set_document_opener(previous_opener_);
    rt::set_default_ini_folder({});
    CON::VOORKEUREN = settings_file_;
    GLO::PRINTER = printer_;
    GLO::SENDBYOUTLOOK = 0;
    GLO::ADMINMUNT = "";
    SMTP::SERVER = "";
    SMTP::PORT = 0;
    SMTP::SENDERADDRESS = "";
    OrderWorld<OnEitherStore>::TearDown();
  }

  // Contract 7 of customer 100 (in force, ended last year): 100 bags of which 30 went out on
  // packing slip 900 and 20 are on order, and 10 bags all delivered. Contract 8 of customer 300
  // (in force, no end): 40 bags untouched. A contract layout and a quote layout.
  void world() {
    insert(Access::RELATIE, [] {
      REL.NUMMER = mailer;
      REL.SOORT = "D";
      REL.NAAM = "Maalderij de Hoop";
      REL.PLAATS = "Wageningen";
      REL.VALUTA = "EUR";
      REL.EMAIL = "inkoop@dehoop.nl";
    });
    insert(Access::ARTIKEL, [] {
      ART.CODE = "KAS-27N";
      ART.OMSCHRIJVING = "Kalkammonsalpeter";
      ART.EENHEID = "zak";
      ART.EENHEIDPRIJS = dec("1");
    });
    for (const auto& [number, kind, text] : {std::tuple{4, "C", "Contract"}, std::tuple{5, "O", "Offerte"}})
      insert(Access::LAYOUT, [&] {
        LAY.NUMMER = number;
        LAY.SOORT = kind;
        LAY.OMSCHRIJVING = text;
      });
    for (const auto& [number, customer, reference, end] :
         {std::tuple{7, klant, "Seizoen 2025", rt::make_date(2025, 12, 31)}, std::tuple{8, mailer, "Voorjaar 2027", 0}})
      insert(Access::VERKOOPAFROEPCONTRACT, [&] {
        VAC.NUMMER = number;
        VAC.RELATIE = customer;
        VAC.VALUTA = "EUR";
        VAC.STATUS = 2;
        VAC.REFERENTIE = reference;
        VAC.DATUM = rt::make_date(2025, 1, 2);
        VAC.DATUMSTART = rt::make_date(2025, 1, 2);
        VAC.DATUMEIND = static_cast<rt::DateNum>(end);
        VAC.OPMERKINGEXTERN = "Levering op afroep binnen twee werkdagen.";
      });
    struct Line {
      std::uint16_t id;
      std::int32_t contract, quantity;
      const char *text, *price;
    };
    for (const Line& l : {Line{1, 7, 100, "Kalkammonsalpeter big bag", "12.50"}, Line{2, 7, 10, "Kalkammonsalpeter los", "9.00"},
                          Line{3, 8, 40, "Kalkammonsalpeter zakgoed", "7.25"}})
      insert(Access::VERKOOPAFROEPREGEL, [&] {
        VAR.ID = l.id;
        VAR.CONTACT = l.contract;
        VAR.POSITIE = static_cast<std::int16_t>(l.id);
        VAR.ARTIKEL = "KAS-27N";
        VAR.OMSCHRIJVING = l.text;
        VAR.AANTAL = l.quantity;
        VAR.EENHEID = "zak";
        VAR.EENHEIDPRIJS = dec("1");
        VAR.PRIJS = dec(l.price);
        VAR.BEDRAG = dec(l.price) * rt::Decimal(l.quantity);
      });
    struct Call {
      std::uint16_t line;
      std::int32_t order, slip;
      const char *ordered, *delivered;
    };
    for (const Call& c : {Call{1, 11, 900, "30", "30"}, Call{1, 12, 0, "20", "0"}, Call{2, 13, 901, "10", "10"}})
      insert(Access::REGEL, [&] {
        REG.VERKOOPORDER = c.order;
        REG.VERKOOPORDERREGEL = dec("1");
        REG.VERKOOPPAKBON = c.slip;
        REG.VERKOOPPAKBONREGEL = c.slip != 0 ? dec("1") : dec("0");
        REG.ARTIKEL = "KAS-27N";
        REG.AFROEPCONTRACT = c.line;
        REG.BESTELD = dec(c.ordered);
        REG.GELEVERD = dec(c.delivered);
        REG.MAGAZIJNDATUM = c.slip != 0 ? rt::make_date(2025, 3, 4) : 0;
      });
  }

  // The contract's print window as the contract form opens it, contract `number` in the buffer:
  // the window's answer.
  rt::ui::testing::Run<int> contract_print(std::int32_t number) {
    return driver_->start("PresetAfroepContract", [number] {
      Relate::VERKOOPAFROEPCONTRACT->open();
      VAC.clear();
      VAC.NUMMER = number;
      Access::VERKOOPAFROEPCONTRACT->fetch(VAC.NummerKey);
      const int answer = PresetAfroepContract();
      Relate::VERKOOPAFROEPCONTRACT->close();
      return answer;
    });
  }
  rt::ui::testing::Run<int> remaining_window() {
    return driver_->start("PresetArfroepContracten", [] {
      PresetArfroepContracten();
      return 0;
    });
  }

  // The last sheet handed to the desktop since the last look.
  rt::office::testing::XlsxSheet sheet() {
    const std::vector<fs::path> opened = opener_->take();
    if (opened.empty()) {
      ADD_FAILURE() << "no sheet opened";
      return {};
    }
    return rt::office::testing::read_xlsx(opened.back()).at(0);
  }

  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  static int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  std::vector<rt::net::MailMessage> sent_mails() {
    const std::scoped_lock lock(mutex_);
    return sent_;
  }

  // Set once the base has made folder_: before that it is empty, and the documents would land in
  // the working folder that the test on the other store shares.
  fs::path documents_;
  std::shared_ptr<ovtest::RecordingOpener> opener_ = std::make_shared<ovtest::RecordingOpener>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::string settings_file_, printer_;
  ovprint::MailSender previous_sender_;
  std::mutex mutex_;
  std::vector<rt::net::MailMessage> sent_;
};

// The printer opens with the administration's contract layout and the workstation's printer; the
// preview with the deliveries saved as a PDF shows the contract's lines, what went out on which
// slip and what remains; the sheet never previews and holds the lines as numbers; Cancel prints
// nothing.
TEST_P(CallOffPrints, TheContractPrintsToThePreviewAndToASheet) {
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "LayoutAfroepcontract", "4"), 0);
  const fs::path pdf = folder_ / "contract.pdf";
  {
    const ovcodes::testing::PdfFrontEnd front_end(pdf);
    auto run = contract_print(7);
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Afroepcontract afdrukken");
    EXPECT_EQ(s.value("?Uitvoer"), "P");
    EXPECT_EQ(s.value("?LAY:Omschrijving"), "4");
    EXPECT_EQ(s.value("?LOC:PRINTER"), "Standaard");
    EXPECT_TRUE(s.hidden("?LOC:EMAIL"));
    s.check("?LOC:VOORBEELDOPSCHERM", true);
    s.check("?LOC:LEVERINGEN", true);
    s.press("?OK");
    ovcodes::testing::save_preview_as_pdf(*driver_, "Afdrukvoorbeeld Afroepcontract");
    EXPECT_EQ(run.result(), 1);
  }
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = ovcodes::testing::pdf_text(pdf);
  for (const char* t : {"Afroepcontract", "Seizoen 2025", "Boer Jansen", "Kalkammonsalpeter big bag",
                        "Kalkammonsalpeter los", "Overzicht", "900", "901"})
    EXPECT_TRUE(has(text, t)) << t << "\n" << text;
  // The big bags: 100 less 30 delivered and 20 on order; the loose line is all delivered.
  EXPECT_EQ(occurrences(text, "Restant"), 2) << text;
  EXPECT_FALSE(has(text, "Voor akkoord")) << "the overview is no contract to sign";

  auto run = contract_print(7);
  Screen s = run.screen();
  s.check("?LOC:VOORBEELDOPSCHERM", true);
  s.choose("?Uitvoer", "Excel");
  EXPECT_FALSE(s.enabled("?LOC:VOORBEELDOPSCHERM"));
  EXPECT_FALSE(s.enabled("?LOC:PRINTER"));
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  const auto book = sheet();
  const auto rows = ovcodes::testing::sheet_cells(book, 5, 7);
  EXPECT_EQ(rows[0][0], "Afroepcontract 7");
  EXPECT_EQ(rows[2], (Texts{"Artikel", "Omschrijving", "Aantal", "Eenheid", "Prijs", "Korting (%)", "Bedrag"}));
  EXPECT_EQ(rows[3][1], "Kalkammonsalpeter big bag");
  EXPECT_EQ(rows[3][6], "1250");
  EXPECT_EQ(rows[4][6], "90");

  auto cancelled = contract_print(7);
  cancelled.screen().press("?Annuleren");
  EXPECT_EQ(cancelled.result(), 0);
  EXPECT_TRUE(opener_->opened().empty());
}

// By mail: the customer's address offered; mail settings incomplete, or no address typed, keep
// the window open with its choices; then the mail goes out by SMTP with the contract as a PDF,
// which reads back with the contract; with the mail program chosen in the preferences the mail
// is handed to it as a draft to send.
TEST_P(CallOffPrints, TheContractByMailNeedsAnAddressAndGoesOutAsAPdf) {
  const ovcodes::testing::PdfFrontEnd front_end(folder_ / "ongebruikt.pdf");
  auto run = contract_print(8);
  Screen s = run.screen();
  s.choose("?Uitvoer", "E-mail");
  EXPECT_FALSE(s.hidden("?LOC:EMAIL"));
  EXPECT_EQ(s.value("?LOC:EMAIL"), "inkoop@dehoop.nl");
  EXPECT_FALSE(s.enabled("?LOC:VOORBEELDOPSCHERM"));
  s.press("?OK");
  Screen settings = driver_->wait_for("Fout");
  EXPECT_EQ(settings.message().text,
            "De e-mailinstellingen zijn niet volledig: geef de SMTP-server, de poort en het afzenderadres op bij de "
            "instellingen.");
  settings.answer(MessageAnswer::Ok);
  EXPECT_TRUE(s.open());
  SMTP::SERVER = "127.0.0.1";
  SMTP::PORT = 2525;
  SMTP::SENDERADDRESS = "verkoop@bedrijf.nl";
  s.type("?LOC:EMAIL", "");
  s.press("?OK");
  Screen told = driver_->wait_for("Fout");
  EXPECT_EQ(told.message().text, "U bent verplicht een e-mailadres op te geven");
  told.answer(MessageAnswer::Ok);
  EXPECT_TRUE(s.open());
  EXPECT_EQ(s.value("?Uitvoer"), "M") << "the choices stay";
  s.type("?LOC:EMAIL", "jan@dehoop.nl");
  s.press("?OK");
  // The sending window closes by itself once the mail is out.
  EXPECT_EQ(run.result(), 1);

  const std::vector<rt::net::MailMessage> sent = sent_mails();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].recipient, "jan@dehoop.nl");
  EXPECT_EQ(sent[0].subject, "Afroepcontract 8");
  ASSERT_EQ(sent[0].attachments.size(), 1u);
  const std::string first = sent[0].attachments[0].name;
  EXPECT_TRUE(first.starts_with("Contract8") && first.ends_with(".pdf")) << first;
  const fs::path pdf = folder_ / "ontvangen.pdf";
  {
    std::ofstream out(pdf, std::ios::binary);
    out << sent[0].attachments[0].content;
  }
  const std::string text = ovcodes::testing::pdf_text(pdf);
  for (const char* t : {"Afroepcontract", "Voorjaar 2027", "Maalderij de Hoop", "Kalkammonsalpeter zakgoed", "290,00",
                        "Levering op afroep binnen twee werkdagen.", "Voor akkoord"})
    EXPECT_TRUE(has(text, t)) << t << "\n" << text;

  // The mail program, as the user's preferences have it: no SMTP settings asked, a draft opened.
  SMTP::SERVER = "";
  ovlogic::keep_user_flag("SendByOutlook", 1);
  auto drafted = contract_print(8);
  Screen d = drafted.screen();
  d.choose("?Uitvoer", "E-mail");
  d.press("?OK");
  EXPECT_EQ(drafted.result(), 1);
  const std::vector<fs::path> opened = opener_->take();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].extension(), ".eml");
  std::ifstream in(opened[0], std::ios::binary);
  const std::string draft((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(has(draft, "X-Unsent: 1")) << draft.substr(0, 400);
  EXPECT_TRUE(has(draft, "inkoop@dehoop.nl")) << draft.substr(0, 400);
  EXPECT_TRUE(has(draft, "Contract8")) << draft.substr(0, 400);
  EXPECT_FALSE(has(draft, first)) << "the earlier PDF is kept, never written over";
  EXPECT_TRUE(fs::exists(documents_ / first));
}

// The remaining quantities: the window keeps the output last used; to a sheet for every customer
// (the newest contract first, "!" on a line past its end, the sums under the rows), to the
// preview for one customer only, saved as a PDF with its group and the closing line of a
// contract with nothing left.
TEST_P(CallOffPrints, TheRemainingQuantitiesToASheetAndForOneCustomerToThePreview) {
  auto run = remaining_window();
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Actuele afroepcontracten");
  EXPECT_EQ(s.value("?Uitvoer"), "P");
  EXPECT_FALSE(s.enabled("?LOC:Relatie"));
  s.choose("?Uitvoer", "Excel");
  s.press("?OK");
  (void)run.result();
  const auto book = sheet();
  const auto rows = ovcodes::testing::sheet_cells(book, 6, 9);
  EXPECT_EQ(rows[0][7], "Besteld/geleverd");
  EXPECT_EQ(rows[1], (Texts{"300", "Maalderij de Hoop", "8", "Voorjaar 2027", "KAS-27N", "Kalkammonsalpeter zakgoed",
                            "40", "0", "40"}));
  EXPECT_EQ(rows[2], (Texts{"100", "Boer Jansen", "7", "Seizoen 2025", "KAS-27N", "Kalkammonsalpeter big bag", "100",
                            "50", "50"}));
  EXPECT_EQ(rows[3], (Texts{"100", "Boer Jansen", "7", "Seizoen 2025", "KAS-27N", "Kalkammonsalpeter los", "10", "10",
                            "0"}));
  // 40 at 7,25 and 50 at 12,50.
  ASSERT_NE(book.cell("L3"), nullptr);
  EXPECT_EQ(book.cell("L3")->value, "625");
  ASSERT_NE(book.cell("Q3"), nullptr);
  EXPECT_EQ(book.cell("Q3")->value, "!");
  EXPECT_TRUE(book.cell("Q2") == nullptr || book.cell("Q2")->value.empty());
  ASSERT_NE(book.cell("L5"), nullptr);
  EXPECT_EQ(book.cell("L5")->formula, "SUM(L2:L4)");
  EXPECT_EQ(rt::default_ini().get("Uitvoer", "AfroepRestant", ""), "E");

  // Contract 7 all called off: its closing line says it may go to the history.
  insert(Access::REGEL, [] {
    REG.VERKOOPORDER = 14;
    REG.VERKOOPORDERREGEL = dec("1");
    REG.ARTIKEL = "KAS-27N";
    REG.AFROEPCONTRACT = 1;
    REG.BESTELD = dec("50");
  });
  const fs::path pdf = folder_ / "restant.pdf";
  {
    const ovcodes::testing::PdfFrontEnd front_end(pdf);
    auto again = remaining_window();
    Screen a = again.screen();
    EXPECT_EQ(a.value("?Uitvoer"), "E") << "the output last used";
    a.choose("?Uitvoer", "Printer");
    a.check("?LOC:FilterRelatie", true);
    EXPECT_TRUE(a.enabled("?LOC:Relatie"));
    a.type("?LOC:Relatie", std::to_string(klant));
    a.press("?OK");
    ovcodes::testing::save_preview_as_pdf(*driver_, "Afdrukvoorbeeld Afroepcontracten");
    (void)again.result();
  }
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = ovcodes::testing::pdf_text(pdf);
  // The closing line's two blanks after "is" are one in pdftotext's reading.
  for (const char* t : {"Afroepcontracten", "Boer Jansen", "Seizoen 2025", "Kalkammonsalpeter big bag",
                        "Geheel afroepcontract is", "Het contract kan naar de historie worden verplaatst."})
    EXPECT_TRUE(has(text, t)) << t << "\n" << text;
  EXPECT_FALSE(has(text, "Maalderij de Hoop")) << "one customer only";
  EXPECT_EQ(rt::default_ini().get("Uitvoer", "AfroepRestant", ""), "P");
}

INSTANTIATE_TEST_SUITE_P(Stores, CallOffPrints, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace calloff_prints
}  // namespace ovtrade::testing
