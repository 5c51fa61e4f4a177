// The economic stock through the headless driver, on both stores: the figures the list shows
// after a sales order and a purchase order, computed and from the index; the value of a line
// by its price unit; the sheet's cells and formulas; the printed list as a PDF.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/windows.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "ovtrade/stock/tests/stock_report_world.h"
#include "ovtrade/stock/economic_stock.h"
#include "runtime/core/default_ini.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/driver.h"
#include "tests/recording_opener.h"
#include "tests/wait.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::stock::testing {
namespace {

namespace fs = std::filesystem;
using orders::testing::bolts;
using orders::testing::drill;
using ovlogic::testing::dec;
using rt::office::testing::read_xlsx;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;

// Beside the world's bolts (2.50 a piece) and drill (nothing anywhere): nails priced per 100,
// seed priced per 3 with the multiply flag, and sand whose price unit is 0.
constexpr const char* nails = "SPIJKER";
constexpr const char* seed_bag = "ZAAD";
constexpr const char* sand = "ZAND";

class EconomicStock : public StockReportTest {
protected:
  void SetUp() override {
    StockReportTest::SetUp();
    if (IsSkipped()) return;
    GLO::ADMINMUNT = "E";
    if (copied()) return;
    article(nails, true, "50", 0);
    article(seed_bag, true, "2", 0);
    article(sand, true, "4", 0);
    set_article(nails, [] { ART.EENHEIDPRIJS = 100; });
    set_article(seed_bag, [] {
      ART.EENHEIDPRIJS = 3;
      ART.EENHEIDPRIJSVERMENIGVULDIGING = 1;
    });
    set_article(sand, [] { ART.EENHEIDPRIJS = 0; });
    ASSERT_EQ(Access::REGEL->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::VOORRAAD->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::INKOOPORDER->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::VERKOOPORDER->open(), rt::Severity::Benign);
    stock(bolts, "5");
    stock(nails, "20");
    stock(seed_bag, "1");
    stock(sand, "3");
    // Two bolts sold and not delivered yet; ten ordered from the supplier and not received.
    order({.number = 1, .lines = {{.ordered = "2", .deliver = "2"}}});
    purchase_order(7, 4);
    REG.clear();
    REG.INKOOPID = 7;
    REG.ARTIKEL = bolts;
    REG.MAGAZIJN = 1;
    REG.BESTELD = 10;
    ASSERT_EQ(Access::REGEL->try_insert(), rt::data::Status::Ok);
    ASSERT_TRUE(ovlogic::refresh_stock_row(bolts, 1));
    for (rt::FileManager* f : {Access::VERKOOPORDER, Access::INKOOPORDER, Access::VOORRAAD, Access::REGEL}) f->close();
  }
  void TearDown() override {
    GLO::ADMINMUNT = "";
    GLO::REMINDERVOORRAADINDEX = "";
    GLO::USERBEVOEGDHEID[250] = 0;
    StockReportTest::TearDown();
  }

  static auto browse(rt::ui::testing::Driver& driver) {
    return driver.start("BrowseVoorraadEconomisch", [] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      ovlogic::set_request(rt::ui::Request::None);
      BrowseVoorraadEconomisch();
      ovbase::kill_thread_managers();
      return 0;
    });
  }

  static auto report(rt::ui::testing::Driver& driver, std::int16_t group, const char* output) {
    return on_thread(driver, "ReportVoorraadEconomisch", [group, output] {
      ReportVoorraadEconomisch(group, output);
    });
  }


};

std::string trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The list's rows by code: Voorraad, Verkopen, Beschikbaar, Inkopen, Economisch.
std::map<std::string, std::vector<std::string>> figures_shown(const Screen& s) {
  const auto list = s.list("?Browse");
  std::vector<std::size_t> at;
  std::size_t code = 0;
  for (std::size_t i = 0; i < list.columns.size(); ++i) {
    const std::string& h = list.columns[i].header;
    if (h == "Code") code = i;
    for (const char* figure : {"Voorraad", "Verkopen", "Beschikbaar", "Inkopen", "Economisch"})
      if (h == figure) at.push_back(i);
  }
  std::map<std::string, std::vector<std::string>> out;
  for (const auto& row : s.rows("?Browse")) {
    std::vector<std::string>& f = out[trimmed(row[code])];
    for (const std::size_t i : at) f.push_back(trimmed(row[i]));
  }
  return out;
}

