#include "runtime/office/workbook_template.h"

#include <zip.h>

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "runtime/core/text.h"
#include "runtime/office/xlsx_package.h"

namespace rt::office {

namespace {
// A folder of its own: the letter templates beside this file have helpers of the same names.
namespace workbook {

namespace fs = std::filesystem;

class Refusal : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

std::string utf8(const fs::path& file) {
  const std::u8string name = file.u8string();
  return std::string(name.begin(), name.end());
}

std::string quoted(const fs::path& file) { return "\"" + utf8(file.filename()) + "\""; }

std::string damaged(const fs::path& source) {
  return "Het sjabloon " + quoted(source) + " is beschadigd en kan niet worden gelezen.";
}

std::string not_a_workbook(const fs::path& source) {
  return "Het bestand " + quoted(source) +
         " is geen werkmap van het type .xlsx, .xltx of .xlsm. Kies een .xlsx-bestand.";
}

constexpr std::string_view workbook_type = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
constexpr std::string_view template_type = "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
constexpr std::string_view macro_type = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";

constexpr unsigned parse_options = pugi::parse_full | pugi::parse_ws_pcdata;
constexpr unsigned save_options = pugi::format_raw;

// What a template may unpack to; a real one stays far below, and a package that declares more
// would have us allocate what it declares.
constexpr zip_uint64_t max_part = 64ull << 20;
constexpr zip_uint64_t max_total = 256ull << 20;

struct ZipCloser {
  void operator()(zip_t* zip) const {
    if (zip) zip_discard(zip);
  }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

Zip open_zip(const fs::path& source) {
  int error = 0;
  Zip zip(zip_open(utf8(source).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!zip) throw Refusal(damaged(source));
  zip_uint64_t total = 0;
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
      throw Refusal(damaged(source));
    total += st.size;
    if (st.size > max_part || total > max_total)
      throw Refusal("Het sjabloon " + quoted(source) + " is uitgepakt te groot en wordt niet gelezen.");
  }
  return zip;
}

std::optional<std::string> read_part(zip_t* zip, const std::string& name, const fs::path& source) {
  const zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
  if (index < 0) return std::nullopt;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0) throw Refusal(damaged(source));
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0),
                                                          zip_fclose);
  if (!entry) throw Refusal(damaged(source));
  std::string data(static_cast<std::size_t>(st.size), '\0');
  zip_uint64_t done = 0;
  while (done < st.size) {
    const zip_int64_t n = zip_fread(entry.get(), data.data() + done, st.size - done);
    if (n <= 0) throw Refusal(damaged(source));
    done += static_cast<zip_uint64_t>(n);
  }
  char extra;  // the check sum is tested once the whole entry has been read
  if (zip_fread(entry.get(), &extra, 1) != 0) throw Refusal(damaged(source));
  return data;
}

pugi::xml_document parse(const std::string& xml, const fs::path& source) {
  pugi::xml_document document;
  if (!document.load_buffer(xml.data(), xml.size(), parse_options, pugi::encoding_utf8)) throw Refusal(damaged(source));
  return document;
}

class Writer : public pugi::xml_writer {
public:
  void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
  std::string text;
};

std::string serialize(const pugi::xml_document& document) {
  Writer out;
  document.save(out, "", save_options, pugi::encoding_utf8);
  return std::move(out.text);
}

// Element names without their prefix: a package may write the main namespace with one.
std::string_view local(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node child(const pugi::xml_node& parent, std::string_view name) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && local(c) == name) return c;
  return {};
}

pugi::xml_node root_element(const pugi::xml_document& document) { return document.document_element(); }

// The prefix (with its colon) the part writes its own elements with.
std::string prefix_of(const pugi::xml_node& element) {
  const std::string_view name = element.name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

// A relationship's target as a part name: relative to the folder of the part that names it.
std::string resolve(std::string_view folder, std::string_view target) {
  std::string path = target.starts_with('/') ? std::string(target.substr(1)) : std::string(folder) + std::string(target);
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string piece = path.substr(start, slash - start);
    if (piece == "..") {
      if (!pieces.empty()) pieces.pop_back();
    } else if (!piece.empty() && piece != ".") {
      pieces.push_back(piece);
    }
    start = slash + 1;
  }
  std::string out;
  for (const std::string& p : pieces) out += (out.empty() ? "" : "/") + p;
  return out;
}

