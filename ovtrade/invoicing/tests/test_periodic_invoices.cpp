// The periodic run on both stores: proforma copies only; posted copies with consecutive numbers
// where a template without lines gives both messages and the next template takes its number;
// a copy whose write fails anywhere leaves no part of an invoice; the run kept with its period;
// and the documents sent by mail or printer, those that could not go out listed.
#include <gtest/gtest.h>

#include <memory>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "ovbase/procedures.h"
#include "ovtrade/invoicing/periodic_invoices.h"
#include "ovtrade/invoicing/tests/posting_world.h"
#include "runtime/report/devices.h"

namespace ovtrade::invoicing::testing {
// Named, not anonymous: a batch of the unity build holds several test files.
namespace periodic_tests {

// A workstation with or without a printer; nothing is ever printed on it here.
class PeriodicDevices final : public rt::report::Devices {
public:
  // Only the answer of has_printer is steered by the tests. The other overrides give null or an
  // empty path, because the documents of a run end at the procedure SetUp puts in place and not at
  // a page sink.
  explicit PeriodicDevices(bool printer) : printer_(printer) {}
  std::unique_ptr<rt::report::TextMetrics> metrics() override { return nullptr; }
  std::unique_ptr<rt::report::PageSink> pdf(const std::filesystem::path&, const rt::report::DocumentInfo&,
                                            std::string&) override {
    return nullptr;
  }
  std::unique_ptr<rt::report::PageSink> printer(const rt::report::PrinterRequest&, std::string&) override {
    return nullptr;
  }
  std::filesystem::path choose_pdf_file(const std::string&) override { return {}; }
  bool has_printer() override { return printer_; }

private:
  bool printer_;
};

// The bool parameter picks the store. The fixture puts two things in place around a run: a
// procedure that notes each document instead of making it, and devices that say whether there is a
// printer.
class Periodic : public PostingTest {
protected:
  void SetUp() override {
    PostingTest::SetUp();
    // GTEST_SKIP in a base SetUp does not end the derived one, so a skipped test has to return
    // here before it touches the tables.
    if (IsSkipped()) return;
    ASSERT_EQ(Access::RELATIE->open(), rt::Severity::Benign);
    ASSERT_EQ(Access::REGEL->open(), rt::Severity::Benign);
    // Answers for one name and gives an empty procedure for others. The fake notes the number in
    // the VKF buffer and the arguments at 1 and 3, so "500 0 " reads as invoice 500, argument "0",
    // and an empty last argument.
    ovbase::set_procedure_finder([this](std::string_view name) -> ovbase::NamedProcedure {
      if (name != "REPORTVERKOOPFACTUUR") return {};
      return [this](const std::vector<std::string>& a) {
        const std::scoped_lock lock(mutex_);
        documents_.push_back(std::to_string(VKF.NUMMER.value()) + " " + a.at(1) + " " + a.at(3));
        return rt::ui::Result();
      };
    });
    // set_devices hands back what was there. It is kept for TearDown, so a test may set other
    // devices in between without losing the first.
    previous_ = rt::report::set_devices(std::make_shared<PeriodicDevices>(true));
  }
  void TearDown() override {
    // The finder captured this fixture, so it has to go before the fixture does.
    ovbase::set_procedure_finder(nullptr);
    rt::report::set_devices(previous_);
    PostingTest::TearDown();
  }

  // Monthly templates 1 and 3 with lines and 2 without, a weekly one 4.
  static void templates() {
    // The status of a template is the kind of run that picks it up: a run of kind 5 takes 1, 2 and
    // 3, a run of kind 4 takes only 4.
    open_invoice({.id = 1, .status = 5, .lines = {{.amount = "100.00", .number = "1"}, {.amount = "50.00", .number = "2"}}});
    open_invoice({.id = 2, .status = 5, .lines = {}});
    open_invoice({.id = 3, .status = 5});
    open_invoice({.id = 4, .status = 4});
  }

  // Only the invoice and line tables are compared, so what a run keeps elsewhere, such as its
  // period, does not count as a difference.
  static std::string invoices_text() {
    return ovlogic::testing::tables_text({Access::VERKOOPFACTUUR, Access::REGEL});
  }

