// The sales regions: the list with its expired regions, the form with the region's targets
// (only under a region that is stored, on the code it has there), the view, the cascade of a
// delete, and the report printed and exported.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/report_texts.h"
#include "ovcodes/tests/trade_codes_fixture.h"
#include "ovcodes/tests/report_support.h"
#include "ovcodes/trade/rayon.h"
#include "ovcodes/trade/verkoopdoel.h"
#include "runtime/core/date.h"
#include "runtime/data/relation_manager.h"

namespace ovcodes::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;
using Rows = std::vector<std::vector<std::string>>;

// Checks the region list, form, view, delete and report against regions and yearly targets stored
// by the helpers. A region and its targets are tied by the region's code, so the tests watch that
// code through adding, renumbering and deleting. form() opens the region form in a given request,
// the screens are then worked through in the order they appear, and targets() reads back what was
// really stored.
class RayonTest : public TradeCodesTest {
protected:
  void region(const char* code, const char* name, const char* commission = "0", int expired = 0) {
    insert(Access::RAYON, [&] {
      RAY.CODE = code;
      RAY.NAAM = name;
      // The parsed result is used without a check, so `commission` has to be a valid number
      // written with a point, such as "2.5".
      RAY.PROVISIE = *rt::Decimal::parse(commission);
      RAY.VERVALLEN = expired;
    });
  }
  void target(const char* region, int year, std::int64_t turnover_per_month, std::int64_t margin_per_month) {
    insert(Access::VERKOOPDOEL, [&] {
      VKD.RAYON = region;
      VKD.BOEKJAAR = year;
      // The months are numbered from 1 to 12, and each gets the same amounts. The year totals on
      // the form are therefore twelve times the arguments: 1500 a month shows as 18.000,00.
      for (int m = 1; m <= 12; ++m) {
        VKD.OMZET[m] = turnover_per_month;
        VKD.MARGE[m] = margin_per_month;
      }
    });
  }
  // The targets stored, as "region|year|January's turnover", in the file's order.
  static std::vector<std::string> targets() {
    std::vector<std::string> out;
    rt::FileManager& f = *Access::VERKOOPDOEL;
    if (f.open() != rt::Severity::Benign) return out;
    f.set(&VKD.BOEKJAARKEY);
    while (f.try_next() == rt::data::Status::Ok)
      out.push_back(VKD.RAYON.str() + "|" + std::to_string(VKD.BOEKJAAR.value()) + "|" + std::to_string(VKD.OMZET[1]));
    f.close();
    // Sorting the finished strings puts them in order of region and then year, so the expected
    // lists do not depend on the key used for reading.
    std::sort(out.begin(), out.end());
    return out;
  }
  // The region form of `code` in `request`, as the list calls it.
  rt::ui::testing::Run<int> form(const char* code, int request) {
    // The code is copied into a string of its own, because the lambda runs later, inside the run.
    // An empty code leaves the cleared buffer as it is, which is what a new region needs.
    return run("UpdateRayon", UpdateRayon, request, [c = std::string(code)] {
      Relate::RAYON->open();
      RAY.clear();
      RAY.CODE = c;
      if (!c.empty()) Access::RAYON->fetch(RAY.CodeKey);
    });
  }
};

TEST_F(RayonTest, ExpiredRegionsShowOnlyWithTheCheckBoxAndThenWithACross) {
  region("N1", "Noord");
  region("Z1", "Zuid", "0", 1);
  region("01", "Oost");
  // Request 0 opens the list for maintenance and 4 for choosing a region. The caption differs, but
  // the handling of expired regions must be the same.
  for (int request : {0, 4}) {
    SCOPED_TRACE(request);
    auto r = run("BrowseRayon", BrowseRayon, request);
    Screen s = r.screen();
    EXPECT_EQ(s.caption(), request == 0 ? "Rayon / verkoper" : "Selecteer een rayon of verkoper");
    EXPECT_EQ(s.rows("?Browse"), (Rows{{"", "01", "Oost"}, {"", "N1", "Noord"}}));
    s.check("?ToonVervallen", true);
    EXPECT_EQ(s.text("?ToonVervallen"), "Toon vervallen rayons/verkopers");
    EXPECT_EQ(s.rows("?Browse"), (Rows{{"", "01", "Oost"}, {"", "N1", "Noord"}, {"", "Z1", "Zuid"}}));
    EXPECT_EQ(s.list("?Browse").columns[0].width, 14);
    // The cross is an icon in the first column, whose text stays empty, so it is checked apart
    // from the rows.
    EXPECT_EQ(s.list("?Browse").rows[2].cells[0].icon, 1);
    s.close();
    r.result();
  }
}

