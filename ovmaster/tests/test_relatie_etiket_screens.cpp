// The address label's options window and a sheet of labels in the print preview, as the Qt front
// end draws them offscreen. The pictures are kept beside the test program.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ovcodes/tests/screens_support.h"
#include "ovmaster/tests/relatie_etiket_world.h"
#include "runtime/qt/report_devices.h"
#include "runtime/report/devices.h"

namespace ovmaster::testing {
namespace {

using rt::ui::testing::Screen;

// Draws the label's options window and a sheet preview through the test driver and saves a
// screenshot of each. The test first inserts its relations, a contact person and a delivery
// address, because the choices it makes in the window depend on those rows. Each window runs as
// its own driver run: the test works it through a Screen, closes it by its button and then
// collects the run's result. The report devices are shared by the process, so the test puts the
// earlier ones back at the end.
class RelatieEtiketScreens : public ovcodes::testing::ScreensOn<EtiketTest> {
protected:
  void shot(const Screen& s, const char* name) {
    // A failed assertion here leaves only this helper; the test goes on, closes the window and
    // still restores the report devices.
    ASSERT_TRUE(app_->settle());
    EXPECT_TRUE(app_->save_screenshot(s.ref().id(), std::string("ovmaster_relatie_etiket_") + name + ".png")) << name;
  }
  void customer(int number, const char* name, const char* extra, const char* street, int house, const char* postcode,
                const char* place) {
    insert(Access::RELATIE, [&] {
      REL.NUMMER = number;
      REL.SOORT = "D";
      REL.GROEP = 1;
      REL.LAND = "NL";
      REL.NAAM = name;
      REL.NAAMEXTRA = extra;
      REL.ADRES = street;
      REL.HUISNUMMER = house;
      REL.POSTCODE = postcode;
      REL.PLAATS = place;
      // Only relation 1 names a contact, person 5, whose row the test inserts afterwards.
      REL.CONTACTPERSOON = number == 1 ? 5 : 0;
    });
  }
};

TEST_F(RelatieEtiketScreens, TheOptionsWindowAndASheetInThePreview) {
  customer(1, "Jansen Groothandel B.V.", "Afdeling inkoop", "Dorpsstraat", 12, "9712 AB", "Groningen");
  customer(2, "Agro Levering", "", "Kerkweg", 3, "3811 CD", "Amersfoort");
  customer(3, "Zuivelhandel Brood", "", "Havenkade", 140, "3511 EF", "Utrecht");
  customer(4, "Mengvoeders Oost", "Vestiging Almere", "Industrieweg", 7, "1332 GH", "Almere");
  customer(5, "De Graanschuur", "", "Molenlaan", 21, "7411 JK", "Deventer");
  customer(6, "Veehandel Van der Berg", "", "Stationsplein", 2, "8011 LM", "Zwolle");
  customer(7, "Loonbedrijf Hoekstra", "", "Zuidwal", 45, "8911 NP", "Leeuwarden");
  insert(Access::PERSOON, [] {
    PER.NUMMER = 5;
    PER.RELATIE = 1;
    PER.VOORNAAM = "Anna";
    PER.TUSSENVOEGSEL = "van den";
    PER.NAAM = "Berg";
    PER.GESLACHT = "V";
    PER.TITEL = "D";
  });
  insert(Access::AFLEVERADRES, [] {
    AFL.RELATIE = 1;
    AFL.NUMMER = 1;
    AFL.NAAM = "Magazijn Noord";
    AFL.ADRES = "Havenweg";
    AFL.HUISNUMMER = 4;
    AFL.POSTCODE = "9723 AB";
    AFL.PLAATS = "Groningen";
    AFL.LAND = "NL";
  });
  const auto previous = rt::report::set_devices(rt::qt::make_report_devices());

  auto run = driver_->start("PresetRelatieEtiket", [] {
    {
      // The window is given only the kind, so relation 1 is fetched into the shared REL buffer
      // first.
      const rt::OpenGuard use(Access::RELATIE);
      REL.NUMMER = 1;
      Access::RELATIE->try_fetch(REL.NummerKey);
    }
    PresetRelatieEtiket("D");
  });
  Screen s = run.screen();
  s.choose("?LOC:ADRES", "Afleveradres");
  // The text must match the inserted AFL row exactly, with two spaces before the postcode and
  // before the place.
  s.choose("?LOC:AFLEVERADRES", "Havenweg 4  9723 AB  Groningen");
  s.check("?LOC:CONTACTPERSOONAFDRUKKEN", true);
  s.type("?LOC:LABELPRINTER", "Etiketten expeditie");
  shot(s, "preset");
  s.press("?Annuleren");
  run.result();

  auto sheet = driver_->start("ReportRelatieAveryL7160",
                              [] { ReportRelatieAveryL7160("D", "", "N", "P", RelatieKeuze{}); });
  Screen preview = driver_->wait_for("Afdrukvoorbeeld Etiketten");
  shot(preview, "l7160_voorbeeld");
  preview.press("?Sluiten");
  sheet.result();
  rt::report::set_devices(previous);
}

}  // namespace
}  // namespace ovmaster::testing
