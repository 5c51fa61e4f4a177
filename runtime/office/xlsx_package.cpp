/*
 * Writes a new .xlsx workbook as a stream, so that a large sheet is not held in memory whole. Rows
 * and cells become XML in a buffer, which goes on in blocks; threads compress the blocks side by
 * side, and the packed pieces are joined in their first order into one zip entry. The cells refer
 * by number to styles collected under a lock, so the styles part has to be written after the last
 * style was asked for. A part is begun, written and ended before the next, and finishing the
 * package comes last. The first problem met is kept and stops further output to the file.
 */
#include "runtime/office/xlsx_package.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

#include "runtime/core/job_threads.h"

namespace rt::office::xlsx {

namespace {

constexpr std::string_view xml_head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view main_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view relationships_ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The number formats every spreadsheet program knows by number; any other gets a number of its
// own from 164 on.
constexpr std::array<std::pair<std::string_view, int>, 8> builtin_formats{{
    {"General", 0},
    {"0", 1},
    {"0.00", 2},
    {"#,##0", 3},
    {"#,##0.00", 4},
    {"0%", 9},
    {"0.00%", 10},
    {"@", 49},
}};
constexpr int first_custom_format = 164;

// A sheet's XML goes to be compressed in blocks of this size: enough that a block's compression
// outweighs handing it over, small enough that the blocks on their way hold little memory.
constexpr std::size_t block_size = 256 * 1024;

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A text written in place of "_xHHHH_" would come back as the character it names; that, and
// characters XML cannot hold, are written in the file's own escape.
bool needs_file_escape(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  // Tab and newline may stand in XML as they are. A carriage return is escaped, since an XML
  // reader would turn a bare one into a newline.
  if (c < 0x20) return c != '\t' && c != '\n';
  return c == '_' && i + 6 < s.size() && s[i + 1] == 'x' && is_hex(s[i + 2]) && is_hex(s[i + 3]) &&
         is_hex(s[i + 4]) && is_hex(s[i + 5]) && s[i + 6] == '_';
}

// Copies the text in runs: `done` is the first byte not yet written, and a run is copied only when
// a character needs replacing or the text ends. Quotes are replaced only for attributes, where
// they would end the value.
template <class Out>
void append_escaped(Out& out, std::string_view s, bool attribute) {
  std::size_t done = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const char* entity = nullptr;
    char escape[8];
    switch (c) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"':
        if (attribute) entity = "&quot;";
        break;
      default:
        // The comparison with '_' is a quick way out: lower-case letters and the bytes of
        // multi-byte UTF-8 characters lie above it and need no closer look.
        if (static_cast<unsigned char>(c) <= '_' && needs_file_escape(s, i)) {
          // The underscore itself is escaped, so the text "_x0041_" is written as "_x005F_x0041_"
          // and reads back as typed instead of as "A". Seven characters and the closing zero just
          // fill `escape`.
          std::snprintf(escape, sizeof escape, "_x%04X_", static_cast<unsigned char>(c));
          entity = escape;
        }
        break;
    }
    if (!entity) continue;
    out += s.substr(done, i - done);
    out += std::string_view(entity);
    done = i + 1;
  }
  out += s.substr(done);
}

std::string escaped(std::string_view s, bool attribute = false) {
  std::string out;
  append_escaped(out, s, attribute);
  return out;
}


