/*
 * Checks the payment-condition, shipping-method and currency tables in two ways: their
 * declarations against literal figures, and the values that priming gives a new record.
 */
#include "ovbase/dictionary/terms_tables.h"

#include <gtest/gtest.h>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/tests/table_checks.h"

namespace {

using table_checks::Figures;

TEST(TermsTables, DeclarationsMatchTheCatalogue) {
  register_terms_tables();
  const Figures cases[] = {
      {BETALINGSCONDITIE::definition(), "BETALINGSCONDITIE", "BTC", "Betalingsconditie", &BST::BETALINGSCONDITIE,
       9, 1, 49, "CodeKey:PNOA"},
      {VERZENDWIJZE::definition(), "VERZENDWIJZE", "VZW", "Verzendwijze", &BST::VERZENDWIJZE, 10, 0, 59,
       "NummerKey:PNOA BtwCodeKey:DNO RekeningKey:DNO"},
      {VALUTA::definition(), "VALUTA", "VAL", "Valuta", &BST::VALUTA, 5, 0, 43, "CodeKey:PNO"},
  };
  for (const auto& c : cases) table_checks::expect_declared(c);
}

// Priming works on a plain record in memory; no store or open table is needed.
TEST(TermsTables, NewRecordsStartWithTheirDefaults) {
  BETALINGSCONDITIE condition;
  BETALINGSCONDITIE::definition().info.prime(condition);
  EXPECT_EQ(condition.INKOOP, 1);
  EXPECT_EQ(condition.VERKOOP, 1);
  EXPECT_EQ(condition.CODE, 0);  // numbered afterwards, through its key

  VALUTA currency;
  VALUTA::definition().info.prime(currency);
  // Compared as text, so the number of decimals counts too.
  EXPECT_EQ(currency.AFRONDING.value().to_string(), "0.01");

  // This table has no prime function at all, so there is no default to compare.
  EXPECT_FALSE(VERZENDWIJZE::definition().info.prime);
}

}  // namespace
