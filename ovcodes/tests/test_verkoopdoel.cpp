// The target form: its caption by subject, the year it proposes, the automatic margins in exact
// decimals, the presets and the totals, and a view that changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovcodes/tests/trade_codes_fixture.h"
#include "ovcodes/trade/verkoopdoel.h"
#include "runtime/core/date.h"
#include "runtime/data/relation_manager.h"

namespace ovcodes::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

using TargetTest = TradeCodesTest;

// The targets of region `code` as "year|turnover months|margin months|percent|auto".
std::vector<std::string> targets_of(const std::string& code) {
  std::vector<std::string> out;
  rt::FileManager& f = *Access::VERKOOPDOEL;
  if (f.open() != rt::Severity::Benign) return out;
  f.set(nullptr);
  while (f.try_next() == rt::data::Status::Ok)
    if (VKD.RAYON.str() == code) out.push_back(std::to_string(VKD.BOEKJAAR.value()) + "|" + std::string(VKD.OMZET.get_text()) + "|" +
                  std::string(VKD.MARGE.get_text()) + "|" + VKD.MARGEPROCENT.value().to_string() + "|" +
                  std::to_string(VKD.MARGEAUTOCALC.value()));
  f.close();
  return out;
}

// The region and its buffer, as the region form leaves them for the target form.
void region_in_buffer(const char* code, const char* name) {
  RAY.clear();
  RAY.CODE = code;
  RAY.NAAM = name;
}

TEST(TargetMargin, ExactDecimalsRoundHalvesAwayFromZero) {
  struct Case {
    std::int64_t turnover;
    const char* percent;
    std::int64_t margin;
  };
  for (const Case& c : std::vector<Case>{
           {1002, "25", 251},          // 250.5
           {12000, "1", 120},
           {-1002, "25", -251},        // the other way from zero
           {1, "50", 1},               // 0.5
           {1, "49.99", 0},            // 0.4999
           {3, "33.33", 1},            // 0.9999
           {10, "0.05", 0},            // 0.005
           {100, "0.5", 1},            // 0.5
           {7, "14.29", 1},            // 1.0003
           {2147483647, "99.99", 2147268899},  // 2147268898.6 and no floating point on the way
       }) {
    SCOPED_TRACE(std::to_string(c.turnover) + " at " + c.percent);
    EXPECT_EQ(verkoopdoel_margin(c.turnover, *rt::Decimal::parse(c.percent)), c.margin);
  }
}

TEST(TargetCaption, NamesTheSubjectByDimensionWhateverItsCase) {
  REL.NAAM = "Bakkerij de Korenschoof";
  RAY.NAAM = "Noord";
  LND.NAAM = "Belgie";
  MRK.NAAM = "Kverneland";
  struct Case {
    rt::ui::Request request;
    const char* dimension;
    const char* caption;
  };
  for (const Case& c : std::vector<Case>{
           {rt::ui::Request::Change, "ray", "Wijzigen verkoopdoel rayon/verkoper: Noord"},
           {rt::ui::Request::Insert, "RAY ", "Nieuw verkoopdoel rayon/verkoper: Noord"},
           {rt::ui::Request::View, "LND", "Raadplegen verkoopdoel land: Belgie"},
           {rt::ui::Request::Change, "Mrk", "Wijzigen verkoopdoel merk: Kverneland"},
           {rt::ui::Request::Change, "REL", "Wijzigen verkoopdoel klant: Bakkerij de Korenschoof"},
           {rt::ui::Request::Change, "GRP", "Wijzigen verkoopdoel klant: Bakkerij de Korenschoof"},
           {rt::ui::Request::Delete, "RAY", " verkoopdoel rayon/verkoper: Noord"},
       })
    EXPECT_EQ(verkoopdoel_caption(c.request, c.dimension), c.caption) << c.dimension;
}

