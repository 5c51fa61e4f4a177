// Barcodes as bars on the page: read back by a scanner's decoder from the page printed at a
// label printer's resolution, every bar on the printer's dot grid.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/report/barcode.h"
#include "runtime/report/metrics.h"
#include "runtime/report/renderer.h"
#include "runtime/report/report.h"
#include "runtime/ui/binding.h"
#include "tests/report_fixture.h"
#include "tests/temp_folder.h"

namespace rt::report {
namespace {

namespace barcode_test {

// The page's filled boxes as a label printer prints them: a dot is black when its centre lies
// in a box. Written as a plain bitmap (PBM).
void print_dots(const Page& page, int dots, const std::string& file) {
  const int w = page.width * dots / inch, h = page.height * dots / inch;
  std::vector<unsigned char> black(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  for (const Item& item : page.items) {
    const auto* b = std::get_if<BoxItem>(&item);
    if (!b || b->fill == no_colour) continue;
    for (int y = 0; y < h; ++y) {
      const double cy = (y + 0.5) * inch / dots;
      if (cy < b->box.y || cy >= b->box.bottom()) continue;
      for (int x = 0; x < w; ++x) {
        const double cx = (x + 0.5) * inch / dots;
        if (cx >= b->box.x && cx < b->box.right()) black[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = 1;
      }
    }
  }
  std::ofstream out(file);
  out << "P1\n" << w << " " << h << "\n";
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out << (black[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] ? '1' : '0');
    out << '\n';
  }
}

std::string decoded(const std::string& file) {
  std::string out;
  FILE* p = popen(("zbarimg -q -Supca.enable=1 '" + file + "' 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, p)) out += buffer;
  pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// A label of 89 x 28 mm with one barcode control in a 90-unit area at its foot.
Page label_with(Symbology s, std::string text, Rect area) {
  Report r;
  r.page.width = mm(89);
  r.page.height = mm(28);
  r.page.left = r.page.right = r.page.top = r.page.bottom = mm(2);
  Control c = barcode(s, nullptr, area);
  c.text = std::move(text);
  r.bands.push_back(band("DETAIL", area.bottom(), {c}));
  FixedMetrics metrics;
  fixture::KeepPages sink;
  Renderer renderer(r, sink, metrics);
  renderer.row();
  renderer.finish();
  return sink.pages.at(0);
}

}  // namespace barcode_test

TEST(Barcode, EachSymbologyPrintedAtLabelPrinterDotsDecodesToItsText) {
  ovtest::TempFolder folder;
  struct Case {
    Symbology symbology;
    std::string text, read;
    int width;
  } cases[] = {
      // The article label's EAN as Code 39: 13 digits in far less than they need.
      {Symbology::Code39, "8712345678906", "CODE-39:8712345678906", 1640},
      {Symbology::Code39, "A-12 $/+%", "CODE-39:A-12 $/+%", 3000},
      {Symbology::Ean13, "871234567890", "EAN-13:8712345678906", 1500},
      {Symbology::Ean13, "8712345678906", "EAN-13:8712345678906", 1500},
      {Symbology::UpcA, "01234567890", "UPC-A:012345678905", 1500},
  };
  for (const Case& c : cases) {
    const Page page = barcode_test::label_with(c.symbology, c.text, {100, 300, c.width, 500});
    const std::string file = (folder.path() / "label.pbm").string();
    barcode_test::print_dots(page, label_printer_dots, file);
    EXPECT_EQ(barcode_test::decoded(file), c.read) << c.text;
  }
}

TEST(Barcode, BarsKeepToWholeDotsOfAtLeastTwoAndWidenWithinTheirBand) {
  const auto dot_of = [](int unit) { return static_cast<double>(unit) * label_printer_dots / inch; };
  // Too narrow for two dots a module: the symbol grows, moved left to stay within 3300.
  const BarcodeBars narrow = barcode_bars(Symbology::Code39, "8712345678906", {1500, 0, 1640, 400}, 0, 3300);
  ASSERT_TRUE(narrow.error.empty());
  ASSERT_FALSE(narrow.bars.empty());
  int least = 1 << 30, leftmost = 1 << 30, rightmost = 0;
  for (const Rect& bar : narrow.bars) {
    const double l = dot_of(bar.x), r = dot_of(bar.right());
    EXPECT_NEAR(l, std::round(l), 0.11) << bar.x;
    EXPECT_NEAR(r, std::round(r), 0.11) << bar.right();
    least = std::min(least, static_cast<int>(std::lround(r - l)));
    leftmost = std::min(leftmost, bar.x);
    rightmost = std::max(rightmost, bar.right());
    EXPECT_EQ(bar.y, 0);
    EXPECT_EQ(bar.height, 400);
  }
  EXPECT_EQ(least, 2);
  EXPECT_GT(narrow.width, 1640);
  EXPECT_LE(rightmost, 3300);
  EXPECT_LT(leftmost, 1500);

  // Room for three dots a module: three.
  const BarcodeBars wide = barcode_bars(Symbology::Ean13, "871234567890", {0, 0, 2000, 400}, 0, 8000);
  int least_wide = 1 << 30;
  for (const Rect& bar : wide.bars) least_wide = std::min(least_wide, static_cast<int>(std::lround(dot_of(bar.right()) - dot_of(bar.x))));
  EXPECT_EQ(least_wide, 3);  // 113 modules in 406 dots
  EXPECT_LE(wide.width, 2000);
}

TEST(Barcode, TextTheSymbolCannotHoldDrawsNoBarsAndSaysWhy) {
  for (const auto& [s, text] : std::vector<std::pair<Symbology, std::string>>{
           {Symbology::Ean13, "87123A"}, {Symbology::UpcA, "0123456789012345"}, {Symbology::Ean13, "8712345678900"},
           {Symbology::Code39, "abc!"}}) {
    const BarcodeBars b = barcode_bars(s, text, {0, 0, 2000, 400}, 0, 8000);
    EXPECT_TRUE(b.bars.empty()) << text;
    EXPECT_NE(b.error.find("streepjescode"), std::string::npos) << text;
  }
  EXPECT_TRUE(barcode_bars(Symbology::Code39, "", {0, 0, 2000, 400}, 0, 8000).bars.empty());
}

}  // namespace
}  // namespace rt::report
