// What the stock reports share: the PDF's document information, "Geen items" for a run without
// rows, and the choices and heading of one article group.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovbase/dictionary/stock_tables.h"
#include "ovlogic/stock_reports.h"
#include "ovlogic/table_access.h"
#include "ovlogic/table_report.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/data/relation_manager.h"
#include "runtime/report/devices.h"
#include "runtime/report/metrics.h"
#include "runtime/report/pages.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/print_options.h"

namespace ovlogic::testing {
namespace {

namespace report = rt::report;

// A printer that keeps what each job asked for, and no PDF writer.
class KeptJobs final : public report::Devices {
public:
  explicit KeptJobs(std::shared_ptr<report::Devices> measure) : measure_(std::move(measure)) {}
  std::unique_ptr<report::TextMetrics> metrics() override { return measure_->metrics(); }
  std::unique_ptr<report::PageSink> pdf(const std::filesystem::path&, const report::DocumentInfo&, std::string&) override {
    return nullptr;
  }
  std::unique_ptr<report::PageSink> printer(const report::PrinterRequest& request, std::string&) override {
    const std::scoped_lock lock(mutex);
    printed.push_back(request.info);
    return std::make_unique<Nowhere>();
  }
  std::filesystem::path choose_pdf_file(const std::string&) override { return {}; }

  std::mutex mutex;
  std::vector<report::DocumentInfo> printed;

private:
  struct Nowhere final : report::PageSink {
    void add(report::Page) override {}
    bool finish() override { return true; }
    void abort() override {}
  };
  std::shared_ptr<report::Devices> measure_;
};

class StockReports : public OvlogicTest {
protected:
  void SetUp() override {
    OvlogicTest::SetUp();
    GLO::USERNAME = "Jan Jansen";
    BST::GROEP = std::string("\\001\\GROEP");
    devices_ = std::make_shared<KeptJobs>(report::devices());
    previous_ = report::set_devices(devices_);
  }
  void TearDown() override {
    report::set_devices(previous_);
    GLO::USERNAME = "";
    BST::GROEP = std::string();
    OvlogicTest::TearDown();
  }

  static void add_file(const std::string& name) {
    rt::FileManager& file = userstmp_file();
    const rt::OpenGuard use(file, use_reported);
    ASSERT_TRUE(use);
    UST.clear();
    UST.USERID = 1;
    UST.BESTAND = name;
    ASSERT_EQ(file.try_insert(), rt::data::Status::Ok);
  }

  static void add_group(std::int16_t number, const char* name, const char* kind) {
    rt::FileManager& file = manager_of(Access::GROEP, GRP);
    const rt::OpenGuard use(file, use_reported);
    ASSERT_TRUE(use);
    GRP.clear();
    GRP.NUMMER = number;
    GRP.NAAM = name;
    GRP.SOORT = kind;
    ASSERT_EQ(file.try_insert(), rt::data::Status::Ok);
  }

  std::shared_ptr<KeptJobs> devices_;
  std::shared_ptr<report::Devices> previous_;
};

// A report of the temporary files, straight to the printer.
TableReport files_report(rt::RelationManager& relate) {
  TableReport d{.procedure = "ReportTijdelijk", .access = &userstmp_file(), .relate = &relate,
                .plural = "tijdelijke bestanden", .title = "Tijdelijke bestanden", .order = &UST.UserKey};
  d.columns.push_back({.title = "Bestand", .value = rt::ui::bind(UST.BESTAND), .width = 3000});
  d.preview = false;
  return d;
}

// A stock report's document names the trade library as its author and the procedure as its
// subject and keywords; every other report keeps the user's name and its title.
TEST_F(StockReports, AStockReportsDocumentNamesTheTradeLibraryAndItsProcedure) {
  add_file("blad.xlsx");
  rt::RelationManager relate(userstmp_file());
  for (bool stock : {false, true}) {
    SCOPED_TRACE(stock);
    TableReport d = files_report(relate);
    if (stock) stock_report(d);
    EXPECT_EQ(run_report_outcome(d, rt::ui::output_printer, nullptr), RunOutcome::Done);
  }
  ASSERT_EQ(devices_->printed.size(), 2u);
  EXPECT_EQ(devices_->printed[0].author, "Jan Jansen");
  EXPECT_EQ(devices_->printed[0].subject, "Tijdelijke bestanden");
  EXPECT_EQ(devices_->printed[0].keywords, "");
  EXPECT_EQ(devices_->printed[1].author, "Ovtrade");
  EXPECT_EQ(devices_->printed[1].title, "Tijdelijke bestanden");
  EXPECT_EQ(devices_->printed[1].subject, "ReportTijdelijk");
  EXPECT_EQ(devices_->printed[1].keywords, "ReportTijdelijk");
}

// Without rows a stock report tells "Geen items" and starts nothing, to the printer and to the
// sheet alike; a filter that passes no row counts as none.
TEST_F(StockReports, AStockReportWithoutRowsSaysSoAndStartsNothing) {
  add_file("blad.xlsx");
  rt::RelationManager relate(userstmp_file());
  for (const std::string_view output : {rt::ui::output_printer, rt::ui::output_sheet}) {
    SCOPED_TRACE(output);
    TableReport d = files_report(relate);
    stock_report(d);
    d.filter = [] { return false; };
    EXPECT_EQ(run_report_outcome(d, output, nullptr), RunOutcome::NoRows);
  }
  EXPECT_TRUE(devices_->printed.empty());
  EXPECT_EQ(shown(), (std::vector<std::string>(2, "Geen items: Er zijn geen gegevens gevonden voor verwerking.")));
}

// The group choice lists the article groups alone, by number; the heading names the group
// chosen and stays empty for all of them.
TEST_F(StockReports, TheGroupChoiceOffersTheArticleGroupsAndTheHeadingNamesTheOneChosen) {
  add_group(12, "Zaden", "A");
  add_group(3, "Kunstmest", "A");
  add_group(5, "Afnemers", "D");
  EXPECT_EQ(article_group_choices(), (std::vector<rt::ui::Choice>{{"Kunstmest", "3"}, {"Zaden", "12"}}));
  std::uint8_t on = 0;
  std::int16_t group = 12;
  const rt::ui::GroupChoice choice = article_group_choice(on, group);
  EXPECT_EQ(choice.check, "Slechts één artikelgroep afdrukken");
  EXPECT_EQ(choice.rows(), article_group_choices());
  EXPECT_EQ(rt::ui::chosen_group(choice), 0);
  on = 1;
  EXPECT_EQ(rt::ui::chosen_group(choice), 12);
  EXPECT_EQ(group_heading(0), "");
  EXPECT_EQ(group_heading(12), "Groep: 12 Zaden");
  EXPECT_EQ(group_heading(7), "Groep: 7 ") << "a group that is gone keeps its number";
}

}  // namespace
}  // namespace ovlogic::testing
