#pragma once
// What the print benchmarks share: a driver patient enough for a run over a large table, a user
// name for the report's heading, a document opener that keeps the files instead of opening them,
// and the data server's statistics after a load.

#include <chrono>
#include <cstdlib>
#include <memory>

#include "ovbase/dictionary/globals.h"
#include "ovcodes/tests/report_support.h"
#include "ovmaster/tests/ovmaster_fixture.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/process_manager.h"
#include "tests/data_server.h"

namespace ovmaster::testing {

class PrintBenchmark : public RelationTest {
protected:
  explicit PrintBenchmark(std::chrono::minutes patience) : patience_(patience) {}

  void SetUp() override {
    RelationTest::SetUp();
    driver_.reset();
    driver_ = std::make_unique<rt::ui::testing::Driver>(patience_);
    // Runs start at once, as in the program; the driver holds them a tick for the tests.
    rt::ui::ProcessManager::set_first_tick_waits(false);
    GLO::USERNAME = "Jan Jansen";
    previous_opener_ = rt::office::set_document_opener(opener_);
  }
  void TearDown() override {
    rt::office::set_document_opener(previous_opener_);
    GLO::USERNAME = "";
    RelationTest::TearDown();
  }

  // The data server's statistics, as its autovacuum gathers them some time after a load: without
  // them its planner scans and sorts for every page.
  void analyze() {
    if (!data_server_schema_.empty()) ovtest::settle_data_server(false);
  }

  const char* store_name() const { return data_server_schema_.empty() ? "ingebed" : "PostgreSQL"; }

  std::shared_ptr<ovcodes::testing::KeptFiles> opener_ = std::make_shared<ovcodes::testing::KeptFiles>();

private:
  std::chrono::minutes patience_;
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

}  // namespace ovmaster::testing
