// A user's layout laid over a small report: the page, the header and footer, how each control
// is restyled, what the added controls show and where they go; and the placeholders of
// FINDREPLACE.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/relation_tables.h"
#include "ovbase/dictionary/sales_tables.h"
#include "ovprint/document_frame.h"
#include "ovprint/tests/order_world.h"
#include "runtime/report/report.h"

namespace ovprint::testing {
namespace {

namespace report = rt::report;

// One row of layout 9; only what a case sets.
struct LayoutRow {
  // The cases use designated initialisers, which C++ requires in the order of declaration, so
  // moving a member here breaks the tables below. In these rows type 0 describes a band and type 3
  // an image; the default 2 is used for the controls that carry a text or a token.
  int control = 0, band = 0, type = 2;
  const char* description = "";
  const char* token = "";
  const char* text = "";
  int x = 0, y = 0, width = 0, height = 0;
  int bold = 0, italic = 0, hide = 0, system = 0, colour = 0;
};

// The tests write a layout with layout(), build the same small report with small(), and apply one
// to the other through REPLACEREPORTCONTROLS, which changes the report in place and leaves notes
// in a DocumentRun.
class LayoutEngine : public OrderDocumentTest {
 protected:
  static void layout(bool landscape, const std::vector<LayoutRow>& rows) {
    LAY.clear();
    LAY.NUMMER = 9;
    LAY.SOORT = "F";
    LAY.FONT = "DejaVu Serif";
    LAY.LANDSCAPE = landscape ? 1 : 0;
    seed(*Access::LAYOUT);
    for (const LayoutRow& r : rows) {
      // Cleared per row, so that a field a case leaves out reaches the table as its default and
      // not as the value of the row before.
      LYC.clear();
      LYC.LAYOUT = 9;
      // The control number is stored in 16 bits, so 300 arrives unchanged and it is the engine
      // that has to turn it down. Band and type have 8 bits and must stay below 256.
      LYC.CONTROL = static_cast<std::uint16_t>(r.control);
      LYC.BAND = static_cast<std::uint8_t>(r.band);
      LYC.TYPE = static_cast<std::uint8_t>(r.type);
      LYC.OMSCHRIJVING = r.description;
      LYC.DATABASEVELD = r.token;
      LYC.TEKST = r.text;
      LYC.XPOS = static_cast<std::int16_t>(r.x);
      LYC.YPOS = static_cast<std::int16_t>(r.y);
      LYC.BREEDTE = static_cast<std::uint16_t>(r.width);
      LYC.HOOGTE = static_cast<std::uint16_t>(r.height);
      LYC.FONTBOLD = static_cast<std::uint8_t>(r.bold);
      LYC.FONTITALIC = static_cast<std::uint8_t>(r.italic);
      LYC.HIDE = static_cast<std::uint8_t>(r.hide);
      LYC.SYSTEM = static_cast<std::uint8_t>(r.system);
      LYC.FONTCOLOR = r.colour;
      seed(*Access::LAYOUTCONTROL);
    }
  }
  // Controls 1 (bold), 2 (a line 300 high), 3 (hidden, red), 4 and 5 in the header (band 20),
  // the detail band 30.
  static report::Report small() {
    // Returns a new report on each call, as the engine alters what it is given. The designed
    // values are picked to show a change or the lack of one: control 1 is bold, control 2 has a
    // height to lose, control 3 is hidden and coloured.
    report::Report r;
    r.page.landscape = true;
    r.header = report::band("HEADER", 400, {report::text("Factuur", {100, 0, 1000, 0}).numbered(1).bold(),
                                           report::line(0, 0, 500, 300).numbered(2),
                                           report::text("Geheim", {0, 0, 0, 0}).numbered(3).hide().coloured(0xFF),
                                           report::text("vier", {0, 0, 800, 120}).numbered(4),
                                           report::text("vijf", {0, 0, 800, 120}).numbered(5)})
                   .numbered(20);
    r.bands.push_back(report::band("DETAIL", 200, {report::text("regel", {0, 0, 1000, 0}).numbered(31)}).numbered(30));
    return r;
  }
  // The text a control would print now: a bound value is evaluated at the moment of the call, a
  // plain control gives its fixed text. The const_cast is needed because control() is not const;
  // nothing is changed.
  static std::string shown(const report::Report& r, int control) {
    const report::Control& c = const_cast<report::Report&>(r).control(control);
    return c.value ? c.value->show(nullptr) : c.text;
  }
};

TEST_P(LayoutEngine, ThePageHeaderAndFooterFollowTheRowsInAnyOrder) {
  // The footer's row comes first: the geometry waits for every row.
  layout(true, {{.control = 3, .band = 15, .type = 0, .description = "staart pagina", .y = 1500},
                {.control = 20, .band = 1, .type = 0, .description = "Kop Pagina", .y = 10, .height = 200}});
  report::Report r = small();
  // Turned to portrait first, so that the landscape expected below can only come from the layout.
  // The margins have to stay as they were.
  r.page.landscape = false;
  const report::PageFormat before = r.page;
  DocumentRun run;
  REPLACEREPORTCONTROLS(r, 9, 1, 40, run);
  EXPECT_TRUE(r.page.landscape);
  EXPECT_EQ(r.page.left, before.left);
  EXPECT_EQ(r.page.top, before.top);
  // Layout units: the landscape page area (10905) holds 570 of them.
  EXPECT_EQ(r.detail_top, 4018);
  // The footer row's position of 1500 units is 28697, and the detail fills the space between the
  // header's end and that point: 24679.
  EXPECT_EQ(r.detail_height, 28697 - 4018);
  EXPECT_EQ(r.band(20).height, 3826);

  // A layout that is not there leaves the report as designed.
  report::Report untouched = small();
  // No layout 8 was seeded. The report keeps its landscape page, gets no detail position, and its
  // font family stays empty.
  REPLACEREPORTCONTROLS(untouched, 8, 1, 40, run);
  EXPECT_TRUE(untouched.page.landscape);
  EXPECT_FALSE(untouched.detail_top.has_value());
  EXPECT_EQ(untouched.control(1).font.family, "");
}

// Each row sets a different mix of fields over a control whose design is known, to show which row
// values replace the design and which blank or zero values leave it alone.
TEST_P(LayoutEngine, EachControlIsRestyledAsItsRowSays) {
  PER.clear();
  PER.GESLACHT = "M";
  PER.TUSSENVOEGSEL = "van";
  PER.NAAM = "Dijk";
  GLO::USERNAME = "Jan de Vries";
  layout(false, {{.control = 1, .text = "[auto_aanhef]  ", .x = 50, .y = 60, .italic = 1},
                 {.control = 2, .type = 5, .x = 10, .width = 0, .height = 0, .bold = 1, .italic = 1},
                 {.control = 3, .text = "Beste [AUTO_AANHEF]", .hide = 0, .colour = 0},
                 {.control = 4, .text = "[AUTO_GEBRUIKER]", .width = 0, .height = 0, .bold = 1},
                 {.control = 5, .text = "", .width = 900, .height = 150}});
  report::Report r = small();
  DocumentRun run;
  REPLACEREPORTCONTROLS(r, 9, 1, 40, run);
  const report::Control &c1 = r.control(1), &c2 = r.control(2), &c3 = r.control(3), &c4 = r.control(4),
                        &c5 = r.control(5);
  // The placeholder is recognised in lower case and with blanks after it, and the infix "van" gets
  // a capital after the title. In control 3 the same placeholder follows other text and is left as
  // it stands.
  EXPECT_EQ(c1.text, "Geachte heer Van Dijk");
  // Layout units: the portrait page area (7480) holds 380 of them.
  EXPECT_EQ(c1.at.x, 984);
  EXPECT_EQ(c1.at.y, 1181);
  EXPECT_TRUE(c1.font.italic);
  EXPECT_FALSE(c1.font.bold);  // italic alone is normal weight
  EXPECT_EQ(c1.font.family, "DejaVu Serif");
  EXPECT_EQ(c2.at.height, 0);  // a line of height 0 is horizontal, not automatic
  EXPECT_EQ(c2.at.width, 0);
  EXPECT_EQ(c2.at.x, 197);
  EXPECT_TRUE(c2.font.bold && c2.font.italic);
  EXPECT_EQ(c3.text, "Beste [AUTO_AANHEF]");
  EXPECT_TRUE(c3.hidden);  // never cleared
  // Colour 0 in the row means no choice, so the designed red remains.
  EXPECT_EQ(c3.colour, 0xFF);
  EXPECT_EQ(c4.text, "Jan de Vries");
  // The design had 800 by 120; a zero size in the row replaces it, unlike a blank text or a zero
  // colour.
  EXPECT_EQ(c4.at.height, 0);
  EXPECT_EQ(c4.at.width, 0);
  EXPECT_EQ(c5.text, "vijf");  // a blank text keeps the design's
  EXPECT_EQ(c5.at.width, 17716);
  EXPECT_EQ(c5.at.height, 2953);
  EXPECT_FALSE(c5.font.bold);  // neither flag: as designed
  // Confirms that control 1 is bold by design, so the normal weight seen above really comes from
  // the row.
  EXPECT_TRUE(report::Report(small()).control(1).font.bold);
}

TEST_P(LayoutEngine, AddedControlsGoToTheirBandAndShowWhatTheirTokenNames) {
  // The row for control 30 ties layout band 2 to the report's band 30, and controls 100 to 104
  // follow it there. Control 105 names a band without such a row, 106 a band out of range, and 300
  // a number above 255; none of these is added.
  VKO.clear();
  VKO.MARKER = 3;
  REL.clear();
  REL.EMAIL = "piet@example.nl";
  layout(false, {{.control = 30, .band = 2, .type = 0},
                 {.control = 100, .band = 2, .token = "rel:email", .text = "@s40"},
                 {.control = 101, .band = 2, .token = "REL:EMAILX", .text = "los"},
                 {.control = 102, .band = 2, .token = "MOD:SPOED", .text = "geen spoed"},
                 {.control = 103, .band = 2, .token = "ADRESLABEL", .system = 2},
                 {.control = 104, .band = 2, .type = 3, .token = "ART:AFBEELDING1"},
                 {.control = 105, .band = 3, .text = "zonder bandregel"},
                 {.control = 106, .band = 16, .text = "buiten de banden"},
                 {.control = 300, .band = 2, .text = "boven 255"}});
  report::Report r = small();
  DocumentRun run;
  REPLACEREPORTCONTROLS(r, 9, 1, 40, run);
  std::vector<int> numbers;
  for (const report::Control& c : r.band(30).controls) numbers.push_back(c.id);
  // The added controls come after the designed control 31, in the order of their numbers.
  EXPECT_EQ(numbers, (std::vector<int>{31, 100, 101, 102, 103, 104}));
  EXPECT_EQ(shown(r, 100), "piet@example.nl");
  REL.EMAIL = "jan@example.nl";  // bound: shows the buffer as it stands when it prints
  EXPECT_EQ(shown(r, 100), "jan@example.nl");
  // REL:EMAILX names no known field, so the control falls back on its own text. Control 100, whose
  // token is known in lower case too, ignores its text "@s40".
  EXPECT_EQ(shown(r, 101), "los");
  EXPECT_EQ(shown(r, 102), "Deze order zal met spoed worden behandeld.");
  EXPECT_EQ(r.control(103).name, "?Adreslabel");
  // The address control and the image control are also noted in the run, by number.
  EXPECT_EQ(run.first_line_controls, std::vector<int>{103});
  EXPECT_EQ(run.image_control, 104);
  EXPECT_EQ(r.control(104).kind, report::ControlKind::Image);

  // Not urgent: the control shows its own text.
  VKO.MARKER = 0;
  // A new report and a new run, because the first report already carries the added controls from
  // the earlier pass.
  report::Report calm = small();
  DocumentRun calm_run;
  REPLACEREPORTCONTROLS(calm, 9, 1, 40, calm_run);
  EXPECT_EQ(shown(calm, 102), "geen spoed");
}

INSTANTIATE_TEST_SUITE_P(Drivers, LayoutEngine, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "postgres" : "sqlite"; });

// Needs no database, hence a plain TEST. A name matches with blanks left out ("[hoofd som]" for
// "hoofdsom") and on its first 20 characters, so the 26 letters of the alphabet match a name that
// ends at "t". Case does count, and a second "[a]" stays.
TEST(FindReplace, TheFirstMatchingPlaceholderIsFilledAndTheTextNeverCut) {
  const struct {
    const char* text;
    const char* name;
    const char* value;
    const char* expected;
  } cases[] = {
      {"Voorschot op order [order] van [procent]%", "order", "4711", "Voorschot op order 4711 van [procent]%"},
      {"[a] en [a]", "a", "xyz", "xyz en [a]"},
      {"Totaal [hoofd som]", "hoofdsom", "100", "Totaal 100"},
      {"[Order]", "order", "1", "[Order]"},  // case counts
      {"[abcdefghijklmnopqrstuvwxyz]", "abcdefghijklmnopqrst", "kort", "kort"},
      {"zonder", "order", "1", "zonder"},
      {"] [order", "order", "1", "] [order"},
      {"]", "", "x", "]"},  // a stray ']' fills nothing
      {"[order]   ", "order  ", "lang", "lang   "},
  };
  for (const auto& c : cases) EXPECT_EQ(FINDREPLACE(c.text, c.name, c.value), c.expected) << c.text;
  // Three characters grow to 300: the result takes its length from the value, not from the text it
  // started with.
  EXPECT_EQ(FINDREPLACE("[a]", "a", std::string(300, 'x')).size(), 300u);
}

}  // namespace
}  // namespace ovprint::testing
