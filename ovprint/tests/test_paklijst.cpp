// The plain pick list of an order: the lines no packing slip holds, in line order or by
// warehouse and location, only those to deliver when asked, and its answer when the user
// cancels.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>
#include <variant>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/managers.h"
#include "runtime/core/ini.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/procedure_table.h"
#include "ovlogic/tests/trade_world.h"
#include "ovprint/ovprint.h"
#include "ovprint/paklijst.h"
#include "ovprint/tests/kept_printer.h"
#include "ovprint/tests/page_pictures.h"
#include "runtime/qt/application.h"
#include "runtime/qt/report_devices.h"
#include "ovprint/tests/order_world.h"
#include "runtime/core/date.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "runtime/ui/driver.h"
#include "tests/report_fixture.h"

namespace ovprint::testing {
namespace {

namespace report = rt::report;
namespace fs = std::filesystem;
using ovlogic::testing::customer;

class Paklijst : public OrderDocumentTest {
protected:
  void SetUp() override {
    OrderDocumentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    previous_ = report::set_devices(devices_);
    // Line 1 and 2 in the main warehouse, 2 the nearer place; 3 already on a slip; 4 nothing
    // to deliver now, in the other warehouse.
    stock("BOUT", 1, "B-07");
    stock("MOER", 1, "A-01");
    stock("RING", 2, "C-10");
    seed_line({.number = "1", .article = "BOUT", .text = "Bouten M8", .deliver = "10", .extended = "per doos van 100"});
    seed_line({.number = "2", .article = "MOER", .text = "Moeren M8", .deliver = "5"});
    seed_line({.number = "3", .article = "PLUG", .text = "Pluggen", .deliver = "4", .slip = 77});
    seed_line({.number = "4", .article = "RING", .text = "Ringen", .back_order = "6", .warehouse = 2});
    seed_order(4);
  }
  void TearDown() override {
    report::set_devices(previous_);
    OrderDocumentTest::TearDown();
  }

  static void stock(const char* article, std::uint8_t warehouse, const char* place) {
    VRD.clear();
    VRD.ARTIKEL = article;
    VRD.MAGAZIJN = warehouse;
    VRD.LOCATIE = place;
    seed(*Access::VOORRAAD);
  }

  // The texts of the printed pages, blanks trimmed, empty ones left out.
  std::vector<std::string> printed() {
    std::vector<std::string> out;
    for (const report::Page& page : devices_->pages)
      for (std::string t : report::fixture::reading_order(page)) {
        t.erase(0, t.find_first_not_of(' '));
        t.erase(t.find_last_not_of(' ') + 1);
        if (!t.empty()) out.push_back(t);
      }
    return out;
  }
  // The articles of the printed lines, in the order printed.
  std::vector<std::string> articles() {
    std::vector<std::string> out;
    for (const std::string& t : printed())
      if (t == "BOUT" || t == "MOER" || t == "PLUG" || t == "RING") out.push_back(t);
    return out;
  }
  bool shows(const std::string& text) {
    const std::vector<std::string> t = printed();
    return std::find(t.begin(), t.end(), text) != t.end();
  }

