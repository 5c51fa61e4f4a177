// The delivery addresses on the PostgreSQL data server: the lookup's range, filters, header
// sort over several fields and locator as the server answers them, and a new address with its
// place found by its postcode, stored through the lookup's form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovlogic/windows.h"
#include "ovpick/afleveradres.h"
#include "ovpick/tests/address_support.h"

namespace ovpick::testing {
namespace {

using rt::MessageAnswer;
using rt::ui::testing::Screen;

using AfleveradresDataServer = AddressTest;

TEST_F(AfleveradresDataServer, TheLookupSortsFindsAndKeepsAddressesOnTheServer) {
  if (!use_data_server()) return;
  country("NL", "Nederland");
  relation(5, "Akkerbouw De Vries");
  postcodes("NL", 6710, 6719, "Ede");
  address({.relation = 5, .number = 1, .street = "veldweg", .house = 12, .postcode = "6711 AA", .place = "Ede"});
  address({.relation = 5, .number = 2, .street = "Veldweg", .house = 3, .addition = "b", .place = "Ede"});
  address({.relation = 5, .number = 3, .street = "Akkerlaan", .house = 7, .place = "Ede", .expired = 1});
  address({.relation = 6, .number = 1, .street = "Anders", .place = "Elders"});

  auto run = driver_->start("SelectAfleveradres", [] {
    REL.clear();
    REL.NUMMER = 5;
    AFL.clear();
    ovlogic::set_request(rt::ui::Request::Select);
    SelectAfleveradres(0);
    return std::to_string(GLOBALRESPONSE) + " " + std::to_string(AFL.RELATIE.value()) + "/" +
           std::to_string(AFL.NUMMER.value()) + " " + AFL.PLAATS.str();
  });
  Screen s = run.screen();
  auto streets = [&s] {
    std::vector<std::string> out;
    for (const auto& row : s.rows("?Browse")) out.push_back(strip(row[2]));
    return out;
  };
  EXPECT_EQ(streets(), (std::vector<std::string>{"veldweg 12", "Veldweg 3 b"}));
  s.check("?ToonVervallen", true);
  // By street without case, then house number.
  s.header_click("?Browse", 2);
  EXPECT_EQ(streets(), (std::vector<std::string>{"Akkerlaan 7", "Veldweg 3 b", "veldweg 12"}));
  s.header_click("?Browse", 2);
  EXPECT_EQ(streets(), (std::vector<std::string>{"veldweg 12", "Veldweg 3 b", "Akkerlaan 7"}));
  s.header_click("?Browse", 2, rt::ui::modifier::Shift);
  s.type("?Locator1", "3");
  EXPECT_EQ(s.selected("?Browse"), 2);

  s.press("?Toevoegen");
  Screen f = run.screen();
  f.type("?AFL:ADRES", "Kerkweg");
  f.type("?AFL:POSTCODE", "6712 CD");
  EXPECT_EQ(f.value("?AFL:PLAATS"), "Ede");
  f.press("?OK");
  EXPECT_EQ(streets().size(), 4u);
  s.select_row("?Browse", 3);
  s.press("?Selecteren");
  EXPECT_EQ(run.result(), "1 5/4 Ede");
  EXPECT_EQ(addresses().back(), "6/1 |Anders 0 | Elders|NL|0|0");
}

}  // namespace
}  // namespace ovpick::testing
