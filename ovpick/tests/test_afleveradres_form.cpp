// The delivery address form in both its modes: what each request shows, the place found by
// the postcode, the country's postcode picture, the contact persons of the address's own
// relation, and the key it hands the portal's change trigger.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/sync_producers.h"
#include "ovcodes/tests/portal_support.h"
#include "ovlogic/windows.h"
#include "ovpick/afleveradres.h"
#include "ovpick/tests/address_support.h"
#include "runtime/data/relation_manager.h"
#include "runtime/ui/form_manager.h"

namespace ovpick::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::Request;
using rt::ui::testing::Screen;

// Seeds two relations that differ in country and contact persons, so that a value taken from the
// wrong relation shows up. Each test opens the form through form(), works its screens from the
// test's thread and reads the Outcome when the form has closed.
class AfleveradresFormTest : public AddressTest {
protected:
  void SetUp() override {
    AddressTest::SetUp();
    country("NL", "Nederland");
    country("BE", "België");
    relation(5, "Akkerbouw De Vries");
    relation(6, "Handelshuis Smit", "BE");
    person(1, 5, "Jan", "de Vries");
    person(2, 6, "Piet", "Smit");
    // Has no first name, which shows how the person list writes a surname alone.
    person(3, 5, "", "Inkoop");
    // The ranges are chosen for the postcodes typed below: 1012 gives "Amsterdam" and 3511
    // "Utrecht", while 9999 lies in neither.
    postcodes("NL", 1000, 1099, "Amsterdam");
    postcodes("NL", 3500, 3585, "Utrecht");
  }

  // Copied on the form's thread after the form returns, because the test's own thread has another
  // AFL buffer.
  struct Outcome {
    int response = 0;
    std::string saved;  // B2B::SAVEADRESRELATIE/NUMMER afterwards
    std::string buffer;  // AFL:RELATIE/NUMMER afterwards
  };
  // The form on a thread of its own, on the address `number` of `relation` (a new one of
  // `relation` for an insert), with the relation in the RELATIE buffer.
  rt::ui::testing::Run<Outcome> form(std::uint8_t mode, Request request, std::int32_t relation,
                                     std::int32_t number = 0) {
    // Everything the form reads from buffers is prepared inside this lambda, since it must be in
    // the buffers of the thread the form runs on. The arguments are captured by value, as they may
    // be gone by the time it runs.
    return driver_->start("UpdateAfleveradres", [=] {
      Relate::AFLEVERADRES->open();
      REL.NUMMER = relation;
      Access::RELATIE->fetch(REL.NummerKey);
      // The clear comes before the key is set; the fetch then finds the address by relation and
      // number. Number 0 stands for a new address and skips the fetch, leaving only the relation
      // filled in.
      AFL.clear();
      AFL.RELATIE = relation;
      AFL.NUMMER = number;
      if (number != 0) Access::AFLEVERADRES->fetch(AFL.RelatieKey);
      // As the relation's list primes a new address: with its relation.
      const rt::ui::PrimeScope prime(*Access::AFLEVERADRES, {{&AFL.RELATIE, &REL.NUMMER}});
      ovlogic::set_request(request);
      UpdateAfleveradres(mode);
      // Built before the close, while the buffer and the saved key are still as the form left
      // them.
      Outcome out{GLOBALRESPONSE, std::to_string(B2B::SAVEADRESRELATIE) + "/" + std::to_string(B2B::SAVEADRESNUMMER),
                  std::to_string(AFL.RELATIE.value()) + "/" + std::to_string(AFL.NUMMER.value())};
      Relate::AFLEVERADRES->close();
      return out;
    });
  }
};

