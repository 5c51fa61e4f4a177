#include "runtime/office/spreadsheet.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <map>
#include <system_error>
#include <tuple>
#include <utility>

#include "runtime/core/text.h"

namespace rt::office {

namespace {

namespace fs = std::filesystem;

bool inside(int row, int column) {
  return row >= 1 && row <= Sheet::max_rows && column >= 1 && column <= Sheet::max_columns;
}

std::string fit_text(std::string_view text) {
  std::string valid = is_valid_utf8(text) ? std::string(text) : to_valid_utf8(text);
  if (char_count(valid) > static_cast<std::size_t>(Sheet::max_text)) return fit_string(valid, Sheet::max_text);
  return valid;
}

bool is_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool is_name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.';
}

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The Dutch names of the functions and constants that formulas use, with the file's names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 40> dutch_names{{
    {"AANTAL", "COUNT"},
    {"AANTAL.ALS", "COUNTIF"},
    {"AANTALARG", "COUNTA"},
    {"ABS", "ABS"},
    {"AFRONDEN", "ROUND"},
    {"AFRONDEN.BENEDEN", "FLOOR"},
    {"AFRONDEN.BOVEN", "CEILING"},
    {"AFRONDEN.NAAR.BENEDEN", "ROUNDDOWN"},
    {"AFRONDEN.NAAR.BOVEN", "ROUNDUP"},
    {"ALS", "IF"},
    {"ALS.FOUT", "IFERROR"},
    {"DAG", "DAY"},
    {"DATUM", "DATE"},
    {"DEEL", "MID"},
    {"EN", "AND"},
    {"GEHEEL", "INT"},
    {"GEMIDDELDE", "AVERAGE"},
    {"HORIZ.ZOEKEN", "HLOOKUP"},
    {"ISLEEG", "ISBLANK"},
    {"JAAR", "YEAR"},
    {"LENGTE", "LEN"},
    {"LINKS", "LEFT"},
    {"MAAND", "MONTH"},
    {"MAX", "MAX"},
    {"MIN", "MIN"},
    {"NIET", "NOT"},
    {"NU", "NOW"},
    {"OF", "OR"},
    {"ONWAAR", "FALSE"},
    {"PRODUCT", "PRODUCT"},
    {"RECHTS", "RIGHT"},
    {"REST", "MOD"},
    {"SOM", "SUM"},
    {"SOM.ALS", "SUMIF"},
    {"SOMPRODUCT", "SUMPRODUCT"},
    {"SUBTOTAAL", "SUBTOTAL"},
    {"TEKST", "TEXT"},
    {"VANDAAG", "TODAY"},
    {"VERT.ZOEKEN", "VLOOKUP"},
    {"WAAR", "TRUE"},
}};

std::string_view file_name_of(std::string_view upper_name) {
  for (const auto& [nl, en] : dutch_names)
    if (nl == upper_name) return en;
  return {};
}