// Computed from the lines and summed from the index: the same figures after the order and the
// purchase order, the back orders of the index left out; an article without any figure stays.
TEST_P(EconomicStock, TheListShowsTheFiguresComputedOrFromTheIndex) {
  {
    // A back order in the index row, which the economic stock never counts.
    const rt::OpenGuard use(*Access::VOORRAAD);
    VRD.clear();
    VRD.ARTIKEL = bolts;
    VRD.MAGAZIJN = 1;
    ASSERT_EQ(Access::VOORRAAD->try_fetch(VRD.ArtikelKey), rt::data::Status::Ok);
    VRD.VERKOPENBACKORDER = 4;
    ASSERT_EQ(Access::VOORRAAD->try_update(), rt::data::Status::Ok);
  }
  // The index checked today: the reminder stays away.
  GLO::REMINDERVOORRAADINDEX = "O";
  ASSERT_TRUE(ovlogic::keep_index_checked(1, rt::today()));
  ASSERT_TRUE(ovlogic::keep_index_checked(2, rt::today()));
  for (const char* indexed : {"0", "1"}) {
    SCOPED_TRACE(indexed);
    rt::ui::testing::Driver driver;
    auto run = browse(driver);
    Screen s = run.screen();
    ASSERT_EQ(s.caption(), "Economische voorraad");
    if (std::string(indexed) == "1") s.check("?LOC:Index", true);
    const auto shown = figures_shown(run.screen());
    ASSERT_TRUE(shown.count(bolts));
    EXPECT_EQ(shown.at(bolts), (std::vector<std::string>{"5", "2", "3", "10", "13"}));
    ASSERT_TRUE(shown.count(drill)) << "an article without figures stays in the list";
    EXPECT_EQ(shown.at(nails), (std::vector<std::string>{"20", "", "20", "", "20"}));
    s = run.screen();
    s.press("?Sluiten");
    run.result();
  }
}

// "Verkopen" and "Inkopen" start the article's open order lines on threads of their own, only
// for a row with something sold or ordered; a refused right switches its button off.
TEST_P(EconomicStock, TheOrderButtonsStartTheArticlesOrderLines) {
  GLO::USERBEVOEGDHEID[250] = 0;
  auto started = std::make_shared<std::vector<std::string>>();
  auto mutex = std::make_shared<std::mutex>();
  ovbase::set_procedure_finder([started, mutex](std::string_view name) -> ovbase::NamedProcedure {
    if (name != "BrowseVerkoopOrderArtikelen" && name != "BrowseInkoopOrderArtikelen") return {};
    return [started, mutex, name = std::string(name)](const std::vector<std::string>& a) {
      const std::lock_guard lock(*mutex);
      started->push_back(name + " " + a.at(0));
    };
  });
  const auto seen = [&] {
    const std::lock_guard lock(*mutex);
    return *started;
  };
  const auto row_of = [](const Screen& s, const char* code) {
    const auto rows = s.rows("?Browse");
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (const std::string& cell : rows[i])
        if (trimmed(cell) == code) return static_cast<int>(i);
    return -1;
  };
  {
    rt::ui::testing::Driver driver;
    auto run = browse(driver);
    Screen s = run.screen();
    s.select_row("?Browse", row_of(s, bolts));
    s.press("?Verkopen");
    s.press("?Inkopen");
    ASSERT_TRUE(ovtest::eventually([&] { return seen().size() == 2; }));
    // Nothing sold or ordered of the nails: neither button starts a list.
    s = run.screen();
    s.select_row("?Browse", row_of(s, nails));
    s.press("?Verkopen");
    s.press("?Inkopen");
    s = run.screen();
    s.press("?Sluiten");
    run.result();
  }
  std::vector<std::string> got = seen();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{std::string("BrowseInkoopOrderArtikelen ") + bolts,
                                           std::string("BrowseVerkoopOrderArtikelen ") + bolts}));
  GLO::USERBEVOEGDHEID[250] = 1;
  rt::ui::testing::Driver driver;
  auto run = browse(driver);
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?Verkopen"));
  EXPECT_TRUE(s.enabled("?Inkopen"));
  s.press("?Sluiten");
  run.result();
}

