// What printing a long report to PDF costs over reading its rows alone, and whether memory
// stays flat as the pages grow: the rows live in an SQLite table and are read through a view a
// page at a time, as a report procedure reads them; the report prints one detail line per row
// under a page header, with a page footer that totals the page.
//
//   bench_report [--rows N] [--small-rows N] [--keep FOLDER]
//
// It runs the report twice, first over --small-rows rows and then over --rows rows, and gives
// the peak resident memory (VmHWM) after each: with pages streamed to the file, the larger
// report needs no more memory than the smaller one. --keep leaves the PDF files in FOLDER.
// OVRIM_BENCH_SMALL=1 (tests/bench_size.h) makes the sizes 2,000 and 200 rows unless the options
// say otherwise.

#include <QGuiApplication>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "runtime/data/file_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/qt/report_devices.h"
#include "runtime/report/print_job.h"
#include "tests/bench_size.h"

namespace rt::bench {
namespace {

using data::Status;
using report::Aggregate;

struct BENCHRPT : Table<BENCHRPT> {
  static TableInfo info() {
    TableInfo i;
    i.label = "BENCHRPT";
    i.prefix = "BRP";
    i.display_name = "Bench";
    i.file_name = [] { return std::string("BENCHRPT"); };
    return i;
  }
  Long NUMMER{this, "NUMMER"};
  Str<10> CODE{this, "CODE"};
  Str<40> NAAM{this, "NAAM"};
  Dec<11, 2> BEDRAG{this, "BEDRAG"};
  Date DATUM{this, "DATUM"};
  Key NummerKey{this, "NummerKey", {NUMMER}, key::PRIMARY | key::OPT | key::AUTO};
};

constexpr int page_rows = 200;  // rows a view page holds

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

void check(Status st, const char* what) {
  if (st != Status::Ok) fail(std::string(what) + ": " + std::string(data::status_text(st)));
}

// Kilobytes of a line of /proc/self/status ("VmHWM", "VmRSS"); from getrusage where there is
// no such file.
long memory_kb(const char* name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + std::strlen(name) + 1);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double mb(long kb) { return kb / 1024.0; }

void fill(FileManager& file, BENCHRPT& row, int rows) {
  Transaction tx({&file}, std::chrono::seconds(60));
  check(tx.status(), "begin");
  for (int i = 1; i <= rows; ++i) {
    row.clear();
    row.CODE = "A" + std::to_string(100000 + i);
    row.NAAM = "Artikel " + std::to_string(i) + " volgens afspraak";
    row.BEDRAG.set_int(static_cast<std::int64_t>(i % 100000) * 37 + 1);
    row.DATUM = 80000 + i % 4000;
    check(file.try_insert(), "insert");
  }
  check(tx.commit(), "commit");
}

// Reads the first `rows` rows in key order, each into the record buffer, and calls `each`.
template <class Each>
long long read_rows(FileManager& file, BENCHRPT& row, int rows, Each&& each) {
  View view(file);
  view.order(&row.NummerKey);
  check(view.open(), "view open");
  long long sum = 0;
  int done = 0;
  Status st = view.first(page_rows);
  while (st == Status::Ok && view.size() > 0 && done < rows) {
    for (int i = 0; i < view.size() && done < rows; ++i, ++done) {
      view.load(i);
      sum += row.NUMMER + row.BEDRAG.get_int();
      each();
    }
    if (view.size() < page_rows) break;
    st = view.after(view.position(view.size() - 1), page_rows);
  }
  view.close();
  if (done != rows) fail("read " + std::to_string(done) + " rows of " + std::to_string(rows));
  return sum;
}

report::Report article_list(BENCHRPT& row) {
  report::Report r;
  r.info = {.title = "Artikelen", .subject = "Artikelen", .author = "bench", .creator = "Ovrim", .producer = "Ovrim"};
  r.header = report::band("HEADER", 700, {
      report::text("Artikelen", {0, 0, 3000, 0}).bold().size(14),
      report::page_number("@n~blad: ~_9", {6200, 0, 1200, 0}),
      report::box({0, 400, 7480, 250}),
      report::text("Nummer", {50, 430, 900, 0}),
      report::text("Code", {1000, 430, 1000, 0}),
      report::text("Omschrijving", {2100, 430, 3000, 0}),
      report::text("Datum", {5200, 430, 900, 0}),
      report::text("Bedrag", {6200, 430, 1200, 0}).right(),
  });
  r.footer = report::band("FOOTER", 300, {
      report::line(0, 0, 7480, 0),
      report::text("Totaal blad", {2100, 60, 2000, 0}),
      report::total(Aggregate::Sum, ui::bind(row.BEDRAG), "@n-17.2", {5800, 60, 1600, 0}).right().reset_on_page(),
  });
  r.bands.push_back(report::band("DETAIL", 180, {
      report::field(row.NUMMER, "@n_9", {50, 0, 900, 0}),
      report::field(row.CODE, "@s10", {1000, 0, 1000, 0}),
      report::field(row.NAAM, "@s40", {2100, 0, 3000, 0}),
      report::field(row.DATUM, "@d17", {5200, 0, 900, 0}),
      report::field(row.BEDRAG, "@n-14.2", {6200, 0, 1200, 0}).right(),
  }));
  return r;
}

// Takes the pages and lets them go: what the engine costs without an output.
struct DropPages final : report::PageSink {
  int pages = 0;
  void add(report::Page) override { ++pages; }
};

struct Run {
  double read_seconds = 0, layout_seconds = 0, print_seconds = 0;
  int pages = 0;
  long pdf_kb = 0;
  long rss_low_kb = 0, rss_high_kb = 0;  // resident memory sampled while printing
  long peak_kb = 0;                      // the process's peak after the run
};

template <class F>
double seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Run measure(FileManager& file, BENCHRPT& row, int rows, const std::filesystem::path& pdf) {
  Run run;
  long long read_sum = 0, print_sum = 0;
  run.read_seconds = seconds([&] { read_sum = read_rows(file, row, rows, [] {}); });

  report::Report r = article_list(row);
  run.layout_seconds = seconds([&] {
    DropPages sink;
    std::unique_ptr<report::TextMetrics> metrics = report::devices()->metrics();
    report::Renderer renderer(r, sink, *metrics);
    read_rows(file, row, rows, [&] { renderer.row(); });
    renderer.finish();
  });
  run.print_seconds = seconds([&] {
    report::PrintJob job(r, report::Output{.to = report::Destination::Pdf, .file = pdf});
    if (!job.open()) fail("cannot write " + pdf.string());
    int n = 0;
    print_sum = read_rows(file, row, rows, [&] {
      job.row();
      if (++n % 5000 == 0) {
        const long rss = memory_kb("VmRSS");
        run.rss_low_kb = run.rss_low_kb == 0 ? rss : std::min(run.rss_low_kb, rss);
        run.rss_high_kb = std::max(run.rss_high_kb, rss);
      }
    });
    if (job.finish() != report::Outcome::Printed) fail("the PDF file failed");
    run.pages = job.page_number();
  });
  if (read_sum != print_sum) fail("the two reads disagree");
  run.pdf_kb = static_cast<long>(std::filesystem::file_size(pdf) / 1024);
  run.peak_kb = memory_kb("VmHWM");
  return run;
}

void print_run(const char* what, int rows, const Run& run) {
  std::printf("%-6s %7d rows, %5d pages, PDF %.1f MB\n", what, rows, run.pages, run.pdf_kb / 1024.0);
  std::printf("       read alone %7.3f s | read and lay out %7.3f s (%5.1f x) | report to PDF %7.3f s (%5.1f x, %.1f us a row)\n",
              run.read_seconds, run.layout_seconds, run.layout_seconds / run.read_seconds, run.print_seconds,
              run.print_seconds / run.read_seconds, run.print_seconds * 1e6 / rows);
  std::printf("       resident while printing %.1f .. %.1f MB, peak after the run %.1f MB\n", mb(run.rss_low_kb),
              mb(run.rss_high_kb), mb(run.peak_kb));
}

int main_bench(int argc, char** argv) {
  int rows = ovtest::bench_size(100000, 2000), small_rows = ovtest::bench_size(10000, 200);
  std::filesystem::path keep;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rows" && i + 1 < argc) rows = std::atoi(argv[++i]);
    else if (a == "--small-rows" && i + 1 < argc) small_rows = std::atoi(argv[++i]);
    else if (a == "--keep" && i + 1 < argc) keep = argv[++i];
    else {
      std::fprintf(stderr, "usage: bench_report [--rows N] [--small-rows N] [--keep FOLDER]\n");
      return 2;
    }
  }
  if (rows < 1 || small_rows < 1 || small_rows > rows) {
    std::fprintf(stderr, "bench_report: need 1 <= --small-rows <= --rows\n");
    return 2;
  }

  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qt_argc = 1;
  char name[] = "bench_report";
  char* qt_argv[] = {name, nullptr};
  QGuiApplication app(qt_argc, qt_argv);
  report::set_devices(qt::make_report_devices());

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench_report_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path out = keep.empty() ? folder : keep;
  std::filesystem::create_directories(out);
  {
    auto store = std::make_shared<data::SqliteStore>(folder / "data");
    data::set_store(Storage::Server, store);
    BENCHRPT row;
    FileManager file(row);
    check(file.try_open(), "open");
    const double fill_seconds = seconds([&] { fill(file, row, rows); });
    std::printf("%d rows into SQLite in %.2f s; peak memory %.1f MB before printing\n", rows, fill_seconds,
                mb(memory_kb("VmHWM")));
    print_run("small", small_rows, measure(file, row, small_rows, out / "small.pdf"));
    print_run("large", rows, measure(file, row, rows, out / "large.pdf"));
    file.close();
    data::set_store(Storage::Server, nullptr);
  }
  report::set_devices(nullptr);
  std::filesystem::remove_all(folder);
  return 0;
}

}  // namespace
}  // namespace rt::bench

int main(int argc, char** argv) {
  try {
    return rt::bench::main_bench(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_report: %s\n", e.what());
    return 1;
  }
}
