#include "runtime/office/spreadsheet.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "runtime/core/text.h"
#include "runtime/office/xlsx_package.h"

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

bool fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

void put_varint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

template <class T>
void put_raw(std::string& out, T v) {
  char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  out.append(bytes, sizeof v);
}

// Reads what put_varint and put_raw wrote; false past the end.
class Decoder {
public:
  explicit Decoder(std::string_view in) : p_(in.data()), end_(in.data() + in.size()) {}

  bool done() const { return p_ == end_; }
  bool varint(std::uint64_t& v) {
    v = 0;
    for (int shift = 0; p_ != end_ && shift < 64; shift += 7) {
      const auto byte = static_cast<unsigned char>(*p_++);
      v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if (byte < 0x80) return true;
    }
    return false;
  }
  template <class T>
  bool raw(T& v) {
    if (end_ - p_ < static_cast<std::ptrdiff_t>(sizeof v)) return false;
    std::memcpy(&v, p_, sizeof v);
    p_ += sizeof v;
    return true;
  }
  bool text(std::string& s, std::size_t size) {
    if (static_cast<std::size_t>(end_ - p_) < size) return false;
    s.assign(p_, size);
    p_ += size;
    return true;
  }

private:
  const char* p_;
  const char* end_;
};

}  // namespace

// ------------------------------------------------------------------------------------------

namespace detail {

// What a cell holds as the file will have it: a date is a number in the date format by then.
enum class Value : std::uint8_t {
  Blank,  // nothing (the cell may still show its fill)
  Text,
  Number,
  Formula,
  Kept,  // kept aside only: the value the row was written out with stands
};

struct Entry {
  Value value = Value::Blank;
  bool filled = false;       // kept aside: false leaves the fill the row was written out with
  std::uint16_t format = 0;  // the cell's own number format (SheetRows::formats); 0: the column's
  std::uint32_t fill = 0;    // 0xRRGGBB, when filled
  bool coloured = false;     // the letters in `font`; kept aside: false leaves them as written out
  std::uint32_t font = 0;    // 0xRRGGBB, when coloured; a size of its own (points) in the high byte, 0 none
  Align align = Align::General;  // the cell's own alignment; General: its column's
  double number = 0;
  std::string text;          // Text: the text; Formula: the formula, starting with "="
};

struct Row {
  bool bold = false;
  double height = 0;  // points; 0 the default
  std::vector<Entry> entries;  // index column - 1
};

// The flags of a row's and of a cell's encoding.
constexpr unsigned row_bold = 0x01, row_height = 0x02;
constexpr unsigned cell_filled = 0x10, cell_coloured = 0x20, cell_aligned = 0x40;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

class Beside;

struct SheetRows {
  // Rows in memory at most, and cells in them, before the first of them is written out: enough
  // for a title or total written a page later, small enough that memory stays flat.
  static constexpr std::size_t window_rows = 256;
  static constexpr std::size_t window_entries = 8192;
  static constexpr std::size_t max_formats = 0xFFFF;

  explicit SheetRows(const Sheet* owner = nullptr) : last(window.end()), sheet(owner) {}
  ~SheetRows();
  SheetRows(const SheetRows&) = delete;
  SheetRows& operator=(const SheetRows&) = delete;

  std::map<int, Row> window;  // the rows after written_through
  std::map<int, Row> aside;   // writes to rows up to written_through; unwritten entries Kept
  int written_through = 0;    // the last row written out
  std::size_t entries_in_window = 0;
  std::map<int, Row>::iterator last;  // where the last write went: the next mostly goes there too
  std::map<int, Row>::node_type spare;  // the row written out last, emptied, for the next new row

  // The rows written out, in row order, each as its length and its encoding. A temporary file
  // that the system removes once it is closed, whatever happens to the program.
  std::unique_ptr<std::FILE, FileCloser> file;
  std::uint64_t file_bytes = 0;
  bool file_read = false;  // read since the last write: the next write seeks the end first
  std::string problem;     // why the file failed; the save then fails
  std::string record;      // scratch for the row being written out

  std::vector<std::string> formats{std::string()};  // the cells' own number formats; [0] none
  std::map<std::string, std::uint16_t, std::less<>> format_numbers;
  std::uint16_t last_format = 0;  // the format asked last