// The sheet: codes and texts as text, figures as numbers, the available, economic and value
// columns as formulas (multiplied or divided by the price unit, 0 as 1), the article without
// figures left out, the total's sum over the rows.
TEST_P(EconomicStock, TheSheetHoldsTheFiguresAndItsFormulas) {
  rt::ui::testing::Driver driver;
  auto run = report(driver, 0, "E");
  run.result();
  const XlsxSheet sheet = last_sheet();
  const auto text = [&](const std::string& ref) {
    const auto* c = sheet.cell(ref);
    return c == nullptr ? std::string() : c->value;
  };
  EXPECT_EQ(text("A1"), "Economische voorraadlijst");
  std::vector<std::string> titles;
  for (char c = 'A'; c <= 'K'; ++c) titles.push_back(text(std::string(1, c) + "3"));
  EXPECT_EQ(titles, (std::vector<std::string>{"Artikel", "Omschrijving", "Technisch", "Verkopen", "Beschikbaar", "Inkopen",
                                              "Economisch", "Eenheid", "Magazijnprijs", "Prijseenheid", "Totaal"}));
  struct Row {
    const char* code;
    const char* technical;
    const char* sold;
    const char* ordered;
    const char* price;
    const char* unit;
    char by;  // '*' or '/'
  };
  const std::vector<Row> rows = {{bolts, "5", "2", "10", "2.5", "1", '/'},
                                 {nails, "20", "0", "0", "50", "100", '/'},
                                 {seed_bag, "1", "0", "0", "2", "3", '*'},
                                 {sand, "3", "0", "0", "4", "1", '/'}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& w = rows[i];
    const std::string r = std::to_string(i + 4);
    SCOPED_TRACE(w.code);
    ASSERT_EQ(text("A" + r), w.code);
    EXPECT_NE(sheet.cell("A" + r)->type, "n");
    for (const auto& [column, value] : {std::pair<std::string, const char*>{"C", w.technical}, {"D", w.sold},
                                        {"F", w.ordered}, {"I", w.price}, {"J", w.unit}}) {
      const auto* c = sheet.cell(column + r);
      ASSERT_NE(c, nullptr) << column;
      EXPECT_EQ(c->type, "n") << column;
      EXPECT_DOUBLE_EQ(std::stod(c->value), std::stod(value)) << column;
    }
    EXPECT_EQ(sheet.cell("E" + r)->formula, "(C" + r + "-D" + r + ")");
    EXPECT_EQ(sheet.cell("G" + r)->formula, "(C" + r + "-D" + r + "+F" + r + ")");
    EXPECT_EQ(sheet.cell("K" + r)->formula, "(G" + r + "*I" + r + w.by + "J" + r + ")");
  }
  EXPECT_EQ(text("A8"), "") << "the drill has no figures";
  EXPECT_EQ(text("J8"), "Totaal");
  EXPECT_EQ(sheet.cell("K8")->formula, "SUM(K4:K7)");
}

