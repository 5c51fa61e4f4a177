// The engine's pages as display lists, measured with FixedMetrics: a character is 10000/144
// thousandths of an inch wide at 10 points and a line 166 high.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/data/table.h"
#include "runtime/report/renderer.h"
#include "tests/report_fixture.h"

namespace rt::report {
namespace {

using fixture::has_text;
using fixture::KeepPages;
using fixture::reading_order;
using fixture::text_item;

struct LANDTEST : Table<LANDTEST> {
  static TableInfo info() {
    TableInfo i;
    i.label = "LANDTEST";
    i.prefix = "LND";
    i.display_name = "Land";
    i.file_name = [] { return std::string("LANDTEST"); };
    return i;
  }
  Str<3> CODE{this, "CODE"};
  Str<30> NAAM{this, "NAAM"};
  Key CodeKey{this, "CodeKey", {CODE}, key::PRIMARY};
};

constexpr int margin = mm(10);  // 394
constexpr int line_height = 166;  // FixedMetrics at 10 points

// A code table's list: title, page number and column titles in the header, one line per row,
// a footer under a rule.
Report code_table_report(LANDTEST& lnd, std::string& administration) {
  Report r;
  r.info.title = "Landen";
  r.header = band("HEADER", 900, {
      text("Landen", {0, 0, 3000, 0}).bold().size(14),
      page_number("@n~blad: ~_9", {6000, 0, 1400, 0}),
      value(ui::bind(administration), "@s40", {0, 300, 4000, 0}),
      box({0, 600, 7480, 250}),
      text("Code", {50, 640, 800, 0}),
      text("Naam", {900, 640, 3000, 0}),
  });
  r.footer = band("FOOTER", 300, {
      line(0, 0, 7480, 0),
      text("voettekst", {0, 50, 3000, 0}),
  });
  r.bands.push_back(band("DETAIL", 200, {
      field(lnd.CODE, "@s3", {50, 0, 800, 0}),
      field(lnd.NAAM, "@s30", {900, 0, 4000, 0}),
  }));
  return r;
}

// A text in a table's columns stands clear of the edges on both sides, over as many columns as
// it spans, and may be moved down its band without changing its columns.
TEST(ReportLayout, ACellSpansItsColumnsInsideTheirEdges) {
  const std::vector<int> edges = {0, 1000, 1600, 3000};
  struct Case {
    std::size_t column, span;
    Rect expected;
  };
  const Case cases[] = {
      {0, 1, {inset, 0, 1000 - 2 * inset, 0}},
      {1, 1, {1000 + inset, 0, 600 - 2 * inset, 0}},
      {1, 2, {1000 + inset, 0, 2000 - 2 * inset, 0}},
      {0, 3, {inset, 0, 3000 - 2 * inset, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column * 10 + c.span);
    EXPECT_EQ(cell(edges, c.column, c.span), c.expected);
  }
  const Rect moved = at(cell(edges, 2), 240);
  EXPECT_EQ(moved, (Rect{1600 + inset, 240, 1400 - 2 * inset, 0}));
}

TEST(ReportLayout, CodeTableListFillsPagesUnderItsHeaderAndAboveItsFooter) {
  LANDTEST lnd;
  std::string administration = "001 - Proefbedrijf";
  Report r = code_table_report(lnd, administration);
  FixedMetrics metrics;
  KeepPages sink;
  Renderer renderer(r, sink, metrics);
  // Body 10905 high; bands flow from 900 to 10605: 48 rows of 200.
  for (int i = 1; i <= 50; ++i) {
    lnd.CODE = (i < 10 ? "C0" : "C") + std::to_string(i);
    lnd.NAAM = "Land " + std::to_string(i);
    renderer.row();
  }
  renderer.finish();

  ASSERT_EQ(sink.pages.size(), 2u);
  const Page& first = sink.pages[0];
  EXPECT_EQ(first.number, 1);
  EXPECT_EQ(first.width, 8268);
  EXPECT_EQ(first.height, 11693);

  const TextItem title = text_item(first, "Landen");
  EXPECT_EQ(title.box, (Rect{margin, margin, 3000, 14 * 1000 / 60}));
  EXPECT_EQ(title.font, (Font{.family = "Arial", .size = 14, .bold = true}));
  EXPECT_EQ(text_item(first, "blad: 1").box.x, margin + 6000) << "the picture's blanks are trimmed";
  EXPECT_EQ(text_item(sink.pages[1], "blad: 2").box.y, margin);
  EXPECT_TRUE(has_text(first, "001 - Proefbedrijf"));

  EXPECT_EQ(text_item(first, "C01").box.y, margin + 900);
  EXPECT_EQ(text_item(first, "Land 1").box, (Rect{margin + 900, margin + 900, 4000, line_height}));
  EXPECT_EQ(text_item(first, "C48").box.y, margin + 900 + 47 * 200);
  EXPECT_FALSE(has_text(first, "C49"));
  EXPECT_EQ(text_item(sink.pages[1], "C49").box.y, margin + 900);
  EXPECT_TRUE(has_text(sink.pages[1], "C50"));

  const int footer_top = margin + 10905 - 300;
  EXPECT_EQ(text_item(first, "voettekst").box.y, footer_top + 50);
  EXPECT_EQ(text_item(sink.pages[1], "voettekst").box.y, footer_top + 50) << "the footer stays at the foot";
  bool rule = false;
  for (const Item& item : first.items)
    if (const auto* l = std::get_if<LineItem>(&item))
      rule = rule || (*l == LineItem{.x1 = margin, .y1 = footer_top, .x2 = margin + 7480, .y2 = footer_top});
  EXPECT_TRUE(rule);
  bool column_box = false;
  for (const Item& item : first.items)
    if (const auto* b = std::get_if<BoxItem>(&item)) column_box = b->box == Rect{margin, margin + 600, 7480, 250};
  EXPECT_TRUE(column_box);
}

TEST(ReportLayout, AReportWithoutRowsPrintsOnePageWithHeaderAndFooter) {
  LANDTEST lnd;
  std::string administration;
  Report r = code_table_report(lnd, administration);
  FixedMetrics metrics;
  KeepPages sink;
  Renderer renderer(r, sink, metrics);
  renderer.finish();
  ASSERT_EQ(sink.pages.size(), 1u);
  EXPECT_EQ(reading_order(sink.pages[0]), (std::vector<std::string>{"Landen", "blad: 1", "Code", "Naam", "voettekst"}));
}

TEST(ReportLayout, DetailAreaOfALayoutPlacesBandsAndFooter) {
  LANDTEST lnd;
  std::string administration;
  Report r = code_table_report(lnd, administration);
  r.detail_top = 1000;
  r.detail_height = 450;  // two rows of 200
  FixedMetrics metrics;
  KeepPages sink;
  Renderer renderer(r, sink, metrics);
  for (const char* code : {"AA", "BB", "CC"}) {
    lnd.CODE = code;
    renderer.row();
  }
  renderer.finish();
  ASSERT_EQ(sink.pages.size(), 2u);
  EXPECT_EQ(text_item(sink.pages[0], "AA").box.y, margin + 1000);
  EXPECT_EQ(text_item(sink.pages[0], "BB").box.y, margin + 1200);
  EXPECT_EQ(text_item(sink.pages[1], "CC").box.y, margin + 1000);
  EXPECT_EQ(text_item(sink.pages[0], "voettekst").box.y, margin + 1450 + 50);
}

// Rows of a category and an amount, grouped by category, with the totals of each kind.
struct Sales {
  std::string category;
  Decimal amount;
};

TEST(ReportLayout, GroupsPrintHeadersFootersAndTotalsAtEachBreak) {
  std::string category;
  Decimal amount;
  auto amount_value = ui::bind(amount);
  Report r;
  r.groups.push_back(group(
      "CATEGORIE", ui::bind(category),
      band("KOP", 200, {expression([&] { return "Groep " + category; }, "", {0, 0, 2000, 0})}),
      band("VOET", 200, {
          expression([&] { return "Totaal " + category; }, "", {0, 0, 1000, 0}),
          total(Aggregate::Sum, amount_value, "@n9.2", {1000, 0, 700, 0}).reset_on_group("CATEGORIE"),
          total(Aggregate::Count, nullptr, "@n3", {1700, 0, 300, 0}).reset_on_group("categorie"),
          total(Aggregate::Average, amount_value, "@n9.2", {2000, 0, 700, 0}).reset_on_group("CATEGORIE"),
          total(Aggregate::Min, amount_value, "@n9.2", {2700, 0, 700, 0}).reset_on_group("CATEGORIE"),
          total(Aggregate::Max, amount_value, "@n9.2", {3400, 0, 700, 0}).reset_on_group("CATEGORIE"),
          value(amount_value, "@n9.2", {4100, 0, 700, 0}),
      })));
  r.bands.push_back(band("DETAIL", 200, {
      value(ui::bind(category), "", {200, 0, 500, 0}),
      value(amount_value, "@n9.2", {1000, 0, 700, 0}),
  }));
  r.bands.push_back(band("EIND", 200, {
      text("Alles", {0, 0, 1000, 0}),
      total(Aggregate::Sum, amount_value, "@n9.2", {1000, 0, 700, 0}),
      total(Aggregate::Count, nullptr, "@n3", {1700, 0, 300, 0}),
  }).on_request());
  FixedMetrics metrics;
  KeepPages sink;
  Renderer renderer(r, sink, metrics);
  for (const Sales& s : std::vector<Sales>{{"A", 10}, {"A", 20}, {"A", 30}, {"B", 5}}) {
    category = s.category;
    amount = s.amount;
    renderer.row();
  }
  // After the last row the buffers move on (a view read past its end clears them): the
  // footer still shows the group's last row.
  category = "Z";
  amount = Decimal(99);
  renderer.end_groups();
  renderer.print("EIND");
  renderer.finish();

  ASSERT_EQ(sink.pages.size(), 1u);
  EXPECT_EQ(reading_order(sink.pages[0]), (std::vector<std::string>{
      "Groep A", "A", "10,00", "A", "20,00", "A", "30,00",
      "Totaal A", "60,00", "3", "20,00", "10,00", "30,00", "30,00",
      "Groep B", "B", "5,00",
      "Totaal B", "5,00", "1", "5,00", "5,00", "5,00", "5,00",
      "Alles", "65,00", "4"}));
}

// A group left out whole by its rows (an expired product with its lines): its footer asks with
// the group's last row, as it shows that row's values, not with the row that broke the group.
TEST(ReportLayout, AGroupFooterPrintsOrNotAsItsGroupsLastRowSays) {
  std::string category;
  bool shown = false;
  const auto when = [&] { return shown; };
  Band header = band("KOP", 200, {expression([&] { return "Groep " + category; }, "", {0, 0, 2000, 0})});
  Band footer = band("VOET", 200, {expression([&] { return "Totaal " + category; }, "", {0, 0, 2000, 0})});
  Report r;
  r.groups.push_back(group("G", ui::bind(category), header.only_when(when), footer.only_when(when)));
  r.bands.push_back(band("DETAIL", 200, {value(ui::bind(category), "", {200, 0, 500, 0})}).only_when(when));
  FixedMetrics metrics;
  KeepPages sink;
  Renderer renderer(r, sink, metrics);
  for (const auto& [c, s] : std::vector<std::pair<std::string, bool>>{{"A", false}, {"A", false}, {"B", true}, {"C", false}}) {
    category = c;
    shown = s;
    renderer.row();
  }
  renderer.finish();
  ASSERT_EQ(sink.pages.size(), 1u);
  EXPECT_EQ(reading_order(sink.pages[0]), (std::vector<std::string>{"Groep B", "B", "Totaal B"}));
}

TEST(ReportLayout, PageTotalsRepeatedHeadersAndHeadersKeptWithTheirFirstRow) {
  // A page 2000 high without margins: header and footer 200 each leave room for 8 bands.
  std::string code, category;
  Report r;
  r.page = PageFormat{.width = 4000, .height = 2000, .left = 0, .top = 0, .right = 0, .bottom = 0};
  r.header = band("HEADER", 200, {text("Kop", {0, 0, 1000, 0})});
  r.footer = band("FOOTER", 200, {
      total(Aggregate::Count, nullptr, "@n~rijen: ~_9", {0, 0, 2000, 0}).reset_on_page(),
      page_number("@n~blad: ~_9", {2000, 0, 2000, 0}),
  });
  Band header = band("GROEPKOP", 200, {expression([&] { return "Groep " + category; }, "", {0, 0, 2000, 0})});
  header.keep_with_next();
  r.groups.push_back(group("G", ui::bind(category), header, Band{}, true));
  r.bands.push_back(band("DETAIL", 200, {value(ui::bind(code), "", {200, 0, 1000, 0})}));
  FixedMetrics metrics;
  KeepPages sink;
  Renderer renderer(r, sink, metrics);
  for (int i = 1; i <= 13; ++i) {
    category = "A";
    code = "A" + std::to_string(i);
    renderer.row();
  }
  category = "B";
  code = "B1";
  renderer.row();
  renderer.finish();

  ASSERT_EQ(sink.pages.size(), 3u);
  EXPECT_EQ(reading_order(sink.pages[0]), (std::vector<std::string>{
      "Kop", "Groep A", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "rijen: 7", "blad: 1"}));
  // The group runs on: its header comes again. Its own header would fit at the foot of the
  // page, but not with its first row, so both go to the next page.
  EXPECT_EQ(reading_order(sink.pages[1]), (std::vector<std::string>{
      "Kop", "Groep A", "A8", "A9", "A10", "A11", "A12", "A13", "rijen: 6", "blad: 2"}));
  EXPECT_EQ(reading_order(sink.pages[2]), (std::vector<std::string>{"Kop", "Groep B", "B1", "rijen: 1", "blad: 3"}));
  EXPECT_EQ(text_item(sink.pages[2], "Groep B").box.y, 200);
}

TEST(ReportLayout, WrappedTextGrowsItsBandMovesWhatIsBelowAndStretchesItsBox) {
  std::string description;
  Report r;
  r.bands.push_back(band("DETAIL", 400, {
      box({0, 0, 3000, 400}),
      value(ui::bind(description), "", {100, 50, 1000, 0}).wrapping(),
      text("naast", {2000, 50, 500, 0}),
      text("onder", {100, 230, 500, 0}),
  }));
  r.bands.push_back(band("VOLGENDE", 200, {text("volgende", {0, 0, 1000, 0})}));
  FixedMetrics metrics;
  KeepPages sink;
  Renderer renderer(r, sink, metrics);
  description = "een lange omschrijving die over vier regels loopt";
  renderer.row();
  renderer.finish();

  const Page& page = sink.pages.at(0);
  EXPECT_EQ(reading_order(page), (std::vector<std::string>{
      "een lange", "naast", "omschrijving", "die over vier", "regels loopt", "onder", "volgende"}));
  const int grown = 3 * line_height;  // four lines where one was designed
  EXPECT_EQ(text_item(page, "regels loopt").box, (Rect{margin + 100, margin + 50 + 3 * line_height, 1000, line_height}));
  EXPECT_EQ(text_item(page, "naast").box.y, margin + 50);
  EXPECT_EQ(text_item(page, "onder").box.y, margin + 230 + grown);
  EXPECT_EQ(text_item(page, "volgende").box.y, margin + 400 + grown);
  for (const Item& item : page.items) {
    if (const auto* b = std::get_if<BoxItem>(&item)) {
      EXPECT_EQ(b->box.height, 400 + grown);
    }
  }
}

// A label of a fixed size: its text keeps to the designed lines and the band to its height,
// however many lines the text has, so the next label stands where the sheet has it.
TEST(ReportLayout, ClippedWrappedTextKeepsToItsDesignedLinesAndBand) {
  std::string label;
  Report r;
  Control field = value(ui::bind(label), "", {100, 0, 1000, 2 * line_height + 10}).wrapping();
  field.clip_lines = true;
  r.bands.push_back(band("DETAIL", 500, {field}));
  FixedMetrics metrics;
  KeepPages sink;
  Renderer renderer(r, sink, metrics);
  for (const char* text : {"een\ntwee\ndrie\nvier", "vijf"}) {
    label = text;
    renderer.row();
  }
  renderer.finish();

  const Page& page = sink.pages.at(0);
  EXPECT_EQ(reading_order(page), (std::vector<std::string>{"een", "twee", "vijf"}));
  EXPECT_EQ(text_item(page, "vijf").box.y, margin + 500);
}

TEST(ReportLayout, WrapBreaksAtBlanksWithinLongWordsAndAtLineFeeds) {
  FixedMetrics metrics;
  const Font font{.family = "Arial", .size = 10};
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"kort", 1000, {"kort"}},
      {"", 1000, {""}},
      {"een lange omschrijving", 1000, {"een lange", "omschrijving"}},  // 14 characters a line
      {"Artikelomschrijvingen", 1000, {"Artikelomschri", "jvingen"}},
      {"regel een\nregel twee", 5000, {"regel een", "regel twee"}},
      {"  ruimte   rondom  ", 5000, {"ruimte   rondom"}},
      {"abc", 10, {"a", "b", "c"}},  // narrower than a character: one a line
      {"één twee", 300, {"één", "twee"}},  // characters, not bytes
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_text(metrics, font, c.text, c.width), c.lines) << c.text;
}

TEST(ReportLayout, BandsKeptTogetherMoveWholeOthersBreakBetweenLines) {
  std::string long_text = "een twee drie vier vijf";
  for (bool together : {true, false}) {
    Report r;
    r.page = PageFormat{.width = 4000, .height = 1000, .left = 0, .top = 0, .right = 0, .bottom = 0};
    r.bands.push_back(band("EERSTE", 700, {text("eerste", {0, 0, 1000, 0})}));
    Band second = band("TWEEDE", 0, {value(ui::bind(long_text), "", {0, 0, 350, 0}).wrapping()});  // 5 lines
    if (!together) second.may_break();
    r.bands.push_back(second);
    FixedMetrics metrics;
    KeepPages sink;
    Renderer renderer(r, sink, metrics);
    renderer.row();
    renderer.finish();
    ASSERT_EQ(sink.pages.size(), 2u) << together;
    if (together) {
      EXPECT_EQ(reading_order(sink.pages[0]), (std::vector<std::string>{"eerste"}));
      EXPECT_EQ(text_item(sink.pages[1], "een").box.y, 0);
    } else {
      // 300 left: one line of 166 fits, the second would end at 332.
      EXPECT_EQ(reading_order(sink.pages[0]), (std::vector<std::string>{"eerste", "een"}));
      EXPECT_EQ(text_item(sink.pages[0], "een").box.y, 700);
      EXPECT_EQ(reading_order(sink.pages[1]), (std::vector<std::string>{"twee", "drie", "vier", "vijf"}));
      EXPECT_EQ(text_item(sink.pages[1], "twee").box.y, 0);
    }
  }
}

TEST(ReportLayout, OptionalBandsHiddenControlsAndNewPagesAsDeclared) {
  std::string code, remark;
  Report r;
  r.bands.push_back(band("DETAIL", 200, {
      value(ui::bind(code), "", {0, 0, 1000, 0}),
      text("Kopie", {2000, 0, 1000, 0}).numbered(3).hide(),
  }));
  r.bands.push_back(band("OPMERKING", 200, {value(ui::bind(remark), "", {200, 0, 3000, 0})})
                        .only_when([&] { return !remark.empty(); }));
  r.bands.push_back(band("APART", 200, {text("apart", {0, 0, 1000, 0})}).on_request().new_page_before());
  FixedMetrics metrics;
  KeepPages sink;
  Renderer renderer(r, sink, metrics);
  code = "R1";
  remark = "let op";
  renderer.row();
  code = "R2";
  remark.clear();
  r.control(3).hidden = false;  // a procedure shows a control while it prints
  renderer.row();
  EXPECT_FALSE(renderer.print("OPMERKING"));
  EXPECT_TRUE(renderer.print("APART"));
  renderer.finish();

  ASSERT_EQ(sink.pages.size(), 2u);
  EXPECT_EQ(reading_order(sink.pages[0]), (std::vector<std::string>{"R1", "let op", "R2", "Kopie"}));
  EXPECT_EQ(reading_order(sink.pages[1]), (std::vector<std::string>{"apart"}));
  EXPECT_THROW(renderer.row(), std::logic_error);
  EXPECT_THROW(r.band("GEEN"), std::out_of_range);
}

// A check box is a square on its label's line, ticked by two strokes inside it while its value
// is set; its label stands right of it, a text that every output prints and finds.
TEST(ReportLayout, ACheckBoxIsASquareTickedWhileItsValueIsSetWithItsLabelBeside) {
  std::string flag;
  Report r;
  r.bands.push_back(band("DETAIL", 200, {check("Prijslijst", ui::bind(flag), {300, 0, 1500, 0})}));
  FixedMetrics metrics;
  KeepPages sink;
  Renderer renderer(r, sink, metrics);
  const std::vector<std::string> values = {"1", "0", "", " 0", "J"};
  for (const std::string& v : values) {
    flag = v;
    renderer.row();
  }
  renderer.finish();
  ASSERT_EQ(sink.pages.size(), 1u);
  const Page& page = sink.pages[0];
  EXPECT_EQ(fixture::reading_order_with_checks(page),
            (std::vector<std::string>{"\u2611", "Prijslijst", "\u2610", "Prijslijst", "\u2610", "Prijslijst",
                                      "\u2610", "Prijslijst", "\u2611", "Prijslijst"}));
  // The first row: square, two strokes within it, then the label right of it on the same line.
  const auto* square = std::get_if<BoxItem>(&page.items.at(0));
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->box.x, margin + 300);
  EXPECT_EQ(square->box.width, square->box.height);
  EXPECT_LT(square->box.height, line_height);
  EXPECT_EQ(square->fill, no_colour);
  for (int stroke : {1, 2}) EXPECT_TRUE(std::holds_alternative<LineItem>(page.items.at(stroke)));
  const TextItem label = text_item(page, "Prijslijst");
  EXPECT_GT(label.box.x, square->box.right());
  EXPECT_LE(label.box.y, square->box.y);
  EXPECT_GE(label.box.bottom(), square->box.bottom());
  EXPECT_EQ(label.box.right(), margin + 300 + 1500);
}