std::string folder_of(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

std::string rels_of(std::string_view part) {
  return folder_of(part) + "_rels/" + std::string(part.substr(part.rfind('/') + 1)) + ".rels";
}

bool has_type(const pugi::xml_node& relationship, std::string_view kind) {
  const std::string_view type = relationship.attribute("Type").value();
  return type.size() > kind.size() && type.ends_with(kind) && type[type.size() - kind.size() - 1] == '/';
}

enum class Signature { Zip, OldExcel, Other, Unreadable };

Signature signature(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Signature::Unreadable;
  char head[8] = {};
  in.read(head, sizeof head);
  const auto n = static_cast<std::size_t>(in.gcount());
  if (n >= 4 && std::memcmp(head, "PK\x03\x04", 4) == 0) return Signature::Zip;
  if (n >= 8 && std::memcmp(head, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0) return Signature::OldExcel;
  return Signature::Other;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string unusable(const fs::path& source) {
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) return "Het sjabloon " + quoted(source) + " bestaat niet.";
  const std::string old = "Het sjabloon " + quoted(source) +
                          " is in een oudere indeling opgeslagen (.xls). Sla het in het rekenprogramma op als .xlsx "
                          "en kies dat bestand.";
  switch (signature(source)) {
    case Signature::Zip: return {};
    case Signature::OldExcel: return old;
    case Signature::Other: return lower(source.extension().string()) == ".xls" ? old : not_a_workbook(source);
    case Signature::Unreadable: return "Het sjabloon " + quoted(source) + " kan niet worden gelezen.";
  }
  return {};
}

// The parts that make the package a workbook, found as a program that opens it finds them.
struct Layout {
  std::string types_xml;
  std::string workbook_part;       // "xl/workbook.xml"
  std::string main_type;           // its content type
  std::string first_sheet;         // the part of the first sheet in the workbook's order
  std::string shared_strings;      // empty when the package keeps none
  std::string calc_chain;          // empty when there is none
  std::vector<std::string> sheets;  // every worksheet part
  std::string workbook_rels_part;
  std::string workbook_rels_xml;
};

Layout layout_of(zip_t* zip, const fs::path& source) {
  Layout layout;
  const auto types = read_part(zip, "[Content_Types].xml", source);
  const auto package_rels = read_part(zip, "_rels/.rels", source);
  if (!types || !package_rels) throw Refusal(not_a_workbook(source));
  layout.types_xml = *types;
  const pugi::xml_document rels = parse(*package_rels, source);
  for (pugi::xml_node r : root_element(rels).children())
    if (has_type(r, "officeDocument")) layout.workbook_part = resolve("", r.attribute("Target").value());
  if (layout.workbook_part.empty()) throw Refusal(not_a_workbook(source));

  const pugi::xml_document type_document = parse(layout.types_xml, source);
  for (pugi::xml_node o : root_element(type_document).children())
    if (local(o) == "Override" && resolve("", o.attribute("PartName").value()) == layout.workbook_part)
      layout.main_type = o.attribute("ContentType").value();
  if (layout.main_type != workbook_type && layout.main_type != template_type && layout.main_type != macro_type)
    throw Refusal(not_a_workbook(source));

  const auto book_xml = read_part(zip, layout.workbook_part, source);
  if (!book_xml) throw Refusal(damaged(source));
  layout.workbook_rels_part = rels_of(layout.workbook_part);
  const auto book_rels = read_part(zip, layout.workbook_rels_part, source);
  if (!book_rels) throw Refusal(damaged(source));
  layout.workbook_rels_xml = *book_rels;
  const pugi::xml_document book = parse(*book_xml, source);
  const pugi::xml_document relations = parse(*book_rels, source);
  const std::string folder = folder_of(layout.workbook_part);
  std::map<std::string, std::string> sheet_targets;
  for (pugi::xml_node r : root_element(relations).children()) {
    const std::string target = resolve(folder, r.attribute("Target").value());
    if (has_type(r, "worksheet")) {
      layout.sheets.push_back(target);
      sheet_targets[r.attribute("Id").value()] = target;
    } else if (has_type(r, "sharedStrings")) {
      layout.shared_strings = target;
    } else if (has_type(r, "calcChain")) {
      layout.calc_chain = target;
    }
  }
  const pugi::xml_node sheets = child(root_element(book), "sheets");
  const pugi::xml_node first = child(sheets, "sheet");
  if (!first) throw Refusal(damaged(source));
  for (pugi::xml_attribute a : first.attributes()) {
    const std::string_view name = a.name();
    if (name.ends_with(":id") || name == "id")
      if (auto it = sheet_targets.find(a.value()); it != sheet_targets.end()) layout.first_sheet = it->second;
  }
  if (layout.first_sheet.empty())
    throw Refusal("Het eerste blad van het sjabloon " + quoted(source) +
                  " is geen werkblad; de bedragen kunnen er niet in worden gezet.");
  return layout;
}

// ------------------------------------------------------------------------------------------
// Cells

std::string reference(int row, int column) { return xlsx::column_letters(column) + std::to_string(row); }

// A cell reference's column and row ("B12": 2, 12); zeros when it is none.
std::pair<int, int> parse_reference(std::string_view ref) {
  int column = 0;
  std::size_t i = 0;
  for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) column = column * 26 + (ref[i] - 'A' + 1);
  int row = 0;
  const auto [end, error] = std::from_chars(ref.data() + i, ref.data() + ref.size(), row);
  if (i == 0 || error != std::errc() || end != ref.data() + ref.size()) return {0, 0};
  return {column, row};
}

std::string number_text(double value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

bool needs_preserve(std::string_view text) {
  return !text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' || text.back() == '\t' ||
                           text.find('\n') != std::string_view::npos);
}

// The package's shared strings, grown by the texts set: an existing plain text is used again.
class SharedStrings {
public:
  explicit SharedStrings(pugi::xml_document document) : document_(std::move(document)) {
    root_ = root_element(document_);
    prefix_ = prefix_of(root_);
    for (pugi::xml_node si = root_.first_child(); si; si = si.next_sibling()) {
      if (si.type() != pugi::node_element || local(si) != "si") continue;
      const pugi::xml_node t = child(si, "t");
      const bool plain = t && std::distance(si.children().begin(), si.children().end()) == 1;
      if (plain) index_.emplace(t.text().get(), count_);
      ++count_;
    }
  }

  int add(const std::string& text) {
    ++uses_;
    if (auto it = index_.find(text); it != index_.end()) return it->second;
    pugi::xml_node t = root_.append_child((prefix_ + "si").c_str()).append_child((prefix_ + "t").c_str());
    t.text().set(text.c_str());
    if (needs_preserve(text)) t.append_attribute("xml:space") = "preserve";
    index_.emplace(text, count_);
    return count_++;
  }

  std::string xml() {
    root_.remove_attribute("uniqueCount");
    root_.append_attribute("uniqueCount") = count_;
    if (pugi::xml_attribute total = root_.attribute("count")) total.set_value(total.as_llong() + uses_);
    return serialize(document_);
  }

private:
  pugi::xml_document document_;
  pugi::xml_node root_;
  std::string prefix_;
  std::map<std::string, int> index_;
  int count_ = 0;
  long long uses_ = 0;
};

// A cell's old content (value, formula, inline text), keeping its style and other attributes.
void clear_cell(pugi::xml_node cell) {
  for (pugi::xml_node c = cell.first_child(); c;) {
    const pugi::xml_node next = c.next_sibling();
    if (c.type() == pugi::node_element && local(c) != "extLst") cell.remove_child(c);
    c = next;
  }
  // The type was the old value's; the metadata (a dynamic array's) belonged to its formula.
  for (const char* name : {"t", "cm", "vm"}) cell.remove_attribute(name);
}

void put_value(pugi::xml_node cell, const WorkbookCell& value, const std::string& prefix, SharedStrings* shared) {
  clear_cell(cell);
  pugi::xml_node before = child(cell, "extLst");
  auto add = [&](const char* name) {
    const std::string full = prefix + name;
    return before ? cell.insert_child_before(full.c_str(), before) : cell.append_child(full.c_str());
  };
  if (const double* number = std::get_if<double>(&value.value)) {
    add("v").text().set(number_text(std::isfinite(*number) ? *number : 0.0).c_str());
    return;
  }
  std::string text = std::get<std::string>(value.value);
  if (!is_valid_utf8(text)) text = to_valid_utf8(text);
  std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t'; });
  if (shared) {
    cell.append_attribute("t") = "s";
    add("v").text().set(shared->add(text));
    return;
  }
  cell.append_attribute("t") = "inlineStr";
  pugi::xml_node t = add("is").append_child((prefix + "t").c_str());
  t.text().set(text.c_str());
  if (needs_preserve(text)) t.append_attribute("xml:space") = "preserve";
}

// ------------------------------------------------------------------------------------------
// Shared formulas

constexpr int last_row = 1048576;
constexpr int last_column = 16384;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// What a name, a number or a reference in a formula is made of; the bytes of other scripts too,
// so that a name in them is never taken apart.
bool in_word(char c) {
  return is_letter(c) || is_digit(c) || c == '_' || c == '.' || c == '$' || c == '\\' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// A column or row part of a reference moved by `by` unless it is fixed with a '$'; empty when it
// leaves the sheet.
std::string moved_column(std::string_view letters, bool fixed, int by) {
  int column = 0;
  for (const char c : letters) column = column * 26 + (std::toupper(static_cast<unsigned char>(c)) - 'A' + 1);
  if (!fixed) column += by;
  if (column < 1 || column > last_column) return {};
  return (fixed ? "$" : "") + xlsx::column_letters(column);
}
std::string moved_row(std::string_view digits, bool fixed, int by) {
  long long row = 0;
  for (const char c : digits) row = row * 10 + (c - '0');
  if (!fixed) row += by;
  if (row < 1 || row > last_row) return {};
  return (fixed ? "$" : "") + std::to_string(row);
}

// A word of a formula as a reference moved by `rows` and `columns`: a cell ("B3", "$B3"), or,
// beside a colon, a whole column ("B") or row ("3"). nullopt when the word is no reference;
// "#REF!" when the reference leaves the sheet.
std::optional<std::string> moved_reference(std::string_view word, bool beside_colon, int rows, int columns) {
  std::size_t i = 0;
  const bool column_fixed = i < word.size() && word[i] == '$';
  if (column_fixed) ++i;
  const std::size_t letters_from = i;
  while (i < word.size() && is_letter(word[i])) ++i;
  const std::string_view letters = word.substr(letters_from, i - letters_from);
  const bool row_fixed = i < word.size() && word[i] == '$';
  if (row_fixed) ++i;
  const std::size_t digits_from = i;
  while (i < word.size() && is_digit(word[i])) ++i;
  const std::string_view digits = word.substr(digits_from, i - digits_from);
  if (i != word.size() || letters.size() > 3 || digits.size() > 7) return std::nullopt;
  if (!letters.empty() && moved_column(letters, true, 0).empty()) return std::nullopt;  // past column XFD: a name
  if (!digits.empty() && (digits.front() == '0' || moved_row(digits, true, 0).empty())) return std::nullopt;
  if (!letters.empty() && !digits.empty()) {
    const std::string column = moved_column(letters, column_fixed, columns), row = moved_row(digits, row_fixed, rows);
    if (column.empty() || row.empty()) return "#REF!";
    return column + row;
  }
  // A word of letters or of digits alone is a reference only as a side of a range ("B:D", "3:5").
  if (!beside_colon || row_fixed || (letters.empty() && digits.empty())) return std::nullopt;
  const std::string out =
      letters.empty() ? moved_row(digits, column_fixed, rows) : moved_column(letters, column_fixed, columns);
  return out.empty() ? std::string("#REF!") : out;
}

// The formula of a shared formula's first cell as another cell of it has it, `rows` down and
// `columns` to the right: each reference moves with the cell unless it is fixed with a '$', as
// the spreadsheet program moves them when it copies the cell. Texts, sheet names, function
// names, defined names and what stands in brackets (a table's columns, another workbook) stay.
std::string shifted_formula(std::string_view formula, int rows, int columns) {
  std::string out;
  out.reserve(formula.size() + 8);
  std::size_t i = 0;
  const auto word_at = [&](std::size_t from) {
    std::size_t end = from;
    while (end < formula.size() && in_word(formula[end])) ++end;
    return formula.substr(from, end - from);
  };
  while (i < formula.size()) {
    const char c = formula[i];
    if (c == '"' || c == '\'') {
      // A text, or a quoted sheet name: to its closing quote, a doubled quote inside it.
      std::size_t end = i + 1;
      while (end < formula.size() && !(formula[end] == c && (end + 1 >= formula.size() || formula[end + 1] != c)))
        end += formula[end] == c ? 2 : 1;
      end = std::min(end + 1, formula.size());
      out.append(formula.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == '[') {
      std::size_t end = i, depth = 0;
      for (; end < formula.size(); ++end) {
        if (formula[end] == '[') ++depth;
        else if (formula[end] == ']' && --depth == 0) break;
      }
      end = std::min(end + 1, formula.size());
      out.append(formula.substr(i, end - i));
      i = end;
      continue;
    }
    if (!in_word(c)) {
      out += c;
      ++i;
      continue;
    }
    const std::string_view word = word_at(i);
    const std::size_t after = i + word.size();
    const char next = after < formula.size() ? formula[after] : '\0';
    // A function's name, a sheet's, or the first sheet of a range of sheets ("Jan:Mrt!B3").
    bool name = next == '(' || next == '!';
    if (!name && next == ':') {
      const std::string_view second = word_at(after + 1);
      const std::size_t beyond = after + 1 + second.size();
      if (!second.empty() && beyond < formula.size() && formula[beyond] == '!') {
        out.append(formula.substr(i, beyond - i));
        i = beyond;
        continue;
      }
    }
    const bool beside_colon = next == ':' || (i > 0 && formula[i - 1] == ':');
    const std::optional<std::string> moved = name ? std::nullopt : moved_reference(word, beside_colon, rows, columns);
    out += moved ? *moved : std::string(word);
    i = after;
  }
  return out;
}

// The position of every cell of the sheet, as set_cells numbers them (a file may leave the
// numbers out).
template <class Visit>
void each_cell(const pugi::xml_node& sheet_data, Visit visit) {
  int last_row_seen = 0;
  for (pugi::xml_node row = sheet_data.first_child(); row; row = row.next_sibling()) {
    if (row.type() != pugi::node_element || local(row) != "row") continue;
    const int number = row.attribute("r") ? row.attribute("r").as_int() : last_row_seen + 1;
    last_row_seen = number;
    int last_column_seen = 0;
    for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
      if (cell.type() != pugi::node_element || local(cell) != "c") continue;
      const int column = cell.attribute("r") ? parse_reference(cell.attribute("r").value()).first : last_column_seen + 1;
      last_column_seen = column;
      visit(cell, number, column);
    }
  }
}

// A shared formula is written out once, in its first cell; the others of its range name it only.
// Before that cell is set, every other cell of it gets the formula as its own, moved to it.
void unshare_overwritten_formulas(const pugi::xml_node& sheet_data, const std::vector<WorkbookCell>& cells) {
  std::set<std::pair<int, int>> set;
  for (const WorkbookCell& c : cells) set.insert({c.row, c.column});
  struct First {
    int row = 0, column = 0;
    std::string formula;
  };
  std::map<std::string, First> overwritten;  // by the shared index
  each_cell(sheet_data, [&](pugi::xml_node cell, int row, int column) {
    const pugi::xml_node f = child(cell, "f");
    if (f && std::string_view(f.attribute("t").value()) == "shared" && f.attribute("ref") && set.contains({row, column}))
      overwritten[f.attribute("si").value()] = {row, column, f.text().get()};
  });
  if (overwritten.empty()) return;
  each_cell(sheet_data, [&](pugi::xml_node cell, int row, int column) {
    pugi::xml_node f = child(cell, "f");
    if (!f || std::string_view(f.attribute("t").value()) != "shared" || set.contains({row, column})) return;
    const auto first = overwritten.find(f.attribute("si").value());
    if (first == overwritten.end()) return;
    const std::string own = std::string(f.text().get()).empty()
                                ? shifted_formula(first->second.formula, row - first->second.row, column - first->second.column)
                                : std::string(f.text().get());
    for (const char* name : {"t", "si", "ref"}) f.remove_attribute(name);
    f.text().set(own.c_str());
  });
}

// Formula cells lose their cached results, so that the program opening the workbook works
// them out again. True when the sheet had any.
bool drop_cached_results(const pugi::xml_node& sheet_data) {
  bool any = false;
  for (pugi::xml_node row = sheet_data.first_child(); row; row = row.next_sibling()) {
    if (row.type() != pugi::node_element || local(row) != "row") continue;
    for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
      if (cell.type() != pugi::node_element || local(cell) != "c" || !child(cell, "f")) continue;
      any = true;
      if (pugi::xml_node v = child(cell, "v")) cell.remove_child(v);
      cell.remove_attribute("t");  // the type was the cached result's
    }
  }
  return any;
}

// The cells set into the first sheet: rows and cells kept in the order the file must have
// them, each row and cell of a touched row numbered (a file may leave numbers out).
void set_cells(pugi::xml_document& sheet, const std::vector<WorkbookCell>& cells, SharedStrings* shared,
               const fs::path& source) {
  pugi::xml_node root = root_element(sheet);
  const std::string prefix = prefix_of(root);
  pugi::xml_node data = child(root, "sheetData");
  if (!data) throw Refusal(damaged(source));

  std::map<int, pugi::xml_node> rows;
  int last_row = 0;
  for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
    if (row.type() != pugi::node_element || local(row) != "row") continue;
    const int number = row.attribute("r") ? row.attribute("r").as_int() : last_row + 1;
    last_row = number;
    rows[number] = row;
  }

  int min_row = 0, max_row = 0, min_column = 0, max_column = 0;
  for (const WorkbookCell& wanted : cells) {
    pugi::xml_node row;
    if (auto it = rows.find(wanted.row); it != rows.end()) {
      row = it->second;
    } else {
      auto after = rows.upper_bound(wanted.row);
      row = after == rows.end() ? data.append_child((prefix + "row").c_str())
                                : data.insert_child_before((prefix + "row").c_str(), after->second);
      rows[wanted.row] = row;
    }
    if (!row.attribute("r")) row.prepend_attribute("r") = wanted.row;
    row.remove_attribute("spans");  // a hint of the columns in use, which may no longer hold

    pugi::xml_node cell, before;
    int last_column = 0;
    for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element || local(c) != "c") continue;
      int column = last_column + 1;
      if (const pugi::xml_attribute r = c.attribute("r")) column = parse_reference(r.value()).first;
      else c.prepend_attribute("r") = reference(wanted.row, column).c_str();
      last_column = column;
      if (column == wanted.column) cell = c;
      if (column > wanted.column && !before && !cell) before = c;
    }
    if (!cell) {
      cell = before ? row.insert_child_before((prefix + "c").c_str(), before) : row.append_child((prefix + "c").c_str());
      cell.append_attribute("r") = reference(wanted.row, wanted.column).c_str();
    }
    put_value(cell, wanted, prefix, shared);

    min_row = min_row == 0 ? wanted.row : std::min(min_row, wanted.row);
    max_row = std::max(max_row, wanted.row);
    min_column = min_column == 0 ? wanted.column : std::min(min_column, wanted.column);
    max_column = std::max(max_column, wanted.column);
  }

  // The used range the sheet declares grows to hold the new cells.
  if (pugi::xml_node dimension = child(root, "dimension"); dimension && !cells.empty()) {
    const std::string_view ref = dimension.attribute("ref").value();
    const std::size_t colon = ref.find(':');
    auto [c1, r1] = parse_reference(ref.substr(0, colon));
    auto [c2, r2] = colon == std::string_view::npos ? std::pair{c1, r1} : parse_reference(ref.substr(colon + 1));
    if (c1 > 0 && r1 > 0 && c2 > 0 && r2 > 0) {
      c1 = std::min(c1, min_column), r1 = std::min(r1, min_row);
      c2 = std::max(c2, max_column), r2 = std::max(r2, max_row);
    } else {
      c1 = min_column, r1 = min_row, c2 = max_column, r2 = max_row;
    }
    const std::string range = reference(r1, c1) + (r1 == r2 && c1 == c2 ? "" : ":" + reference(r2, c2));
    dimension.attribute("ref").set_value(range.c_str());
  }
}

