// The letters about what a relation owes and the call-off contract: the contact and salutation
// of the reminder and the statement as a table, the reminder's reference, PDF and mail with its
// invoice copies, the statement's choice of items and its payment request at the limit, and
// the contract's overview of deliveries, sheet and layout caption.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/procedures.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/layouts.h"
#include "ovlogic/open_items.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/trade_world.h"
#include "ovprint/letter_head.h"
#include "ovprint/letters.h"
#include "ovprint/tests/order_world.h"
#include "runtime/core/date.h"
#include "runtime/office/desktop_open.h"
#include "tests/recording_opener.h"
#include "tests/temp_folder.h"
#include "tests/xlsx_reader.h"

namespace ovprint::testing {
namespace {

namespace fs = std::filesystem;
using ovcodes::testing::pdf_text;
using ovlogic::testing::customer;
using ovlogic::testing::dec;

// The relation that the seeded persons, the reminder and most open items belong to. Together with
// the reminder's id and its number 2 it forms the reference 1043/877-2.
constexpr std::int32_t debtor = 1043;
constexpr std::int32_t reminder_id = 877;

// Plain substring search, so a short amount also matches inside a longer one: "50,00" is found in
// "150,00".
bool letter_has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The raw bytes, opened as binary so that nothing is converted. The link tests need them because a
// link's address is not part of the text on the page; the search works as long as the PDF stores
// its link uncompressed.
std::string letter_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A field of pdfinfo's answer ("Title"), its value without the blanks before it.
std::string info_field(const std::string& info, const std::string& name) {
  // From "Title:" followed by blanks and "Aanmaning" this returns "Aanmaning", up to the end of
  // that line. A field that is absent gives "-", which none of the expected values equals.
  const auto at = info.find(name + ":");
  if (at == std::string::npos) return "-";
  const auto from = info.find_first_not_of(' ', at + name.size() + 1);
  return info.substr(from, info.find('\n', from) - from);
}

// Searches on from one character past each hit, so overlapping matches would count separately; the
// words it is used for cannot overlap themselves.
int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Shared ground for the letter tests: a temporary document folder, three contact persons, euro as
// the administration's currency, and an opener that records mails and opened files instead of
// starting a program. The derived fixtures add their own records after this SetUp.
class Letters : public OrderDocumentTest {
protected:
  void SetUp() override {
    OrderDocumentTest::SetUp();
    // Returning here leaves previous_opener_ null, and each derived SetUp repeats the check, since
    // a return from this function does not stop theirs.
    if (IsSkipped() || HasFatalFailure()) return;
    fs::create_directories(documents_);
    // PUTBASISVAR answers 0 when the setting was stored. The folder must point into the temporary
    // folder before a letter is made, or the PDFs would end up elsewhere.
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "DocFolder", documents_.string()), 0);
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "ContactPersoonFactuur", "0"), 0);
    // A woman with an infix, a man without one, and a person whose sex is unknown: between them
    // they bring out the different salutations.
    person(11, "V", "van", "Dijk");
    person(12, "M", "", "Jansen");
    person(13, "", "", "Bakker");
    GLO::ADMINMUNT = "E";
    GLO::ADMINVALUTA = "EUR";
    GLO::SENDBYOUTLOOK = 1;
    // The attachment queue is global, so files left by another test would otherwise travel with
    // the first mail here.
    GLO::BIJLAGEQUEUE.clear();
    previous_opener_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    if (previous_opener_) rt::office::set_document_opener(previous_opener_);
    // The statement tests install a finder that captures the fixture; it has to go before the
    // fixture is destroyed.
    ovbase::set_procedure_finder(nullptr);
    GLO::BIJLAGEQUEUE.clear();
    GLO::SENDBYOUTLOOK = 0;
    OrderDocumentTest::TearDown();
  }

  // The contacts are given in the order reminder, invoice, general, with 0 for none. The values
  // stay in the REL buffer after seeding, so a second call also changes the current relation.
  static void relation(std::int32_t number, std::int32_t reminder_contact, std::int32_t invoice_contact,
                       std::int32_t general_contact) {
    REL.clear();
    REL.NUMMER = number;
    REL.NAAM = "Loonbedrijf Verhoef";
    REL.ADRES = "Dorpsstraat 1";
    REL.POSTCODE = "1234 AB";
    REL.PLAATS = "Ede";
    REL.CONTACTAANMANING = reminder_contact;
    REL.CONTACTFACTUUR = invoice_contact;
    REL.CONTACTPERSOON = general_contact;
    seed(*Access::RELATIE);
  }
  static void person(std::int32_t number, const char* sex, const char* infix, const char* name) {
    PER.clear();
    PER.NUMMER = number;
    PER.RELATIE = debtor;
    PER.GESLACHT = sex;
    PER.TUSSENVOEGSEL = infix;
    PER.NAAM = name;
    seed(*Access::PERSOON);
  }

  // The order of these members matters: folder_ is taken from temp_, and documents_ from folder_,
  // so each must be initialised after the one it uses.
  ovtest::TempFolder temp_{"ovrim-letters"};
  fs::path folder_ = temp_.path();
  fs::path documents_ = folder_ / "Documenten";
  std::shared_ptr<ovtest::RecordingOpener> opener_ = std::make_shared<ovtest::RecordingOpener>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

