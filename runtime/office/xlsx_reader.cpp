/*
 * Turns one worksheet of an .xlsx package into rows of text cells. source_of finds the sheet's
 * part through the workbook and its relations, then moves the open archive into a SheetSource.
 * That constructor loads the shared strings and date styles before streaming starts, because cells
 * refer to both by index. Each next() then pulls XML until one row is complete. Failures to open
 * or read travel as Dutch text in problem(), not as a null source.
 */
#include "runtime/office/xlsx_reader.h"

#include <libxml/xmlreader.h>
#include <zip.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "runtime/core/date.h"
#include "runtime/core/decimal.h"

namespace rt::office {

namespace {

namespace fs = std::filesystem;

// Parts larger than this are not read into memory: the shared strings of a sheet are texts a
// user typed, a few megabytes at the most.
constexpr zip_uint64_t max_small_part = 256ULL << 20;

std::string utf8_name(const fs::path& file) {
  const std::u8string name = file.u8string();
  return std::string(name.begin(), name.end());
}

std::string unreadable(const fs::path& file) {
  return "Het bestand \"" + utf8_name(file.filename()) + "\" is geen leesbaar Excel-bestand (.xlsx).";
}

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

Zip open_zip(const fs::path& file) {
  int error = 0;
  return Zip(zip_open(utf8_name(file).c_str(), ZIP_RDONLY, &error));
}

Zip open_zip_bytes(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller, so `bytes` must outlive the returned Zip and whatever
  // reads from it.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_error_fini(&error);
  if (source == nullptr) return Zip();
  zip_error_init(&error);
  zip_t* z = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  // An opened archive owns its source; after a failed open the source is still ours to free.
  if (z == nullptr) zip_source_free(source);
  return Zip(z);
}

// A small part whole; nullopt when it is not there or cannot be read.
std::optional<std::string> read_part(zip_t* zip, const std::string& name) {
  const zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
  if (index < 0) return std::nullopt;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
      st.size > max_small_part)
    return std::nullopt;
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0),
                                                           zip_fclose);
  if (!entry) return std::nullopt;
  std::string data(static_cast<std::size_t>(st.size), '\0');
  zip_uint64_t done = 0;
  // zip_fread may hand over less than was asked, hence the loop. An entry that ends early gives
  // nullopt, not a half-filled string.
  while (done < st.size) {
    const zip_int64_t n = zip_fread(entry.get(), data.data() + done, st.size - done);
    if (n <= 0) return std::nullopt;
    done += static_cast<zip_uint64_t>(n);
  }
  return data;
}

