// Address lines, place names by postcode and the names of contact persons.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/relation_marks.h"
#include "ovlogic/addresses.h"
#include "ovlogic/tests/ovlogic_fixture.h"
#include "ovlogic/windows.h"
#include "runtime/ui/kit/form.h"

namespace ovlogic::testing {
namespace {

using namespace Ovlogic;

using Addresses = OvlogicTest;

TEST_F(Addresses, TheAddressLineJoinsWhatIsFilledWithSingleBlanks) {
  struct Case {
    const char* street;
    std::int32_t number;
    const char* addition;
    const char* line;
  };
  for (const Case& c : {
           Case{"Dorpsstraat", 12, "A", "Dorpsstraat 12 A"},
           Case{"Dorpsstraat", 12, "", "Dorpsstraat 12"},
           Case{"Dorpsstraat", 0, "", "Dorpsstraat"},
           Case{"Dorpsstraat", 0, "bis", "Dorpsstraat bis"},  // no number, the addition still shows
           Case{"  Dorpsstraat  ", 7, " hs ", "Dorpsstraat 7 hs"},
           Case{"", 12, "A", "12 A"},
           Case{"", 0, "", ""},
           Case{"   ", 0, "  ", ""},
           Case{"Kerkweg", -3, "", "Kerkweg -3"},
           Case{"Ä-straße", 1, "", "Ä-straße 1"},
           // 40 + number + addition: cut to 50 characters, never inside a character
           Case{"Éénenveertigste Verlengde Kanaalweg Oostzij", 123456, "bovenhuis", "Éénenveertigste Verlengde Kanaalweg Oostzij 123456"},
       }) {
    SCOPED_TRACE(c.street);
    EXPECT_EQ(FORMATADRESREGEL(c.street, c.number, c.addition), c.line);
  }
}

TEST_F(Addresses, ThePlaceIsTheOneOfTheRangeThatHoldsThePostcode) {
  PST.clear();
  PST.LAND = "ZZ";  // the caller's buffer, which the lookup leaves alone
  {
    // This program's threads have no managers of the root library: one of the test's own.
    rt::FileManager file(PST);
    file.set_errors(program_errors());
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    struct Range {
      const char* land;
      std::int32_t from, to;
      const char* place;
    };
    for (const Range& r : {Range{"NL", 1000, 1099, "Amsterdam"}, Range{"NL", 3500, 3585, "Utrecht"},
                           Range{"NL", 3600, 3619, "Maarssen"}, Range{"BE", 1000, 1299, "Brussel"}}) {
      auto keep = PST.clone();
      PST.clear();
      PST.LAND = r.land;
      PST.CODEVAN = r.from;
      PST.CODETOT = r.to;
      PST.PLAATS = r.place;
      ASSERT_EQ(file.insert(), rt::Severity::Benign);
      PST.copy_from(*keep);
    }
    file.close();
  }
  struct Case {
    const char* land;
    std::int32_t digits;
    const char* place;
  };
  for (const Case& c : {
           Case{"NL", 1012, "Amsterdam"},
           Case{"", 1012, "Amsterdam"},  // no country: the Netherlands
           Case{"nl", 1000, "Amsterdam"},
           Case{"NL", 1099, "Amsterdam"},
           Case{"NL", 1100, ""},  // between two ranges
           Case{"NL", 3586, ""},
           Case{"NL", 3600, "Maarssen"},
           Case{"NL", 999, ""},  // below the first
           Case{"NL", 9999, ""},  // past the last
           Case{"BE", 1050, "Brussel"},
           Case{"DE", 1012, ""},
           Case{"NL", 0, ""},
       }) {
    SCOPED_TRACE(std::string(c.land) + " " + std::to_string(c.digits));
    EXPECT_EQ(GETPLAATSNAAM(c.land, c.digits), c.place);
  }
  EXPECT_EQ(PST.LAND.str(), "ZZ");
  EXPECT_TRUE(shown().empty());
}

// The address block of every form with an address: the place follows a postcode of a range of
// its country, trimmed; a postcode of no range, or the same one again, keeps the place typed.
TEST_F(Addresses, TheAddressBlocksPlaceFollowsThePostcodeOfItsCountry) {
  {
    rt::FileManager file(PST);
    file.set_errors(program_errors());
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    for (auto [land, place] : {std::pair{"NL", "Amsterdam"}, std::pair{"BE", "Brussel"}}) {
      PST.clear();
      PST.LAND = land;
      PST.CODEVAN = 1000;
      PST.CODETOT = 1099;
      PST.PLAATS = place;
      ASSERT_EQ(file.insert(), rt::Severity::Benign);
    }
    file.close();
  }
  rt::ui::FormDecl form;
  rt::ui::add_address_block(form, ovlogic::address_block(REL.LAND, REL.POSTCODE, REL.PLAATS));
  struct Case {
    const char* land;
    const char* postcode;
    const char* place;  // after the postcode is accepted over "Getypt"
  };
  for (const Case& c : {
           Case{"NL", "1012 AB", "Amsterdam"},
           Case{"", "1012 AB", "Amsterdam"},  // no country: the Netherlands
           Case{"BE", "1050", "Brussel"},
           Case{"DE", "1050", "Getypt"},      // no range of the country
           Case{"NL", "9999 ZZ", "Getypt"},   // no range holds it
           Case{"NL", "", "Getypt"},
       }) {
    SCOPED_TRACE(std::string(c.land) + " " + c.postcode);
    REL.clear();
    REL.LAND = c.land;
    form.on_open();
    REL.PLAATS = "Getypt";
    REL.POSTCODE = c.postcode;
    form.on_accepted(REL.POSTCODE);
    EXPECT_EQ(REL.PLAATS.str(), c.place);
    // The same postcode accepted again keeps a place corrected by hand.
    REL.PLAATS = "Hand";
    form.on_accepted(REL.POSTCODE);
    EXPECT_EQ(REL.PLAATS.str(), "Hand");
  }
  // The postcode stored when the form opens is not looked up again.
  REL.clear();
  REL.LAND = "NL";
  REL.POSTCODE = "1012 AB";
  REL.PLAATS = "Amsterdam-Noord";
  form.on_open();
  form.on_accepted(REL.POSTCODE);
  EXPECT_EQ(REL.PLAATS.str(), "Amsterdam-Noord");
  // Only a Dutch postcode has a picture of its own.
  const rt::ui::AddressBlock block = ovlogic::address_block(REL.LAND, REL.POSTCODE, REL.PLAATS);
  EXPECT_NE(block.picture("NL"), block.picture("BE"));
  EXPECT_EQ(block.picture("BE"), block.picture("DE"));
  EXPECT_TRUE(shown().empty());
}

TEST_F(Addresses, TheContactPersonsNameTakesTheFirstNameElseTheInitials) {
  struct Case {
    const char* gender;
    const char* first;
    const char* initials;
    const char* infix;
    const char* surname;
    const char* name;
  };
  for (const Case& c : {
           Case{"M", "Jan", "J.P.", "van der", "Berg", "Jan van der Berg"},
           Case{"V", "", "A.M.", "de", "Vries", "A.M. de Vries"},
           Case{"V", "Anna", "", "", "Jansen", "Anna Jansen"},
           Case{"M", "", "", "", "Bakker", "Bakker"},
           Case{"M", "Piet", "", "", "", "Piet"},
           Case{"A", "Piet", "P.", "de", "Inkoop", "Inkoop"},  // a department: its name only
           Case{"", "", "", "", "", ""},
       }) {
    SCOPED_TRACE(c.name);
    PER.clear();
    PER.GESLACHT = c.gender;
    PER.VOORNAAM = c.first;
    PER.VOORLETTERS = c.initials;
    PER.TUSSENVOEGSEL = c.infix;
    PER.NAAM = c.surname;
    EXPECT_EQ(GETCONTACTPERSOON(), c.name);
    EXPECT_EQ(contact_name(PER), c.name);
  }
}

TEST(ContactListName, SurnameFirstWithACommaOnlyBeforeWhatFollows) {
  const struct {
    const char* surname;
    const char* initials;
    const char* infix;
    const char* shown;
  } cases[] = {
      {"Berg", "J.A.", "van den", "Berg, J.A. van den"},
      {"Jansen", "", "", "Jansen"},
      {"Berg", "", "van den", "Berg, van den"},
      {"Jansen", "P.", "", "Jansen, P."},
      {"", "P.", "", "P."},
      {"Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "A.B.C.D.E.", "van der ten", "Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa, A.B.C.D.E. van der"},
  };
  for (const auto& c : cases) EXPECT_EQ(contact_list_name(c.surname, c.initials, c.infix), c.shown) << c.surname;
}

TEST(PostcodeDigits, APostcodeGivesItsLeadingDigits) {
  struct Case {
    const char* postcode;
    std::int32_t digits;
  } cases[] = {{"1234 AB", 1234}, {"  9712", 9712}, {"B-2000", 0}, {"", 0}, {"3000", 3000}};
  for (const Case& c : cases) EXPECT_EQ(postcode_digits(c.postcode), c.digits) << c.postcode;
}

// A salesman's workstation starts his documents in his own region; any other takes the
// customer's.
TEST_F(Addresses, TheSalesRegionIsTheUsersWhereTheWorkstationSaysSoElseTheCustomers) {
  const std::filesystem::path ini = folder_ / "appset.ini";
  GLO::USER = "NOJANSEN";
  REL.clear();
  REL.RAYON = "ZW";
  struct Case {
    const char* settings;  // the workstation's settings file, null: none
    const char* region;
  };
  for (const Case& c : {Case{nullptr, "ZW"}, Case{"[AppSet]\nPresetUser=1\n", "NO"},
                        Case{"[AppSet]\nPresetUser=0\n", "ZW"}, Case{"[AppSet]\n", "ZW"}}) {
    SCOPED_TRACE(c.settings ? c.settings : "none");
    CON::VOORKEUREN = c.settings ? ini.string() : std::string();
    if (c.settings) std::ofstream(ini) << c.settings;
    EXPECT_EQ(GETRAYONVERKOPER(), c.region);
  }
  REL.clear();
  EXPECT_EQ(GETRAYONVERKOPER(), "");
  CON::VOORKEUREN = "";
}

}  // namespace
}  // namespace ovlogic::testing