// The contact on the address and the salutation, both letters side by side.
TEST_P(Letters, TheContactAndTheSalutationFollowTheRelationsContacts) {
  struct Case {
    const char* name;
    std::int32_t reminder_contact, invoice_contact, general_contact;
    const char* attention;  // "ContactPersoonFactuur"
    const char *reminder_contact_text, *reminder_greeting, *statement_contact_text, *statement_greeting;
  };
  // The cases walk down the order of preference: the reminder contact wins over the invoice
  // contact, the attention setting comes next, and the general contact is last. That last one is
  // greeted by name in the reminder alone; the statement keeps to "Geachte relatie". Person 99
  // does not exist, so both letters fall back on that greeting.
  const std::vector<Case> cases = {
      {"reminder contact", 11, 12, 13, "0", "11", "Geachte mevrouw Van Dijk,", "11", "Geachte mevrouw Van Dijk,"},
      {"invoice contact", 0, 12, 13, "0", "12", "Geachte meneer Jansen,", "12", "Geachte heer Jansen,"},
      {"attention text", 0, 0, 13, "1", "A", "Geachte relatie,", "A", "Geachte relatie,"},
      {"general contact without a sex", 0, 0, 13, "0", "0", "Geachte meneer Bakker,", "S", "Geachte relatie,"},
      {"a contact who is gone", 0, 0, 99, "0", "0", "Geachte relatie,", "S", "Geachte relatie,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written for every case, because the stored setting would otherwise carry over from the "1"
    // case to the ones after it.
    ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "ContactPersoonFactuur", c.attention), 0);
    // Just the buffer is filled, without seeding: letter_head takes the contacts from the current
    // REL record.
    REL.clear();
    REL.NUMMER = debtor;
    REL.NAAM = "Loonbedrijf Verhoef";
    REL.CONTACTAANMANING = c.reminder_contact;
    REL.CONTACTFACTUUR = c.invoice_contact;
    REL.CONTACTPERSOON = c.general_contact;
    const LetterHead reminder = letter_head(LetterKind::Reminder, true);
    EXPECT_EQ(reminder.contact, c.reminder_contact_text);
    EXPECT_EQ(reminder.salutation, c.reminder_greeting);
    const LetterHead statement = letter_head(LetterKind::Statement, true);
    EXPECT_EQ(statement.contact, c.statement_contact_text);
    EXPECT_EQ(statement.salutation, c.statement_greeting);
    // With false as second argument the same relation, contacts included, gives no salutation at
    // all.
    EXPECT_TRUE(letter_head(LetterKind::Reminder, false).salutation.empty());
  }
}

// Adds one reminder with two invoice lines, of which one still has its sales invoice, so that the
// letter can list both while a copy can be made of one.
class Reminder : public Letters {
protected:
  void SetUp() override {
    Letters::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Person 11 is the reminder contact, which makes the salutation "Geachte mevrouw Van Dijk".
    relation(debtor, 11, 0, 0);
    AAN.clear();
    AAN.ID = reminder_id;
    AAN.RELATIE = debtor;
    AAN.NUMMER = 2;
    AAN.DATUM = rt::make_date(2026, 12, 16);
    // A payment term longer than a byte holds.
    AAN.VERVALDATUM = rt::make_date(2027, 9, 1);
    seed(*Access::AANMANING);
    // On the reminder's date these invoices are 76 and 62 days old, and 121.00 plus 60.50 makes
    // the 181,50 that the letter shows as its total.
    for (const auto& [invoice, day, balance] : {std::tuple{7, 1, "121.00"}, std::tuple{8, 15, "60.50"}}) {
      AAF.clear();
      AAF.ID = reminder_id;
      AAF.FACTUUR = invoice;
      AAF.FACTUURDATUM = rt::make_date(2026, 10, day);
      AAF.SALDO = dec(balance);
      seed(*Access::AANMANINGFACTUUR);
    }
    // Invoice 7 is there to be copied; 8 is gone.
    VKF.clear();
    // The id differs from the invoice number, so code that mixes the two up does not find the
    // invoice by luck.
    VKF.ID = 70;
    VKF.NUMMER = 7;
    VKF.RELATIE = debtor;
    VKF.VALUTA = "EUR";
    VKF.DATUM = rt::make_date(2026, 10, 1);
    VKF.TOTAALINCLUSIEF = dec("121.00");
    VKF.TOTAALEXCLUSIEF = dec("100.00");
    VKF.SUBTOTAAL = dec("100.00");
    seed(*Access::VERKOOPFACTUUR);
  }
};

