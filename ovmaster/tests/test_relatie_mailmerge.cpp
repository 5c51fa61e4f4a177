// The relations' mail merge: the data file's lines (address lines moved up, salutations, the
// country line, quoting) read back as records, and the run over the relations that the filter
// passes: one copy of the letter per relation, the data file gone afterwards, nothing merged
// after a cancel or a line that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/mail_merge.h"
#include "ovmaster/relations/relatie_mailmerge.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "ovmaster/tests/template_support.h"
#include "runtime/core/ini.h"
#include "runtime/data/open_guard.h"
#include "runtime/office/desktop_open.h"
#include "runtime/office/templates.h"
#include "runtime/ui/process_manager.h"

namespace ovmaster::testing {
namespace {

namespace fs = std::filesystem;
using ovcodes::testing::KeptFiles;
using ovlogic::MergeLine;
using rt::MessageAnswer;

class MailMergeTest : public RelationTest {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    GLO::USERMAP = (folder_ / "jan").string();
    previous_opener_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    RelationTest::TearDown();
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    CON::VOORKEUREN = "";
  }

  // Three countries, debtors that show every rule and two that the run must leave out.
  void world() {
    for (auto [code, naam] : {std::pair{"NL", "Nederland"}, std::pair{"BE", "België"}, std::pair{"DE", "Duitsland"}})
      insert(Access::LAND, [&] {
        LND.CODE = code;
        LND.NAAM = naam;
      });
    insert(Access::GROEP, [] {
      GRP.NUMMER = 1;
      GRP.SOORT = "D";
      GRP.NAAM = "Groothandel";
    });
    insert(Access::GROEP, [] {
      GRP.NUMMER = 2;
      GRP.SOORT = "C";
      GRP.NAAM = "Leveranciers";
    });
    person(1, 101, "Berg", "van der", "Anna", "V", "D");
    person(2, 102, "Jansen", "", "Piet", "M", "D");
    // A contact in Belgium with a postal address: every line filled but the last.
    relation(101, "Van Dijk; Zonen", [] {
      REL.CONTACTPERSOON = 1;
      REL.ADRES = "Kerkstraat";
      REL.HUISNUMMER = 5;
      REL.POSTCODE = "1234 AB";
      REL.PLAATS = "Utrecht";
      REL.ADRES2 = "Postbus";
      REL.HUISNUMMER2 = 12;
      REL.POSTCODE2 = "9000";
      REL.PLAATS2 = "Gent";
      REL.LAND = "BE";
    });
    // A postal postcode without a postal street: the visit address serves.
    relation(102, "Bakkerij \"De Zon\"", [] {
      REL.NAAMEXTRA = "Afdeling inkoop";
      REL.CONTACTPERSOON = 2;
      REL.ADRES = "Molenweg";
      REL.HUISNUMMER = 7;
      REL.TOEVOEGING = "a";
      REL.POSTCODE = "3511 AA";
      REL.PLAATS = "Utrecht";
      REL.POSTCODE2 = "9999 ZZ";
      REL.PLAATS2 = "Nergens";
      REL.LAND = "NL";
    });
    // No contact person; a contact number whose person is gone counts as none.
    relation(103, "Zonder Contact", [] {
      REL.CONTACTPERSOON = 9;
      REL.POSTCODE = "5678 CD";
      REL.PLAATS = "Ergens";
    });
    relation(104, "Vervallen Handel", [] { REL.VERVALLEN = 1; });
    relation(105, "Leverancier", [] {
      REL.SOORT = "C";
      REL.GROEP = 2;
    });
  }

  template <class Fill>
  void relation(int nummer, const char* naam, Fill fill) {
    insert(Access::RELATIE, [&] {
      REL.NUMMER = nummer;
      REL.SOORT = "D";
      REL.GROEP = 1;
      REL.NAAM = naam;
      REL.ZOEKNAAM = naam;
      REL.LAND = "NL";
      fill();
    });
  }
  void person(int nummer, int relatie, const char* naam, const char* tussenvoegsel, const char* voornaam,
              const char* geslacht, const char* titel) {
    insert(Access::PERSOON, [&] {
      PER.NUMMER = nummer;
      PER.RELATIE = relatie;
      PER.NAAM = naam;
      PER.TUSSENVOEGSEL = tussenvoegsel;
      PER.VOORNAAM = voornaam;
      PER.GESLACHT = geslacht;
      PER.TITEL = titel;
      PER.MOBIEL = "06-" + std::to_string(nummer);
    });
  }