// A sheet's numbers are nearly all amounts, counts and dates: a whole number or one of a few
// decimals. Such a number within 15 digits is the one decimal of at most 15 digits that reads
// back as `v`, so it is the shortest text std::to_chars would find; it is written here straight
// from its digits, in the form to_chars would choose (plain unless the exponent form is shorter,
// as 1e+06 is). Into `buf` (room for 24), its length; 0 for any other number, which to_chars
// then writes.
std::size_t short_decimal(char* buf, double v) {
  constexpr int most_places = 6;
  static constexpr double scales[most_places + 1] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  static constexpr std::uint64_t powers[] = {1,           10,           100,           1000,
                                             10000,       100000,       1000000,       10000000,
                                             100000000,   1000000000,   10000000000,   100000000000,
                                             1000000000000, 10000000000000, 100000000000000, 1000000000000000};
  constexpr double limit = 1e15;
  // Written as a negated range test so that NaN, for which both comparisons are false, is turned
  // away too. Negative zero is left to to_chars, which keeps its sign.
  if (!(v > -limit && v < limit) || (v == 0 && std::signbit(v))) return 0;
  for (int places = 0; places <= most_places; ++places) {
    const double scaled = v * scales[places];
    // Below 1e15 a double holds whole numbers exactly, which the test on the quotient relies on.
    // More places only make the product larger, so there is no use in trying on.
    if (!(scaled > -limit && scaled < limit)) return 0;
    // Near enough: a number that has this many places lies within a hair of a whole one, and
    // the test below refuses any other.
    const auto m = static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    // Both exact, so the quotient is the double nearest to the decimal m / 10^places.
    if (static_cast<double>(m) / scales[places] != v) continue;
    const std::uint64_t magnitude = m < 0 ? static_cast<std::uint64_t>(-m) : static_cast<std::uint64_t>(m);
    // Fewer places would have matched a last digit 0: whatever found it, it is not the shortest.
    if (places > 0 && magnitude % 10 == 0) return 0;
    // Counts the digits of the magnitude; zero counts as one digit, as it is written "0".
    int count = 1;
    while (count < 16 && magnitude >= powers[count]) ++count;
    // A whole number's trailing zeros are no significant digits.
    int significant = count;
    // For 1200 the count is 4 and `significant` becomes 2. Zero is kept out because dividing it by
    // ten would never end.
    if (places == 0 && magnitude != 0)
      for (std::uint64_t rest = magnitude; rest % 10 == 0; rest /= 10) --significant;
    const bool whole_digits = magnitude >= powers[places];
    // The length of the plain form without its sign: 12.5 has magnitude 125 and takes 3 + 1
    // characters; 0.05 has magnitude 5 and takes 2 + 2, for the "0." and both places.
    const int plain = places == 0 ? count : whole_digits ? count + 1 : places + 2;
    const int exponent_form = significant + (significant > 1 ? 1 : 0) + 4;  // "d.ddde+dd"
    // On equal length the plain form wins, as in to_chars: 10000 and "1e+04" both take 5, so it
    // stays plain, while 100000 takes 6 against 5 and is left to to_chars. The sign would add one
    // to both and is left out.
    if (plain > exponent_form) return 0;
    char* p = buf;
    if (m < 0) *p++ = '-';
    const std::uint64_t whole = magnitude / powers[places];
    p = std::to_chars(p, p + 16, whole).ptr;
    if (places > 0) {
      *p++ = '.';
      std::uint64_t fraction = magnitude % powers[places];
      // Filled from the right so that zeros after the point survive: 12.05 has magnitude 1205, the
      // fraction is 5, and the two places become "05".
      for (int i = places - 1; i >= 0; --i, fraction /= 10) p[i] = static_cast<char>('0' + fraction % 10);
      p += places;
    }
    return static_cast<std::size_t>(p - buf);
  }
  return 0;
}

// A number written at `at`, which has room for 32; its end.
char* put_number(char* at, double v) {
  // The short way first, then the general one. Should to_chars fail, the returned end equals `at`,
  // so that nothing counts as written.
  if (const std::size_t size = short_decimal(at, v); size > 0) return at + size;
  const auto [end, ec] = std::to_chars(at, at + 32, v);
  return ec == std::errc() ? end : at;
}

void append_number(XmlBuffer& out, double v) {
  char* at = out.room(32);
  out.commit(static_cast<std::size_t>(put_number(at, v) - at));
}

// A piece of XML known when compiling, copied without measuring it.
template <std::size_t N>
char* put(char* at, const char (&piece)[N]) {
  // N counts the literal's closing zero, which is not copied. Neither form of `put` checks for
  // room: the caller must have reserved enough for all the pieces together.
  std::memcpy(at, piece, N - 1);
  return at + N - 1;
}

char* put(char* at, const std::string& piece) {
  for (const char c : piece) *at++ = c;
  return at;
}

void append_int(std::string& out, long long v) {
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, ec == std::errc() ? end : buf);
}

