// The password window of a protected administration through the headless driver.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ovadmin/ovadmin.h"
#include "ovadmin/session/password_hash.h"
#include "ovadmin/session/tests/session_fixture.h"
#include "ovbase/dictionary/session_tables.h"
#include "runtime/ui/driver.h"

namespace ovadmin::testing {
namespace {

using rt::ui::testing::Driver;

std::string hashed(std::string_view password) {
  std::string stored;
  EXPECT_TRUE(hash_password(password, stored));
  return stored;
}

using AdministrationPassword = SessionTest;

TEST_F(AdministrationPassword, OneExactAttemptUnderTheAdministrationsNumber) {
  const std::string sesam = hashed("Sesam");
  struct Case {
    std::int16_t number;
    std::string stored;
    const char* typed;
    const char* button;
    const char* caption;
    std::uint8_t result;
  } cases[] = {
      {7, sesam, "Sesam", "?OK", "Open administratie 7", 0},
      {123, sesam, "sesam", "?OK", "Open administratie 123", 1},  // letter case counts
      {7, sesam, "Sesam", "?Annuleren", "Open administratie 7", 1},
      {7, "Sesam", "Sesam", "?OK", "Open administratie 7", 0},    // kept in the clear by an older version
      {7, "Sesam", "Sesa", "?OK", "Open administratie 7", 1},
  };
  Driver driver;
  for (const Case& c : cases) {
    auto run = driver.start("AanmeldenAdministratie", [&c] {
      BAS.NUMMER = c.number;  // the record the opening has just read
      return AANMELDENADMINISTRATIE(c.stored);
    });
    auto w = run.screen();
    EXPECT_EQ(w.caption(), c.caption);
    w.type("?Wachtwoord", c.typed);
    w.press(c.button);
    EXPECT_EQ(run.result(), c.result) << c.number << " " << c.typed << " " << c.button;
  }
}

}  // namespace
}  // namespace ovadmin::testing
