#include "runtime/core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

TEST(Text, FitStringCutsWholeCharacters) {
  struct Case {
    std::string in;
    int n;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"Jansen", 3, "Jan"},
      {"Jansen", 6, "Jansen"},
      {"Jansen", 20, "Jansen"},
      {"Jansen", 0, ""},
      {"Jansen", -1, ""},
      {"", 5, ""},
      {"Café Noir", 4, "Café"},          // 2-byte character at the cut
      {"éé", 1, "é"},                     // never half of é
      {"a€b", 2, "a€"},                   // 3-byte character
      {"x😀y", 2, "x😀"},                 // 4-byte character
      {"x😀y", 1, "x"},
      {"caf\xE9 noir", 4, "café"},        // a stray cp1252 byte counts as one character
      {"ab\xC3", 3, "abÃ"},               // truncated sequence at the end
      {"\xE2\x82", 1, "â"},               // truncated 3-byte sequence: first byte alone
  };
  for (const auto& c : cases) {
    const std::string got = rt::fit_string(c.in, c.n);
    EXPECT_EQ(got, c.out) << "fit_string(\"" << c.in << "\", " << c.n << ")";
    EXPECT_TRUE(rt::is_valid_utf8(got));
  }
}

TEST(Text, Cp1252DiffersFromLatin1Only_0x80To0x9F) {
  // The characters as typed, one per byte 0x80..0x9F; an empty entry is an undefined byte.
  const char* const typed[32] = {"€", "",  "‚", "ƒ", "„", "…", "†", "‡", "ˆ", "‰", "Š",
                                 "‹", "Œ", "",  "Ž", "",  "",  "‘", "’", "“", "”", "•",
                                 "–", "—", "˜", "™", "š", "›", "œ", "",  "ž", "Ÿ"};
  for (int b = 0x80; b <= 0x9F; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string expect = *typed[b - 0x80] != '\0'
                                   ? std::string(typed[b - 0x80])
                                   : std::string{'\xC2', static_cast<char>(b)};  // U+0081 ...
    EXPECT_EQ(rt::cp1252_to_utf8(byte), expect) << "byte " << b;
  }
  EXPECT_EQ(rt::cp1252_to_utf8("\xA0\xE9\xFF"), "\u00A0éÿ");
  EXPECT_EQ(rt::unicode_to_cp1252(U'\u0080'), -1);  // only the undefined C1 bytes pass
  EXPECT_EQ(rt::unicode_to_cp1252(U'\u0081'), 0x81);
}

TEST(Text, AllBytesRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = rt::cp1252_to_utf8(all);
  EXPECT_TRUE(rt::is_valid_utf8(utf8));
  EXPECT_EQ(rt::char_count(utf8), 256u);
  EXPECT_EQ(rt::chars_outside_cp1252(utf8), "");
  EXPECT_EQ(rt::utf8_to_cp1252(utf8), all);
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(rt::unicode_to_cp1252(rt::cp1252_to_unicode(static_cast<unsigned char>(b))), b);
}

TEST(Text, CharactersOutsideTheCodePage) {
  const std::string text = "Ωmega → a€b ł Ω 😀";
  EXPECT_EQ(rt::chars_outside_cp1252(text), "Ω→ł😀");
  EXPECT_EQ(rt::utf8_to_cp1252(text), "?mega ? a\x80"
                                      "b ? ? ?");
  EXPECT_EQ(rt::utf8_to_cp1252("Ω", '_'), "_");
  EXPECT_EQ(rt::chars_outside_cp1252("Crème brûlée, € 5"), "");
}

TEST(Text, InvalidUtf8ReadsAsCp1252Bytes) {
  struct Case {
    std::string in;
    std::string as_utf8;  // what the functions read
  };
  const std::vector<Case> cases = {
      {"\x80", "€"},                          // stray continuation byte
      {"a\xE9z", "aéz"},                      // Latin text
      {"\xC0\xAF", "À¯"},                     // overlong '/'
      {"\xED\xA0\x80", "í\u00A0€"},           // surrogate U+D800
      {"\xF4\x90\x80\x80", "ô\u0090€€"},      // above U+10FFFF
      {"\xF0\x9F\x98", "ðŸ˜"},                // truncated 4-byte sequence
      {"\xFF\xFE", "ÿþ"},
      {"\xC3\xA9\xE9", "éé"},                 // valid and invalid side by side
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::lower(c.in), rt::lower(c.as_utf8)) << c.as_utf8;
    EXPECT_EQ(rt::char_count(c.in), rt::char_count(c.as_utf8)) << c.as_utf8;
    EXPECT_EQ(rt::compare_string(c.in, c.as_utf8), 0) << c.as_utf8;
    EXPECT_EQ(rt::utf8_to_cp1252(c.in), rt::utf8_to_cp1252(c.as_utf8)) << c.as_utf8;
    EXPECT_EQ(rt::to_valid_utf8(c.in), c.as_utf8);
    EXPECT_EQ(rt::fit_string(c.in, 10), c.as_utf8);
    std::string read;
    for (std::size_t at = 0; at < c.in.size();) rt::append_utf8(read, rt::next_char(c.in, at));
    EXPECT_EQ(read, c.as_utf8);
  }
  EXPECT_FALSE(rt::is_valid_utf8("a\xE9z"));
  EXPECT_TRUE(rt::is_valid_utf8("aéz"));
}

