// The order line form as the order form's grid opens it, through the headless driver: a new
// line numbered after the highest and stored with its unit in upper case where the
// administration asks it, a line on a packing slip only shown, a composed product's article
// kept, and the window's keys for the agreement buttons, the margin and the purchase history
// under their rights. The Qt front end draws it for a screenshot kept beside the test program.
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/article_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/orders/order_line_form.h"
#include "ovtrade/tests/order_form_world.h"
#include "runtime/core/text.h"
#include "runtime/data/open_guard.h"

namespace ovtrade::testing {
namespace {

using rt::ui::testing::Screen;

template <class Base>
class LineWorld : public OrderWorld<Base> {
protected:
  void SetUp() override {
    OrderWorld<Base>::SetUp();
    if (::testing::Test::IsSkipped()) return;
    this->insert(Access::ARTIKEL, [] {
      ART.CODE = "KAS-27N";
      ART.OMSCHRIJVING = "Kalkammonsalpeter 27% N, big bag";
      ART.EENHEID = "zak";
      ART.VOORRAAD = 1;
      ART.MAGAZIJNPRIJS = dec("250");
    });
    this->insert(Access::ARTIKEL, [] {
      ART.CODE = "KAS-30";
      ART.OMSCHRIJVING = "Kalkammonsalpeter 30% N";
      ART.VOORRAAD = 1;
    });
    this->store_order({.number = 1, .status = 4, .reference = "Bestelling 1184"});
    this->store_line(1, "1", "KAS-27N", "Kalkammonsalpeter 27% N, big bag", "12", "0", "312.50");
    this->store_line(1, "2", "", "Vrachtkosten", "1", "0", "45");
    this->store_line(1, "2.01", "", "Toeslag", "1", "0", "5");
  }

  // The form as the grid opens it: the order read, the line read (null: a new one), the request.
  rt::ui::testing::Run<int> line_form(int request, const char* number) {
    return this->driver_->start("UpdateVerkoopOrderRegel", [request, number] {
      Relate::VERKOOPORDER->open();
      Relate::REGEL->open();
      VKO.clear();
      VKO.NUMMER = 1;
      Access::VERKOOPORDER->fetch(VKO.NummerKey);
      REG.clear();
      REG.VERKOOPORDER = 1;
      if (number != nullptr) {
        REG.VERKOOPORDERREGEL = dec(number);
        Access::REGEL->fetch(REG.OrderKey);
      }
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      UpdateVerkoopOrderRegel();
      Relate::REGEL->close();
      Relate::VERKOOPORDER->close();
      return static_cast<int>(GLOBALRESPONSE);
    });
  }

