#include "ovlogic/spreadsheet.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>

#include "ovbase/dictionary/globals_session.h"
#include "ovbase/dictionary/session_tables.h"
#include "ovlogic/table_access.h"
#include "ovlogic/work_files.h"
#include "runtime/core/decimal.h"
#include "runtime/core/messages.h"
#include "runtime/core/text.h"
#include "runtime/office/desktop_open.h"
#include "runtime/office/spreadsheet.h"

namespace ovlogic {

namespace {

namespace office = rt::office;

constexpr std::string_view message_title = "Werkblad";
// Names tried before giving up on finding a free one (each skipped name was left by a run).
constexpr int max_name_attempts = 1000;
// Digits a spreadsheet number holds exactly; a longer number is kept as text.
constexpr int max_number_digits = 15;

struct OpenWorkbook {
  office::Workbook book;
  office::Sheet* sheet = nullptr;
  // A row was written after the last one a sheet holds: what was written is dropped, nothing
  // more is taken, and finishing tells the user instead of saving a sheet that lacks rows.
  bool too_long = false;
};

std::atomic<int> sheet_row_limit{office::Sheet::max_rows};

// The workbooks of this thread's reports, by the number the caller gave.
std::map<std::int32_t, OpenWorkbook>& open_workbooks() {
  thread_local std::map<std::int32_t, OpenWorkbook> books;
  return books;
}

office::Sheet* sheet_of(std::int32_t ole) {
  auto& books = open_workbooks();
  auto it = books.find(ole);
  return it == books.end() ? nullptr : it->second.sheet;
}

// The sheet to write row `row` into; null without one, or when the row lies past the sheet's
// last, which drops the sheet as too long.
office::Sheet* sheet_for_row(std::int32_t ole, std::int32_t row) {
  auto& books = open_workbooks();
  auto it = books.find(ole);
  if (it == books.end()) return nullptr;
  OpenWorkbook& open = it->second;
  if (open.sheet && row > sheet_row_limit.load()) {
    open.too_long = true;
    open.book = office::Workbook();  // its temporary file goes with it
    open.sheet = nullptr;
  }
  return open.sheet;
}

// 1048576 -> "1.048.576".
std::string with_thousands(int n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

void tell(std::string text) {
  rt::message_service()->show({.title = std::string(message_title),
                               .text = std::move(text),
                               .icon = rt::MessageIcon::Exclamation});
}

// A new, empty file "OV" + number + ".xlsx" in the temporary folder, created here so that no
// other run (of this process or another sharing the folder) takes the same name, and noted
// among the user's temporary files for the clean-up. Empty when no name could be had.
std::string new_workbook_file() {
  const std::string folder = Ovlogic::GETTEMPFOLDER();
  for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
    const std::string path = folder + "OV" + std::to_string(ovlogic::temporary_file_number()) + ".xlsx";
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wx");
    if (!f) {
      if (errno == EEXIST) continue;
      return {};
    }
    std::fclose(f);
    rt::FileManager& file = userstmp_file();
    const rt::OpenGuard use(file, ovlogic::use_silent);
    if (use) {
      auto& ust = static_cast<USERSTMP&>(file.buffer());
      ust.clear();
      ust.USERID = GLO::USERID.load();
      ust.BESTAND = path;
      file.try_insert();
    }
    return path;
  }
  return {};
}

void finish(OpenWorkbook& open) {
  if (open.too_long) {
    tell("Het werkblad kan niet meer dan " + with_thousands(sheet_row_limit.load()) +
         " rijen bevatten; er is geen bestand gemaakt.");
    return;
  }
  const std::string path = new_workbook_file();
  if (path.empty()) {
    tell("Het werkblad kon niet worden opgeslagen: er is geen tijdelijk bestand te maken in " +
         Ovlogic::GETTEMPFOLDER() + ".");
    return;
  }
  std::string error;
  if (!open.book.save(path, &error)) {
    std::remove(path.c_str());
    tell("Het werkblad kon niet worden opgeslagen.|" + error);
    return;
  }
  if (!office::open_document(path))
    tell("Het werkblad is opgeslagen als " + path + ", maar kon niet worden geopend.|Open het bestand zelf.");
}

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return rt::rtrim(s);
}

int digit_count(std::string_view s) {
  int n = 0;
  for (char c : s) n += std::isdigit(static_cast<unsigned char>(c)) ? 1 : 0;
  return n;
}

// A number as a caller writes it without a format: digits with an optional minus and one
// decimal point or comma, no superfluous leading zero, no more digits than stay exact.
std::optional<rt::Decimal> plain_number(std::string_view s) {
  if (s.empty() || digit_count(s) > max_number_digits) return std::nullopt;
  std::string_view digits = s.front() == '-' ? s.substr(1) : s;
  if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits.front()))) return std::nullopt;
  if (digits.size() > 1 && digits[0] == '0' && digits[1] != '.' && digits[1] != ',') return std::nullopt;
  return rt::Decimal::parse(s);
}

