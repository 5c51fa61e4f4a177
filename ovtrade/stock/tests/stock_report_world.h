#pragma once
// What the tests of the stock reports share over the order processing's world: a desktop that
// keeps the documents a run hands it, the user's folder and defaults file where the options
// windows keep their choices, a report or window run on a thread of its own, the sheet a run
// opened last, and small changes to the world's articles and groups.
//
//   class CountList : public StockReportTest {
//     void SetUp() override {
//       StockReportTest::SetUp();
//       if (IsSkipped() || copied()) return;
//       article_group(20, "Meststoffen");
//       set_article(bolts, [] { ART.OMSCHRIJVING = "Zeskantbout"; });
//     }
//   };
//   auto run = on_thread(driver, "ReportTellijst", [] { ReportTellijst(...); });

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "ovbase/dictionary/article_tables.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/managers.h"
#include "ovbase/dictionary/price_tables.h"
#include "ovcodes/tests/report_support.h"
#include "ovtrade/orders/tests/processing_world.h"
#include "runtime/core/default_ini.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/driver.h"
#include "tests/program.h"
#include "tests/recording_opener.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::stock::testing {

class StockReportTest : public orders::testing::Processing {
protected:
  void SetUp() override {
    Processing::SetUp();
    if (IsSkipped()) return;
    GLO::USERMAP = (folder_ / "jan").string();
    rt::set_default_ini_folder(folder_);
    previous_opener_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    if (previous_opener_) rt::office::set_document_opener(previous_opener_);
    previous_opener_.reset();
    rt::set_default_ini_folder({});
    GLO::USERMAP = "";
    Processing::TearDown();
  }

  // The world's article `code`, changed by `change` with the row in the buffer.
  template <class Change>
  static void set_article(const char* code, Change change) {
    ASSERT_EQ(Access::ARTIKEL->open(), rt::Severity::Benign);
    ART.clear();
    ART.CODE = code;
    ASSERT_EQ(Access::ARTIKEL->try_fetch(ART.CodeKey), rt::data::Status::Ok);
    change();
    ASSERT_EQ(Access::ARTIKEL->try_update(), rt::data::Status::Ok);
    Access::ARTIKEL->close();
  }

  // A group of articles (GRP:Soort 'A') beside the world's group 10.
  static void article_group(std::int16_t number, const char* name) {
    GRP.clear();
    GRP.NUMMER = number;
    GRP.NAAM = name;
    GRP.SOORT = "A";
    seed(*Access::GROEP);
  }

  // `run` on a thread of its own with the thread's managers, as the frame starts a report or
  // an options window.
  template <class Run>
  static auto on_thread(rt::ui::testing::Driver& driver, const char* procedure, Run run) {
    return driver.start(procedure, [run = std::move(run)] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      run();
      ovbase::kill_thread_managers();
      return 0;
    });
  }

  // The sheet `run`, on a thread of its own, handed to the desktop last, if any; the opened
  // ones forgotten.
  std::optional<rt::office::testing::XlsxSheet> sheet_of(rt::ui::testing::Driver& driver, std::function<void()> run) {
    return ovcodes::testing::opened_sheet(driver, *opener_, [run = std::move(run)] {
      ovbase::init_thread_managers(ovlogic::testing::program_errors());
      run();
      ovbase::kill_thread_managers();
    });
  }

  // The one sheet of the last workbook opened, the opened ones forgotten.
  rt::office::testing::XlsxSheet last_sheet() {
    const auto opened = opener_->opened();
    EXPECT_FALSE(opened.empty());
    if (opened.empty()) return {};
    auto sheets = rt::office::testing::read_xlsx(opened.back());
    opener_->clear();
    EXPECT_EQ(sheets.size(), 1u);
    return sheets.empty() ? rt::office::testing::XlsxSheet{} : sheets[0];
  }

  std::shared_ptr<ovtest::RecordingOpener> opener_ = std::make_shared<ovtest::RecordingOpener>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

}  // namespace ovtrade::stock::testing
