// The reference chart of accounts as an XML file: what the export writes, what the import
// takes and refuses, and that a refused or broken import changes nothing.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#if defined(__linux__)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// Exercises the export and import of the reference chart as an XML file: through the windows as
// the user runs them, through rgs::Replacement directly on the tables, with randomly damaged
// files, and with a process killed halfway. account() and rgs_file() build the input, seed() and
// link() fill the chart and the ledger accounts that refer to it, and table() and links() read
// both back, so a test can compare the state before and after. The environment declared here is
// what the kill test hands on to the process it spawns.
extern char** environ;
#endif

#include "ovbase/dictionary/globals_constants.h"
#include "ovpick/referentie_schema_uitwisseling_xml.h"
#include "ovpick/tests/rgs_exchange_support.h"
#include "runtime/core/text.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"
#include "runtime/ui/process_manager.h"

namespace ovpick::testing {
namespace {

using Phase = rgs::Replacement::Phase;
using Rows = std::vector<std::string>;

// One account on one line, so that a fault's line number can be worked out. The values go in
// unescaped: callers pass references, CDATA, child markup or bytes of another encoding on purpose.
std::string account(std::string_view code, std::string_view number, std::string_view description, std::string_view dc,
                    std::string_view level, std::string_view wrapper = "") {
  return "<Account><Reference>" + std::string(code) + "</Reference><Number>" + std::string(number) +
         "</Number><Description>" + std::string(description) + "</Description><Balance>" + std::string(dc) +
         "</Balance><Level>" + std::string(level) + "</Level><Wrapper>" + std::string(wrapper) + "</Wrapper></Account>\n";
}

std::string rgs_file(std::string_view accounts, std::string_view encoding = "ISO-8859-1") {
  std::string head = encoding.empty() ? std::string() : "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>\n";
  return head +
         "<RGS>\n<Head TimeStamp=\"2026-12-14T08:00:00Z\"><Description>Referentie Grootboekschema</Description>"
         "<Version>2.0</Version></Head>\n<Accounts>\n" +
         std::string(accounts) + "</Accounts>\n</RGS>\n";
}

std::string source_dir() { return OVPICK_SOURCE_DIR; }

// xmllint's verdict on a file against our schema: empty when it passes.
std::string lint(const std::filesystem::path& file) {
  // The verdict goes to a file beside the one checked, as std::system gives back only a status.
  const std::filesystem::path out = file.string() + ".lint";
  const std::string command = "xmllint --noout --nonet --schema '" + source_dir() +
                              "/referentie_schema_uitwisseling.xsd' '" + file.string() + "' > '" + out.string() +
                              "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(out);
  // The extra parentheses keep this from being parsed as a function declaration; the {} is the
  // end-of-stream iterator.
  const std::string said((std::istreambuf_iterator<char>(in)), {});
  // xmllint also prints a line when the file passes, so the status decides and not the output. A
  // failure without output still gives a text, as an empty result would count as a pass.
  return status == 0 ? std::string() : said.empty() ? "xmllint failed" : said;
}

// ------------------------------------------------------------------------------------------
// Export and import as the user runs them

TEST_F(RgsExchangeTest, ExportAndImportGiveBackEveryValueAndKeepOrBlankTheLinks) {
  // The length is counted in characters: 251 plus 4 is 255, though the last four take 10 bytes in
  // UTF-8.
  const std::string long_description = std::string(251, 'o') + "éë€‘";  // 255 characters
  // The second account has a code of 13 characters and a number of 10, the longest taken; one
  // character more is refused in the test of unfit files. The third has leading blanks, which must
  // survive the round trip.
  seed({{"A&<>\"'", "n&1", "é ë € ‘ ’ & < > \" '", "D", 1, ""},
        {"ABCDEFGHIJKLM", "1234567890", long_description.c_str(), "C", 5, "ZYXWVUTSRQPON"},
        {"  Vooraan", "", "  twee spaties vooraan", "D", 3, "A&<>\"'"}});
  // Two ledger accounts refer to codes of the chart and the third has none, so both keeping and
  // blanking the links can be seen.
  link({{1000, "A&<>\"'"}, {2000, "ABCDEFGHIJKLM"}, {3000, ""}});
  const Rows before = table();
  const Rows linked = links();

  run_export();
  EXPECT_EQ(messages_, Rows{});
  const std::string bytes = read(exported());
  EXPECT_TRUE(bytes.starts_with("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n")) << bytes.substr(0, 60);
  EXPECT_NE(bytes.find("<!--" + std::string(CON::APPLICATIE) + " Versie " + CON::VERSIE.to_string() + " Build " +
                       std::to_string(CON::BUILD) + "-->"),
            std::string::npos);
  // The moment of export differs on each run, so only its form is checked.
  EXPECT_TRUE(std::regex_search(bytes, std::regex("<Head TimeStamp=\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\">")));
  // é and ë as one byte each, what ISO-8859-1 lacks as references, the markup escaped.
  EXPECT_NE(bytes.find("\xE9 \xEB &#8364; &#8216; &#8217; &amp; &lt; &gt;"), std::string::npos);
  EXPECT_NE(bytes.find("<Reference>A&amp;&lt;&gt;"), std::string::npos);
  EXPECT_EQ(lint(exported()), "");

  // "Nee" keeps the ledger accounts' links. The codes in the file are already in the table, and as
  // the table is replaced as a whole they do not count as duplicates.
  EXPECT_EQ(run_import(exported(), "Nee"), "Er zijn 3 van de 3 items geïmporteerd.");
  EXPECT_EQ(table(), before);
  EXPECT_EQ(links(), linked);

  EXPECT_EQ(run_import(exported(), "Ja"), "Er zijn 3 van de 3 items geïmporteerd.");
  EXPECT_EQ(table(), before);
  // "Ja" blanks the links even though the imported chart holds the same codes again.
  EXPECT_EQ(links(), (Rows{"1000>", "2000>", "3000>"}));
}

TEST_F(RgsExchangeTest, AnEmptyTableRoundTripsAndKeptLinksToGoneCodesAreCounted) {
  run_export();
  const std::string bytes = read(exported());
  EXPECT_NE(bytes.find("<Version>2.0</Version>"), std::string::npos);
  // Without accounts the element is still written, closed in itself; the import needs it, as a
  // file without <Accounts> is refused.
  EXPECT_NE(bytes.find("<Accounts/>"), std::string::npos) << bytes;
  EXPECT_EQ(lint(exported()), "");

  seed({{"B1", "1", "Een", "D", 1, ""}, {"B2", "2", "Twee", "C", 2, ""}});
  link({{1000, "B1"}, {2000, ""}});
  // The import empties the chart but keeps the links. Ledger account 1000 still names B1, which is
  // gone, and is counted; 2000 has no code and is not.
  EXPECT_EQ(run_import(exported(), "Nee"),
            "Er zijn 0 van de 0 items geïmporteerd. 1 grootboekrekening verwijst naar een code die niet meer bestaat.");
  EXPECT_EQ(table(), Rows{});
  EXPECT_EQ(links(), (Rows{"1000>B1", "2000>"}));
}

TEST_F(RgsExchangeTest, TheOldFileStaysUnlessTheNewOneIsWrittenWhole) {
  seed({{"B1", "1", "Een", "D", 1, ""}});
  write("001/RGS20.XML", "oud");
  // Makes sure that the old file was put exactly where the export will write.
  ASSERT_EQ(read(exported()), "oud");
  const std::string failed = "Het Referentie Grootboekschema kon niet worden geëxporteerd.";

  // The answer No declines to overwrite the old file, and the failure is then told without a
  // reason after it.
  run_export(rt::MessageAnswer::No);
  EXPECT_EQ(messages_, Rows{failed});
  EXPECT_EQ(read(exported()), "oud");

  // Abandoned halfway (a failure, "Annuleren"): neither the target nor the temporary file changes.
  {
    // The block ends without the file being finished, so the writer's destruction is what abandons
    // the export.
    rgs::Writer w;
    ASSERT_TRUE(w.begin(exported(), "x", "2026-12-14T08:00:00Z"));
    ASSERT_TRUE(w.add({"B1", "1", "Een", "D", "1", ""}));
    // A value XML cannot carry at all fails the file, not the program.
    EXPECT_FALSE(w.add({"B2", "2", "bel\x07", "D", "1", ""}));
    // XML 1.0 has no way to write control character 7, not even as a reference, so add() refuses
    // the row and why() names the character.
    EXPECT_NE(w.why().find("stuurteken 7"), std::string::npos) << w.why();
  }
  EXPECT_EQ(read(exported()), "oud");

  messages_.clear();
  run_export(rt::MessageAnswer::Yes);
  EXPECT_EQ(messages_, Rows{});
  EXPECT_NE(read(exported()).find("<Reference>B1</Reference>"), std::string::npos);
  // Looks at each name that begins with RGS20, so a temporary file left by the abandoned writer or
  // by the finished export would show here.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(admin_))
    if (e.path().filename().string().starts_with("RGS20")) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, Rows{"RGS20.XML"});