// Copies a quoted section (the quote at `i` up to its closing quote; a doubled quote inside
// stands for the quote itself) and returns the index after it.
std::size_t copy_quoted(std::string_view s, std::size_t i, std::string& out) {
  const char quote = s[i];
  out += s[i++];
  while (i < s.size()) {
    out += s[i];
    if (s[i] == quote) {
      if (i + 1 < s.size() && s[i + 1] == quote) {
        out += s[i + 1];
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return i;
}

// Serial 1 is 1 January 1900; the file's count includes a 29 February 1900 that never was, so
// from 1 March 1900 on the serial is one higher than the days counted.
const DateNum serial_base = make_date(1899, 12, 30);
const DateNum first_serial_date = make_date(1900, 1, 1);
const DateNum phantom_leap_day = make_date(1900, 3, 1);
const DateNum last_date = make_date(9999, 12, 31);

std::string date_text(DateNum date) {
  const Ymd d = to_ymd(date);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.day, d.month, d.year);
  return buf;
}

lxw_format_alignments alignment_of(Align a) {
  switch (a) {
    case Align::Left: return LXW_ALIGN_LEFT;
    case Align::Center: return LXW_ALIGN_CENTER;
    case Align::Right: return LXW_ALIGN_RIGHT;
    case Align::General: break;
  }
  return LXW_ALIGN_NONE;
}

// The workbook's formats, one per combination that the cells use.
class Formats {
public:
  explicit Formats(lxw_workbook* book) : book_(book) {}

  // `fill` 0xRRGGBB, or -1 for none.
  lxw_format* get(const std::string& number_format, Align align, bool bold, std::int64_t fill = -1) {
    if (number_format.empty() && align == Align::General && !bold && fill < 0) return nullptr;
    auto key = std::make_tuple(number_format, align, bold, fill);
    auto it = formats_.find(key);
    if (it != formats_.end()) return it->second;
    lxw_format* f = workbook_add_format(book_);
    if (!number_format.empty()) format_set_num_format(f, number_format.c_str());
    if (align != Align::General) format_set_align(f, static_cast<std::uint8_t>(alignment_of(align)));
    if (bold) format_set_bold(f);
    if (fill >= 0) {
      format_set_pattern(f, LXW_PATTERN_SOLID);
      format_set_bg_color(f, static_cast<lxw_color_t>(fill));
    }
    formats_.emplace(std::move(key), f);
    return f;
  }

private:
  lxw_workbook* book_;
  std::map<std::tuple<std::string, Align, bool, std::int64_t>, lxw_format*> formats_;
};

std::string describe(lxw_error e) { return lxw_strerror(e); }

// Writes one sheet's columns and cells; the first failure as text, empty when all went well.
std::string write_sheet(lxw_worksheet* ws, const Sheet& sheet, Formats& formats) {
  const int columns = sheet.last_column();
  for (int c = 1; c <= columns; ++c) {
    const Column* def = sheet.column(c);
    if (!def) continue;
    const auto col = static_cast<lxw_col_t>(c - 1);
    const double width = def->width > 0 ? def->width : LXW_DEF_COL_WIDTH;
    if (lxw_error e = worksheet_set_column(ws, col, col, width, formats.get(def->format, def->align, false)))
      return describe(e);
    if (!def->title.empty() && !sheet.cell(1, c)) {
      if (lxw_error e = worksheet_write_string(ws, 0, col, def->title.c_str(), formats.get({}, def->align, true)))
        return describe(e);
    }
  }
  std::string problem;
  sheet.for_each_cell([&](int r, int c, const Cell& cell) {
    if (!problem.empty()) return;
    const Column* def = sheet.column(c);
    const Align align = def ? def->align : Align::General;
    const std::string& column_format = def ? def->format : std::string();
    const std::string& format = cell.format.empty() ? column_format : cell.format;
    const auto row = static_cast<lxw_row_t>(r - 1);
    const auto col = static_cast<lxw_col_t>(c - 1);
    const bool bold = sheet.row_bold(r);
    const std::int64_t fill = sheet.fill(r, c);
    lxw_error e = LXW_NO_ERROR;
    switch (cell.kind) {
      case CellKind::Text:
        e = worksheet_write_string(ws, row, col, cell.text.c_str(), formats.get(format, align, bold, fill));
        break;
      case CellKind::Number:
        e = worksheet_write_number(ws, row, col, cell.number.to_double(), formats.get(format, align, bold, fill));
        break;
      case CellKind::Date:
        e = worksheet_write_number(ws, row, col, date_serial(cell.date),
                                   formats.get(std::string(date_format), align, bold, fill));
        break;
      case CellKind::Formula:
        e = worksheet_write_formula(ws, row, col, cell.text.c_str(), formats.get(format, align, bold, fill));
        break;
      case CellKind::Empty:
        break;
    }
    if (e != LXW_NO_ERROR) problem = describe(e);
  });
  // A filled cell that holds nothing still shows its colour.
  for (const auto& [at, rgb] : sheet.fills()) {
    if (!problem.empty()) break;
    if (sheet.cell(at.first, at.second)) continue;
    const Column* def = sheet.column(at.second);
    if (lxw_error e = worksheet_write_blank(ws, static_cast<lxw_row_t>(at.first - 1), static_cast<lxw_col_t>(at.second - 1),
                                            formats.get(def ? def->format : std::string(), def ? def->align : Align::General,
                                                        sheet.row_bold(at.first), rgb)))
      problem = describe(e);
  }
  return problem;
}

bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

}  // namespace

// ------------------------------------------------------------------------------------------

Sheet::Sheet(std::string name) : name_(std::move(name)) {}

bool Sheet::set_column(int column, Column definition) {
  if (!inside(1, column)) return false;
  const auto i = static_cast<std::size_t>(column - 1);
  if (columns_.size() <= i) {
    columns_.resize(i + 1);
    defined_.resize(i + 1, false);
  }
  definition.title = fit_text(definition.title);
  definition.width = std::clamp(definition.width, 0.0, 255.0);
  columns_[i] = std::move(definition);
  defined_[i] = true;
  return true;
}

const Column* Sheet::column(int column) const {
  if (column < 1) return nullptr;
  const auto i = static_cast<std::size_t>(column - 1);
  return i < columns_.size() && defined_[i] ? &columns_[i] : nullptr;
}

Cell* Sheet::slot(int row, int column) {
  if (!inside(row, column)) return nullptr;
  std::vector<Cell>& cells = rows_[row];
  const auto c = static_cast<std::size_t>(column - 1);
  if (cells.size() <= c) cells.resize(c + 1);
  Cell& cell = cells[c];
  cell = Cell{};
  return &cell;
}

bool Sheet::set_text(int row, int column, std::string_view text) {
  Cell* cell = slot(row, column);
  if (!cell) return false;
  cell->kind = CellKind::Text;
  cell->text = fit_text(text);
  return true;
}

bool Sheet::set_number(int row, int column, const Decimal& value, std::string format) {
  Cell* cell = slot(row, column);
  if (!cell) return false;
  cell->kind = CellKind::Number;
  cell->number = value;
  cell->format = std::move(format);
  return true;
}

bool Sheet::set_date(int row, int column, DateNum date) {
  if (date <= 0) return clear(row, column);
  if (date > last_date) return false;
  if (date_serial(date) == 0) return set_text(row, column, date_text(date));
  Cell* cell = slot(row, column);
  if (!cell) return false;
  cell->kind = CellKind::Date;
  cell->date = date;
  return true;
}

bool Sheet::set_formula(int row, int column, std::string_view formula) {
  Cell* cell = slot(row, column);
  if (!cell) return false;
  cell->kind = CellKind::Formula;
  cell->text = fit_text(formula.starts_with('=') ? formula : "=" + std::string(formula));
  return true;
}

bool Sheet::clear(int row, int column) { return slot(row, column) != nullptr; }

bool Sheet::set_row_bold(int row) {
  if (!inside(row, 1)) return false;
  const auto at = std::lower_bound(bold_rows_.begin(), bold_rows_.end(), row);
  if (at == bold_rows_.end() || *at != row) bold_rows_.insert(at, row);
  return true;
}

bool Sheet::set_fill(int row, int column, std::uint32_t rgb) {
  if (!inside(row, column)) return false;
  fills_[{row, column}] = rgb & 0xFFFFFFu;
  return true;
}

bool Sheet::row_bold(int row) const { return std::binary_search(bold_rows_.begin(), bold_rows_.end(), row); }

std::int64_t Sheet::fill(int row, int column) const {
  const auto it = fills_.find({row, column});
  return it == fills_.end() ? -1 : static_cast<std::int64_t>(it->second);
}

const Cell* Sheet::cell(int row, int column) const {
  if (!inside(row, column)) return nullptr;
  auto it = rows_.find(row);
  const auto c = static_cast<std::size_t>(column - 1);
  if (it == rows_.end() || c >= it->second.size()) return nullptr;
  const Cell& cell = it->second[c];
  return cell.kind == CellKind::Empty ? nullptr : &cell;
}

void Sheet::for_each_cell(const std::function<void(int, int, const Cell&)>& visit) const {
  for (const auto& [row, cells] : rows_)
    for (std::size_t c = 0; c < cells.size(); ++c)
      if (cells[c].kind != CellKind::Empty) visit(row, static_cast<int>(c) + 1, cells[c]);
}

int Sheet::last_row() const {
  for (auto it = rows_.rbegin(); it != rows_.rend(); ++it)
    for (const Cell& c : it->second)
      if (c.kind != CellKind::Empty) return it->first;
  for (std::size_t c = 0; c < columns_.size(); ++c)
    if (defined_[c] && !columns_[c].title.empty()) return 1;
  return 0;
}

int Sheet::last_column() const {
  std::size_t last = 0;
  for (std::size_t c = columns_.size(); c > 0; --c)
    if (defined_[c - 1]) {
      last = c;
      break;
    }
  for (const auto& entry : rows_)
    for (std::size_t c = entry.second.size(); c > last; --c)
      if (entry.second[c - 1].kind != CellKind::Empty) {
        last = c;
        break;
      }
  return static_cast<int>(last);
}

// ------------------------------------------------------------------------------------------

Workbook::Workbook() = default;
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

Sheet& Workbook::add_sheet(std::string_view name) {
  std::string clean = fit_text(name);
  for (char& c : clean)
    if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) c = ' ';
  const std::string cut = fit_string(clean, 31);
  clean = std::string(rtrim(cut));
  auto taken = [&](const std::string& n) {
    return std::any_of(sheets_.begin(), sheets_.end(),
                       [&](const auto& s) { return compare_nocase(s->name(), n) == 0; });
  };
  if (clean.empty() || taken(clean)) {
    int number = static_cast<int>(sheets_.size()) + 1;
    do clean = "Blad" + std::to_string(number++);
    while (taken(clean));
  }
  sheets_.push_back(std::make_unique<Sheet>(std::move(clean)));
  return *sheets_.back();
}

