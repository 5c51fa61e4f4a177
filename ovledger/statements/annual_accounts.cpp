/*
 * Fills a workbook template with the annual accounts: ledger amounts summed per heading, each put
 * in the cell its heading names. `ProcessJaarrekening` checks the template and the label cells,
 * reads the chart, the headings and the year sums, and passes them to `heading_totals` and
 * `annual_cells`, which work on plain values and read no table. The filled workbook goes to a new
 * name from `annual_target` and is opened at the end. A failed read stops the run before a
 * workbook is made, whereas an unusable heading cell is skipped and reported.
 */
#include "ovledger/statements/annual_accounts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "ovbase/dictionary/globals.h"
#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/ledger_tables.h"
#include "ovbase/dictionary/managers.h"
#include "ovledger/statements/year_lines.h"
#include "ovlogic/documents.h"
#include "ovlogic/windows.h"
#include "ovlogic/work_files.h"
#include "runtime/core/date.h"
#include "runtime/core/text.h"
#include "runtime/core/word_list.h"
#include "runtime/data/open_guard.h"
#include "runtime/data/view.h"
#include "runtime/ui/process_manager.h"

namespace ovledger::statements {

using rt::Decimal;
using rt::data::Status;
namespace fs = std::filesystem;

// Accepts one column letter and a row of one or two digits, with blanks around them removed: "b3"
// gives row 3, column 2, and "C07" row 7. "AA1" fails on its second letter. The value is a
// placeholder that `annual_cells` replaces.
std::optional<rt::office::WorkbookCell> annual_cell(std::string_view text) {
  const std::string cell = rt::stripped(text);
  // The limit of three characters also keeps the row at 99 or less, so the sum below cannot
  // overflow.
  if (cell.size() < 2 || cell.size() > 3) return std::nullopt;
  // The cast to unsigned is needed because `toupper` is undefined for negative values, which a
  // plain char can hold for accented letters.
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(cell[0])));
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  int row = 0;
  for (std::size_t i = 1; i < cell.size(); ++i) {
    if (cell[i] < '0' || cell[i] > '9') return std::nullopt;
    row = row * 10 + (cell[i] - '0');
  }
  // The digits alone would let "A0" and "A00" through, while rows count from 1.
  if (row < 1) return std::nullopt;
  return rt::office::WorkbookCell{.row = row, .column = letter - 'A' + 1, .value = 0.0};
}

// An empty cell is valid and means that the value is not wanted; `annual_cells` skips it without a
// report.
bool annual_cell_valid(std::string_view text) { return rt::stripped(text).empty() || annual_cell(text).has_value(); }

std::vector<HeadingTotal> heading_totals(bool balance_sheet, std::int16_t year, const std::vector<AnnualAccountSum>& sums,
                                         const std::map<std::int32_t, AnnualAccount>& accounts,
                                         const std::map<std::int16_t, AnnualHeading>& headings) {
  // Keyed by heading number, so several accounts of one heading add up in a single total and the
  // result comes out in heading order.
  std::map<std::int16_t, HeadingTotal> totals;
  for (const AnnualAccountSum& s : sums) {
    const auto account = accounts.find(s.account);
    // Sums of accounts that the chart lacks, or that have heading 0, are left out of the annual
    // accounts.
    if (account == accounts.end() || account->second.heading == 0) continue;
    const char kind = account->second.kind;
    // The balance sheet takes kind B, the other form V and W; accounts of another kind are in
    // neither.
    if (balance_sheet ? kind != 'B' : kind != 'V' && kind != 'W') continue;
    const std::int16_t number = account->second.heading;
    auto [it, fresh] = totals.try_emplace(number);
    HeadingTotal& t = it->second;
    // Name and cells are copied once, when the heading is first met; later sums of the same
    // heading change the amounts alone.
    if (fresh) {
      t.heading = number;
      if (const auto h = headings.find(number); h != headings.end()) {
        t.name = h->second.name;
        t.name_cell = h->second.name_cell;
        t.balance_cell = h->second.balance_cell;
        t.previous_cell = h->second.previous_cell;
      } else {
        // A heading number without a record still gets a total, but its cells stay empty, so
        // nothing of it reaches the workbook.
        t.name = "Onbekende rubriek";
      }
    }
    // The sign is turned for kind W, so a credit of -1210 counts as 1210. A sum of the chosen year
    // goes to the balance, one of another year to the previous amount.
    const Decimal amount = kind == 'W' ? -s.amount : s.amount;
    (s.year == year ? t.balance : t.previous) += amount;
  }
  std::vector<HeadingTotal> out;
  out.reserve(totals.size());
  for (auto& [number, t] : totals) out.push_back(std::move(t));
  return out;
}