TEST_F(RayonTest, TheTargetsTabListsTheYearsNewestFirstWithTotalsAndProposesTheNextYear) {
  region("N1", "Noord", "2.5");
  region("Z1", "Zuid");
  target("N1", 2023, 1000, 100);
  target("N1", 2024, 1500, 250);
  // A later year under another region must not count: the form for N1 has to propose 2025, the
  // year after its own 2024, and not 2027.
  target("Z1", 2026, 1, 1);
  auto r = form("N1", 2);
  Screen f = r.screen();
  EXPECT_EQ(f.caption(), "Rayon / verkoper wijzigen");
  EXPECT_EQ(shown(f.value("?RAY:PROVISIE")), "2,50%");
  EXPECT_EQ(shown(f.rows("?Verkoopdoelen")), (Rows{{"2024", "18.000,00", "3.000,00"}, {"2023", "12.000,00", "1.200,00"}}));
  const auto columns = f.list("?Verkoopdoelen").columns;
  EXPECT_EQ(columns[1].header, "Omzet in E");
  EXPECT_EQ(columns[2].header, "Marge in E");
  EXPECT_EQ(f.tooltip("?VerkoopdoelenToevoegen"), "Verkoopdoel voor boekjaar aanmaken");
  EXPECT_EQ(f.tooltip("?VerkoopdoelenWijzigen"), "Verkoopdoel van geselecteerd boekjaar wijzigen");

  f.press("?VerkoopdoelenToevoegen");
  Screen t = r.screen();
  EXPECT_EQ(t.caption(), "Nieuw verkoopdoel rayon/verkoper: Noord");
  EXPECT_EQ(shown(t.value("?VKD:BOEKJAAR")), "2025");
  t.type("?VKD:OMZET_1", "7");
  t.press("?OK");
  // Just January was filled in, so the total of the year is 7,00. The new year goes on top, as the
  // newest.
  EXPECT_EQ(shown(f.rows("?Verkoopdoelen"))[0], (std::vector<std::string>{"2025", "7,00", "0,00"}));

  // A second target of a year is refused by the key the form names; the values stay.
  f.press("?VerkoopdoelenToevoegen");
  Screen again = r.screen();
  // The proposal has moved on to 2026 because 2025 is now stored. Typing 2025 over it causes the
  // duplicate on purpose.
  EXPECT_EQ(shown(again.value("?VKD:BOEKJAAR")), "2026");
  again.type("?VKD:BOEKJAAR", "2025");
  again.type("?VKD:OMZET_2", "8");
  again.press("?OK");
  Screen box = r.screen();
  EXPECT_EQ(box.kind(), rt::ui::WindowKind::Message);
  EXPECT_NE(box.message().text.find("Extra sleutel om duplicaten te voorkomen"), std::string::npos) << box.message().text;
  box.answer(MessageAnswer::Ok);
  EXPECT_TRUE(again.open());
  EXPECT_EQ(shown(again.value("?VKD:OMZET_2")), "8");
  again.press("?Annuleren");
  // Cancelling a changed form may first ask for confirmation. If it does not, the current screen
  // is an ordinary form and nothing needs answering.
  if (Screen ask = r.screen(); ask.kind() == rt::ui::WindowKind::Message) ask.answer(MessageAnswer::Yes);

  // The region's own Annuleren leaves the target stored.
  f.press("?Annuleren");
  EXPECT_EQ(r.result(), 2);
  // The target was stored by its own form, so cancelling the region with response 2 does not take
  // it back. The refused duplicate left no trace.
  EXPECT_EQ(targets(), (std::vector<std::string>{"N1|2023|1000", "N1|2024|1500", "N1|2025|7", "Z1|2026|1"}));
}

