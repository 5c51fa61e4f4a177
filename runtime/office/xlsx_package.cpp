#include "runtime/office/xlsx_package.h"

#include <zip.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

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

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A text written in place of "_xHHHH_" would come back as the character it names; that, and
// characters XML cannot hold, are written in the file's own escape.
bool needs_file_escape(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x20) return c != '\t' && c != '\n';
  return c == '_' && i + 6 < s.size() && s[i + 1] == 'x' && is_hex(s[i + 2]) && is_hex(s[i + 3]) &&
         is_hex(s[i + 4]) && is_hex(s[i + 5]) && s[i + 6] == '_';
}

void append_escaped(std::string& out, std::string_view s, bool attribute) {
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
        if (static_cast<unsigned char>(c) <= '_' && needs_file_escape(s, i)) {
          std::snprintf(escape, sizeof escape, "_x%04X_", static_cast<unsigned char>(c));
          entity = escape;
        }
        break;
    }
    if (!entity) continue;
    out.append(s.substr(done, i - done));
    out.append(entity);
    done = i + 1;
  }
  out.append(s.substr(done));
}

std::string escaped(std::string_view s, bool attribute = false) {
  std::string out;
  append_escaped(out, s, attribute);
  return out;
}

std::string column_letters(int column) {
  std::string s;
  for (int n = column; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

void append_number(std::string& out, double v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, ec == std::errc() ? end : buf);
}

void append_int(std::string& out, long long v) {
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, ec == std::errc() ? end : buf);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// ------------------------------------------------------------------------------------------

int Styles::number_format_id(const std::string& format) {
  if (format.empty()) return 0;
  for (const auto& [text, id] : builtin_formats)
    if (text == format) return id;
  if (auto it = format_ids_.find(format); it != format_ids_.end()) return it->second;
  const int id = first_custom_format + static_cast<int>(custom_formats_.size());
  custom_formats_.emplace_back(id, format);
  format_ids_.emplace(format, id);
  return id;
}

int Styles::get(const std::string& number_format, Align align, bool bold, std::int64_t fill) {
  if (number_format.empty() && align == Align::General && !bold && fill < 0) return 0;
  auto key = std::make_tuple(number_format, align, bold, fill);
  if (auto it = index_.find(key); it != index_.end()) return it->second;
  Style s{.number_format = number_format_id(number_format), .align = align, .bold = bold};
  if (fill >= 0) {
    const auto rgb = static_cast<std::uint32_t>(fill) & 0xFFFFFFu;
    std::size_t i = 0;
    while (i < fills_.size() && fills_[i] != rgb) ++i;
    if (i == fills_.size()) fills_.push_back(rgb);
    s.fill = static_cast<int>(i) + 2;  // after the two fills every file starts with
  }
  const int number = static_cast<int>(styles_.size());
  styles_.push_back(s);
  index_.emplace(std::move(key), number);
  return number;
}

std::string Styles::xml() const {
  std::string x(xml_head);
  x += "<styleSheet xmlns=\"";
  x += main_ns;
  x += "\">";
  if (!custom_formats_.empty()) {
    x += "<numFmts count=\"" + std::to_string(custom_formats_.size()) + "\">";
    for (const auto& [id, format] : custom_formats_)
      x += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + escaped(format, true) + "\"/>";
    x += "</numFmts>";
  }
  x += "<fonts count=\"2\">"
       "<font><sz val=\"11\"/><color rgb=\"FF000000\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
       "<font><b/><sz val=\"11\"/><color rgb=\"FF000000\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
       "</fonts>";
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
  for (const Style& s : styles_) {
    x += "<xf numFmtId=\"" + std::to_string(s.number_format) + "\" fontId=\"" + (s.bold ? "1" : "0") +
         "\" fillId=\"" + std::to_string(s.fill) + "\" borderId=\"0\" xfId=\"0\"";
    if (s.number_format != 0) x += " applyNumberFormat=\"1\"";
    if (s.bold) x += " applyFont=\"1\"";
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

double file_column_width(double characters) {
  constexpr double digit = 7, padding = 5;  // pixels of the default font
  if (characters <= 0) characters = 8.43;
  const double pixels = characters < 1 ? std::round(characters * (digit + padding))
                                       : std::round(characters * digit) + padding;
  return std::floor(pixels / digit * 256) / 256;
}

SheetXml::SheetXml(bool selected, const std::vector<ColumnXml>& columns) {
  file_.reset(std::tmpfile());
  if (!file_) problem_ = std::string("er is geen tijdelijk bestand te maken: ") + std::strerror(errno);
  out_.reserve(1 << 20);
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
      if (c.width > 0) out_ += " customWidth=\"1\"";
      out_ += "/>";
    }
    out_ += "</cols>";
  }
  out_ += "<sheetData>";
}

void SheetXml::flush() {
  if (out_.empty()) return;
  if (problem_.empty() && std::fwrite(out_.data(), 1, out_.size(), file_.get()) != out_.size())
    problem_ = std::string("het tijdelijke bestand kon niet worden geschreven: ") + std::strerror(errno);
  out_.clear();
}

void SheetXml::start_row(int row) {
  row_.clear();
  append_int(row_, row);
  out_ += "<row r=\"";
  out_ += row_;
  out_ += "\">";
}

void SheetXml::end_row() {
  out_ += "</row>";
  if (out_.size() >= (1 << 20) - 4096) flush();
}

void SheetXml::open_cell(int column, int style) {
  const auto c = static_cast<std::size_t>(column - 1);
  if (letters_.size() <= c) {
    letters_.reserve(c + 1);
    for (std::size_t i = letters_.size(); i <= c; ++i) letters_.push_back(column_letters(static_cast<int>(i) + 1));
  }
  out_ += "<c r=\"";
  out_ += letters_[c];
  out_ += row_;
  out_ += '"';
  if (style != 0) {
    out_ += " s=\"";
    append_int(out_, style);
    out_ += '"';
  }
}

void SheetXml::text(int column, std::string_view utf8, int style) {
  open_cell(column, style);
  if (!utf8.empty() && (is_blank(utf8.front()) || is_blank(utf8.back())))
    out_ += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
  else
    out_ += " t=\"inlineStr\"><is><t>";
  append_escaped(out_, utf8, false);
  out_ += "</t></is></c>";
}

void SheetXml::number(int column, double value, int style) {
  open_cell(column, style);
  out_ += "><v>";
  append_number(out_, std::isfinite(value) ? value : 0.0);
  out_ += "</v></c>";
}

void SheetXml::formula(int column, std::string_view formula, int style) {
  open_cell(column, style);
  // The value is the program's to compute when it opens the file (the workbook asks for it).
  out_ += "><f>";
  append_escaped(out_, formula, false);
  out_ += "</f><v>0</v></c>";
}

void SheetXml::blank(int column, int style) {
  open_cell(column, style);
  out_ += "/>";
}

TempFile SheetXml::finish() {
  out_ += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
          "footer=\"0.3\"/></worksheet>";
  flush();
  if (problem_.empty() && (std::fflush(file_.get()) != 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0))
    problem_ = std::string("het tijdelijke bestand kon niet worden geschreven: ") + std::strerror(errno);
  if (!problem_.empty()) return nullptr;
  return std::move(file_);
}

// ------------------------------------------------------------------------------------------

namespace {

struct ZipDiscard {
  void operator()(zip_t* zip) const {
    if (zip) zip_discard(zip);
  }
};

}  // namespace

bool write_package(const std::filesystem::path& file, std::vector<std::pair<std::string, TempFile>> sheets,
                   const Styles& styles, std::string& problem) {
  const std::size_t n = sheets.size();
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
    book += "<sheet name=\"" + escaped(sheets[i - 1].first, true) + "\" sheetId=\"" + k + "\" r:id=\"rId" + k + "\"/>";
    book_rels += "<Relationship Id=\"rId" + k + "\" Type=\"" + std::string(relationships_ns) +
                 "/worksheet\" Target=\"worksheets/sheet" + k + ".xml\"/>";
  }
  types += "</Types>";
  // Formulas are written without their values: the program works them out as it opens the file.
  book += "</sheets><calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";
  book_rels += "<Relationship Id=\"rId" + std::to_string(n + 1) + "\" Type=\"" + std::string(relationships_ns) +
               "/styles\" Target=\"styles.xml\"/></Relationships>";
  const std::string package_rels =
      std::string(xml_head) +
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      std::string(relationships_ns) + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  const std::string styles_xml = styles.xml();

  int error = 0;
  std::unique_ptr<zip_t, ZipDiscard> zip(zip_open(file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
  if (!zip) {
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    problem = zip_error_strerror(&e);
    zip_error_fini(&e);
    return false;
  }
  const auto add = [&](const std::string& name, zip_source_t* data) {
    if (!data) return false;
    const zip_int64_t index = zip_file_add(zip.get(), name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(data);
      return false;
    }
    return zip_set_file_compression(zip.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1) == 0;
  };
  const auto part = [&](const std::string& name, const std::string& bytes) {
    return add(name, zip_source_buffer(zip.get(), bytes.data(), bytes.size(), 0));
  };
  bool ok = part("[Content_Types].xml", types) && part("_rels/.rels", package_rels) &&
            part("xl/workbook.xml", book) && part("xl/_rels/workbook.xml.rels", book_rels) &&
            part("xl/styles.xml", styles_xml);
  for (std::size_t i = 0; ok && i < n; ++i) {
    // The source takes the file over and closes it, also when it is not added.
    zip_source_t* data = zip_source_filep(zip.get(), sheets[i].second.get(), 0, -1);
    if (data) sheets[i].second.release();
    ok = add("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", data);
  }
  if (ok && zip_close(zip.get()) == 0) {
    zip.release();  // closed: the handle is gone
    return true;
  }
  problem = zip_strerror(zip.get());
  return false;
}

}  // namespace rt::office::xlsx
