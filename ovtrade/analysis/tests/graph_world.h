#pragma once
// The turnover graph's small administration: customers in two countries and a supplier,
// invoices of three years (one in another currency, a credit, one not numbered), a revenue and
// a balance-sheet account with lines of two fiscal years, closing periods among them; and the
// window opened with a caller's arguments.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/raw_rows.h"
#include "ovtrade/analysis/turnover_graph.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/core/date.h"
#include "runtime/ui/driver.h"

namespace ovtrade::analysis::testing {

using ovtrade::testing::dec;

template <class Base>
class GraphWorld : public Base {
protected:
  void SetUp() override {
    Base::SetUp();
    if (this->IsSkipped()) return;
    GLO::ADMINVALUTA = "EUR";
    GLO::ADMINMUNT = "E";
    GLO::BOEKJAAR = 2024;
    CON::VOORKEUREN = (this->folder_ / "appset.ini").string();
    world();
  }
  void TearDown() override {
    CON::VOORKEUREN = "";
    GLO::ADMINVALUTA = "";
    GLO::ADMINMUNT = "";
    Base::TearDown();
  }

  void invoice(std::int32_t id, std::int32_t number, std::int32_t relation, rt::DateNum day, const char* excluding,
               const char* shipping = "0", const char* rate = "1") {
    ovcodes::testing::raw_insert(Access::VERKOOPFACTUUR, [&] {
      VKF.ID = id;
      VKF.NUMMER = number;
      VKF.RELATIE = relation;
      VKF.DATUM = day;
      VKF.KOERS = dec(rate);
      VKF.TOTAALEXCLUSIEF = dec(excluding);
      VKF.VERZENDKOSTEN = dec(shipping);
    });
  }
  void line(std::int32_t id, std::int32_t account, std::int16_t year, int period, const char* amount) {
    ovcodes::testing::raw_insert(Access::GROOTBOEKJOURNAAL, [&] {
      GBJ.ID = id;
      GBJ.REGEL = dec("1");
      GBJ.BOEKJAAR = year;
      GBJ.PERIODE = static_cast<std::uint8_t>(period);
      GBJ.REKENING = account;
      GBJ.BEDRAG = dec(amount);
    });
  }

  // Customers 1001 in the Netherlands and 1002 in Belgium, supplier 2001; a revenue and a
  // balance-sheet account.
  void world() {
    ovcodes::testing::raw_insert(Access::VALUTA, [] {
      VAL.CODE = "EUR";
      VAL.MUNT = "€";
      VAL.KOERS = dec("1");
    });
    for (auto [code, name] : {std::pair{"NL", "Nederland"}, std::pair{"BE", "België"}})
      ovcodes::testing::raw_insert(Access::LAND, [&] {
        LND.CODE = code;
        LND.NAAM = name;
      });
    for (auto [number, kind, country] : {std::tuple{1001, "D", "NL"}, std::tuple{1002, "D", "BE"}, std::tuple{2001, "C", "NL"}})
      ovcodes::testing::raw_insert(Access::RELATIE, [&] {
        REL.NUMMER = number;
        REL.SOORT = kind;
        REL.NAAM = "Relatie " + std::to_string(number);
        REL.LAND = country;
      });
    for (auto [number, name, kind] : {std::tuple{8000, "Omzet", "W"}, std::tuple{1100, "Bank", "B"}})
      ovcodes::testing::raw_insert(Access::SCHEMA, [&] {
        SCH.NUMMER = number;
        SCH.NAAM = name;
        SCH.SOORT = kind;
      });
    invoice(1, 101, 1001, rt::make_date(2024, 3, 15), "100.00", "10.00");  // 90 in March, the first quarter
    invoice(2, 102, 1001, rt::make_date(2024, 4, 1), "200.00");            // the second quarter
    invoice(3, 103, 1002, rt::make_date(2024, 4, 20), "10.01", "0", "0.5");  // 5.01 at its rate
    invoice(4, 104, 1002, rt::make_date(2023, 4, 10), "300.00");
    invoice(5, 105, 1001, rt::make_date(2023, 12, 31), "80.00");
    invoice(6, 0, 1001, rt::make_date(2024, 5, 1), "999.00");  // not numbered: never counted
    invoice(7, 106, 1001, rt::make_date(2022, 6, 1), "1000.00");
    invoice(8, 107, 1002, rt::make_date(2024, 4, 21), "-40.00");  // a credit
    line(1, 8000, 2024, 3, "-500.00");
    line(2, 8000, 2024, 13, "-20.00");  // the closing period
    line(3, 8000, 2023, 3, "-100.00");
    line(4, 8000, 2023, 13, "-7.00");
    line(5, 8000, 2023, 0, "-3.00");  // an opening balance the revenue account has no entry for
    line(6, 1100, 2024, 0, "1000.00");
    line(7, 1100, 2024, 2, "250.00");
    line(8, 8100, 2024, 2, "999.00");  // another account
  }

  struct Open {
    rt::ui::testing::Run<void> run;
    rt::ui::testing::Screen w;
  };
  Open open(const char* relation, const char* account, const char* year) {
    std::string r = relation, a = account, y = year;
    auto run = this->driver_->start("WindowGrafiekOmzet", [r, a, y] { WindowGrafiekOmzet(r, a, y); });
    rt::ui::testing::Screen w = run.screen();
    return {std::move(run), w};
  }
};

}  // namespace ovtrade::analysis::testing