  // The lines of the stored relations, in this order, on the test's thread.
  static std::vector<MergeLine> lines(const std::vector<int>& numbers, bool contact, char adres,
                                      std::string_view own_country) {
    const rt::OpenGuard tables({Access::RELATIE, Access::PERSOON, Access::LAND});
    std::vector<MergeLine> out;
    for (int n : numbers) {
      REL.clear();
      REL.NUMMER = n;
      EXPECT_EQ(Access::RELATIE->fetch(REL.NummerKey), rt::Severity::Benign);
      out.push_back(ovlogic::merge_line_of_relation(contact, adres, own_country));
    }
    return out;
  }

  // The debtors merged into `sjabloon` on a thread of its own, with the options window's
  // choices; `after_row` looks at each relation written.
  rt::ui::testing::Run<int> merge(fs::path sjabloon, std::string contact = "S", std::string sort = "U",
                                  std::string adres = "P", RelatieKeuze keuze = {},
                                  std::function<void()> after_row = {}) {
    return driver_->start("MailMergeRelatie", [=] {
      mail_merge_relatie("D", contact, sort, adres, keuze, sjabloon.string(), after_row, after_row ? 1 : 0);
      return 0;
    });
  }

  // The debtors by name into a small letter: one copy each, the data file gone afterwards.
  void expect_one_copy_per_debtor() {
    world();
    const fs::path sjabloon = make_docx_template(folder_ / "brief.docx", {"Geachte [Aanhef],", "[Naw1]|[Naw5]"});
    std::string data_file;
    auto run = merge(sjabloon, "S", "N", "P", {}, [&data_file] { data_file = BST::EXPORT; });
    run.result();
    ASSERT_EQ(opened().size(), 1u);
    const fs::path result = opened()[0];
    EXPECT_EQ(result.parent_path(), folder_ / "jan");
    EXPECT_TRUE(result.filename().string().starts_with("brief ")) << result;
    EXPECT_EQ(result.extension(), ".docx");
    // By name; the expired debtor and the creditor left out; "EigenLandcode" unset counts as the
    // Netherlands, so only Belgium is named.
    EXPECT_EQ(docx_paragraphs(result),
              (std::vector<std::string>{"Geachte heer Jansen,", "Bakkerij \"De Zon\"|3511 AA  Utrecht", "\f",
                                        "Geachte mevrouw Van der Berg,", "Van Dijk; Zonen|BELGIË", "\f",
                                        "Geachte heer/mevrouw,", "Zonder Contact|"}));
    ASSERT_FALSE(data_file.empty());
    EXPECT_FALSE(fs::exists(data_file));
    EXPECT_EQ(temporary_files(), std::vector<fs::path>{result});
  }

  std::vector<fs::path> opened() const { return opener_->opened(); }
  // What is left in the temporary folder.
  std::vector<fs::path> temporary_files() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder_ / "jan", ec)) out.push_back(e.path());
    return out;
  }

  std::shared_ptr<KeptFiles> opener_ = std::make_shared<KeptFiles>();

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

const MergeLine van_dijk{101,
                         {"Van Dijk; Zonen", "t.a.v. Anna van der Berg", "Postbus 12", "9000  Gent", "BELGIË", ""},
                         "mevrouw Van der Berg"};
const MergeLine bakkerij{
    102, {"Bakkerij \"De Zon\"", "Afdeling inkoop", "t.a.v. Piet Jansen", "Molenweg 7 a", "3511 AA  Utrecht", ""},
    "heer Jansen"};
const MergeLine zonder_contact{103, {"Zonder Contact", "5678 CD  Ergens", "", "", "", ""}, "heer/mevrouw"};

TEST_F(MailMergeTest, LinesMoveUpTakeTheContactsSalutationAndNameOnlyForeignCountries) {
  world();
  EXPECT_EQ(lines({101, 102, 103}, true, 'P', "NL"), (std::vector<MergeLine>{van_dijk, bakkerij, zonder_contact}));

  // Without the contact: no "t.a.v." and the same salutation for everyone; the visit address;
  // the own country Belgium, so the Dutch relation gets its country.
  const std::vector<MergeLine> plain = lines({101, 102}, false, 'B', "BE");
  EXPECT_EQ(plain[0], (MergeLine{101, {"Van Dijk; Zonen", "Kerkstraat 5", "1234 AB  Utrecht", "", "", ""}}));
  EXPECT_EQ(plain[1], (MergeLine{102,
                                 {"Bakkerij \"De Zon\"", "Afdeling inkoop", "Molenweg 7 a", "3511 AA  Utrecht",
                                  "NEDERLAND", ""}}));

  struct Salutation {
    const char *geslacht, *tussenvoegsel, *naam, *expected;
  };
  for (const Salutation& s : {Salutation{"V", "van der", "Berg", "mevrouw Van der Berg"},
                              Salutation{"M", "", "Jansen", "heer Jansen"}, Salutation{"", "  de ", "Vries", "heer De Vries"},
                              Salutation{"V", "'t", "Hart", "mevrouw 't Hart"}})
    EXPECT_EQ(ovlogic::salutation(s.geslacht, s.tussenvoegsel, s.naam), s.expected) << s.naam;
}