// The workbook asks to be calculated in full when it is opened.
std::string recalculating_workbook(const std::string& xml, const fs::path& source) {
  pugi::xml_document book = parse(xml, source);
  pugi::xml_node root = root_element(book);
  pugi::xml_node calc = child(root, "calcPr");
  if (!calc) {
    // Its place in the workbook's order of elements: after the last of those before it.
    static constexpr std::string_view earlier[] = {"fileVersion", "fileSharing",         "workbookPr",
                                                   "workbookProtection", "bookViews", "sheets",
                                                   "functionGroups", "externalReferences", "definedNames"};
    pugi::xml_node after;
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element && std::find(std::begin(earlier), std::end(earlier), local(c)) != std::end(earlier))
        after = c;
    const std::string name = prefix_of(root) + "calcPr";
    calc = after ? root.insert_child_after(name.c_str(), after) : root.prepend_child(name.c_str());
  }
  calc.remove_attribute("fullCalcOnLoad");
  calc.append_attribute("fullCalcOnLoad") = "1";
  return serialize(book);
}

// The content types: the workbook's main part as a workbook's (a template's becomes one), the
// calculation chain's gone with the chain.
std::string workbook_types(const Layout& layout, const fs::path& source) {
  pugi::xml_document types = parse(layout.types_xml, source);
  const std::string_view main = layout.main_type == macro_type ? macro_type : workbook_type;
  pugi::xml_node root = root_element(types);
  for (pugi::xml_node o = root.first_child(); o;) {
    const pugi::xml_node next = o.next_sibling();
    if (local(o) == "Override") {
      const std::string part = resolve("", o.attribute("PartName").value());
      if (part == layout.workbook_part) o.attribute("ContentType").set_value(std::string(main).c_str());
      if (!layout.calc_chain.empty() && part == layout.calc_chain) root.remove_child(o);
    }
    o = next;
  }
  return serialize(types);
}

