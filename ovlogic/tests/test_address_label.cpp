// The finished address block of a relation: which address, which contact, the country line
// against the workstation's own country, and the caller's buffers left as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/globals_settings.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovlogic/address_label.h"
#include "ovlogic/settings.h"
#include "ovlogic/tests/ovlogic_fixture.h"

namespace ovlogic::testing {
namespace {

using Ovlogic::GETADRESLABEL;

class AddressLabel : public OvlogicTest {
protected:
  // Relation 10 with a postal address, a default contact, a second person and two delivery
  // addresses; relation 11 with a visit address only; a person of relation 11.
  void SetUp() override {
    OvlogicTest::SetUp();
    // The administration's tables, as opening one names them.
    BST::RELATIE = "REL001";
    BST::PERSOON = "PER001";
    BST::AFLEVERADRES = "AFL001";
    BST::LAND = "LAND";
    store([] {
      REL.NUMMER = 10;
      REL.SOORT = "D";
      REL.NAAM = "Zuivelhandel Brood";
      REL.NAAMEXTRA = "Afdeling inkoop";
      REL.ADRES = "Dorpsstraat";
      REL.HUISNUMMER = 12;
      REL.TOEVOEGING = "A";
      REL.POSTCODE = "1234 AB";
      REL.PLAATS = "Utrecht";
      REL.ADRES2 = "Postbus";
      REL.HUISNUMMER2 = 55;
      REL.POSTCODE2 = "3500 AA";
      REL.PLAATS2 = "Utrecht";
      REL.LAND = "NL";
      REL.TELEFOON = "030-1234567";
      REL.EMAIL = "info@brood.nl";
      REL.CONTACTPERSOON = 5;
    }, REL);
    store([] {
      REL.NUMMER = 11;
      REL.SOORT = "D";
      REL.NAAM = "Agro Levering";
      REL.ADRES = "Kerkweg";
      REL.HUISNUMMER = 3;
      REL.POSTCODE = "2000";
      REL.PLAATS = "Antwerpen";
      REL.LAND = "BE";
    }, REL);
    store([] { person(5, 10, "Anna", "van den", "Berg"); }, PER);
    store([] { person(6, 10, "Kees", "", "Akker"); }, PER);
    store([] { person(7, 11, "Carla", "de", "Wit"); }, PER);
    store([] {
      AFL.RELATIE = 10;
      AFL.NUMMER = 12;
      AFL.NAAM = "Brood Magazijn";
      AFL.ADRES = "Havenweg";
      AFL.HUISNUMMER = 4;
      AFL.POSTCODE = "2000";
      AFL.PLAATS = "Antwerpen";
      AFL.LAND = "BE";
    }, AFL);
    store([] {
      AFL.RELATIE = 10;
      AFL.NUMMER = 13;
      AFL.ADRES = "Molenlaan";
      AFL.HUISNUMMER = 8;
      AFL.POSTCODE = "3511 AB";
      AFL.PLAATS = "Utrecht";
      AFL.LAND = "NL";
    }, AFL);
    store([] {
      LND.CODE = "BE";
      LND.NAAM = "België";
    }, LND);
    store([] {
      LND.CODE = "NL";
      LND.NAAM = "Nederland";
    }, LND);
  }

  static void person(std::int32_t number, std::int32_t relation, const char* first, const char* infix,
                     const char* surname) {
    PER.NUMMER = number;
    PER.RELATIE = relation;
    PER.VOORNAAM = first;
    PER.TUSSENVOEGSEL = infix;
    PER.NAAM = surname;
  }