// Strips a namespace prefix, so "x:row" and "row" compare as the same name.
std::string_view local(const char* name) {
  const std::string_view n = name;
  const std::size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Gives a null node when nothing matches; pugixml treats that as a node without children, so
// callers loop over the result unchecked.
pugi::xml_node child_named(const pugi::xml_node& node, std::string_view name) {
  for (pugi::xml_node c : node.children())
    if (local(c.name()) == name) return c;
  return {};
}

// A part's path from a relation's target, relative to "xl/" unless it starts with "/".
std::string part_of_target(std::string target) {
  if (!target.empty() && target.front() == '/') return target.substr(1);
  return "xl/" + target;
}

struct Sheet {
  std::string name;
  std::string part;
};

// The workbook gives each sheet a relation id, and the relations map that id to a part. Without
// usable relations the map stays empty, and the second sheet, say, falls back on
// "xl/worksheets/sheet2.xml".
std::vector<Sheet> sheets_of(zip_t* zip) {
  std::vector<Sheet> out;
  const std::optional<std::string> workbook = read_part(zip, "xl/workbook.xml");
  if (!workbook) return out;
  std::map<std::string, std::string> targets;
  if (const std::optional<std::string> rels = read_part(zip, "xl/_rels/workbook.xml.rels")) {
    pugi::xml_document doc;
    if (doc.load_buffer(rels->data(), rels->size())) {
      for (pugi::xml_node r : doc.document_element().children())
        if (local(r.name()) == "Relationship")
          targets[r.attribute("Id").value()] = part_of_target(r.attribute("Target").value());
    }
  }
  pugi::xml_document doc;
  if (!doc.load_buffer(workbook->data(), workbook->size())) return out;
  const pugi::xml_node sheets = child_named(doc.document_element(), "sheets");
  std::size_t number = 0;
  for (pugi::xml_node s : sheets.children()) {
    if (local(s.name()) != "sheet") continue;
    ++number;
    std::string id;
    // Matched on the local name, because the prefix in "r:id" is the file's own choice.
    for (pugi::xml_attribute a : s.attributes())
      if (local(a.name()) == "id") id = a.value();
    const auto t = targets.find(id);
    out.push_back({s.attribute("name").value(),
                   t != targets.end() ? t->second : "xl/worksheets/sheet" + std::to_string(number) + ".xml"});
  }
  return out;
}

// The text of a string item: its <t>, or the <t> of each run, phonetic runs left out.
void gather_text(const pugi::xml_node& node, std::string& out) {
  for (pugi::xml_node c : node.children()) {
    const std::string_view n = local(c.name());
    if (n == "t") out += c.text().get();
    else if (n == "r") gather_text(c, out);
  }
}

// Cells refer to these by position, so an item without text still takes its place as an empty
// string; skipping it would shift those after it.
std::vector<std::string> shared_strings(zip_t* zip) {
  std::vector<std::string> out;
  const std::optional<std::string> part = read_part(zip, "xl/sharedStrings.xml");
  if (!part) return out;
  pugi::xml_document doc;
  if (!doc.load_buffer(part->data(), part->size())) return out;
  for (pugi::xml_node si : doc.document_element().children()) {
    if (local(si.name()) != "si") continue;
    std::string text;
    gather_text(si, text);
    out.push_back(std::move(text));
  }
  return out;
}

// Whether a number format shows a date: the built-in date formats, or a format of the file's own
// with a day, month or year in it outside quoted text and brackets.
bool is_date_format(int id, std::string_view code) {
  if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
    return true;
  if (code.empty()) return false;
  // The d in [Red]0.00 or in 0 "dagen" is no date code, so brackets, quoted text and characters
  // after a backslash are passed over.
  bool quoted = false, bracket = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') quoted = !quoted;
    else if (quoted) continue;
    else if (c == '\\') ++i;
    else if (c == '[') bracket = true;
    else if (c == ']') bracket = false;
    else if (!bracket && std::strchr("dDmMyYjJ", c) != nullptr) return true;
  }
  return false;
}

// Per cell style: whether it shows a date.
std::vector<bool> date_styles(zip_t* zip) {
  // A cell's s attribute is a position in this vector, so each child of cellXfs adds an entry,
  // date or not. A format without a code is judged by its id.
  std::vector<bool> out;
  const std::optional<std::string> part = read_part(zip, "xl/styles.xml");
  if (!part) return out;
  pugi::xml_document doc;
  if (!doc.load_buffer(part->data(), part->size())) return out;
  std::map<int, std::string> codes;
  for (pugi::xml_node f : child_named(doc.document_element(), "numFmts").children())
    codes[f.attribute("numFmtId").as_int()] = f.attribute("formatCode").value();
  for (pugi::xml_node xf : child_named(doc.document_element(), "cellXfs").children()) {
    const int id = xf.attribute("numFmtId").as_int();
    const auto code = codes.find(id);
    out.push_back(is_date_format(id, code == codes.end() ? std::string_view() : std::string_view(code->second)));
  }
  return out;
}

