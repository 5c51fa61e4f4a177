// The stock import wizard through the headless driver, on both stores: a file typed into
// "Bestand:", linked by its headings, its trial list and "Start", which books the lines with
// their memo entry and hands over the sheet of what was booked; the refusals on each page, a
// posting refused with nothing stored; the work table gone however the wizard ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/receivables_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/settings.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/stock/import_wizard.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/dialog.h"
#include "runtime/ui/driver.h"
#include "tests/recording_opener.h"
#include "tests/seed.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::stock::testing {
namespace {

using orders::testing::cost_account;
using orders::testing::day;
using orders::testing::stock_account;
using rt::data::Status;
using rt::ui::testing::Screen;

// What the wizard's thread answers once it has returned: its response, and whether its work
// table is still open or named there.
struct Ended {
  rt::ui::Response response = rt::ui::Response::None;
  bool work_table_left = true;
};

class ImportWizard : public orders::testing::Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped()) return;
    GLO::BOEKINGSDATUM = day(2026, 3, 10);
    GLO::BOEKJAAR = 2026;
    GLO::ADMINVALUTA = "EUR";
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningVoorraadcorrectie", std::to_string(cost_account));
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "RekeningSluit", std::to_string(orders::testing::closing_account));
    previous_opener_ = rt::office::set_document_opener(documents_);
  }
  void TearDown() override {
    rt::office::set_document_opener(previous_opener_);
    Processing::TearDown();
  }

  std::string file(const std::string& contents) {
    const std::filesystem::path path = folder_ / "mutaties.csv";
    std::ofstream(path, std::ios::binary) << contents;
    return path.string();
  }

  static auto open(rt::ui::testing::Driver& driver) {
    return driver.start("ImportVoorraad", [] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      ovlogic::set_request(rt::ui::Request::Insert);
      ImportVoorraad(1);
      Ended ended{.response = ovlogic::last_response(),
                  .work_table_left = Access::OPENPOSTEN->opened() || !Access::OPENPOSTEN->temporary_name().empty()};
      ovbase::kill_thread_managers();
      return ended;
    });
  }
  static int page(const Screen& s) { return std::stoi(s.value("?Sheet")) + 1; }
  template <class Run>
  static std::string told(Run& run, rt::MessageAnswer answer = rt::MessageAnswer::Ok) {
    Screen box = run.screen();
    if (box.kind() != rt::ui::WindowKind::Message) return {};
    const std::string text = box.message().title + ": " + box.message().text;
    box.answer(answer);
    return text;
  }
  static std::vector<std::string> column(const Screen& s, std::string_view list, std::size_t at) {
    std::vector<std::string> out;
    for (const auto& r : s.rows(list)) out.push_back(at < r.size() ? r[at] : "?");
    return out;
  }

  // The stock mutation lines "article:warehouse:quantity" and the ledger lines "account:amount".
  static std::vector<std::string> stored() {
    std::vector<std::string> out;
    Access::REGEL->set(&REG.ArtikelKey);
    while (Access::REGEL->try_next() == Status::Ok)
      if (REG.VERKOOPORDER.value() == 0 && REG.INKOOPID.value() == 0 && REG.VERKOOPPAKBON.value() == 0)
        out.push_back(rt::rtrimmed(REG.ARTIKEL.str()) + ":" + std::to_string(REG.MAGAZIJN.value()) + ":" +
                      REG.GELEVERD.value().normalized().to_string());
    Access::GROOTBOEKJOURNAAL->set(&GBJ.IDkey);
    while (Access::GROOTBOEKJOURNAAL->try_next() == Status::Ok)
      out.push_back(std::to_string(GBJ.REKENING.value()) + ":" + GBJ.BEDRAG.value().to_string());
    return out;
  }

  // Page 1 filled in: the file typed, the description given, the output chosen.
  static void first_page(Screen& s, const std::string& name, const char* output = "Excel") {
    s.type("?Bestand", name);
    s.type("?LOC:Omschrijving", "Telling maart");
    s.choose("?LOC:Uitvoer", output);
  }

  std::shared_ptr<ovtest::RecordingOpener> documents_ = std::make_shared<ovtest::RecordingOpener>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