TEST_F(TargetTest, ANewTargetFollowsTheHighestYearOrTakesThisYearAndItsYearStaysInTheFiscalYears) {
  GLO::BOEKJAAR = 2024;  // no fiscal years stored: the current one is both ends
  struct Case {
    std::int16_t highest;
    std::string proposed;
  };
  for (const Case& c : std::vector<Case>{{2024, "2025"}, {0, std::to_string(rt::year_of(rt::today()))}}) {
    SCOPED_TRACE(c.highest);
    auto r = run("UpdateVerkoopDoel", [h = c.highest] { UpdateVerkoopDoel(h, "RAY"); }, 1,
                 [] { region_in_buffer("N1", "Noord"); });
    Screen f = r.screen();
    EXPECT_EQ(f.caption(), "Nieuw verkoopdoel rayon/verkoper: Noord");
    EXPECT_EQ(shown(f.value("?VKD:BOEKJAAR")), c.proposed);
    const rt::ui::Control year = f.control("?VKD:BOEKJAAR");
    EXPECT_EQ(year.low, 2024);
    EXPECT_EQ(year.high, 2025);
    EXPECT_EQ(f.focus(), "?LOC:OMZETPRESET");
    EXPECT_EQ(f.text("?VKD:OMZET_1") , "");
    f.press("?Annuleren");
    EXPECT_EQ(r.result(), 2);
  }
}

TEST_F(TargetTest, ATurnoverPresetWithAutomaticMarginsAtZeroPercentTakesOnePercent) {
  auto r = run("UpdateVerkoopDoel", [] { UpdateVerkoopDoel(2024, "RAY"); }, 1, [] {
    region_in_buffer("N1", "Noord");
  });
  Screen f = r.screen();
  EXPECT_FALSE(f.enabled("?OmzetPreset"));
  EXPECT_FALSE(f.enabled("?MargePreset"));
  EXPECT_FALSE(f.enabled("?VKD:MARGEPROCENT"));
  f.check("?VKD:MARGEAUTOCALC", true);
  EXPECT_TRUE(f.enabled("?VKD:MARGEPROCENT"));
  EXPECT_FALSE(f.enabled("?VKD:MARGE_1"));
  EXPECT_FALSE(f.enabled("?LOC:MARGEPRESET"));
  EXPECT_EQ(shown(f.value("?VKD:MARGEPROCENT")), "") << "checking alone calculates nothing";

  f.type("?LOC:OMZETPRESET", "12000");
  EXPECT_TRUE(f.enabled("?OmzetPreset"));
  f.press("?OmzetPreset");
  Screen ask = r.screen();
  EXPECT_EQ(ask.caption(), "Bevestiging");
  EXPECT_EQ(ask.message().text, "Weet u zeker dat u omzet per maand met de opgegeven waarde wilt presetten?");
  ask.answer(MessageAnswer::Yes);
  EXPECT_EQ(shown(f.value("?LOC:OMZETPRESET")), "");
  EXPECT_FALSE(f.enabled("?OmzetPreset"));
  EXPECT_EQ(shown(f.value("?VKD:MARGEPROCENT")), "1,00%");
  EXPECT_EQ(shown(f.value("?VKD:MARGE_7")), "120");
  EXPECT_EQ(shown(f.value("?LOC:OMZETKWARTAAL_2")), "36.000");
  EXPECT_EQ(shown(f.value("?LOC:OMZETJAAR")), "144.000");
  EXPECT_EQ(shown(f.value("?LOC:MARGEJAAR")), "1.440");

  // The percentage stays below 100; a changed month's turnover brings its margin along and
  // the totals follow.
  f.type("?VKD:MARGEPROCENT", "100");
  EXPECT_EQ(f.focus(), "?VKD:MARGEPROCENT");
  f.type("?VKD:MARGEPROCENT", "25");
  f.type("?VKD:OMZET_3", "1002");
  EXPECT_EQ(shown(f.value("?VKD:MARGE_3")), "251");
  EXPECT_EQ(shown(f.value("?LOC:OMZETKWARTAAL_1")), "25.002");
  EXPECT_EQ(shown(f.value("?LOC:MARGEKWARTAAL_1")), "6.251");
  f.press("?OK");
  EXPECT_EQ(r.result(), 1);
  // Called directly, no list primed the subject.
  EXPECT_EQ(targets_of(""),
            std::vector<std::string>{"2025|12000,12000,1002,12000,12000,12000,12000,12000,12000,12000,12000,12000|"
                                     "3000,3000,251,3000,3000,3000,3000,3000,3000,3000,3000,3000|25.00|1"});
}

