// Text in the banks' Latin set: accents to their base letters, ligatures to two letters, every
// other sign a blank, the set's own signs kept.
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
      {"Straße, Æbeltoft, Œuvre, ĳs", "Strasse, AEbeltoft, OEuvre, ijs"},
      {"Melk & kaas; 5% € 12,- \"nu\"", "Melk   kaas  5    12,-  nu "},
      {"a/b-c?d:e(f)g.h,i'j+k", "a/b-c?d:e(f)g.h,i'j+k"},
      {"tab\there 日本 ×÷", "tab here      "},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(bank_latin(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace ovlogic