TEST_P(ImportWizard, AFileTypedInIsLinkedTriedAndPostedWithItsEntryAndItsSheet) {
  const std::string name = file(
      "Artikel;Omschrijving;Mutatie\r\n"
      "BOUT;bouten;12,5\r\n"
      "ONBEKEND;iets;4\r\n"
      "BOOR;boren;-1\r\n"
      "UREN;uren;0\r\n");
  rt::ui::testing::Driver driver;
  auto run = open(driver);
  Screen s = run.screen();
  ASSERT_EQ(s.caption(), "Voorraadmutatielijst importeren en verwerken");
  EXPECT_EQ(rt::stripped(s.value("?LOC:Magazijn")), "1");
  EXPECT_EQ(s.text("?LOC:Magazijn:Naam"), "Hoofdmagazijn");
  EXPECT_EQ(s.value("?LOC:Dagboek"), std::to_string(orders::testing::memo_journal));
  EXPECT_FALSE(s.enabled("?LOC:Datum"));
  first_page(s, name);
  s.press("?Volgende");
  ASSERT_EQ(page(s), 2);
  EXPECT_EQ(column(s, "?Bronvelden", 1), (std::vector<std::string>{"Artikel", "Omschrijving", "Mutatie"}));
  EXPECT_EQ(column(s, "?Doelvelden", 2), (std::vector<std::string>{"Artikel (1)", "Mutatie (3)"}));
  s.press("?Volgende");
  EXPECT_EQ(told(run), "Overslaan: Op regel 3 is een ongeldig artikel of een niet voorraad artikel gevonden.");
  ASSERT_EQ(page(s), 3);
  // In article order, the quantity without its sign beside "Af" or "Bij".
  EXPECT_EQ(column(s, "?Proeflijst", 0), (std::vector<std::string>{"BOOR", "BOUT"}));
  EXPECT_EQ(column(s, "?Proeflijst", 3), (std::vector<std::string>{"Af", "Bij"}));
  EXPECT_TRUE(s.enabled("?Start"));
  EXPECT_TRUE(s.enabled("?Proefverslag"));
  EXPECT_TRUE(stored().empty());
  // The trial report (F5), here as a sheet: the same rows, not yet booked.
  s.key(rt::ui::plain(rt::ui::KeyCode::F5));
  // The sheet is written behind its progress window.
  for (int i = 0; i < 500 && documents_->opened().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(documents_->opened().size(), 1u);
  ASSERT_EQ(page(run.screen()), 3);
  {
    const rt::office::testing::XlsxSheet trial = rt::office::testing::read_xlsx(documents_->opened().back()).at(0);
    const auto at = [&trial](const std::string& ref) {
      const auto* c = trial.cell(ref);
      return c == nullptr ? std::string("-") : c->value;
    };
    EXPECT_EQ(at("A2") + "|" + at("A3") + "|" + at("E4") + "|" + at("B4"), "BOOR|BOUT|Totaal:|-");
  }

  s.press("?Start");
  EXPECT_EQ(told(run, rt::MessageAnswer::Yes), "Bevestiging: Weet u zeker dat u de mutaties wilt verwerken?");
  const Ended ended = run.result();
  EXPECT_EQ(ended.response, rt::ui::Response::Completed);
  EXPECT_FALSE(ended.work_table_left);
  // 12.5 bolts at 2.50 in, a drill at 100 out: one total on the group's stock account.
  EXPECT_EQ(stored(), (std::vector<std::string>{"BOOR:1:-1", "BOUT:1:12.5", std::to_string(stock_account) + ":-68.75",
                                                std::to_string(cost_account) + ":68.75"}));

  const std::vector<std::filesystem::path> opened = documents_->opened();
  ASSERT_EQ(opened.size(), 2u);
  const rt::office::testing::XlsxSheet sheet = rt::office::testing::read_xlsx(opened.back()).at(0);
  const auto at = [&sheet](const std::string& ref) {
    const auto* c = sheet.cell(ref);
    return c == nullptr ? std::string("-") : c->value;
  };
  const std::vector<std::vector<std::string>> want = {
      {"Artikel", "Omschrijving", "Mutatie", "", "Rekening", "Waarde"},
      {"BOOR", "BOOR", "-1", "Af", std::to_string(stock_account), "-100"},
      {"BOUT", "BOUT", "12.5", "Bij", std::to_string(stock_account), "31.25"},
  };
  const std::string columns = "ABCDEF";
  for (std::size_t r = 0; r < want.size(); ++r)
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (want[r][c].empty()) continue;
      EXPECT_EQ(at(std::string(1, columns[c]) + std::to_string(r + 1)), want[r][c]) << r << "," << c;
    }
  EXPECT_EQ(at("B4"), "Deze mutaties zijn geboekt in dagboek Memoriaal onder stuknummer 1");
  EXPECT_EQ(at("E4"), "Totaal:");
}

