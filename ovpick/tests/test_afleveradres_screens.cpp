// The delivery address form and lookup as the Qt front end draws them, on Qt's offscreen platform; the
// screenshot is kept beside the test program, for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "ovbase/dictionary/globals.h"
#include "ovcodes/tests/screens_support.h"
#include "ovlogic/windows.h"
#include "ovpick/afleveradres.h"
#include "ovpick/tests/address_support.h"

namespace ovpick::testing {
namespace {

using rt::ui::testing::Screen;

// Draws the delivery address form and then the lookup, and saves a picture of each. The records
// are seeded first; the body handed to the driver plays the calling program, which fills the
// record buffers, sets the request, calls the window and hands back GLOBALRESPONSE. The test
// checks the form's caption, that both pictures were saved and that leaving either window answers
// 2; how the pictures look is left to a person.
class AfleveradresScreens : public ovcodes::testing::ScreensOn<AddressTest> {};

TEST_F(AfleveradresScreens, TheChangeFormOfADeliveryAddressAndTheLookup) {
  country("NL", "Nederland");
  country("BE", "België");
  relation(5, "Akkerbouw De Vries");
  person(1, 5, "Jan", "de Vries");
  person(2, 5, "Anna", "Bakker");
  address({.relation = 5, .number = 2, .name = "Boerderij Zon", .name_extra = "t.a.v. de bedrijfsleider",
           .street = "Veldweg", .house = 3, .addition = "a", .postcode = "6712 BB", .place = "Lunteren", .end_user = 1,
           .person = 2});
  // The form gets no key as an argument: relation 5 and address 5/2 must be in their buffers, and
  // the request set, before the call.
  auto run = driver_->start("UpdateAfleveradres", [] {
    Relate::AFLEVERADRES->open();
    REL.NUMMER = 5;
    Access::RELATIE->fetch(REL.NummerKey);
    AFL.RELATIE = 5;
    AFL.NUMMER = 2;
    Access::AFLEVERADRES->fetch(AFL.RelatieKey);
    ovlogic::set_request(rt::ui::Request::Change);
    UpdateAfleveradres(0);
    Relate::AFLEVERADRES->close();
    return int{GLOBALRESPONSE};
  });
  Screen f = run.screen();
  EXPECT_EQ(f.caption(), "Afleveradres wijzigen");
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(f.ref().id(), "ovpick_afleveradres_form.png"));
  f.press("?Annuleren");
  EXPECT_EQ(run.result(), 2);

  address({.relation = 5, .number = 1, .street = "Dorpsstraat", .house = 14, .postcode = "6711 AA", .place = "Ede"});
  // Expired, so this row needs ?ToonVervallen checked before it can be in the picture.
  address({.relation = 5, .number = 3, .street = "Oude weg", .house = 1, .place = "Ede", .expired = 1});
  auto lookup = driver_->start("SelectAfleveradres", [] {
    REL.clear();
    REL.NUMMER = 5;
    AFL.clear();
    ovlogic::set_request(rt::ui::Request::Select);
    SelectAfleveradres(0);
    return int{GLOBALRESPONSE};
  });
  Screen l = lookup.screen();
  l.check("?ToonVervallen", true);
  ASSERT_TRUE(app_->settle());
  EXPECT_TRUE(app_->save_screenshot(l.ref().id(), "ovpick_afleveradres_select.png"));
  l.press("?Sluiten");
  EXPECT_EQ(lookup.result(), 2);
}

}  // namespace
}  // namespace ovpick::testing