  // A folder that is not there: the window's message, with the reason under it.
  GLO::ADMINMAP = (folder_ / "weg").string();
  messages_.clear();
  run_export();
  ASSERT_EQ(messages_.size(), 1u);
  // The reason follows the fixed sentence after a bar; its wording is left open, as it can come
  // from the system.
  EXPECT_TRUE(messages_[0].starts_with(failed + "|")) << messages_[0];
}

TEST_F(RgsExchangeTest, AnExportCancelledInItsProgressWindowLeavesTheOldFile) {
  {
    const rt::OpenGuard open(*Access::REFERENTIEGROOTBOEKSCHEMA);
    rt::Transaction t({Access::REFERENTIEGROOTBOEKSCHEMA});
    // Enough rows to keep the export busy for several ticks of its window, so that the cancel
    // arrives while it runs. They go in through the table's store within one transaction. Codes
    // run from C100000 to C159999, all different, and the numbers stay blank, which many accounts
    // may share.
    for (int i = 0; i < 60000; ++i) {
      RGS.clear();
      RGS.CODE = "C" + std::to_string(100000 + i);
      RGS.DC = "D";
      RGS.NIVEAU = 1;
      rt::data::RowId id = 0;
      ASSERT_EQ(Access::REFERENTIEGROOTBOEKSCHEMA->table_store()->insert(RGS, id), rt::data::Status::Ok);
    }
    ASSERT_EQ(t.commit(), rt::data::Status::Ok);
  }
  write("001/RGS20.XML", "oud");
  auto run = driver_->start("ExportReferentieGrootboekschema", [] { ExportReferentieGrootboekschema(); });
  // The old file exists, so the export first asks whether it may be overwritten.
  run.screen().answer(rt::MessageAnswer::Yes);
  rt::ui::testing::Screen progress = run.screen();
  EXPECT_EQ(progress.caption(), "Processing Records");  // while it runs
  // Pressed before the first tick; the rows take several ticks of the window.
  progress.press(rt::ui::progress_cancel_name);
  rt::ui::testing::Screen told = run.screen();
  EXPECT_EQ(told.message().text, "Het exporteren is geannuleerd; het bestaande bestand is niet gewijzigd.");
  told.answer(rt::MessageAnswer::Ok);
  run.result();
  EXPECT_EQ(read(exported()), "oud");
  // The dot at the end of the prefix leaves out RGS20.XML itself and catches only files named
  // after it.
  for (const auto& e : std::filesystem::directory_iterator(admin_))
    EXPECT_FALSE(e.path().filename().string().starts_with("RGS20.XML.")) << e.path();
}

TEST_F(RgsExchangeTest, TheImportWindowChecksItsFieldsBeforeItAsks) {
  seed({{"B1", "1", "Een", "D", 1, ""}});
  auto run = driver_->start("ImportReferentieGrootboekschema", [] { ImportReferentieGrootboekschema(); });
  rt::ui::testing::Screen w = run.screen();
  EXPECT_EQ(w.caption(), "Importeren Referentie Grootboekschema");
  // No preference: the working folder's "Import".
  const std::filesystem::path folder = std::filesystem::current_path() / "Import";
  // The expected path is built from the working folder at this moment, so the test holds wherever
  // it is started.
  EXPECT_EQ(w.value("?LOC:BRON"), (folder / "RGS20.XML").string());
  EXPECT_TRUE(w.hidden("?Voortgang"));
  EXPECT_TRUE(w.hidden("?Status"));
  EXPECT_EQ(w.tooltip("?Bestand"), "Selecteer importbestand");

  w.press("?Bestand");
  rt::ui::testing::Screen dialog = run.screen();
  const rt::ui::DialogRequest asked = dialog.dialog();
  EXPECT_EQ(asked.title, "Selecteer bestand");
  EXPECT_EQ(asked.filters, (std::vector<rt::ui::FileFilter>{{"XML bestand", "*.xml"}}));
  // The file dialog opens at the path that stands in the field.
  EXPECT_EQ(asked.folder, folder.string());
  EXPECT_EQ(asked.file, (folder / "RGS20.XML").string());
  const std::filesystem::path chosen = write("gekozen.xml", rgs_file(account("B9", "9", "Negen", "D", "1")));
  dialog.answer(rt::ui::DialogAnswer{.chosen = true, .file = chosen.string()});
  EXPECT_EQ(run.screen().value("?LOC:BRON"), chosen.string());

  // From here "Start" meets one obstacle at a time: a blank source puts the focus back on it, a
  // file that does not exist gives a message, and a link question still unanswered takes the
  // focus. Only with all three settled does the window ask for confirmation.
  w.type("?LOC:BRON", "");
  w.press("?Start");
  EXPECT_EQ(run.screen().focus(), "?LOC:BRON");
  w.type("?LOC:BRON", (folder_ / "niet-er.xml").string());
  w.press("?Start");
  rt::ui::testing::Screen missing = run.screen();
  EXPECT_EQ(missing.message().text, "Het door u gekozen bestand bestaat niet.");
  missing.answer(rt::MessageAnswer::Ok);
  w.type("?LOC:BRON", chosen.string());
  w.press("?Start");
  EXPECT_EQ(run.screen().focus(), "?LOC:VERWIJDEREN");
  w.choose("?LOC:VERWIJDEREN", "Ja");
  w.press("?Start");
  // No at the confirmation leaves the table alone, though the chosen file is good and would have
  // brought in B9.
  run.screen().answer(rt::MessageAnswer::No);
  EXPECT_EQ(table(), Rows{"B1|1|Een|D|1|"});
  w.close();
  run.result();

  // A bad file through the window: one message, nothing changed, the window ready again.
  const std::filesystem::path bad = write("slecht.xml", rgs_file(account("B2", "2", "Twee", "X", "9")));
  const std::string said = run_import(bad, "Ja");
  EXPECT_EQ(said,
            "Het bestand slecht.xml kan niet worden ingelezen; er is niets gewijzigd."
            "|Regel 5, code \"B2\": debet/credit is \"X\"; dat moet D of C zijn"
            "|Regel 5, code \"B2\": het niveau is \"9\"; dat moet 1 tot en met 5 zijn");
  EXPECT_EQ(table(), Rows{"B1|1|Een|D|1|"});
}

TEST_F(RgsExchangeTest, OnTheDataServerTheReplacementIsWholeOrNothingToo) {
  // Where no data server can be used, the test ends here and counts as passed.
  if (!use_data_server()) return;
  // The euro sign is in code page 1252 but not in ISO-8859-1 proper, so this row also checks the
  // characters on their way through the server.
  seed({{"OUD1", "1", "Oud", "D", 1, ""}, {"OUD2", "2", "Ouder € é", "C", 2, "OUD1"}});
  link({{1000, "OUD1"}, {2000, ""}});
  const Rows before = table();
  run_export();
  EXPECT_EQ(lint(exported()), "");
  EXPECT_EQ(run_import(exported(), "Nee"), "Er zijn 2 van de 2 items geïmporteerd.");
  EXPECT_EQ(table(), before);
  EXPECT_EQ(links(), (Rows{"1000>OUD1", "2000>"}));

  std::string accounts;
  for (int i = 0; i < 1500; ++i) accounts += account("N" + std::to_string(i), "n" + std::to_string(i), "Nieuw", "C", "4");
  const std::filesystem::path file = write("groot.xml", rgs_file(accounts));
  {
    // Both tables stay open for as long as the replacement lives: it is declared after the guard
    // and so is destroyed before it.
    const rt::OpenGuard open({Access::REFERENTIEGROOTBOEKSCHEMA, Access::SCHEMA});
    rgs::Replacement r(file, true);
    while (r.running() && !(r.phase() == Phase::Adding && r.added() > 700)) r.run(std::chrono::steady_clock::now());
    // The loop also ends when the replacement finishes, is refused or fails; only a stop while
    // adding makes the cancel below mean something.
    ASSERT_EQ(r.phase(), Phase::Adding);
    r.cancel();
  }
  // By now the old rows had made way for more than 700 new ones, and the cancel must bring all of
  // it back.
  EXPECT_EQ(table(), before);
  EXPECT_EQ(links(), (Rows{"1000>OUD1", "2000>"}));

  // The same file then goes in whole, so the cancelled attempt left nothing that stands in the way
  // of the next.
  EXPECT_EQ(run_import(file, "Ja"), "Er zijn 1500 van de 1500 items geïmporteerd.");
  const Rows now = table();
  ASSERT_EQ(now.size(), 1500u);
  EXPECT_EQ(now.front(), "N0|n0|Nieuw|C|4|");
  EXPECT_EQ(links(), (Rows{"1000>", "2000>"}));
}

// ------------------------------------------------------------------------------------------
// What the reading takes and refuses, on the table directly

class RgsFiles : public RgsExchangeTest {
protected:
  void SetUp() override {
    RgsExchangeTest::SetUp();
    seed({{"OUD1", "1", "Oud", "D", 1, ""}, {"OUD2", "2", "Ouder", "C", 2, "OUD1"}});
    // Two links to codes that a successful import removes, and a blank one.
    link({{1000, "OUD1"}, {2000, "OUD2"}, {3000, ""}});
    ASSERT_TRUE(Access::REFERENTIEGROOTBOEKSCHEMA->open() == rt::Severity::Benign);
    ASSERT_TRUE(Access::SCHEMA->open() == rt::Severity::Benign);
  }
  // The tables are closed before the base fixture takes its own set-up down.
  void TearDown() override {
    Access::SCHEMA->close();
    Access::REFERENTIEGROOTBOEKSCHEMA->close();
    RgsExchangeTest::TearDown();
  }
};

TEST_F(RgsFiles, AFileThatIsNotFitIsRefusedWholeAndChangesNothing) {
  const std::string good = rgs_file(account("B1", "1", "Een", "D", "1") + account("B2", "2", "Twee", "C", "2", "B1"));
  // 10 << 20 is 10,485,760 bytes. The fixed seed gives the same junk on each run, as the standard
  // lays down what this generator yields.
  std::string junk(10 << 20, '\0');
  std::mt19937 random(20261214);
  std::generate(junk.begin(), junk.end(), [&] { return static_cast<char>(random()); });
  std::string many_bad;
  // Each of the twelve accounts has one fault, its level of 6; blank numbers do not count as
  // duplicates. The message lists eight of them and sums up the rest as "En nog 4 fouten."
  for (int i = 0; i < 12; ++i) many_bad += account("L" + std::to_string(i), "", "", "D", "6");

  // `says` is a fragment that the message must contain; its other wording is left free. `bytes` is
  // a std::string because the junk contains zero bytes.
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"empty", "", "het bestand is leeg"},
      {"cut in the declaration", good.substr(0, 20), "Regel"},
      {"cut in an account", good.substr(0, good.find("Twee")), "houdt op voordat"},
      {"cut before the end", good.substr(0, good.size() - 4), "niet (juist) afgesloten"},
      {"cut after an element", good.substr(0, good.find("</Accounts>")), "houdt op voordat"},
      {"UTF-8 under ISO-8859-1", rgs_file(account("B1", "1", "caf\xC3\xA9", "D", "1")), "in UTF-8 geschreven"},
      {"ISO-8859-1 under UTF-8", rgs_file(account("B1", "1", "caf\xE9", "D", "1"), "UTF-8"), "niet bij zijn codering"},
      {"an encoding we do not read", rgs_file(account("B1", "1", "Een", "D", "1"), "EBCDIC"), "EBCDIC wordt niet ondersteund"},
      {"another root", "<?xml version=\"1.0\"?><Schema><Accounts/></Schema>", "hoofdelement is <Schema>"},
      {"no Accounts", "<?xml version=\"1.0\"?><RGS><Head/></RGS>", "geen element <Accounts>"},
      {"another element in Accounts", rgs_file("<Rekening/>" + account("B1", "1", "Een", "D", "1")),
       "<Rekening> hoort niet in <Accounts>"},
      {"an unknown child", rgs_file("<Account><Reference>B1</Reference><Kleur>rood</Kleur></Account>"),
       "<Kleur> hoort niet in <Account>"},
      {"a child twice", rgs_file("<Account><Reference>B1</Reference><Level>1</Level><Level>2</Level><Balance>D</Balance></Account>"),
       "<Level> staat twee keer"},
      {"a duplicate code", rgs_file(account("B1", "1", "Een", "D", "1") + account("B1", "2", "Twee", "D", "1")),
       "code \"B1\": deze code staat ook op regel 5"},
      {"numbers differing in case only", rgs_file(account("B1", "ab1", "Een", "D", "1") + account("B2", "AB1", "Twee", "D", "1")),
       "het nummer \"AB1\" staat ook op regel 5"},
      {"level 0", rgs_file(account("B1", "1", "Een", "D", "0")), "het niveau is \"0\""},
      {"level 7", rgs_file(account("B1", "1", "Een", "D", "7")), "het niveau is \"7\""},
      {"level 12", rgs_file(account("B1", "1", "Een", "D", "12")), "het niveau is \"12\""},
      {"level 05", rgs_file(account("B1", "1", "Een", "D", "05")), "het niveau is \"05\""},
      {"level blank", rgs_file(account("B1", "1", "Een", "D", "")), "het niveau is \"\""},
      {"D/C X", rgs_file(account("B1", "1", "Een", "X", "1")), "debet/credit is \"X\""},
      {"a 14-character code", rgs_file(account("ABCDEFGHIJKLMN", "1", "Een", "D", "1")), "de code is 14 tekens lang"},
      {"an 11-character number", rgs_file(account("B1", "12345678901", "Een", "D", "1")), "het nummer is 11 tekens"},
      {"a blank code", rgs_file(account("   ", "1", "Een", "D", "1")), "de code is leeg"},
      {"a character outside the code page", rgs_file(account("B1", "1", "\xE2\x82\xAC \xE2\x88\x9E", "D", "1"), "UTF-8"),
       "bevat \xE2\x88\x9E, dat buiten de tekenset valt"},
      {"a DOCTYPE with entities",
       "<?xml version=\"1.0\"?><!DOCTYPE RGS [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
       "<RGS><Accounts>" + account("B1", "1", "&b;", "D", "1") + "</Accounts></RGS>",
       "DOCTYPE"},
      {"an external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE RGS SYSTEM \"http://example.invalid/rgs.dtd\"><RGS><Accounts/></RGS>", "DOCTYPE"},
      {"an undeclared entity", rgs_file(account("B1", "1", "&eacute;", "D", "1")), "entiteit"},
      {"junk after the root", good + "<RGS/>", "na het einde van het hoofdelement"},
      {"10 MB of junk", junk, "Regel"},
      {"many faults", rgs_file(many_bad), "En nog 4 fouten."},
  };
  // Read once for all cases: no case may change anything, so the same state must be found after
  // each.
  const Rows before = table();
  const Rows linked = links();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Asks for the links to be blanked as well, so links that stay as they were show that the
    // refusal comes before that step too.
    rgs::Replacement r(write("slecht.xml", c.bytes), true);
    // Refused is the answer to a fault in the file. Any other phase fails the case, and failure()
    // is then printed with it.
    ASSERT_EQ(r.run_all(), Phase::Refused) << r.failure();
    const std::string said = r.faults().message(r.file());
    EXPECT_TRUE(said.starts_with("Het bestand slecht.xml kan niet worden ingelezen; er is niets gewijzigd.|")) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    EXPECT_EQ(table(), before);
    EXPECT_EQ(links(), linked);
  }
}

