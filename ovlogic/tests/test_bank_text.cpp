// Text in the banks' Latin set: accents to their base letters, ligatures to two letters, every
// other sign a blank, the set's own signs kept, trailing blanks gone.
#include <gtest/gtest.h>

#include "ovlogic/bank_text.h"

namespace ovlogic {
namespace {

TEST(BankText, LettersKeepTheirBaseAndOtherSignsBecomeBlanks) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Veevoer Oost", "Veevoer Oost"},
      {"Café 't Hoekje", "Cafe 't Hoekje"},
      {"Müller-Ødegård", "Muller-Odegard"},
      {"ÀÉÎÕÜÇÑÝ àéîõüçñýÿ", "AEIOUCNY aeioucnyy"},
      {"Łódź, Dvořák, Šťastný", "Lodz, Dvorak, Stastny"},
      {"Straße, Æbeltoft, Œuvre, ĳs, Café Ærø", "Strasse, AEbeltoft, OEuvre, ijs, Cafe AEro"},
      {"Þingvellir, Höfðaþing", "THingvellir, Hofdathing"},
      {"Melk & kaas; 5% € 12,- \"nu\"", "Melk   kaas  5    12,-  nu"},
      {"Jansen & Zn.", "Jansen   Zn."},
      {"prijs: €5,- ?+'", "prijs:  5,- ?+'"},
      {"a/b-c?d:e(f)g.h,i'j+k", "a/b-c?d:e(f)g.h,i'j+k"},
      {"<tag>\t\"x\"", " tag   x"},
      {"tab\there 日本 ×÷", "tab here"},
      {"factuur 12/3 (rest)  ", "factuur 12/3 (rest)"},
      // Bytes that are no UTF-8 are the stored texts' code page.
      {"Caf\xe9 \xff kapot", "Cafe y kapot"},
      {"Hoekje \xc3", "Hoekje A"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(bank_latin(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace ovlogic