// The column width as the file holds it: characters of the default font plus its padding.
double file_column_width(double characters) {
  constexpr double digit = 7, padding = 5;  // pixels of the default font
  // Zero or less stands for the default width. For 8.43 the pixels are round(59.01) + 5 = 64, and
  // 64 / 7 cut down to a 256th gives 9.140625.
  if (characters <= 0) characters = 8.43;
  // Below one character the padding shrinks along with the width, so half a character takes 6
  // pixels. At exactly 1 both formulas give 12, so there is no jump between them.
  const double pixels = characters < 1 ? std::round(characters * (digit + padding))
                                       : std::round(characters * digit) + padding;
  return std::floor(pixels / digit * 256) / 256;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

std::string column_letters(int column) {
  std::string s;
  // Letters count from 1 and have no zero, hence the n - 1 in both places. Column 28 gives 'B'
  // from 27 % 26 = 1, then n = 27 / 26 = 1 gives 'A' in front: "AB". Zero or less gives an empty
  // text.
  for (int n = column; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

// ------------------------------------------------------------------------------------------

int Styles::number_format_id(const std::string& format) {
  if (format.empty()) return 0;
  for (const auto& [text, id] : builtin_formats)
    if (text == format) return id;
  if (auto it = format_ids_.find(format); it != format_ids_.end()) return it->second;
  // The number follows from how many formats there are already, so the first gets 164 and the
  // second 165; taking one out of the map would hand out a number twice. The caller holds the
  // mutex.
  const int id = first_custom_format + static_cast<int>(format_ids_.size());
  format_ids_.emplace(format, id);
  return id;
}

int Styles::get(const std::string& number_format, Align align, bool bold, std::int64_t fill, std::int64_t font) {
  // The plain style is number 0 and is answered without the lock. A negative fill or font means
  // none is asked for, so 0 (black) remains a colour of its own.
  if (number_format.empty() && align == Align::General && !bold && fill < 0 && font < 0) return 0;
  const std::lock_guard lock(mutex_);
  // The key holds what was asked for, not the numbers derived from it, so a repeated request ends
  // at the lookup and adds nothing to the fill, font or format lists.
  auto key = std::make_tuple(number_format, align, bold, fill, font);
  if (auto it = index_.find(key); it != index_.end()) return it->second;
  Style s{.number_format = number_format_id(number_format), .align = align, .bold = bold};
  if (fill >= 0) {
    // Only the colour bits count for a fill, so values that differ above them share one entry.
    const auto rgb = static_cast<std::uint32_t>(fill) & 0xFFFFFFu;
    std::size_t i = 0;
    while (i < fills_.size() && fills_[i] != rgb) ++i;
    if (i == fills_.size()) fills_.push_back(rgb);
    s.fill = static_cast<int>(i) + 2;  // after the two fills every file starts with
  }
  if (font >= 0) {
    // The colour and, in the high byte, a size of its own.
    const auto rgb = static_cast<std::uint32_t>(font);
    std::size_t i = 0;
    while (i < font_colours_.size() && font_colours_[i] != rgb) ++i;
    if (i == font_colours_.size()) font_colours_.push_back(rgb);
    // Number 0 is the default font. What is stored is the place of a pair, regular and bold, which
    // xml() turns into the font's number in the file.
    s.font = static_cast<int>(i) + 1;
  }
  const int number = static_cast<int>(styles_.size());
  styles_.push_back(s);
  index_.emplace(std::move(key), number);
  return number;
}

std::string Styles::xml() const {
  const std::lock_guard lock(mutex_);
  std::string x(xml_head);
  x += "<styleSheet xmlns=\"";
  x += main_ns;
  x += "\">";
  if (!format_ids_.empty()) {
    x += "<numFmts count=\"" + std::to_string(format_ids_.size()) + "\">";
    for (const auto& [format, id] : format_ids_)
      x += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + escaped(format, true) + "\"/>";
    x += "</numFmts>";
  }
  // Fonts are written in pairs, regular before bold: the default pair first, then one for each
  // entry in the list. The order has to match the font number worked out for the cell styles
  // below.
  x += "<fonts count=\"" + std::to_string(2 + 2 * font_colours_.size()) + "\">";
  const auto font_xml = [&x](bool bold, std::uint32_t rgb) {
    char colour[9];
    // The mask takes off the size byte, which would otherwise lengthen the text beyond the nine
    // bytes of `colour`. For 0x0EFF0000 the colour is FFFF0000 and the size 14; a size byte of 0
    // means 11.
    std::snprintf(colour, sizeof colour, "FF%06X", static_cast<unsigned>(rgb & 0xFFFFFFu));
    const unsigned size = rgb >> 24;
    x += bold ? "<font><b/>" : "<font>";
    x += "<sz val=\"" + std::to_string(size == 0 ? 11U : size) + "\"/><color rgb=\"";
    x += colour;
    x += "\"/><name val=\"Calibri\"/><family val=\"2\"/></font>";
  };
  font_xml(false, 0);
  font_xml(true, 0);
  for (const std::uint32_t rgb : font_colours_) {
    font_xml(false, rgb);
    font_xml(true, rgb);
  }
  x += "</fonts>";
  x += "<fills count=\"" + std::to_string(fills_.size() + 2) + "\">";
  x += "<fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>";
  for (const std::uint32_t rgb : fills_) {
    char colour[9];
    std::snprintf(colour, sizeof colour, "FF%06X", static_cast<unsigned>(rgb));
    x += "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"";
    x += colour;
    x += "\"/><bgColor indexed=\"64\"/></patternFill></fill>";
  }
  x += "</fills>";
  x += "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>";
  x += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
  x += "<cellXfs count=\"" + std::to_string(styles_.size()) + "\">";
  // Written in the order in which get() handed out the numbers, because a cell's style number is
  // simply the place of its entry in this list.
  for (const Style& s : styles_) {
    // The first colour of its own has s.font = 1, so it is font 2 when regular and font 3 when
    // bold; the default gives 0 and 1.
    const int font_id = 2 * s.font + (s.bold ? 1 : 0);
    x += "<xf numFmtId=\"" + std::to_string(s.number_format) + "\" fontId=\"" + std::to_string(font_id) +
         "\" fillId=\"" + std::to_string(s.fill) + "\" borderId=\"0\" xfId=\"0\"";
    if (s.number_format != 0) x += " applyNumberFormat=\"1\"";
    if (font_id != 0) x += " applyFont=\"1\"";
    if (s.fill != 0) x += " applyFill=\"1\"";
    const char* horizontal = s.align == Align::Left     ? "left"
                             : s.align == Align::Center ? "center"
                             : s.align == Align::Right  ? "right"
                                                        : nullptr;
    if (horizontal) {
      x += " applyAlignment=\"1\"><alignment horizontal=\"";
      x += horizontal;
      x += "\"/></xf>";
    } else {
      x += "/>";
    }
  }
  x += "</cellXfs>";
  x += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>";
  x += "<dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";
  return x;
}

// ------------------------------------------------------------------------------------------

SheetXml::SheetXml(BlockSink& out) : sink_(out), out_(block_size) {}

// Opens the sheet up to its rows. The order of the elements is fixed by the file format: the
// views, the row default and the columns have to come before the cells.
void SheetXml::head(bool selected, const std::vector<ColumnXml>& columns) {
  out_ += xml_head;
  out_ += "<worksheet xmlns=\"";
  out_ += main_ns;
  out_ += "\" xmlns:r=\"";
  out_ += relationships_ns;
  out_ += "\"><sheetViews><sheetView ";
  if (selected) out_ += "tabSelected=\"1\" ";
  out_ += "workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
  if (!columns.empty()) {
    out_ += "<cols>";
    for (const ColumnXml& c : columns) {
      out_ += "<col min=\"" + std::to_string(c.column) + "\" max=\"" + std::to_string(c.column) + "\" width=\"";
      append_number(out_, file_column_width(c.width));
      out_ += '"';
      if (c.style != 0) out_ += " style=\"" + std::to_string(c.style) + "\"";
      // A column without a width of its own still gets the default written, as file_column_width
      // turns 0 into it, but is not marked as set by hand.
      if (c.width > 0) out_ += " customWidth=\"1\"";
      if (c.hidden) out_ += " hidden=\"1\"";
      out_ += "/>";
    }
    out_ += "</cols>";
  }
  out_ += "<sheetData>";
}

void SheetXml::flush() {
  if (out_.empty()) return;
  sink_.write(out_.take());
}

void SheetXml::start_row(int row, double height) {
  // The row number is kept as text because the reference of each cell in the row ends with it; a
  // row must therefore be started before its cells are written.
  row_.clear();
  append_int(row_, row);
  out_ += "<row r=\"";
  out_ += row_;
  if (height > 0) {
    char ht[32];
    std::snprintf(ht, sizeof ht, "%g", height);
    // Each attribute is left open and closed by the quote that starts the next piece, so the
    // height can be left out without a second form of the closing text.
    out_ += "\" ht=\"";
    out_ += ht;
    out_ += "\" customHeight=\"1";
  }
  out_ += "\">";
}

void SheetXml::end_row() {
  out_ += "</row>";
  // Blocks are cut between rows, once at least 258048 bytes have gathered. The 4096 held back let
  // one more row of up to that length still fit within the block size.
  if (out_.size() >= block_size - 4096) flush();
}

// Reserves room for the whole start of a cell and returns where the caller goes on writing, at
// most `more` bytes, before it passes the end to close_cell. Nothing else may be added to the
// buffer in between. Columns count from 1; a 0 would wrap round to a huge index.
char* SheetXml::open_cell(int column, int style, std::size_t more) {
  const auto c = static_cast<std::size_t>(column - 1);
  // The letters of a column are worked out once and kept for later rows. A first cell in column 5
  // fills in A to E.
  if (letters_.size() <= c) {
    letters_.reserve(c + 1);
    for (std::size_t i = letters_.size(); i <= c; ++i) letters_.push_back(column_letters(static_cast<int>(i) + 1));
  }
  const std::string& letters = letters_[c];
  // The reference, the style and what the caller adds after them.
  char* at = out_.room(32 + letters.size() + row_.size() + more);
  at = put(at, "<c r=\"");
  at = put(at, letters);
  at = put(at, row_);
  *at++ = '"';
  if (style != 0) {
    at = put(at, " s=\"");
    at = std::to_chars(at, at + 12, style).ptr;
    *at++ = '"';
  }
  return at;
}

void SheetXml::close_cell(char* end) { out_.commit_to(end); }

// The text stands in the cell itself, so no table of shared texts has to be kept. Blanks at either
// end need the preserve mark, or a reader may drop them.
void SheetXml::text(int column, std::string_view utf8, int style) {
  char* at = open_cell(column, style, 48);
  if (!utf8.empty() && (is_blank(utf8.front()) || is_blank(utf8.back())))
    at = put(at, " t=\"inlineStr\"><is><t xml:space=\"preserve\">");
  else
    at = put(at, " t=\"inlineStr\"><is><t>");
  close_cell(at);
  // Added only after the reserved piece is closed: escaping can make the text longer, so its
  // length is not known beforehand.
  append_escaped(out_, utf8, false);
  out_ += "</t></is></c>";
}

void SheetXml::number(int column, double value, int style) {
  char* at = open_cell(column, style, 4 + 32 + 8);
  at = put(at, "><v>");
  // A cell has no way to hold infinity or NaN as a number, so these are written as 0. The room
  // asked for above is 4 for the opening, 32 for the number and 8 for the closing.
  at = put_number(at, std::isfinite(value) ? value : 0.0);
  at = put(at, "</v></c>");
  close_cell(at);
}

void SheetXml::formula(int column, std::string_view formula, int style) {
  close_cell(open_cell(column, style));
  // The value is the program's to compute when it opens the file (the workbook asks for it).
  out_ += "><f>";
  append_escaped(out_, formula, false);
  out_ += "</f><v>0</v></c>";
}

void SheetXml::blank(int column, int style) {
  char* at = open_cell(column, style, 2);
  at = put(at, "/>");
  close_cell(at);
}

// Ends the sheet and sends what is left, however little. The merged ranges must come after the
// cells and before the margins, an order the file format fixes.
void SheetXml::finish(const std::vector<std::string>& merged) {
  out_ += "</sheetData>";
  if (!merged.empty()) {
    out_ += "<mergeCells count=\"" + std::to_string(merged.size()) + "\">";
    for (const std::string& ref : merged) out_ += "<mergeCell ref=\"" + ref + "\"/>";
    out_ += "</mergeCells>";
  }
  out_ += "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
          "footer=\"0.3\"/></worksheet>";
  flush();
}

// ------------------------------------------------------------------------------------------

namespace {

constexpr std::size_t window = 32768;  // how far back deflate refers

void le16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
// Takes the low 32 bits and drops the rest without notice; that is why end() and finish() compare
// sizes and offsets with zip_limit.
void le32(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The zip's time stamp: the local time, as DOS has it.
std::pair<unsigned, unsigned> dos_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // Hours from bit 11, minutes from bit 5, seconds halved: 13:45:30 gives 26624 + 1440 + 15 =
  // 28079.
  const unsigned time = static_cast<unsigned>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
  // DOS counts years from 1980 and tm_year from 1900, hence the 80; an earlier clock is held at
  // 1980, as a negative year would spill over the other bits.
  const unsigned date = static_cast<unsigned>(std::max(0, t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
  return {time, date};
}

constexpr unsigned zip_flags = 0x0808;  // sizes after the data; names in UTF-8
constexpr std::uint64_t zip_limit = 0xFFFFFFFFu;

}  // namespace

// Compresses blocks on worker threads, each to a piece of deflate data that can follow directly on
// the piece before it. A block is changed in place: `data` goes in plain and comes out packed,
// with the CRC and size of the plain bytes beside it. After submit, a block should not be touched
// until wait has returned for it.
class Packer {
public:
  Packer() : threads_([](Block& b, unsigned) { b.failed = !compress(b); }) {}
  unsigned workers() const { return threads_.threads(); }
  void submit(std::shared_ptr<Block> block) { threads_.submit(std::move(block)); }
  void wait(const Block& block) { threads_.wait(block); }

private:
  static bool compress(Block& b) {
    z_stream z{};
    // The negative window size asks for bare deflate data without zlib's own header and checksum:
    // that is what a zip entry holds, and a header in each piece would break the joined stream.
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    // The dictionary is the plain text just before this block, so matches can reach back across
    // the border. A reader has the same bytes in its window at that point, provided the pieces are
    // joined in the order they were written.
    bool ok = b.dictionary.empty() ||
              deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(b.dictionary.data()),
                                   static_cast<uInt>(b.dictionary.size())) == Z_OK;
    std::string packed(deflateBound(&z, static_cast<uLong>(b.data.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(b.data.data());
    z.avail_in = static_cast<uInt>(b.data.size());
    std::size_t done = 0;
    while (ok) {
      z.next_out = reinterpret_cast<Bytef*>(packed.data() + done);
      z.avail_out = static_cast<uInt>(packed.size() - done);
      // A sync flush writes everything out up to a whole byte without marking a last block, so
      // another piece can follow. Finishing the stream here would make a reader stop after the
      // first piece.
      const int rc = deflate(&z, Z_SYNC_FLUSH);
      done = packed.size() - z.avail_out;
      // Z_BUF_ERROR only says that there was nothing more to do, as when the previous call just
      // filled the room. The piece is complete once all input is taken and room is left over;
      // otherwise the room is doubled and the flush goes on.
      if (rc != Z_OK && rc != Z_BUF_ERROR) ok = false;
      else if (z.avail_in == 0 && z.avail_out > 0) break;
      else packed.resize(packed.size() * 2);
    }
    deflateEnd(&z);
    // The CRC and the size belong to the plain bytes, so both are taken before `data` is replaced
    // by the packed ones.
    b.crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(b.data.data()),
                                             static_cast<uInt>(b.data.size())));
    b.size = b.data.size();
    packed.resize(done);
    b.data = std::move(packed);
    // The swap gives the memory back at once, where clear() could keep it for as long as the block
    // waits its turn.
    std::string().swap(b.dictionary);
    return ok;
  }

  rt::JobThreads<Block> threads_;
};

// One deflate stream put together from separately compressed blocks. The packer may be shared with
// other streams, or be null, in which case the first write makes one.
Deflater::Deflater(std::function<void(std::string_view)> out, std::shared_ptr<Packer> packer)
    : out_(std::move(out)), packer_(std::move(packer)) {}

Deflater::~Deflater() {
  // The threads may still hold blocks of this stream: they finish them for nobody.
  pending_.clear();
}

void Deflater::take_oldest() {
  std::shared_ptr<Block> b = std::move(pending_.front());
  pending_.pop_front();
  // Waits for the oldest block even if later ones are done, which keeps the output in the order of
  // writing. The checksum of the whole is combined from those of the blocks, without reading the
  // plain bytes again.
  packer_->wait(*b);
  if (b->failed) failed_ = true;
  crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, b->crc, static_cast<z_off_t>(b->size)));
  size_ += b->size;
  packed_ += b->data.size();
  out_(b->data);
}

void Deflater::write(std::string block) {
  // An empty block is passed over, as it would otherwise replace the tail with nothing and leave
  // the next block without its dictionary.
  if (block.empty() || failed_) return;
  if (!packer_) packer_ = std::make_shared<Packer>();
  auto b = std::make_shared<Block>();
  b->dictionary = std::move(tail_);
  // The dictionary for the next block, copied before the block is moved away. Of 258048 bytes it
  // is the part from 225280 on; a block shorter than the window is kept whole.
  tail_.assign(block, block.size() > window ? block.size() - window : 0, std::string::npos);
  b->data = std::move(block);
  // Queued before it is handed over, since the call after it gives the pointer away. With 4
  // workers at most 9 blocks stay waiting; beyond that the writer itself waits for the oldest.
  pending_.push_back(b);
  packer_->submit(std::move(b));
  // No more blocks wait than keep the threads busy: memory stays that of a few blocks.
  while (pending_.size() > 2 * packer_->workers() + 1) take_oldest();
}

void Deflater::drain() {
  while (!pending_.empty()) take_oldest();
}

// Counts in bytes that the caller has already put in the file. The stream must be drained first,
// because CRCs combine in order. Without plain bytes the old tail stays, as it is still what a
// reader saw last.
void Deflater::packed(std::uint64_t packed_size, std::uint32_t crc, std::uint64_t size, std::string tail) {
  crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, crc, static_cast<z_off_t>(size)));
  size_ += size;
  packed_ += packed_size;
  if (size > 0) tail_ = std::move(tail);
}

Package::Package(const std::filesystem::path& file) {
  // When opening fails the object stays usable: the problem is kept, later writes do nothing and
  // finish() returns false.
  out_ = std::fopen(file.c_str(), "wb");
  if (!out_) {
    fail(std::strerror(errno));
    return;
  }
  std::setvbuf(out_, nullptr, _IOFBF, 1 << 20);
}

Package::~Package() {
  // The stream goes before the file, as its output function writes through this object. Without
  // finish() the zip has no directory, so what is left on disk is not a readable workbook.
  part_.reset();
  packer_.reset();
  if (out_) std::fclose(out_);
}

void Package::fail(std::string reason) {
  if (problem_.empty()) problem_ = std::move(reason);
}

void Package::put(std::string_view bytes) {
  if (!out_ || !problem_.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) fail(std::strerror(errno));
  // This count is also the position in the file, from which the entries and the directory take
  // their offsets; every byte must therefore pass through here.
  written_ += bytes.size();
}

void Package::begin(std::string_view name) {
  const auto [time, date] = dos_time_now();
  // The offset is that of the header, so it is noted before the header is written.
  entries_.push_back({.name = std::string(name), .offset = written_});
  std::string h;
  le32(h, 0x04034b50);
  le16(h, 20);
  le16(h, zip_flags);
  le16(h, 8);  // deflated
  le16(h, time);
  le16(h, date);
  le32(h, 0);  // the CRC and the sizes follow the data
  le32(h, 0);
  le32(h, 0);
  le16(h, static_cast<unsigned>(name.size()));
  le16(h, 0);
  h += name;
  put(h);
  if (!packer_) packer_ = std::make_shared<Packer>();
  // Replaces any stream still open and drops its waiting blocks, so the part before must have been
  // ended.
  part_ = std::make_unique<Deflater>([this](std::string_view packed) { put(packed); }, packer_);
}

void Package::write(std::string block) {
  if (!problem_.empty() || !part_) return;
  part_->write(std::move(block));
}

void Package::copy_packed(std::FILE* from, std::uint64_t bytes, std::uint32_t crc, std::uint64_t size,
                          std::string tail) {
  if (!problem_.empty() || !part_) return;
  // Blocks written earlier must be in the file before the copied bytes follow. Those bytes must be
  // pieces as the packer makes them, ending on a whole byte and without a last block, since end()
  // adds that.
  part_->drain();
  // The file was written through the same handle, so its buffer is flushed before reading; the
  // copy then starts at the beginning of the file.
  if (std::fflush(from) != 0 || std::fseek(from, 0, SEEK_SET) != 0) fail(std::strerror(errno));
  std::string buffer(std::size_t{1} << 16, '\0');
  for (std::uint64_t left = bytes; left > 0 && problem_.empty();) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
    if (std::fread(buffer.data(), 1, n, from) != n) {
      fail("het tijdelijke bestand kon niet worden gelezen");
      break;
    }
    put(std::string_view(buffer.data(), n));
    left -= n;
  }
  part_->packed(bytes, crc, size, std::move(tail));
}