TEST_F(AfleveradresFormTest, EachModeAndRequestShowsItsCaptionAndFields) {
  // Stored as an end user, so that the check after the loop would notice a viewed one-off debtor
  // being written back with the flag cleared.
  address({.relation = 5, .number = 1, .street = "Dorpsstraat", .house = 1, .end_user = 1});
  struct Case {
    std::uint8_t mode;
    Request request;
    const char* caption;
  };
  for (const Case& c : {Case{0, Request::Insert, "Een nieuw afleveradres aanmaken"},
                        Case{0, Request::Change, "Afleveradres wijzigen"},
                        Case{0, Request::View, "Afleveradres raadplegen"},
                        Case{1, Request::Insert, "Een nieuwe eenmalige debiteur invoeren"},
                        Case{1, Request::Change, "Eenmalige debiteur wijzigen"},
                        Case{1, Request::View, "Eenmalige debiteur raadplegen"}}) {
    SCOPED_TRACE(c.caption);
    // An insert starts without a number; change and view open the address stored above.
    auto run = form(c.mode, c.request, 5, c.request == Request::Insert ? 0 : 1);
    Screen f = run.screen();
    EXPECT_EQ(f.caption(), c.caption);
    EXPECT_EQ(f.snapshot()->icon, "Icons\\user_green.ico");
    EXPECT_EQ(f.tooltip("?AFL:NAAM"), "Hier kan een afwijkende naam worden opgegeven");
    EXPECT_EQ(f.tooltip("?AFL:POSTCODE"), "Geef hier de postcode op");
    EXPECT_EQ(f.tooltip("?OK"), "Gegevens opslaan en venster sluiten");
    // No EDI portal: no GLN.
    EXPECT_TRUE(f.hidden("?AFL:GLN"));
    // A one-off debtor has no number within its relation and is no end user.
    EXPECT_EQ(f.snapshot()->find("?AFL:NUMMER") == nullptr, c.mode != 0);
    EXPECT_EQ(f.snapshot()->find("?AFL:EINDGEBRUIKER") == nullptr, c.mode != 0);
    if (c.request == Request::View) {
      for (const char* name : {"?AFL:NAAM", "?AFL:ADRES", "?AFL:POSTCODE", "?AFL:PLAATS", "?AFL:TELEFOON"})
        EXPECT_TRUE(f.read_only(name)) << name;
      // Country and person are chosen from a list, so they are checked for being disabled instead
      // of read-only.
      EXPECT_FALSE(f.enabled("?AFL:LAND"));
      EXPECT_FALSE(f.enabled("?AFL:PERSOON"));
    }
    // Nothing is stored in any of the six cases, so all end with response 2, even View, which is
    // closed with OK.
    f.press(c.request == Request::View ? "?OK" : "?Annuleren");
    EXPECT_EQ(run.result().response, 2);
  }
  // Viewing a one-off debtor clears the end-user flag in the buffer only.
  EXPECT_EQ(addresses(), std::vector<std::string>{"5/1 |Dorpsstraat 1 | |NL|1|0"});
}

TEST_F(AfleveradresFormTest, ANewAddressTakesTheRelationsCountryAndANewOneOffDebtorTheWorkstations) {
  const std::filesystem::path ini = folder_ / "appset.ini";
  struct Case {
    std::uint8_t mode;
    std::int32_t relation;
    const char* appset;  // nullptr: no settings file
    const char* land;
  };
  // The first case shows the relation's BE winning over the NL of the settings. The third and
  // fourth belong together: both use the Belgian relation 6, but without a settings file the
  // country is NL, so the BE of the third comes from the file and not from the relation.
  for (const Case& c : {Case{0, 6, "[AppSet]\nEigenLandcode=NL\n", "BE"}, Case{0, 5, nullptr, "NL"},
                        Case{1, 6, "[AppSet]\nEigenLandcode=BE\n", "BE"}, Case{1, 6, nullptr, "NL"}}) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + (c.appset != nullptr ? c.appset : "-"));
    // Removes the file of the previous case, or the cases without settings would still read it.
    std::filesystem::remove(ini);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the form opens.
    if (c.appset != nullptr) std::ofstream(ini) << c.appset;
    CON::VOORKEUREN = ini.string();
    auto run = form(c.mode, Request::Insert, c.relation);
    Screen f = run.screen();
    EXPECT_EQ(f.value("?AFL:LAND"), c.land);
    f.press("?Annuleren");
    run.result();
  }
  // Blanked so that later tests do not look for this test's settings file.
  CON::VOORKEUREN = "";
}

