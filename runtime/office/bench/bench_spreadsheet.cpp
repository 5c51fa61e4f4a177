// What writing a long sheet costs, against writing the same cells with libxlsxwriter (the general
// library the writer used before it wrote the package itself), and whether memory stays flat as
// the sheet grows. Both write a row at a time; the library in its constant-memory mode, ours
// first keeping the rows in its own temporary file and merging them at the save, so that a write
// to an earlier row still counts.
//
//   bench_spreadsheet [--rows N] [--small-rows N] [--columns N] [--keep FOLDER]
//
// Each run is a child process of its own, so that its peak resident memory (getrusage of the
// child) is its own: the raw library and ours, at --small-rows (100,000) and at --rows
// (1,000,000) rows of --columns (34) columns: a code, a name, a date and numbers. The sheet
// also gets its titles in row 1 and a total under the data. --keep leaves the files in FOLDER.
// OVRIM_BENCH_SMALL=1 (tests/bench_size.h) makes the sizes 2,000 and 200 rows unless the options
// say otherwise.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"
#include "runtime/office/spreadsheet.h"
#include "tests/bench_size.h"
#include "tests/bench_timing.h"

namespace rt::office::bench {
namespace {

namespace fs = std::filesystem;

struct Shape {
  int rows = 0;
  int columns = 0;
};

// The cells of a row, the same for both writers: what each writes is what the other writes.
std::string code_of(int r) { return "ART" + std::to_string(100000 + r); }
std::string name_of(int r) { return "Artikel nummer " + std::to_string(r % 5000) + " van de groep"; }
std::int64_t cents_of(int r, int c) { return static_cast<std::int64_t>(r) * 37 + c * 101; }
const DateNum first_day = make_date(2026, 1, 1);

const char* amount_format = "#,##0.00";

bool write_ours(const fs::path& file, Shape shape) {
  Workbook book;
  Sheet& sheet = book.add_sheet("Artikelen");
  sheet.set_column(1, {.title = "Code", .width = 12, .format = "@"});
  sheet.set_column(2, {.title = "Omschrijving", .width = 40});
  sheet.set_column(3, {.title = "Datum", .width = 10});
  for (int c = 4; c <= shape.columns; ++c)
    sheet.set_column(c, {.title = "Bedrag " + std::to_string(c), .width = 12, .format = amount_format});
  for (int r = 2; r <= shape.rows + 1; ++r) {
    sheet.set_text(r, 1, code_of(r));
    sheet.set_text(r, 2, name_of(r));
    sheet.set_date(r, 3, first_day + r % 365);
    for (int c = 4; c <= shape.columns; ++c) sheet.set_number(r, c, Decimal::from_scaled(cents_of(r, c), 2));
  }
  sheet.set_formula(shape.rows + 2, 4, "=SUM(D2:D" + std::to_string(shape.rows + 1) + ")");
  std::string error;
  if (!book.save(file, &error)) std::fprintf(stderr, "%s\n", error.c_str());
  return error.empty();
}

bool write_raw(const fs::path& file, Shape shape) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(file.string().c_str(), &options);
  if (!book) return false;
  lxw_worksheet* ws = workbook_add_worksheet(book, "Artikelen");
  lxw_format* text = workbook_add_format(book);
  format_set_num_format(text, "@");
  lxw_format* amount = workbook_add_format(book);
  format_set_num_format(amount, amount_format);
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "dd-mm-yyyy");
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  worksheet_set_column(ws, 0, 0, 12, text);
  worksheet_set_column(ws, 1, 1, 40, nullptr);
  worksheet_set_column(ws, 2, 2, 10, nullptr);
  worksheet_set_column(ws, 3, static_cast<lxw_col_t>(shape.columns - 1), 12, amount);
  worksheet_write_string(ws, 0, 0, "Code", bold);
  worksheet_write_string(ws, 0, 1, "Omschrijving", bold);
  worksheet_write_string(ws, 0, 2, "Datum", bold);
  for (int c = 4; c <= shape.columns; ++c)
    worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c - 1), ("Bedrag " + std::to_string(c)).c_str(), bold);
  for (int r = 2; r <= shape.rows + 1; ++r) {
    const auto row = static_cast<lxw_row_t>(r - 1);
    worksheet_write_string(ws, row, 0, code_of(r).c_str(), text);
    worksheet_write_string(ws, row, 1, name_of(r).c_str(), nullptr);
    worksheet_write_number(ws, row, 2, date_serial(first_day + r % 365), date);
    for (int c = 4; c <= shape.columns; ++c)
      worksheet_write_number(ws, row, static_cast<lxw_col_t>(c - 1),
                             Decimal::from_scaled(cents_of(r, c), 2).to_double(), amount);
  }
  worksheet_write_formula(ws, static_cast<lxw_row_t>(shape.rows + 1), 3,
                          ("=SUM(D2:D" + std::to_string(shape.rows + 1) + ")").c_str(), amount);
  return workbook_close(book) == LXW_NO_ERROR;
}

