/*
 * Feeds small texts to the delimited and the fixed-width source, drains them with all_rows, and
 * compares the cells and the line each row starts on. Cells and lines are pulled apart first, so
 * that a failure shows which of the two is wrong. Expected cells are UTF-8, whatever the encoding
 * of the input.
 */
#include "runtime/core/table_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rt {
namespace {

using Cells = std::vector<std::vector<std::string>>;

Cells cells_of(const std::vector<SourceRow>& rows) {
  Cells out;
  for (const SourceRow& r : rows) out.push_back(r.cells);
  return out;
}

std::vector<std::size_t> lines_of(const std::vector<SourceRow>& rows) {
  std::vector<std::size_t> out;
  for (const SourceRow& r : rows) out.push_back(r.line);
  return out;
}

// The source is given a view, so the bytes must outlive this call. Temporaries such as wide +
// "\nlast\n" do, as they last until the end of the caller's full expression.
std::vector<SourceRow> delimited(std::string_view bytes, char separator = ';', bool quoted = true) {
  DelimitedSource source(bytes, {.separator = separator, .quoted = quoted});
  return all_rows(source);
}

TEST(TableSource, DelimitedCellsFollowTheQuotingRules) {
  struct Case {
    const char* name;
    std::string bytes;
    Cells cells;
    std::vector<std::size_t> lines;
  };
  const Case cases[] = {
      {"plain, LF", "a;b\nc;d\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"CR LF, no end of line at the end", "a;b\r\nc;d", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"empty cells and an empty line", ";a;\n\nb", {{"", "a", ""}, {""}, {"b"}}, {1, 2, 3}},
      {"separator inside quotes", "\"a;b\";c\n", {{"a;b", "c"}}, {1}},
      {"doubled quote", "\"say \"\"hi\"\"\";x\n", {{"say \"hi\"", "x"}}, {1}},
      {"line break inside quotes counts its line", "\"one\r\ntwo\";x\ny;z\n", {{"one\r\ntwo", "x"}, {"y", "z"}}, {1, 3}},
      {"quoted empty cell", "\"\";\"\"\n", {{"", ""}}, {1}},
      {"quote inside an unquoted cell stays", "5\" pipe;x\n", {{"5\" pipe", "x"}}, {1}},
      {"blanks kept as they stand", " a ; b \n", {{" a ", " b "}}, {1}},
      {"unclosed quote runs to the end", "\"open;x\ny\n", {{"open;x\ny\n"}}, {1}},
  };
  for (const Case& c : cases) {
    const std::vector<SourceRow> rows = delimited(c.bytes);
    EXPECT_EQ(cells_of(rows), c.cells) << c.name;
    EXPECT_EQ(lines_of(rows), c.lines) << c.name;
  }
  // The unquoted form (the stock mutation files) and another separator.
  EXPECT_EQ(cells_of(delimited("\"a;b\";c\n", ';', false)), (Cells{{"\"a", "b\"", "c"}}));
  EXPECT_EQ(cells_of(delimited("1,5;x,\"y,z\"\n", ',')), (Cells{{"1", "5;x", "y,z"}}));
}

TEST(TableSource, TextIsReadAsUtf8OrCodePage1252AsTheBytesSay) {
  // "Café ;€" in UTF-8 with and without its mark, and in code page 1252.
  const std::string utf8 = "Caf\xC3\xA9;\xE2\x82\xAC\n";
  const Cells expected{{"Caf\xC3\xA9", "\xE2\x82\xAC"}};
  EXPECT_EQ(cells_of(delimited(utf8)), expected);
  EXPECT_EQ(cells_of(delimited("\xEF\xBB\xBF" + utf8)), expected);
  // 0xE9 followed by ';' is no valid UTF-8 sequence, so the text is taken as code page 1252, where
  // 0xE9 is é and 0x80 is €.
  EXPECT_EQ(cells_of(delimited("Caf\xE9;\x80\n")), expected);
}

TEST(TableSource, NothingIsCutOfAWideOrLongLine) {
  std::string wide;
  for (int c = 1; c <= 10000; ++c) wide += (c > 1 ? ";" : "") + std::to_string(c);
  const std::vector<SourceRow> rows = delimited(wide + "\nlast\n");
  ASSERT_EQ(rows.size(), 2U);
  ASSERT_EQ(rows[0].cells.size(), 10000U);
  EXPECT_EQ(rows[0].cells[9999], "10000");
  EXPECT_EQ(rows[1].line, 2U);

  const std::string long_cell(100 * 1024, 'x');
  const std::vector<SourceRow> long_rows = delimited("a;" + long_cell + ";z\n");
  ASSERT_EQ(long_rows.size(), 1U);
  EXPECT_EQ(long_rows[0].cells, (std::vector<std::string>{"a", long_cell, "z"}));
}

TEST(TableSource, FixedWidthLinesAreCutAtTheColumnsSet) {
  const std::string bytes = "A001  Schroef     12,50\r\nB2    Mo\xC3\xABr\n\nC3    Lang genoeg voor alles 1\n";
  // The numbers are starting columns counted from 1, not widths, and need not be in order: they
  // cut at 1, 7 and 19, and the cells come out from left to right. In the last line "Lang genoeg "
  // fills columns 7 to 18, so "voor" opens the third cell. Trailing blanks go, and a line that
  // stops early still gives three cells.
  FixedWidthSource source(bytes, {7, 1, 19});
  const std::vector<SourceRow> rows = all_rows(source);
  EXPECT_EQ(cells_of(rows), (Cells{{"A001", "Schroef", "12,50"},
                                    {"B2", "Mo\xC3\xABr", ""},
                                    {"", "", ""},
                                    {"C3", "Lang genoeg", "voor alles 1"}}));
  EXPECT_EQ(lines_of(rows), (std::vector<std::size_t>{1, 2, 3, 4}));
  // No columns set: the line is one cell.
  FixedWidthSource whole("een regel  \n", {});
  EXPECT_EQ(cells_of(all_rows(whole)), (Cells{{"een regel"}}));
}

}  // namespace
}  // namespace rt
