// A flag printed as a check box: the box ticked or empty, row by row.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/trade/magazijn.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"

namespace ovcodes::testing {
namespace {

namespace report = rt::report;

// Prints the MAGAZIJN report to a preview and reads the check boxes back from its first page.
// FixedDevices supplies fixed text metrics and gives no PDF or printer, so the layout does not
// hang on the machine's own devices. It has to be installed before the report starts, and the
// previous devices return once the run is over.
class FixedDevices final : public report::Devices {
public:
  std::unique_ptr<report::TextMetrics> metrics() override { return std::make_unique<report::FixedMetrics>(); }
  std::unique_ptr<report::PageSink> pdf(const std::filesystem::path&, const report::DocumentInfo&,
                                        std::string&) override {
    return nullptr;
  }
  std::unique_ptr<report::PageSink> printer(const report::PrinterRequest&, std::string&) override { return nullptr; }
  std::filesystem::path choose_pdf_file(const std::string&) override { return {}; }
};

using ReportCheckColumn = CodeTableTest;

TEST_F(ReportCheckColumn, AFlagPrintsAsABoxTickedOnlyWhereItIsSet) {
  // One row with the flag set and one without, so both states of the box stand on the same page.
  for (auto [number, regular] : {std::pair{1, 1}, std::pair{2, 0}})
    insert(Access::MAGAZIJN, [number, regular] {
      MAG.NUMMER = number;
      MAG.NAAM = "Magazijn " + std::to_string(number);
      MAG.REGULIER = regular;
    });
  const auto previous = report::set_devices(std::make_shared<FixedDevices>());
  auto run = driver_->start("ReportMagazijn", [] {
    ReportMagazijn("P");
    return 0;
  });
  rt::ui::testing::Screen preview = driver_->wait_for("Afdrukvoorbeeld Magazijnen");
  const auto pages = report::preview_pages(preview.ref().id());
  ASSERT_TRUE(pages);
  const std::vector<std::string> texts = report::fixture::reading_order_with_checks(*pages->page(0));
  // Gives the text that follows a name in reading order, which is the box of that row. A name that
  // is absent or last gives an empty string, so a missing box fails the comparison instead of
  // reading past the end.
  auto after = [&texts](const std::string& name) {
    const auto it = std::find(texts.begin(), texts.end(), name);
    return it == texts.end() || it + 1 == texts.end() ? std::string() : *(it + 1);
  };
  EXPECT_EQ(after("Magazijn 1"), "\u2611");
  EXPECT_EQ(after("Magazijn 2"), "\u2610");
  preview.close();
  run.result();
  // Put back after run.result(), when the report no longer needs the fixed ones.
  report::set_devices(previous);
}

}  // namespace
}  // namespace ovcodes::testing