TEST(ReportLayout, EachGroupOnANewPage) {
  std::string category;
  Report r;
  Band header = band("KOP", 200, {value(ui::bind(category), "", {0, 0, 1000, 0})});
  header.new_page_before();
  r.groups.push_back(group("G", ui::bind(category), header, Band{}));
  r.bands.push_back(band("DETAIL", 200, {text("regel", {0, 0, 1000, 0})}));
  FixedMetrics metrics;
  KeepPages sink;
  Renderer renderer(r, sink, metrics);
  for (const char* c : {"A", "A", "B", "C"}) {
    category = c;
    renderer.row();
  }
  renderer.finish();
  ASSERT_EQ(sink.pages.size(), 3u);
  EXPECT_EQ(reading_order(sink.pages[0]), (std::vector<std::string>{"A", "regel", "regel"}));
  EXPECT_EQ(reading_order(sink.pages[2]), (std::vector<std::string>{"C", "regel"}));
}

// Pictures two inches wide and one high, whatever the file.
struct PictureMetrics final : TextMetrics {
  FixedMetrics text;
  int width(const Font& f, std::string_view t) override { return text.width(f, t); }
  int line_height(const Font& f) override { return text.line_height(f); }
  std::optional<Size> image_size(const std::string& file) override {
    if (file == "logo.png") return Size{2000, 1000};
    return std::nullopt;
  }
};