// Archived: the reference, the term in days, the salutation, the invoices with their age and
// the total, the payment link of the request made for it; written over on the next run.
TEST_P(Reminder, TheArchivedLetterShowsItsReferenceInvoicesAndPaymentLink) {
  // The payment request is tied to the reminder through its id, and seeded beforehand, so the
  // letter has to find the existing link.
  TIK.clear();
  TIK.AANMANING = reminder_id;
  TIK.RELATIE = debtor;
  TIK.PAYMENTREQUESTTOKEN = "tok-877";
  TIK.URL = "https://betaal.example/a877";
  seed(*Access::TIKKIE);
  const ovcodes::testing::PdfFrontEnd front_end(folder_ / "ongebruikt.pdf");
  EXPECT_EQ(ReportAanmaning(reminder_id, 0, 1, 0, "A", "", 0), DocumentOutcome::Saved);
  EXPECT_EQ(ReportAanmaning(reminder_id, 0, 1, 0, "A", "", 0), DocumentOutcome::Saved);
  EXPECT_TRUE(shown().empty()) << shown()[0];
  const fs::path file = documents_ / "Aanmaning-877-2.pdf";
  // The folder is listed in full after two identical runs. One file means the second run replaced
  // the first; a numbered second copy would show up here.
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(documents_)) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, (std::vector<std::string>{"Aanmaning-877-2.pdf"}));
  const std::string text = pdf_text(file);
  for (const char* t : {"Aanmaning", "Kopie", "1043/877-2", "259 dagen", "Geachte mevrouw Van Dijk,", "Loonbedrijf Verhoef",
                        "1-10-2026", "76", "121,00", "15-10-2026", "62", "60,50", "181,50", "Betaal mij met een Tikkie",
                        "als niet verzonden beschouwen"})
    EXPECT_TRUE(letter_has(text, t)) << t << "\n" << text;
  // The visible text was checked above; this makes sure that it also carries the address to click
  // on.
  EXPECT_TRUE(letter_has(letter_bytes(file), "/URI (https://betaal.example/a877)"));
  // The subject is set even though this run archives the letter and mails nothing.
  EXPECT_EQ(SMTP::SUBJECT.get(), "Aanmaning 1043/877-2");
  const std::string info = ovcodes::testing::output_of("pdfinfo '" + file.string() + "'");
  EXPECT_EQ(info_field(info, "Title"), "Aanmaning");
  EXPECT_EQ(info_field(info, "Subject"), "Aanmaning");
  EXPECT_EQ(info_field(info, "Creator"), "Ovrim");
  // 2>&1 joins the error output to the answer, so an empty answer means that the page was rendered
  // without a complaint.
  EXPECT_EQ(ovcodes::testing::output_of("pdftoppm -r 96 -png -singlefile -f 1 -l 1 '" + file.string() +
                                        "' ovprint_aanmaning 2>&1"),
            "");
}

// Where each word of a PDF's first page stands, in points from the top-left corner, as
// pdftotext measures it; the first of equal words counts. The page's width under "".
struct WordBox {
  double left = 0, top = 0, bottom = 0;
};
// Turns the XHTML of pdftotext -bbox into a map from word to place by plain text search. A place
// is measured downwards from the top, so a larger value stands lower on the page.
std::map<std::string, WordBox> word_boxes(const fs::path& file) {
  const std::string html = ovcodes::testing::output_of("pdftotext -bbox -f 1 -l 1 '" + file.string() + "' -");
  std::map<std::string, WordBox> words;
  const auto number = [&html](std::size_t from, const char* name) {
    const auto at = html.find(std::string(name) + "=\"", from);
    // Skips the name plus the two characters =" and lets stod stop at the closing quote. A missing
    // attribute gives 0.
    return at == std::string::npos ? 0.0 : std::stod(html.substr(at + std::string(name).size() + 2));
  };
  // A word is never empty, so the key "" is free to hold the page, with its width in `left`.
  if (const auto page = html.find("<page "); page != std::string::npos) words[""] = {number(page, "width"), 0, 0};
  for (auto at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    const auto open = html.find('>', at), close = html.find("</word>", at);
    if (open == std::string::npos || close == std::string::npos) break;
    // try_emplace leaves an existing entry alone; that is what makes the first of equal words
    // count.
    words.try_emplace(html.substr(open + 1, close - open - 1),
                      WordBox{number(at, "xMin"), number(at, "yMin"), number(at, "yMax")});
  }
  return words;
}