  // The sheet's workbook styles, for the rows written out as XML beside the program; with the
  // sheet they belong to. Without them (a sheet of no workbook) the save does it all.
  const Sheet* sheet = nullptr;
  std::shared_ptr<xlsx::Styles> styles;
  std::unique_ptr<Beside> beside;  // while the rows written out are packed beside the program
  bool beside_given_way = false;

  // The rows written out are packed no more beside the program (see spreadsheet.h).
  void give_way();
  // Hands the row just written out (its encoding in `record`) to the packing beside.
  void pack_beside();

  Row& row(int r, bool& kept_aside) {
    kept_aside = r <= written_through;
    if (kept_aside) {
      if (beside) give_way();
      return aside[r];
    }
    if (last != window.end() && last->first == r) return last->second;
    auto it = window.find(r);
    if (it == window.end()) {
      while (!window.empty() && (window.size() >= window_rows || entries_in_window >= window_entries))
        write_out_first();
      kept_aside = r <= written_through;
      if (kept_aside) {
        if (beside) give_way();
        return aside[r];
      }
      if (spare) {
        spare.key() = r;
        it = window.insert(std::move(spare)).position;
        spare = {};
      } else {
        it = window.try_emplace(r).first;
      }
    }
    last = it;
    return it->second;
  }

  Entry& entry(int r, int column) {
    bool kept_aside = false;
    Row& at = row(r, kept_aside);
    const auto c = static_cast<std::size_t>(column - 1);
    if (at.entries.size() <= c) {
      if (!kept_aside) entries_in_window += c + 1 - at.entries.size();
      // Mostly the next column of the row: one cell added at the end.
      const Value fresh = kept_aside ? Value::Kept : Value::Blank;
      while (at.entries.size() <= c) at.entries.emplace_back().value = fresh;
    }
    return at.entries[c];
  }

  std::uint16_t format_number(std::string_view format) {
    if (format.empty()) return 0;
    // A column's cells of their own format mostly share it (the dates, a column's decimals).
    if (format == formats[last_format]) return last_format;
    if (auto it = format_numbers.find(format); it != format_numbers.end()) {
      last_format = it->second;
      return last_format;
    }
    // More formats than that no spreadsheet holds: the rest show in their column's.
    if (formats.size() > max_formats) return 0;
    const auto number = static_cast<std::uint16_t>(formats.size());
    formats.emplace_back(format);
    format_numbers.emplace(std::string(format), number);
    last_format = number;
    if (beside) format_beside();
    return number;
  }
  // Tells the packing beside the format just numbered.
  void format_beside();

  void write_out_first() {
    auto first = window.begin();
    const Row& r = first->second;
    record.clear();
    put_varint(record, static_cast<std::uint64_t>(first->first));
    record += static_cast<char>((r.bold ? row_bold : 0u) | (r.height > 0 ? row_height : 0u));
    if (r.height > 0) put_raw(record, r.height);
    for (std::size_t c = 0; c < r.entries.size(); ++c) {
      const Entry& e = r.entries[c];
      const bool aligned = e.align != Align::General;
      if (e.value == Value::Blank && !e.filled && !e.coloured && !aligned) continue;
      put_varint(record, c + 1);
      record += static_cast<char>(static_cast<unsigned>(e.value) | (e.filled ? cell_filled : 0u) |
                                  (e.coloured ? cell_coloured : 0u) | (aligned ? cell_aligned : 0u));
      if (e.filled) put_raw(record, e.fill);
      if (e.coloured) put_raw(record, e.font);
      if (aligned) record += static_cast<char>(e.align);
      switch (e.value) {
        case Value::Text:
        case Value::Formula:
          put_varint(record, e.text.size());
          record += e.text;
          break;
        case Value::Number:
          put_raw(record, e.number);
          put_varint(record, e.format);
          break;
        case Value::Blank:
        case Value::Kept: break;
      }
    }
    append(record);
    if (styles && sheet && !beside_given_way) pack_beside();
    written_through = first->first;
    entries_in_window -= r.entries.size();
    // The row's place in the window and the room of its cells serve the next new row.
    spare = window.extract(first);
    Row& emptied = spare.mapped();
    emptied.bold = false;
    emptied.height = 0;
    emptied.entries.clear();
    last = window.end();
  }