int Workbook::sheet_count() const { return static_cast<int>(sheets_.size()); }
Sheet& Workbook::sheet(int index) { return *sheets_.at(static_cast<std::size_t>(index)); }
const Sheet& Workbook::sheet(int index) const { return *sheets_.at(static_cast<std::size_t>(index)); }

bool Workbook::save(const fs::path& file, std::string* error) const {
  static std::atomic<unsigned> counter{0};
  fs::path part = file;
  part += ".part" + std::to_string(counter.fetch_add(1));
  const std::string part_name = part.string();
  std::error_code ec;
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  if (!fs::is_directory(folder, ec))
    return fail(error, "Het bestand " + file.string() + " kon niet worden geschreven: de map " +
                           folder.string() + " bestaat niet.");

  lxw_workbook_options options{};
  lxw_workbook* book = workbook_new_opt(part_name.c_str(), &options);
  if (!book) return fail(error, "Het werkblad kon niet worden aangemaakt.");
  Formats formats(book);
  std::string problem;
  if (sheets_.empty()) {
    // A file without sheets is no workbook to the spreadsheet program.
    if (!workbook_add_worksheet(book, "Blad1")) problem = "Het werkblad kon niet worden aangemaakt.";
  }
  for (const auto& sheet : sheets_) {
    if (!problem.empty()) break;
    lxw_worksheet* ws = workbook_add_worksheet(book, sheet->name().c_str());
    if (!ws) {
      problem = "Het werkblad \"" + sheet->name() + "\" kon niet worden aangemaakt.";
      break;
    }
    problem = write_sheet(ws, *sheet, formats);
  }
  const lxw_error closed = workbook_close(book);  // writes the file, and frees the workbook
  if (problem.empty() && closed != LXW_NO_ERROR) problem = describe(closed);
  if (problem.empty()) {
    fs::rename(part, file, ec);
    if (ec) problem = ec.message();
  }
  if (!problem.empty()) {
    fs::remove(part, ec);
    return fail(error, "Het bestand " + file.string() + " kon niet worden geschreven: " + problem);
  }
  return true;
}