// The system's reminder layout over the reminder: its layout units fill the page, so the
// place name stands right of the middle and the bands follow one another down the page.
TEST_P(Reminder, TheSystemLayoutSpreadsTheLetterOverThePage) {
  // Stores the rows that the system itself supplies for reminders as layout 2, and then measures
  // on the finished page whether their units were scaled to the page's width and height.
  LAY.clear();
  LAY.NUMMER = 2;
  LAY.SOORT = "M";
  LAY.DOCUMENT = "Aanmaning";
  LAY.FONT = "Arial";
  LAY.FONTSIZE = 9;
  seed(*Access::LAYOUT);
  std::uint16_t number = 0;
  for (const ovlogic::LayoutRowSeed& row : ovlogic::reminder_layout_rows()) {
    LYC.clear();
    LYC.LAYOUT = 2;
    // Raised before use, so the controls are numbered from 1 in the order of the supplied rows.
    // The numbers decide which designed control a row restyles, so that order must not change.
    LYC.CONTROL = ++number;
    LYC.SYSTEM = 1;
    LYC.BAND = row.band;
    LYC.TYPE = row.type;
    LYC.XPOS = row.x;
    LYC.YPOS = row.y;
    LYC.HOOGTE = row.height;
    LYC.BREEDTE = row.width;
    LYC.TEKST = row.text;
    LYC.UITLIJNING = row.align;
    LYC.TRANSPARANT = row.transparent;
    LYC.OMSCHRIJVING = row.description;
    LYC.FONTSIZE = row.font_size;
    LYC.FONTBOLD = row.bold;
    LYC.FONTCOLOR = row.colour;
    LYC.HIDE = row.hidden;
    LYC.BANDEDITORHOOGTE = row.band_editor_height;
    seed(*Access::LAYOUTCONTROL);
  }
  const ovcodes::testing::PdfFrontEnd front_end(folder_ / "ongebruikt.pdf");
  ASSERT_EQ(ReportAanmaning(reminder_id, 2, 1, 0, "A", "", 0), DocumentOutcome::Saved);
  const std::map<std::string, WordBox> words = word_boxes(documents_ / "Aanmaning-877-2.pdf");
  // Stops the test on a missing word, with the word named; the at() calls below would throw
  // instead.
  for (const char* w : {"", "Aanmaning", "Plaatsnaam,", "Kenmerk:", "Uit", "121,00", "60,50", "Hoogachtend,", "Uw"})
    ASSERT_TRUE(words.contains(w)) << w;
  const double width = words.at("").left;
  EXPECT_GT(words.at("Plaatsnaam,").left, width / 2);
  EXPECT_LT(words.at("Kenmerk:").left, width / 4);
  // Band after band: the head, the opening, the invoices, the close; each below the one before.
  const char* order[] = {"Aanmaning", "Plaatsnaam,", "Uit", "121,00", "60,50", "Hoogachtend,", "Uw"};
  // The bottom of each word must lie above the top of the next, so bands that merely touch or
  // overlap fail as well.
  for (std::size_t i = 1; i < std::size(order); ++i)
    EXPECT_LT(words.at(order[i - 1]).bottom, words.at(order[i]).top) << order[i - 1] << " / " << order[i];
  // Not crammed: the head band of 200 units holds the place name at 170 of them, well down.
  EXPECT_GT(words.at("Plaatsnaam,").top - words.at("Aanmaning").top, 200.0);
}

// Mailed with the invoices: the letter first, then the copy of each invoice that is still
// there; an attachment an earlier run left in the queue does not go along, and none is left.
TEST_P(Reminder, TheMailCarriesTheLetterAndTheInvoiceCopiesOnly) {
  // The stream is a temporary and closes at the end of the statement, so the file is complete
  // before it is queued as the leftover of an earlier run.
  std::ofstream(folder_ / "oud.pdf") << "oud";
  GLO::BIJLAGEQUEUE = {{.TAG = 1, .TAGICON = 0, .BESTAND = (folder_ / "oud.pdf").string()}};
  const ovcodes::testing::PdfFrontEnd front_end(folder_ / "ongebruikt.pdf");
  EXPECT_EQ(ReportAanmaning(reminder_id, 0, 0, 0, "", "boekhouding@verhoef.nl", 1), DocumentOutcome::Mailed);
  EXPECT_TRUE(GLO::BIJLAGEQUEUE.empty());
  const std::vector<rt::office::MailDraft> drafts = opener_->drafts();
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].recipient, "boekhouding@verhoef.nl");
  EXPECT_EQ(drafts[0].subject, "Aanmaning 1043/877-2");
  // The exact list settles three things: the letter comes first, invoice 8 is passed over without
  // failing the run, and the old file from the queue is not sent.
  EXPECT_EQ(drafts[0].attachments,
            (std::vector<fs::path>{documents_ / "Aanmaning-877-2.pdf", documents_ / "Factuur7.pdf"}));
  EXPECT_TRUE(letter_has(pdf_text(documents_ / "Factuur7.pdf"), "Kopie"));
  // An archive run makes no invoice copies to ride on a later mail.
  fs::remove(documents_ / "Factuur7.pdf");
  EXPECT_EQ(ReportAanmaning(reminder_id, 0, 0, 0, "A", "", 1), DocumentOutcome::Saved);
  EXPECT_TRUE(GLO::BIJLAGEQUEUE.empty());
  EXPECT_FALSE(fs::exists(documents_ / "Factuur7.pdf"));
  // A reminder that is not there is told.
  EXPECT_EQ(ReportAanmaning(9999, 0, 0, 0, "A", "", 0), DocumentOutcome::Failed);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_TRUE(letter_has(shown()[0], "Aanmaning 9999 bestaat niet")) << shown()[0];
}

