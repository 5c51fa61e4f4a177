#pragma once
// Seeding the chart of accounts, its headings and the ledger lines of the tests of the ledger's
// code tables.

#include <cstdint>
#include <string>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/terms_tables.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovlogic/settings.h"
#include "runtime/core/decimal.h"
#include "runtime/data/relation_manager.h"

namespace ovcodes::testing {

class LedgerCodesTest : public CodeTableTest {
protected:
  struct Account {
    std::int32_t number;
    const char* name;
    const char* kind;
    std::int16_t heading = 0;
    int expired = 0;
    const char* currency = "";
  };
  void accounts(std::initializer_list<Account> rows) {
    for (const Account& a : rows)
      insert(Access::SCHEMA, [&] {
        SCH.NUMMER = a.number;
        SCH.NAAM = a.name;
        SCH.SOORT = a.kind;
        SCH.RUBRIEK = a.heading;
        SCH.VERVALLEN = a.expired;
        SCH.VALUTA = a.currency;
      });
  }
  void heading(std::int16_t number, const char* name) {
    insert(Access::RUBRIEK, [&] {
      RUB.NUMMER = number;
      RUB.NAAM = name;
    });
  }
  void currency(const char* code) {
    insert(Access::VALUTA, [&] { VAL.CODE = code; });
  }
  // A ledger line of `amount` ("-1500.00") on `account` in the working fiscal year.
  void line(std::int32_t account, const char* amount, std::uint8_t period = 1) {
    static std::int32_t id = 0;
    insert(Access::GROOTBOEKJOURNAAL, [&] {
      GBJ.ID = ++id;
      GBJ.REGEL = rt::Decimal(1);
      GBJ.BOEKJAAR = GLO::BOEKJAAR.load();
      GBJ.PERIODE = period;
      GBJ.REKENING = account;
      GBJ.BEDRAG = *rt::Decimal::parse(amount);
    });
  }
};

// Working in fiscal year 2026 in euros, account numbers in four digits with leading zeros.
class LedgerYearTest : public LedgerCodesTest {
protected:
  void SetUp() override {
    LedgerCodesTest::SetUp();
    GLO::BOEKJAAR = 2026;
    GLO::ADMINVALUTA = "EUR";
    Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "PositiesSchema", "4");
  }
  void TearDown() override {
    GLO::ADMINVALUTA = "";
    GLO::BOEKJAAR = 0;
    LedgerCodesTest::TearDown();
  }
};

}  // namespace ovcodes::testing
