// The layout rules that need no table: the kinds' texts and the number a copy proposes.

#include <gtest/gtest.h>

#include <cstdint>

#include "ovlogic/layouts.h"

namespace {

TEST(Layouts, ACopyProposesTheNextUserNumberCountedAsAByte) {
  const struct {
    std::uint8_t highest;
    std::uint8_t proposed;
  } cases[] = {{0, 20}, {18, 20}, {19, 20}, {20, 21}, {25, 26}, {254, 255}, {255, 20}};
  for (const auto& c : cases) EXPECT_EQ(ovlogic::proposed_layout_number(c.highest), c.proposed) << int(c.highest);
}

TEST(Layouts, TheListNamesEachKindAndNothingForAnotherLetter) {
  EXPECT_EQ(ovlogic::layout_kind_text("A"), "Prijsaanvraag");
  EXPECT_EQ(ovlogic::layout_kind_text("C"), "Afroepcontract");
  EXPECT_EQ(ovlogic::layout_kind_text("X"), "");
  EXPECT_EQ(ovlogic::layout_kind_text(""), "");
  EXPECT_TRUE(ovlogic::layout_kind_choices().starts_with("Rekeningoverzicht|#R|Aanmaning|#M|"));
}

}  // namespace