// Fills a work table with three open items: 7 is overdue, 8 is not, and 9 is overdue but disputed.
// The two choices of the statement can therefore be told apart by the amounts that print.
class Statement : public Letters {
protected:
  void SetUp() override {
    Letters::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    relation(debtor, 0, 12, 0);
    // The open items as the statement's caller gathers them: in this thread's work table.
    work_ = std::make_unique<ovlogic::OpenItemsFile>("\\001\\OPPDOC");
    ASSERT_TRUE(work_->usable());
    // The report gets the work table through this global name rather than as an argument.
    BST::OPENPOSTEN = work_->name();
    item(7, "100.00", 5, "0");
    item(8, "50.00", 0, "0");
    item(9, "30.00", 10, "0");
    // The memo with code DVF and the invoice's number as id is what marks item 9 as disputed; the
    // open item itself holds nothing about it.
    MMS.clear();
    MMS.CODE = "DVF";
    MMS.ID = 9;
    MMS.MEMO = "Klant betwist de levering";
    seed(*Access::MEMOSYSTEEM);
    // Exactly the 100.00 and 50.00 of the undisputed items together, so the first payment request
    // falls right on the limit.
    GLO::TIKKIEMAXAMOUNT = 150;
  }
  void TearDown() override {
    // work_ is null when SetUp stopped early. The table is removed while the world of the base
    // class still stands.
    if (work_) work_->remove();
    BST::OPENPOSTEN.clear();
    Letters::TearDown();
  }
  // The invoice number doubles as the id and as the day in November, so it has to lie between 1
  // and 30. A `foreign` other than "0" makes it an item in a foreign currency.
  void item(std::int32_t invoice, const char* balance, std::int16_t overdue, const char* foreign,
            std::int32_t of = debtor) {
    OPP.clear();
    OPP.RELATIE = of;
    OPP.ID = invoice;
    OPP.FACTUUR = invoice;
    OPP.DATUM = rt::make_date(2026, 11, invoice);
    OPP.DAGENOUD = static_cast<std::int16_t>(40 - invoice);
    OPP.DAGENVERVALLEN = overdue;
    OPP.SALDO = dec(balance);
    OPP.SALDOVV = dec(foreign);
    ASSERT_TRUE(work_->add(OPP));
  }
  // The payment-request service stand-in: records each call and stores the request it makes.
  void payment_service() {
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      // For any other procedure name the finder answers that there is none, so just the payment
      // request is replaced.
      if (name != "TIKKIEBETAALVERZOEK") return nullptr;
      return [this](const std::vector<std::string>& a) {
        // Recorded before the row is made, so the numbering starts at 1: the first request gets
        // "tok-1" and an address ending in r1.
        requests_.push_back(a);
        TIK.clear();
        TIK.RELATIE = debtor;
        TIK.PAYMENTREQUESTTOKEN = "tok-" + std::to_string(requests_.size());
        TIK.URL = "https://betaal.example/r" + std::to_string(requests_.size());
        seed(*Access::TIKKIE);
        // The answer is the same token as in the stored row; through it the letter can find the
        // link that belongs to the request.
        return rt::ui::Result::of_text("tok-" + std::to_string(requests_.size()));
      };
    });
  }
  std::vector<std::vector<std::string>> requests_;
  std::unique_ptr<ovlogic::OpenItemsFile> work_;
};

// Which items print: all but the disputed, only the overdue, the disputed too; with none the
// letter head stays out and the total is 0.
TEST_P(Statement, TheItemsFollowTheOverdueAndDisputedChoices) {
  struct Case {
    const char* name;
    std::uint8_t overdue_only, disputed;
    std::vector<const char*> shows, leaves_out;
  };
  // Item 9 is overdue as well, yet "overdue only" leaves it out, because the disputed choice
  // applies on top. The totals are 150,00 for the first case, 100,00 for the second and 180,00
  // with the disputed item.
  const std::vector<Case> cases = {
      {"not disputed", 0, 0, {"Geachte heer Jansen,", "100,00", "50,00", "150,00"}, {"30,00"}},
      {"overdue only", 1, 0, {"100,00"}, {"50,00", "30,00"}},
      {"with the disputed", 0, 1, {"100,00", "50,00", "30,00", "180,00"}, {}},
  };
  const ovcodes::testing::PdfFrontEnd front_end(folder_ / "ongebruikt.pdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReportRekeningOverzicht(0, 0, 0, c.overdue_only, c.disputed, rt::make_date(2026, 12, 16), "ARCHIEF", debtor), 1);
    const fs::path file = documents_ / "Rekeningoverzicht.pdf";
    const std::string text = pdf_text(file);
    for (const char* t : c.shows) EXPECT_TRUE(letter_has(text, t)) << t << "\n" << text;
    for (const char* t : c.leaves_out) EXPECT_FALSE(letter_has(text, t)) << t << "\n" << text;
    // An existing file is not replaced here: the next run would write "Rekeningoverzicht-1.pdf"
    // and the next case would read the old letter.
    fs::remove(file);
  }
  // A relation whose only item is disputed: no line, no letter head, the closing with 0.
  relation(1044, 0, 0, 0);
  // The item belongs to 1044, in the same work table as those of the debtor, so the run also has
  // to pick its own relation's items.
  item(12, "45.00", 20, "0", 1044);
  MMS.clear();
  MMS.CODE = "DVF";
  MMS.ID = 12;
  seed(*Access::MEMOSYSTEEM);
  EXPECT_EQ(ReportRekeningOverzicht(0, 0, 0, 0, 0, rt::make_date(2026, 12, 16), "ARCHIEF", 1044), 1);
  // The same word in lower case archives too, since no mail is drafted. This second run finds the
  // first file in place and gets the name with "-1".
  EXPECT_EQ(ReportRekeningOverzicht(0, 0, 0, 0, 0, rt::make_date(2026, 12, 16), "archief", 1044), 1);
  const std::string text = pdf_text(documents_ / "Rekeningoverzicht.pdf");
  EXPECT_FALSE(letter_has(text, "Geachte")) << text;
  EXPECT_TRUE(letter_has(text, "Totaal:")) << text;
  EXPECT_TRUE(letter_has(text, "0,00")) << text;
  EXPECT_FALSE(letter_has(text, "45,00")) << text;
  EXPECT_TRUE(fs::exists(documents_ / "Rekeningoverzicht-1.pdf"));
  EXPECT_TRUE(opener_->drafts().empty());
  EXPECT_TRUE(shown().empty()) << shown()[0];
}

