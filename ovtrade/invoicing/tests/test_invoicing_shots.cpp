// The invoice lists' windows as the Qt front end draws them, on Qt's offscreen platform: the
// invoice list on each tab and in its periodic mode, the periodic run, the copy print of a
// numbered invoice by mail, and the invoice book's print preview. The screenshots are kept
// beside the test program.
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/screens_support.h"
#include "ovbase/procedures.h"
#include "ovlogic/settings.h"
#include "ovtrade/invoicing/invoice_book.h"
#include "ovtrade/invoicing/invoice_copy_print.h"
#include "ovtrade/invoicing/invoice_list.h"
#include "ovtrade/invoicing/periodic_invoices.h"
#include "ovtrade/orders/tests/list_test_support.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/data/relation_manager.h"

namespace ovtrade::invoicing::testing {
// Named, not anonymous: a batch of the unity build holds several test files.
namespace shots_tests {

using ovtrade::orders::testing::put;
using ovtrade::testing::dec;
using rt::ui::testing::Screen;

// Fills a small administration and photographs the invoicing windows on it. SetUp supplies the
// settings, customers and invoices, the single test opens one window after another, and save()
// writes each picture. The pictures are not compared with anything: a test fails when a window or
// control cannot be reached or a picture cannot be saved, so their looks have to be judged by eye.
class InvoicingShots : public ovcodes::testing::ScreensOn<ovtrade::testing::TradeTest> {
protected:
  void SetUp() override {
    ScreensOn::SetUp();
    // The windows of the invoice form and its finalisation stand in, as in the program once
    // they are there: the list's buttons show as a person meets them.
    ovbase::set_procedure_finder([](std::string_view) -> ovbase::NamedProcedure {
      return [](const std::vector<std::string>&) { return rt::ui::Result(); };
    });
    GLO::ADMINVALUTA = "EUR";
    GLO::ADMINMUNT = "€";
    GLO::BOEKINGSDATUM = rt::make_date(2026, 4, 14);
    GLO::LEGENDA[2][6] = "Aanmaning";
    put(Access::VALUTA, [] {
      VAL.CODE = "EUR";
      VAL.MUNT = "€";
      VAL.KOERS = dec("1");
    });
    // Number 1 is what the customers below name as their invoice layout.
    put(Access::LAYOUT, [] {
      LAY.NUMMER = 1;
      LAY.SOORT = "F";
      LAY.OMSCHRIJVING = "Factuur standaard";
    });
    // The codes NO and ZU return as the region of the invoices, which gives the tab by region
    // names to show.
    for (auto [code, name] : {std::pair{"NO", "Noord - Jan de Vries"}, std::pair{"ZU", "Zuid - Karin Bos"}})
      put(Access::RAYON, [&] {
        RAY.CODE = code;
        RAY.NAAM = name;
      });
    struct Customer {
      std::int32_t number;
      const char *name, *search, *mail;
    };
    for (const Customer& c : {Customer{1001, "Melkveebedrijf De Hoeve", "HOEVE", ""},
                              Customer{1002, "Loonbedrijf Jansen B.V.", "JANSEN", "administratie@jansen.nl"},
                              Customer{1003, "Akkerbouw Van Dijk", "VANDIJK", ""},
                              Customer{1004, "Hoveniersbedrijf Groen", "GROEN", "info@groen.nl"}})
      put(Access::RELATIE, [&] {
        REL.NUMMER = c.number;
        REL.SOORT = "D";
        REL.NAAM = c.name;
        REL.ZOEKNAAM = c.search;
        REL.EMAIL = c.mail;
        // The flag for invoices by mail follows from the address: customers 1002 and 1004 have one
        // and get 1, the others get 0.
        REL.EMAILFACTUUR = *c.mail != '\0' ? 1 : 0;
        REL.LAYOUTFACTUUR = 1;
      });
    struct Invoice {
      std::int32_t id, number;
      std::uint8_t status;
      std::int32_t customer;
      rt::DateNum date;
      const char *total, *exclusive, *reference, *remark, *region;
      int marker = 0, blocked = 0;
    };
    // Invoices 1 to 3 are open, 4 to 7 numbered with status 9, and 8 and 9 have the statuses 5 and
    // 4. Those without a number have date 0 and totals of 0. The two last fields, marker and
    // blocked, default to 0 and are given only where a row should look different.
    const Invoice invoices[] = {
        {1, 0, 0, 1001, 0, "0", "0", "Voer week 15", "", "NO"},
        {2, 0, 0, 1002, 0, "0", "0", "Loonwerk maart", "Graag per e-mail", "ZU", 2},
        {3, 0, 0, 1003, 0, "0", "0", "Pootaardappelen", "", "NO", 0, 1},
        {4, 2601, 9, 1001, rt::make_date(2026, 3, 2), "1452.00", "1200.00", "Voer week 9", "", "NO"},
        {5, 2602, 9, 1002, rt::make_date(2026, 3, 9), "8712.50", "7200.41", "Loonwerk februari", "", "ZU", 6},
        {6, 2603, 9, 1003, rt::make_date(2026, 3, 16), "-121.00", "-100.00", "Creditnota retour", "Retour zakgoed", "NO"},
        {7, 2604, 9, 1004, rt::make_date(2026, 3, 30), "2399.95", "1983.43", "Onderhoud tuin", "", "ZU"},
        {8, 0, 5, 1004, 0, "0", "0", "Onderhoudscontract", "Maandelijks", "ZU"},
        {9, 0, 4, 1001, 0, "0", "0", "Huur silo", "", "NO"},
    };
    for (const Invoice& i : invoices)
      put(Access::VERKOOPFACTUUR, [&] {
        VKF.ID = i.id;
        VKF.NUMMER = i.number;
        VKF.STATUS = i.status;
        VKF.RELATIE = i.customer;
        VKF.DATUM = i.date;
        VKF.VALUTA = "EUR";
        VKF.MUNT = "€";
        VKF.KOERS = dec("1");
        VKF.TOTAALINCLUSIEF = dec(i.total);
        VKF.TOTAALEXCLUSIEF = dec(i.exclusive);
        VKF.REFERENTIE = i.reference;
        VKF.OPMERKING = i.remark;
        VKF.RAYON = i.region;
        VKF.MARKER = static_cast<std::uint8_t>(i.marker);
        VKF.BLOKKADE = static_cast<std::uint8_t>(i.blocked);
      });
    for (const Invoice& i : invoices) {
      // Only numbered invoices have totals to split, so the others get no VAT row.
      if (i.number == 0) continue;
      put(Access::VERKOOPFACTUURBTW, [&] {
        VKB.FACTUUR = i.id;
        VKB.BTWCODE = 2;
        VKB.PERCENTAGE = dec("21");
        VKB.BEDRAG = dec(i.exclusive);
        // Taken as the difference of the totals rather than as 21 % of the base, so that base and
        // VAT add up to the cent: 1452.00 - 1200.00 = 252.00, and for the credit note -121.00 +
        // 100.00 = -21.00.
        VKB.BEDRAGBTW = dec(i.total) - dec(i.exclusive);
      });
    }
    put(Access::BTWCODE, [] {
      BTW.CODE = 2;
      BTW.OMSCHRIJVING = "BTW hoog";
    });
  }
  // The procedure finder and the globals are shared by the whole test program, so they are put
  // back before the base class takes down the rest.
  void TearDown() override {
    ovbase::set_procedure_finder(nullptr);
    GLO::ADMINVALUTA = "";
    GLO::ADMINMUNT = "";
    GLO::BOEKINGSDATUM = 0;
    GLO::LEGENDA[2][6] = "";
    ScreensOn::TearDown();
  }
  // Settles the window before the picture is taken. The name becomes part of the file name, as in
  // ovtrade_facturen_klant.png, and is shown when saving fails, so it has to be unique or a later
  // picture takes the place of an earlier one.
  void save(const Screen& s, const std::string& name) {
    settle();
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), "ovtrade_" + name + ".png")) << name;
  }
};

