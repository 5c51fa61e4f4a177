// The remaining call-off quantities: the sheet read back as a grid of cells (the newest
// contract first, a foreign contract's value in both currencies, "!" past the end date, the two
// sums under the rows, no sheet without rows) and the printed page with its closing line.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovtrade/calloff/remaining_report.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::testing {
namespace calloff_report {

using ovcodes::testing::KeptDevices;
using ovcodes::testing::KeptFiles;
using ovcodes::testing::raw_insert;
using rt::office::testing::XlsxSheet;
using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

// Runs the call-off report on a small set of contracts and compares what comes out, either the
// cells of the spreadsheet or the texts of the print preview. The fixture replaces the document
// opener and the print devices with ones the tests can read from, and puts the former ones back
// afterwards. world() stores the data; sheet() or printed() then runs the report through the
// driver and returns its output. What remains of a contract line is its quantity less the order
// lines that point to it.
class RemainingCallOffs : public TradeTest {
protected:
  void SetUp() override {
    TradeTest::SetUp();
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::ADMINVALUTA = "EUR";
    GLO::ADMINMUNT = "E";
    // The setter returns the opener it replaces, and keeping that is what lets TearDown restore
    // it; the devices work the same way.
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(std::make_shared<KeptDevices>());
  }
  void TearDown() override {
    TradeTest::TearDown();
    // Devices, opener and globals live outside the fixture, so they are put back here for the
    // tests that follow.
    rt::report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    GLO::ADMINMUNT = "";
    GLO::ADMINVALUTA = "";
  }

  // Contract 1 (euro, ended last year): 100 at 2,00, 30 delivered, 20 on order, and a line all
  // delivered. Contract 2 (dollars at 1.5): 50 at 4,00 per 2. Contract 3 is being drawn up.
  static void world() {
    raw_insert(Access::VALUTA, [] {
      VAL.CODE = "EUR";
      VAL.MUNT = "E";
      VAL.KOERS = dec("1");
    });
    raw_insert(Access::VALUTA, [] {
      VAL.CODE = "USD";
      VAL.MUNT = "$";
      VAL.KOERS = dec("1.5");
    });
    raw_insert(Access::RELATIE, [] {
      REL.NUMMER = 100;
      REL.SOORT = "D";
      REL.NAAM = "Boer Jansen";
      REL.PLAATS = "Ede";
    });
    raw_insert(Access::ARTIKEL, [] {
      ART.CODE = "KAS";
      ART.OMSCHRIJVING = "Kalkammonsalpeter";
      ART.EENHEIDPRIJS = dec("1");
    });
    struct Contract {
      std::int32_t number;
      const char* currency;
      std::uint8_t status;
      rt::DateNum end;
    };
    // An end date of 0 means that the contract has no end, so only contract 1 can be overdue.
    // Status 0 keeps contract 3 out of the sheet, although its line is stored.
    for (const Contract& c : {Contract{1, "EUR", 2, rt::make_date(2025, 12, 31)}, Contract{2, "USD", 2, 0},
                              Contract{3, "EUR", 0, 0}})
      raw_insert(Access::VERKOOPAFROEPCONTRACT, [&] {
        VAC.NUMMER = c.number;
        VAC.RELATIE = 100;
        VAC.VALUTA = c.currency;
        VAC.STATUS = c.status;
        VAC.REFERENTIE = "Ref " + std::to_string(c.number);
        VAC.DATUMEIND = c.end;
      });
    struct Line {
      std::uint16_t id;
      std::int32_t contract;
      std::int32_t quantity;
      const char *price, *unit;
    };
    // Line ids run on across the contracts: 1 and 2 belong to contract 1, 3 to contract 2 and 4 to
    // contract 3.
    for (const Line& l : {Line{1, 1, 100, "2.00", "1"}, Line{2, 1, 10, "1.00", "1"}, Line{3, 2, 50, "4.00", "2"},
                          Line{4, 3, 5, "1.00", "1"}})
      raw_insert(Access::VERKOOPAFROEPREGEL, [&] {
        VAR.ID = l.id;
        // VAR.CONTACT holds the contract number and so ties the line to its contract.
        VAR.CONTACT = l.contract;
        VAR.POSITIE = static_cast<std::int16_t>(l.id);
        VAR.ARTIKEL = "KAS";
        VAR.OMSCHRIJVING = "Kalkammonsalpeter";
        VAR.AANTAL = l.quantity;
        VAR.PRIJS = dec(l.price);
        VAR.EENHEIDPRIJS = dec(l.unit);
      });
    struct Call {
      std::uint16_t line;
      std::int32_t order, slip;
      const char *ordered, *now;
    };
    for (const Call& c : {Call{1, 11, 5, "30", "30"}, Call{1, 12, 0, "20", "0"}, Call{2, 13, 6, "10", "10"}})
      raw_insert(Access::REGEL, [&] {
        REG.VERKOOPORDER = c.order;
        REG.VERKOOPORDERREGEL = dec("1");
        REG.VERKOOPPAKBON = c.slip;
        REG.ARTIKEL = "KAS";
        // AFROEPCONTRACT holds the id of the contract line, not the number of the contract.
        REG.AFROEPCONTRACT = c.line;
        REG.BESTELD = dec(c.ordered);
        REG.GELEVERD = dec(c.now);
      });
  }