  void append(const std::string& bytes) {
    if (!problem.empty()) return;
    if (!file) {
      file.reset(std::tmpfile());
      if (!file) {
        problem = std::string("er is geen tijdelijk bestand te maken: ") + std::strerror(errno);
        return;
      }
      std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 16);
    }
    if (file_read) {
      std::fseek(file.get(), 0, SEEK_END);
      file_read = false;
    }
    const auto size = static_cast<std::uint32_t>(bytes.size());
    if (std::fwrite(&size, sizeof size, 1, file.get()) != 1 ||
        std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
      problem = std::string("het tijdelijke bestand kon niet worden geschreven: ") + std::strerror(errno);
      return;
    }
    file_bytes += sizeof size + bytes.size();
  }
};

// A row written out, from its encoding `record` into `row`, its number into `number`; false
// when the encoding is broken. The cells of the row read before are emptied rather than
// dropped: their texts keep their room for this row's. A blank cell at the end writes nothing.
bool decode_row(std::string_view record, Row& row, int& number) {
  Decoder in(record);
  std::uint64_t value = 0;
  std::uint8_t bold = 0;
  if (!in.varint(value) || !in.raw(bold)) return false;
  number = static_cast<int>(value);
  row.bold = (bold & detail::row_bold) != 0;
  row.height = 0;
  if ((bold & detail::row_height) != 0 && !in.raw(row.height)) return false;
  for (Entry& e : row.entries) {
    e.value = Value::Blank;
    e.filled = e.coloured = false;
    e.format = 0;
    e.fill = e.font = 0;
    e.align = Align::General;
    e.number = 0;
    e.text.clear();
  }
  while (!in.done()) {
    std::uint64_t column = 0;
    std::uint8_t tag = 0;
    if (!in.varint(column) || column < 1 || column > Sheet::max_columns || !in.raw(tag)) return false;
    if (row.entries.size() < column) row.entries.resize(column);
    Entry& e = row.entries[column - 1];
    e.value = static_cast<Value>(tag & 0x0F);
    e.filled = (tag & detail::cell_filled) != 0;
    if (e.filled && !in.raw(e.fill)) return false;
    e.coloured = (tag & detail::cell_coloured) != 0;
    if (e.coloured && !in.raw(e.font)) return false;
    e.align = Align::General;
    if ((tag & detail::cell_aligned) != 0) {
      std::uint8_t a = 0;
      if (!in.raw(a) || a > static_cast<std::uint8_t>(Align::Right)) return false;
      e.align = static_cast<Align>(a);
    }
    std::uint64_t n = 0;
    switch (e.value) {
      case Value::Text:
      case Value::Formula:
        if (!in.varint(n) || !in.text(e.text, n)) return false;
        break;
      case Value::Number:
        if (!in.raw(e.number) || !in.varint(n)) return false;
        e.format = static_cast<std::uint16_t>(n);
        break;
      case Value::Blank: break;
      case Value::Kept: return false;
    }
  }
  return true;
}

// The rows written out, read back in order.
class RowReader {
public:
  explicit RowReader(detail::SheetRows& rows) : rows_(rows), left_(rows.file ? rows.file_bytes : 0) {
    if (!rows.file) return;
    rows.file_read = true;
    if (std::fflush(rows.file.get()) != 0 || std::fseek(rows.file.get(), 0, SEEK_SET) != 0) fault();
  }

  // The next row into `row`, its number into `number`; false at the end or on a failure.
  bool next(Row& row, int& number) {
    if (left_ == 0 || !problem_.empty()) return false;
    std::uint32_t size = 0;
    if (std::fread(&size, sizeof size, 1, rows_.file.get()) != 1 || size > left_) return fault();
    buffer_.resize(size);
    if (std::fread(buffer_.data(), 1, size, rows_.file.get()) != size) return fault();
    left_ -= sizeof size + size;

    if (!decode_row(buffer_, row, number)) return fault();
    return true;
  }

  const std::string& problem() const { return problem_; }

private:
  bool fault() {
    if (problem_.empty()) problem_ = "het tijdelijke bestand kon niet worden gelezen";
    return false;
  }

  detail::SheetRows& rows_;
  std::uint64_t left_;
  std::string buffer_;
  std::string problem_;
};