  // "unit|description" of the stored line.
  std::string stored(const char* number) {
    return this->driver_
        ->start("Lezen",
                [number] {
                  const rt::OpenGuard open(*Access::REGEL);
                  REG.clear();
                  REG.VERKOOPORDER = 1;
                  REG.VERKOOPORDERREGEL = dec(number);
                  if (Access::REGEL->try_fetch(REG.OrderKey) != rt::data::Status::Ok) return std::string("-");
                  return rt::rtrimmed(REG.EENHEID) + "|" + rt::rtrimmed(REG.OMSCHRIJVING);
                })
        .result();
  }
};

using LineFormScreen = LineWorld<TradeTest>;

// A control's value without the blanks a number picture puts before it.
std::string shown(const std::string& value) {
  const std::size_t first = value.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::string rest = value.substr(first);
  return std::string(rt::rtrim(rest));
}

rt::ui::Keystroke ctrl(char c) { return {rt::ui::letter(c), rt::ui::modifier::Ctrl}; }

TEST_F(LineFormScreen, ANewLineIsNumberedAfterTheHighestAndItsUnitStoredInUpperCase) {
  Ovlogic::PUTBASISVAR(1, "CAPSeenheid", "1");
  auto run = line_form(1, nullptr);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Aanmaken nieuwe orderregel");
  EXPECT_EQ(s.focus(), "?REG:ARTIKEL");
  EXPECT_EQ(shown(s.value("?REG:VERKOOPORDERREGEL")), "3");
  s.type("?REG:OMSCHRIJVING", "Opslag");
  s.type("?REG:EENHEID", "kg");
  EXPECT_EQ(shown(s.value("?REG:EENHEID")), "KG");
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(stored("3"), "KG|Opslag");
  Ovlogic::PUTBASISVAR(1, "CAPSeenheid", "");
}

TEST_F(LineFormScreen, ALineOnAPackingSlipIsOnlyShownWhateverTheRequest) {
  insert(Access::REGEL, [] {
    REG.VERKOOPORDER = 1;
    REG.VERKOOPORDERREGEL = 7;
    REG.OMSCHRIJVING = "Geleverd";
    REG.VERKOOPPAKBON = 500;
  });
  auto run = line_form(2, "7");
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Raadplegen orderregel");
  EXPECT_TRUE(s.read_only("?REG:OMSCHRIJVING"));
  EXPECT_TRUE(s.read_only("?REG:BESTELD"));
  s.press("?OK");
  EXPECT_EQ(run.result(), 2);
}

TEST_F(LineFormScreen, CtrlPAndCtrlGSwapTheAgreementButtonsAndCtrlMShowsTheMarginUnderItsRight) {
  {
    auto run = line_form(2, "1");
    Screen s = run.screen();
    EXPECT_EQ(s.focus(), "?REG:GELEVERD");
    EXPECT_TRUE(s.hidden("?PrijsAfspraak"));
    s.key(ctrl('P'));
    EXPECT_FALSE(s.hidden("?PrijsAfspraak"));
    s.key(ctrl('G'));
    EXPECT_TRUE(s.hidden("?PrijsAfspraak"));
    EXPECT_FALSE(s.hidden("?GroepAfspraak"));
    s.key(ctrl('G'));
    EXPECT_TRUE(s.hidden("?GroepAfspraak"));
    // Another article puts a button shown by its key away.
    s.key(ctrl('P'));
    s.type("?REG:ARTIKEL", "KAS-30");
    EXPECT_EQ(shown(s.value("?REG:OMSCHRIJVING")), "Kalkammonsalpeter 30% N");
    EXPECT_TRUE(s.hidden("?PrijsAfspraak"));
    EXPECT_TRUE(s.hidden("?LOC:KOSTPRIJS"));
    s.key(ctrl('M'));
    EXPECT_FALSE(s.hidden("?LOC:KOSTPRIJS"));
    EXPECT_FALSE(s.hidden("?LOC:MARGE"));
    cancel(run);
  }
  refuse(255);
  auto run = line_form(2, "2");
  Screen s = run.screen();
  // No article: no agreement to make; right 255 refused: no margin.
  s.key(ctrl('P'));
  EXPECT_TRUE(s.hidden("?PrijsAfspraak"));
  s.key(ctrl('M'));
  EXPECT_TRUE(s.hidden("?LOC:KOSTPRIJS"));
  s.press("?Annuleren");
  run.result();
}

TEST_F(LineFormScreen, CtrlISwapsTheHistoriesUnderRight310CtrlSWidensTheNumberAndAProductKeepsItsArticleAndStep) {
  insert(Access::ARTIKEL, [] {
    ART.CODE = "PAKKET";
    ART.OMSCHRIJVING = "Startpakket";
    ART.SAMENGESTELDPRODUCT = 1;
    ART.EENHEIDVERPAKKING = 5;
  });
  store_line(1, "3", "PAKKET", "Startpakket", "1", "0", "10");
  {
    auto run = line_form(2, "3");
    Screen s = run.screen();
    EXPECT_FALSE(s.enabled("?REG:ARTIKEL"));
    EXPECT_FALSE(s.enabled("?HistorieSelecteren"));
    // The quantities step by the packing unit.
    EXPECT_EQ(s.control("?REG:BESTELD").step, 5);
    EXPECT_EQ(s.control("?REG:GELEVERD").step, 5);
    EXPECT_FALSE(s.hidden("?HistorieVerkoop"));
    s.key(ctrl('I'));
    EXPECT_TRUE(s.hidden("?HistorieVerkoop"));
    EXPECT_FALSE(s.hidden("?HistorieInkoop"));
    s.key(ctrl('S'));
    EXPECT_EQ(s.control("?REG:VERKOOPORDERREGEL").picture, "@n5`2");
    cancel(run);
  }
  refuse(310);
  auto run = line_form(2, "1");
  Screen s = run.screen();
  EXPECT_TRUE(s.enabled("?REG:ARTIKEL"));
  EXPECT_EQ(s.control("?REG:BESTELD").step, 1);
  s.key(ctrl('I'));
  EXPECT_FALSE(s.hidden("?HistorieVerkoop"));
  EXPECT_TRUE(s.hidden("?HistorieInkoop"));
  cancel(run);
}

using LineFormShots = LineWorld<ovcodes::testing::ScreensOn<TradeTest>>;

TEST_F(LineFormShots, AnOrderLine) {
  auto run = line_form(2, "1");
  Screen s = run.screen();
  s.key(ctrl('M'));
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_verkooporderregel.png"));
  s.press("?Annuleren");
  run.result();
}

}  // namespace
}  // namespace ovtrade::testing