// A number as a picture may show it: a minus before or after, thousands separators, and a
// decimal point or comma. With both a point and a comma, the last one is the decimal
// separator; a single one of either kind is the decimal separator; several are thousands.
std::optional<rt::Decimal> formatted_number(std::string_view s) {
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s = trim(s.substr(1));
  } else if (!s.empty() && s.back() == '-') {
    negative = true;
    s = trim(s.substr(0, s.size() - 1));
  }
  if (s.empty() || digit_count(s) > max_number_digits) return std::nullopt;
  const std::size_t points = std::count(s.begin(), s.end(), '.');
  const std::size_t commas = std::count(s.begin(), s.end(), ',');
  char decimal = 0;
  if (points && commas) decimal = s.find_last_of(".,") == s.rfind('.') ? '.' : ',';
  else if (points == 1) decimal = '.';
  else if (commas == 1) decimal = ',';
  // At most the sign, 15 digits and the point.
  char plain[max_number_digits + 2];
  std::size_t size = 0;
  if (negative) plain[size++] = '-';
  for (char c : s) {
    if (c == decimal) plain[size++] = '.';
    else if (c == '.' || c == ',') continue;
    else if (std::isdigit(static_cast<unsigned char>(c))) plain[size++] = c;
    else return std::nullopt;
  }
  return rt::Decimal::parse(std::string_view(plain, size));
}

std::optional<std::int64_t> whole_number(std::string_view s) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  std::int64_t n = 0;
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// "0.00" for two decimals: the number format of a "Dn" cell in a column without one.
std::string_view decimals_format(int places) {
  static constexpr std::string_view zeros = "0.000000000";
  return places > 0 ? zeros.substr(0, static_cast<std::size_t>(places) + 2) : zeros.substr(0, 1);
}

// What a cell's format code asks (see EXCELCEL), read without regard to case or the blanks
// around it.
struct CellCode {
  enum class Kind : std::uint8_t { None, Date, Decimals, Other } kind = Kind::None;
  int places = 0;
  bool blank_when_zero = false;
};

CellCode cell_code(std::string_view format) {
  const std::string_view code = trim(format);
  const auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
  if (code.empty()) return {};
  if (upper(code[0]) != 'D') return {.kind = CellCode::Kind::Other};
  if (code.size() == 1) return {.kind = CellCode::Kind::Date};
  // "Dn" and "Dnb": n decimals, and with "b" blank when 0.
  if (std::isdigit(static_cast<unsigned char>(code[1])) && (code.size() == 2 || (code.size() == 3 && upper(code[2]) == 'B')))
    return {.kind = CellCode::Kind::Decimals, .places = code[1] - '0', .blank_when_zero = code.size() == 3};
  return {.kind = CellCode::Kind::Other};
}

bool is_number_format(const office::Column* column) {
  return column && !column->format.empty() && column->format != office::text_format;
}

