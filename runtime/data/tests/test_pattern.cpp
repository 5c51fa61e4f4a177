// The search pattern of the lists: what it finds, that a text which is no pattern is found as
// it stands, and that the piece of text the stores are asked for never leaves out a text the
// pattern finds (the stores see only that piece; a wrong piece hides rows without a trace).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/text.h"
#include "runtime/data/pattern.h"

namespace rt {
namespace {

TEST(TextPattern, FindsAsAPatternOrAsPlainText) {
  struct Case {
    std::string pattern, text;
    bool found;
    bool is_pattern;
  };
  const std::vector<Case> cases = {
      {"kaas", "Goudse KAAS jong", true, false},     // no special character: plain text, any case
      {"50%", "korting 50% op", true, false},
      {"^gou.*jong$", "Goudse kaas jong", true, true},
      {"^kaas", "Goudse kaas", false, true},
      {"fiets|auto", "AUTOBAND", true, true},
      {"m[0-9]+x", "bout M12x40", true, true},
      {"m[0-9]+x", "bout Mx40", false, true},
      {"crème", "CRÈME fraîche", true, false},         // accented capitals alike
      {"cr.me", "CRÈME fraîche", true, true},          // a dot is one character, not one byte
      {"(abc", "x(ABC)", true, false},                 // no valid pattern: searched as it stands
      {"a[b", "A[B", true, false},
      {"(a)\\1", "aa", false, false},                  // back-references are not offered: plain text
      {"(a)\\1", "x(A)\\1", true, false},
      {"\\d{3}", "nr 123", true, true},
      // Letters compare by the capitals the stores know: the kelvin sign and the long s are no
      // k and no s to a pattern either, as to a plain search.
      {"kaas.*", "\xe2\x84\xaa" "aas", false, true},
      {"kas.", "ka\xc5\xbf" "!", false, true},
      {"kas.", "ka\xc5\xbf" "! kas!", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + " in " + c.text);
    const TextPattern p(c.pattern);
    EXPECT_EQ(p.is_pattern(), c.is_pattern);
    EXPECT_EQ(p.found_in(c.text), c.found);
  }
}

TEST(TextPattern, AsksTheStoresOnlyForTextEveryMatchHolds) {
  struct Case {
    std::string pattern, required;
    std::vector<std::string> found;  // texts it finds, each of which must hold the piece
  };
  const std::vector<Case> cases = {
      {"goud.*jong", "GOUD", {"goudse jong", "GOUD jong"}},
      {"abcd?e", "ABC", {"abce", "abcde"}},            // an optional letter ends the piece
      {"ab*cde", "CDE", {"acde", "abbbcde"}},
      {"xy+zzz", "ZZZ", {"xyyyzzz"}},                  // once at least: kept, but what follows is apart
      {"wxy{0,2}zzzz", "ZZZZ", {"wxzzzz"}},
      {"wxy{2}z", "WXY", {"wxyyz"}},                   // a count of 1 or more keeps the letter
      {"fiets|auto", "", {"auto"}},                    // either: neither is required
      {"(rode|groene) appel", " APPEL", {"rode appel", "GROENE appel"}},
      {"m[0-9]+ bout", " BOUT", {"m8 bout"}},
      {"12\\.5 mm", "12.5 MM", {"12.5 mm"}},
      {"\\bdop\\b", "DOP", {"de dop is"}},
      {"kaas.*geit", "KAAS", {"KAAS geit"}},
      {"goudse.*kaas", "GOUDSE", {"Goudse jonge kaas"}},
      {"groß.", "GROß", {"GROßE"}},
      {"café.*", "CAFÉ", {"CAFÉ noir"}},
      {"^$", "", {""}},
      {"\\p{Lu}xyz", "", {"Axyz"}},                    // not read here: nothing asked of the stores
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const TextPattern p(c.pattern);
    ASSERT_TRUE(p.is_pattern());
    EXPECT_EQ(p.required_text(), c.required);
    for (const std::string& text : c.found) {
      EXPECT_TRUE(p.found_in(text)) << text;
      EXPECT_NE(upper(text).find(p.required_text()), std::string::npos) << text;
      for (const std::string& piece : p.required_pieces()) EXPECT_NE(upper(text).find(piece), std::string::npos) << piece;
    }
  }
  // Every piece of 3 characters or more is asked, so that a pattern selective only in the whole
  // is selective in the store too.
  EXPECT_EQ(TextPattern("^goudse.*kaas").required_pieces(), (std::vector<std::string>{"GOUDSE", "KAAS"}));
  EXPECT_EQ(TextPattern("ab.c").required_pieces(), (std::vector<std::string>{"AB"}));
  EXPECT_EQ(TextPattern("a|b").required_pieces(), (std::vector<std::string>{}));
}

// The pieces in their order, as a LIKE on the capitals: what the stores are asked besides the
// pieces, so it must hold for every text the pattern finds, and should leave out the texts that
// hold the pieces otherwise.
TEST(TextPattern, AsksTheStoresForThePiecesInTheirOrder) {
  struct Case {
    std::string pattern, like;
    std::vector<std::string> found;  // texts it finds: each fits the LIKE
    std::vector<std::string> left;   // texts that hold the pieces but do not fit
  };
  const std::vector<Case> cases = {
      {"^goudse.*kaas", "GOUDSE%KAAS%", {"Goudse boerenkaas", "GOUDSE KAAS"}, {"Jonge Goudse kaas", "kaas Goudse"}},
      {"goudse.*kaas", "%GOUDSE%KAAS%", {"Jonge Goudse kaas"}, {"kaas Goudse"}},
      {"kaas$", "%KAAS", {"Goudse kaas"}, {"kaas jong"}},
      {"^kaas$", "KAAS", {"KaaS"}, {"kaas "}},
      {"^gou.*jong$", "GOU%JONG", {"Goudse kaas jong"}, {"Goudse jong belegen"}},
      {"^m[0-9]+ bout", "M% BOUT%", {"M12 bout"}, {"de M12 bout"}},
      {"ab*c", "%A%C%", {"ac", "abbc"}, {"ca"}},                  // an optional letter leaves a gap
      {"^xy+z", "XY%Z%", {"xyyyz"}, {"axyz"}},
      {"^a.c", "A%C%", {"abc", "a%c"}, {"bac"}},
      // The LIKE's own wildcards and escape in the pattern are plain characters to it.
      {"^50%.*korting", "50\\%%KORTING%", {"50% extra korting"}, {"500 korting"}},
      {"^a_b.*c", "A\\_B%C%", {"a_b c"}, {"axb c"}},
      {"^a\\\\b.*c", "A\\\\B%C%", {"a\\b c"}, {"ab c"}},
      {"^12\\.5.*mm", "12.5%MM%", {"12.5 mm"}, {"12x5 mm"}},
      {"^café.*noir", "CAFÉ%NOIR%", {"Café noir"}, {"noir café"}},
      // No order to give: an alternative, a single piece without an anchor, an anchor that a
      // flag may make a line's, or a construct not read here.
      {"goudse|kaas", "", {"kaas"}, {}},
      {"^(goudse|edammer) kaas", "", {"Edammer kaas"}, {}},
      {"goudse+", "", {"goudsee"}, {}},
      {"go.*", "", {"goud"}, {}},
      {"(?m)kaas$", "", {"kaas\njong"}, {}},
      {"^\\p{Lu}xyz", "", {"Axyz"}, {}},
      {"^.*kaas", "", {"jonge kaas"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const TextPattern p(c.pattern);
    ASSERT_TRUE(p.is_pattern());
    EXPECT_EQ(p.required_like(), c.like);
    for (const std::string& text : c.found) {
      EXPECT_TRUE(p.found_in(text)) << text;
      EXPECT_TRUE(p.required_like().empty() || fits_like(upper(text), p.required_like())) << text;
    }
    for (const std::string& text : c.left) {
      EXPECT_FALSE(p.found_in(text)) << text;
      EXPECT_FALSE(fits_like(upper(text), p.required_like())) << text;
    }
  }
}

TEST(TextPattern, FitsALikeAsTheStoresDo) {
  struct Case {
    std::string capitals, like;
    bool fits;
  };
  const std::vector<Case> cases = {
      {"GOUDSE KAAS", "GOUDSE%KAAS%", true},
      {"GOUDSE KAAS", "GOUDSE%KAAS", true},
      {"GOUDSE KAASJE", "GOUDSE%KAAS", false},
      {"KAAS GOUDSE KAAS", "%GOUDSE%KAAS%", true},
      {"GOUDSE GOUDSE", "%GOUDSE%KAAS%", false},
      {"AAB", "%AB", true},                        // a '%' takes back what it took too little of
      {"ABAB", "%AB%AB", true},
      {"", "%", true},
      {"", "", true},
      {"A", "", false},
      {"50% OFF", "50\\%%", true},
      {"500 OFF", "50\\%%", false},
      {"A_B", "A\\_B", true},
      {"AXB", "A\\_B", false},
      {"AXB", "A_B", true},
      {"AÉB", "A_B", true},                        // one character, not one byte
      {"A\\B", "A\\\\B", true},
      {"CAFÉ NOIR", "CAF_%NOIR", true},
  };
  for (const Case& c : cases) EXPECT_EQ(fits_like(c.capitals, c.like), c.fits) << c.capitals << " LIKE " << c.like;
}

TEST(TextPattern, RunsInTimeLinearInTheText) {
  // The pattern that makes a backtracking matcher take exponential time answers at once.
  const TextPattern p("(a+)+$");
  EXPECT_FALSE(p.found_in(std::string(5000, 'a') + "!"));
  EXPECT_EQ(&text_pattern("(a+)+$"), &text_pattern("(a+)+$"));  // compiled once per thread
}

}  // namespace
}  // namespace rt
