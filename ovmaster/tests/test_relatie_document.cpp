// The relation form's "Document": a template chosen in the file dialog from the template folder,
// its fifteen placeholders filled from the relation and its contact person, as a new document
// that opens with the desktop's program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ovcodes/tests/report_support.h"
#include "ovmaster/tests/relatie_form_fixture.h"
#include "ovmaster/tests/template_support.h"
#include "runtime/core/ini.h"
#include "runtime/office/desktop_open.h"

namespace ovmaster::testing {
namespace {

namespace fs = std::filesystem;
using ovcodes::testing::KeptFiles;
using rt::MessageAnswer;
using rt::ui::Request;
using rt::ui::testing::Screen;

const std::vector<std::string> placeholders = {
    "[naam]",     "[naamextra]", "[adres]",      "[postadres]",  "[postcode]",     "[postpostcode]",
    "[plaats]",   "[postplaats]", "[land]",      "[telefoon]",   "[telefax]",      "[btw-nummer]",
    "[contactpersoon]", "[aanhef]", "[mobiel]"};

class RelatieDocumentTest : public RelatieFormTest {
protected:
  void SetUp() override {
    RelatieFormTest::SetUp();
    GLO::USERMAP = (folder_ / "jan").string();
    CON::VOORKEUREN = (folder_ / "appset.ini").string();
    rt::IniFile(CON::VOORKEUREN.get()).put("AppSet", "TemplateFolder", (folder_ / "Sjablonen").string());
    fs::create_directories(folder_ / "Sjablonen");
    previous_opener_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    RelatieFormTest::TearDown();
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    CON::VOORKEUREN = "";
  }

  // "Document" on the form of `number`, the dialog answered with `chosen` (empty: cancelled);
  // what the dialog asked.
  rt::ui::DialogRequest letter(std::int32_t number, const fs::path& chosen, const std::string& typed_name = {}) {
    auto run = form(Request::Change, "D", number);
    Screen f = run.screen();
    if (!typed_name.empty()) f.type("?REL:NAAM", typed_name);
    f.press("?Document");
    Screen dialog = run.screen();
    const rt::ui::DialogRequest asked = dialog.dialog();
    dialog.answer(rt::ui::DialogAnswer{.chosen = !chosen.empty(), .file = chosen.string()});
    Screen after = run.screen();
    if (after.kind() == rt::ui::WindowKind::Message) {
      message_ = after.message().text;
      after.answer(MessageAnswer::Ok);
    }
    Screen back = run.screen();
    back.press("?Annuleren");
    if (!run.ended()) run.screen().answer(MessageAnswer::Yes);
    run.result();
    return asked;
  }

  std::shared_ptr<KeptFiles> opener_ = std::make_shared<KeptFiles>();
  std::string message_;

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

TEST_F(RelatieDocumentTest, TheFifteenPlaceholdersFollowThePostalAddressAndTheContact) {
  seed_codes();
  insert(Access::PERSOON, [] {
    PER.NUMMER = 7;
    PER.RELATIE = 1001;
    PER.VOORNAAM = "Anna";
    PER.TUSSENVOEGSEL = "van der";
    PER.NAAM = "Berg";
    PER.GESLACHT = "V";
    PER.TITEL = "M";
    PER.MOBIEL = "06-12345678";
  });
  // A postal street without a postal place: the post place is blank, as the post address says.
  add_relation(1001, "D", "Van Dijk Agrarisch", [] {
    REL.NAAMEXTRA = "Afdeling inkoop";
    REL.ADRES = "Kerkstraat";
    REL.HUISNUMMER = 5;
    REL.POSTCODE = "1234 AB";
    REL.PLAATS = "Utrecht";
    REL.ADRES2 = "Postbus";
    REL.HUISNUMMER2 = 12;
    REL.POSTCODE2 = "1200 AA";
    REL.LAND = "BE";
    REL.TELEFOON = "030-1234567";
    REL.TELEFAX = "030-7654321";
    REL.BTWREGNR = "BE0123456749";
    REL.CONTACTPERSOON = 7;
  });
  // Only a visit address and no contact: the post lines take the visit address, the contact's
  // placeholders become empty.
  add_relation(1002, "D", "Bakkerij & Zn", [] {
    REL.ADRES = "Molenweg";
    REL.HUISNUMMER = 7;
    REL.POSTCODE = "3511 AA";
    REL.PLAATS = "Amersfoort";
    REL.POSTCODE2 = "9999 ZZ";
  });
  const fs::path sjabloon = make_docx_template(folder_ / "Sjablonen" / "brief.docx", placeholders);

  const rt::ui::DialogRequest asked = letter(1001, sjabloon);
  EXPECT_EQ(asked.title, "Selecteer een bestand");
  EXPECT_EQ(fs::path(asked.folder), folder_ / "Sjablonen");
  ASSERT_FALSE(asked.filters.empty());
  EXPECT_EQ(asked.filters[0].patterns, "*.docx *.odt *.doc");
  // A name typed and not yet stored is the letter's.
  letter(1002, sjabloon, "Bakkerij & Zonen");

  const std::vector<fs::path> documents = opener_->opened();
  ASSERT_EQ(documents.size(), 2u);
  EXPECT_NE(documents[0], documents[1]);
  EXPECT_EQ(documents[0].parent_path(), folder_ / "jan");
  EXPECT_EQ(docx_paragraphs(documents[0]),
            (std::vector<std::string>{"Van Dijk Agrarisch", "Afdeling inkoop", "Kerkstraat 5", "Postbus 12", "1234 AB",
                                      "1200 AA", "Utrecht", "", "België", "030-1234567", "030-7654321",
                                      "BE0123456749", "Anna van der Berg", "mevrouw Van der Berg", "06-12345678"}));
  EXPECT_EQ(docx_paragraphs(documents[1]),
            (std::vector<std::string>{"Bakkerij & Zonen", "", "Molenweg 7", "Molenweg 7", "3511 AA", "3511 AA",
                                      "Amersfoort", "Amersfoort", "Nederland", "", "", "", "", "", ""}));
  // The template stays as it was.
  EXPECT_EQ(docx_paragraphs(sjabloon), placeholders);
}

TEST_F(RelatieDocumentTest, ACancelledDialogWritesNothingAndAnOldDocumentIsRefusedWithAMessage) {
  seed_codes();
  add_relation(1001, "D", "Van Dijk Agrarisch");
  letter(1001, {});
  EXPECT_TRUE(message_.empty());

  const fs::path oud = folder_ / "Sjablonen" / "oud.doc";
  std::ofstream(oud, std::ios::binary) << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(504, '\0');
  letter(1001, oud);
  EXPECT_NE(message_.find("(.doc)"), std::string::npos) << message_;

  EXPECT_TRUE(opener_->opened().empty());
  std::error_code ec;
  EXPECT_TRUE(fs::is_empty(folder_ / "jan", ec) || !fs::exists(folder_ / "jan"));
}

}  // namespace
}  // namespace ovmaster::testing
