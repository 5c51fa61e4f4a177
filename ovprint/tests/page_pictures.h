#pragma once
// Pictures of printed pages for a person to look at: the pages written as a PDF and its first
// page rendered as a PNG file beside the test program. A Qt application must be running.

#include <filesystem>
#include <string>
#include <vector>

#include "ovcodes/tests/report_support.h"
#include "runtime/qt/report_pdf.h"
#include "runtime/report/page.h"

namespace ovprint::testing {

inline bool keep_page_picture(const std::vector<rt::report::Page>& pages, const std::filesystem::path& folder,
                              const std::string& name, int dpi = 110) {
  if (pages.empty()) return false;
  const std::filesystem::path pdf = folder / (name + ".pdf");
  {
    rt::qt::PdfSink sink(pdf, {.title = name});
    if (!sink.ready()) return false;
    sink.add(pages.front());
    if (!sink.finish()) return false;
  }
  const std::string png = (std::filesystem::current_path() / name).string();
  ovcodes::testing::output_of("pdftoppm -r " + std::to_string(dpi) + " -png -singlefile '" + pdf.string() + "' '" + png + "'");
  return std::filesystem::exists(png + ".png");
}

}  // namespace ovprint::testing
