// The list's text search over several fields: plain text or a pattern, beside the list's own
// conditions and its expired rows, read again when the text changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/core/settings_store.h"
#include "runtime/ui/binding.h"
#include "runtime/ui/kit/tests/kit_fixture.h"

namespace rt::ui::kit_testing {
namespace {

using fixture::CodeTableTest;
using testing::Screen;
using Codes = std::vector<std::string>;

class KitListSearchTest : public CodeTableTest {
protected:
  Codes codes(Screen& s) {
    Codes out;
    for (const auto& row : s.rows("?Browse")) out.push_back(row.at(1));
    return out;
  }
};

TEST_F(KitListSearchTest, FindsTheTextInAnyFieldAsTextOrAsAPattern) {
  seed({{"AB1", "Mango geel", 0, 0}, {"XY2", "Appel", 0, 0}, {"MAN", "Peer", 0, 0}, {"OUD", "Mango oud", 0, 1}});
  struct Case {
    bool pattern;
    std::string text;
    Codes codes;
  };
  const std::vector<Case> cases = {
      {false, "", {"AB1", "MAN", "XY2"}},        // blank: every row the list shows
      {false, "man", {"AB1", "MAN"}},            // the name or the code, without case
      {false, "  ", {"AB1", "MAN", "XY2"}},
      {false, "p.l", {}},                        // plain: the dot is a dot
      {true, "p.l", {"XY2"}},
      {true, "^man", {"AB1", "MAN"}},
      {true, "[0-9]$", {"AB1", "XY2"}},
      {true, "geel|peer", {"AB1", "MAN"}},
      {true, "(ma", {}},                         // no pattern: the text as it stands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.pattern ? "pattern " : "text ") + c.text);
    auto run = driver_->start("BrowseCode", [this, c] {
      Tables t;
      std::string text;
      ListDecl d = code_list(t);
      d.search = {.fields = {&t.TST.CODE, &t.TST.NAAM}, .text = [&text] { return text; },
                  .pattern = [&c] { return c.pattern; }};
      d.controls = {{.kind = ListControl::Kind::Entry, .name = "?Zoek", .value = bind(text), .picture = "@s20",
                     .after = ListControl::After::Refill}};
      Calls calls;
      return run_list(d, recording_call(Request::None, settings_.get(), calls));
    });
    Screen s = run.screen();
    EXPECT_EQ(codes(s), (Codes{"AB1", "MAN", "XY2"}));
    s.type("?Zoek", c.text);
    EXPECT_EQ(codes(s), c.codes);
    // The expired rows join the search's rows, not every row.
    s.check("?ToonVervallen", true);
    Codes with_expired = c.codes;
    if (c.text == "man" || c.text == "^man" || c.text.find_first_not_of(' ') == std::string::npos)
      with_expired.push_back("OUD");
    std::sort(with_expired.begin(), with_expired.end());
    EXPECT_EQ(codes(s), with_expired);
    s.close();
    run.result();
  }
}

}  // namespace
}  // namespace rt::ui::kit_testing