TEST_F(AfleveradresFormTest, AOneOffDebtorNeedsANameAndIsStoredWithTheChosenPerson) {
  auto run = form(1, Request::Insert, 5);
  Screen f = run.screen();
  // Only the persons of the address's own relation, by name.
  std::vector<std::string> persons;
  for (const rt::ui::Choice& c : f.control("?AFL:PERSOON").choices) persons.push_back(c.text + "=" + c.value);
  // Piet Smit is missing because he belongs to relation 6. The order fits the surnames, de Vries
  // before Inkoop; by the text shown, Inkoop would come first.
  EXPECT_EQ(persons, (std::vector<std::string>{"Jan de Vries=1", "Inkoop=3"}));
  f.type("?AFL:ADRES", "Kerkweg");
  // The name is still blank, so OK is refused with a message. The form stays open with the street
  // kept, and the focus moves to the field that has to be filled.
  f.press("?OK");
  Screen box = run.screen();
  EXPECT_EQ(box.caption(), "Fout");
  box.answer(MessageAnswer::Ok);
  EXPECT_EQ(f.focus(), "?AFL:NAAM");
  f.type("?AFL:NAAM", "P. Jansen");
  f.type("?AFL:HUISNUMMER", "4");
  f.type("?AFL:TOEVOEGING", "b");
  f.choose("?AFL:PERSOON", "Inkoop");
  f.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  // The debtor gets number 1 as the first address of relation 5. Person 3 is the value behind the
  // choice "Inkoop", and the end-user flag is 0.
  EXPECT_EQ(addresses(), std::vector<std::string>{"5/1 P. Jansen|Kerkweg 4 b| |NL|0|3"});
}

TEST_F(AfleveradresFormTest, ThePostcodeFindsItsPlaceOnceAndNeverWipesATypedPlace) {
  // The stored place differs from the "Amsterdam" that a lookup of 1012 would give, so a needless
  // lookup would be seen.
  address({.relation = 5, .number = 1, .street = "Dorpsstraat", .house = 1, .postcode = "1012 AB", .place = "Amsterdam-Centrum"});
  auto run = form(0, Request::Change, 5, 1);
  Screen f = run.screen();
  EXPECT_EQ(f.control("?AFL:POSTCODE").picture, "@K#### ^^Kb");
  // The postcode as it was: no lookup, the place as typed stays.
  f.type("?AFL:POSTCODE", "1012AB");
  EXPECT_EQ(f.value("?AFL:POSTCODE"), "1012 AB");
  EXPECT_EQ(f.value("?AFL:PLAATS"), "Amsterdam-Centrum");
  // A changed postcode within 3500 to 3585 does replace the place, even one typed by hand.
  f.type("?AFL:POSTCODE", "3511 AA");
  EXPECT_EQ(f.value("?AFL:PLAATS"), "Utrecht");
  f.type("?AFL:PLAATS", "Utrecht-Oost");
  f.type("?AFL:POSTCODE", "3511 AA");  // the same again: no lookup
  EXPECT_EQ(f.value("?AFL:PLAATS"), "Utrecht-Oost");
  f.type("?AFL:POSTCODE", "9999 ZZ");  // unknown: the place stays
  EXPECT_EQ(f.value("?AFL:PLAATS"), "Utrecht-Oost");
  // One that fits the picture but is no Dutch postcode is refused where it is typed.
  f.type("?AFL:POSTCODE", "0999 ZZ");
  EXPECT_EQ(f.text("?Melding"),
            "De postcode 0999 ZZ is geen Nederlandse postcode: vier cijfers en twee letters, zoals 1234 AB.");
  EXPECT_EQ(f.focus(), "?AFL:POSTCODE");
  // A valid postcode takes the place of the refused one before the test moves on to the country.
  f.type("?AFL:POSTCODE", "9999 ZZ");
  // Abroad any seven characters.
  f.choose("?AFL:LAND", "België");
  EXPECT_EQ(f.control("?AFL:POSTCODE").picture, "@s7");
  f.type("?AFL:POSTCODE", "B-1000");
  EXPECT_EQ(f.value("?AFL:POSTCODE"), "B-1000");
  // Going to the Netherlands and back changes the picture only: the stored row below still has
  // "B-1000", and the place typed earlier.
  f.choose("?AFL:LAND", "Nederland");
  EXPECT_EQ(f.control("?AFL:POSTCODE").picture, "@K#### ^^Kb");
  f.choose("?AFL:LAND", "België");
  f.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  EXPECT_EQ(addresses(), std::vector<std::string>{"5/1 |Dorpsstraat 1 |B-1000 Utrecht-Oost|BE|0|0"});
}

