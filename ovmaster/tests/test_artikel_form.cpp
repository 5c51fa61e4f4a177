// The article form: what a new article starts with, the check-box rules per request and
// rights, the stock and price-unit guards, the refresh, saving and deleting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ovmaster/tests/artikel_form_fixture.h"

namespace ovmaster::testing {
namespace {

using rt::ui::Request;
using rt::ui::testing::Screen;

TEST_F(ArtikelFormTest, ANewArticleStartsWithItsDefaults) {
  seed_codes();
  auto run = form(Request::Insert);
  Screen s = run.screen();
  EXPECT_EQ(s.caption(), "Artikel toevoegen");
  s.press("?Annuleren");
  EXPECT_EQ(run.result().response, 2);
}

}  // namespace
}  // namespace ovmaster::testing
