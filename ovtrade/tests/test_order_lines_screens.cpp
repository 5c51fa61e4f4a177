// The lines of the sales order form as a person meets them, through the headless driver: the
// grid and its totals, the weight and margin panels (right 255), and the line buttons, which
// stay off until the line form is there and, once it is, hand it the selected line and read
// the lines again after it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/sync_tables.h"
#include "ovbase/procedures.h"
#include "ovlogic/app_settings.h"
#include "runtime/core/ini.h"
#include "ovtrade/tests/order_form_world.h"

namespace ovtrade::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

using OrderLinesScreen = OrderWorld<TradeTest>;

std::string cell(const rt::ui::ListData& l, int row, const char* header) {
  for (std::size_t c = 0; c < l.columns.size(); ++c)
    if (l.columns[c].header == header && l.columns[c].width > 0)
      return strip(l.rows.at(static_cast<std::size_t>(row)).cells.at(c).text);
  return "<" + std::string(header) + " not shown>";
}

TEST_F(OrderLinesScreen, TheTotalsAndThePanelsOfWeightAndMargin) {
  store_order({.number = 1, .status = 4});
  store_line(1, "1", "KAS-27N", "Kalk", "12", "0", "10");
  store_line(1, "2", "VOER-RS", "Brok", "5", "2", "2");
  for (const bool margin_allowed : {false, true}) {
    SCOPED_TRACE(margin_allowed);
    if (!margin_allowed) refuse(255);
    else GLO::USERBEVOEGDHEID[255] = 0;
    auto run = form(2, 1);
    Screen s = run.screen();
    const rt::ui::ListData grid = s.list("?Regels");
    ASSERT_EQ(grid.rows.size(), 2u);
    EXPECT_EQ(cell(grid, 1, "Backorder"), "2");
    EXPECT_EQ(cell(grid, 1, "Bedrag"), "10,00");
    EXPECT_EQ(grid.rows[1].cells[0].colours.background, rt::ui::stripe_colour);
    EXPECT_EQ(strip(s.text("?LOC:SUBTOTAAL")), "130,00");
    EXPECT_EQ(strip(s.text("?LOC:TOTAALINCL")), "130,00");
    EXPECT_FALSE(s.hidden("?GROEP:TOTAAL"));
    EXPECT_TRUE(s.hidden("?GROEP:GEWICHT"));
    s.press("?BUTTON:GEWICHT");
    EXPECT_TRUE(s.hidden("?GROEP:TOTAAL"));
    EXPECT_FALSE(s.hidden("?GROEP:GEWICHT"));
    EXPECT_TRUE(s.hidden("?BUTTON:GEWICHT"));
    s.press("?BUTTON:TOTAAL");
    EXPECT_FALSE(s.hidden("?GROEP:TOTAAL"));
    EXPECT_TRUE(s.hidden("?MARGE"));
    EXPECT_EQ(s.control("?MARGE").tooltip, "(Ctrl+M = tonen/verbergen)");
    s.key({rt::ui::letter('M'), rt::ui::modifier::Ctrl});
    EXPECT_EQ(s.hidden("?MARGE"), !margin_allowed);
    EXPECT_EQ(cell(s.list("?Regels"), 0, "Marge") != "<Marge not shown>", margin_allowed);
    cancel(run);
  }
}

// Without the line form its buttons are off; with it, "Wijzigen" hands it the selected line
// with request 2, and the grid and totals show what it wrote; a line added becomes the selected
// one.
TEST_F(OrderLinesScreen, TheLineButtonsCallTheLineFormOnTheSelectedLine) {
  store_order({.number = 1, .status = 4});
  store_line(1, "1", "KAS-27N", "Kalk", "12", "0", "10");
  store_line(1, "2", "VOER-RS", "Brok", "5", "0", "2");
  {
    auto run = form(2, 1);
    Screen s = run.screen();
    for (const char* b : {"?INSERT", "?CHANGE", "?DELETE", "?VIEW"}) EXPECT_FALSE(s.enabled(b)) << b;
    EXPECT_FALSE(s.enabled("?BUTTON:SNEL"));
    EXPECT_TRUE(s.enabled("?BUTTON:INBACKORDER"));
    cancel(run);
  }
  std::vector<std::string> calls;
  ovbase::set_procedure_finder([&calls](std::string_view name) -> ovbase::NamedProcedure {
    if (name != "UpdateVerkoopOrderRegel") return {};
    return [&calls](const std::vector<std::string>&) {
      calls.push_back(std::to_string(GLOBALREQUEST) + ":" + REG.VERKOOPORDERREGEL.value().normalized().to_string() +
                      ":" + strip(REG.ARTIKEL.str()));
      if (GLOBALREQUEST == 1) {
        // A new line with its follow-up line under it.
        for (const char* number : {"3", "3.1"}) {
          REG.VERKOOPORDERREGEL = dec(number);
          REG.ARTIKEL = number == std::string("3") ? "KAS-27N" : "STATIEGELD";
          EXPECT_EQ(Access::REGEL->try_insert(), rt::data::Status::Ok);
        }
        REG.VERKOOPORDERREGEL = dec("3");
        GLOBALRESPONSE = 1;
        return;
      }
      // As the line form does: the line written, its answer given.
      REG.BESTELD = dec("7");
      REG.GELEVERD = dec("7");
      REG.BEDRAG = dec("14");
      EXPECT_EQ(Access::REGEL->try_update(), rt::data::Status::Ok);
      GLOBALRESPONSE = 1;
    };
  });
  auto run = form(2, 1);
  Screen s = run.screen();
  EXPECT_TRUE(s.enabled("?INSERT"));
  s.select_row("?Regels", 1);
  s.press("?CHANGE");
  EXPECT_EQ(calls, std::vector<std::string>{"2:2:VOER-RS"});
  const rt::ui::ListData grid = s.list("?Regels");
  EXPECT_EQ(cell(grid, 1, "Besteld"), "7");
  EXPECT_EQ(grid.selected, 1);
  EXPECT_EQ(strip(s.text("?LOC:SUBTOTAAL")), "134,00");
  // A line added is the selected one (not its follow-up line), and "Wijzigen" opens it.
  s.press("?INSERT");
  ASSERT_EQ(s.list("?Regels").rows.size(), 4u);
  EXPECT_EQ(s.list("?Regels").selected, 2);
  s.press("?CHANGE");
  EXPECT_EQ(calls, (std::vector<std::string>{"2:2:VOER-RS", "1:0:", "2:3:KAS-27N"}));
  s.press("?OK");
  EXPECT_EQ(run.result(), 1);
  ovbase::set_procedure_finder(nullptr);
}

