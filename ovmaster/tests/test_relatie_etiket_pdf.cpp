// Each sheet of labels saved as PDF by the front end and read back with pdftotext -bbox: every
// word of every label lies inside that label's rectangle by the sheet's published dimensions,
// a full sheet is one page and the next label starts the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "ovcodes/tests/report_support.h"
#include "ovmaster/tests/relatie_etiket_world.h"

namespace ovmaster::testing {
namespace {

namespace fs = std::filesystem;

struct Word {
  int page = 0;  // from 1
  double x1, y1, x2, y2;  // mm from the paper's top-left corner
  std::string text;
};

struct PdfPage {
  double width, height;  // mm
};

constexpr double mm_per_point = 25.4 / 72;

// The words of the file, with the pages' sizes.
std::vector<Word> words_of(const fs::path& file, std::vector<PdfPage>& pages) {
  const std::string html = ovcodes::testing::output_of("pdftotext -bbox '" + file.string() + "' - 2>&1");
  const std::regex page_re(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  const std::regex word_re(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<Word> out;
  // Page by page: the words between one page's opening and the next.
  std::vector<std::size_t> starts;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), page_re); it != std::sregex_iterator(); ++it) {
    starts.push_back(static_cast<std::size_t>(it->position()));
    pages.push_back({std::stod((*it)[1]) * mm_per_point, std::stod((*it)[2]) * mm_per_point});
  }
  starts.push_back(html.size());
  for (std::size_t p = 0; p + 1 < starts.size(); ++p) {
    const std::string part = html.substr(starts[p], starts[p + 1] - starts[p]);
    for (auto it = std::sregex_iterator(part.begin(), part.end(), word_re); it != std::sregex_iterator(); ++it)
      out.push_back({.page = static_cast<int>(p + 1),
                     .x1 = std::stod((*it)[1]) * mm_per_point,
                     .y1 = std::stod((*it)[2]) * mm_per_point,
                     .x2 = std::stod((*it)[3]) * mm_per_point,
                     .y2 = std::stod((*it)[4]) * mm_per_point,
                     .text = (*it)[5]});
  }
  return out;
}

TEST_F(EtiketTest, EachSheetsLabelsStandInsideTheirPublishedRectanglesInThePdf) {
  for (const PublishedSheet& s : published_sheets) {
    SCOPED_TRACE(s.sheet);
    // The figures themselves: the labels and their margins fill the paper both ways.
    EXPECT_NEAR(2 * s.left + (s.across - 1) * s.pitch_x + s.width, 210, 0.01);
    EXPECT_NEAR(2 * s.top + s.down * s.pitch_y, 297, 0.01);
    const int per_sheet = s.across * s.down;
    no_relations();
    debtors(per_sheet + 1);
    const fs::path file = folder_ / (std::string(s.sheet) + ".pdf");
    {
      const ovcodes::testing::PdfFrontEnd front_end(file);
      auto run = driver_->start(std::string("ReportRelatieAvery") + s.sheet, [&s] {
        s.report("D", "", "N", "P", RelatieKeuze{});
        return int{GLOBALRESPONSE};
      });
      ovcodes::testing::save_preview_as_pdf(*driver_, "Afdrukvoorbeeld Etiketten");
      EXPECT_EQ(run.result(), 1);
    }
    std::vector<PdfPage> pages;
    const std::vector<Word> words = words_of(file, pages);
    ASSERT_EQ(pages.size(), 2u) << "a full sheet, and the label after it on the next";
    for (const PdfPage& p : pages) {
      EXPECT_NEAR(p.width, 210, 0.5);
      EXPECT_NEAR(p.height, 297, 0.5);
    }
    std::vector<int> seen(static_cast<std::size_t>(per_sheet + 1));
    for (const Word& w : words) {
      const auto tagged = w.text.find('L');
      ASSERT_NE(tagged, std::string::npos) << w.text;
      const int label = std::stoi(w.text.substr(tagged + 1, 2));  // from 1
      ++seen[static_cast<std::size_t>(label - 1)];
      const int place = label <= per_sheet ? label - 1 : label - 1 - per_sheet;
      EXPECT_EQ(w.page, label <= per_sheet ? 1 : 2) << w.text;
      const int row = place / s.across, col = place % s.across;
      const double left = s.left + col * s.pitch_x, top = s.top + row * s.pitch_y;
      EXPECT_GE(w.x1, left) << w.text;
      EXPECT_LE(w.x2, left + s.width) << w.text;
      EXPECT_GE(w.y1, top) << w.text;
      EXPECT_LE(w.y2, top + s.height) << w.text;
      // The name heads the label: a sheet shifted down (or up) by a few millimetres puts it
      // out of the label's top, even where the short text still fits in the label.
      if (w.text.starts_with("Naam-")) {
        EXPECT_GT(w.y1 - top, 1.5) << w.text;
        EXPECT_LT(w.y1 - top, 7.5) << w.text;
      }
    }
    // Every label has its name, extra name, street, postcode and place.
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 5) << tag(static_cast<int>(i + 1));
  }
}

}  // namespace
}  // namespace ovmaster::testing
