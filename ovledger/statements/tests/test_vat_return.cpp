// The VAT return worked out from sums per rubric code: the rates by year and period, the sign and
// rounding rules, the bases of 2a, 4a and 4b, the boxes of 5g and the periods proposed.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ovledger/statements/vat_return.h"
#include "runtime/core/date.h"

namespace ovledger::statements {
namespace {

using rt::Decimal;
using Sums = std::map<std::string, Decimal>;

Decimal d(const char* text) { return *Decimal::parse(text); }

TEST(VatReturn, RatesFollowTheYearAndThePeriod) {
  struct Case {
    std::int16_t year;
    char kind;
    std::uint8_t period;
    int high, low;
  } cases[] = {
      {2011, 'J', 0, 19, 6},  {2012, 'J', 0, 19, 6},   {2012, 'M', 9, 19, 6}, {2012, 'M', 10, 21, 6},
      {2012, 'K', 3, 19, 6},  {2012, 'K', 4, 21, 6},   {2013, 'M', 1, 21, 6}, {2018, 'K', 4, 21, 6},
      {2019, 'M', 1, 21, 9},  {2026, 'J', 0, 21, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + c.kind + std::to_string(c.period));
    const VatRates r = vat_rates(c.year, c.kind, c.period);
    EXPECT_EQ(r.high, c.high);
    EXPECT_EQ(r.low, c.low);
  }
}

TEST(VatReturn, PeriodsCountedNeverIncludeTheOpening) {
  EXPECT_EQ(vat_periods('M', 7).from, 7);
  EXPECT_EQ(vat_periods('M', 7).to, 7);
  EXPECT_EQ(vat_periods('K', 1).from, 1);
  EXPECT_EQ(vat_periods('K', 1).to, 3);
  EXPECT_EQ(vat_periods('K', 4).from, 10);
  EXPECT_EQ(vat_periods('K', 4).to, 12);
  EXPECT_EQ(vat_periods('J', 0).from, 1);
  EXPECT_EQ(vat_periods('J', 0).to, 12);
  // A period out of range counts nothing rather than period 0.
  EXPECT_EQ(vat_periods('M', 0).to, 0);
  EXPECT_EQ(vat_periods('K', 5).to, 0);
  // An administration's setting other than a month or quarter is a yearly return.
  EXPECT_EQ(vat_return_kind("M"), 'M');
  EXPECT_EQ(vat_return_kind("K"), 'K');
  for (const char* other : {"J", "", "m", "X"}) EXPECT_EQ(vat_return_kind(other), 'J') << other;
}

TEST(VatReturn, TheProposedPeriodIsTheLastOneEnded) {
  struct Case {
    char kind;
    int month;
    std::int16_t year;
    std::uint8_t period;
  } cases[] = {
      {'K', 1, 2025, 4}, {'K', 2, 2025, 4}, {'K', 3, 2026, 1}, {'K', 7, 2026, 2},  {'K', 12, 2026, 4},
      {'M', 1, 2025, 12}, {'M', 2, 2026, 1}, {'M', 3, 2026, 2}, {'J', 5, 2026, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + std::to_string(c.month));
    const ProposedPeriod p = proposed_vat_period(c.kind, rt::make_date(2026, c.month, 15), 2026);
    EXPECT_EQ(p.year, c.year);
    EXPECT_EQ(p.period, c.period);
  }
}

TEST(VatReturn, RubricsTakeTheirSignsAndWholeUnits) {
  // 1a: credits of 210.40 at 21 % give VAT 210 on a turnover of 1000; 1b at 9 %; 1e and 3b
  // turnover credited; 5b input VAT debited; a sum of -0.50 rounds away from zero.
  const Sums sums{{"1a", d("-210.40")}, {"1b", d("-90.00")}, {"1e", d("-500.49")}, {"3b", d("-1200.50")},
                  {"5b", d("150.00")},  {"5e", d("-0.50")},  {"xx", d("999")},     {"1A", d("-999")}};
  const VatReturn r = vat_return(sums, 2026, 'K', 2, 'G');
  EXPECT_EQ(r.vat.at("1a"), d("210"));
  EXPECT_EQ(r.turnover.at("1a"), d("1000"));
  EXPECT_EQ(r.vat.at("1b"), d("90"));
  EXPECT_EQ(r.turnover.at("1b"), d("1000"));
  EXPECT_EQ(r.turnover.at("1e"), d("500"));
  EXPECT_EQ(r.turnover.at("3b"), d("1201"));
  EXPECT_EQ(r.vat.at("5a"), d("300"));  // unknown and wrongly cased codes count nothing
  EXPECT_EQ(r.vat.at("5b"), d("150"));
  EXPECT_EQ(r.vat.at("5c"), d("150"));
  EXPECT_EQ(r.vat.at("5e"), d("-1"));
  EXPECT_EQ(r.vat.at("5g"), d("151"));
  EXPECT_TRUE(r.to_pay);
  EXPECT_FALSE(r.to_receive);
}

TEST(VatReturn, ReverseChargeAndImportsBookedAsBasesOrAsVat) {
  // "G": the 4b account carries the base: 1000 debited gives VAT 210 in 4b and in 5b, 5g unmoved.
  {
    const VatReturn r = vat_return({{"4b", d("1000.00")}}, 2026, 'M', 3, 'G');
    EXPECT_EQ(r.turnover.at("4b"), d("1000"));
    EXPECT_EQ(r.vat.at("4b"), d("210"));
    EXPECT_EQ(r.vat.at("5b"), d("210"));
    EXPECT_EQ(r.vat.at("5g"), d("0"));
    EXPECT_TRUE(r.to_pay);
  }
  // "B": the 4a account carries the VAT (credited): its base follows, and 5b is not raised.
  {
    const VatReturn r = vat_return({{"4a", d("-210.00")}}, 2026, 'M', 3, 'B');
    EXPECT_EQ(r.vat.at("4a"), d("210"));
    EXPECT_EQ(r.turnover.at("4a"), d("1000"));
    EXPECT_EQ(r.vat.at("5b"), d("0"));
    EXPECT_EQ(r.vat.at("5g"), d("210"));
  }
  // 2a always on the base, its VAT to 5b as well.
  {
    const VatReturn r = vat_return({{"2a", d("500.00")}}, 2012, 'J', 0, 'G');
    EXPECT_EQ(r.vat.at("2a"), d("95"));  // a yearly return over 2012: 19 %
    EXPECT_EQ(r.vat.at("5b"), d("95"));
    EXPECT_EQ(r.vat.at("5a"), d("95"));
    EXPECT_EQ(r.vat.at("5g"), d("0"));
  }
}

TEST(VatReturn, ANegativeTotalIsToBeReclaimed) {
  const VatReturn back = vat_return({{"5b", d("300.00")}, {"1a", d("-105.00")}}, 2026, 'K', 1, 'G');
  EXPECT_EQ(back.vat.at("5g"), d("-195"));
  EXPECT_TRUE(back.to_receive);
  EXPECT_FALSE(back.to_pay);
  const VatReturn nothing = vat_return({}, 2026, 'K', 1, 'G');
  EXPECT_TRUE(nothing.vat.at("5g").is_zero());
  EXPECT_TRUE(nothing.to_pay);
  EXPECT_FALSE(nothing.to_receive);
}

TEST(VatReturn, TheFormsTextsFollowTheYear) {
  auto text_of = [](const VatReturn& r, const std::string& code) {
    for (const VatLine& l : r.lines)
      if (l.code == code) return l.text.front();
    return std::string();
  };
  const VatReturn old = vat_return({}, 2009, 'K', 4, 'G');
  const VatReturn oct2012 = vat_return({}, 2012, 'M', 10, 'G');
  const VatReturn now = vat_return({}, 2026, 'K', 4, 'G');
  EXPECT_EQ(text_of(old, "1a"), "Leveringen/diensten belast met 19%");
  EXPECT_EQ(text_of(old, "4b"), "Verwervingen van goederen uit landen binnen de EU");
  EXPECT_EQ(old.lines.front().text.front(), "1     Levering en/of diensten binnenland ");
  EXPECT_EQ(text_of(oct2012, "1a"), "Leveringen/diensten belast met 21%");
  EXPECT_EQ(text_of(oct2012, "1b"), "Leveringen/diensten belast met 6%");
  EXPECT_EQ(text_of(now, "1b"), "Leveringen/diensten belast met 9%");
  EXPECT_EQ(text_of(now, "3b"), "Leveringen naar/diensten in landen binnen de EU");
  EXPECT_EQ(now.lines.front().text.front(), "1     Prestaties binnenland");
  // The rubrics in the order of the form, 1c and 1d without a turnover, 5a-5g VAT alone.
  std::string order;
  for (const VatLine& l : now.lines) {
    order += (l.code.empty() ? std::string("|") : l.code) + (l.turnover ? "t" : "") + (l.vat ? "v" : "") + " ";
  }
  EXPECT_EQ(order,
            "| 1atv 1btv 1cv 1dv 1et | 2atv | 3at 3bt 3ct | 4atv 4btv | 5av 5bv 5cv 5dv 5ev 5fv 5gv ");
}

}  // namespace
}  // namespace ovledger::statements

