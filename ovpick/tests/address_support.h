/*
 * Gives address tests a fixture that puts rows directly into the table stores and reads the
 * delivery addresses back as text. The helpers all go through stored_row, which opens the file,
 * clears the record buffer, lets the helper fill it, inserts and closes. The last row written
 * therefore stays in the calling thread's buffer, and whatever a test had there is gone. A test
 * seeds first, runs the form or lookup, and compares the text from addresses().
 */
#pragma once
// What the tests of the address forms and the delivery address lookup share: relations,
// persons, countries, postcodes and addresses stored on the test's own thread, and the
// stored addresses read back.

#include <cstdint>
#include <string>
#include <vector>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovpick/tests/ovpick_fixture.h"

namespace ovpick::testing {

class AddressTest : public LookupTest {
protected:
  // Tests fill this with designated initializers, which must follow the order of declaration here.
  // A member left out keeps its default, so an address lies in "NL" unless told otherwise.
  struct Address {
    std::int32_t relation = 0, number = 0;
    const char* name = "";
    const char* name_extra = "";
    const char* street = "";
    std::int32_t house = 0;
    const char* addition = "";
    const char* postcode = "";
    const char* place = "";
    const char* land = "NL";
    std::uint8_t end_user = 0, expired = 0;
    std::int32_t person = 0;
  };

  // Stores a row past the table's rules (a relation or an article needs no group here).
  template <class Fill>
  static void stored_row(rt::FileManager* file, Fill fill) {
    // A failed assertion returns from stored_row only: the test itself goes on without the row.
    ASSERT_EQ(file->open(), rt::Severity::Benign);
    // Without this, fields that fill does not set would carry over from the previous row.
    file->buffer().clear();
    fill();
    rt::data::RowId id = 0;
    // EXPECT rather than ASSERT, so that a refused insert still reaches the close below.
    EXPECT_EQ(file->table_store()->insert(file->buffer(), id), rt::data::Status::Ok);
    file->close();
  }
  static void article(const char* code, const char* description) {
    stored_row(Access::ARTIKEL, [&] {
      ART.CODE = code;
      ART.OMSCHRIJVING = description;
    });
  }
  void relation(std::int32_t number, const char* name, const char* land = "NL") {
    stored_row(Access::RELATIE, [&] {
      REL.NUMMER = number;
      REL.SOORT = "D";
      REL.NAAM = name;
      REL.LAND = land;
    });
  }
  void person(std::int32_t number, std::int32_t relation, const char* first, const char* surname) {
    stored_row(Access::PERSOON, [&] {
      PER.NUMMER = number;
      PER.RELATIE = relation;
      PER.VOORNAAM = first;
      PER.NAAM = surname;
    });
  }
  void country(const char* code, const char* name) {
    stored_row(Access::LAND, [&] {
      LND.CODE = code;
      LND.NAAM = name;
    });
  }
  // The bounds are the digits of a postcode: with 6710 to 6719 for "Ede", "6712 CD" finds Ede.
  void postcodes(const char* land, std::int32_t from, std::int32_t to, const char* place) {
    stored_row(Access::POSTCODE, [&] {
      PST.LAND = land;
      PST.CODEVAN = from;
      PST.CODETOT = to;
      PST.PLAATS = place;
    });
  }
  void address(const Address& a) {
    stored_row(Access::AFLEVERADRES, [&] {
      AFL.RELATIE = a.relation;
      AFL.NUMMER = a.number;
      AFL.NAAM = a.name;
      AFL.NAAMEXTRA = a.name_extra;
      AFL.ADRES = a.street;
      AFL.HUISNUMMER = a.house;
      AFL.TOEVOEGING = a.addition;
      AFL.POSTCODE = a.postcode;
      AFL.PLAATS = a.place;
      AFL.LAND = a.land;
      AFL.EINDGEBRUIKER = a.end_user;
      AFL.VERVALLEN = a.expired;
      AFL.PERSOON = a.person;
    });
  }
  // The stored addresses as "relation/number name|street house addition|postcode place|land|
  // end user|person", in key order.
  static std::vector<std::string> addresses() {
    std::vector<std::string> out;
    rt::FileManager& file = *Access::AFLEVERADRES;
    // A file that will not open gives the same empty list as an empty table.
    if (file.open() != rt::Severity::Benign) return out;
    file.set(&AFL.RelatieKey);
    // Blank fields keep their separators and a house number 0 is printed: relation 6, number 1,
    // street "Anders", place "Elders" gives "6/1 |Anders 0 | Elders|NL|0|0". The extra name and
    // the expired flag are not in the text.
    while (file.try_next() == rt::data::Status::Ok)
      out.push_back(std::to_string(AFL.RELATIE.value()) + "/" + std::to_string(AFL.NUMMER.value()) + " " +
                    AFL.NAAM.str() + "|" + AFL.ADRES.str() + " " + std::to_string(AFL.HUISNUMMER.value()) + " " +
                    AFL.TOEVOEGING.str() + "|" + AFL.POSTCODE.str() + " " + AFL.PLAATS.str() + "|" +
                    AFL.LAND.str() + "|" + std::to_string(AFL.EINDGEBRUIKER.value()) + "|" +
                    std::to_string(AFL.PERSOON.value()));
    file.close();
    return out;
  }
};

}  // namespace ovpick::testing