  template <class F>
  std::optional<XlsxSheet> sheet(F report) {
    auto run = driver_->start("Report", [report] {
      report();
      return 0;
    });
    // The run has to end before the opener is asked, because the report hands over its document
    // during the run.
    run.result();
    const auto opened = documents_->opened();
    // Emptied so that a second call in the same test cannot pick up the sheet of the first; the
    // check for customer 999 depends on it.
    documents_->clear();
    if (opened.empty()) return std::nullopt;
    return rt::office::testing::read_xlsx(opened.back()).at(0);
  }

  template <class F>
  Texts printed(F report) {
    return ovcodes::testing::preview_texts(*driver_, "Afdrukvoorbeeld Afroepcontracten", report);
  }

  std::shared_ptr<KeptFiles> documents_ = std::make_shared<KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

TEST_F(RemainingCallOffs, TheSheetHasALinePerContractLineAndTheTwoSums) {
  world();
  // Customer 0 selects all customers. "E" asks for the sheet, "P" for the printed page.
  const auto s = sheet([] { ReportAfroepContracten(0, "E"); });
  ASSERT_TRUE(s.has_value());
  // Covers the header, the three contract lines and the row with the sums, over 14 columns.
  const auto rows = ovcodes::testing::sheet_cells(*s, 5, 14);
  EXPECT_EQ(rows[0], (Texts{"Klant", "Naam", "Contract", "Referentie", "Artikel", "Omschrijving", "Aantal",
                            "Besteld/geleverd", "Restant", "Eenheid", "VVP", "Verkoop", "Vreemde valuta", "-"}));
  // 50 left at 4,00 per 2 is 100,00 dollars, 150,00 euros.
  EXPECT_EQ(rows[1], (Texts{"100", "Boer Jansen", "2", "Ref 2", "KAS", "Kalkammonsalpeter", "50", "0", "50", "-", "-",
                            "150", "100", "$"}));
  // 100 less 30 delivered and 20 on order.
  EXPECT_EQ(rows[2], (Texts{"100", "Boer Jansen", "1", "Ref 1", "KAS", "Kalkammonsalpeter", "100", "50", "50", "-", "-",
                            "100", "-", "-"}));
  EXPECT_EQ(rows[3], (Texts{"100", "Boer Jansen", "1", "Ref 1", "KAS", "Kalkammonsalpeter", "10", "10", "0", "-", "-",
                            "-", "-", "-"}));
  // Sheet rows count from 1, so Q3 belongs to rows[2]: the first line of contract 1, past its end
  // date with 50 still to be called off.
  ASSERT_NE(s->cell("Q3"), nullptr);
  EXPECT_EQ(s->cell("Q3")->value, "!");
  EXPECT_TRUE(s->cell("Q4") == nullptr || s->cell("Q4")->value.empty());  // nothing left: not overdue
  ASSERT_NE(s->cell("L5"), nullptr);
  // Column L is the sales value in euros. The three contract lines fill rows 2 to 4, so the sum
  // stands in row 5, as a formula rather than a fixed number.
  EXPECT_EQ(s->cell("L5")->formula, "SUM(L2:L4)");
  // One customer without contracts: no sheet at all.
  EXPECT_FALSE(sheet([] { ReportAfroepContracten(999, "E"); }).has_value());
}

TEST_F(RemainingCallOffs, AContractWithNothingLeftSaysItMayGoToHistory) {
  world();
  raw_insert(Access::VERKOOPAFROEPCONTRACT, [] {
    VAC.NUMMER = 4;
    VAC.RELATIE = 100;
    VAC.REFERENTIE = "Ref 4";
    VAC.VALUTA = "EUR";
    VAC.STATUS = 2;
  });
  // A quantity of 0 with no orders against it leaves nothing, which makes contract 4 the finished
  // one.
  raw_insert(Access::VERKOOPAFROEPREGEL, [] {
    VAR.ID = 5;
    VAR.CONTACT = 4;
    VAR.POSITIE = 1;
    VAR.ARTIKEL = "KAS";
    VAR.AANTAL = 0;
  });
  const Texts page = printed([] { ReportAfroepContracten(0, "P"); });
  // Exactly one: contract 1 also has a line with 0 left, but its other line still has 50, so the
  // closing text goes by the whole contract and not by the line.
  EXPECT_EQ(std::count(page.begin(), page.end(), std::string(calloff::contract_done)), 1);
  for (const char* t : {"Afroepcontracten", "Boer Jansen", "Ref 1", "Ref 2", "Ref 4"})
    EXPECT_NE(std::find(page.begin(), page.end(), t), page.end()) << t;
}

}  // namespace calloff_report
}  // namespace ovtrade::testing