TEST(ReportLayout, PicturesTakeTheirSizeFromTheBoxOrTheFile) {
  Report r;
  r.page = PageFormat{.width = 4000, .height = 4000, .left = 0, .top = 0, .right = 0, .bottom = 0};
  r.bands.push_back(band("DETAIL", 100, {
      image("logo.png", {0, 0, 1000, 0}),     // height from the picture's shape
      image("logo.png", {1000, 0, 0, 250}),   // width from it
      image("logo.png", {2000, 0, 0, 0}),     // its own size
      image("weg.png", {0, 2000, 0, 0}),      // unreadable and no size: nothing to draw
      image("weg.png", {0, 2000, 300, 300}),  // the box stands; the output leaves it empty
  }));
  PictureMetrics metrics;
  KeepPages sink;
  Renderer renderer(r, sink, metrics);
  renderer.row();
  renderer.finish();
  std::vector<ImageItem> images;
  for (const Item& item : sink.pages.at(0).items)
    if (const auto* i = std::get_if<ImageItem>(&item)) images.push_back(*i);
  EXPECT_EQ(images, (std::vector<ImageItem>{
      {.box = {0, 0, 1000, 500}, .file = "logo.png"},
      {.box = {1000, 0, 500, 250}, .file = "logo.png"},
      {.box = {2000, 0, 2000, 1000}, .file = "logo.png"},
      {.box = {0, 2000, 300, 300}, .file = "weg.png"},
  }));
}