std::string annual_year_label(bool balance_sheet, int year, int to) {
  if (!balance_sheet) return std::to_string(year);
  // The day before the first day of the next month: period 12 ends on 31 December, period 0
  // (the opening balance) on the last day of the year before.
  int month = std::clamp(to, 0, 12) + 1, in_year = year;
  // Period 12 makes month 13, which becomes January of the next year; the day before it is 31
  // December of the year itself.
  if (month > 12) {
    month = 1;
    ++in_year;
  }
  // Stepping back one day from the first of a month leaves month lengths and leap years to the
  // date functions: period 2 of 2024 gives 29-02-2024.
  const rt::Ymd day = rt::to_ymd(rt::make_date(in_year, month, 1) - 1);
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", day.day, day.month, day.year);
  return text;
}

// Rounded to whole units after the adding up, so 1210.40 is written as 1210 and cents are not lost
// per account.
double annual_amount(const Decimal& amount) { return amount.round(0).to_double(); }

AnnualCells annual_cells(const std::vector<HeadingTotal>& totals, const AnnualLabels& labels, bool with_previous) {
  AnnualCells out;
  // The empty check comes first, so a cell left blank is passed in silence, while a filled but
  // unreadable one is noted with its owner for the message to the user.
  auto put = [&](std::string_view cell, std::variant<double, std::string> value, const std::string& whose) {
    if (rt::stripped(cell).empty()) return;
    std::optional<rt::office::WorkbookCell> at = annual_cell(cell);
    if (!at) {
      out.passed_over.push_back("cel \"" + rt::stripped(cell) + "\" van " + whose);
      return;
    }
    at->value = std::move(value);
    out.cells.push_back(std::move(*at));
  };
  put(labels.company_cell, labels.company, "de bedrijfsnaam");
  put(labels.year_cell, labels.year, "het boekjaar");
  put(labels.previous_cell, labels.previous_year, "het vorige boekjaar");
  for (const HeadingTotal& t : totals) {
    const std::string whose = "rubriek " + std::to_string(t.heading);
    put(t.name_cell, t.name, whose);
    put(t.balance_cell, annual_amount(t.balance), whose);
    if (with_previous) put(t.previous_cell, annual_amount(t.previous), whose);
  }
  return out;
}

// For a template named "Model" and year 2026 the names tried are "Model 2026", then "Model 2026
// (2)" and so on, with the template's extension, so that an earlier export is not overwritten
// while a number is free.
std::string annual_target(const std::string& folder, const std::string& template_file, int year) {
  const fs::path source{template_file};
  const std::string stem = source.stem().string() + " " + std::to_string(year);
  const std::string extension = rt::office::workbook_extension(source);
  fs::path candidate = fs::path(folder) / (stem + extension);
  std::error_code ec;
  // With the error code `exists` does not throw; a folder that cannot be examined counts as a free
  // name and ends the search. The numbering stops at 999.
  for (int n = 2; fs::exists(candidate, ec) && n < 1000; ++n)
    candidate = fs::path(folder) / (stem + " (" + std::to_string(n) + ")" + extension);
  return candidate.string();
}

