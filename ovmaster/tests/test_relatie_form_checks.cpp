// The values a Dutch office checks on the relation form: refused on the form, with the reason
// under the fields, until they are right; nothing stored meanwhile; a doubtful VAT number told
// and kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovmaster/tests/relatie_form_fixture.h"

namespace ovmaster::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::Request;
using rt::ui::testing::Screen;

TEST_F(RelatieFormTest, ValuesThatCannotBeRightAreRefusedUntilMendedAndADoubtfulOneIsTold) {
  seed_codes();
  auto run = form(Request::Insert, "C");
  Screen s = run.screen();
  s.type("?REL:NAAM", "Zaadhandel Jansen");
  struct Case {
    const char* control;
    const char* wrong;
    const char* refusal;
    const char* right;
  };
  for (const Case& c : {
           Case{"?REL:GROEP", "1", "Groep 1 is een debiteurengroep; kies een crediteurengroep.", "2"},
           // The entry's picture takes only digits and letters in their places: a number below 1000
           // fits it and is still no postcode.
           Case{"?REL:POSTCODE", "0123 AB",
                "De postcode 0123 AB is geen Nederlandse postcode: vier cijfers en twee letters, zoals 1234 AB.",
                "9712 AB"},
           Case{"?REL:EMAIL", "jansen@", "Het e-mailadres jansen@ heeft na de @ geen volledig domein (zoals domein.nl).",
                "info@jansen.nl"},
           Case{"?REL:KVK", "123", "Het KvK-nummer 123 heeft geen acht cijfers.", "12345678"},
           Case{"?REL:BTWREGNR", "NL123",
                "Het btw-nummer NL123 heeft niet de vorm van een btw-nummer van NL, zoals NL123456789B01.",
                "NL123456782B01"},
           Case{"?REL:IBAN", "NL00RABO0123456789",
                "Het IBAN NL00RABO0123456789 is ongeldig. De controlecijfers van dit IBAN kloppen niet.",
                "NL91ABNA0417164300"},
       }) {
    SCOPED_TRACE(c.control);
    s.type(c.control, c.wrong);
    EXPECT_EQ(s.text("?Melding"), c.refusal);
    EXPECT_EQ(s.focus(), c.control);
    // "OK" checks every field again: the form stays and stores nothing.
    s.press("?OK");
    EXPECT_FALSE(run.ended());
    EXPECT_EQ(s.focus(), c.control);
    EXPECT_EQ(s.text("?Melding"), c.refusal);
    EXPECT_EQ(relations(), std::vector<std::string>{});
    s.type(c.control, c.right);
    EXPECT_EQ(strip(s.text("?Melding")), "");
  }
  // A Dutch VAT number of the right form whose checksum fails may still be one: told, kept.
  s.type("?REL:BTWREGNR", "NL123456789B01");
  Screen doubt = run.screen();
  EXPECT_EQ(doubt.message().title, "Let op");
  EXPECT_EQ(doubt.message().text,
            "Het btw-nummer NL123456789B01 lijkt niet te kloppen: de controle van de cijfers faalt. Controleer het "
            "nummer (VIES).");
  doubt.answer(MessageAnswer::Ok);
  // A Belgian relation's postcode is its own affair.
  s.type("?REL:LAND", "BE");
  s.type("?REL:POSTCODE", "1000");
  s.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  EXPECT_EQ(rows(Access::RELATIE, REL.NummerKey,
                 [] {
                   return REL.NAAM.str() + "|" + std::to_string(REL.GROEP.value()) + "|" + REL.POSTCODE.str() + "|" +
                          REL.EMAIL.str() + "|" + std::to_string(REL.KVK.value()) + "|" + REL.BTWREGNR.str() + "|" +
                          REL.IBAN.str();
                 }),
            std::vector<std::string>{
                "Zaadhandel Jansen|2|1000|info@jansen.nl|12345678|NL123456789B01|NL91ABNA0417164300"});
}

TEST_F(RelatieFormTest, ARelationWithoutANameIsNotStored) {
  seed_codes();
  auto run = form(Request::Insert, "D");
  Screen s = run.screen();
  s.type("?REL:GROEP", "1");
  s.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.message().text, "De waarde voor Naam moet worden ingevuld.");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(s.focus(), "?REL:NAAM");
  s.type("?REL:NAAM", "Jansen");
  s.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  EXPECT_EQ(relations().size(), 1u);
}

}  // namespace
}  // namespace ovmaster::testing
