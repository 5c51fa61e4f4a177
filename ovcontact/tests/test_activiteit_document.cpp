// The activity as a letter: every placeholder filled from the activity, its relation, person,
// kind and user, a placeholder split over runs, one named twice, the post address that falls
// back on the visit address, the three salutations, the whole note with its line breaks; an old
// .doc refused with the engine's message, nothing opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ovcontact/activities/activiteit_document.h"
#include "ovcontact/tests/contact_fixture.h"
#include "ovmaster/tests/template_support.h"
#include "runtime/data/open_guard.h"
#include "runtime/ui/driver.h"

namespace ovcontact::testing {
namespace {

namespace fs = std::filesystem;
using rt::MessageAnswer;

// Day 12 and month 3 differ, so a letter that swapped them would not show the expected 12-03-2026.
const rt::DateNum day = rt::make_date(2026, 3, 12);

// Adds to crm_world a relation with separate visit and post addresses, and a person whose name has
// an infix. Rows are stored on the test's own thread; the letter is made in a procedure that the
// driver starts.
class ActiviteitDocumentTest : public ContactTest {
protected:
  // USERMAP is a global that outlives the test; left set, it would send a later test's documents
  // to this test's folder.
  void TearDown() override {
    GLO::USERMAP = "";
    ContactTest::TearDown();
  }
  void SetUp() override {
    ContactTest::SetUp();
    crm_world();
    // Finished documents go to the user's own folder.
    fs::create_directories(folder_ / "tijdelijk");
    GLO::USERMAP = (folder_ / "tijdelijk").string();
    // Relation 6 holds only the code "BE"; the letter's "België" has to come from this row.
    stored_row(Access::LAND, [] {
      LND.CODE = "BE";
      LND.NAAM = "België";
    });
    // The post address differs from the visit address in street, number, postcode and town, so a
    // placeholder filled from the wrong one shows up. It has no suffix, which covers "Postbus 40"
    // beside "Kerkstraat 12 a".
    stored_row(Access::RELATIE, [] {
      REL.NUMMER = 6;
      REL.SOORT = "D";
      REL.NAAM = "Handelshuis Smit";
      REL.NAAMEXTRA = "Afdeling inkoop";
      REL.ADRES = "Kerkstraat";
      REL.HUISNUMMER = 12;
      REL.TOEVOEGING = "a";
      REL.POSTCODE = "2000";
      REL.PLAATS = "Antwerpen";
      REL.ADRES2 = "Postbus";
      REL.HUISNUMMER2 = 40;
      REL.POSTCODE2 = "2001";
      REL.PLAATS2 = "Antwerpen-Noord";
      REL.LAND = "BE";
      REL.TELEFOON = "03 123 45 67";
      REL.TELEFAX = "03 123 45 68";
      REL.BTWREGNR = "BE0123456789";
      REL.EMAIL = "info@smit.be";
    });
    stored_row(Access::PERSOON, [] {
      PER.NUMMER = 8;
      PER.RELATIE = 6;
      PER.NAAM = "Dijk";
      PER.TUSSENVOEGSEL = "van";
      PER.VOORNAAM = "Anna";
      PER.GESLACHT = "V";
      PER.MOBIEL = "06 1234 5678";
    });
  }

  // The letter of activity `number` with relation `relation` in the buffers, as the form holds
  // them, from the template `lines`; its paragraphs.
  std::vector<std::string> letter(std::int32_t number, const std::vector<std::string>& lines) {
    const fs::path source = ovmaster::testing::make_docx_template(folder_ / "verslag.docx", lines);
    // Forgets documents opened by an earlier letter, so that the count below covers this run
    // alone.
    opener_->clear();
    // File managers belong to the calling thread, so the tables are opened and the rows fetched
    // inside the procedure. Number and path are captured by value for the same reason: they go
    // along to that procedure.
    auto run = driver_->start("Document", [number, source] {
      const rt::OpenGuard acts(*Access::ACTIVITEIT), relations(*Access::RELATIE);
      ACT.NUMMER = number;
      Access::ACTIVITEIT->fetch(ACT.NummerKey);
      // The result of the fetch below is ignored, so an activity without a stored relation must
      // find an empty buffer here, not the fields of an earlier row.
      REL.clear();
      REL.NUMMER = ACT.RELATIE.value();
      (void)Access::RELATIE->try_fetch(REL.NummerKey);
      return write_activity_letter(source.string());
    });
    EXPECT_TRUE(run.result());
    const std::vector<fs::path> opened = opener_->opened();
    // A gtest ASSERT cannot be used in a function that returns a value, hence the explicit failure
    // and return; without the return, opened[0] would be read from an empty list.
    if (opened.size() != 1) {
      ADD_FAILURE() << "opened " << opened.size() << " documents";
      return {};
    }
    // Made beside the template's copies, never over the template.
    EXPECT_NE(opened[0], source);
    return ovmaster::testing::docx_paragraphs(opened[0]);
  }
};

TEST_F(ActiviteitDocumentTest, EveryPlaceholderIsFilledFromTheActivityItsRelationPersonKindAndUser) {
  // The activity belongs to PIET while JAN is signed on, so "Piet Pietersen" proves that the name
  // follows the activity's user. The end, 14:35, must not appear: [tijd] is the start.
  activity({.number = 4, .relation = 6, .person = 8, .user = "PIET", .start_date = day,
            .start = rt::make_time(14, 5, 0), .end = rt::make_time(14, 35, 0), .kind = 2, .subject = "Jaargesprek",
            .note = "Prijzen besproken.\nOfferte volgt."});
  const std::vector<std::string> got = letter(
      4, {"[naam] - [naamextra]", "[adres], [postcode] [plaats], [land]", "[postadres], [postpostcode] [postplaats]",
          "[telefoon] / [telefax] / [btw-nummer]", "[contactpersoon]: Geachte [aanhef]", "[mobiel] [email]",
          "[medewerker] op [datum] om [tijd]", "[activiteit]: [onderwerp]", "[notitie]", "Groet, [naam]",
          "[onbekend] blijft staan"});
  // The infix stays small after a first name, "Anna van Dijk", but takes a capital after the
  // salutation, "mevrouw Van Dijk". The note remains one paragraph with its break inside, and an
  // unknown placeholder is left as it was typed.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "Handelshuis Smit - Afdeling inkoop", "Kerkstraat 12 a, 2000 Antwerpen, België",
                     "Postbus 40, 2001 Antwerpen-Noord", "03 123 45 67 / 03 123 45 68 / BE0123456789",
                     "Anna van Dijk: Geachte mevrouw Van Dijk", "06 1234 5678 info@smit.be",
                     "Piet Pietersen op 12-03-2026 om 14:05", "Bezoek: Jaargesprek",
                     "Prijzen besproken.\nOfferte volgt.", "Groet, Handelshuis Smit", "[onbekend] blijft staan"}));
}

