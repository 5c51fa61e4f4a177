// The order of NOCASE keys and its sort form, which both storage drivers index.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/text.h"

namespace {

// Pins down one ordering reached in two ways: comparing two strings directly, and comparing the
// sort keys built from them. The first test runs hand-ordered pairs through both, so a change to
// one that the other does not follow fails. The second goes through the whole code page and checks
// that sort forms coincide exactly where the case-blind comparison finds two characters equal.
int sign(int x) { return (x > 0) - (x < 0); }

TEST(KeyOrder, DutchAlphabeticalOrderWithCapitalsFolded) {
  struct Case {
    const char* a;
    const char* b;
    int expect;
  };
  // Trailing spaces do not count, so "" equals " ", and " " sorts before a tab as an empty text
  // would.
  const Case cases[] = {
      {"e", "é", -1},     {"é", "ë", -1},      {"ë", "f", -1},    {"é", "è", -1},  {"è", "ê", -1},
      {"a", "á", -1},     {"á", "à", -1},      {"à", "ä", -1},    {"ä", "b", -1},  {"c", "ç", -1},
      {"ç", "d", -1},     {"i", "ï", -1},      {"ï", "j", -1},    {"o", "ö", -1},  {"ö", "p", -1},
      {"u", "ü", -1},     {"ü", "v", -1},      {"n", "ñ", -1},    {"ñ", "o", -1},  {"y", "ÿ", -1},
      {"ÿ", "z", -1},     {"éa", "eb", -1},    {"Zeeman", "élan", 1},
      {"É", "é", 0},      {"Jansen", "jansen  ", 0},           {"é", "e", 1},   {"E", "é", -1},
      {"9", "a", -1},     {"10", "9", -1},     {"", "0", -1},     {"a b", "ab", -1}, {"a", "a b", -1},
      {"!", "0", -1},     {"€", "0", -1},      {"z", "Þ", -1},    {"Þ", "Ω", -1},  {"s", "ß", -1},
      {"ß", "st", -1},    {" ", "\t", -1},  {"\t", "!", -1},      {"", " ", 0},
      // Two letters each, as the Dutch dictionary has them, right after the letters they
      // stand for; capitals fold where the code page has them (not Ĳ and ĳ).
      {"Strasse", "Straße", -1}, {"Straße", "Strast", -1}, {"Strassen", "Straße", 1}, {"STRASSE", "straße", -1},
      {"œuvre", "oud", -1}, {"oever", "œuvre", 1}, {"Œuvre", "œuvre", 0}, {"oe", "œ", -1},
      {"ae", "æ", -1},    {"æ", "af", -1},     {"Æther", "æther", 0}, {"adres", "æ", -1},
      {"ijs", "ĳs", -1},  {"ĳs", "ik", -1},    {"Ĳs", "ĳs", -1},  {"ĳzer", "ijzel", 1},
  };
  std::string ka, kb;
  for (const auto& c : cases) {
    EXPECT_EQ(sign(rt::collate_nocase(c.a, c.b)), c.expect) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign; an expected 0 stays 0.
    EXPECT_EQ(sign(rt::collate_nocase(c.b, c.a)), -c.expect) << c.b << " vs " << c.a;
    rt::nocase_sort_key(c.a, ka);
    rt::nocase_sort_key(c.b, kb);
    // std::string compares bytes as unsigned, so UTF-8 lead bytes above 127 sort after ASCII.
    EXPECT_EQ(sign(ka.compare(kb)), c.expect) << c.a << " vs " << c.b;
  }
}

TEST(KeyOrder, EveryCodePageCharacterHasItsOwnSortFormUnlessItFoldsToAnother) {
  std::vector<std::string> chars, forms;
  for (int b = 0; b < 256; ++b) {
    // The explicit length keeps byte 0 as a one-character string, so the check for '\0' below
    // covers it too.
    chars.push_back(rt::cp1252_to_utf8(std::string(1, static_cast<char>(b))));
    forms.push_back(rt::nocase_sort_key(chars.back()));
    EXPECT_TRUE(rt::is_valid_utf8(forms.back())) << b;
    EXPECT_EQ(forms.back().find('\0'), std::string::npos) << b;
  }
  // Each pair is taken once, and the indexes are the code page bytes: C9 and E9 (É and é) must
  // share a form.
  for (std::size_t x = 0; x < chars.size(); ++x)
    for (std::size_t y = x + 1; y < chars.size(); ++y)
      EXPECT_EQ(forms[x] == forms[y], rt::compare_nocase(chars[x], chars[y]) == 0)
          << std::hex << x << " / " << y;
}

}  // namespace