// "B12" -> column 2 (from 1); 0 when the reference holds no letters.
std::size_t column_of(std::string_view ref) {
  // Base 26 with digits 1 to 26: in "AB7", A gives 1, B gives 1 * 26 + 2 = 28, and the 7 ends the
  // loop.
  std::size_t column = 0;
  for (char c : ref) {
    if (c >= 'A' && c <= 'Z') column = column * 26 + static_cast<std::size_t>(c - 'A' + 1);
    else if (c >= 'a' && c <= 'z') column = column * 26 + static_cast<std::size_t>(c - 'a' + 1);
    else break;
    // Stops a long run of letters before it overflows or makes read_cell size a huge row; 0 sends
    // read_cell to its running column.
    if (column > 1'000'000) return 0;
  }
  return column;
}

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string dutch_date(DateNum d) {
  const Ymd ymd = to_ymd(d);
  std::string year = std::to_string(ymd.year);
  while (year.size() < 4) year.insert(year.begin(), '0');
  return two(ymd.day) + "-" + two(ymd.month) + "-" + year;
}

// A number as the file writes it ("12.5", "1E-3") in the Dutch notation; a date serial as its
// date when the style says so.
std::string number_text(std::string_view v, bool date) {
  const std::string text(v);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(value)) return text;
  if (date) {
    // The fraction is the time of day and is dropped: 45292.75 shows as 01-01-2024. A serial out
    // of range, such as 0.5, is written as a number instead, "0,5".
    const double day = std::floor(value);
    if (day >= 1 && day <= 2958465) {
      const DateNum base = make_date(1899, 12, 30);
      // Serials before 1 March 1900 count the day that year did not have.
      const auto serial = static_cast<DateNum>(day);
      // Serial 61 is base + 61, 1 March 1900. Lower serials need a day more: 1 gives 1 January
      // 1900, and 60, the day that did not exist, gives 1 March too.
      return dutch_date(serial < 61 ? base + serial + 1 : base + serial);
    }
  }
  std::string out;
  // Without an exponent the file's own digits are kept, so no rounding through a double creeps in.
  if (text.find_first_of("eE") == std::string::npos) {
    out = text;
  } else {
    out = Decimal::from_double(value, 15).normalized().to_string();
  }
  std::replace(out.begin(), out.end(), '.', ',');
  return out;
}

// An ISO date cell ("2026-03-02T00:00:00") as dd-mm-yyyy.
std::string iso_date_text(std::string_view v) {
  int y = 0, m = 0, d = 0;
  // The copy gives sscanf a terminated string. Text that is no valid date, such as "2026-02-30",
  // comes back as written.
  if (v.size() >= 10 && std::sscanf(std::string(v.substr(0, 10)).c_str(), "%4d-%2d-%2d", &y, &m, &d) == 3 &&
      is_valid_date(y, m, d))
    return dutch_date(make_date(y, m, d));
  return std::string(v);
}

// The sheet streamed from the package: libxml2 pulls the part's bytes as it needs them.
class SheetSource final : public TableSource {
public:
  // The problem starts as the refusal and is cleared only once the reader exists, so each early
  // return leaves a source without rows that says why.
  SheetSource(Zip zip, std::string part, std::string problem_if_missing)
      : zip_(std::move(zip)), problem_(std::move(problem_if_missing)) {
    if (!zip_) return;
    strings_ = shared_strings(zip_.get());
    dates_ = date_styles(zip_.get());
    entry_ = zip_fopen(zip_.get(), part.c_str(), 0);
    if (entry_ == nullptr) return;
    // The reader keeps `this` for pull, so the object must not move; the deleted copy operations
    // rule that out too. The destructor closes the entry, hence no close callback.
    reader_ = xmlReaderForIO(&SheetSource::pull, nullptr, this, nullptr, nullptr,
                             XML_PARSE_NONET | XML_PARSE_COMPACT | XML_PARSE_HUGE);
    if (reader_ != nullptr) problem_.clear();
  }
  // Order matters: the reader pulls from the entry, and the entry belongs to the archive, which
  // zip_ releases after this body.
  ~SheetSource() override {
    if (reader_ != nullptr) xmlFreeTextReader(reader_);
    if (entry_ != nullptr) zip_fclose(entry_);
  }
  SheetSource(const SheetSource&) = delete;
  SheetSource& operator=(const SheetSource&) = delete;