  std::shared_ptr<KeptPrinter> devices_ = std::make_shared<KeptPrinter>();
  std::shared_ptr<report::Devices> previous_;
};

TEST_P(Paklijst, PrintsTheHeaderAndTheLinesNotOnASlipInLineOrderOrByWarehouseAndPlace) {
  EXPECT_EQ(ReportPaklijst(1, "R", 0, 0, 0, "P"), 1);
  ASSERT_EQ(devices_->pages.size(), 1u);
  EXPECT_LT(devices_->pages[0].width, devices_->pages[0].height);
  EXPECT_EQ(articles(), (std::vector<std::string>{"BOUT", "MOER", "RING"}));
  for (const char* t : {"Magazijnpaklijst", "Order:", "4711", "Klant", "Bestelling week 51", "14-12-2026", "18-12-2026",
                        "vr wk51", "Besteld", "Backorder", "Leveren", "Locatie", "B-07", "per doos van 100", "10", "6"})
    EXPECT_TRUE(shows(t)) << t;

  devices_->pages.clear();
  EXPECT_EQ(ReportPaklijst(1, "L", 0, 0, 0, "P"), 1);
  EXPECT_EQ(articles(), (std::vector<std::string>{"MOER", "BOUT", "RING"}));

  // Landscape: the same lines, on a page wider than high.
  devices_->pages.clear();
  EXPECT_EQ(ReportPaklijstLandscape(1, "L", 0), 1);
  ASSERT_EQ(devices_->pages.size(), 1u);
  EXPECT_GT(devices_->pages[0].width, devices_->pages[0].height);
  EXPECT_EQ(articles(), (std::vector<std::string>{"MOER", "BOUT", "RING"}));
}

TEST_P(Paklijst, DeliverOnlyLeavesOutTheLinesWithNothingToDeliverAndTheOrderedColumns) {
  EXPECT_EQ(ReportPaklijst(1, "R", 1, 1, 0, "P"), 1);
  EXPECT_EQ(articles(), (std::vector<std::string>{"BOUT", "MOER"}));
  EXPECT_TRUE(shows("Leveren"));
  EXPECT_FALSE(shows("Besteld"));
  EXPECT_FALSE(shows("Backorder"));
  EXPECT_FALSE(shows("per doos van 100"));
}

TEST_P(Paklijst, AnswersZeroWhenCancelledAndOneWhenNothingIsLeftToPick) {
  devices_->cancel = true;
  EXPECT_EQ(ReportPaklijst(1, "R", 0, 0, 0, "P"), 0);
  EXPECT_EQ(ReportPaklijstLandscape(1, "R", 0), 0);
  // Every line of another order on a slip: nothing prints, and the list counts as done.
  devices_->cancel = false;
  VKO.NUMMER = order_number + 1;
  EXPECT_EQ(ReportPaklijst(1, "R", 0, 0, 0, "P"), 1);
  EXPECT_TRUE(devices_->pages.empty());
  ASSERT_FALSE(shown().empty());
  EXPECT_EQ(shown().back(), "Geen items: Er zijn geen gegevens gevonden voor verwerking.");

  // The preview closed without printing.
  rt::ui::testing::Driver driver;
  auto run = driver.start("ReportPaklijst", [] {
    ovbase::init_thread_managers(ovtest::program_errors());
    order_header(4);
    const std::uint8_t answer = ReportPaklijst(0, "R", 0, 0, 0, "P");
    ovbase::kill_thread_managers();
    return int{answer};
  });
  rt::ui::testing::Screen preview = driver.wait_for("Afdrukvoorbeeld Magazijnpaklijst");
  preview.press("?Sluiten");
  EXPECT_EQ(run.result(), 0);
}

// The workstation's weight column: each line's weight rounded half away from zero to grams, the
// total of the rounded weights under the last line; a component line with the marker; a rule
// under every line; the sign-off fields in the footer of the last page only.
TEST_P(Paklijst, WeightModeTotalsTheRoundedLineWeightsAndSignsOffOnTheLastPageOnly) {
  CON::VOORKEUREN = (folder_ / "appset.ini").string();
  rt::IniFile ini(folder_ / "appset.ini");
  ASSERT_TRUE(ini.put("AppSet", "PaklijstInfo", "G"));
  ASSERT_TRUE(ini.put("AppSet", "ProductRegelMarker", ">"));
  ASSERT_TRUE(ini.put("AppSet", "PaklijstLijnen", "1"));
  ART.clear();
  ART.CODE = "SCHROEF";
  ART.GEWICHT = ovlogic::testing::dec("0.3335");
  seed(*Access::ARTIKEL);
  seed_line({.number = "5.01", .article = "SCHROEF", .text = "Schroeven", .deliver = "3"});
  for (int i = 10; i < 70; ++i) seed_line({.number = std::to_string(i).c_str(), .article = "VUL", .text = "Vulregel", .deliver = "0", .back_order = "1"});
  EXPECT_EQ(ReportPaklijst(1, "R", 0, 0, 0, "P"), 1);
  ASSERT_GE(devices_->pages.size(), 2u);
  EXPECT_TRUE(shows(">SCHROEF"));
  EXPECT_TRUE(shows("     Gewicht") || shows("Gewicht"));
  const std::vector<std::string> all = printed();
  EXPECT_EQ(std::count(all.begin(), all.end(), "1,001 KG"), 2) << "the line and the total";
  const std::vector<std::string> last = report::fixture::reading_order(devices_->pages.back());
  EXPECT_NE(std::find(last.begin(), last.end(), "Totaal gewicht:"), last.end());
  for (std::size_t p = 0; p < devices_->pages.size(); ++p) {
    const bool signs = report::fixture::has_text(devices_->pages[p], "Behandeld door");
    EXPECT_EQ(signs, p + 1 == devices_->pages.size()) << p;
  }
  int rules = 0;
  for (const report::Item& item : devices_->pages[0].items) rules += std::holds_alternative<report::LineItem>(item) ? 1 : 0;
  EXPECT_GT(rules, 20) << "a rule under every line";
  CON::VOORKEUREN = "";
}

// Landscape: the line's own delivery date, its price unit, and a hidden line in grey with the
// next in black again.
TEST_P(Paklijst, LandscapeShowsTheLinesDateAndPriceUnitAndHiddenLinesInGrey) {
  REG.clear();
  REG.VERKOOPORDER = order_number;
  REG.VERKOOPORDERREGEL = ovlogic::testing::dec("6");
  REG.ARTIKEL = "GRIJS";
  REG.OMSCHRIJVING = "Verborgen";
  REG.GELEVERD = ovlogic::testing::dec("1");
  REG.BESTELD = ovlogic::testing::dec("1");
  REG.VERBERGEN = 1;
  REG.LEVERDATUM = rt::make_date(2026, 12, 23);
  REG.EENHEIDPRIJS = ovlogic::testing::dec("100");
  REG.EENHEIDPRIJSVERMENIGVULDIGING = 1;
  seed(*Access::REGEL);
  seed_line({.number = "7", .article = "ZWART", .text = "Gewoon", .deliver = "1"});
  EXPECT_EQ(ReportPaklijstLandscape(1, "R", 0), 1);
  ASSERT_EQ(devices_->pages.size(), 1u);
  for (const char* t : {"Afw.lev.dat.", "23-12-2026", "100"}) EXPECT_TRUE(shows(t)) << t;
  const report::Page& page = devices_->pages[0];
  EXPECT_EQ(report::fixture::text_item(page, "GRIJS").colour, 0x808080);
  EXPECT_EQ(report::fixture::text_item(page, "ZWART").colour, report::black);
}

// With pictures, each line's article picture at its left where the file is there; a line
// whose article has none, or whose file is missing, shows no picture; without, none at all.
TEST_P(Paklijst, PicturesStandBesideTheLinesWhoseArticleHasOne) {
  const fs::path pictures = folder_ / "Afbeeldingen";
  fs::create_directories(pictures);
  std::ofstream(pictures / "bout.png") << "PNG";
  GLO::MAPAFBEELDING = pictures.string();
  for (const auto& [article, file] : {std::pair{"BOUT", "bout.png"}, std::pair{"MOER", "weg.png"}}) {
    ART.clear();
    ART.CODE = article;
    ART.AFBEELDING1 = file;
    seed(*Access::ARTIKEL);
  }
  const auto images = [this] {
    std::vector<std::string> out;
    for (const report::Page& page : devices_->pages)
      for (const report::Item& item : page.items)
        if (const auto* i = std::get_if<report::ImageItem>(&item)) out.push_back(fs::path(i->file).filename().string());
    return out;
  };
  for (const bool landscape : {false, true}) {
    SCOPED_TRACE(landscape ? "landscape" : "portrait");
    devices_->pages.clear();
    EXPECT_EQ(landscape ? ReportPaklijstLandscape(1, "R", 1) : ReportPaklijst(1, "R", 0, 0, 1, "P"), 1);
    EXPECT_EQ(images(), std::vector<std::string>{"bout.png"});
    EXPECT_EQ(articles(), (std::vector<std::string>{"BOUT", "MOER", "RING"}));
    devices_->pages.clear();
    EXPECT_EQ(landscape ? ReportPaklijstLandscape(1, "R", 0) : ReportPaklijst(1, "R", 0, 0, 0, "P"), 1);
    EXPECT_EQ(images(), std::vector<std::string>{});
  }
  GLO::MAPAFBEELDING = "";
}

// Pictures of both lists, measured with the real fonts, for a person to judge.
// The pictures come from one store: this suite is instantiated on the embedded one alone.
class PaklijstPictures : public Paklijst {};

TEST_P(PaklijstPictures, PicturesOfBothLists) {
  const rt::qt::Application app({.offscreen = true});
  devices_->measure = rt::qt::make_report_devices();
  ReportPaklijst(1, "L", 0, 0, 0, "P");
  EXPECT_TRUE(keep_page_picture(devices_->pages, folder_, "ovprint_paklijst"));
  devices_->pages.clear();
  ReportPaklijstLandscape(1, "L", 0);
  EXPECT_TRUE(keep_page_picture(devices_->pages, folder_, "ovprint_paklijst_liggend"));
  devices_->measure.reset();
}

// A caller by name reaches both with the parameters of the procedure table.
TEST_P(Paklijst, BothAreExportedByNameWithTheirParameters) {
  for (const char* name : {"REPORTPAKLIJST", "ReportPaklijstLandscape"}) {
    const ovbase::Export* e = Ovprint::find_export(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(ovlogic::parameters_fault(e->name, e->parameters), "") << name;
  }
  (*Ovprint::find_export("REPORTPAKLIJST"))({"1", "L", "0", "0", "0", "P"});
  EXPECT_EQ(articles(), (std::vector<std::string>{"MOER", "BOUT", "RING"}));
}

INSTANTIATE_TEST_SUITE_P(Drivers, Paklijst, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });
INSTANTIATE_TEST_SUITE_P(Drivers, PaklijstPictures, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return "sqlite"; });

}  // namespace
}  // namespace ovprint::testing