  template <class Fill, class Table>
  static void store(Fill fill, Table& buffer) {
    rt::FileManager file(buffer);
    file.set_errors(program_errors());
    ASSERT_EQ(file.open(), rt::Severity::Benign);
    buffer.clear();
    fill();
    // As stored: the relation's own rules (its group, its country) are not what is tested here.
    rt::data::RowId id = 0;
    ASSERT_EQ(file.table_store()->insert(buffer, id), rt::data::Status::Ok);
    file.close();
    buffer.clear();
  }
};

TEST_F(AddressLabel, TheBlockHoldsTheAskedAddressAndContact) {
  ASSERT_EQ(Ovlogic::PUTBASISVAR(GLO::ADMIN.load(), "ContactPersoonFactuur", "Crediteurenadministratie"), 0);
  struct Case {
    std::int32_t relation;
    const char* kind;
    std::int32_t address;
    const char* contact;
    const char* label;
  };
  for (const Case& c : {
           Case{10, "P", 0, "", "Zuivelhandel Brood\nAfdeling inkoop\nPostbus 55\n3500 AA  Utrecht"},
           Case{10, "B", 0, "0", "Zuivelhandel Brood\nAfdeling inkoop\nDorpsstraat 12 A\n1234 AB  Utrecht"},
           // No postal address: the visit address, with the country outside the own country.
           Case{11, "P", 0, " ", "Agro Levering\nKerkweg 3\n2000  Antwerpen\nBelgië"},
           Case{10, "T", 0, "",
                "Zuivelhandel Brood\nAfdeling inkoop\nDorpsstraat 12 A\n1234 AB  Utrecht\nTel: 030-1234567\n"
                "E-mail: info@brood.nl"},
           Case{10, "P", 0, "S", "Zuivelhandel Brood\nAfdeling inkoop\nt.a.v. Anna van den Berg\nPostbus 55\n3500 AA  Utrecht"},
           Case{10, "P", 0, "6", "Zuivelhandel Brood\nAfdeling inkoop\nt.a.v. Kees Akker\nPostbus 55\n3500 AA  Utrecht"},
           // A person of another relation is no contact of this one.
           Case{10, "P", 0, "7", "Zuivelhandel Brood\nAfdeling inkoop\nPostbus 55\n3500 AA  Utrecht"},
           Case{10, "P", 0, "A",
                "Zuivelhandel Brood\nAfdeling inkoop\nt.a.v. Crediteurenadministratie\nPostbus 55\n3500 AA  Utrecht"},
           // A delivery address whatever the kind: its own name, else the relation's.
           Case{10, "B", 12, "6", "Brood Magazijn\nt.a.v. Kees Akker\nHavenweg 4\n2000  Antwerpen\nBelgië"},
           Case{10, "P", 13, "", "Zuivelhandel Brood\nMolenlaan 8\n3511 AB  Utrecht"},
           Case{10, "P", 14, "", ""},
           Case{99, "P", 0, "", ""},
       }) {
    SCOPED_TRACE(std::to_string(c.relation) + c.kind + std::to_string(c.address) + c.contact);
    EXPECT_EQ(GETADRESLABEL(c.relation, c.kind, c.address, c.contact), c.label);
  }
}

TEST_F(AddressLabel, TheCountryLineFollowsTheWorkstationsOwnCountry) {
  const std::filesystem::path ini = folder_ / "appset.ini";
  CON::VOORKEUREN = ini.string();
  std::ofstream(ini) << "[AppSet]\nEigenLandcode=BE\n";
  EXPECT_EQ(GETADRESLABEL(11, "B", 0, ""), "Agro Levering\nKerkweg 3\n2000  Antwerpen");
  EXPECT_EQ(GETADRESLABEL(10, "B", 0, ""), "Zuivelhandel Brood\nAfdeling inkoop\nDorpsstraat 12 A\n1234 AB  Utrecht\nNederland");
  CON::VOORKEUREN = "";
}

TEST_F(AddressLabel, TheCallersBuffersStayAsTheyWere) {
  REL.clear();
  REL.NUMMER = 11;
  REL.NAAM = "Nog niet opgeslagen";  // the form's record as the user typed it: read as it stands
  PER.clear();
  PER.NUMMER = 77;
  AFL.clear();
  AFL.NUMMER = 88;
  EXPECT_EQ(GETADRESLABEL(11, "B", 0, ""), "Nog niet opgeslagen");
  EXPECT_EQ(GETADRESLABEL(10, "B", 12, "S"),
            "Brood Magazijn\nt.a.v. Anna van den Berg\nHavenweg 4\n2000  Antwerpen\nBelgië");
  EXPECT_EQ(REL.NUMMER.value(), 11);
  EXPECT_EQ(REL.NAAM.str(), "Nog niet opgeslagen");
  EXPECT_EQ(PER.NUMMER.value(), 77);
  EXPECT_EQ(AFL.NUMMER.value(), 88);
}

}  // namespace
}  // namespace ovlogic::testing