void Package::end() {
  if (!part_) return;
  // The CRC and the sizes below are complete only once every waiting block has been taken in.
  part_->drain();
  if (part_->failed()) fail("het comprimeren mislukte");
  Entry& e = entries_.back();
  e.crc = part_->crc();
  e.size = part_->size();
  e.packed = part_->packed_size();
  part_.reset();
  // The length is given because the second byte is zero, where a plain literal would be cut off.
  // These two bytes pass the stream by, so they are added to the packed size by hand.
  put(std::string_view("\x03\x00", 2));  // an empty last block ends the stream
  e.packed += 2;
  if (e.size > zip_limit || e.packed > zip_limit || e.offset > zip_limit)
    fail("het bestand wordt groter dan 4 GB, meer dan een .xlsx-bestand kan bevatten");
  std::string d;
  // The header was written with zeros, so the CRC and sizes follow here: packed size first, then
  // plain size.
  le32(d, 0x08074b50);
  le32(d, e.crc);
  le32(d, e.packed);
  le32(d, e.size);
  put(d);
}

void Package::part(std::string_view name, std::string_view bytes) {
  begin(name);
  write(std::string(bytes));
  end();
}

bool Package::finish() {
  const auto [time, date] = dos_time_now();
  // The directory starts here. Its place and length go into the closing record, where a reader
  // begins its search for the entries.
  const std::uint64_t start = written_;
  std::string d;
  for (const Entry& e : entries_) {
    le32(d, 0x02014b50);
    le16(d, 20);
    le16(d, 20);
    le16(d, zip_flags);
    le16(d, 8);
    le16(d, time);
    le16(d, date);
    le32(d, e.crc);
    le32(d, e.packed);
    le32(d, e.size);
    le16(d, static_cast<unsigned>(e.name.size()));
    le16(d, 0);  // extra field
    le16(d, 0);  // comment
    le16(d, 0);  // disk
    le16(d, 0);  // internal attributes
    le32(d, 0);  // external attributes
    le32(d, e.offset);
    d += e.name;
  }
  put(d);
  if (start > zip_limit || written_ > zip_limit)
    fail("het bestand wordt groter dan 4 GB, meer dan een .xlsx-bestand kan bevatten");
  std::string tail;
  le32(tail, 0x06054b50);
  le16(tail, 0);
  le16(tail, 0);
  le16(tail, static_cast<unsigned>(entries_.size()));
  le16(tail, static_cast<unsigned>(entries_.size()));
  le32(tail, written_ - start);
  le32(tail, start);
  le16(tail, 0);
  put(tail);
  packer_.reset();
  // Closing writes out what is still buffered, so a full disk may show only now. The pointer is
  // cleared either way, or the destructor would close the file a second time.
  if (out_ && std::fclose(out_) != 0) fail(std::strerror(errno));
  out_ = nullptr;
  return problem_.empty();
}

