// The call-off windows as the Qt front end draws them, on Qt's offscreen platform: the contract
// list on "Actueel", a contract with its lines and total, and one line in its form. The
// screenshots are kept beside the test program.
#include <gtest/gtest.h>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/purchase_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovtrade/calloff/contract_form.h"
#include "ovtrade/calloff/contract_line_form.h"
#include "ovtrade/calloff/contract_list.h"
#include "ovtrade/tests/order_form_world.h"

namespace ovtrade::testing {
namespace calloff_shots {

using CallOffShots = OrderWorld<ovcodes::testing::ScreensOn<TradeTest>>;

// The rows go straight into the tables, so no form calculates or checks them: amounts, line
// numbers and statuses below must agree with each other by hand. The list runs first and is
// closed, then the contract form runs with the line form on top of it.
TEST_F(CallOffShots, TheListAContractAndALine) {
  insert(Access::ARTIKEL, [] {
    ART.CODE = "KAS-27N";
    ART.OMSCHRIJVING = "Kalkammonsalpeter 27% N, big bag";
    ART.EENHEID = "bb";
    ART.EENHEIDPRIJS = dec("1");
  });
  for (const std::int32_t n : {1, 2})
    insert(Access::VERKOOPAFROEPCONTRACT, [n] {
      VAC.NUMMER = n;
      VAC.RELATIE = klant;
      VAC.VALUTA = "EUR";
      VAC.BETALINGSCONDITIE = 2;
      VAC.VERZENDWIJZE = 2;
      // Status 2 is what choosing "Actief" stores; it puts both contracts under "Actueel", the tab
      // the list opens on. With another status the list picture would lose them.
      VAC.STATUS = 2;
      VAC.REFERENTIE = n == 1 ? "Kunstmest seizoen 2027" : "Veevoer eerste halfjaar";
      VAC.DATUM = rt::make_date(2026, 12, 1);
      VAC.DATUMSTART = rt::make_date(2027, 1, 1);
      VAC.DATUMEIND = rt::make_date(2027, n == 1 ? 12 : 6, n == 1 ? 31 : 30);
    });
  struct Line {
    std::uint16_t id;
    const char *article, *text, *price, *amount;
    std::int32_t quantity;
  };
  // The amounts are quantity times price at a price unit of 1: 24 x 312.50 = 7500.00 and 40 x
  // 298.00 = 11920.00, so contract 1 totals 19420.00. Change a price or quantity and its amount
  // has to follow.
  for (const Line& l : {Line{1, "KAS-27N", "Kalkammonsalpeter 27% N, big bag", "312.50", "7500.00", 24},
                        Line{2, "KAS-27N", "Kalkammonsalpeter 27% N, los gestort", "298.00", "11920.00", 40}})
    insert(Access::VERKOOPAFROEPREGEL, [&l] {
      VAR.ID = l.id;
      // Both lines belong to contract 1; contract 2 stays without lines and serves only as a
      // second row in the list.
      VAR.CONTACT = 1;
      VAR.POSITIE = static_cast<std::int16_t>(l.id);
      VAR.ARTIKEL = l.article;
      VAR.OMSCHRIJVING = l.text;
      VAR.AANTAL = l.quantity;
      VAR.EENHEID = "bb";
      VAR.EENHEIDPRIJS = dec("1");
      VAR.PRIJS = dec(l.price);
      VAR.BEDRAG = dec(l.amount);
    });
  // Two call-offs of the first line: one delivered on a packing slip, one still on order.
  for (const std::int32_t slip : {0, 801})
    insert(Access::REGEL, [slip] {
      REG.VERKOOPORDER = slip == 0 ? 4102 : 4087;
      REG.VERKOOPORDERREGEL = dec("1");
      REG.VERKOOPPAKBON = slip;
      // Without a packing slip (0) the slip line is 0 too, which leaves the order line open.
      REG.VERKOOPPAKBONREGEL = slip != 0 ? dec("1") : dec("0");
      REG.ARTIKEL = "KAS-27N";
      // This holds the ID of the contract line, not the contract number; here both happen to be 1.
      REG.AFROEPCONTRACT = 1;
      REG.BESTELD = dec("6");
      REG.GELEVERD = dec(slip != 0 ? "6" : "4");
      REG.MAGAZIJNDATUM = slip != 0 ? rt::make_date(2027, 2, 3) : 0;
    });
  {
    auto run = driver_->start("BrowseVerkoopAfroepContract", [] { BrowseVerkoopAfroepContract(); });
    rt::ui::testing::Screen s = run.screen();
    settle();
    // Only the saving is checked; the picture is not compared with an earlier one.
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_afroepcontracten.png"));
    s.close();
    (void)run.result();
  }
  auto run = driver_->start("UpdateVerkoopAfroepContract", [] {
    Relate::VERKOOPAFROEPCONTRACT->open();
    VAC.clear();
    // The key is filled after the clear and before the fetch, which looks the contract up by it.
    VAC.NUMMER = 1;
    Access::VERKOOPAFROEPCONTRACT->fetch(VAC.NummerKey);
    // Request 2 opens the form to change the contract, hence "Wijzigen" in its caption.
    GLOBALREQUEST = 2;
    UpdateVerkoopAfroepContract();
    Relate::VERKOOPAFROEPCONTRACT->close();
    return static_cast<int>(GLOBALRESPONSE);
  });
  rt::ui::testing::Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Wijzigen afroepcontract 1");
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_afroepcontract.png"));
  // The deliveries stay hidden until this box is checked; selecting the first line then lists its
  // two call-offs.
  s.check("?LOC:Leveringen", true);
  s.select_row("?Regels", 0);
  s = run.screen();
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_afroepcontract_leveringen.png"));
  s.press("?CHANGE");
  rt::ui::testing::Screen line = run.screen();
  EXPECT_EQ(line.caption(), "Wijzigen regel afroepcontract");
  // The line as stored, not taken over from its article again.
  EXPECT_EQ(strip(line.value("?VAR:AANTAL")), "24");
  EXPECT_EQ(strip(line.text("?VAR:BEDRAG")), "7.500,00");
  settle();
  EXPECT_TRUE(app_->save_screenshot(line.ref().id(), "ovtrade_afroepcontractregel.png"));
  // The line form lies on top, so it is given up first and the contract form after it.
  line.press("?Annuleren");
  run.screen().press("?Annuleren");
  while (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message) run.screen().answer(rt::MessageAnswer::Yes);
  // 2 is the answer of a form given up; a saved one answers 1.
  EXPECT_EQ(run.result(), 2);
}

}  // namespace calloff_shots
}  // namespace ovtrade::testing
