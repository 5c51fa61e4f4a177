/*
 * Exercises the checks made on what a user enters and the list of reminders kept for the user. The
 * first tests run on the OvlogicTest fixture, which supplies a scratch folder and the messages
 * shown. The reminder test works through shared state: it fills the ACT record, calls
 * UPDATECRMQUEUE with an action code, and then reads the global list, so the record must be filled
 * before each call. The value checks need no fixture: they take the entered value, most with a
 * country, and return a level with a message.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ovbase/dictionary/crm_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovlogic/checks.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "runtime/core/date.h"

namespace ovlogic::testing {
namespace {

using namespace Ovlogic;

using Checks = OvlogicTest;

// CHECKDIR answers 0 for a usable folder and 1 for one that is not. The cases depend on their
// order: the deep folder is first refused because it is absent and may not be made, then made, and
// then accepted without the create flag because it now exists. A blank name and the name of a
// plain file are refused even with the flag.
TEST_F(Checks, AFolderIsUsableWhenItExistsOrIsMadeAndTakesAFile) {
  const std::filesystem::path deep = folder_ / "a" / "b";
  { std::ofstream(folder_ / "bestand") << "x"; }
  struct Case {
    std::string folder;
    std::uint8_t create;
    std::uint8_t expected;
  };
  for (const Case& c : {Case{"", 1, 1}, Case{"   ", 1, 1}, Case{deep.string(), 0, 1},
                        Case{deep.string() + "  ", 1, 0}, Case{deep.string(), 0, 0},
                        Case{(folder_ / "bestand").string(), 1, 1}})
    EXPECT_EQ(CHECKDIR(c.folder, c.create), c.expected) << "'" << c.folder << "' " << int(c.create);
  // The check leaves nothing behind.
  EXPECT_TRUE(std::filesystem::is_empty(deep));
}

TEST_F(Checks, AWrongEntryIsToldOnce) {
  FOUTIEVEINVOER("Het bedrag moet groter zijn dan 0");
  // Comparing the whole list of messages catches a second one as well as a wrong text; the prefix
  // is added by FOUTIEVEINVOER.
  EXPECT_EQ(shown(), std::vector<std::string>{"Foutieve invoer: Het bedrag moet groter zijn dan 0"});
}

// Only fills the shared ACT record and stores nothing; the UPDATECRMQUEUE call that follows reads
// it from there. The subject contains the number, so a row can be traced back to its activity.
void activity(std::int32_t number, const char* user, rt::DateNum date, rt::TimeNum time,
              std::int16_t minutes, bool reminder = true, bool done = false) {
  ACT.clear();
  ACT.NUMMER = number;
  ACT.GEBRUIKER = user;
  ACT.ONDERWERP = "Bellen " + std::to_string(number);
  ACT.DATUMSTART = date;
  ACT.TIJDSTART = time;
  ACT.MINUTEN = minutes;
  ACT.HERINNERING = reminder ? 1 : 0;
  ACT.VOLTOOID = done ? 1 : 0;
}

// Six activities are offered and three remain: number 4 belongs to another user, 5 is done and 6
// asks for no reminder. A row holds the moment of the reminder, which is the start less the
// minutes: 10:00 less 15 gives 9:45 the same day, and 0:10 less 30 gives 23:40 on the day before,
// so the date has to move along with the time.
TEST_F(Checks, TheReminderListFollowsTheUsersOpenActivities) {
  // The list is global and outlives a test, so it is emptied here and again at the end.
  GLO::HERINNERING.clear();
  const rt::DateNum day = rt::make_date(2026, 3, 2);
  activity(1, "JAN", day, rt::make_time(10, 0, 0), 15);
  UPDATECRMQUEUE(1);
  activity(2, "JAN", day, rt::make_time(0, 10, 0), 30);  // the evening before
  UPDATECRMQUEUE(1);
  activity(3, "JAN", day, 0, 0);  // no start time: midnight
  UPDATECRMQUEUE(1);
  activity(4, "PIET", day, rt::make_time(9, 0, 0), 0);
  UPDATECRMQUEUE(1);
  activity(5, "JAN", day, rt::make_time(9, 0, 0), 0, true, true);
  UPDATECRMQUEUE(1);
  activity(6, "JAN", day, rt::make_time(9, 0, 0), 0, false);
  UPDATECRMQUEUE(1);

  auto rows = GLO::HERINNERING.rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].NUMMER, 1);
  EXPECT_EQ(rows[0].ONDERWERP, "Bellen 1");
  EXPECT_EQ(rows[0].DATUM, day);
  EXPECT_EQ(rows[0].TIJD, rt::make_time(9, 45, 0));
  EXPECT_EQ(rows[1].DATUM, day - 1);
  EXPECT_EQ(rows[1].TIJD, rt::make_time(23, 40, 0));
  EXPECT_EQ(rows[2].DATUM, day);
  EXPECT_EQ(rows[2].TIJD, rt::make_time(0, 0, 0));

  // Shown once, then moved: renewing keeps it shown; switching the reminder off removes it.
  GLO::HERINNERING.remove_if([](const ovbase::Reminder& r) { return r.NUMMER == 1; });
  // Activity 1 is taken out and offered again so that its row is the last one, where back() finds
  // it.
  activity(1, "JAN", day, rt::make_time(10, 0, 0), 15);
  UPDATECRMQUEUE(1);
  // This is a copy, so marking it as opened does not reach the list; the old row is removed and
  // the marked copy added in its place.
  auto first = GLO::HERINNERING.rows().back();
  first.GEOPEND = 1;
  GLO::HERINNERING.remove_if([](const ovbase::Reminder& r) { return r.NUMMER == 1; });
  GLO::HERINNERING.add(first);
  // Action 2 renews an existing row. The start moves from 10:00 to 11:00, so the reminder moves to
  // 10:45, while GEOPEND must stay 1.
  activity(1, "JAN", day, rt::make_time(11, 0, 0), 15);
  UPDATECRMQUEUE(2);
  activity(2, "JAN", day, rt::make_time(0, 10, 0), 30, false);
  UPDATECRMQUEUE(2);
  // Action 3 removes the row although this activity is still open and still asks for a reminder.
  // With activity 2 gone as well, only number 1 is left.
  activity(3, "JAN", day, 0, 0);
  UPDATECRMQUEUE(3);

  rows = GLO::HERINNERING.rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].NUMMER, 1);
  EXPECT_EQ(rows[0].TIJD, rt::make_time(10, 45, 0));
  EXPECT_EQ(rows[0].GEOPEND, 1);
  GLO::HERINNERING.clear();
}

}  // namespace
}  // namespace ovlogic::testing

namespace ovlogic::testing {
namespace {

using Level = ValueCheck::Level;

// One input with its expected outcome, for the checks that take a country and a text.
struct ValueCase {
  const char* country;
  const char* value;
  Level level;
  const char* text;  // the whole message, or empty where only the level matters
};

// Takes the check as a function pointer so that postcodes and VAT numbers share one loop. The
// e-mail and KvK checks have other parameters and therefore loops of their own.
void expect_cases(const std::vector<ValueCase>& cases, ValueCheck (*check)(std::string_view, std::string_view)) {
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(std::string(c.country) + " '" + c.value + "'");
    const ValueCheck v = check(c.country, c.value);
    EXPECT_EQ(v.level, c.level) << v.text;
    if (*c.text != '\0') {
      EXPECT_EQ(v.text, c.text);
    }
  }
}

// The country decides whether the form is tested at all, in any capitals: "nl" is judged as Dutch,
// but an empty country is not. A blank value passes, since it is no entry. The first digit may not
// be 0, and a space is accepted between the digits and the letters but not among the digits.
TEST(ValueChecks, ADutchPostcodeIsFourDigitsAndTwoLettersAndOthersAreLeftAlone) {
  expect_cases(
      {
          {"NL", "1234 AB", Level::Sound, ""},
          {"NL", "1234AB", Level::Sound, ""},
          {"NL", "9999 zz", Level::Sound, ""},
          {"NL", "  ", Level::Sound, ""},
          {"", "12345", Level::Sound, ""},
          {"nl", "12345", Level::Refusal,
           "De postcode 12345 is geen Nederlandse postcode: vier cijfers en twee letters, zoals 1234 AB."},
          {"NL", "0123 AB", Level::Refusal, ""},
          {"NL", "1234 A", Level::Refusal, ""},
          {"NL", "1234 ABC", Level::Refusal, ""},
          {"NL", "12 34AB", Level::Refusal, ""},
          {"NL", "ABCD 12", Level::Refusal, ""},
          {"BE", "12345", Level::Sound, ""},
          {"DE", "D-10115", Level::Sound, ""},
      },
      check_postcode);
}

// A wrong form is a refusal, a failed checksum only a warning. For 123456782 the eleven test gives
// 1*9 + 2*8 + 3*7 + 4*6 + 5*5 + 6*4 + 7*3 + 8*2 = 156, which leaves 2 after division by 11, equal
// to the last digit. 123456789 has the same sum but ends in 9, hence the warning. A country prefix
// in the number goes before the relation's country, so a Dutch relation may have an Austrian
// number.
TEST(ValueChecks, AVatNumberHasItsCountrysFormAndADutchOneItsChecksum) {
  expect_cases(
      {
          // The older Dutch numbers pass the eleven test, the newer the modulo-97 test.
          {"NL", "NL123456782B01", Level::Sound, ""},
          {"NL", "NL000099998B57", Level::Sound, ""},
          {"NL", "nl 1234.56782.B01", Level::Sound, ""},
          {"NL", "", Level::Sound, ""},
          {"NL", "NL123", Level::Refusal,
           "Het btw-nummer NL123 heeft niet de vorm van een btw-nummer van NL, zoals NL123456789B01."},
          {"NL", "NL123456782C01", Level::Refusal, ""},
          {"NL", "NL123456789B01", Level::Warning,
           "Het btw-nummer NL123456789B01 lijkt niet te kloppen: de controle van de cijfers faalt. Controleer het "
           "nummer (VIES)."},
          // Digits only are the relation's own country's.
          {"NL", "123456782B01", Level::Sound, ""},
          {"DE", "123456789", Level::Sound, ""},
          {"DE", "12345678", Level::Refusal, ""},
          {"BE", "BE0123456789", Level::Sound, ""},
          {"BE", "BE123456789", Level::Refusal, ""},
          {"NL", "ATU12345678", Level::Sound, ""},
          {"NL", "AT12345678", Level::Refusal, ""},
          {"NL", "EL123456789", Level::Sound, ""},
          {"NL", "GR123456789", Level::Sound, ""},
          {"NL", "FRXX123456789", Level::Sound, ""},
          {"NL", "ESX1234567X", Level::Sound, ""},
          // A country whose form is not known is not judged.
          {"CH", "CHE123456789", Level::Sound, ""},
          {"US", "12-3456789", Level::Sound, ""},
      },
      check_vat_number);
}

TEST(ValueChecks, AnEmailAddressIsLocalAtDomainWithALetteredTopLevel) {
  struct Case {
    const char* address;
    const char* refusal;  // empty: sound
  };
  for (const Case& c : {
           Case{"", ""},
           Case{"jansen@voorbeeld.nl", ""},
           Case{"  p.de-vries+order@mail.boer-jansen.co.uk ", ""},
           Case{"info@jansen.nl; verkoop@jansen.nl", ""},
           Case{"info@jansen.nl;", ""},
           Case{"jansen@", "Het e-mailadres jansen@ heeft na de @ geen volledig domein (zoals domein.nl)."},
           Case{"jansen", "Het e-mailadres jansen mist de @ (naam@domein.nl)."},
           Case{"@jansen.nl", "Het e-mailadres @jansen.nl heeft geen naam voor de @."},
           Case{"a@b@jansen.nl", "Het e-mailadres a@b@jansen.nl bevat meer dan één @."},
           Case{"piet jansen@jansen.nl", "Het e-mailadres piet jansen@jansen.nl bevat een teken dat er niet in mag: ' '."},
           Case{"jansen@localhost", "Het e-mailadres jansen@localhost heeft na de @ geen volledig domein (zoals domein.nl)."},
           Case{"jansen@jansen.n1", "Het e-mailadres jansen@jansen.n1 heeft na de @ geen volledig domein (zoals domein.nl)."},
           Case{"jansen@-jansen.nl", "Het e-mailadres jansen@-jansen.nl heeft na de @ geen volledig domein (zoals domein.nl)."},
           Case{"jansen@jansen..nl", "Het e-mailadres jansen@jansen..nl heeft na de @ geen volledig domein (zoals domein.nl)."},
           Case{"jan..sen@jansen.nl", "In het e-mailadres jan..sen@jansen.nl staat een punt aan het begin, aan het eind of dubbel."},
           Case{"info@jansen.nl, verkoop@", "Het e-mailadres verkoop@ heeft na de @ geen volledig domein (zoals domein.nl)."},
       }) {
    SCOPED_TRACE(c.address);
    const ValueCheck v = check_email(c.address);
    EXPECT_EQ(v.text, c.refusal);
    // A message and a refusal must go together: a sound address has no text.
    EXPECT_EQ(v.refused(), *c.refusal != '\0');
  }
  // A sender is one address.
  EXPECT_FALSE(check_single_email("info@jansen.nl").refused());
  // The list is refused as a list although both its addresses are sound. A single faulty address
  // gets the same message as from check_email.
  EXPECT_EQ(check_single_email("info@jansen.nl;verkoop@jansen.nl").text,
            "Vul hier één e-mailadres in, geen lijst: info@jansen.nl;verkoop@jansen.nl.");
  EXPECT_EQ(check_single_email("jansen@").text, check_email("jansen@").text);
}

// The value is a number and cannot keep a leading zero, so seven digits pass: 1234567 may be
// 01234567. Six digits or nine are refused. Zero means nothing was entered, and a relation with
// another country or none is not judged.
TEST(ValueChecks, ADutchKvkNumberHasEightDigits) {
  struct Case {
    const char* country;
    std::int64_t number;
    bool refused;
  };
  for (const Case& c : {Case{"NL", 0, false}, Case{"NL", 12345678, false}, Case{"NL", 1234567, false},
                        Case{"", 123, false},
                        Case{"NL", 123, true}, Case{"NL", 123456, true}, Case{"NL", 123456789, true},
                        Case{"BE", 123456789, false}}) {
    SCOPED_TRACE(std::string(c.country) + " " + std::to_string(c.number));
    EXPECT_EQ(check_kvk(c.country, c.number).refused(), c.refused);
  }
  EXPECT_EQ(check_kvk("NL", 123).text, "Het KvK-nummer 123 heeft geen acht cijfers.");
}

}  // namespace
}  // namespace ovlogic::testing