// ---- The report over the ledger and its window --------------------------------------------

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovcodes/tests/finance_fixture.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovcodes/tests/report_support.h"
#include "ovledger/ovledger.h"
#include "ovledger/statements/vat_return_report.h"
#include "ovlogic/settings.h"

namespace ovledger::statements {
namespace {

using rt::ui::testing::Screen;
using Texts = std::vector<std::string>;

class VatReturnReportTest : public ovcodes::testing::FinanceTest {
protected:
  void SetUp() override {
    FinanceTest::SetUp();
    Ovledger::load();
    Ovledger::INIT(&ovcodes::testing::program_errors(), &ovcodes::testing::program_settings());
    GLO::ADMINMUNT = "E";
    GLO::BOEKJAAR = 2026;
  }
  void TearDown() override {
    GLO::ADMINMUNT = "";
    Ovledger::KILL();
    Ovledger::unload();
    FinanceTest::TearDown();
  }

  // VAT payable high (1a) and input VAT (5b) with lines in the first quarter, an acquisition
  // base (4b) in April, the opening balance of 1a in period 0, and fiscal year 2026.
  void world() {
    struct Account {
      std::int32_t number;
      const char* code;
    };
    for (const Account& a : {Account{1500, "1a"}, Account{1550, "5b"}, Account{1560, "4b"}, Account{8000, ""}})
      ovcodes::testing::raw_insert(Access::SCHEMA, [&] {
        SCH.NUMMER = a.number;
        SCH.NAAM = "Rekening";
        SCH.OB = a.code;
      });
    struct Line {
      int id, period;
      std::int32_t account;
      const char* amount;
    };
    int n = 0;
    for (const Line& l : {Line{1, 0, 1500, "-999.00"}, Line{2, 1, 1500, "-110.20"}, Line{3, 3, 1500, "-100.20"},
                          Line{4, 2, 1550, "50.40"}, Line{5, 4, 1560, "1000.00"}, Line{6, 2, 8000, "-1000.00"}})
      ovcodes::testing::raw_insert(Access::GROOTBOEKJOURNAAL, [&] {
        GBJ.ID = l.id;
        GBJ.REGEL = rt::Decimal(++n);
        GBJ.BOEKJAAR = 2026;
        GBJ.PERIODE = static_cast<std::uint8_t>(l.period);
        GBJ.REKENING = l.account;
        GBJ.BEDRAG = *rt::Decimal::parse(l.amount);
      });
    ovcodes::testing::raw_insert(Access::BASISJAAR, [] {
      BAJ.NUMMER = GLO::ADMIN.load();
      BAJ.JAAR = 2026;
    });
  }

