// The cost centres: the cross inside the number cell and a budget no window touches.
#include <gtest/gtest.h>

#include "ovcodes/finance/kostenplaats.h"
#include "ovcodes/tests/ledger_codes_fixture.h"

namespace ovcodes::testing {
namespace {

using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

// Drives the cost centre list and its form on a driver thread, then judges what the screens show
// and what the table holds. Rows go in through centre() before a procedure starts, and stored()
// reads one back after the form has ended. Both go through the KST record, which they overwrite.
class KostenplaatsTest : public LedgerCodesTest {
protected:
  void centre(std::int16_t number, const char* name, int expired, const char* budget) {
    insert(Access::KOSTENPLAATS, [&] {
      KST.NUMMER = number;
      KST.NAAM = name;
      KST.VERVALLEN = expired;
      KST.BUDGET = *rt::Decimal::parse(budget);
    });
  }
  // Gives name, expired flag and budget joined by bars, or an empty string when the fetch by
  // number finds no row.
  std::string stored(std::int16_t number) {
    rt::FileManager& file = *Access::KOSTENPLAATS;
    EXPECT_EQ(file.open(), rt::Severity::Benign);
    KST.NUMMER = number;
    std::string out;
    if (file.try_fetch(KST.NummerKey) == rt::data::Status::Ok)
      out = KST.NAAM.str() + "|" + std::to_string(KST.VERVALLEN.value()) + "|" + KST.BUDGET.value().to_string();
    file.close();
    return out;
  }
};

TEST_F(KostenplaatsTest, TheExpiredShowTheirCrossInTheNumberCellWithoutAColumnOfTheirOwn) {
  centre(1, "Verkoop", 0, "0");
  centre(2, "Oud", 1, "0");
  auto run = driver_->start("BrowseKostenplaats", [] {
    GLOBALREQUEST = 4;
    BrowseKostenplaats();
    return int{GLOBALRESPONSE};
  });
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Selecteer een kostenplaats");
  // Number 2 is expired and stays out until ?ToonVervallen is checked.
  EXPECT_EQ(s.rows("?Browse"), (Rows{{"0001", "Verkoop"}}));
  s.check("?ToonVervallen", true);
  const rt::ui::ListData shown = s.list("?Browse");
  // Still two columns with the expired row in view: its state travels as icon 1 and a tooltip on
  // the number cell.
  ASSERT_EQ(shown.columns.size(), 2u);
  EXPECT_EQ(shown.columns[0].width, 40);
  ASSERT_EQ(shown.rows.size(), 2u);
  EXPECT_EQ(shown.rows[0].cells[0].icon, 0);
  EXPECT_EQ(shown.rows[1].cells[0].icon, 1);
  EXPECT_EQ(shown.rows[1].cells[0].text, "0002");
  EXPECT_EQ(shown.rows[1].cells[0].tooltip, "Vervallen");
  s.close();
  run.result();
}

TEST_F(KostenplaatsTest, TheFormOpensOnTheNameAndLeavesTheBudgetAsItWas) {
  centre(7, "Werkplaats", 0, "12500.50");
  auto run = driver_->start("UpdateKostenplaats", [] {
    Relate::KOSTENPLAATS->open();
    // The form works on the record in the buffer, so the row is fetched by its key before the
    // request is set.
    KST.NUMMER = 7;
    Access::KOSTENPLAATS->fetch(KST.NummerKey);
    GLOBALREQUEST = 2;
    UpdateKostenplaats();
    Relate::KOSTENPLAATS->close();
    return int{GLOBALRESPONSE};
  });
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Kostenplaats wijzigen");
  EXPECT_EQ(f.focus(), "?KST:NAAM");
  f.type("?KST:NAAM", "Werkplaats Noord");
  f.check("?KST:VERVALLEN", true);
  f.press("?OK");
  EXPECT_EQ(run.result(), 1);
  // The form was given a name and a flag but no budget, so 12500.50 has to come back unchanged.
  EXPECT_EQ(stored(7), "Werkplaats Noord|1|12500.50");
}

}  // namespace
}  // namespace ovcodes::testing