TEST_P(ImportWizard, EachPageRefusesWhatIsMissingAndARefusedPostingStoresNothing) {
  const std::string name = file("Code;Mutatie\r\nBOUT;2\r\n");
  // March closed: the steps before the posting do not look at the period.
  ASSERT_EQ(Access::BASISJAAR->open(), rt::Severity::Benign);
  BAJ.clear();
  BAJ.NUMMER = GLO::ADMIN.load();
  BAJ.JAAR = 2026;
  ASSERT_EQ(Access::BASISJAAR->try_fetch(BAJ.BoekjaarKey), Status::Ok);
  ASSERT_EQ(Access::BASISJAAR->try_delete_record(), Status::Ok);
  Access::BASISJAAR->close();
  BAJ.clear();
  BAJ.NUMMER = GLO::ADMIN.load();
  BAJ.JAAR = 2026;
  BAJ.PERIODEGESLOTEN[3 + 1] = 1;
  seed(*Access::BASISJAAR);
  const std::string before = ovlogic::testing::tables_text(
      {Access::REGEL, Access::VOORRAAD, Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL});
  rt::ui::testing::Driver driver;
  auto run = open(driver);
  Screen s = run.screen();
  first_page(s, name);

  // Page 1, in the order it checks: a missing file and an empty description silently, a journal
  // that is no memo journal with its message.
  struct Case {
    const char* control;
    std::string typed;
    std::string message;  // empty: none
  };
  const std::vector<Case> cases = {
      {"?Bestand", (folder_ / "weg.csv").string(), ""},
      {"?LOC:Dagboek", "0", "Kies een memoriaal dagboek: U heeft een ongeldig dagboek gekozen."},
      {"?LOC:Omschrijving", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    const std::string kept = s.value(c.control);
    s.type(c.control, c.typed);
    s.press("?Volgende");
    EXPECT_EQ(told(run), c.message);
    EXPECT_EQ(page(s), 1);
    EXPECT_EQ(s.focus(), c.control);
    s.type(c.control, kept);
  }
  // The file read again after the missing one.
  s.type("?Bestand", name);
  s.press("?Volgende");
  ASSERT_EQ(page(s), 2);

  // Page 2: "Code" is no field's name, so "Artikel" waits for a link of the user's.
  EXPECT_EQ(column(s, "?Doelvelden", 2), (std::vector<std::string>{"", "Mutatie (2)"}));
  s.press("?Volgende");
  EXPECT_EQ(told(run), "Koppel velden: Niet alle doelvelden zijn gekoppeld.");
  EXPECT_EQ(s.focus(), "?Bronvelden");
  s.select_row("?Doelvelden", 0);
  s.select_row("?Bronvelden", 0);
  s.press("?Koppelen");
  EXPECT_EQ(column(s, "?Doelvelden", 2), (std::vector<std::string>{"Code (1)", "Mutatie (2)"}));
  s.press("?Volgende");
  ASSERT_EQ(page(s), 3);
  ASSERT_EQ(column(s, "?Proeflijst", 0), std::vector<std::string>{"BOUT"});

  // March is closed (below): the posting is refused before anything is written; the wizard stays.
  s.press("?Start");
  EXPECT_EQ(told(run, rt::MessageAnswer::No), "Bevestiging: Weet u zeker dat u de mutaties wilt verwerken?");
  EXPECT_EQ(s.focus(), "?Proeflijst");
  s.press("?Start");
  told(run, rt::MessageAnswer::Yes);
  EXPECT_EQ(told(run), "Fout: De opgegeven datum valt binnen een afgesloten periode.");
  EXPECT_EQ(page(s), 3);
  EXPECT_EQ(ovlogic::testing::tables_text(
                {Access::REGEL, Access::VOORRAAD, Access::DAGBOEKJOURNAAL, Access::GROOTBOEKJOURNAAL}),
            before);

  s.press("?Annuleren");
  const Ended ended = run.result();
  EXPECT_EQ(ended.response, rt::ui::Response::Cancelled);
  EXPECT_FALSE(ended.work_table_left);
  EXPECT_TRUE(documents_->opened().empty());
}

TEST_P(ImportWizard, AFileWithoutAcceptedLinesLeavesStartAndTheTrialReportOff) {
  const std::string name = file("Artikel;Mutatie\r\nBOUT;0\r\nBOUT;\r\nBOUT\r\n");
  rt::ui::testing::Driver driver;
  auto run = open(driver);
  Screen s = run.screen();
  first_page(s, name);
  s.press("?Volgende");
  s.press("?Volgende");
  ASSERT_EQ(page(s), 3);
  EXPECT_TRUE(s.rows("?Proeflijst").empty());
  EXPECT_FALSE(s.enabled("?Start"));
  EXPECT_FALSE(s.enabled("?Proefverslag"));
  s.press("?Vorige");
  EXPECT_EQ(page(s), 2);
  s.close();
  const Ended ended = run.result();
  EXPECT_EQ(ended.response, rt::ui::Response::Cancelled);
  EXPECT_FALSE(ended.work_table_left);
}

// A warehouse typed that does not exist opens the warehouses' list in select mode, as its
// search button does; the row chosen there is taken over, a cancel leaves the number typed and
// puts the focus back on it.
TEST_P(ImportWizard, AnUnknownWarehouseOpensItsLookupAndTheChoiceIsTakenOver) {
  std::atomic<bool> choose{true};
  std::atomic<int> asked{0};
  ovbase::set_procedure_finder([&](std::string_view name) -> ovbase::NamedProcedure {
    if (name != "BrowseMagazijn") return {};
    return [&](const std::vector<std::string>&) {
      ++asked;
      if (choose) MAG.NUMMER = 2;
      ovlogic::set_response(choose ? rt::ui::Response::Completed : rt::ui::Response::Cancelled);
    };
  });
  struct Case {
    const char* typed;  // empty: the search button is pressed
    bool chosen;
    const char* value;
    const char* name;
  };
  const std::vector<Case> cases = {
      {"7", true, "2", "Buitenlocatie"},
      {"7", false, "7", ""},
      {"", true, "2", "Buitenlocatie"},
      {"1", true, "1", "Hoofdmagazijn"},  // a warehouse that exists opens nothing
  };
  rt::ui::testing::Driver driver;
  auto run = open(driver);
  Screen s = run.screen();
  int lookups = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.chosen ? " chosen" : " cancelled"));
    choose = c.chosen;
    if (*c.typed != '\0') {
      s.type("?LOC:Magazijn", c.typed);
      if (std::string(c.typed) != "1") ++lookups;
    } else {
      s.press("?ZoekMagazijn");
      ++lookups;
    }
    EXPECT_EQ(asked.load(), lookups);
    EXPECT_EQ(rt::stripped(s.value("?LOC:Magazijn")), c.value);
    EXPECT_EQ(s.text("?LOC:Magazijn:Naam"), c.name);
    EXPECT_EQ(s.focus(), "?LOC:Magazijn");
  }
  s.press("?Annuleren");
  EXPECT_FALSE(run.result().work_table_left);
}