TEST_F(ActiviteitDocumentTest, APostAddressFallsBackOnTheVisitAddressAndATaskHasNoTime) {
  // A relation without a post address, and no person linked.
  stored_row(Access::RELATIE, [] {
    REL.NUMMER = 7;
    REL.SOORT = "P";
    REL.NAAM = "Loonbedrijf Bakker";
    REL.ADRES = "Dorpsweg";
    REL.HUISNUMMER = 3;
    REL.POSTCODE = "1234 AB";
    REL.PLAATS = "Ede";
    REL.EMAIL = "bakker@voorbeeld.nl";
  });
  // Start time and person keep their zero defaults, which should give an empty [tijd], an empty
  // [contactpersoon] and the neutral salutation.
  activity({.number = 4, .relation = 7, .start_date = day, .subject = "Bellen"});
  // The bars make empty values visible: "Ede||mevrouw" shows that nothing was filled in for the
  // time.
  const std::vector<std::string> got =
      letter(4, {"[postadres]|[postpostcode]|[postplaats]|[tijd]|[aanhef]|[contactpersoon]|[email]"});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "Dorpsweg 3|1234 AB|Ede||mevrouw, meneer,||bakker@voorbeeld.nl");
}

TEST(ActivitySalutation, FollowsTheGenderWithTheInfixCapitalised) {
  struct Case {
    const char *gender, *infix, *surname, *shown;
  };
  // "de " carries a trailing space and must still give a single one in "heer De Vries". With an
  // empty gender or "A" the name is left out altogether.
  for (const Case& c : {Case{"V", "van", "Dijk", "mevrouw Van Dijk"}, Case{"M", "de ", "Vries", "heer De Vries"},
                        Case{"M", "", "Smit", "heer Smit"}, Case{"", "van", "Dijk", "mevrouw, meneer,"},
                        Case{"A", "", "Inkoop", "mevrouw, meneer,"}}) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(activity_salutation(c.gender, c.infix, c.surname), c.shown);
  }
}

TEST_F(ActiviteitDocumentTest, AnOldDocIsRefusedWithTheEnginesMessageAndNothingOpens) {
  activity({.number = 4, .relation = 5, .start_date = day});
  // The stream below is a temporary, so the file is written and closed before the procedure
  // starts.
  const fs::path old = folder_ / "oud.doc";
  { std::ofstream(old) << "oud"; }
  auto run = driver_->start("Document", [old] {
    const rt::OpenGuard acts(*Access::ACTIVITEIT);
    ACT.NUMMER = 4;
    Access::ACTIVITEIT->fetch(ACT.NummerKey);
    return write_activity_letter(old.string());
  });
  rt::ui::testing::Screen m = run.screen();
  ASSERT_EQ(m.kind(), rt::ui::WindowKind::Message);
  // Taking the expected text from template_problem for the same path keeps the test free of a
  // second copy of the wording.
  EXPECT_EQ(m.message().text, rt::office::template_problem(old));
  // The procedure waits on this message, so it has to be answered before its result can be asked
  // for.
  m.answer(MessageAnswer::Ok);
  EXPECT_FALSE(run.result());
  EXPECT_TRUE(opener_->opened().empty());
}

}  // namespace
}  // namespace ovcontact::testing