TEST_F(MailMergeTest, TheDataFileQuotesWhatWouldShiftItsFieldsAndReadsBack) {
  world();
  const std::vector<MergeLine> written = lines({101, 102, 103}, true, 'P', "NL");
  std::string bytes;
  std::vector<rt::office::TemplateRecord> records;
  fs::path path;
  {
    ovlogic::MergeFile file;
    ASSERT_TRUE(file.open());
    path = file.path();
    EXPECT_EQ(BST::EXPORT, path.string());
    for (const MergeLine& l : written) ASSERT_TRUE(file.add(l));
    file.close();
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    records = ovlogic::read_merge_file(path);
  }
  EXPECT_FALSE(fs::exists(path)) << "the writer removes its file";

  // Code page 1252, CR LF, quotes only where a value holds the separator or a quote.
  EXPECT_EQ(bytes,
            "Nummer;Naw1;Naw2;Naw3;Naw4;Naw5;Naw6;Aanhef\r\n"
            "101;\"Van Dijk; Zonen\";t.a.v. Anna van der Berg;Postbus 12;9000  Gent;BELGI\xCB;;mevrouw Van der Berg\r\n"
            "102;\"Bakkerij \"\"De Zon\"\"\";Afdeling inkoop;t.a.v. Piet Jansen;Molenweg 7 a;3511 AA  Utrecht;;"
            "heer Jansen\r\n"
            "103;Zonder Contact;5678 CD  Ergens;;;;;heer/mevrouw\r\n");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], (rt::office::TemplateRecord{{"Nummer", "101"},
                                                    {"Naw1", "Van Dijk; Zonen"},
                                                    {"Naw2", "t.a.v. Anna van der Berg"},
                                                    {"Naw3", "Postbus 12"},
                                                    {"Naw4", "9000  Gent"},
                                                    {"Naw5", "BELGIË"},
                                                    {"Naw6", ""},
                                                    {"Aanhef", "mevrouw Van der Berg"}}));
  EXPECT_EQ(records[1][1].second, "Bakkerij \"De Zon\"");
  EXPECT_EQ(records[2][7].second, "heer/mevrouw");

  // What another program may write: LF alone, a quoted line break, no end after the last line.
  EXPECT_EQ(ovlogic::parse_separated("a;\"b\r\nc\";\n\n\"\";x"),
            (std::vector<std::vector<std::string>>{{"a", "b\r\nc", ""}, {"", "x"}}));
}

TEST_F(MailMergeTest, TheRunMergesOneCopyPerPassingRelationInOrderAndRemovesItsDataFile) {
  expect_one_copy_per_debtor();
}

TEST_F(MailMergeTest, TheRunOnTheDataServer) {
  if (!use_data_server()) return;
  expect_one_copy_per_debtor();
}

TEST_F(MailMergeTest, ACancelNoPassingRelationOrARefusedTemplateLeavesNoFile) {
  world();
  const fs::path sjabloon = make_docx_template(folder_ / "brief.docx", {"[Naw1]"});
  // "Annuleren" after the first relation, taken before the second.
  int rows = 0;
  std::string caption, tip;
  auto run = merge(sjabloon, "S", "U", "P", {}, [&] {
    if (++rows != 1) return;
    const rt::ui::WindowRef progress = rt::ui::active_window(rt::thread_number());
    const auto snapshot = progress.snapshot();
    caption = snapshot->caption;
    const rt::ui::Control* cancel = snapshot->find(rt::ui::progress_cancel_name);
    ASSERT_NE(cancel, nullptr);
    tip = cancel->tooltip;
    progress.post(rt::ui::Event{.kind = rt::ui::EventKind::Accepted, .control = cancel->id});
  });
  run.result();
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(caption, "Exporteren naar Microsoft Word");
  EXPECT_EQ(tip, "Bewerking afbreken");

  // A filter that no debtor passes: no message, no document.
  RelatieKeuze none;
  none.land = "DE";
  merge(sjabloon, "S", "U", "P", none).result();

  // A template the engine cannot take: its message, and no half document.
  const fs::path oud = folder_ / "oud.doc";
  std::ofstream(oud, std::ios::binary) << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(504, '\0');
  auto refused = merge(oud);
  rt::ui::testing::Screen message = driver_->wait_for("Fout");
  EXPECT_NE(message.message().text.find("(.doc)"), std::string::npos) << message.message().text;
  message.answer(MessageAnswer::Ok);
  refused.result();

  EXPECT_TRUE(opened().empty());
  EXPECT_TRUE(temporary_files().empty());
}