struct Measured {
  double ms = 0;
  double peak_mb = 0;
  double file_mb = 0;
};

// Runs `write` in a child process: its time on the clock and its own peak memory.
Measured run_child(const std::function<bool(const fs::path&, Shape)>& write, const fs::path& file, Shape shape) {
  const auto start = ovtest::BenchClock::now();
  const pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    std::exit(1);
  }
  if (child == 0) _exit(write(file, shape) ? 0 : 1);
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the writer of %s failed\n", file.string().c_str());
    std::exit(1);
  }
  Measured m;
  m.ms = ovtest::ms_since(start);
  m.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::error_code ec;
  m.file_mb = static_cast<double>(fs::file_size(file, ec)) / (1024.0 * 1024.0);
  return m;
}

int run(int argc, char** argv) {
  int rows = ovtest::bench_size(1000000, 2000), small_rows = ovtest::bench_size(100000, 200), columns = 34;
  std::string keep;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--rows") rows = std::atoi(argv[i + 1]);
    else if (option == "--small-rows") small_rows = std::atoi(argv[i + 1]);
    else if (option == "--columns") columns = std::atoi(argv[i + 1]);
    else if (option == "--keep") keep = argv[i + 1];
    else {
      std::fprintf(stderr, "unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (columns < 4 || rows < 1 || small_rows < 1 || rows + 2 > Sheet::max_rows) {
    std::fprintf(stderr, "at least 4 columns, and rows that fit in a sheet\n");
    return 2;
  }
  const fs::path folder = keep.empty() ? fs::temp_directory_path() / ("ovrim-bench-sheet-" + std::to_string(getpid()))
                                       : fs::path(keep);
  fs::create_directories(folder);

  std::printf("%-9s %8s %10s %10s %6s %12s %12s %10s %10s\n", "rows", "columns", "raw ms", "ours ms", "ratio",
              "raw peak MB", "ours peak MB", "raw file", "ours file");
  for (int n : {small_rows, rows}) {
    const Shape shape{n, columns};
    const Measured raw = run_child(write_raw, folder / ("raw-" + std::to_string(n) + ".xlsx"), shape);
    const Measured ours = run_child(write_ours, folder / ("ours-" + std::to_string(n) + ".xlsx"), shape);
    std::printf("%-9d %8d %10.0f %10.0f %6.2f %12.1f %12.1f %8.1fMB %8.1fMB\n", n, columns, raw.ms, ours.ms,
                ours.ms / raw.ms, raw.peak_mb, ours.peak_mb, raw.file_mb, ours.file_mb);
    std::fflush(stdout);
  }
  if (keep.empty()) fs::remove_all(folder);
  return 0;
}

}  // namespace
}  // namespace rt::office::bench

int main(int argc, char** argv) { return rt::office::bench::run(argc, argv); }
