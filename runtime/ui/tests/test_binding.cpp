#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "runtime/core/picture.h"
#include "runtime/data/tests/fixture_tables.h"
#include "runtime/ui/binding.h"

namespace rt::ui {
namespace {

// A list's cell takes its text in place of a string made for it: the same text the binding
// shows, through a text picture that cuts it at its width (plain ASCII or not) or none.
TEST(Binding, ACellTakesInPlaceWhatTheBindingShows) {
  std::string text;
  const std::shared_ptr<Binding> b = bind(text);
  const Picture s5 = *Picture::parse("@s5"), s20 = *Picture::parse("@s20"), n = *Picture::parse("@n_13b");
  for (const char* value : {"", "abc", "abcdefgh", "één twee drie", "naïef en meer", "12345678"}) {
    text = value;
    for (const Picture* p : {static_cast<const Picture*>(nullptr), &s5, &s20, &n}) {
      std::string out = "what the cell held before";
      b->show_to(out, p);
      EXPECT_EQ(out, b->show(p)) << value << " " << (p ? p->text() : "");
    }
  }
}

// A double shows as the decimal of its shortest digits: a whole one (an EAN code) without
// going through them, the same number.
TEST(Binding, ADoubleShowsAsTheDecimalOfItsShortestDigits) {
  fixture::METING m;
  const std::shared_ptr<Binding> b = bind(m.WAARDE);
  const Picture ean = *Picture::parse("@n_13b");
  for (double v : {0.0, -0.0, 8700000005000.0, -3.0, 2.5, 0.1, 9007199254740991.0, 9007199254740992.0, 1e17, -1e17}) {
    m.WAARDE.set_real(v);
    const std::optional<Decimal> shown = b->number();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->to_string(), Decimal::from_double(v, 6).normalized().to_string()) << v;
    EXPECT_EQ(b->show(&ean), ean.format(Decimal::from_double(v, 6).normalized())) << v;
  }
}

}  // namespace
}  // namespace rt::ui
