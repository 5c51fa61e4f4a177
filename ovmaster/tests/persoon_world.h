/*
 * Stores a fixed set of rows through the base fixture's inserts, for tests that read persons
 * together with their relation and function. A test calls world() for the whole set, or the three
 * fill methods with rows of its own. Rows refer to each other by number only, so relations and
 * functions go in before the persons that name them.
 */
#pragma once
// The contact persons' tests share one small world: three relations, one of each kind, in
// three places; three functions; persons spread over them, with names whose case and infixes
// tell the sorts apart.

#include <cstdint>
#include <initializer_list>

#include "ovbase/dictionary/code_tables.h"
#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovmaster/tests/ovmaster_fixture.h"

namespace ovmaster::testing {

// Plain aggregates filled by position: neighbouring strings share one type, so two swapped values
// still compile. The pointers are not owned; world() passes literals.
struct World {
  struct Relation {
    int nummer;
    const char *soort, *naam, *zoeknaam, *plaats;
  };
  struct Person {
    int nummer, relatie, functie;
    const char *naam, *voorletters, *tussenvoegsel, *voornaam, *geslacht, *mobiel;
  };
};

class PersoonTest : public RelationTest {
protected:
  void SetUp() override {
    RelationTest::SetUp();
    // A derived fixture has to set on_data_server_ before SetUp runs, in its constructor for
    // example; later it has no effect here.
    if (on_data_server_ && !use_data_server()) GTEST_SKIP();
  }
  void TearDown() override {
    // Puts both entries back to 0, whatever a test stored in them, before the base fixture is torn
    // down.
    GLO::USERBEVOEGDHEID[49] = 0;
    GLO::USERBEVOEGDHEID[52] = 0;
    RelationTest::TearDown();
  }

  // Relations need their group and country.
  void relations(std::initializer_list<World::Relation> rows) {
    insert(Access::LAND, [] {
      LND.CODE = "NL";
      LND.NAAM = "Nederland";
    });
    // Numbers the groups D = 1, C = 2, P = 3, which the choice of REL.GROEP below repeats; change
    // both together. Country and groups are stored on each call, so call this once per test.
    int groep = 0;
    for (const char* soort : {"D", "C", "P"}) {
      ++groep;
      insert(Access::GROEP, [&] {
        GRP.NUMMER = groep;
        GRP.SOORT = soort;
        GRP.NAAM = soort;
      });
    }
    for (const World::Relation& r : rows) {
      insert(Access::RELATIE, [&] {
        REL.NUMMER = r.nummer;
        REL.SOORT = r.soort;
        REL.NAAM = r.naam;
        REL.ZOEKNAAM = r.zoeknaam;
        REL.PLAATS = r.plaats;
        // As a string_view the kind is compared by its characters, not by pointer.
        const std::string_view soort = r.soort;
        REL.GROEP = soort == "D" ? 1 : soort == "C" ? 2 : 3;
        REL.LAND = "NL";
        REL.ADRES = std::string("Straat ") + std::to_string(r.nummer);
        REL.POSTCODE = "1234AB";
        REL.NAAMEXTRA = std::string("t.a.v. ") + r.zoeknaam;
        REL.EMAIL = std::string("info@") + r.zoeknaam + ".nl";
        REL.TELEFOON = "030-" + std::to_string(r.nummer);
        REL.TELEFAX = "031-" + std::to_string(r.nummer);
        REL.WEBSITE = std::string("www.") + r.zoeknaam + ".nl";
      });
    }
  }
  void functions(std::initializer_list<std::pair<int, const char*>> rows) {
    for (const auto& [code, omschrijving] : rows)
      insert(Access::FUNCTIE, [&] {
        FNC.CODE = code;
        FNC.OMSCHRIJVING = omschrijving;
      });
  }
  void persons(std::initializer_list<World::Person> rows) {
    for (const World::Person& p : rows)
      insert(Access::PERSOON, [&] {
        PER.NUMMER = p.nummer;
        PER.RELATIE = p.relatie;
        PER.FUNCTIE = p.functie;
        PER.NAAM = p.naam;
        PER.VOORLETTERS = p.voorletters;
        PER.TUSSENVOEGSEL = p.tussenvoegsel;
        PER.VOORNAAM = p.voornaam;
        PER.GESLACHT = p.geslacht;
        PER.MOBIEL = p.mobiel;
        // Voornaam may be empty but not null, as a std::string is built from it.
        PER.EMAIL = std::string(p.voornaam) + "@example.nl";
        PER.TITEL = "D";
      });
  }

  // A debtor in Utrecht, a creditor in Amersfoort, a prospect in Almere; the persons added
  // in an order that no sort gives.
  void world() {
    relations({{10, "D", "Zuivelhandel Brood", "BROOD", "Utrecht"},
               {20, "C", "Agro Levering", "AGRO", "Amersfoort"},
               {30, "P", "Mengvoeders Oost", "OOST", "Almere"}});
    functions({{1, "Inkoper"}, {2, "Directeur"}, {3, "Administratie"}});
    // Persons 1 and 4 differ in name only by case: byte order gives Akker, Berg, Jansen, de Wit,
    // jansen, while ignoring case puts de Wit before both.
    persons({{1, 30, 1, "jansen", "P.", "", "Piet", "M", "0612345678"},
             {2, 10, 2, "Berg", "J.A.", "van den", "Anna", "V", "0687654321"},
             {3, 20, 3, "Akker", "", "", "Kees", "M", ""},
             {4, 10, 2, "Jansen", "A.", "", "Bert", "M", ""},
             {5, 20, 1, "de Wit", "", "", "Carla", "V", ""}});
  }

  bool on_data_server_ = false;
};

}  // namespace ovmaster::testing
