/*
 * Checks two texts printed on reports, the identification line and the footer, which are built
 * from the session's globals: each test sets those and compares the whole text.
 */
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/globals_session.h"
#include "ovlogic/report_texts.h"
#include "ovlogic/tests/ovlogic_fixture.h"

namespace ovlogic::testing {
namespace {

using namespace Ovlogic;

class ReportTexts : public OvlogicTest {
protected:
  // The globals outlive a test, so the names are emptied here before the base fixture cleans up.
  void TearDown() override {
    GLO::ADMINNAME = "";
    GLO::USERNAME = "";
    OvlogicTest::TearDown();
  }
};

TEST_F(ReportTexts, TheIdentificationLineNamesTheAdministrationAndTheYearWhenGiven) {
  // The number is padded to three digits, and an empty name or a year of 0 drops out together with
  // its dash: 7 without a name gives "007 - boekjaar 2025". Administration 0 gives an empty line,
  // whatever else is set.
  struct Case {
    std::int16_t admin;
    const char* name;
    std::int16_t year;
    const char* line;
  };
  for (Case c : {Case{1, "Handelmaatschappij Jansen", 0, "001 - Handelmaatschappij Jansen"},
                 Case{1, "Handelmaatschappij Jansen", 2026, "001 - Handelmaatschappij Jansen - boekjaar 2026"},
                 Case{123, "Agro", 0, "123 - Agro"},
                 Case{7, "", 2025, "007 - boekjaar 2025"},
                 Case{0, "Niets open", 2026, ""}}) {
    GLO::ADMIN = c.admin;
    GLO::ADMINNAME = c.name;
    EXPECT_EQ(GETBASISID(c.year), c.line) << c.admin << " " << c.year;
  }
}

// The user's name comes first, then the user code, and with neither the words about the user
// disappear.
TEST_F(ReportTexts, TheFooterNamesTheUserAndTheProgramWithItsVersion) {
  GLO::USERNAME = "Jan Jansen";
  EXPECT_EQ(GETPRINTSTRINGREPORTFOOTER(), "Afgedrukt door Jan Jansen met Ovrim 2.73c");
  GLO::USERNAME = "";
  EXPECT_EQ(GETPRINTSTRINGREPORTFOOTER(), "Afgedrukt door JAN met Ovrim 2.73c");  // the code then
  GLO::USER = "";
  EXPECT_EQ(GETPRINTSTRINGREPORTFOOTER(), "Afgedrukt met Ovrim 2.73c");
}

}  // namespace
}  // namespace ovlogic::testing
