#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/ledger.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/data/file_manager.h"

namespace ovlogic::testing {
namespace {

using namespace Ovlogic;

using Ledger = OvlogicTest;

TEST_F(Ledger, TheBalanceSumsTheAccountsLinesOfThePeriodsExactlyAndLeavesTheBufferAlone) {
  // An administration's chart of accounts and journal, through the thread's managers.
  BST::SCHEMA = std::string("SCH001");
  BST::GROOTBOEKJOURNAAL = std::string("GBJ001");
  ovbase::init_thread_managers(program_errors());
  rt::FileManager& accounts = *Access::SCHEMA;
  ASSERT_EQ(accounts.open(), rt::Severity::Benign);
  for (std::int32_t number : {1000, 1100}) {
    SCH.clear();
    SCH.NUMMER = number;
    SCH.NAAM = "Rekening " + std::to_string(number);
    SCH.SOORT = "B";
    ASSERT_EQ(accounts.insert(), rt::Severity::Benign);
  }
  rt::FileManager& journal = *Access::GROOTBOEKJOURNAAL;
  ASSERT_EQ(journal.open(), rt::Severity::Benign);
  struct Line {
    std::int32_t id;
    std::int16_t year;
    std::int32_t account;
    std::uint8_t period;
    long long cents, foreign_cents;
  };
  for (const Line& l : {Line{1, 2026, 1000, 0, 10, 20}, Line{2, 2026, 1000, 3, -3, -6}, Line{3, 2026, 1000, 12, 1, 2},
                        Line{4, 2026, 1100, 3, 500, 0}, Line{5, 2025, 1000, 3, 700, 0}}) {
    GBJ.clear();
    GBJ.ID = l.id;
    GBJ.REGEL = 1;
    GBJ.BOEKJAAR = l.year;
    GBJ.REKENING = l.account;
    GBJ.PERIODE = l.period;
    GBJ.BEDRAG.set_int(l.cents);
    GBJ.BEDRAGVV.set_int(l.foreign_cents);
    ASSERT_EQ(journal.insert(), rt::Severity::Benign);
  }
  journal.close();
  GBJ.clear();
  GBJ.OMSCHRIJVING = "in bewerking";

  EXPECT_EQ(ledger_balance(2026, 1000, 0, 12)->to_string(), "0.08");
  struct Case {
    std::uint8_t from, to, currency;
    const char* expected;
  };
  for (const Case& c : {Case{0, 12, 0, "0.08"}, Case{0, 12, 1, "0.08"}, Case{1, 11, 0, "-0.03"}, Case{0, 12, 2, "0.16"},
                        Case{4, 11, 0, "0.00"}})
    EXPECT_EQ(GETGROOTBOEKSALDO(2026, 1000, c.from, c.to, c.currency).to_string(), c.expected)
        << int(c.from) << "-" << int(c.to) << " " << int(c.currency);
  EXPECT_TRUE(GETGROOTBOEKSALDO(2026, 4711, 0, 12).is_zero());
  EXPECT_EQ(GBJ.OMSCHRIJVING.str(), "in bewerking");
  accounts.close();
  ovbase::kill_thread_managers();
}

}  // namespace
}  // namespace ovlogic::testing
