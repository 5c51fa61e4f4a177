// The layout rules that need no table: the kinds' texts, the number a copy proposes, the layout
// unit on paper and how a row looks.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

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

// A4 inside margins of 10 mm: 7480 thousandths of an inch upright, 10905 lying.
TEST(Layouts, TheLayoutsPageAreaFillsTheReportsAndBackAgain) {
  const struct {
    bool landscape;
    int layout, report;
  } cases[] = {{false, 0, 0},       {false, 380, 7480}, {false, 190, 3740}, {false, 50, 984},  {false, 1, 20},
               {false, -7, -138},   {false, 640, 12598}, {true, 570, 10905}, {true, 285, 5453}, {true, 210, 4018}};
  for (const auto& c : cases) {
    const ovlogic::LayoutScale scale = ovlogic::layout_scale(c.landscape ? 10905 : 7480, c.landscape);
    EXPECT_EQ(scale.to_report(c.layout), c.report) << c.layout;
    // Back within one layout unit: the designer finds what it stored.
    EXPECT_EQ(scale.to_layout(c.report), c.layout) << c.report;
  }
  // Of a report that has no page area yet nothing is divided by zero.
  EXPECT_EQ(ovlogic::layout_scale(0, false).to_layout(500), 0);
}

TEST(Layouts, ARowLooksLikeItsLayoutWhereItSaysNothing) {
  using ovlogic::LayoutRowStyle;
  const struct {
    LayoutRowStyle row;
    const char* layout_font;
    int layout_size;
    const char* font;
    int size;
    bool styled;
    std::optional<int> width, height;
  } cases[] = {
      {{.font = "Courier  ", .size = 12}, "Arial", 9, "Courier", 12, false, {}, {}},
      {{.font = "", .size = 0, .bold = true}, "Arial", 9, "Arial", 9, true, {}, {}},
      {{.font = "", .size = 0, .italic = true, .width = 40, .height = 12}, "", 0, "Arial", 0, true, 40, 12},
      {{.width = 40, .height = 0, .line = true}, "Tahoma", 8, "Tahoma", 8, false, 40, 0},
  };
  for (const auto& c : cases) {
    const ovlogic::LayoutRowLook look = ovlogic::layout_row_look(c.row, c.layout_font, c.layout_size, "Arial");
    EXPECT_EQ(look.font, c.font);
    EXPECT_EQ(look.size, c.size);
    EXPECT_EQ(look.styled, c.styled);
    EXPECT_EQ(look.width, c.width);
    EXPECT_EQ(look.height, c.height);
  }
  const ovlogic::LayoutRowLook both = ovlogic::layout_row_look({.bold = true, .italic = true, .hidden = true}, "", 0);
  EXPECT_TRUE(both.bold && both.italic && both.hidden);
  EXPECT_EQ(both.font, "");  // the printing side has no fallback of its own: the report's font stays
}

}  // namespace