// "In backorder" on an order: every open line keeps its delivery back, the order moves to the
// backorders when the user says so, and "Gehele order tonen" is there only for a backorder.
TEST_F(OrderLinesScreen, InBackorderAsksThenMovesTheOrder) {
  store_order({.number = 1, .status = 4});
  store_line(1, "1", "KAS-27N", "Kalk", "12", "0", "10");
  auto run = form(2, 1);
  Screen s = run.screen();
  EXPECT_TRUE(s.hidden("?LOC:GEHELEORDERTONEN"));
  s.press("?BUTTON:INBACKORDER");
  Screen q = run.screen();
  ASSERT_EQ(q.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(q.message().text, "Weet u zeker dat u alle regels in backorder wilt zetten?");
  q.answer(MessageAnswer::Yes);
  Screen m = run.screen();
  ASSERT_EQ(m.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(m.message().title, "Order naar backorder");
  m.answer(MessageAnswer::Yes);
  EXPECT_EQ(cell(s.list("?Regels"), 0, "Backorder"), "12");
  EXPECT_FALSE(s.hidden("?LOC:GEHELEORDERTONEN"));
  s.press("?OK");
  if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(MessageAnswer::No);
  EXPECT_EQ(run.result(), 1);
  EXPECT_EQ(orders(), std::vector<std::string>{"1|5|100|1|1|0"});
}

// The scanner: switched on, the entry takes the focus; an unknown EAN is told and adds nothing,
// a known one adds its line at the end; the switch goes off once the focus leaves the entry.
TEST_F(OrderLinesScreen, AScannedEanAddsItsLineAndTheSwitchGoesOffWithTheFocus) {
  store_order({.number = 1, .status = 4});
  store_line(1, "1", "KAS-27N", "Kalk", "12", "0", "10");
  insert(Access::ARTIKEL, [] {
    ART.CODE = "VOER-RS";
    ART.OMSCHRIJVING = "Rundveebrok";
    ART.EAN = 8712345678906.0;
  });
  auto run = form(2, 1);
  Screen s = run.screen();
  EXPECT_FALSE(s.enabled("?LOC:EAN"));
  s.check("?LOC:BARCODESCANNEN", true);
  EXPECT_EQ(s.text("?LOC:BARCODESCANNEN"), "Scannen: AAN");
  EXPECT_TRUE(s.enabled("?LOC:EAN"));
  // A scanner types the digits and Enter.
  s.type("?LOC:EAN", "8712345678900");
  s.key("?LOC:EAN", rt::ui::plain(rt::ui::KeyCode::Enter));
  Screen m = run.screen();
  ASSERT_EQ(m.kind(), rt::ui::WindowKind::Message);
  EXPECT_EQ(m.message().text, "EAN-code (8712345678900) niet gevonden.");
  m.answer(MessageAnswer::Ok);
  EXPECT_EQ(s.list("?Regels").rows.size(), 1u);
  s.type("?LOC:EAN", "8712345678906");
  s.key("?LOC:EAN", rt::ui::plain(rt::ui::KeyCode::Enter));
  const rt::ui::ListData grid = s.list("?Regels");
  ASSERT_EQ(grid.rows.size(), 2u);
  EXPECT_EQ(cell(grid, 1, "Reg"), "2");
  EXPECT_EQ(cell(grid, 1, "Artikelcode"), "VOER-RS");
  EXPECT_EQ(grid.selected, 1);
  EXPECT_TRUE(s.enabled("?LOC:EAN"));
  s.focus("?Regels");
  EXPECT_EQ(s.text("?LOC:BARCODESCANNEN"), "Scannen: UIT");
  EXPECT_FALSE(s.enabled("?LOC:EAN"));
  cancel(run);
}

// "Inkoop" stands only in the grid's context menu: there with right 302 "Orders bewerken",
// greyed without it.
TEST_F(OrderLinesScreen, InkoopInTheContextMenuFollowsRight302) {
  store_order({.number = 1, .status = 4});
  store_line(1, "1", "KAS-27N", "Kalk", "12", "0", "10");
  ovbase::set_procedure_finder([](std::string_view name) -> ovbase::NamedProcedure {
    if (name != "UpdateVerkoopRegelNaarInkoopOrder") return {};
    return [](const std::vector<std::string>&) {};
  });
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    if (!allowed) refuse(302);
    auto run = form(2, 1);
    Screen s = run.screen();
    EXPECT_TRUE(s.hidden("?BUTTON:INKOOP"));
    s.context_menu("?Regels", 0);
    Screen menu = run.screen();
    ASSERT_EQ(menu.kind(), rt::ui::WindowKind::Popup);
    const auto& items = menu.snapshot()->controls;
    const auto inkoop = std::ranges::find_if(items, [](const rt::ui::Control& c) { return c.text == "Inkoop"; });
    ASSERT_NE(inkoop, items.end());
    EXPECT_EQ(inkoop->enabled, allowed);
    menu.close();
    cancel(run);
  }
  ovbase::set_procedure_finder(nullptr);
}

// "Uitgebreide omschrijving tonen" is the user's for the next order: kept in his preferences
// when the form closes, however it closes, not while he tries it; a form that was asked to
// delete keeps nothing.
TEST_F(OrderLinesScreen, TheExtendedDescriptionChoiceIsKeptWhenTheFormCloses) {
  store_order({.number = 1, .status = 4});
  store_line(1, "1", "KAS-27N", "Kalk", "12", "0", "10");
  const std::string kept_file = CON::VOORKEUREN.get();
  const std::filesystem::path file = folder_ / "appset.ini";
  CON::VOORKEUREN = file.string();
  const auto choice = [&file] { return rt::IniFile(file).get(ovlogic::user_section("JAN"), "ToonUitgebreideOmschrijving"); };
  for (const bool by_ok : {false, true}) {
    SCOPED_TRACE(by_ok);
    auto run = form(2, 1);
    Screen s = run.screen();
    const bool was = s.value("?LOC:TOONUITGEBREIDEOMSCHRIJVING") == "1";
    const std::string before = choice();
    s.check("?LOC:TOONUITGEBREIDEOMSCHRIJVING", !was);
    s.check("?LOC:TOONUITGEBREIDEOMSCHRIJVING", was);
    s.check("?LOC:TOONUITGEBREIDEOMSCHRIJVING", !was);
    EXPECT_EQ(choice(), before) << "written on a toggle";
    if (by_ok) {
      s.press("?OK");
      if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(MessageAnswer::No);
      run.result();
    } else {
      cancel(run);
    }
    EXPECT_EQ(choice(), was ? "0" : "1");
  }
  rt::IniFile(file).put(ovlogic::user_section("JAN"), "ToonUitgebreideOmschrijving", "1");
  auto run = form(3, 1);
  while (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(MessageAnswer::No);
  if (!run.ended()) {
    Screen s = run.screen();
    s.check("?LOC:TOONUITGEBREIDEOMSCHRIJVING", false);
    cancel(run);
  }
  run.result();
  EXPECT_EQ(choice(), "1");
  CON::VOORKEUREN = kept_file;
}

// A web order whose total differs from the shop's: the warning once per opening of the form,
// not again when the lines are read again.
TEST_F(OrderLinesScreen, TheWooCommerceWarningOncePerOpening) {
  store_order({.number = 1, .status = 2});
  store_line(1, "1", "KAS-27N", "Kalk", "12", "0", "10");
  insert(Access::WCIN, [] {
    WCI.ID = 77;
    WCI.ORDER = 1;
    WCI.TOTAAL = dec("999");
  });
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    auto run = form(2, 1);
    Screen m = run.screen();
    ASSERT_EQ(m.kind(), rt::ui::WindowKind::Message);
    EXPECT_EQ(m.message().title, "Let op!");
    EXPECT_TRUE(m.message().text.starts_with("Het WooCommerce totaal wijkt af van de huidige orderwaarde.|WooCommerce:"))
        << m.message().text;
    m.answer(MessageAnswer::Ok);
    Screen s = run.screen();
    s.key("?Regels", {rt::ui::letter('M'), rt::ui::modifier::Ctrl});  // the lines read again
    EXPECT_EQ(run.screen().kind(), rt::ui::WindowKind::Normal) << "the warning came again";
    cancel(run);
  }
}

}  // namespace
}  // namespace ovtrade::testing