// The printed list: its title, the figures, each value and the total in the administration's
// currency: 13 x 2,50 + 20 x 50/100 + 1 x 2 x 3 + 3 x 4 = 32,50 + 10 + 6 + 12 = 60,50.
TEST_P(EconomicStock, ThePrintedListValuesTheEconomicStock) {
  const fs::path file = folder_ / "economisch.pdf";
  {
    const ovcodes::testing::PdfFrontEnd front_end(file);
    rt::ui::testing::Driver driver;
    auto run = report(driver, 10, "P");
    ovcodes::testing::save_preview_as_pdf(driver, "Afdrukvoorbeeld Economische voorraadlijst");
    run.result();
  }
  const std::string text = ovcodes::testing::pdf_text(file);
  for (const char* expected : {"Economische voorraadlijst", "Groep: 10", "Artikel", "Technisch", "Verkopen", "Inkopen",
                               "Economisch", "Magazijnprijs", "Waarde", "32,50", "10,00", "6,00", "12,00", "Totaal: E",
                               "60,50"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  EXPECT_EQ(text.find(drill), std::string::npos);
}

// The reminder over every warehouse: due only past the days (a check exactly that many days
// ago is not), never unless the setting is "O", asked once at the first due warehouse, and on
// Yes the index of every due warehouse rebuilt, on No none.
TEST_P(EconomicStock, TheIndexReminderAsksOnceForEveryWarehouseDue) {
  struct Case {
    const char* setting;
    int days_ago_1, days_ago_2;  // the last checks of the hall and the outside warehouse
    bool asks;
    rt::MessageAnswer answer;
    std::vector<std::string> rebuilt;
  };
  using A = rt::MessageAnswer;
  for (const Case& c : {Case{"O", 7, 8, true, A::Yes, {"2"}},
                        Case{"O", 8, 9, true, A::Yes, {"1", "2"}},
                        Case{"O", 8, 9, true, A::No, {}},
                        Case{"O", 7, 7, false, A::No, {}},
                        Case{"N", 30, 30, false, A::No, {}}}) {
    SCOPED_TRACE(std::string(c.setting) + " " + std::to_string(c.days_ago_1) + "/" + std::to_string(c.days_ago_2));
    GLO::REMINDERVOORRAADINDEX = c.setting;
    GLO::REMINDERVOORRAADINDEXDAGEN = 7;
    ASSERT_TRUE(ovlogic::keep_index_checked(1, rt::today() - c.days_ago_1));
    ASSERT_TRUE(ovlogic::keep_index_checked(2, rt::today() - c.days_ago_2));
    auto rebuilt = std::make_shared<std::vector<std::string>>();
    ovbase::set_procedure_finder([rebuilt](std::string_view name) -> ovbase::NamedProcedure {
      if (name == "ProcessVoorraadIndexeren")
        return [rebuilt](const std::vector<std::string>& a) {
          EXPECT_EQ(a.at(0), "");
          EXPECT_EQ(a.at(2), "1");
          rebuilt->push_back(a.at(1));
        };
      return {};
    });
    rt::ui::testing::Driver driver;
    auto run = driver.start("Herinnering", [] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      remind_economic_index();
      ovbase::kill_thread_managers();
      return 0;
    });
    if (c.asks) {
      Screen box = run.screen();
      ASSERT_EQ(box.kind(), rt::ui::WindowKind::Message);
      EXPECT_EQ(box.caption(), "Index controle gewenst");
      EXPECT_EQ(box.message().text,
                "Het is langer dan 7 dagen geleden dat de voorraad index is gecontroleerd.|Wilt u deze nu uitvoeren?");
      box.answer(c.answer);
    }
    run.result();
    EXPECT_EQ(*rebuilt, c.rebuilt);
  }
}

// "Afdrukken" opens the options window on the list's group for a user with the printing right,
// and is off without it.
TEST_P(EconomicStock, AfdrukkenOpensTheOptionsWindowForAUserWithThePrintingRight) {
  auto called = std::make_shared<std::vector<std::string>>();
  ovbase::set_procedure_finder([called](std::string_view name) -> ovbase::NamedProcedure {
    if (name != "PresetVoorraadEconomisch") return {};
    return [called](const std::vector<std::string>& a) { called->push_back("PresetVoorraadEconomisch " + a.at(0)); };
  });
  for (const std::uint8_t refused : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(refused));
    GLO::USERBEVOEGDHEID[402] = refused;
    rt::ui::testing::Driver driver;
    auto run = browse(driver);
    Screen s = run.screen();
    EXPECT_FALSE(s.hidden("?VoorraadAfdrukken"));
    EXPECT_EQ(s.enabled("?VoorraadAfdrukken"), refused == 0);
    if (refused == 0) s.press("?VoorraadAfdrukken");
    s = run.screen();
    s.press("?Sluiten");
    run.result();
  }
  GLO::USERBEVOEGDHEID[402] = 0;
  EXPECT_EQ(*called, std::vector<std::string>{"PresetVoorraadEconomisch 0"});
}

// The options window: from the menu without a group, from the list ticked on its group; "OK"
// with the box ticked and no group chosen lists every group, and the output choice is kept.
TEST_P(EconomicStock, TheOptionsWindowStartsOnItsCallersGroup) {
  for (const char* group : {"", "10"}) {
    SCOPED_TRACE(group);
    rt::ui::testing::Driver driver;
    auto run = driver.start("PresetVoorraadEconomisch", [group] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      PresetVoorraadEconomisch(group);
      ovbase::kill_thread_managers();
      return 0;
    });
    Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Afdrukken economische voorraadlijst");
    EXPECT_EQ(s.value("?LOC:FilterGroep"), std::string(group).empty() ? "0" : "1");
    EXPECT_EQ(s.enabled("?LOC:Groep"), !std::string(group).empty());
    if (std::string(group).empty()) {
      s.check("?LOC:FilterGroep", true);
      s.choose("?Uitvoer", "Excel");
      s.press("?OK");
      run.result();
      const XlsxSheet sheet = last_sheet();
      const auto* a = sheet.cell("A7");
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->value, sand) << "every group";
      EXPECT_EQ(rt::default_ini().get("Uitvoer", "VoorraadEconomisch", ""), "E");
    } else {
      EXPECT_EQ(s.value("?LOC:Groep"), "10");
      EXPECT_EQ(s.value("?Uitvoer"), "E") << "the kept output";
      s.press("?Annuleren");
      run.result();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drivers, EconomicStock, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "postgres" : "sqlite"; });

}  // namespace
}  // namespace ovtrade::stock::testing