// The address is renumbered from 2 to 7, so the key in the buffer and the key read before editing
// differ when the trigger fires. Only the saved key then still tells which address was meant.
TEST_F(AfleveradresFormTest, AChangeHandsThePortalTheKeyReadBeforeEditingAndEmptiesItAtClosing) {
  address({.relation = 5, .number = 2, .street = "Dorpsstraat", .house = 1});
  // Each call is written down at the moment it is made, with the key in the buffer and the saved
  // key side by side; afterwards the form has emptied the saved key. It runs on the thread that
  // stores the address, so AFL is the form's buffer.
  auto recorder = std::make_shared<ovcodes::testing::PortalCalls>([](std::string_view table, std::uint8_t action) {
    return std::string(table) + " " + std::to_string(action) + " " + std::to_string(AFL.RELATIE.value()) + "/" +
           std::to_string(AFL.NUMMER.value()) + " was " + std::to_string(B2B::SAVEADRESRELATIE) + "/" +
           std::to_string(B2B::SAVEADRESNUMMER);
  });
  // The previous producers are kept and put back at the end, as is DIRECTSYNC. The checks in
  // between are EXPECTs, so a failed one does not skip that.
  auto previous = ovbase::set_sync_producers(recorder);
  B2B::DIRECTSYNC = 1;

  auto run = form(0, Request::Change, 5, 2);
  Screen f = run.screen();
  f.type("?AFL:NUMMER", "7");
  f.type("?AFL:ADRES", "Kerkstraat");
  f.press("?OK");
  const Outcome changed = run.result();
  EXPECT_EQ(changed.response, 1);
  // By the time the form has returned the saved key is empty again, though the trigger was given
  // 5/2.
  EXPECT_EQ(changed.saved, "0/0");
  EXPECT_EQ(changed.buffer, "5/7");

  // Written elsewhere, an address names no old key.
  auto cancelled = form(0, Request::Change, 5, 7);
  cancelled.screen().press("?Annuleren");
  EXPECT_EQ(cancelled.result().saved, "0/0");
  // A delete shows a question instead of the fields, so it is answered and not pressed.
  auto deleted = form(0, Request::Delete, 5, 7);
  deleted.screen().answer(MessageAnswer::Yes);
  EXPECT_EQ(deleted.result().response, 1);

  // Action 2 is the change and 3 the delete. The cancelled change made no call, and the delete
  // reports 0/0 because no old key from the earlier change is left over.
  EXPECT_EQ(recorder->calls(), (std::vector<std::string>{"AFL 2 5/7 was 5/2", "AFL 3 5/7 was 0/0"}));
  EXPECT_TRUE(addresses().empty());
  B2B::DIRECTSYNC = 0;
  ovbase::set_sync_producers(previous);
}

TEST_F(AfleveradresFormTest, TheGlnShowsOnlyWithAnEdiPortal) {
  address({.relation = 5, .number = 1, .street = "Dorpsstraat"});
  // Set before the form starts, because the first screen is already checked for the field.
  EDI::PORTAAL = "T";
  auto run = form(0, Request::Change, 5, 1);
  Screen f = run.screen();
  EXPECT_FALSE(f.hidden("?AFL:GLN"));
  EXPECT_EQ(f.tooltip("?AFL:GLN"), "Voer het GLN van de afnemer in (t.b.v. EDI)");
  // The last digit is a correct check digit: the twelve before it, weighted 1 and 3 in turn, add
  // up to 114, and 6 brings that to 120.
  f.type("?AFL:GLN", "8712345678906");
  f.press("?OK");
  EXPECT_EQ(run.result().response, 1);
  // Blanked again, since the first form test expects the field to be hidden.
  EDI::PORTAAL = "";
}

}  // namespace
}  // namespace ovpick::testing