// A linked text is clickable where it stands: over its designed box, or over the text itself
// where the control is as wide as its text, and where its band moved it on the page; a hidden
// one leaves no link.
TEST(ReportLayout, ALinkedTextLeavesALinkOverItsBox) {
  Report r;
  r.page = PageFormat{.width = 8000, .height = 4000, .left = 0, .top = 0, .right = 0, .bottom = 0};
  r.bands.push_back(band("DETAIL", 300, {
      text("Betaal", {100, 50, 2000, 0}).linked("https://betaal.example/1"),
      text("Hier", {3000, 50, 0, 0}).linked("https://betaal.example/2"),
      text("Weg", {5000, 50, 1000, 0}).linked("https://betaal.example/3").hide(),
  }));
  PictureMetrics metrics;
  KeepPages sink;
  Renderer renderer(r, sink, metrics);
  renderer.row();
  renderer.row();
  renderer.finish();
  std::vector<LinkItem> links;
  for (const Item& item : sink.pages.at(0).items)
    if (const auto* l = std::get_if<LinkItem>(&item)) links.push_back(*l);
  const int lh = metrics.line_height(r.font), wide = metrics.width(r.font, "Hier");
  EXPECT_EQ(links, (std::vector<LinkItem>{
      {.box = {100, 50, 2000, lh}, .uri = "https://betaal.example/1"},
      {.box = {3000, 50, wide, lh}, .uri = "https://betaal.example/2"},
      {.box = {100, 350, 2000, lh}, .uri = "https://betaal.example/1"},
      {.box = {3000, 350, wide, lh}, .uri = "https://betaal.example/2"},
  }));
}

}  // namespace
}  // namespace rt::report