// The letter that comes with the program: put in a templates' folder the program makes (never
// again in one the user keeps), it takes each relation's address block and salutation. A
// template with fields of the user's own guessing is told, with the fields there are.
TEST_F(MailMergeTest, TheExampleLetterComesWithANewTemplateFolderAndTakesEachRelationsAddress) {
  world();
  CON::VOORKEUREN = (folder_ / "appset.ini").string();
  const fs::path templates = folder_ / "Sjablonen";
  ASSERT_TRUE(rt::IniFile(CON::VOORKEUREN.get()).put("AppSet", "TemplateFolder", templates.string()));
  EXPECT_EQ(ovlogic::template_folder(), templates.string());
  const fs::path example = templates / ovlogic::example_letter_name;
  ASSERT_TRUE(fs::is_regular_file(example));

  merge(example).result();
  ASSERT_EQ(opened().size(), 1u);
  std::vector<std::string> paragraphs = docx_paragraphs(opened()[0]);
  const auto letters = std::count(paragraphs.begin(), paragraphs.end(), "\f") + 1;
  EXPECT_EQ(letters, 3);
  paragraphs.resize(12);
  EXPECT_EQ(paragraphs, (std::vector<std::string>{"Van Dijk; Zonen", "t.a.v. Anna van der Berg", "Postbus 12",
                                                  "9000  Gent", "BELGIË", "", "", "", "Relatienummer: 101",
                                                  "Betreft: voorbeeldbrief", "", "Geachte mevrouw Van der Berg,"}));

  fs::remove(example);
  EXPECT_EQ(ovlogic::template_folder(), templates.string());
  EXPECT_FALSE(fs::exists(example)) << "the folder is the user's once it is there";

  const fs::path own = folder_ / "eigen.docx";
  ASSERT_TRUE(rt::office::write_docx(own, R"(<w:p><w:fldSimple w:instr=" MERGEFIELD Naam "><w:r><w:t>«Naam»</w:t></w:r></w:fldSimple></w:p>)").ok);
  auto refused = merge(own);
  rt::ui::testing::Screen message = driver_->wait_for("Fout");
  EXPECT_EQ(message.message().text,
            "Het sjabloon \"eigen.docx\" bevat het samenvoegveld «Naam», dat niet bestaat. De samenvoegvelden zijn "
            "Nummer, Naw1, Naw2, Naw3, Naw4, Naw5, Naw6 en Aanhef.");
  message.answer(MessageAnswer::Ok);
  refused.result();
  EXPECT_EQ(opened().size(), 1u);
}

TEST_F(MailMergeTest, ALineThatCannotBeWrittenStopsTheRunWithOneMessage) {
  world();
  const fs::path sjabloon = make_docx_template(folder_ / "brief.docx", {"[Naw1]"});
  // The data file goes away under the run after the first relation: the second cannot be
  // written, and the third is not tried (it would ask a second message).
  int rows = 0;
  std::string data_file;
  auto run = merge(sjabloon, "S", "U", "P", {}, [&] {
    if (++rows == 1) {
      data_file = BST::EXPORT;
      Access::EXPORT->close();
    }
  });
  rt::ui::testing::Screen message = driver_->wait_for("Fout");
  EXPECT_EQ(message.message().text, "Record kan niet worden toegevoegd.");
  EXPECT_EQ(message.message().icon, rt::MessageIcon::Stop);
  message.answer(MessageAnswer::Ok);
  run.result();
  EXPECT_EQ(rows, 1);
  EXPECT_TRUE(opened().empty());
  EXPECT_FALSE(data_file.empty());
  EXPECT_TRUE(temporary_files().empty());
}

}  // namespace
}  // namespace ovmaster::testing