// One test for all windows, in sequence: each is closed and its result awaited before run is used
// for the next, so no earlier window is still open under a later picture.
TEST_F(InvoicingShots, TheInvoiceListsTabsThePeriodicAndCopyWindowsAndTheBooksPreview) {
  auto run = driver_->start("BrowseVerkoopFactuur", [] {
    BrowseVerkoopFactuur("0", "");
    return 0;
  });
  Screen s = run.screen();
  // Selects the first row, so that the picture shows the list with a current invoice.
  s.select_row("?Browse", 0);
  save(s, "facturen_proforma");
  s.choose_tab("?CurrentTab", "Historie");
  save(s, "facturen_historie");
  s.choose_tab("?CurrentTab", "Klant");
  save(s, "facturen_klant");
  s.choose_tab("?CurrentTab", "Rayon/verkoper");
  save(s, "facturen_rayon");
  s.close();
  run.result();

  // The same procedure again, now with "4" as its first argument, which opens the list in its
  // periodic mode.
  run = driver_->start("BrowseVerkoopFactuur", [] {
    BrowseVerkoopFactuur("4", "");
    return 0;
  });
  s = run.screen();
  save(s, "facturen_periodiek");
  s.close();
  run.result();

  run = driver_->start("PresetPeriodiekeFactuur", [] {
    PresetPeriodiekeFactuur();
    return 0;
  });
  s = run.screen();
  save(s, "periodieke_facturen");
  // The window is taken twice, with the pro forma check on and off, because the second picture
  // shows it set for processing. It is then left by its cancel button.
  s.check("?LOC:Proforma", false);
  save(s, "periodieke_facturen_verwerken");
  s.press("?Annuleren");
  run.result();

  // The tables are opened and the invoice and its customer read first, so that both records are
  // current when the window starts. Invoice 5 belongs to customer 1002, who has a mail address and
  // the flag for invoices by mail.
  run = driver_->start("PresetKopieFactuur", [] {
    Relate::VERKOOPFACTUUR->open();
    Relate::RELATIE->open();
    VKF.clear();
    VKF.ID = 5;
    Access::VERKOOPFACTUUR->fetch(VKF.IDkey);
    // The customer is looked up by the number in the invoice just read, so this has to follow the
    // fetch of the invoice.
    REL.clear();
    REL.NUMMER = VKF.RELATIE.value();
    Access::RELATIE->fetch(REL.NummerKey);
    PresetKopieFactuur(5);
    Relate::RELATIE->close();
    Relate::VERKOOPFACTUUR->close();
    return 0;
  });
  s = run.screen();
  save(s, "kopie_factuur");
  s.press("?Annuleren");
  run.result();

  run = driver_->start("ReportVerkoopFacturen", [] {
    // All four numbered invoices are dated in March 2026, so the book on this preview holds each
    // of them, the credit note included.
    ReportVerkoopFacturen(rt::make_date(2026, 3, 1), rt::make_date(2026, 3, 31), 0, "P");
    return 0;
  });
  // The preview is found by its title. It has to be closed before result() is called, since the
  // report ends only after that.
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Facturenboek");
  save(preview, "facturenboek_voorbeeld");
  preview.press("?Sluiten");
  run.result();
}

}  // namespace shots_tests
}  // namespace ovtrade::invoicing::testing