  void first_quarter();

  Texts printed(std::int16_t year, std::uint8_t period, const char* kind) {
    return ovcodes::testing::preview_texts(*driver_, "Afdrukvoorbeeld BTW-aangifte berekening",
                                           [=] { ReportBtwAangifte(year, period, kind); });
  }
};

Texts after(const Texts& texts, const std::string& first, std::size_t n) {
  const auto it = std::find(texts.begin(), texts.end(), first);
  if (it == texts.end()) return {"(" + first + " not printed)"};
  return Texts(it, std::min(texts.end(), it + static_cast<std::ptrdiff_t>(n)));
}

TEST_F(VatReturnReportTest, TheLedgerSumsPerRubricOverTheReturnsPeriodsOnly) {
  world();
  const auto q1 = vat_sums(2026, 1, 3);
  ASSERT_TRUE(q1.has_value());
  EXPECT_EQ(q1->at("1a"), *rt::Decimal::parse("-210.40"));  // period 0 stays out
  EXPECT_EQ(q1->at("5b"), *rt::Decimal::parse("50.40"));
  EXPECT_EQ(q1->count("4b") == 0 || q1->at("4b").is_zero(), true);
  EXPECT_EQ(q1->count(""), 0u);  // an account without a rubric counts nowhere
}

TEST_F(VatReturnReportTest, TheFirstQuarterPrintsItsRubricsAndTheTotalToPay) { first_quarter(); }

TEST_F(VatReturnReportTest, TheFirstQuarterIsTheSameOnTheDataServer) {
  if (!use_data_server()) return;
  first_quarter();
}

void VatReturnReportTest::first_quarter() {
  world();
  const Texts page = printed(2026, 1, "K");
  // 1a: 210 VAT on 1.000 turnover; 5b 50; 5g 160 to pay.
  EXPECT_EQ(after(page, "Leveringen/diensten belast met 21%", 5),
            (Texts{"Leveringen/diensten belast met 21%", "E", "1.000", "E", "210"}));
  EXPECT_EQ(after(page, "Voorbelasting", 3), (Texts{"Voorbelasting", "E", "50"}));
  EXPECT_EQ(after(page, "Subtotaal: bereken 5a min 5b", 3), (Texts{"Subtotaal: bereken 5a min 5b", "E", "160"}));
  const auto total = std::find(page.begin(), page.end(), "Totaal");
  ASSERT_NE(total, page.end());
  EXPECT_NE(std::find(total, page.end(), "160"), page.end());
  EXPECT_NE(std::find(page.begin(), page.end(), "1e kwartaal 2026"), page.end());
}

TEST_F(VatReturnReportTest, AYearWithoutItsFiscalYearIsToldAndNothingPrinted) {
  world();
  auto run = driver_->start("ReportBtwAangifte", [] {
    ReportBtwAangifte(2031, 1, "K");
    return 0;
  });
  Screen box = run.screen();
  EXPECT_EQ(box.kind(), rt::ui::WindowKind::Message);
  EXPECT_NE(box.message().text.find("2031"), std::string::npos);
  box.answer(rt::MessageAnswer::Ok);
  run.result();
}

TEST_F(VatReturnReportTest, TheWindowProposesTheLastQuarterAndNamesThePeriodAsItChanges) {
  world();
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "PeriodiekAangifteOB", "K"), 0);
  GLO::BOEKINGSDATUM = rt::make_date(2026, 5, 20);
  auto run = driver_->start("PresetBtwAangifte", [] {
    PresetBtwAangifte();
    return 0;
  });
  Screen w = run.screen();
  EXPECT_EQ(w.caption(), "BTW aangifte berekening");
  EXPECT_EQ(w.value("?LOC:Boekjaar"), "2026");
  EXPECT_EQ(w.value("?LOC:Periode"), "01");
  EXPECT_EQ(w.text("?LOC:PeriodeNaam"), "1e kwartaal");
  EXPECT_EQ(w.tooltip("?LOC:Boekjaar"), "Geef hier het boekjaar op");
  w.type("?LOC:Periode", "2");
  EXPECT_EQ(w.text("?LOC:PeriodeNaam"), "2e kwartaal");
  w.press("?OK");
  Screen preview = run.screen();
  EXPECT_TRUE(preview.caption().starts_with("Afdrukvoorbeeld")) << preview.caption();
  preview.close();
  run.result();
}