  std::string problem() const override { return problem_; }

  // Reads on to the end of one row. If the XML breaks off inside a row, the cells so far are still
  // returned, problem() is filled, and done_ makes the next call return false.
  bool next(SourceRow& row) override {
    row.cells.clear();
    if (reader_ == nullptr || done_) return false;
    bool in_row = false;
    for (;;) {
      const int step = xmlTextReaderRead(reader_);
      if (step != 1) {
        done_ = true;
        if (step < 0) problem_ = broken_;
        return in_row;
      }
      const int type = xmlTextReaderNodeType(reader_);
      const std::string_view name = local_name();
      if (type == XML_READER_TYPE_ELEMENT && name == "row") {
        const std::string r = attribute("r");
        // A row without a number follows the one before; a written number may skip ahead over
        // absent rows.
        row.line = r.empty() ? last_line_ + 1 : static_cast<std::size_t>(std::strtoull(r.c_str(), nullptr, 10));
        last_line_ = row.line;
        next_column_ = 1;
        in_row = true;
        // A self-closed row has no end event; waiting for one would run on into the next row.
        if (xmlTextReaderIsEmptyElement(reader_) == 1) return true;
      } else if (type == XML_READER_TYPE_END_ELEMENT && name == "row") {
        return true;
      } else if (type == XML_READER_TYPE_ELEMENT && name == "c" && in_row) {
        read_cell(row);
      }
    }
  }

private:
  // The reader's input callback: the number of bytes read, 0 at the end of the entry, -1 for an
  // error.
  static int pull(void* context, char* buffer, int length) {
    auto* self = static_cast<SheetSource*>(context);
    const zip_int64_t n = zip_fread(self->entry_, buffer, static_cast<zip_uint64_t>(length));
    if (n < 0) {
      self->broken_ = "Het werkblad is beschadigd en kan niet verder worden gelezen.";
      return -1;
    }
    return static_cast<int>(n);
  }

  std::string_view local_name() const {
    const xmlChar* n = xmlTextReaderConstLocalName(reader_);
    return n == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(n));
  }
  std::string attribute(const char* name) const {
    xmlChar* v = xmlTextReaderGetAttribute(reader_, reinterpret_cast<const xmlChar*>(name));
    if (v == nullptr) return {};
    std::string out(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return out;
  }

  // Leaves the reader on the cell's end tag, from where next() goes on. The attributes are taken
  // first, because the loop below moves off the start tag.
  void read_cell(SourceRow& row) {
    const std::string ref = attribute("r");
    const std::string type = attribute("t");
    const std::string style = attribute("s");
    // A cell without a usable reference goes right of the previous one: after C4, column 4.
    std::size_t column = ref.empty() ? next_column_ : column_of(ref);
    if (column == 0) column = next_column_;
    next_column_ = column + 1;
    std::string value, inline_text;
    if (xmlTextReaderIsEmptyElement(reader_) != 1) {
      const int depth = xmlTextReaderDepth(reader_);
      bool in_value = false, in_text = false, in_phonetic = false;
      while (xmlTextReaderRead(reader_) == 1) {
        const int t = xmlTextReaderNodeType(reader_);
        const std::string_view n = local_name();
        // The cell's end tag has the depth of its start tag; those of nested elements lie deeper
        // and do not stop the loop.
        if (t == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(reader_) == depth) break;
        if (t == XML_READER_TYPE_ELEMENT) {
          if (n == "v") in_value = true;
          else if (n == "t" && !in_phonetic) in_text = true;
          else if (n == "rPh") in_phonetic = true;
        } else if (t == XML_READER_TYPE_END_ELEMENT) {
          if (n == "v") in_value = false;
          else if (n == "t") in_text = false;
          else if (n == "rPh") in_phonetic = false;
        } else if (t == XML_READER_TYPE_TEXT || t == XML_READER_TYPE_CDATA ||
                   t == XML_READER_TYPE_SIGNIFICANT_WHITESPACE || t == XML_READER_TYPE_WHITESPACE) {
          const xmlChar* v = xmlTextReaderConstValue(reader_);
          if (v == nullptr) continue;
          // Appended, since a value may arrive in several nodes. A formula's text has neither flag
          // set and is dropped.
          if (in_value) value += reinterpret_cast<const char*>(v);
          else if (in_text) inline_text += reinterpret_cast<const char*>(v);
        }
      }
    }
    std::string text;
    if (type == "s") {
      const std::size_t index = static_cast<std::size_t>(std::strtoull(value.c_str(), nullptr, 10));
      // strtoull turns an empty value into 0, which would pick the first shared string, hence the
      // second test. An index past the table leaves the cell empty.
      if (index < strings_.size() && !value.empty()) text = strings_[index];
    } else if (type == "inlineStr") {
      text = inline_text;
    } else if (type == "b") {
      text = value == "1" || value == "true" ? "1" : "0";
    } else if (type == "str" || type == "e") {
      text = value;
    } else if (type == "d") {
      text = iso_date_text(value);
    } else if (!value.empty()) {
      const std::size_t s = style.empty() ? 0 : static_cast<std::size_t>(std::strtoull(style.c_str(), nullptr, 10));
      text = number_text(value, s < dates_.size() && dates_[s]);
    }
    // Skipped columns become empty strings: B5 and D5 alone give four cells, the first and third
    // empty. Cells are placed by column, so a repeated column keeps its last value.
    if (row.cells.size() < column) row.cells.resize(column);
    row.cells[column - 1] = std::move(text);
  }

  Zip zip_;
  zip_file_t* entry_ = nullptr;
  xmlTextReaderPtr reader_ = nullptr;
  std::vector<std::string> strings_;
  std::vector<bool> dates_;
  std::string problem_, broken_ = "Het werkblad is beschadigd en kan niet verder worden gelezen.";
  std::size_t last_line_ = 0, next_column_ = 1;
  bool done_ = false;
};

