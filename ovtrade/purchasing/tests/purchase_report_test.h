#pragma once
// What the purchase reports' tests share: the trade library's world with the administration's
// currency, the sheets the reports would open kept, no printer, and a run whose messages are
// answered and kept until it ends, with the sheet it opened.

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/globals.h"
#include "ovcodes/tests/report_support.h"
#include "ovtrade/tests/ovtrade_fixture.h"
#include "runtime/office/desktop_open.h"
#include "runtime/report/devices.h"
#include "tests/xlsx_reader.h"

namespace ovtrade::purchasing::testing {

class PurchaseReportTest : public ovtrade::testing::TradeTest {
protected:
  using Texts = std::vector<std::string>;

  void SetUp() override {
    TradeTest::SetUp();
    GLO::USERMAP = (folder_ / "jan").string();
    GLO::ADMINVALUTA = "EUR";
    GLO::ADMINMUNT = "E";
    previous_opener_ = rt::office::set_document_opener(documents_);
    previous_devices_ = rt::report::set_devices(std::make_shared<ovcodes::testing::KeptDevices>());
  }
  void TearDown() override {
    TradeTest::TearDown();
    rt::report::set_devices(previous_devices_);
    rt::office::set_document_opener(previous_opener_);
    GLO::USERMAP = "";
    GLO::ADMINMUNT = "";
    GLO::ADMINVALUTA = "";
  }

  // Answers the messages the run shows until it ends, keeping their titles and texts.
  template <class R>
  static void answer_messages(R& run, Texts* told) {
    for (;;) {
      std::optional<rt::ui::testing::Screen> s;
      try {
        s.emplace(run.screen());
      } catch (const std::exception&) {
        if (run.ended()) break;
        throw;
      }
      if (s->kind() != rt::ui::WindowKind::Message) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      if (told != nullptr) told->push_back(s->message().title + ": " + s->message().text);
      s->answer(rt::MessageAnswer::Ok);
    }
    run.result();
  }

  // Runs `report` on a thread of its own; the sheet it opened, none when it opened none.
  template <class F>
  std::optional<rt::office::testing::XlsxSheet> sheet_of(F report, Texts* told = nullptr) {
    auto run = driver_->start("rapport", [report] {
      report();
      return 0;
    });
    answer_messages(run, told);
    const auto opened = documents_->opened();
    documents_->clear();
    if (opened.empty()) return std::nullopt;
    return rt::office::testing::read_xlsx(opened.back()).at(0);
  }

  std::shared_ptr<ovcodes::testing::KeptFiles> documents_ = std::make_shared<ovcodes::testing::KeptFiles>();
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
  std::shared_ptr<rt::report::Devices> previous_devices_;
};

}  // namespace ovtrade::purchasing::testing