// The file dialog opens in the workstation's import folder, else in "Import" under the working
// folder; cancelling it leaves the name typed and reads nothing again.
TEST_P(ImportWizard, TheFileDialogOpensInTheImportFolder) {
  const std::string kept = CON::VOORKEUREN.get();
  const std::filesystem::path appset = folder_ / "appset.ini";
  std::ofstream(appset) << "[AppSet]\nImportFolder=" << (folder_ / "elders").string() << "\n";
  struct Case {
    std::string settings_file;
    std::string folder;
  };
  const std::vector<Case> cases = {
      {appset.string(), (folder_ / "elders").string()},
      {(folder_ / "geen.ini").string(), (std::filesystem::current_path() / "Import").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings_file);
    CON::VOORKEUREN = c.settings_file;
    rt::ui::testing::Driver driver;
    auto run = open(driver);
    Screen s = run.screen();
    s.type("?Bestand", "getypt.csv");
    s.press("?ZoekBestand");
    Screen dialog = run.screen();
    const rt::ui::DialogRequest asked = dialog.dialog();
    EXPECT_EQ(asked.title, "Selecteer bestand");
    EXPECT_EQ(asked.folder, c.folder);
    EXPECT_EQ(asked.filters, (std::vector<rt::ui::FileFilter>{{"CSV", "*.csv"}}));
    dialog.answer(rt::ui::DialogAnswer{.chosen = false});
    EXPECT_EQ(s.value("?Bestand"), "getypt.csv");
    s.press("?Annuleren");
    EXPECT_FALSE(run.result().work_table_left);
  }
  CON::VOORKEUREN = kept;
}

INSTANTIATE_TEST_SUITE_P(Drivers, ImportWizard, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::stock::testing