// What was kept aside for a row goes over what the row was written out with.
void apply_aside(Row& row, const Row& aside) {
  row.bold = row.bold || aside.bold;
  if (aside.height > 0) row.height = aside.height;
  if (row.entries.size() < aside.entries.size()) row.entries.resize(aside.entries.size());
  for (std::size_t c = 0; c < aside.entries.size(); ++c) {
    const Entry& a = aside.entries[c];
    Entry& e = row.entries[c];
    if (a.value != Value::Kept) {
      e.value = a.value;
      e.format = a.format;
      e.number = a.number;
      e.text = a.text;
    }
    if (a.filled) {
      e.filled = true;
      e.fill = a.fill;
    }
    if (a.coloured) {
      e.coloured = true;
      e.font = a.font;
    }
    if (a.align != Align::General) e.align = a.align;
  }
}

// A sheet's column definitions as they were when taken, by column - 1.
using ColumnDefs = std::vector<std::optional<Column>>;

ColumnDefs column_defs(const Sheet& sheet, int columns) {
  ColumnDefs defs(static_cast<std::size_t>(columns));
  for (int c = 1; c <= columns; ++c)
    if (const Column* def = sheet.column(c)) defs[static_cast<std::size_t>(c - 1)] = *def;
  return defs;
}

// Writes a sheet's rows into its XML, one after the other as the file must have them.
class SheetWriter {
public:
  // `formats`: the cells' own number formats, by their number (SheetRows::formats).
  SheetWriter(xlsx::SheetXml& xml, const ColumnDefs& columns, const std::vector<std::string>& formats,
              xlsx::Styles& styles)
      : xml_(xml), defs_(columns), columns_(static_cast<int>(columns.size())), formats_(formats), styles_(styles) {}

  void write_row(int number, const Row& row) {
    // Row 1 carries the columns' titles where it holds nothing of its own.
    const std::size_t width = number == 1 ? std::max(row.entries.size(), static_cast<std::size_t>(columns_))
                                          : row.entries.size();
    bool started = false;
    for (std::size_t c = 0; c < width; ++c) {
      const Entry* e = c < row.entries.size() ? &row.entries[c] : nullptr;
      const Value value = e && e->value != Value::Kept ? e->value : Value::Blank;
      const int column = static_cast<int>(c) + 1;
      const std::int64_t fill = e && e->filled ? static_cast<std::int64_t>(e->fill) : -1;
      const std::int64_t font = e && e->coloured ? static_cast<std::int64_t>(e->font) : -1;
      const Align own_align = e ? e->align : Align::General;
      if (number == 1 && value == Value::Blank) {
        const Column* def = column_def(c);
        if (def && !def->title.empty()) {
          start(number, row, started);
          xml_.text(column, def->title,
                    styles_.get({}, own_align != Align::General ? own_align : def->align, true, fill, font));
          continue;
        }
      }
      if (value == Value::Blank && fill < 0 && font < 0 && own_align == Align::General) continue;
      start(number, row, started);
      // A cell of its own colour or alignment is rare: its style is looked up past the cache.
      const int style = font < 0 && own_align == Align::General ? style_of(c, e->format, row.bold, fill)
                                                                : own_style(c, e->format, row.bold, fill, font, own_align);
      switch (value) {
        case Value::Text: xml_.text(column, e->text, style); break;
        case Value::Number: xml_.number(column, e->number, style); break;
        case Value::Formula: xml_.formula(column, std::string_view(e->text).substr(1), style); break;
        case Value::Blank:
        case Value::Kept: xml_.blank(column, style); break;
      }
    }
    // A row of its own height is written also without cells.
    if (!started && row.height > 0) start(number, row, started);
    if (started) xml_.end_row();
  }

private:
  const Column* column_def(std::size_t column) const {
    return column < defs_.size() && defs_[column] ? &*defs_[column] : nullptr;
  }

  void start(int number, const Row& row, bool& started) {
    if (started) return;
    xml_.start_row(number, row.height);
    started = true;
  }

  int own_style(std::size_t column, std::uint16_t own, bool bold, std::int64_t fill, std::int64_t font, Align align) {
    const Column* def = column_def(column);
    static const std::string none;
    const std::string& number_format = own != 0 ? formats_[own] : def ? def->format : none;
    return styles_.get(number_format, align != Align::General ? align : def ? def->align : Align::General, bold, fill,
                       font);
  }

