// The import and export windows of the journal exchange, driven as a user does: the import's
// OK only after a passed check of the file shown, the overwrite question, the layout of each
// format; the export's name rule, periods and the question before a file is replaced. Both
// stay open after a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ovledger/statements/tests/journal_import_world.h"
#include "runtime/core/default_ini.h"

namespace ovledger::testing {
namespace exchange_window_test {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

class ExchangeWindows : public ImportWorld {
protected:
  void SetUp() override {
    ASSERT_TRUE(start_world(false));
    (void)rt::default_ini().put("FormaatImporteren", "Journaalposten", "P");
    (void)rt::default_ini().put("DagboekImporteren", "Journaalposten", "0");
  }

  std::string write_file(const ExchangeFile& f, const char* name) {
    const std::string path = (folder_.path() / name).string();
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : f.lines) out << l << "\r\n";
    return path;
  }

  static ExchangeFile one_entry(long long document) {
    ExchangeFile f;
    f.header().entry(memo_entry(document)).line(memo_line(1, bank, "5.00")).line(memo_line(2, costs, "-5.00"));
    f.closing();
    return f;
  }
};

TEST_F(ExchangeWindows, TheImportTakesOkOnlyAfterAPassedCheckOfTheFileShown) {
  const std::string good = write_file(one_entry(301), "goed.txt");
  const std::string other = write_file(one_entry(302), "ander.txt");
  auto run = driver_->start("PresetImporterenJournaalposten", [] {
    PresetImporterenJournaalposten();
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Importeren journaalposten");
  EXPECT_EQ(s.tooltip("?LOC:FORMAAT"), "Bepaal het bestandsformaat dat u wilt importeren");
  EXPECT_EQ(s.tooltip("?BST:EXPORT"), "Geef hier de naam van het te importeren bestand op");
  EXPECT_FALSE(s.enabled("?OK"));
  EXPECT_FALSE(s.enabled("?BUTTON:CONTROLE"));  // no file yet
  EXPECT_TRUE(s.hidden("?LOC:DAGBOEK"));
  EXPECT_TRUE(s.hidden("?LOC:PERIODE"));

  s.type("?BST:EXPORT", good);
  EXPECT_TRUE(s.enabled("?BUTTON:CONTROLE"));
  s.press("?BUTTON:CONTROLE");
  Screen checked = run.screen();
  EXPECT_EQ(checked.caption(), "Resultaat export");
  EXPECT_EQ(checked.message().text, "Totaal aantal journaalposten: 1|Totaal aantal journaalregels: 2");
  checked.answer(MessageAnswer::Ok);
  EXPECT_TRUE(s.enabled("?OK"));
  // Another file wants its own check.
  s.type("?BST:EXPORT", other);
  EXPECT_FALSE(s.enabled("?OK"));
  s.type("?BST:EXPORT", good);
  EXPECT_FALSE(s.enabled("?OK"));
  s.press("?BUTTON:CONTROLE");
  run.screen().answer(MessageAnswer::Ok);
  s.press("?OK");
  Screen done = run.screen();
  EXPECT_EQ(done.caption(), "Importeren voltooid");
  done.answer(MessageAnswer::No);
  ASSERT_EQ(entries_without_ids().size(), 1u);
  // The window stays, and the file it just imported wants a check again.
  EXPECT_TRUE(s.open());
  EXPECT_FALSE(s.enabled("?OK"));

  // Its number is there now: the question, No keeps OK off, Yes overwrites.
  s.press("?BUTTON:CONTROLE");
  Screen asked = run.screen();
  EXPECT_EQ(asked.caption(), "Journaalposten overschrijven");
  EXPECT_EQ(asked.message().text, "Er zijn bestaande stuknummers gevonden, wilt u deze journaalposten overschrijven?");
  asked.answer(MessageAnswer::No);
  EXPECT_FALSE(s.enabled("?OK"));
  EXPECT_EQ(s.value("?LOC:OVERSCHRIJVEN"), "0");
  s.press("?BUTTON:CONTROLE");
  run.screen().answer(MessageAnswer::Yes);
  EXPECT_TRUE(s.enabled("?OK"));
  EXPECT_EQ(s.value("?LOC:OVERSCHRIJVEN"), "1");
  s.press("?OK");
  Screen replaced = run.screen();
  EXPECT_EQ(replaced.caption(), "Importeren voltooid");
  replaced.answer(MessageAnswer::Yes);
  EXPECT_FALSE(std::filesystem::exists(good));
  EXPECT_EQ(entries_without_ids().size(), 1u);
  EXPECT_EQ(rt::default_ini().get("FormaatImporteren", "Journaalposten", ""), "P");

  // The other package's XML: journal and period instead of the check, OK at once, and what
  // it needs asked for first.
  s.choose("?LOC:FORMAAT", "TwinField");
  EXPECT_TRUE(s.hidden("?BUTTON:CONTROLE"));
  EXPECT_TRUE(s.hidden("?LOC:OVERSCHRIJVEN"));
  EXPECT_FALSE(s.hidden("?LOC:DAGBOEK"));
  EXPECT_TRUE(s.enabled("?OK"));
  s.press("?OK");
  Screen refused = run.screen();
  EXPECT_EQ(refused.caption(), "Ongeldige invoer");
  EXPECT_EQ(refused.message().text, "U heeft geen dagboek opgegeven.");
  refused.answer(MessageAnswer::Ok);
  EXPECT_EQ(s.focus(), "?LOC:DAGBOEK");
  s.choose("?LOC:DAGBOEK", "Balans");
  EXPECT_EQ(s.value("?LOC:PERIODE"), "00");
  EXPECT_FALSE(s.enabled("?LOC:PERIODE"));
  s.choose("?LOC:DAGBOEK", "Memoriaal");
  EXPECT_EQ(s.value("?LOC:PERIODE"), "03");
  s.press("?Annuleren");
  run.result();
}

TEST_F(ExchangeWindows, TheExportNamesItsFileAfterJournalYearAndPeriodsAndAsksBeforeReplacingOne) {
  auto run = driver_->start("PresetExporterenJournaalposten", [] {
    PresetExporterenJournaalposten();
    return 0;
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Exporteren journaalposten");
  EXPECT_EQ(s.tooltip("?LOC:FORMAAT"), "Geef hier aan voor welk pakket u de journaalposten wilt exporteren");
  s.press("?OK");
  Screen no_journal = run.screen();
  EXPECT_EQ(no_journal.message().text, "U bent verplicht een (geldig) dagboek op te geven.");
  no_journal.answer(MessageAnswer::Ok);
  EXPECT_EQ(s.focus(), "?LOC:DAGBOEK");

  s.choose("?LOC:DAGBOEK", "Memoriaal");
  EXPECT_EQ(std::filesystem::path(trimmed(s.value("?BST:EXPORT"))).filename(), "Memoriaal20260303.txt");
  s.type("?LOC:PERIODETOT", "1");  // below the first: the first
  EXPECT_EQ(s.value("?LOC:PERIODETOT"), "03");
  s.type("?LOC:PERIODETOT", "5");
  EXPECT_EQ(std::filesystem::path(trimmed(s.value("?BST:EXPORT"))).filename(), "Memoriaal20260305.txt");
  s.choose("?LOC:DAGBOEK", "Balans");
  EXPECT_EQ(s.value("?LOC:PERIODEVAN"), "00");
  EXPECT_FALSE(s.enabled("?LOC:PERIODEVAN"));
  EXPECT_FALSE(s.enabled("?LOC:PERIODETOT"));
  EXPECT_EQ(std::filesystem::path(trimmed(s.value("?BST:EXPORT"))).filename(), "Balans20260000.txt");

  // A file that is there: No writes nothing and goes to the file's name.
  s.choose("?LOC:DAGBOEK", "Memoriaal");
  const std::string path = (folder_.path() / "bestaat.txt").string();
  { std::ofstream(path) << "oud\r\n"; }
  s.type("?BST:EXPORT", path);
  s.press("?OK");
  Screen asked = run.screen();
  EXPECT_EQ(asked.caption(), "Overschrijven bestand");
  asked.answer(MessageAnswer::No);
  EXPECT_EQ(s.focus(), "?BST:EXPORT");
  {
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "oud\r");
  }
  // Yes writes it, and the window stays for the next.
  s.press("?OK");
  run.screen().answer(MessageAnswer::Yes);
  Screen result = run.screen();
  EXPECT_EQ(result.caption(), "Resultaat export");
  result.answer(MessageAnswer::Ok);
  {
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "H0012026\r");
  }
  EXPECT_TRUE(s.open());
  s.press("?Annuleren");
  run.result();
}

}  // namespace exchange_window_test
}  // namespace ovledger::testing