std::string without_calc_chain(const Layout& layout, const fs::path& source) {
  pugi::xml_document rels = parse(layout.workbook_rels_xml, source);
  pugi::xml_node root = root_element(rels);
  for (pugi::xml_node r = root.first_child(); r;) {
    const pugi::xml_node next = r.next_sibling();
    if (has_type(r, "calcChain")) root.remove_child(r);
    r = next;
  }
  return serialize(rels);
}

fs::path temporary_beside(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  fs::path part = target;
  part += ".part" + std::to_string(counter.fetch_add(1));
  return part;
}

// The package copied whole, the changed parts replaced and the chain removed: every other
// entry, the order of the entries and their compression stay as they were.
void write_package(const fs::path& source, const fs::path& package, const std::map<std::string, std::string>& parts,
                   const std::string& removed) {
  fs::copy_file(source, package, fs::copy_options::overwrite_existing);
  // A template kept read-only still gives a workbook the user can change and save.
  fs::permissions(package, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  int error = 0;
  Zip output(zip_open(utf8(package).c_str(), 0, &error));
  if (!output) throw Refusal(damaged(source));
  auto fail = [&] { throw std::runtime_error(zip_strerror(output.get())); };
  for (const auto& [name, bytes] : parts) {
    const zip_int64_t index = zip_name_locate(output.get(), name.c_str(), 0);
    zip_source_t* data = zip_source_buffer(output.get(), bytes.data(), bytes.size(), 0);
    if (!data) fail();
    const bool done = index >= 0 ? zip_file_replace(output.get(), static_cast<zip_uint64_t>(index), data, 0) == 0
                                 : zip_file_add(output.get(), name.c_str(), data, ZIP_FL_ENC_UTF_8) >= 0;
    if (!done) {
      zip_source_free(data);
      fail();
    }
  }
  if (!removed.empty())
    if (const zip_int64_t index = zip_name_locate(output.get(), removed.c_str(), 0); index >= 0)
      if (zip_delete(output.get(), static_cast<zip_uint64_t>(index)) != 0) fail();
  if (zip_close(output.get()) != 0) fail();
  output.release();  // closed: the handle is gone
}

std::string problem_of(const fs::path& source) {
  if (std::string problem = unusable(source); !problem.empty()) return problem;
  try {
    Zip zip = open_zip(source);
    const Layout layout = layout_of(zip.get(), source);
    if (!read_part(zip.get(), layout.first_sheet, source)) return damaged(source);
  } catch (const Refusal& refusal) {
    return refusal.what();
  }
  return {};
}

std::string extension_of(const fs::path& source) {
  try {
    if (unusable(source).empty()) {
      Zip zip = open_zip(source);
      if (layout_of(zip.get(), source).main_type == macro_type) return ".xlsm";
    }
  } catch (const Refusal&) {
  }
  return ".xlsx";
}

TemplateResult fill(const fs::path& source, const fs::path& target, const std::vector<WorkbookCell>& cells) {
  std::error_code ec;
  if (std::string problem = unusable(source); !problem.empty()) return {.ok = false, .message = std::move(problem)};
  if (fs::exists(target, ec) && fs::equivalent(source, target, ec))
    return {.ok = false, .message = "De nieuwe werkmap mag het sjabloon zelf niet vervangen."};
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  if (!fs::is_directory(folder, ec))
    return {.ok = false, .message = "De werkmap " + quoted(target) + " kan niet worden geschreven: de map " +
                                        folder.string() + " bestaat niet."};
  for (const WorkbookCell& cell : cells)
    if (cell.row < 1 || cell.row > 1048576 || cell.column < 1 || cell.column > 16384)
      return {.ok = false, .message = "De cel in rij " + std::to_string(cell.row) + ", kolom " +
                                          std::to_string(cell.column) + " ligt buiten het werkblad."};

  // Later values of a cell win; the sheet takes them row by row, left to right.
  std::map<std::pair<int, int>, const WorkbookCell*> latest;
  for (const WorkbookCell& cell : cells) latest[{cell.row, cell.column}] = &cell;
  std::vector<WorkbookCell> ordered;
  for (const auto& [at, cell] : latest) ordered.push_back(*cell);

  const fs::path package = temporary_beside(target);
  try {
    std::map<std::string, std::string> parts;
    Layout layout;
    {
      Zip zip = open_zip(source);
      layout = layout_of(zip.get(), source);
      const auto sheet_xml = read_part(zip.get(), layout.first_sheet, source);
      if (!sheet_xml) throw Refusal(damaged(source));

      std::optional<SharedStrings> shared;
      if (!layout.shared_strings.empty()) {
        const auto strings = read_part(zip.get(), layout.shared_strings, source);
        if (!strings) throw Refusal(damaged(source));
        shared.emplace(parse(*strings, source));
      }
      pugi::xml_document sheet = parse(*sheet_xml, source);
      if (local(root_element(sheet)) != "worksheet") throw Refusal(damaged(source));
      if (const pugi::xml_node data = child(root_element(sheet), "sheetData")) unshare_overwritten_formulas(data, ordered);
      set_cells(sheet, ordered, shared ? &*shared : nullptr, source);
      drop_cached_results(child(root_element(sheet), "sheetData"));
      parts[layout.first_sheet] = serialize(sheet);
      if (shared) parts[layout.shared_strings] = shared->xml();

      // Other sheets may add up the first one's cells: their cached results go too. A sheet
      // without formulas stays as it is.
      for (const std::string& other : layout.sheets) {
        if (other == layout.first_sheet) continue;
        const auto xml = read_part(zip.get(), other, source);
        if (!xml || xml->find("<f") == std::string::npos) continue;
        pugi::xml_document document = parse(*xml, source);
        if (drop_cached_results(child(root_element(document), "sheetData"))) parts[other] = serialize(document);
      }

      const auto book_xml = read_part(zip.get(), layout.workbook_part, source);
      parts[layout.workbook_part] = recalculating_workbook(*book_xml, source);
      parts["[Content_Types].xml"] = workbook_types(layout, source);
      if (!layout.calc_chain.empty()) parts[layout.workbook_rels_part] = without_calc_chain(layout, source);
    }
    write_package(source, package, parts, layout.calc_chain);
    fs::rename(package, target);
  } catch (const Refusal& refusal) {
    fs::remove(package, ec);
    return {.ok = false, .message = refusal.what()};
  } catch (const std::exception& e) {
    fs::remove(package, ec);
    std::string reason = e.what();
    if (const auto* system = dynamic_cast<const std::system_error*>(&e)) reason = system->code().message();
    return {.ok = false, .message = "De werkmap " + quoted(target) + " kan niet worden geschreven: " + reason};
  }
  return {.ok = true, .message = {}};
}

}  // namespace workbook
}  // namespace

std::string workbook_template_problem(const std::filesystem::path& source) { return workbook::problem_of(source); }

std::string workbook_extension(const std::filesystem::path& source) { return workbook::extension_of(source); }

TemplateResult fill_workbook_template(const std::filesystem::path& source, const std::filesystem::path& target,
                                      const std::vector<WorkbookCell>& cells) {
  return workbook::fill(source, target, cells);
}

}  // namespace rt::office