TEST_F(VatReturnReportTest, AYearlyAdministrationChoosesNoPeriod) {
  world();
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "PeriodiekAangifteOB", "J"), 0);
  auto run = driver_->start("PresetBtwAangifte", [] {
    PresetBtwAangifte();
    return 0;
  });
  Screen w = run.screen();
  EXPECT_TRUE(w.hidden("?LOC:Periode"));
  EXPECT_TRUE(w.hidden("?LOC:PeriodeNaam"));
  w.press("?Annuleren");
  run.result();
}

}  // namespace
}  // namespace ovledger::statements

#include "ovcodes/tests/screens_support.h"

namespace ovledger::statements {
namespace {

// The window and the preview as the Qt front end draws them on its offscreen platform; the
// screenshots are kept beside the test program (ovledger_btw_*.png).
class VatReturnShots : public ovcodes::testing::ScreensOn<VatReturnReportTest> {
protected:
  void save(const Screen& s, const std::string& name) {
    settle();
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovledger_btw_" + name + ".png")) << name;
  }
};

TEST_F(VatReturnShots, TheWindowAndThePreview) {
  world();
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "PeriodiekAangifteOB", "K"), 0);
  GLO::BOEKINGSDATUM = rt::make_date(2026, 4, 20);
  auto run = driver_->start("PresetBtwAangifte", [] {
    PresetBtwAangifte();
    return 0;
  });
  Screen w = run.screen();
  save(w, "opties");
  w.press("?OK");
  Screen p = driver_->wait_for("Afdrukvoorbeeld BTW-aangifte berekening");
  save(p, "voorbeeld");
  p.press("?Sluiten");
  run.result();
}

}  // namespace
}  // namespace ovledger::statements