TEST_F(RayonTest, TargetsBelongToTheStoredRegionOnlyAndUnderTheCodeItHasThere) {
  region("N1", "Noord");
  target("N1", 2024, 5, 0);
  {  // a new region has no targets to show or add until it is stored
    auto r = form("", 1);
    Screen f = r.screen();
    EXPECT_EQ(f.caption(), "Een nieuw rayon / verkoper aanmaken");
    EXPECT_FALSE(f.enabled("?VerkoopdoelenGroep"));
    f.press("?Annuleren");
    EXPECT_EQ(r.result(), 2);
  }
  auto r = form("N1", 2);
  Screen f = r.screen();
  f.type("?RAY:CODE", "N2");  // typed, not stored
  // The rows still come from N1, the stored code, and show 12 x 5 = 60,00. Looking them up under
  // the typed N2 would give an empty list.
  EXPECT_EQ(shown(f.rows("?Verkoopdoelen")), (Rows{{"2024", "60,00", "0,00"}}));
  f.press("?VerkoopdoelenToevoegen");
  Screen t = r.screen();
  t.type("?VKD:OMZET_1", "9");
  t.press("?OK");
  EXPECT_EQ(shown(f.rows("?Verkoopdoelen")), (Rows{{"2025", "9,00", "0,00"}, {"2024", "60,00", "0,00"}}));
  // The new target is stored under N1 as well. Under N2 it would belong to a region that does not
  // exist if the form were then cancelled.
  EXPECT_EQ(targets(), (std::vector<std::string>{"N1|2024|5", "N1|2025|9"}));
  // Saved under the new code, the region takes its targets along.
  f.press("?OK");
  EXPECT_EQ(r.result(), 1);
  EXPECT_EQ(targets(), (std::vector<std::string>{"N2|2024|5", "N2|2025|9"}));
}

TEST_F(RayonTest, AViewHidesTheCommissionAndChangesNoTarget) {
  region("N1", "Noord", "3");
  target("N1", 2024, 5, 0);
  auto r = form("N1", 6);
  Screen f = r.screen();
  EXPECT_EQ(f.caption(), "Rayon / verkoper raadplegen");
  // The row of the commission, prompt and all.
  const rt::ui::ControlId row = f.control("?RAY:PROVISIE").parent;
  const auto& controls = f.snapshot()->controls;
  const auto it = std::find_if(controls.begin(), controls.end(), [row](const rt::ui::Control& c) { return c.id == row; });
  ASSERT_NE(it, controls.end());
  EXPECT_TRUE(it->hidden);
  EXPECT_TRUE(f.read_only("?RAY:NAAM"));
  for (const char* b : {"?VerkoopdoelenToevoegen", "?VerkoopdoelenWijzigen", "?VerkoopdoelenVerwijderen"})
    EXPECT_FALSE(f.enabled(b)) << b;
  // With a row selected the change button has something to work on, so it must be the view that
  // keeps it disabled.
  f.select_row("?Verkoopdoelen", 0);
  EXPECT_FALSE(f.enabled("?VerkoopdoelenWijzigen"));
  f.press("?OK");
  EXPECT_EQ(r.result(), 2);
}

TEST_F(RayonTest, DeletingARegionDeletesItsTargets) {
  region("N1", "Noord");
  region("Z1", "Zuid");
  target("N1", 2024, 5, 0);
  target("Z1", 2024, 6, 0);
  auto r = form("N1", 3);
  // The target of Z1 has the same year as that of N1, so a delete that went by year instead of by
  // region would show up here.
  r.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(r.result(), 1);
  EXPECT_EQ(targets(), std::vector<std::string>{"Z1|2024|6"});
}

TEST_F(RayonTest, TheReportLeavesExpiredRegionsOutAndTheSheetKeepsCodesAsText) {
  region("01", "Oost", "2.5");
  region("N1", "Noord");
  region("Z1", "Zuid", "1", 1);
  auto sheet = run("PresetRayon", PresetRayon, 0);
  Screen s = sheet.screen();
  EXPECT_EQ(s.caption(), "Afdrukken rayon / verkoper");
  s.choose("?Uitvoer", "Excel");
  s.press("?OK");
  EXPECT_EQ(sheet.result(), 1);
  // Four rows are read although three are expected. The last one, nothing but "-", shows that the
  // expired Z1 was not written.
  EXPECT_EQ(sheet_rows(4, 3), (Rows{{"Code", "Naam", "Provisie"},
                                    {"01", "Oost", "2,50%"},
                                    {"N1", "Noord", "-"},
                                    {"-", "-", "-"}}));

  auto print = run("PresetRayon", PresetRayon, 0);
  print.screen().press("?OK");
  // The footer follows directly after "Noord": a commission of 0 prints no text, and no expired
  // region comes in between.
  EXPECT_EQ(printed("Afdrukvoorbeeld Rayon / verkoper", "Code"),
            (std::vector<std::string>{"Code", "Naam", "Provisie", "01", "Oost", "2,50%", "N1", "Noord",
                                      Ovlogic::GETPRINTSTRINGREPORTFOOTER()}));
  EXPECT_EQ(print.result(), 1);
}

}  // namespace
}  // namespace ovcodes::testing