// Writes the parts that tie the workbook together, but not the sheets or styles they point to: the
// caller adds sheet1.xml and so on, one for each name in this order, and the styles.
void write_workbook_parts(Package& package, const std::vector<std::string>& names) {
  const std::size_t n = names.size();
  std::string types(xml_head), book(xml_head), book_rels(xml_head);
  types += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "<Override PartName=\"/xl/styles.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
  book += "<workbook xmlns=\"" + std::string(main_ns) + "\" xmlns:r=\"" + std::string(relationships_ns) +
          "\"><bookViews><workbookView xWindow=\"240\" yWindow=\"15\" windowWidth=\"16095\" "
          "windowHeight=\"9660\"/></bookViews><sheets>";
  book_rels += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (std::size_t i = 1; i <= n; ++i) {
    const std::string k = std::to_string(i);
    types += "<Override PartName=\"/xl/worksheets/sheet" + k +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    book += "<sheet name=\"" + escaped(names[i - 1], true) + "\" sheetId=\"" + k + "\" r:id=\"rId" + k + "\"/>";
    book_rels += "<Relationship Id=\"rId" + k + "\" Type=\"" + std::string(relationships_ns) +
                 "/worksheet\" Target=\"worksheets/sheet" + k + ".xml\"/>";
  }
  types += "</Types>";
  // Formulas are written without their values: the program works them out as it opens the file.
  book += "</sheets><calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";
  // The styles take the number after the last sheet: with three sheets these are rId1 to rId3 and
  // the styles rId4. The ids must differ within this part.
  book_rels += "<Relationship Id=\"rId" + std::to_string(n + 1) + "\" Type=\"" + std::string(relationships_ns) +
               "/styles\" Target=\"styles.xml\"/></Relationships>";
  const std::string package_rels =
      std::string(xml_head) +
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      std::string(relationships_ns) + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  package.part("[Content_Types].xml", types);
  package.part("_rels/.rels", package_rels);
  package.part("xl/workbook.xml", book);
  package.part("xl/_rels/workbook.xml.rels", book_rels);
}

void write_styles(Package& package, const Styles& styles) { package.part("xl/styles.xml", styles.xml()); }

}  // namespace rt::office::xlsx