TEST_F(RgsFiles, WhatTheFormatAllowsReadsAsMeant) {
  struct Case {
    const char* name;
    std::string bytes;
    // The rows that must be in the table afterwards, as
    // code|number|description|side|level|wrapper.
    Rows table;
  };
  // Trailing blanks are dropped and leading ones kept: " 1  " is stored as " 1" and "  Een  " as "
  // Een". Of two <Accounts> elements only the first is read, so B2 does not appear.
  const std::vector<Case> cases = {
      // Bytes 0x80 to 0x9F are the code page's, under either single-byte name.
      {"windows-1252", rgs_file(account("B1", "1", "\x80 \x91x\x92", "D", "1"), "windows-1252"), {"B1|1|€ ‘x’|D|1|"}},
      {"ISO-8859-1 as code page 1252", rgs_file(account("B1", "1", "\x80 caf\xE9", "D", "1")), {"B1|1|€ café|D|1|"}},
      {"UTF-8 without a declaration", rgs_file(account("B1", "1", "caf\xC3\xA9 \xE2\x82\xAC", "D", "1"), ""),
       {"B1|1|café €|D|1|"}},
      {"references", rgs_file(account("B1", "1", "&#8364;&#x20AC;&amp;&apos;&quot;", "C", "5")), {"B1|1|€€&'\"|C|5|"}},
      {"trailing blanks", rgs_file(account("B1   ", " 1  ", "  Een  ", "D", "1", "B2 ")), {"B1| 1|  Een|D|1|B2"}},
      {"children in another order, missing ones blank",
       rgs_file("<Account><Level>2</Level><Balance>C</Balance><Reference>B1</Reference></Account>"), {"B1|||C|2|"}},
      {"no Head, a second Accounts ignored, comments and CDATA",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><RGS><!-- x --><Accounts>" +
           account("B1", "1", "<![CDATA[a < b]]>", "D", "1") + "</Accounts><Accounts>" + account("B2", "2", "Twee", "D", "1") +
           "</Accounts></RGS>",
       {"B1|1|a < b|D|1|"}},
      {"an empty Accounts", rgs_file(""), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Here the links are to be kept. Each case replaces what the one before it stored, so the
    // table holds the rows of its own file only.
    rgs::Replacement r(write("goed.xml", c.bytes), false);
    ASSERT_EQ(r.run_all(), Phase::Done) << r.faults().message(r.file()) << r.failure();
    EXPECT_EQ(r.added(), static_cast<std::int64_t>(c.table.size()));
    EXPECT_EQ(table(), c.table);
    // OUD1 and OUD2 are gone from the chart after the first case, yet the ledger accounts go on
    // naming them.
    EXPECT_EQ(links(), (Rows{"1000>OUD1", "2000>OUD2", "3000>"}));
  }
}

TEST_F(RgsFiles, CancelledHalfwayNothingChanges) {
  std::string accounts;
  // Far more rows than the hundred after which the loop stops, so the cancel falls well before the
  // end.
  for (int i = 0; i < 3000; ++i) accounts += account("N" + std::to_string(i), std::to_string(i), "Nieuw", "D", "3");
  const Rows before = table();
  rgs::Replacement r(write("groot.xml", rgs_file(accounts)), true);
  // A slice that ends at once does one step: the run stops in the middle of adding.
  while (r.running() && !(r.phase() == Phase::Adding && r.added() > 100)) r.run(std::chrono::steady_clock::now());
  ASSERT_EQ(r.phase(), Phase::Adding);
  r.cancel();
  EXPECT_EQ(r.phase(), Phase::Cancelled);
  // The rows added so far are gone and the old ones are back; the links stand as well, although
  // blanking them was asked for.
  EXPECT_EQ(table(), before);
  EXPECT_EQ(links(), (Rows{"1000>OUD1", "2000>OUD2", "3000>"}));
}

// ------------------------------------------------------------------------------------------
// Mutated files

// What a file holds, read another way (libxml2's tree instead of our streaming reader): the
// rows the table must hold after an import of it, or nothing when it is no RGS file at all.
std::optional<Rows> held(const std::string& bytes) {
  // Without a recover option libxml2 gives no tree for malformed XML. The flags keep it off the
  // network and keep its complaints about thousands of damaged files out of the test's output.
  xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return std::nullopt;
  // The pointer is null when the file declares no encoding. Upper case makes the comparison below
  // independent of how the name is written.
  const std::string encoding = doc->encoding == nullptr ? "" : rt::upper(reinterpret_cast<const char*>(doc->encoding));
  const bool latin1 = encoding == "ISO-8859-1";
  auto text = [&](xmlNodePtr n) {
    // The content is a copy in UTF-8 that belongs to the caller, hence the xmlFree once it is in a
    // string.
    xmlChar* c = xmlNodeGetContent(n);
    std::string s = c == nullptr ? "" : reinterpret_cast<const char*>(c);
    xmlFree(c);
    if (!latin1) return s;
    // The single-byte reading takes 0x80 to 0x9F as the code page's.
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto b = static_cast<unsigned char>(s[i]);
      // libxml2 reads bytes 0x80 to 0x9F of ISO-8859-1 as U+0080 to U+009F, which in UTF-8 are
      // 0xC2 and that same byte. Byte 0x80 thus arrives as C2 80 and becomes the euro sign here,
      // while é arrives as C3 A9 and passes unchanged. The ++i skips the second byte of the pair.
      if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
        rt::append_utf8(out, rt::cp1252_to_unicode(static_cast<unsigned char>(s[++i])));
      } else {
        out += s[i];
      }
    }
    return out;
  };
  std::optional<Rows> rows;
  xmlNodePtr root = xmlDocGetRootElement(doc);
  if (root != nullptr && std::string_view(reinterpret_cast<const char*>(root->name)) == "RGS") {
    for (xmlNodePtr n = root->children; n != nullptr; n = n->next) {
      if (n->type != XML_ELEMENT_NODE || std::string_view(reinterpret_cast<const char*>(n->name)) != "Accounts") continue;
      // Makes the result a list before any account is seen, so that an empty <Accounts> is not
      // taken for a file of another kind.
      rows.emplace();
      std::vector<std::pair<std::string, std::string>> sorted;
      for (xmlNodePtr a = n->children; a != nullptr; a = a->next) {
        if (a->type != XML_ELEMENT_NODE) continue;
        // A child that occurs twice would overwrite the first here; the import refuses such a
        // file, so the difference is never compared.
        std::map<std::string, std::string> v;
        for (xmlNodePtr c = a->children; c != nullptr; c = c->next)
          if (c->type == XML_ELEMENT_NODE) v[reinterpret_cast<const char*>(c->name)] = text(c);
        // Drops trailing blanks as the import does; a missing child becomes an empty text.
        auto field = [&](const char* name) { return std::string(rt::rtrim(v[name])); };
        const std::string code = field("Reference");
        // The level goes through a number, as the table holds it: "3 " and "3" both give 3.
        sorted.emplace_back(code, code + "|" + field("Number") + "|" + field("Description") + "|" + field("Balance") + "|" +
                                      std::to_string(std::atoi(field("Level").c_str())) + "|" + field("Wrapper"));
      }
      // Sorted with the runtime's own comparison and not by bytes, as the result is compared with
      // table() row by row. Codes that are equal need no rule, because a file with duplicates is
      // not imported.
      std::sort(sorted.begin(), sorted.end(),
                [](const auto& x, const auto& y) { return rt::compare_string(x.first, y.first) < 0; });
      for (auto& [code, row] : sorted) rows->push_back(std::move(row));
      // Only the first <Accounts> counts, as in the import.
      break;
    }
  }
  xmlFreeDoc(doc);
  return rows;
}