// Without an archive, or with a sheet number past the list, the result is a source without rows
// that carries the refusal.
std::unique_ptr<TableSource> source_of(Zip zip, std::size_t sheet, const std::string& refusal) {
  if (!zip) return std::make_unique<SheetSource>(Zip(), std::string(), refusal);
  const std::vector<Sheet> sheets = sheets_of(zip.get());
  if (sheet >= sheets.size()) return std::make_unique<SheetSource>(Zip(), std::string(), refusal);
  const std::string part = sheets[sheet].part;
  return std::make_unique<SheetSource>(std::move(zip), part, refusal);
}

}  // namespace

bool is_xlsx_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char magic[4] = {};
  // The cheap signature test turns other files away before libzip is involved; under four bytes
  // the read itself fails.
  if (!in.read(magic, 4) || std::memcmp(magic, "PK\x03\x04", 4) != 0) return false;
  const Zip zip = open_zip(file);
  return zip && zip_name_locate(zip.get(), "xl/workbook.xml", 0) >= 0;
}

XlsxSheets xlsx_sheets(const fs::path& file) {
  XlsxSheets out;
  const Zip zip = open_zip(file);
  if (zip)
    for (const Sheet& s : sheets_of(zip.get())) out.names.push_back(s.name);
  if (out.names.empty()) out.problem = unreadable(file);
  return out;
}

std::unique_ptr<TableSource> xlsx_source(const fs::path& file, std::size_t sheet) {
  return source_of(open_zip(file), sheet, unreadable(file));
}

std::vector<SourceRow> xlsx_rows_of_bytes(const std::string& bytes, std::string* problem) {
  const std::unique_ptr<TableSource> source =
      source_of(open_zip_bytes(bytes), 0, "Het bestand is geen leesbaar Excel-bestand (.xlsx).");
  std::vector<SourceRow> rows = all_rows(*source);
  // Asked after the rows, since damage further on in the sheet shows up only while it is read.
  if (problem != nullptr) *problem = source->problem();
  return rows;
}

}  // namespace rt::office