  // The cell's style: its own number format or its column's, the column's alignment, the
  // row's boldness and its fill; looked up once per combination.
  int style_of(std::size_t column, std::uint16_t own, bool bold, std::int64_t fill) {
    const std::uint64_t key = (static_cast<std::uint64_t>(column) << 42) | (static_cast<std::uint64_t>(own) << 26) |
                              (static_cast<std::uint64_t>(bold) << 25) |
                              (fill >= 0 ? (std::uint64_t{1} << 24) | static_cast<std::uint64_t>(fill) : 0);
    // A column's cells mostly share one style from row to row: the one it had last comes first.
    if (column < last_.size() && last_[column].key == key) return last_[column].style;
    int style = 0;
    if (auto it = cache_.find(key); it != cache_.end()) {
      style = it->second;
    } else {
      const Column* def = column_def(column);
      static const std::string none;
      const std::string& number_format = own != 0 ? formats_[own] : def ? def->format : none;
      style = styles_.get(number_format, def ? def->align : Align::General, bold, fill);
      cache_.emplace(key, style);
    }
    if (column >= last_.size()) last_.resize(column + 1);
    last_[column] = {key, style};
    return style;
  }

  struct LastStyle {
    std::uint64_t key = ~std::uint64_t{0};  // no cell's key: its column would lie past the sheet
    int style = 0;
  };

  xlsx::SheetXml& xml_;
  const ColumnDefs& defs_;
  int columns_;
  const std::vector<std::string>& formats_;
  xlsx::Styles& styles_;
  std::unordered_map<std::uint64_t, int> cache_;
  std::vector<LastStyle> last_;  // by column - 1
};


// The rows a sheet writes out, written on as its XML and compressed on threads of their own
// while the program goes on filling the sheet, into a temporary file of packed bytes that the
// save copies into the package as they are. The rows come over as their encoding (the one of
// the sheet's file), a few dozen kilobytes at a time; the cells' own number formats come in
// the same line, each before the first row that uses it.
class Beside {
public:
  // The packed rows so far: the first `bytes` of `file`, `size` bytes of XML whose crc is `crc`
  // and whose last bytes were `tail`.
  struct Packed {
    std::FILE* file = nullptr;
    std::uint64_t bytes = 0;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::string tail;
  };

  Beside(ColumnDefs columns, std::vector<std::string> formats, std::shared_ptr<xlsx::Styles> styles)
      : columns_(std::move(columns)),
        formats_(std::move(formats)),
        styles_(std::move(styles)),
        file_(std::tmpfile()),
        deflater_([this](std::string_view packed) { put(packed); }),
        xml_(deflater_),
        writer_(xml_, columns_, formats_, *styles_) {
    if (!file_) problem_ = true;
    else std::setvbuf(file_.get(), nullptr, _IOFBF, 1 << 16);
    thread_ = std::thread([this] { run(); });
  }

  ~Beside() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    thread_.join();
  }
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;

  void row(const std::string& record) { add('r', record); }
  void format(const std::string& format) { add('f', format); }

  // Waits until every row handed over is in the file; false when the packing failed, which
  // leaves the save to do it all.
  bool drain(Packed& packed) {
    hand_over();
    std::unique_lock lock(mutex_);
    const std::uint64_t asked = ++drains_asked_;
    queue_.emplace_back();  // an empty batch asks for the drain
    work_.notify_one();
    done_.wait(lock, [&] { return drains_done_ >= asked; });
    if (problem_) return false;
    packed = {.file = file_.get(), .bytes = bytes_, .crc = deflater_.crc(), .size = deflater_.size(),
              .tail = deflater_.tail()};
    return true;
  }

