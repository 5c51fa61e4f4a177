// The invoice windows as the Qt front end draws them, on Qt's offscreen platform: an open
// invoice with lines from a packing slip and its own, a numbered one, a line in its form and
// the copy window. The screenshots are kept beside the test program.
#include <gtest/gtest.h>

#include "ovcodes/tests/screens_support.h"
#include "ovtrade/invoicing/invoice_copy.h"
#include "ovtrade/invoicing/invoice_line_form.h"
#include "ovtrade/tests/invoice_form_world.h"

namespace ovtrade::testing {
namespace {

using InvoiceFormShots = InvoiceWorld<ovcodes::testing::ScreensOn<TradeTest>>;

TEST_F(InvoiceFormShots, AnOpenAndANumberedInvoiceALineAndTheCopy) {
  store_invoice({.id = 1, .discount = 3, .reference = "Levering maart"});
  store_invoice_line(1, 512, "1", "KAS-27N", "Kalkammonsalpeter 27% N, big bag", "12", "312.50");
  store_invoice_line(1, 512, "2", "VOER-RS", "Rundveebrok standaard 25 kg", "40", "11.85");
  store_invoice_line(1, 0, "1", "", "Transport per vracht", "1", "85.00");
  store_invoice({.id = 2, .number = 2026014, .reference = "Factuur februari"});
  store_invoice_line(2, 0, "1", "VOER-RS", "Rundveebrok standaard 25 kg", "8", "12.50");
  {
    auto run = invoice_form(2, 1);
    rt::ui::testing::Screen s = run.screen();
    settle();
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_verkoopfactuur_open.png"));
    s.press("?Annuleren");
    EXPECT_EQ(run.result(), 2);
  }
  {
    auto run = invoice_form(2, 2);
    rt::ui::testing::Screen s = run.screen();
    settle();
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_verkoopfactuur_definitief.png"));
    s.press("?OK");
    EXPECT_EQ(run.result(), 2);
  }
  {
    auto run = line_form(2, 1, 0, "1");
    rt::ui::testing::Screen s = run.screen();
    EXPECT_EQ(s.caption(), "Factuurregel wijzigen");
    settle();
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_verkoopfactuurregel.png"));
    s.press("?Annuleren");
    if (!run.ended() && run.screen().kind() == rt::ui::WindowKind::Message)
      run.screen().answer(rt::MessageAnswer::Yes);
    EXPECT_EQ(run.result(), 2);
  }
  auto run = driver_->start("CopyVerkoopFactuur", [] {
    CopyVerkoopFactuur(1);
    return static_cast<int>(GLOBALRESPONSE);
  });
  rt::ui::testing::Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Kopiëren factuur");
  settle();
  EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_kopieren_factuur.png"));
  s.press("?Annuleren");
  EXPECT_EQ(run.result(), 2);
}

}  // namespace
}  // namespace ovtrade::testing