office::Align alignment(std::string_view letter) {
  const std::string code = upper_ascii(trim(letter));
  if (code == "L") return office::Align::Left;
  if (code == "C") return office::Align::Center;
  if (code == "R") return office::Align::Right;
  return office::Align::General;
}

}  // namespace

bool sheet_too_long(std::int32_t ole) {
  const auto& books = open_workbooks();
  auto it = books.find(ole);
  return it != books.end() && it->second.too_long;
}

int set_sheet_row_limit(int rows) { return sheet_row_limit.exchange(rows); }

void drop_workbook(std::int32_t ole) { open_workbooks().erase(ole); }

}  // namespace ovlogic

namespace Ovlogic {

void EXCELWERKBLAD(std::int32_t ole, std::uint8_t action, std::int32_t) {
  auto& books = ovlogic::open_workbooks();
  auto it = books.find(ole);
  if (action == 1) {
    if (it != books.end()) {
      ovlogic::OpenWorkbook earlier = std::move(it->second);
      books.erase(it);
      ovlogic::finish(earlier);
    }
    ovlogic::OpenWorkbook& open = books[ole];
    open.sheet = &open.book.add_sheet();
  } else if (action == 255 && it != books.end()) {
    ovlogic::OpenWorkbook finished = std::move(it->second);
    books.erase(it);
    ovlogic::finish(finished);
  }
}

void EXCELKOLOM(std::int32_t ole, std::int32_t column, std::string_view title, std::int32_t width,
                std::string_view format, std::string_view alignment, std::uint8_t) {
  rt::office::Sheet* sheet = ovlogic::sheet_of(ole);
  if (!sheet) return;
  // "Dn" (and "Dnb") name n decimals, as EXCELCEL reads them, never a format of days.
  const std::string code = ovlogic::upper_ascii(ovlogic::trim(format));
  const bool decimals = code.size() >= 2 && code[0] == 'D' && std::isdigit(static_cast<unsigned char>(code[1])) &&
                        (code.size() == 2 || (code.size() == 3 && code[2] == 'B'));
  sheet->set_column(column, {.title = std::string(rt::rtrim(title)),
                             .width = width > 0 ? static_cast<double>(width) : 0.0,
                             .format = decimals ? std::string(ovlogic::decimals_format(code[1] - '0'))
                                                : rt::office::dutch_number_format(ovlogic::trim(format)),
                             .align = ovlogic::alignment(alignment)});
}

void EXCELKOLOMVERBORGEN(std::int32_t ole, std::int32_t column) {
  rt::office::Sheet* sheet = ovlogic::sheet_of(ole);
  if (!sheet) return;
  const rt::office::Column* defined = sheet->column(column);
  if (!defined) return;
  rt::office::Column hidden = *defined;
  hidden.hidden = true;
  sheet->set_column(column, std::move(hidden));
}

void EXCELKOLOMRIJ(std::int32_t ole, std::int32_t title_row, std::int32_t column, std::string_view title,
                   std::int32_t width, std::string_view format, std::string_view alignment) {
  EXCELKOLOM(ole, column, {}, width, format, alignment);
  rt::office::Sheet* sheet = ovlogic::sheet_for_row(ole, title_row);
  if (!sheet || !sheet->column(column)) return;
  sheet->set_text(title_row, column, rt::rtrim(title));
  sheet->set_row_bold(title_row);
}

void EXCELCEL(std::int32_t ole, std::int32_t row, std::int32_t column, std::string_view value,
              std::string_view format) {
  using namespace ovlogic;
  rt::office::Sheet* sheet = sheet_for_row(ole, row);
  if (!sheet) return;
  const CellCode code = cell_code(format);
  const std::string_view text = rt::rtrim(value);
  const rt::office::Column* def = sheet->column(column);

  if (code.kind == CellCode::Kind::None) {
    if (text.empty()) return;
    if (!(def && def->format == rt::office::text_format))
      if (std::optional<rt::Decimal> n = plain_number(text)) {
        sheet->set_number(row, column, *n);
        return;
      }
    sheet->set_text(row, column, text);
    return;
  }
  if (code.kind == CellCode::Kind::Date) {
    const std::string_view number = trim(text);
    if (number.empty()) return;
    if (std::optional<std::int64_t> day = whole_number(number))
      if (sheet->set_date(row, column, static_cast<rt::DateNum>(*day))) return;
    sheet->set_text(row, column, text);
    return;
  }
  if (code.kind == CellCode::Kind::Decimals) {
    std::optional<rt::Decimal> n = formatted_number(trim(text));
    if (!n) {
      if (!text.empty()) sheet->set_text(row, column, text);
      return;
    }
    const rt::Decimal rounded = n->round(code.places);
    if (code.blank_when_zero && rounded.is_zero()) return;
    sheet->set_number(row, column, rounded, is_number_format(def) ? std::string_view() : decimals_format(code.places));
    return;
  }
  // "A", and codes this library does not know: the text as it is.
  if (!text.empty()) sheet->set_text(row, column, text);
}

void EXCELCEL(std::int32_t ole, std::int32_t row, std::int32_t column, const Formula& formula) {
  rt::office::Sheet* sheet = ovlogic::sheet_for_row(ole, row);
  if (!sheet) return;
  sheet->set_formula(row, column, rt::office::dutch_formula(ovlogic::trim(formula.text())));
}

std::int64_t classic_palette_colour(std::int32_t palette) {
  static constexpr std::uint32_t colours[56] = {
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
      0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
      0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
      0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
      0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
      0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
  };
  if (palette < 1 || palette > 56) return -1;
  return colours[palette - 1];
}

void EXCELRIJVET(std::int32_t ole, std::int32_t row) {
  if (rt::office::Sheet* sheet = ovlogic::sheet_for_row(ole, row)) sheet->set_row_bold(row);
}

void EXCELCELKLEUR(std::int32_t ole, std::int32_t row, std::int32_t column, std::int32_t palette) {
  rt::office::Sheet* sheet = ovlogic::sheet_for_row(ole, row);
  const std::int64_t rgb = classic_palette_colour(palette);
  if (sheet && rgb >= 0) sheet->set_fill(row, column, static_cast<std::uint32_t>(rgb));
}

void EXCELFONTKLEUR(std::int32_t ole, std::int32_t row, std::int32_t column, std::int32_t palette) {
  rt::office::Sheet* sheet = ovlogic::sheet_for_row(ole, row);
  const std::int64_t rgb = classic_palette_colour(palette);
  if (sheet && rgb >= 0) sheet->set_font_colour(row, column, static_cast<std::uint32_t>(rgb));
}

void EXCELFONTGROOTTE(std::int32_t ole, std::int32_t row, std::int32_t column, std::int32_t points) {
  if (rt::office::Sheet* sheet = ovlogic::sheet_for_row(ole, row)) sheet->set_font_size(row, column, points);
}

void EXCELUITLIJNING(std::int32_t ole, std::int32_t row, std::int32_t column, std::string_view alignment) {
  using rt::office::Align;
  const Align a = alignment == "L" ? Align::Left : alignment == "C" ? Align::Center : alignment == "R" ? Align::Right
                                                                                                       : Align::General;
  if (a == Align::General) return;
  if (rt::office::Sheet* sheet = ovlogic::sheet_for_row(ole, row)) sheet->set_align(row, column, a);
}

void EXCELSAMENVOEGEN(std::int32_t ole, std::int32_t row, std::int32_t column, std::int32_t last_row,
                      std::int32_t last_column) {
  if (rt::office::Sheet* sheet = ovlogic::sheet_for_row(ole, last_row)) sheet->merge(row, column, last_row, last_column);
}

void EXCELRIJHOOGTE(std::int32_t ole, std::int32_t row, std::int32_t points) {
  if (rt::office::Sheet* sheet = ovlogic::sheet_for_row(ole, row)) sheet->set_row_height(row, points);
}

}  // namespace Ovlogic