private:
  // Batches waiting at most: enough to keep the thread busy, few enough that memory stays flat.
  static constexpr std::size_t batch_size = 64 * 1024;
  static constexpr std::size_t most_batches = 4;

  void add(char kind, const std::string& bytes) {
    batch_ += kind;
    put_raw(batch_, static_cast<std::uint32_t>(bytes.size()));
    batch_ += bytes;
    if (batch_.size() >= batch_size) hand_over();
  }

  void hand_over() {
    if (batch_.empty()) return;
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return queue_.size() < most_batches; });
    queue_.push_back(std::move(batch_));
    batch_ = std::string();
    batch_.reserve(batch_size + 4096);
    lock.unlock();
    work_.notify_one();
  }

  void run() {
    for (;;) {
      std::string batch;
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        batch = std::move(queue_.front());
        queue_.pop_front();
      }
      room_.notify_one();
      if (batch.empty()) {
        drain_now();
        continue;
      }
      if (!problem_) take(batch);
    }
  }

  void take(std::string_view batch) {
    for (std::size_t at = 0; at + 5 <= batch.size();) {
      const char kind = batch[at];
      std::uint32_t size = 0;
      std::memcpy(&size, batch.data() + at + 1, sizeof size);
      const std::string_view bytes = batch.substr(at + 5, size);
      at += 5 + size;
      if (kind == 'f') {
        formats_.emplace_back(bytes);
        continue;
      }
      int number = 0;
      if (!decode_row(bytes, row_, number)) {
        problem_ = true;
        return;
      }
      // Row 1 carries the columns' titles: alone, where the first row written out comes later.
      if (first_) {
        first_ = false;
        const bool titles = std::any_of(columns_.begin(), columns_.end(),
                                        [](const std::optional<Column>& c) { return c && !c->title.empty(); });
        if (titles && number > 1) writer_.write_row(1, Row{});
      }
      writer_.write_row(number, row_);
    }
  }

  void drain_now() {
    if (!problem_) {
      xml_.flush();
      deflater_.drain();
      if (deflater_.failed() || std::fflush(file_.get()) != 0) problem_ = true;
      // The save reads the file from its start: what follows is written at its end again.
      reposition_ = true;
    }
    {
      const std::lock_guard lock(mutex_);
      ++drains_done_;
    }
    done_.notify_all();
  }

  void put(std::string_view packed) {
    if (problem_) return;
    if (reposition_) {
      reposition_ = false;
      if (std::fseek(file_.get(), 0, SEEK_END) != 0) problem_ = true;
    }
    if (std::fwrite(packed.data(), 1, packed.size(), file_.get()) != packed.size()) problem_ = true;
    bytes_ += packed.size();
  }

  // The program's side.
  std::string batch_;

  std::mutex mutex_;
  std::condition_variable work_, room_, done_;
  std::deque<std::string> queue_;
  bool stopping_ = false;
  std::uint64_t drains_asked_ = 0, drains_done_ = 0;

  // The thread's side; read by the program's only once a drain is done.
  ColumnDefs columns_;
  std::vector<std::string> formats_;
  std::shared_ptr<xlsx::Styles> styles_;
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::uint64_t bytes_ = 0;
  bool problem_ = false;
  bool reposition_ = false;
  bool first_ = true;
  Row row_;
  xlsx::Deflater deflater_;
  xlsx::SheetXml xml_;
  SheetWriter writer_;
  std::thread thread_;
};

SheetRows::~SheetRows() = default;

void SheetRows::give_way() {
  beside.reset();
  beside_given_way = true;
}

void SheetRows::pack_beside() {
  if (!beside) {
    // Only a sheet that goes on after its first rows went out has rows to pack beside. Without
    // a thread for it the save does it all.
    try {
      beside = std::make_unique<Beside>(column_defs(*sheet, static_cast<int>(sheet->columns_.size())), formats,
                                        styles);
    } catch (const std::system_error&) {
      beside_given_way = true;
      return;
    }
  }
  beside->row(record);
}

void SheetRows::format_beside() { beside->format(formats.back()); }

}  // namespace detail

