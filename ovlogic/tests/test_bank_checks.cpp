// The IBAN check and the eleven test of bank account numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovlogic/bank_checks.h"
#include "runtime/data/file_manager.h"
#include "ovlogic/tests/ovlogic_fixture.h"

namespace ovlogic::testing {
namespace {

using namespace Ovlogic;

using BankChecks = OvlogicTest;

// Checks the validation of IBANs, BICs and older bank account numbers. The fault functions return
// a text that is empty for a valid value, and CHECKIBAN turns that verdict into 0 or 1, with a
// message unless it is told to be quiet. The eleven test gives only 0 or 1, and check_iban wraps
// the IBAN verdict for a form field. Tables of cases drive most tests; the BIC test against the
// country table first stores a country through a file manager.
TEST_F(BankChecks, IbansOfSeveralCountriesPassAndEachKindOfFaultIsNamed) {
  struct Case {
    const char* iban;
    const char* fault;  // empty: valid
  };
  // Each faulty case pins the text of one rule, so the order of the checks matters: the Dutch IBAN
  // of 17 characters must be reported for its length, not for its missing tenth digit. The check
  // digits use the remainder by 97, which also catches swapped neighbours, as in 91 typed as 19 or
  // a final 34 typed as 43.
  for (const Case& c : {
           Case{"NL91ABNA0417164300", ""},
           Case{"nl91 abna 0417 1643 00", ""},
           Case{"DE89370400440532013000", ""},
           Case{"BE68539007547034", ""},
           Case{"GB29NWBK60161331926819", ""},
           Case{"FR1420041010050500013M02606", ""},
           Case{"CH9300762011623852957", ""},
           Case{"NO9386011117947", ""},
           Case{"ES9121000418450200051332", ""},
           Case{"IT60X0542811101000000123456", ""},
           Case{"MT84MALT011000012345MTLCAST001S", ""},
           Case{"", "Er is geen IBAN opgegeven."},
           Case{"   ", "Er is geen IBAN opgegeven."},
           Case{"NL91-ABNA-0417164300", "Een IBAN bestaat alleen uit letters en cijfers."},
           Case{"9NL1ABNA0417164300", "Een IBAN begint met de landcode en twee controlecijfers."},
           Case{"XX91ABNA0417164300", "De landcode XX kent geen IBAN."},
           Case{"NL91ABNA041716430", "Een IBAN van NL heeft 18 tekens, dit IBAN 17."},
           Case{"DE8937040044053201300", "Een IBAN van DE heeft 22 tekens, dit IBAN 21."},
           Case{"NL91AB1A0417164300", "Een Nederlands IBAN heeft na de controlecijfers vier letters en tien cijfers."},
           Case{"NL91ABNA041716430X", "Een Nederlands IBAN heeft na de controlecijfers vier letters en tien cijfers."},
           Case{"NL91ABNA0417164301", "De controlecijfers van dit IBAN kloppen niet."},
           Case{"NL19ABNA0417164300", "De controlecijfers van dit IBAN kloppen niet."},
           Case{"BE68539007547043", "De controlecijfers van dit IBAN kloppen niet."},
       }) {
    SCOPED_TRACE(c.iban);
    EXPECT_EQ(iban_fault(c.iban), c.fault);
    EXPECT_EQ(CHECKIBAN(c.iban, 1), std::string(c.fault).empty() ? 0 : 1);
  }
  EXPECT_TRUE(shown().empty()) << "quiet 1 says nothing";
}

TEST_F(BankChecks, BicsOfEightOrElevenCharactersPassAndEachKindOfFaultIsNamed) {
  // Passing the country test as a function keeps these cases independent of a stored country
  // table.
  const auto known = [](std::string_view country) { return country == "NL" || country == "DE" || country == "BE"; };
  struct Case {
    const char* bic;
    const char* fault;  // empty: valid
  };
  // Length is counted after blanks are dropped, but other signs count: ABNANL2AX.X has eleven
  // characters and so fails on its dot, not on its length. Digits in the country's place are
  // reported as an unknown country, as with 12.
  for (const Case& c : {
           Case{"ABNANL2A", ""},
           Case{"RABONL2UXXX", ""},
           Case{"deutdeff500", ""},          // small letters count as capitals
           Case{"GEBA BE BB", ""},           // blanks are left out
           Case{"", "Er is geen BIC opgegeven."},
           Case{"ABNANL2", "Een BIC heeft 8 of 11 tekens, deze BIC 7."},
           Case{"ABNANL2AXX", "Een BIC heeft 8 of 11 tekens, deze BIC 10."},
           Case{"AB1ANL2A", "Een BIC begint met vier letters van de bank."},
           Case{"ABNAXX2A", "De landcode XX van deze BIC is onbekend."},
           Case{"ABNA122A", "De landcode 12 van deze BIC is onbekend."},
           Case{"ABNANL2-", "Na de landcode heeft een BIC alleen letters en cijfers."},
           Case{"ABNANL2AX.X", "Na de landcode heeft een BIC alleen letters en cijfers."},
       }) {
    SCOPED_TRACE(c.bic);
    EXPECT_EQ(bic_fault(c.bic, known), c.fault);
  }
}

// Without a country function, bic_fault looks in the stored country table. Only NL is stored here,
// so a BIC of DE is refused although its form is right.
TEST_F(BankChecks, ABicsCountryIsOneOfTheCountryTable) {
  BST::LAND = std::string("LAND");
  ovbase::init_thread_managers(program_errors());
  rt::FileManager& land = *Access::LAND;
  ASSERT_EQ(land.open(), rt::Severity::Benign);
  LND.clear();
  LND.CODE = "NL";
  LND.NAAM = "Nederland";
  ASSERT_EQ(land.try_insert_unchecked(), rt::data::Status::Ok);
  EXPECT_EQ(bic_fault("ABNANL2A"), "");
  EXPECT_EQ(bic_fault("DEUTDEFF"), "De landcode DE van deze BIC is onbekend.");
  land.close();
}

// With quiet 0 both verdicts are shown, and an invalid IBAN adds the reason that iban_fault gives.
// The return value is the same as in the quiet call.
TEST_F(BankChecks, TheIbanCheckTellsItsVerdictWhenNotQuiet) {
  EXPECT_EQ(CHECKIBAN("NL91ABNA0417164300", 0), 0);
  EXPECT_EQ(CHECKIBAN("NL91ABNA0417164301", 0), 1);
  EXPECT_EQ(shown(), (std::vector<std::string>{
                         "IBAN controle: IBAN is geldig.",
                         "IBAN controle: IBAN is ongeldig.|De controlecijfers van dit IBAN kloppen niet.",
                     }));
}

TEST_F(BankChecks, TheElevenTestWeighsNineOrTenDigits) {
  struct Case {
    const char* account;
    std::uint8_t fails;
  };
  // The weighted sum must divide by 11: 417164300 gives 154, which is 14 times 11, while a last
  // digit of 1 makes it 155. With ten digits the weights start at 10, so 1234567890 gives 210 and
  // fails with remainder 1. Seven digits and an empty number pass without weighing; a letter
  // fails, a leading P included.
  for (const Case& c : {
           Case{"417164300", 0},     // 4*9 + 1*8 + ... = 154
           Case{"417164301", 1},
           Case{"123456789", 0},
           Case{"123456780", 1},
           Case{"0123456789", 0},    // ten digits, weights 10 down to 1
           Case{"1234567890", 1},
           Case{"12.34.56.789", 0},  // dots between the groups
           Case{"41 71 64 300", 0},
           Case{"1234567", 0},       // a giro number without its P
           Case{"", 0},
           Case{"12345678A", 1},
           Case{"P1234567", 1},      // callers leave giro numbers out
       }) {
    SCOPED_TRACE(c.account);
    EXPECT_EQ(CHECK11PROEF(c.account), c.fails);
  }
  EXPECT_TRUE(shown().empty());
}

}  // namespace
}  // namespace ovlogic::testing

namespace ovlogic::testing {
namespace {

// An empty IBAN is a fault to iban_fault but not to a form, where the field may stay blank. The
// refusal quotes the IBAN without its trailing blank, followed by the reason.
TEST(BankChecksOfForms, AFormRefusesAWrongIbanNamingItAndLetsABlankOnePass) {
  EXPECT_FALSE(check_iban("").refused());
  EXPECT_FALSE(check_iban(" NL91 ABNA 0417 1643 00 ").refused());
  const ValueCheck wrong = check_iban("NL00RABO0123456789 ");
  EXPECT_TRUE(wrong.refused());
  EXPECT_EQ(wrong.text, "Het IBAN NL00RABO0123456789 is ongeldig. De controlecijfers van dit IBAN kloppen niet.");
}

}  // namespace
}  // namespace ovlogic::testing
