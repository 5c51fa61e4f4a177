#pragma once
// What the tests of the regions, targets and payment conditions share: rows stored directly,
// a procedure run on a thread of its own with a request, and the report's devices recorded.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovcodes/tests/ovcodes_fixture.h"
#include "ovcodes/tests/report_support.h"
#include "ovlogic/windows.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "runtime/report/preview.h"
#include "tests/report_fixture.h"
#include "tests/xlsx_reader.h"

namespace ovcodes::testing {

// A value as the screen shows it, without the blanks its picture pads it with.
inline std::string shown(std::string_view text) { return strip(text); }

inline std::vector<std::vector<std::string>> shown(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::vector<std::string>> out;
  for (const auto& row : rows) {
    std::vector<std::string> cells;
    for (const std::string& cell : row) cells.push_back(shown(cell));
    out.push_back(std::move(cells));
  }
  return out;
}

class TradeCodesTest : public CodeTableTest {
protected:
  void SetUp() override {
    CodeTableTest::SetUp();
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::ADMINMUNT = "E";
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(std::make_shared<KeptDevices>());
  }
  void TearDown() override {
    CodeTableTest::TearDown();
    rt::report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    GLO::ADMINMUNT = "";
  }

  // `procedure` on a thread of its own with `request` in GLOBALREQUEST, after `before` (which
  // leaves the row it works on in the buffers); its result is GLOBALRESPONSE.
  rt::ui::testing::Run<int> run(const char* name, std::function<void()> procedure, int request,
                                std::function<void()> before = {}) {
    return driver_->start(name, [procedure, request, before] {
      if (before) before();
      GLOBALREQUEST = static_cast<std::uint8_t>(request);
      procedure();
      return int{GLOBALRESPONSE};
    });
  }

  // The one sheet of the only spreadsheet opened, as rows of cells from A1 ("-" for none).
  std::vector<std::vector<std::string>> sheet_rows(int rows, int columns) {
    const auto opened = documents_->opened();
    EXPECT_EQ(opened.size(), 1u);
    if (opened.empty()) return {};
    const auto sheets = rt::office::testing::read_xlsx(opened.back());
    EXPECT_EQ(sheets.size(), 1u);
    if (sheets.empty()) return {};
    return sheet_cells(sheets[0], rows, columns);
  }

  // The texts of the first page of the print preview captioned `caption`, in reading order,
  // from the column titles on (the header's date, time and identification left out); the
  // preview is closed.
  std::vector<std::string> printed(const std::string& caption, const std::string& first_title) {
    rt::ui::testing::Screen preview = driver_->wait_for(caption);
    const auto pages = rt::report::preview_pages(preview.ref().id());
    std::vector<std::string> texts;
    if (pages && pages->count() > 0) texts = rt::report::fixture::reading_order(*pages->page(0));
    preview.press("?Sluiten");
    std::vector<std::string> out;
    bool from = false;
    for (const std::string& t : texts) {
      from = from || t == first_title;
      if (from && !shown(t).empty()) out.push_back(shown(t));
    }
    return out;
  }

  std::shared_ptr<KeptFiles> documents_ = std::make_shared<KeptFiles>();

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

}  // namespace ovcodes::testing