namespace {

using detail::column_defs;
using detail::ColumnDefs;
using detail::Entry;
using detail::Row;
using detail::RowReader;
using detail::SheetWriter;
using detail::Value;

// Merges the rows written out, the writes kept aside and the rows in memory in row order into
// the sheet's XML in the package; false with the reason in `problem`.
bool write_sheet(xlsx::Package& package, int number, const Sheet& sheet, int columns, detail::SheetRows& rows,
                 xlsx::Styles& styles, std::string& problem) {
  if (!rows.problem.empty()) {
    problem = rows.problem;
    return false;
  }
  std::vector<xlsx::SheetXml::ColumnXml> defined;
  bool titles = false;
  for (int c = 1; c <= columns; ++c) {
    const Column* def = sheet.column(c);
    if (!def) continue;
    titles = titles || !def->title.empty();
    defined.push_back({.column = c,
                       .width = def->width,
                       .style = styles.get(def->format, def->align, false),
                       .hidden = def->hidden});
  }
  const ColumnDefs defs = column_defs(sheet, columns);
  std::vector<std::string> merged;
  merged.reserve(sheet.merged().size());
  for (const Sheet::Range& m : sheet.merged())
    merged.push_back(xlsx::column_letters(m.first_column) + std::to_string(m.first_row) + ":" +
                     xlsx::column_letters(m.last_column) + std::to_string(m.last_row));
  package.begin("xl/worksheets/sheet" + std::to_string(number) + ".xml");
  xlsx::SheetXml xml(package);
  xml.head(number == 1, defined);
  SheetWriter out(xml, defs, rows.formats, styles);

  // The rows written out are packed already, unless that gave way: the rows in memory follow.
  detail::Beside::Packed packed;
  if (rows.beside && !rows.beside->drain(packed)) rows.give_way();
  if (rows.beside) {
    xml.flush();
    package.copy_packed(packed.file, packed.bytes, packed.crc, packed.size, std::move(packed.tail));
    for (const auto& [r, row] : rows.window) out.write_row(r, row);
    xml.finish(merged);
    package.end();
    return true;
  }

  constexpr int none = std::numeric_limits<int>::max();
  RowReader reader(rows);
  Row from_file, current;
  int file_row = none;
  if (!reader.next(from_file, file_row)) file_row = none;
  auto aside = rows.aside.begin();
  auto window = rows.window.begin();
  for (;;) {
    const int r = std::min({file_row, aside == rows.aside.end() ? none : aside->first,
                            window == rows.window.end() ? none : window->first});
    if (titles && r > 1) out.write_row(1, Row{});  // no cell in row 1: the titles alone
    titles = false;
    if (r == none) break;
    if (window != rows.window.end() && window->first == r) {
      out.write_row(r, window->second);
      ++window;
      continue;
    }
    if (file_row == r) {
      std::swap(current, from_file);
      if (!reader.next(from_file, file_row)) file_row = none;
    } else {
      current.bold = false;
      current.height = 0;
      current.entries.clear();
    }
    if (aside != rows.aside.end() && aside->first == r) {
      apply_aside(current, aside->second);
      ++aside;
    }
    out.write_row(r, current);
  }
  if (!reader.problem().empty()) {
    problem = reader.problem();
    return false;
  }
  xml.finish(merged);
  package.end();
  return true;
}

}  // namespace

// ------------------------------------------------------------------------------------------

Sheet::Sheet(std::string name) : name_(std::move(name)), rows_(std::make_unique<detail::SheetRows>(this)) {}
Sheet::~Sheet() = default;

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
  // The rows packed beside the program took the columns as they were.
  if (rows_->beside) rows_->give_way();
  return true;
}

const Column* Sheet::column(int column) const {
  if (column < 1) return nullptr;
  const auto i = static_cast<std::size_t>(column - 1);
  return i < columns_.size() && defined_[i] ? &columns_[i] : nullptr;
}

namespace {

// Text that is valid and fits is taken as it is, without a copy of its own first.
void assign_fit(std::string& to, std::string_view text) {
  if (text.size() <= static_cast<std::size_t>(Sheet::max_text) && is_valid_utf8(text)) to.assign(text);
  else to = fit_text(text);
}

}  // namespace

bool Sheet::set_text(int row, int column, std::string_view text) {
  if (!inside(row, column)) return false;
  Entry& e = rows_->entry(row, column);
  e.value = Value::Text;
  e.format = 0;
  assign_fit(e.text, text);
  return true;
}

bool Sheet::set_number(int row, int column, const Decimal& value, std::string_view format) {
  if (!inside(row, column)) return false;
  Entry& e = rows_->entry(row, column);
  e.value = Value::Number;
  e.number = value.to_double();
  e.format = rows_->format_number(format);
  e.text.clear();
  return true;
}

bool Sheet::set_date(int row, int column, DateNum date) {
  if (date <= 0) return clear(row, column);
  if (date > last_date) return false;
  if (date_serial(date) == 0) return set_text(row, column, date_text(date));
  if (!inside(row, column)) return false;
  Entry& e = rows_->entry(row, column);
  e.value = Value::Number;
  e.number = date_serial(date);
  e.format = rows_->format_number(date_format);
  e.text.clear();
  return true;
}

bool Sheet::set_formula(int row, int column, std::string_view formula) {
  if (!inside(row, column)) return false;
  Entry& e = rows_->entry(row, column);
  e.value = Value::Formula;
  e.format = 0;
  if (formula.starts_with('=')) assign_fit(e.text, formula);
  else assign_fit(e.text, "=" + std::string(formula));
  return true;
}

bool Sheet::clear(int row, int column) {
  if (!inside(row, column)) return false;
  Entry& e = rows_->entry(row, column);
  e.value = Value::Blank;
  e.format = 0;
  e.text.clear();
  return true;
}