namespace annual_detail {

constexpr const char* title = "Exporteren jaarrekening";

// Every row of the view, in its order, handed to `take`; whether the reading went well.
template <class Take>
bool read_all(rt::View& view, Take take) {
  rt::ViewWalk walk(view);
  Status st = walk.first();
  while (st == Status::Ok) {
    for (int i = 0; i < view.size(); ++i) take(view.row(i));
    if (walk.at_end()) return true;
    st = walk.next();
  }
  // An empty table or the end of the rows is a good reading; another status is a failure, even
  // though `take` has already had some rows.
  return st == Status::NoRecord || st == Status::RecordNotAvailable;
}

void tell_stop(std::string text) {
  ovlogic::tell({.title = title, .text = std::move(text), .icon = rt::MessageIcon::Stop});
}

// The chart's accounts with their kind and heading.
std::optional<std::map<std::int32_t, AnnualAccount>> chart() {
  std::map<std::int32_t, AnnualAccount> out;
  const rt::OpenGuard use(*Access::SCHEMA, {.report = false, .keep_position = true});
  if (!use) return std::nullopt;
  rt::View view(*Access::SCHEMA);
  view.order(&SCH.NummerKey);
  view.fields({&SCH.NUMMER, &SCH.SOORT, &SCH.RUBRIEK});
  const bool read = read_all(view, [&](const rt::Record& record) {
    const auto& row = static_cast<const SCHEMA&>(record);
    const std::string kind = rt::stripped(row.SOORT.str());
    // A blank kind is stored as a space, which `heading_totals` leaves out of both forms.
    out[static_cast<std::int32_t>(row.NUMMER.value())] =
        AnnualAccount{.kind = kind.empty() ? ' ' : kind[0], .heading = static_cast<std::int16_t>(row.RUBRIEK.value())};
  });
  if (!read) return std::nullopt;
  return out;
}

std::optional<std::map<std::int16_t, AnnualHeading>> headings() {
  std::map<std::int16_t, AnnualHeading> out;
  const rt::OpenGuard use(*Access::RUBRIEK, {.report = false, .keep_position = true});
  if (!use) return std::nullopt;
  rt::View view(*Access::RUBRIEK);
  view.order(&RUB.NummerKey);
  const bool read = read_all(view, [&](const rt::Record& record) {
    const auto& row = static_cast<const RUBRIEK&>(record);
    // The cell texts are kept as entered apart from the blanks around them; whether they can be
    // used is decided later, in `annual_cells`.
    out[static_cast<std::int16_t>(row.NUMMER.value())] =
        AnnualHeading{.name = rt::rtrimmed(row.NAAM.str()),
                      .name_cell = rt::stripped(row.CELNAAM.str()),
                      .balance_cell = rt::stripped(row.CELSALDO.str()),
                      .previous_cell = rt::stripped(row.CELVORIGBOEKJAAR.str())};
  });
  if (!read) return std::nullopt;
  return out;
}

// One question to the store per year: the lines of the periods summed per account.
bool year_sums(std::int16_t year, std::uint8_t from, std::uint8_t to, std::vector<AnnualAccountSum>& out) {
  const rt::OpenGuard lines(*Access::GROOTBOEKJOURNAAL, {.report = false, .keep_position = true});
  if (!lines) return false;
  const rt::data::SumFigure figures[] = {{.first = {.plus = GBJ.BEDRAG.number() - 1}}};
  const rt::FieldBase* by[] = {&GBJ.REKENING};
  std::vector<rt::data::FigureGroup> groups;
  if (!year_line_sums(year, PeriodRange{.from = from, .to = to}, by, figures, groups)) return false;
  const int places = line_amount_places();
  for (const rt::data::FigureGroup& g : groups)
    out.push_back({.year = year,
                   .account = static_cast<std::int32_t>(g.values.at(0)),
                   .amount = Decimal::from_scaled(g.totals.at(0), places)});
  return true;
}

}  // namespace annual_detail

}  // namespace ovledger::statements