  std::vector<std::string> documents() {
    // Reading empties the list under the same lock the procedure appends with; a second call gives
    // only what came after the first.
    const std::scoped_lock lock(mutex_);
    return std::exchange(documents_, {});
  }

  std::mutex mutex_;
  std::vector<std::string> documents_;
  std::shared_ptr<rt::report::Devices> previous_;
};

// The open invoices the run made: reference, status, number and their lines' amounts.
std::vector<std::string> made_text(const std::vector<std::int32_t>& ids) {
  std::vector<std::string> out;
  for (const std::int32_t id : ids) {
    VKF.clear();
    // The invoice is fetched into the shared VKF buffer, so whatever a test had in VKF or REG is
    // gone after this call.
    VKF.ID = id;
    EXPECT_EQ(Access::VERKOOPFACTUUR->try_fetch(VKF.IDkey), Status::Ok);
    std::string text = std::string(rt::rtrim(VKF.REFERENTIE.str())) + " s" + std::to_string(VKF.STATUS.value()) + " #" +
                       std::to_string(VKF.NUMMER.value());
    REG.clear();
    REG.VERKOOPFACTUUR = id;
    // The scan starts at the highest slip number and still meets the lines with lower ones, so
    // within an invoice FactuurKey runs from high slips to low.
    REG.VERKOOPPAKBON = std::numeric_limits<std::int32_t>::max();
    Access::REGEL->set_from(REG.FactuurKey);
    // The key goes on into the lines of the next invoice, so the loop ends at the first line with
    // another invoice number or at the end of the table.
    while (Access::REGEL->try_next() == Status::Ok && REG.VERKOOPFACTUUR.value() == id)
      text += " " + REG.BEDRAG.value().to_string();
    out.push_back(text);
  }
  return out;
}

TEST_P(Periodic, AProformaRunOnlyCopiesTheTemplatesOfItsPeriod) {
  if (IsSkipped()) return;
  templates();
  // The template without lines is copied as well: a proforma copy is not posted, so nothing asks
  // for lines. Copies stay at status 0 and number 0.
  const PeriodicResult r = run_periodic_invoices({.kind = 5, .reference = "Maart", .proforma = true, .date = day(2026, 3, 10)});
  EXPECT_EQ(made_text(r.made), (std::vector<std::string>{"Maart s0 #0 100.00 50.00", "Maart s0 #0", "Maart s0 #0 100.00"}));
  EXPECT_TRUE(r.posted.empty());
  EXPECT_TRUE(documents().empty());
  EXPECT_TRUE(shown().empty());
  // The templates stay as they were, and a blank reference keeps each template's own.
  EXPECT_EQ(made_text({1}), (std::vector<std::string>{"Factuur 1 s5 #0 100.00 50.00"}));
  const PeriodicResult again = run_periodic_invoices({.kind = 4, .proforma = true, .date = day(2026, 3, 10)});
  EXPECT_EQ(made_text(again.made), (std::vector<std::string>{"Factuur 4 s0 #0 100.00"}));
  // Each run is kept with its period.
  EXPECT_EQ(Ovlogic::GETBASISVAR(1, periodic_run_setting(5)).substr(0, 8), "2026-03|");
}

TEST_P(Periodic, APostedRunNumbersOnAndATemplateWithoutLinesSaysBothAndLeavesItsNumber) {
  if (IsSkipped()) return;
  templates();
  // Template 1 takes 500. The copy of template 2 is refused by the posting and stays open without
  // a number, so 501 goes to template 3. The result's made lists all three copies, posted only the
  // two numbers.
  const PeriodicResult r = run_periodic_invoices({.kind = 5, .proforma = false, .first_number = 500, .date = day(2026, 3, 10)});
  EXPECT_EQ(r.posted, (std::vector<std::int32_t>{500, 501}));
  EXPECT_EQ(made_text(r.made), (std::vector<std::string>{"Factuur 1 s9 #500 100.00 50.00", "Factuur 2 s0 #0",
                                                         "Factuur 3 s9 #501 100.00"}));
  EXPECT_EQ(shown(), (std::vector<std::string>{"Fout tijdens verwerking: Er bevinden zich geen regels op de factuur.",
                                               "Fout: Factuur wel aangemaakt, maar niet verwerkt. Klantnummer: 200"}));
  // Printed, no paper copies asked.
  EXPECT_EQ(documents(), (std::vector<std::string>{"500 0 ", "501 0 "}));
  EXPECT_TRUE(r.not_sent.empty());
}

TEST_P(Periodic, WithoutAPrinterThePostedInvoicesAreListedAsNotSent) {
  if (IsSkipped()) return;
  // Replaces the devices of SetUp for this test; TearDown still restores the ones from before the
  // fixture.
  rt::report::set_devices(std::make_shared<PeriodicDevices>(false));
  open_invoice({.id = 1, .status = 5});
  const PeriodicResult r = run_periodic_invoices({.kind = 5, .proforma = false, .first_number = 700, .date = day(2026, 3, 10)});
  // A missing printer does not undo or refuse the posting: 700 is in both lists, and one message
  // names it.
  EXPECT_EQ(r.posted, (std::vector<std::int32_t>{700}));
  EXPECT_EQ(r.not_sent, (std::vector<std::int32_t>{700}));
  EXPECT_TRUE(documents().empty());
  EXPECT_EQ(shown(),
            (std::vector<std::string>{"Periodieke facturen: Deze facturen zijn verwerkt, maar niet afgedrukt of verzonden: 700"}));
}

TEST_P(Periodic, ACopyWhoseWriteFailsAnywhereLeavesNoPartOfAnInvoice) {
  if (IsSkipped()) return;
  const auto world = [] {
    open_invoice({.id = 1, .status = 5, .lines = {{.amount = "1.00", .number = "1"}, {.amount = "2.00", .number = "2"},
                                                  {.amount = "3.00", .number = "3"}}});
  };
  world();
  const std::string before = invoices_text();
  auto failing = std::make_shared<rt::data::testing::FailingStore>(store_);
  use_store(failing);
  // A limit of 1048576 lies far beyond what one run writes, so this pass fails nowhere and only
  // counts the writes.
  failing->fail_at(1 << 20);
  ASSERT_EQ(run_periodic_invoices({.kind = 5, .proforma = true}).made.size(), 1u);
  const int writes = failing->writes();
  use_store(store_);
  // The copy is one invoice and three lines, so fewer than four writes would mean the loop below
  // does not reach them all.
  ASSERT_GE(writes, 4);
  for (int at = 1; at <= writes; ++at) {
    SCOPED_TRACE(at);
    start_again();
    world();
    failing = std::make_shared<rt::data::testing::FailingStore>(store_);
    use_store(failing);
    failing->fail_at(at);
    const PeriodicResult r = run_periodic_invoices({.kind = 5, .proforma = true});
    // Back to the plain store first, so that the reads below do not go through the failing one.
    use_store(store_);
    // A write outside the copy itself may fail while the copy is still made; only runs that made
    // nothing are held to the comparison.
    if (!failing->failed() || !r.made.empty()) continue;
    EXPECT_EQ(invoices_text(), before);
    const std::vector<std::string> said = shown();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(" Klantnummer: 200"), std::string::npos);
  }
}

// Kind 4 goes by week, 5 by month, 6 by quarter and 7 by year. The first of January shows that the
// week carries its own year, 2026, while month and year say 2027; August falls in quarter 3.
TEST(PeriodicRun, ThePeriodOfARunFollowsItsKind) {
  const rt::DateNum d = rt::make_date(2027, 1, 1);  // a Friday in week 53 of 2026
  EXPECT_EQ(period_of_run(4, d), "2026-W53");
  EXPECT_EQ(period_of_run(5, d), "2027-01");
  EXPECT_EQ(period_of_run(6, rt::make_date(2026, 8, 31)), "2026-K3");
  EXPECT_EQ(period_of_run(7, d), "2027");
}

// Each test of the fixture runs once per store: false is sqlite, true is postgres.
INSTANTIATE_TEST_SUITE_P(Drivers, Periodic, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

}  // namespace periodic_tests
}  // namespace ovtrade::invoicing::testing