bool Sheet::set_row_bold(int row) {
  if (!inside(row, 1)) return false;
  bool kept_aside = false;
  rows_->row(row, kept_aside).bold = true;
  return true;
}

bool Sheet::set_fill(int row, int column, std::uint32_t rgb) {
  if (!inside(row, column)) return false;
  Entry& e = rows_->entry(row, column);
  e.filled = true;
  e.fill = rgb & 0xFFFFFFu;
  return true;
}

bool Sheet::set_font_colour(int row, int column, std::uint32_t rgb) {
  if (!inside(row, column)) return false;
  Entry& e = rows_->entry(row, column);
  e.coloured = true;
  // The size a cell was given keeps its place above the colour.
  e.font = (e.font & 0xFF000000u) | (rgb & 0xFFFFFFu);
  return true;
}

bool Sheet::set_font_size(int row, int column, int points) {
  if (!inside(row, column) || points < 1 || points > 255) return false;
  Entry& e = rows_->entry(row, column);
  if (!e.coloured) e.font = 0;
  e.coloured = true;
  e.font = (e.font & 0xFFFFFFu) | (static_cast<std::uint32_t>(points) << 24);
  return true;
}

bool Sheet::set_align(int row, int column, Align align) {
  if (!inside(row, column)) return false;
  rows_->entry(row, column).align = align;
  return true;
}

bool Sheet::merge(int first_row, int first_column, int last_row, int last_column) {
  if (!inside(first_row, first_column) || !inside(last_row, last_column) || last_row < first_row ||
      last_column < first_column || (first_row == last_row && first_column == last_column))
    return false;
  // Overlapping ranges make a file the spreadsheet program refuses to open.
  for (const Range& m : merged_)
    if (first_row <= m.last_row && m.first_row <= last_row && first_column <= m.last_column &&
        m.first_column <= last_column)
      return false;
  merged_.push_back({first_row, first_column, last_row, last_column});
  return true;
}

bool Sheet::set_row_height(int row, double points) {
  if (!inside(row, 1) || !(points > 0) || points > 409) return false;
  bool kept_aside = false;
  rows_->row(row, kept_aside).height = points;
  return true;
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
  if (!styles_) styles_ = std::make_shared<xlsx::Styles>();
  sheets_.back()->rows_->styles = styles_;
  return *sheets_.back();
}

int Workbook::sheet_count() const { return static_cast<int>(sheets_.size()); }
Sheet& Workbook::sheet(int index) { return *sheets_.at(static_cast<std::size_t>(index)); }
const Sheet& Workbook::sheet(int index) const { return *sheets_.at(static_cast<std::size_t>(index)); }

bool Workbook::save(const fs::path& file, std::string* error) const {
  static std::atomic<unsigned> counter{0};
  fs::path part = file;
  part += ".part" + std::to_string(counter.fetch_add(1));
  std::error_code ec;
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  if (!fs::is_directory(folder, ec))
    return fail(error, "Het bestand " + file.string() + " kon niet worden geschreven: de map " +
                           folder.string() + " bestaat niet.");

  // Each sheet's XML goes into the file a row at a time, compressed as it goes, so that no
  // more than a few blocks of it are in memory.
  const std::shared_ptr<xlsx::Styles> kept = styles_ ? styles_ : std::make_shared<xlsx::Styles>();
  xlsx::Styles& styles = *kept;
  std::string problem;
  {
    xlsx::Package package(part);
    std::vector<std::string> names;
    for (const auto& sheet : sheets_) names.push_back(sheet->name());
    // A file without sheets is no workbook to the spreadsheet program.
    if (names.empty()) names.push_back("Blad1");
    xlsx::write_workbook_parts(package, names);
    if (sheets_.empty()) {
      package.begin("xl/worksheets/sheet1.xml");
      xlsx::SheetXml xml(package);
      xml.head(true, {});
      xml.finish();
      package.end();
    }
    for (std::size_t i = 0; i < sheets_.size() && problem.empty(); ++i) {
      const Sheet& sheet = *sheets_[i];
      write_sheet(package, static_cast<int>(i) + 1, sheet, static_cast<int>(sheet.columns_.size()), *sheet.rows_,
                  styles, problem);
    }
    if (problem.empty()) {
      xlsx::write_styles(package, styles);
      if (!package.finish()) problem = package.problem();
    }
  }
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