void ProcessJaarrekening(std::string_view kind, std::int16_t year, std::uint8_t previous_year, std::uint8_t from,
                         std::uint8_t to, std::string_view template_file, std::string_view company_cell,
                         std::string_view year_cell, std::string_view previous_cell) {
  using namespace ovledger::statements;
  using namespace ovledger::statements::annual_detail;
  const bool balance_sheet = rt::stripped(kind) == "B";
  const std::string source = rt::stripped(template_file);
  // The template and the three label cells are checked before the progress window opens and the
  // ledger is read, so a typing error is told at once.
  if (std::string problem = rt::office::workbook_template_problem(source); !problem.empty()) {
    tell_stop(std::move(problem));
    return;
  }
  for (std::string_view cell : {company_cell, year_cell, previous_cell})
    if (!annual_cell_valid(cell)) {
      tell_stop("De cel \"" + rt::stripped(cell) +
                "\" is geen geldige cel: geef een kolomletter (A tot en met Z) en een rijnummer (1 tot en met 99) "
                "op, zoals B3.");
      return;
    }

  rt::ui::WorkProgress progress(title, rt::ui::WorkProgress::Cancellable{.tip = "Stop verwerking",
                                                                         .status = "Opmaken jaarrekening"});
  const bool with_previous = previous_year != 0;
  std::vector<AnnualAccountSum> sums;
  const auto accounts = chart();
  // Without a chart the headings are not read and `known` is empty too, so the one test below
  // covers both and the later use of `*accounts` is sound.
  const auto known = accounts ? headings() : std::nullopt;
  if (!known) {
    tell_stop("Het grootboek kon niet worden gelezen; de jaarrekening is niet gemaakt.");
    return;
  }
  progress.report(1, 4);
  // With the previous year asked for, 2026 reads 2025 and then 2026; otherwise the loop runs once.
  // Both years use the same periods, so the amounts can be compared.
  for (int y = with_previous ? year - 1 : year; y <= year; ++y) {
    if (progress.cancelled()) return;
    if (!year_sums(static_cast<std::int16_t>(y), from, to, sums)) {
      tell_stop("Het grootboek kon niet worden gelezen; de jaarrekening is niet gemaakt.");
      return;
    }
    // Step 2 is reported after the previous year and step 3 after the year itself, so a run
    // without the previous year goes from 1 to 3.
    progress.report(y == year ? 3 : 2, 4);
  }
  const std::vector<HeadingTotal> totals = heading_totals(balance_sheet, year, sums, *accounts, *known);
  // Empty totals mean that no sum fell on a heading of this form. The user is told so, and no
  // workbook is made.
  if (totals.empty()) {
    ovlogic::tell({.title = title,
                   .text = "Er zijn in deze periodes geen boekingen op rekeningen met een rubriek; er is geen "
                           "jaarrekening gemaakt.",
                   .icon = rt::MessageIcon::Information});
    return;
  }
  // The last point at which cancelling stops the run; nothing has been written to disk by this
  // function yet.
  if (progress.cancelled()) return;

  const AnnualLabels labels{.company = rt::rtrimmed(GLO::ADMINNAME.get()),
                            .year = annual_year_label(balance_sheet, year, to),
                            .previous_year = annual_year_label(balance_sheet, year - 1, to),
                            .company_cell = std::string(company_cell),
                            .year_cell = std::string(year_cell),
                            .previous_cell = std::string(previous_cell)};
  const AnnualCells cells = annual_cells(totals, labels, with_previous);
  const std::string target = annual_target(Ovlogic::GETTEMPFOLDER(), source, year);
  const rt::office::TemplateResult made = rt::office::fill_workbook_template(source, target, cells.cells);
  progress.report(4, 4);
  if (!made.ok) {
    tell_stop(made.message);
    return;
  }
  // The label cells were checked at the start, so what is listed here comes from the headings. The
  // workbook has been made nevertheless and is opened after this message.
  if (!cells.passed_over.empty())
    ovlogic::tell({.title = title,
                   .text = "Niet ingevuld, want geen geldige cel: " + rt::word_list(cells.passed_over) +
                           ". Pas de cellen aan bij de rubrieken.",
                   .icon = rt::MessageIcon::Exclamation});
  Ovlogic::OPENDOCUMENT("", target);
}