TEST_F(TargetTest, UncheckingFreesTheMarginsWithTheirValuesAndAMarginPresetAsksFirst) {
  auto r = run("UpdateVerkoopDoel", [] { UpdateVerkoopDoel(0, "RAY"); }, 1, [] { region_in_buffer("N1", "Noord"); });
  Screen f = r.screen();
  f.check("?VKD:MARGEAUTOCALC", true);
  f.type("?VKD:MARGEPROCENT", "10");
  f.type("?VKD:OMZET_1", "500");
  EXPECT_EQ(shown(f.value("?VKD:MARGE_1")), "50");
  f.check("?VKD:MARGEAUTOCALC", false);
  EXPECT_EQ(shown(f.value("?VKD:MARGEPROCENT")), "");
  EXPECT_TRUE(f.enabled("?VKD:MARGE_1"));
  EXPECT_EQ(shown(f.value("?VKD:MARGE_1")), "50");
  f.type("?VKD:OMZET_1", "900");
  EXPECT_EQ(shown(f.value("?VKD:MARGE_1")), "50") << "no automatic margins any more";

  f.type("?LOC:MARGEPRESET", "75");
  f.press("?MargePreset");
  Screen no = r.screen();
  EXPECT_EQ(no.message().text, "Weet u zeker dat u de marge per maand met de opgegeven waarde wilt presetten?");
  no.answer(MessageAnswer::No);
  EXPECT_EQ(shown(f.value("?VKD:MARGE_12")), "");
  EXPECT_EQ(shown(f.value("?LOC:MARGEPRESET")), "75");
  f.press("?MargePreset");
  r.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(shown(f.value("?VKD:MARGE_12")), "75");
  EXPECT_EQ(shown(f.value("?LOC:MARGEJAAR")), "900");
  EXPECT_FALSE(f.enabled("?MargePreset"));
  f.press("?Annuleren");
  if (Screen ask = r.screen(); ask.kind() == rt::ui::WindowKind::Message) ask.answer(MessageAnswer::Yes);
  EXPECT_EQ(r.result(), 2);
  EXPECT_TRUE(targets_of("N1").empty());
}

TEST_F(TargetTest, ViewingLocksTheMonthsAndThePresets) {
  insert(Access::VERKOOPDOEL, [] {
    VKD.BOEKJAAR = 2025;
    VKD.RAYON = "N1";
    VKD.OMZET[1] = 10;
  });
  auto r = run("UpdateVerkoopDoel", [] { UpdateVerkoopDoel(2025, "RAY"); }, 6, [] {
    Relate::VERKOOPDOEL->open();
    region_in_buffer("N1", "Noord");
    VKD.clear();
    VKD.BOEKJAAR = 2025;
    VKD.RAYON = "N1";
    Access::VERKOOPDOEL->fetch(VKD.BOEKJAARKEY);
  });
  Screen f = r.screen();
  EXPECT_EQ(f.caption(), "Raadplegen verkoopdoel rayon/verkoper: Noord");
  for (const char* name : {"?VKD:BOEKJAAR", "?VKD:OMZET_1", "?VKD:MARGE_12", "?LOC:OMZETPRESET", "?LOC:MARGEPRESET",
                           "?LOC:OMZETJAAR"})
    EXPECT_TRUE(f.read_only(name)) << name;
  EXPECT_FALSE(f.enabled("?OmzetPreset"));
  EXPECT_FALSE(f.enabled("?MargePreset"));
  f.press("?OK");
  EXPECT_EQ(r.result(), 2);
}

}  // namespace
}  // namespace ovcodes::testing