// The payment request: the limit itself is allowed, a cent over is told; an item in a foreign
// currency is told; the link is on the letter and goes with the mail.
TEST_P(Statement, ThePaymentRequestKeepsToTheLimitAndTheCurrency) {
  payment_service();
  const ovcodes::testing::PdfFrontEnd front_end(folder_ / "ongebruikt.pdf");
  const rt::DateNum date = rt::make_date(2026, 12, 16);
  EXPECT_EQ(ReportRekeningOverzicht(0, 0, 0, 0, 0, date, "piet@verhoef.nl", debtor, 1), 1);
  ASSERT_EQ(requests_.size(), 1u);
  // The amount is passed with a decimal point and two decimals, unlike the comma in the letter,
  // and leaves out the 30.00 of the disputed item.
  EXPECT_EQ(requests_[0], (std::vector<std::string>{"", "R", "Rekeningoverzicht van 16-12-2026", "EUR", "150.00"}));
  ASSERT_EQ(opener_->drafts().size(), 1u);
  const rt::office::MailDraft draft = opener_->drafts()[0];
  EXPECT_EQ(draft.subject, "Rekeningoverzicht");
  ASSERT_EQ(draft.attachments.size(), 1u);
  EXPECT_TRUE(letter_has(pdf_text(draft.attachments[0]), "Betaal mij met een Tikkie"));
  // The r1 shows that the link comes from the request made during this run.
  EXPECT_TRUE(letter_has(letter_bytes(draft.attachments[0]), "/URI (https://betaal.example/r1)"));
  EXPECT_EQ(ovcodes::testing::output_of("pdftoppm -r 96 -png -singlefile -f 1 -l 1 '" + draft.attachments[0].string() +
                                        "' ovprint_rekeningoverzicht 2>&1"),
            "");
  EXPECT_TRUE(shown().empty()) << shown()[0];

  struct Case {
    const char* name;
    std::function<void()> set;
    const char* message;
  };
  // The order of the cases counts, as the items stay in the work table. The first makes the total
  // 150.01. The second raises the limit to 1000, so that the new total of 160.01 is no obstacle
  // and the currency is the sole reason left to refuse.
  const std::vector<Case> cases = {
      {"one cent over the limit", [this] { item(10, "0.01", 3, "0"); },
       "het totaalbedrag overschrijdt de € 150"},
      {"a foreign currency", [this] {
         GLO::TIKKIEMAXAMOUNT = 1000;
         item(11, "10.00", 3, "12.00");
       },
       "één of meer facturen zijn in vreemde valuta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    // Messages pile up over the cases, so each case compares with the count from just before its
    // run and expects exactly one more.
    const std::size_t told = shown().size();
    EXPECT_EQ(ReportRekeningOverzicht(0, 0, 0, 0, 0, date, "ARCHIEF", debtor, 1), 1);
    ASSERT_EQ(shown().size(), told + 1);
    EXPECT_TRUE(letter_has(shown().back(), c.message)) << shown().back();
    // Still the one request from the first run: the refusal comes before the service is called,
    // and the letter itself is made all the same.
    EXPECT_EQ(requests_.size(), 1u);
  }
}

// One contract, number 17, whose three lines cover the states the overview tells apart: partly
// delivered, fully delivered and not called off.
class CallOffContract : public Letters {
protected:
  void SetUp() override {
    Letters::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Line 1: 100 of which 30 and 50 went out on two slips and 10 is not on a slip yet; line 2
    // fully delivered; line 3 nothing yet.
    contract_line(1, 1, "KUNSTMEST", "Kunstmest KAS", 100, "2.00", "200.00");
    contract_line(2, 2, "ZAAIZAAD", "Zaaizaad gras", 50, "1.50", "75.00");
    // Without price and amount, to show that a zero amount is left empty in the sheet.
    contract_line(3, 3, "KALK", "Kalk", 10, "0", "0");
    call_off(1, "1", 900, "30", rt::make_date(2026, 11, 2));
    call_off(1, "2", 901, "50", rt::make_date(2026, 11, 20));
    // Slip 0 and no date: this call-off is ordered but not delivered. It must not lower the
    // remainder, which is 20 and not 10.
    call_off(1, "3", 0, "10", 0);
    call_off(2, "4", 902, "50", rt::make_date(2026, 12, 1));
    // The runs are given no contract number, so VAC has to hold this contract when a test starts;
    // it is filled last and left that way.
    VAC.clear();
    VAC.NUMMER = 17;
    VAC.RELATIE = customer;
    VAC.VALUTA = "EUR";
    VAC.REFERENTIE = "Seizoen 2027";
    VAC.DATUM = rt::make_date(2026, 10, 1);
    VAC.DATUMSTART = rt::make_date(2026, 10, 1);
    VAC.DATUMEIND = rt::make_date(2027, 9, 30);
    VAC.OPMERKINGEXTERN = "Levering op afroep binnen twee werkdagen.";
    seed(*Access::VERKOOPAFROEPCONTRACT);
  }
  // CONTACT carries the contract's number and so ties the line to contract 17; `id` is what the
  // order lines refer to.
  static void contract_line(std::uint16_t id, std::int16_t position, const char* article, const char* text,
                            std::int32_t quantity, const char* price, const char* amount) {
    VAR.clear();
    VAR.ID = id;
    VAR.CONTACT = 17;
    VAR.POSITIE = position;
    VAR.ARTIKEL = article;
    VAR.OMSCHRIJVING = text;
    VAR.AANTAL = quantity;
    VAR.EENHEID = "kg";
    VAR.PRIJS = dec(price);
    VAR.BEDRAG = dec(amount);
    seed(*Access::VERKOOPAFROEPREGEL);
  }
  // An order line points at its contract line through AFROEPCONTRACT. All of them share order
  // 5000, so `number` has to differ for each.
  static void call_off(std::uint16_t line, const char* number, std::int32_t slip, const char* delivered, rt::DateNum day) {
    REG.clear();
    REG.VERKOOPORDER = 5000;
    REG.VERKOOPORDERREGEL = dec(number);
    REG.AFROEPCONTRACT = line;
    REG.VERKOOPPAKBON = slip;
    REG.GELEVERD = dec(delivered);
    REG.BESTELD = dec(delivered);
    REG.MAGAZIJNDATUM = day;
    seed(*Access::REGEL);
  }
  // Walks the layout's control rows in key order and counts control 71, the caption row. A count
  // rather than a yes or no is needed to notice a row that was added twice.
  static int caption_rows(std::uint8_t layout) {
    int n = 0;
    EXPECT_EQ(Access::LAYOUTCONTROL->open(), rt::Severity::Benign);
    LYC.clear();
    LYC.LAYOUT = layout;
    // The rest of the buffer was cleared, so the key starts at the layout's first row. Reading
    // ends at the first row of another layout or at the end of the table.
    Access::LAYOUTCONTROL->set_from(LYC.LayoutKey);
    while (Access::LAYOUTCONTROL->try_next() == rt::data::Status::Ok && LYC.LAYOUT.value() == layout)
      if (LYC.CONTROL.value() == 71) ++n;
    Access::LAYOUTCONTROL->close();
    return n;
  }
};

// The contract with prices, total, remark and signature; its overview with deliveries and the
// remainder (100 less 30 and 50 leaves 20, a delivered line "0", an untouched line none); the
// layout's missing caption row added once.
TEST_P(CallOffContract, TheContractAndItsOverviewOfDeliveries) {
  // The layout is stored without any control rows, so the caption row is missing when the first
  // run with layout 4 starts.
  LAY.clear();
  LAY.NUMMER = 4;
  LAY.SOORT = "C";
  LAY.DOCUMENT = "Contract";
  seed(*Access::LAYOUT);
  const ovcodes::testing::PdfFrontEnd front_end(folder_ / "ongebruikt.pdf");
  // The first run prints the contract itself; the two after it pass 1 as the last argument and
  // give the overview. The second of those finds the caption row already there and must not add
  // another.
  EXPECT_EQ(ReportAfroepContract(0, 1, "M", "inkoop@klant.nl"), 1);
  EXPECT_EQ(ReportAfroepContract(4, 1, "M", "inkoop@klant.nl", 1), 1);
  EXPECT_EQ(ReportAfroepContract(4, 1, "M", "inkoop@klant.nl", 1), 1);
  EXPECT_EQ(caption_rows(4), 1);
  EXPECT_TRUE(shown().empty()) << shown()[0];

  const std::vector<rt::office::MailDraft> drafts = opener_->drafts();
  ASSERT_EQ(drafts.size(), 3u);
  EXPECT_EQ(drafts[0].subject, "Afroepcontract 17");
  EXPECT_EQ(drafts[0].attachments, (std::vector<fs::path>{documents_ / "Contract17.pdf"}));
  // The overview is named after the contract too, and since Contract17.pdf exists by then, it gets
  // "-1".
  EXPECT_EQ(drafts[1].attachments, (std::vector<fs::path>{documents_ / "Contract17-1.pdf"}));
  const std::string contract = pdf_text(documents_ / "Contract17.pdf");
  for (const char* t : {"Afroepcontract", "Seizoen 2027", "Kunstmest KAS", "200,00", "75,00", "Totaal ex. BTW", "275,00",
                        "Levering op afroep binnen twee werkdagen.", "Voor akkoord", "Plaats + datum:"})
    EXPECT_TRUE(letter_has(contract, t)) << t << "\n" << contract;
  EXPECT_FALSE(letter_has(contract, "Overzicht"));
  EXPECT_FALSE(letter_has(contract, "Restant"));

  const std::string overview = pdf_text(documents_ / "Contract17-1.pdf");
  for (const char* t : {"Overzicht", "Geleverd op", "2-11-2026", "900", "20-11-2026", "901", "902"})
    EXPECT_TRUE(letter_has(overview, t)) << t << "\n" << overview;
  EXPECT_EQ(occurrences(overview, "Restant"), 2) << overview;
  EXPECT_EQ(occurrences(overview, "Geleverd op"), 3) << overview;
  EXPECT_FALSE(letter_has(overview, "Voor akkoord"));
  EXPECT_FALSE(letter_has(overview, "Totaal ex. BTW"));
  const std::string info = ovcodes::testing::output_of("pdfinfo '" + (documents_ / "Contract17.pdf").string() + "'");
  EXPECT_EQ(info_field(info, "Title"), "Afroepcontract");
  EXPECT_EQ(info_field(info, "Subject"), "Afroepcontract 17");
  EXPECT_EQ(ovcodes::testing::output_of("pdftoppm -r 96 -png -singlefile -f 1 -l 1 '" +
                                        (documents_ / "Contract17-1.pdf").string() + "' ovprint_afroepcontract 2>&1"),
            "");
}

// The sheet: seven columns with amounts as numbers and a total that adds them; the overview
// four columns with the deliveries and the remainder, and no total.
TEST_P(CallOffContract, TheSheetAddsItsAmountsAndTheOverviewShowsDeliveries) {
  EXPECT_EQ(ReportAfroepContract(0, 1, "E", ""), 1);
  EXPECT_EQ(ReportAfroepContract(0, 1, "E", "", 1), 1);
  const std::vector<fs::path> opened = opener_->opened();
  ASSERT_EQ(opened.size(), 2u);
  {
    const auto s = rt::office::testing::read_xlsx(opened[0]).at(0);
    // A cell that does not exist reads as "-", which keeps it apart from a cell that exists with
    // an empty value.
    auto value = [&](const char* at) { return s.cell(at) != nullptr ? s.cell(at)->value : std::string("-"); };
    EXPECT_EQ(value("A1"), "Afroepcontract 17");
    EXPECT_EQ(value("G3"), "Bedrag");
    EXPECT_EQ(value("G4"), "200");
    // Type "n" is a number in the sheet's XML; an amount stored as text would look the same but be
    // skipped by SUM.
    EXPECT_EQ(s.cell("G4")->type, "n");
    EXPECT_EQ(value("G6"), "-") << "an amount of 0 is left empty";
    EXPECT_EQ(value("F7"), "Totaal");
    ASSERT_NE(s.cell("G7"), nullptr);
    // The title is in row 1, the headings are in row 3 and the three lines in rows 4 to 6, so the
    // total stands in row 7 and spans G4 to G6, the empty cell included.
    EXPECT_EQ(s.cell("G7")->formula, "SUM(G4:G6)");
    EXPECT_TRUE(s.cell("G7")->bold);
  }
  {
    const auto s = rt::office::testing::read_xlsx(opened[1]).at(0);
    auto value = [&](const char* at) { return s.cell(at) != nullptr ? s.cell(at)->value : std::string("-"); };
    EXPECT_EQ(value("D3"), "Eenheid");
    EXPECT_EQ(value("E3"), "-");
    EXPECT_EQ(value("B5"), "Geleverd op 2-11-2026 pakbon 900");
    EXPECT_EQ(value("C5"), "30");
    EXPECT_EQ(value("B7"), "Restant");
    EXPECT_EQ(value("C7"), "20");
    EXPECT_EQ(value("B10"), "Restant");
    EXPECT_EQ(value("C10"), "0");
    EXPECT_EQ(value("A11"), "KALK");
    // KALK has no deliveries, so no rows follow it, and the overview ends without a total.
    EXPECT_EQ(value("A12"), "-");
  }
}

// Each fixture class with TEST_P tests needs its own instantiation, derived ones too; without it
// googletest reports the suite as uninstantiated and its tests do not run.
INSTANTIATE_TEST_SUITE_P(Drivers, Letters, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });
INSTANTIATE_TEST_SUITE_P(Drivers, Reminder, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });
INSTANTIATE_TEST_SUITE_P(Drivers, Statement, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });
INSTANTIATE_TEST_SUITE_P(Drivers, CallOffContract, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovprint::testing