TEST(Text, RtrimCutsTrailingBlanksOnly) {
  EXPECT_EQ(rt::rtrim("Jan   "), "Jan");
  EXPECT_EQ(rt::rtrim("  Jan"), "  Jan");
  EXPECT_EQ(rt::rtrim("Jan\t"), "Jan\t");
  EXPECT_EQ(rt::rtrim("    "), "");
  EXPECT_EQ(rt::rtrim(""), "");
}

// Each cut takes blanks from its own end only; tabs and line breaks are text unless named.
TEST(Text, TrimsCutBlanksAtTheirOwnEnds) {
  struct Case {
    std::string_view in, left, both, blanks_and_tabs;
  };
  const std::vector<Case> cases = {
      {"  Jan  ", "Jan  ", "Jan", "Jan"},
      {"Jan", "Jan", "Jan", "Jan"},
      {"\t Jan \t", "\t Jan \t", "\t Jan \t", "Jan"},
      {" van der  Berg ", "van der  Berg ", "van der  Berg", "van der  Berg"},
      {"    ", "", "", ""},
      {"", "", "", ""},
      {" \xE9 ", "\xE9 ", "\xE9", "\xE9"},  // a byte of the old code page stays as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in));
    EXPECT_EQ(rt::ltrim(c.in), c.left);
    EXPECT_EQ(rt::strip(c.in), c.both);
    EXPECT_EQ(rt::stripped(c.in), c.both);
    EXPECT_EQ(rt::strip(c.in, " \t"), c.blanks_and_tabs);
    EXPECT_EQ(rt::rtrimmed(c.in), rt::rtrim(c.in));
  }
}

TEST(Text, CompareStringByCodePageOrder) {
  struct Case {
    std::string a, b;
    int expect;
  };
  const std::vector<Case> cases = {
      {"abc", "abc   ", 0},
      {"", "   ", 0},
      {"abc", "abd", -1},
      {"ab", "abc", -1},
      {"a", "a\t", 1},   // padded: ' ' after '\t'
      {"a", "a!", -1},
      {"Z", "a", -1},
      {"é", "É", 1},
      {"€", "é", -1},    // 0x80 before 0xE9, although U+20AC > U+00E9
      {"ÿ", "Ω", -1},    // outside the code page sorts last
      {"Ω", "😀", -1},
      {"€", "\x80", 0},  // a stray byte is the character it stands for
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sign(rt::compare_string(c.a, c.b)), c.expect) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(rt::compare_string(c.b, c.a)), -c.expect) << c.b << " vs " << c.a;
  }
}

TEST(Text, NocaseFoldsCodePageLettersKeepsAccents) {
  struct Case {
    std::string a, b;
    int expect;
  };
  const std::vector<Case> cases = {
      {"jansen", "JANSEN", 0},
      {"Jansen", "jansen   ", 0},
      {"é", "É", 0},
      {"š", "Š", 0},
      {"œuvre", "ŒUVRE", 0},
      {"ž", "Ž", 0},
      {"ÿ", "Ÿ", 0},
      {"Ÿ", "\xFF", 0},    // stray byte ÿ
      {"ß", "SS", 1},      // no capital in the code page: stays ß (0xDF)
      {"ß", "ß", 0},
      {"µ", "Μ", -1},      // micro sign stays; Greek capital is outside the code page
      {"×", "÷", -1},      // signs, no letters: 0xD7 and 0xF7 stay apart
      {"é", "e", 1},       // accents stay distinct
      {"E", "é", -1},
      {"Èa", "éA", -1},    // È (0xC8) before É (0xC9)
      {"z", "À", -1},      // Z (0x5A) before À (0xC0)
      {"a_", "A[", 1},     // folded: '_' (0x5F) after '[' (0x5B)
      {"abc", "ABCD", -1},
      {"ab", "AB\x01", 1}, // padded with spaces
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sign(rt::compare_nocase(c.a, c.b)), c.expect) << c.a << " vs " << c.b;
    EXPECT_EQ(sign(rt::compare_nocase(c.b, c.a)), -c.expect) << c.b << " vs " << c.a;
    EXPECT_EQ(rt::fold_nocase(c.a) == rt::fold_nocase(c.b), c.expect == 0) << c.a << " vs " << c.b;
  }
}

TEST(Text, EveryCodePageLetterPairFolds) {
  // Each small letter of the code page equals its capital; no two other characters meet.
  std::vector<std::string> chars;
  for (int b = 0; b < 256; ++b)
    chars.push_back(rt::cp1252_to_utf8(std::string(1, static_cast<char>(b))));
  int equal_pairs = 0;
  for (std::size_t x = 0; x < chars.size(); ++x)
    for (std::size_t y = x + 1; y < chars.size(); ++y)
      if (rt::compare_nocase(chars[x], chars[y]) == 0) {
        ++equal_pairs;
        EXPECT_EQ(rt::upper(chars[y]), chars[x]);
        EXPECT_EQ(rt::lower(chars[x]), chars[y]);
      }
  // 26 ASCII, 30 of 0xC0..0xDE (no ×), Š Œ Ž Ÿ.
  EXPECT_EQ(equal_pairs, 26 + 30 + 4);
}

TEST(Text, UpperLower) {
  EXPECT_EQ(rt::upper("àéîõü ÿ šœž ß µ ÷ ƒ Ω 1a"), "ÀÉÎÕÜ Ÿ ŠŒŽ ß µ ÷ ƒ Ω 1A");
  EXPECT_EQ(rt::lower("ÀÉÎÕÜ Ÿ ŠŒŽ × Ω 1A"), "àéîõü ÿ šœž × Ω 1a");
  EXPECT_EQ(rt::fold_nocase("Crème  "), "CRÈME");
}

}  // namespace