// A random change of the kind a broken disk, a hand edit or a careless tool makes.
std::string mutate(std::string s, std::mt19937& random) {
  // Gives a position from 0 to n - 1. Zero is handled apart, because n - 1 would wrap around to
  // the largest size.
  auto pick = [&](std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  // An element's whole text (its start tag to its end tag), chosen at random among those named.
  auto element = [&](const char* name, std::size_t& from, std::size_t& to) {
    // The closing bracket belongs to the search, so "<Account>" does not match "<Accounts>".
    const std::string open = std::string("<") + name + ">", close = std::string("</") + name + ">";
    std::vector<std::size_t> starts;
    for (std::size_t at = s.find(open); at != std::string::npos; at = s.find(open, at + 1)) starts.push_back(at);
    if (starts.empty()) return false;
    from = starts[pick(starts.size())];
    // An earlier change may have taken the end tag away; then there is no whole element to work on
    // and the caller leaves the text alone.
    const std::size_t end = s.find(close, from);
    if (end == std::string::npos) return false;
    to = end + close.size();
    return true;
  };
  static const char* const names[] = {"Account", "Reference", "Number", "Description", "Balance", "Level", "Wrapper", "Accounts", "Head"};
  static const char* const snippets[] = {"<", ">", "&", "&amp;", "</Account>", "<Account>", "\x80", "\xE9", "\xC3\xA9",
                                         "]]>", "<!--", "\0", "7", "C", "  ", "&#8364;", "<Level>3</Level>"};
  // Draws 0 to 5, and both 4 and 5 land in the default: dropping or doubling an element comes up
  // twice as often as each other kind.
  switch (pick(6)) {
    case 0:  // cut
      // The new length lies below the old one, so a text that is not empty loses at least its last
      // byte.
      s.resize(pick(s.size()));
      break;
    case 1:  // a byte changed
      if (!s.empty()) s[pick(s.size())] = static_cast<char>(random());
      break;
    case 2: {  // something inserted
      // Either one of the snippets or a run of one to four equal random bytes.
      const std::string what = random() % 2 == 0 ? std::string(snippets[pick(std::size(snippets))])
                                                 : std::string(1 + pick(4), static_cast<char>(random()));
      // One position more than there are bytes, so that text can also be added at the very end.
      s.insert(pick(s.size() + 1), what);
      break;
    }
    case 3:  // a stretch dropped
      if (!s.empty()) {
        const std::size_t at = pick(s.size());
        // Drops 1 to 24 bytes; near the end erase stops at the last one.
        s.erase(at, 1 + pick(24));
      }
      break;
    default: {  // an element dropped or doubled
      std::size_t from = 0, to = 0;
      if (!element(names[pick(std::size(names))], from, to)) break;
      // Otherwise a copy is put straight after the original, which for an account means a
      // duplicate code and for a field a child that occurs twice.
      if (random() % 2 == 0) s.erase(from, to - from);
      else s.insert(to, s.substr(from, to - from));
      break;
    }
  }
  return s;
}

TEST_F(RgsFiles, AMutatedFileImportsExactlyWhatItHoldsOrNothing) {
  // The base: the export of a table with the characters that need care.
  seed({{"B1", "0100", "Vaste activa é & <", "D", 1, ""},
        {"B2", "0200", "€ ‘quotes’", "C", 2, "B1"},
        {"B3", "abc", "\"x\" 'y'", "D", 5, "B2"}});
  run_export();
  const std::string base = read(exported());
  // The two accounts of the set-up and the three added here. This also shows that the second
  // reader copes with an undamaged export before it has to judge damaged ones.
  ASSERT_EQ(held(base)->size(), 5u);

  std::mt19937 random(20261214);
  // The test ends after 3000 files or three seconds, whichever comes first, so how many files are
  // tried depends on the machine.
  const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int tried = 0, imported = 0;
  // Thousands of files rewritten: in memory where the system offers a folder there, as a
  // disk's truncations would take most of the time.
  std::error_code ec;
  // The form with an error code gives false where the folder does not exist, instead of throwing.
  const bool shm = std::filesystem::is_directory("/dev/shm", ec);
  const std::filesystem::path file =
      shm ? std::filesystem::path("/dev/shm") / (folder_.filename().string() + ".xml") : folder_ / "gemuteerd.xml";
  // The file may lie outside the test's own folder, and a failing ASSERT leaves the function at
  // once; the destructor removes it on either path.
  struct Gone {
    std::filesystem::path p;
    ~Gone() {
      std::error_code ignored;
      std::filesystem::remove(p, ignored);
    }
  } gone{file};
  for (; tried < 3000 && std::chrono::steady_clock::now() < stop; ++tried) {
    std::string bytes = mutate(base, random);
    // One file in four is damaged a second time.
    if (random() % 4 == 0) bytes = mutate(bytes, random);
    // The stream is a temporary and closes at the end of this statement, so the bytes are in the
    // file before the replacement opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    // Read anew for each file, because an import that succeeded earlier in the loop has changed
    // the table.
    const Rows before = table();
    const Rows linked = links();
    rgs::Replacement r(file, random() % 2 == 0);
    const Phase outcome = r.run_all();
    // A damaged file may be taken or refused; an import that breaks off for another reason fails
    // the test.
    ASSERT_TRUE(outcome == Phase::Done || outcome == Phase::Refused) << tried << ": " << r.failure();
    if (outcome == Phase::Refused) {
      ASSERT_EQ(table(), before) << tried;
      ASSERT_EQ(links(), linked) << tried;
      continue;
    }
    ++imported;
    const std::optional<Rows> expected = held(bytes);
    // The import may not accept what libxml2 rejects as XML or what has no <RGS> with <Accounts>.
    ASSERT_TRUE(expected.has_value()) << "imported what is no RGS file:\n" << bytes;
    ASSERT_EQ(table(), *expected) << bytes;
  }
  // Shows how many files got through, as a run in which none did would have compared no contents.
  std::cout << "[          ] " << tried << " mutated files, " << imported << " of them imported\n";
}

// ------------------------------------------------------------------------------------------
// A process killed during the replacement

#if defined(__linux__)
// Run by the test below in a process of its own, on the parent's store: replaces the table by
// the file and is killed halfway through adding.
TEST_F(RgsExchangeTest, DISABLED_ChildReplacesUntilKilled) {
  // A run that merely includes disabled tests has no parent's store to work on, so without both
  // variables the test skips itself.
  const char* store = std::getenv("OVPICK_RGS_STORE");
  const char* file = std::getenv("OVPICK_RGS_FILE");
  if (store == nullptr || file == nullptr) GTEST_SKIP() << "run by KilledDuringTheReplacement";
  // Opens the parent's store a second time, from this process, and puts it in place for both the
  // local and the server tables.
  store_ = std::make_shared<rt::data::SqliteStore>(store);
  rt::data::set_store(rt::Storage::Local, store_);
  rt::data::set_store(rt::Storage::Server, store_);
  // Killed, this process tidies nothing up: its own folder goes now.
  std::filesystem::remove_all(folder_);
  rgs::Replacement r(file, true);
  while (r.running()) {
    r.run(std::chrono::steady_clock::now());
    // Checked after each single step, so the kill falls soon after row 500. SIGKILL cannot be
    // caught: no destructor runs and nothing is rolled back by this process.
    if (r.phase() == Phase::Adding && r.added() > 500) std::raise(SIGKILL);
  }
  FAIL() << "not killed";
}

TEST_F(RgsExchangeTest, AProcessKilledDuringTheReplacementLeavesTheOldTable) {
  seed({{"OUD1", "1", "Oud", "D", 1, ""}, {"OUD2", "2", "Ouder", "C", 2, ""}});
  link({{1000, "OUD1"}, {2000, "OUD2"}});
  const Rows before = table();
  const Rows linked = links();
  std::string accounts;
  // The child dies just after 500 of these 2000 rows, with most of the work still to do.
  for (int i = 0; i < 2000; ++i) accounts += account("N" + std::to_string(i), std::to_string(i), "Nieuw", "D", "3");
  const std::filesystem::path file = write("groot.xml", rgs_file(accounts));

  const std::string store = "OVPICK_RGS_STORE=" + folder_.string();
  const std::string source = "OVPICK_RGS_FILE=" + file.string();
  // The child gets its two variables first and then the whole environment of this process.
  std::vector<std::string> env = {store, source};
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  // These pointers lead into the strings of env, which may no longer grow or change from here
  // until the child has been started.
  for (std::string& e : env) envp.push_back(e.data());
  // posix_spawn finds the end of the list by this null pointer, as it does for argv.
  envp.push_back(nullptr);
  // The child is this same test program, found through the link the system keeps to the running
  // executable.
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=RgsExchangeTest.DISABLED_ChildReplacesUntilKilled";
  std::string also = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), also.data(), nullptr};
  pid_t child = 0;
  // posix_spawn returns an error number itself, 0 when the child was started.
  ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child that skipped, failed or finished exits by itself and would prove nothing; only death
  // by SIGKILL counts.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

  // The child never committed, so its half-done replacement may not show when this process reads
  // the store again.
  EXPECT_EQ(table(), before);
  EXPECT_EQ(links(), linked);
  // And the store takes the next replacement as if nothing had happened.
  ASSERT_EQ(run_import(file, "Ja"), "Er zijn 2000 van de 2000 items geïmporteerd.");
  EXPECT_EQ(table().size(), 2000u);
  // Blanked by the "Ja" of this import, and not by the child, whose links were compared above.
  EXPECT_EQ(links(), (Rows{"1000>", "2000>"}));
}
#endif

}  // namespace
}  // namespace ovpick::testing