// ------------------------------------------------------------------------------------------

std::string dutch_number_format(std::string_view format) {
  std::string out;
  out.reserve(format.size());
  for (std::size_t i = 0; i < format.size();) {
    const char c = format[i];
    if (c == '"') {
      i = copy_quoted(format, i, out);
      continue;
    }
    if (c == '[') {
      const std::size_t end = format.find(']', i);
      const std::size_t stop = end == std::string_view::npos ? format.size() : end + 1;
      out.append(format.substr(i, stop - i));
      i = stop;
      continue;
    }
    if ((c == '\\' || c == '_' || c == '*') && i + 1 < format.size()) {
      out += c;
      out += format[i + 1];
      i += 2;
      continue;
    }
    switch (c) {
      case '.': out += ','; break;
      case ',': out += '.'; break;
      case 'j': out += 'y'; break;
      case 'J': out += 'Y'; break;
      case 'u': out += 'h'; break;
      case 'U': out += 'H'; break;
      default: out += c; break;
    }
    ++i;
  }
  return out;
}

std::string dutch_formula(std::string_view formula) {
  std::string out;
  out.reserve(formula.size());
  for (std::size_t i = 0; i < formula.size();) {
    const char c = formula[i];
    if (c == '"' || c == '\'') {
      i = copy_quoted(formula, i, out);
      continue;
    }
    if (is_letter(c)) {
      std::size_t end = i + 1;
      while (end < formula.size() && is_name_char(formula[end])) ++end;
      const std::string_view name = formula.substr(i, end - i);
      // Only a name before "(" is a function: "EN:EN" is a column, "Blad1!A1" a sheet's cell.
      // The two constants are longer than any column name.
      const bool function = end < formula.size() && formula[end] == '(';
      const std::string key = upper_ascii(name);
      std::string_view translated;
      if (function || key == "WAAR" || key == "ONWAAR") translated = file_name_of(key);
      out.append(translated.empty() ? name : translated);
      i = end;
      continue;
    }
    switch (c) {
      case ';': out += ','; break;
      case ',': out += '.'; break;
      default: out += c; break;
    }
    ++i;
  }
  return out;
}

double date_serial(DateNum date) {
  if (date < first_serial_date || date > last_date) return 0;
  const int serial = date - serial_base;
  return date < phantom_leap_day ? serial - 1 : serial;
}

}  // namespace rt::office
