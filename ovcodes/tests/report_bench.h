#pragma once
// What the report benchmarks share: a driver patient enough for a run over a million lines, the
// load in large transactions, each step's time and the growth of the memory it holds at its
// peak (tests/bench_memory.h), the report's rows read alone through its view for the ratio, and
// the report to a sheet or through the print preview to PDF as a user saves it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "ovbase/dictionary/globals.h"
#include "ovcodes/tests/report_support.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/office/desktop_open.h"
#include "runtime/ui/driver.h"
#include "runtime/ui/process_manager.h"
#include "tests/bench_memory.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"
#include "tests/data_server.h"

namespace ovcodes::testing {

// The time of a step and the growth of the memory it held at its peak.
struct StepCost {
  double ms = 1e18, peak_mb = 0;

  // Of several rounds: the least disturbed time, the largest memory.
  void keep_best(const StepCost& t) {
    ms = std::min(ms, t.ms);
    peak_mb = std::max(peak_mb, t.peak_mb);
  }
};

// The rows of `view` alone, read page by page and each put in the buffers; it is opened and
// closed here.
inline std::int64_t read_view(rt::View& view, int page = 64) {
  EXPECT_EQ(view.open(), rt::data::Status::Ok);
  std::int64_t rows = 0;
  rt::data::Status s = view.first(page);
  while (s == rt::data::Status::Ok && view.size() > 0) {
    rows += view.size();
    for (int i = 0; i < view.size(); ++i) view.load(i);
    if (view.size() < page) break;
    s = view.after(view.position(view.size() - 1), page);
  }
  view.close();
  return rows;
}

// The same read as a report's run reads its view: each statement after the first twice as
// long, up to rt::ViewWalk::max_rows.
inline std::int64_t read_view_walking(rt::View& view) {
  EXPECT_EQ(view.open(), rt::data::Status::Ok);
  std::int64_t rows = 0;
  rt::ViewWalk walk(view);
  rt::data::Status s = walk.first();
  while (s == rt::data::Status::Ok && view.size() > 0) {
    rows += view.size();
    for (int i = 0; i < view.size(); ++i) view.load(i);
    if (walk.at_end()) break;
    s = walk.next();
  }
  view.close();
  return rows;
}

// Rows `from` to `to` of one table in `store`, each filled by `fill(i)`, in transactions of
// 100,000 whose writes are answered at the commit; on the data server it is settled after.
template <class Store>
void store_rows_in(Store& store, bool data_server, rt::FileManager& file, int from, int to,
                   const std::function<void(int)>& fill) {
  ASSERT_EQ(file.open(), rt::Severity::Benign);
  constexpr int batch = 100000;
  for (int start = from; start < to; start += batch) {
    rt::Transaction t({&file}, std::chrono::seconds(600));
    store.connection().defer_write_answers();
    for (int i = start; i < std::min(to, start + batch); ++i) {
      file.buffer().clear();
      fill(i);
      rt::data::RowId id = 0;
      ASSERT_EQ(file.table_store()->insert(file.buffer(), id), rt::data::Status::Ok) << i;
    }
    ASSERT_EQ(t.commit(), rt::data::Status::Ok);
  }
  file.close();
  if (data_server) ovtest::settle_data_server(false);
}

// How many rounds a step is measured: one in a small run.
// A report run to its sheet opened exactly one file: it is removed, so that the next round
// writes anew.
inline void remove_opened_sheet(KeptFiles& opener) {
  EXPECT_EQ(opener.opened().size(), 1u);
  for (const auto& file : opener.opened()) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
  }
  opener.clear();
}

inline int report_rounds() { return ovtest::bench_small() ? 1 : 2; }

// A line of the table: the reading alone, and a step against it.
inline void print_reading(int width, const char* what, double ms, std::int64_t rows) {
  std::printf("  %-*s %9.0f ms  %lld regels\n", width, what, ms, static_cast<long long>(rows));
}
inline void print_step(int width, const char* what, const StepCost& t, double reading) {
  std::printf("  %-*s %9.0f ms  verhouding %5.2f  piek +%.1f MB\n", width, what, t.ms, t.ms / reading, t.peak_mb);
}

// `Base` is the library's fixture (with driver_, store_, folder_ and data_server_schema_).
template <class Base>
class ReportBenchmark : public Base {
protected:
  // Called from SetUp once the fixture stands.
  void start_reports() {
    this->driver_.reset();
    this->driver_ = std::make_unique<rt::ui::testing::Driver>(std::chrono::minutes(60));
    rt::ui::ProcessManager::set_first_tick_waits(false);
    GLO::USERNAME = "Jan Jansen";
    GLO::ADMINVALUTA = "EUR";
    previous_opener_ = rt::office::set_document_opener(opener_);
  }
  // Called from TearDown before the fixture's.
  void stop_reports() {
    rt::office::set_document_opener(previous_opener_);
    GLO::USERNAME = "";
  }

  const char* store_name() const { return this->data_server_schema_.empty() ? "ingebed" : "PostgreSQL"; }

  // Rows `from` to `to` of one table, each filled by `fill(i)`, in transactions of 100,000.
  void store_rows(rt::FileManager& file, int from, int to, const std::function<void(int)>& fill) {
    store_rows_in(*this->store_, !this->data_server_schema_.empty(), file, from, to, fill);
  }

  // Runs `f` on a procedure thread.
  StepCost timed(const std::function<void()>& f) {
    ovtest::PeakMemory peak;
    const auto start = ovtest::BenchClock::now();
    this->driver_->start("stap", [&f] {
      f();
      return 0;
    }).result();
    return {ovtest::ms_since(start), peak.growth_mb()};
  }

  // `report` run to its sheet, which is opened once and then removed.
  StepCost to_sheet(const std::function<void()>& report) {
    const StepCost t = timed(report);
    remove_opened_sheet(*opener_);
    return t;
  }

  // `report` to its print preview ("Afdrukvoorbeeld `title`"), saved there as `file` in PDF,
  // which is then removed.
  StepCost to_pdf(const std::string& file, const std::string& title, const std::function<void()>& report) {
    const std::filesystem::path pdf = this->folder_ / file;
    ovtest::PeakMemory peak;
    const auto start = ovtest::BenchClock::now();
    {
      PdfFrontEnd front(pdf);
      auto run = this->driver_->start("pdf", [&report] {
        report();
        return 0;
      });
      rt::ui::testing::Screen preview = this->driver_->wait_for("Afdrukvoorbeeld " + title);
      preview.press("?Pdf");
      preview.press("?Sluiten");
      run.result();
    }
    const StepCost t{ovtest::ms_since(start), peak.growth_mb()};
    EXPECT_TRUE(std::filesystem::exists(pdf));
    std::error_code ec;
    std::filesystem::remove(pdf, ec);
    return t;
  }

  std::shared_ptr<KeptFiles> opener_ = std::make_shared<KeptFiles>();

private:
  std::shared_ptr<rt::office::DocumentOpener> previous_opener_;
};

}  // namespace ovcodes::testing
