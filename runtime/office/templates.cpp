#include "runtime/office/templates.h"

#include <zip.h>
#include <zlib.h>

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "runtime/core/text.h"
#include "runtime/core/word_list.h"

namespace rt::office {

namespace {

namespace fs = std::filesystem;

// A template that cannot be used, or a file that cannot be written: the message for the user.
class Refusal : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class Kind { Docx, Odt };

// File names as libzip takes them: UTF-8 on every system.
std::string utf8(const fs::path& file) {
  const std::u8string name = file.u8string();
  return std::string(name.begin(), name.end());
}

std::string quoted_name(const fs::path& file) { return "\"" + utf8(file.filename()) + "\""; }

std::string refuse_damaged(const fs::path& source) {
  return "Het sjabloon " + quoted_name(source) + " is beschadigd en kan niet worden gelezen.";
}

std::string refuse_format(const fs::path& source) {
  return "Het bestand " + quoted_name(source) +
         " is geen sjabloon van het type .docx of .odt. Kies een .docx- of .odt-bestand.";
}

// ------------------------------------------------------------------------------------------
// Values

char lower_ascii(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  return true;
}

// A record made as the document receives it: valid UTF-8, line ends as "\n", and none of the
// control characters that XML cannot hold. Most values are so already and stay as they are.
void clean_record(TemplateRecord& record) {
  for (auto& [name, value] : record) {
    if (const std::string_view bare = strip(name, " \t"); bare.size() != name.size()) name = std::string(bare);
    const bool plain = std::none_of(value.begin(), value.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t';
    });
    if (plain && is_valid_utf8(value)) continue;
    const std::string valid = is_valid_utf8(value) ? value : to_valid_utf8(value);
    std::string text;
    text.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size(); ++i) {
      const char c = valid[i];
      if (c == '\r') {
        if (i + 1 < valid.size() && valid[i + 1] == '\n') continue;
        text += '\n';
      } else if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
        continue;
      } else {
        text += c;
      }
    }
    value = std::move(text);
  }
}

// The value of a placeholder or field; names compare without regard to case, as a word
// processor's own search does. Null when the record does not name it: the document keeps it.
const std::string* value_of(const TemplateRecord& record, std::string_view name) {
  name = strip(name, " \t");
  for (const auto& [key, value] : record)
    if (same_name(key, name)) return &value;
  return nullptr;
}

// ------------------------------------------------------------------------------------------
// Writing a value into a text node of either format

bool named(const pugi::xml_node& node, const char* name) { return std::strcmp(node.name(), name) == 0; }

class Dialect {
public:
  explicit Dialect(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }

  // The text of a text piece: a w:t element, or character data in an .odt paragraph.
  std::string text(const pugi::xml_node& piece) const {
    return kind_ == Kind::Docx ? std::string(piece.text().get()) : std::string(piece.value());
  }

  void set_text(pugi::xml_node piece, const std::string& text) const {
    if (kind_ == Kind::Docx) {
      piece.text().set(text.c_str());
      // Word drops leading and trailing blanks of a text element that does not say otherwise.
      if (!piece.attribute("xml:space")) piece.append_attribute("xml:space") = "preserve";
    } else {
      piece.set_value(text.c_str());
    }
  }

  // Replaces the text of `piece` by prefix + value + suffix, the value's line ends becoming
  // line breaks and its tabs tab stops, all in the piece's own run or span.
  void put(pugi::xml_node piece, const std::string& prefix, std::string_view value,
           const std::string& suffix) const {
    std::string current = prefix;
    pugi::xml_node last = piece;
    bool first = true;
    auto emit_text = [&] {
      if (first) {
        set_text(piece, current);
        first = false;
      } else if (!current.empty()) {
        last = new_text_after(last, current);
      }
      current.clear();
    };
    bool space_before = !prefix.empty() && prefix.back() == ' ';
    for (std::size_t i = 0; i < value.size(); ++i) {
      const char c = value[i];
      if (c == '\n' || c == '\t') {
        emit_text();
        last = new_element_after(last, c == '\n' ? line_break() : tab());
        space_before = false;
      } else if (c == ' ' && kind_ == Kind::Odt && space_before) {
        // Blanks after a blank collapse in this format unless they are written as a count.
        unsigned n = 0;
        for (; i < value.size() && value[i] == ' '; ++i) ++n;
        --i;
        emit_text();
        last = new_element_after(last, "text:s");
        if (n > 1) last.append_attribute("text:c") = n;
      } else {
        current += c;
        space_before = c == ' ';
      }
    }
    current += suffix;
    emit_text();
  }

  // A new run or span-less text at `anchor`'s place for a field's value; `format` is the run
  // whose format the value takes (docx), or null. Returns the text piece to put the value in.
  pugi::xml_node new_piece_before(pugi::xml_node anchor, const pugi::xml_node& format) const {
    if (kind_ == Kind::Odt) return anchor.parent().insert_child_before(pugi::node_pcdata, anchor);
    pugi::xml_node run = anchor.parent().insert_child_before("w:r", anchor);
    if (format)
      if (pugi::xml_node properties = format.child("w:rPr")) run.append_copy(properties);
    return run.append_child("w:t");
  }

private:
  const char* line_break() const { return kind_ == Kind::Docx ? "w:br" : "text:line-break"; }
  const char* tab() const { return kind_ == Kind::Docx ? "w:tab" : "text:tab"; }

  pugi::xml_node new_element_after(pugi::xml_node after, const char* name) const {
    return after.parent().insert_child_after(name, after);
  }

  pugi::xml_node new_text_after(pugi::xml_node after, const std::string& text) const {
    pugi::xml_node piece;
    if (kind_ == Kind::Docx) {
      piece = after.parent().insert_child_after("w:t", after);
    } else {
      piece = after.parent().insert_child_after(pugi::node_pcdata, after);
    }
    set_text(piece, text);
    return piece;
  }

  Kind kind_;
};

// ------------------------------------------------------------------------------------------
// Bracketed placeholders across the runs or spans of one paragraph

// The paragraph's text as the reader sees it, piece by piece; a barrier (a tab, a break, a
// field, a picture) stands between pieces that no placeholder may span.
struct Pieces {
  std::vector<pugi::xml_node> nodes;  // null for a barrier
  std::vector<std::size_t> starts;    // where each piece begins in `text`
  std::string text;

  void add(const pugi::xml_node& node, const Dialect& dialect) {
    starts.push_back(text.size());
    nodes.push_back(node);
    text += dialect.text(node);
  }
  void barrier() {
    starts.push_back(text.size());
    nodes.emplace_back();
    text += '\x1f';
  }
};

bool is_any(const pugi::xml_node& node, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (named(node, n)) return true;
  return false;
}

void docx_pieces(const pugi::xml_node& parent, Pieces& out, const Dialect& dialect) {
  for (pugi::xml_node child : parent.children()) {
    if (child.type() != pugi::node_element) continue;
    if (named(child, "w:r")) {
      for (pugi::xml_node inner : child.children()) {
        if (inner.type() != pugi::node_element) continue;
        if (named(inner, "w:t")) {
          out.add(inner, dialect);
        } else if (!is_any(inner, {"w:rPr", "w:lastRenderedPageBreak"})) {
          out.barrier();
        }
      }
    } else if (is_any(child, {"w:hyperlink", "w:ins", "w:smartTag", "w:sdt", "w:sdtContent", "w:customXml",
                              "w:moveTo", "w:dir", "w:bdo"})) {
      docx_pieces(child, out, dialect);
    } else if (!is_any(child, {"w:pPr", "w:sdtPr", "w:sdtEndPr", "w:bookmarkStart", "w:bookmarkEnd",
                               "w:proofErr", "w:permStart", "w:permEnd", "w:commentRangeStart",
                               "w:commentRangeEnd"})) {
      out.barrier();
    }
  }
}

void odt_pieces(const pugi::xml_node& parent, Pieces& out, const Dialect& dialect) {
  for (pugi::xml_node child : parent.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      out.add(child, dialect);
    } else if (child.type() != pugi::node_element) {
      continue;
    } else if (is_any(child, {"text:span", "text:a", "text:meta"})) {
      odt_pieces(child, out, dialect);
    } else if (!is_any(child, {"text:bookmark", "text:bookmark-start", "text:bookmark-end",
                               "text:reference-mark", "text:reference-mark-start",
                               "text:reference-mark-end", "text:soft-page-break", "text:change-start",
                               "text:change-end", "office:annotation-end"})) {
      out.barrier();
    }
  }
}

struct Match {
  std::size_t begin, end;  // in Pieces::text, end past the "]"
  const std::string* value;
};

// Where position `pos` of the paragraph's text lies: the piece (never a barrier) that holds it.
std::size_t piece_at(const Pieces& pieces, std::size_t pos) {
  std::size_t k = pieces.starts.size();
  while (k > 0 && (pieces.starts[k - 1] > pos || !pieces.nodes[k - 1])) --k;
  return k - 1;
}

void fill_brackets(const pugi::xml_node& paragraph, const TemplateRecord& record, const Dialect& dialect) {
  Pieces pieces;
  if (dialect.kind() == Kind::Docx)
    docx_pieces(paragraph, pieces, dialect);
  else
    odt_pieces(paragraph, pieces, dialect);
  const std::string& s = pieces.text;
  if (s.find('[') == std::string::npos) return;

  std::vector<Match> matches;
  for (std::size_t i = s.find('['); i != std::string::npos; i = s.find('[', i)) {
    const std::size_t j = s.find_first_of("[]\x1f", i + 1);
    if (j == std::string::npos) break;
    if (s[j] != ']') {
      i = j;
      continue;
    }
    if (const std::string* value = value_of(record, std::string_view(s).substr(i + 1, j - i - 1))) {
      matches.push_back({i, j + 1, value});
    }
    i = j + 1;
  }
  // From the last to the first, so that the places of the earlier ones still hold.
  for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
    const std::size_t a = piece_at(pieces, m->begin);
    const std::size_t b = piece_at(pieces, m->end - 1);
    const std::string first = dialect.text(pieces.nodes[a]);
    const std::size_t from = m->begin - pieces.starts[a];
    const std::size_t to = m->end - pieces.starts[b];
    if (a == b) {
      dialect.put(pieces.nodes[a], first.substr(0, from), *m->value, first.substr(to));
      continue;
    }
    const std::string last = dialect.text(pieces.nodes[b]);
    dialect.set_text(pieces.nodes[b], last.substr(to));
    for (std::size_t k = a + 1; k < b; ++k) dialect.set_text(pieces.nodes[k], "");
    dialect.put(pieces.nodes[a], first.substr(0, from), *m->value, "");
  }
}

// ------------------------------------------------------------------------------------------
// Merge fields

// The field name of a merge field's instruction (" MERGEFIELD Naam \* MERGEFORMAT "), or empty.
std::string mergefield_name(std::string_view instruction) {
  instruction = strip(instruction, " \t");
  constexpr std::string_view keyword = "MERGEFIELD";
  if (instruction.size() <= keyword.size() || !same_name(instruction.substr(0, keyword.size()), keyword))
    return {};
  instruction.remove_prefix(keyword.size());
  if (instruction.front() != ' ') return {};
  instruction = strip(instruction, " \t");
  if (!instruction.empty() && instruction.front() == '"') {
    const std::size_t close = instruction.find('"', 1);
    return std::string(instruction.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  // The name ends at a blank, or at a switch written against it ("Naam\* MERGEFORMAT").
  return std::string(instruction.substr(0, instruction.find_first_of(" \\")));
}

bool run_is_empty(const pugi::xml_node& run) {
  for (pugi::xml_node child : run.children())
    if (child.type() == pugi::node_element && !named(child, "w:rPr")) return false;
  return true;
}

// The run-level contents of a paragraph in reading order, with their runs.
void docx_atoms(const pugi::xml_node& parent, std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node child : parent.children()) {
    if (child.type() != pugi::node_element) continue;
    if (named(child, "w:r")) {
      for (pugi::xml_node inner : child.children())
        if (inner.type() == pugi::node_element && !named(inner, "w:rPr")) out.push_back(inner);
    } else if (is_any(child, {"w:hyperlink", "w:ins", "w:smartTag", "w:sdt", "w:sdtContent", "w:customXml",
                              "w:moveTo", "w:dir", "w:bdo"})) {
      docx_atoms(child, out);
    }
  }
}

// A complex field: begin, instruction, separate, result, end, each in runs of its own, the
// instruction possibly cut over several runs. Only a field that begins and ends in one
// paragraph, and is not inside another field, counts.
struct ComplexField {
  std::vector<pugi::xml_node> atoms;
  std::string instruction;
  bool separated = false;
  pugi::xml_node result_run;
};

std::vector<ComplexField> complex_fields(const pugi::xml_node& paragraph) {
  std::vector<pugi::xml_node> atoms;
  docx_atoms(paragraph, atoms);
  std::vector<ComplexField> fields;
  ComplexField current;
  int depth = 0;
  for (const pugi::xml_node& atom : atoms) {
    const std::string_view kind = named(atom, "w:fldChar") ? atom.attribute("w:fldCharType").value() : "";
    if (kind == "begin") {
      if (depth == 0) current = ComplexField{};
      ++depth;
    }
    if (depth == 0) continue;
    current.atoms.push_back(atom);
    if (depth == 1 && named(atom, "w:instrText")) current.instruction += atom.text().get();
    if (depth == 1 && kind == "separate") current.separated = true;
    if (depth == 1 && current.separated && !current.result_run && named(atom, "w:t"))
      current.result_run = atom.parent();
    if (kind == "end" && --depth == 0) fields.push_back(std::move(current));
  }
  return fields;
}

// The names of the merge fields below `root`, in the order they stand: the fields a word
// processor's own merge would fill from its data source (not the bracketed placeholders, nor
// an .odt's user fields, which the document itself may define).
std::vector<std::string> merge_field_names(const pugi::xml_node& root, Kind kind) {
  std::vector<std::string> names;
  const auto add = [&names](std::string name) {
    if (!name.empty()) names.push_back(std::move(name));
  };
  if (kind == Kind::Odt) {
    for (pugi::xpath_node x : root.select_nodes(".//text:database-display"))
      add(std::string(strip(x.node().attribute("text:column-name").value(), " \t")));
    return names;
  }
  for (pugi::xpath_node x : root.select_nodes(".//w:fldSimple"))
    add(mergefield_name(x.node().attribute("w:instr").value()));
  for (pugi::xpath_node x : root.select_nodes(".//w:p"))
    for (const ComplexField& field : complex_fields(x.node())) add(mergefield_name(field.instruction));
  return names;
}

void fill_docx_fields(const pugi::xml_node& root, const TemplateRecord& record, const Dialect& dialect) {
  // Simple fields: the element holds the instruction and the shown result.
  // The innermost first: filling an outer field removes what is inside it.
  std::vector<pugi::xml_node> simple;
  for (pugi::xpath_node x : root.select_nodes(".//w:fldSimple")) simple.push_back(x.node());
  std::reverse(simple.begin(), simple.end());
  for (pugi::xml_node field : simple) {
    const std::string* value = value_of(record, mergefield_name(field.attribute("w:instr").value()));
    if (!value) continue;
    pugi::xml_node piece = dialect.new_piece_before(field, field.find_child([](const pugi::xml_node& n) {
      return named(n, "w:r");
    }));
    field.parent().remove_child(field);
    dialect.put(piece, "", *value, "");
  }

  std::vector<pugi::xml_node> paragraphs;
  for (pugi::xpath_node x : root.select_nodes(".//w:p")) paragraphs.push_back(x.node());
  for (const pugi::xml_node& paragraph : paragraphs) {
    const std::vector<ComplexField> fields = complex_fields(paragraph);
    for (const ComplexField& field : fields) {
      const std::string* value = value_of(record, mergefield_name(field.instruction));
      if (!value) continue;
      const pugi::xml_node begin_run = field.atoms.front().parent();
      pugi::xml_node piece = dialect.new_piece_before(begin_run, field.result_run ? field.result_run : begin_run);
      std::vector<pugi::xml_node> runs;
      for (const pugi::xml_node& atom : field.atoms) {
        pugi::xml_node run = atom.parent();
        run.remove_child(atom);
        if (runs.empty() || runs.back() != run) runs.push_back(run);
      }
      for (pugi::xml_node run : runs)
        if (run_is_empty(run)) run.parent().remove_child(run);
      dialect.put(piece, "", *value, "");
    }
  }
}

void fill_odt_fields(const pugi::xml_node& root, const TemplateRecord& record, const Dialect& dialect) {
  std::vector<std::pair<pugi::xml_node, std::string>> fields;
  for (pugi::xpath_node x : root.select_nodes(".//text:database-display"))
    fields.emplace_back(x.node(), x.node().attribute("text:column-name").value());
  for (pugi::xpath_node x : root.select_nodes(".//text:user-field-get"))
    fields.emplace_back(x.node(), x.node().attribute("text:name").value());
  for (pugi::xpath_node x : root.select_nodes(".//text:placeholder")) {
    std::string_view name = x.node().text().get();
    if (!name.empty() && name.front() == '<') name.remove_prefix(1);
    if (!name.empty() && name.back() == '>') name.remove_suffix(1);
    fields.emplace_back(x.node(), std::string(name));
  }
  for (auto& [field, name] : fields) {
    const std::string* value = value_of(record, name);
    if (!value) continue;
    pugi::xml_node piece = dialect.new_piece_before(field, pugi::xml_node());
    field.parent().remove_child(field);
    dialect.put(piece, "", *value, "");
  }
}

// Every field and placeholder below `root` filled with the record's values. The bracketed names
// go first, so that a value that happens to hold brackets is never taken for a placeholder.
void fill_tree(const pugi::xml_node& root, const TemplateRecord& record, const Dialect& dialect) {
  const char* query = dialect.kind() == Kind::Docx ? ".//w:p" : ".//text:p | .//text:h";
  std::vector<pugi::xml_node> paragraphs;
  for (pugi::xpath_node x : root.select_nodes(query)) paragraphs.push_back(x.node());
  for (const pugi::xml_node& paragraph : paragraphs) fill_brackets(paragraph, record, dialect);
  if (dialect.kind() == Kind::Docx) {
    fill_docx_fields(root, record, dialect);
  } else {
    fill_odt_fields(root, record, dialect);
  }
}

// ------------------------------------------------------------------------------------------
// The XML parts

constexpr unsigned parse_options = pugi::parse_full | pugi::parse_ws_pcdata;
constexpr unsigned save_options = pugi::format_raw;

// The body part on its way to a file of its own, so that a merge of many letters holds none of
// them in memory; deflated as it goes when the template's part was, at zlib's fastest level:
// the copies of a merge repeat each other, so it loses little and packs in a third of the time.
// The package takes the packed bytes as they are.
class BodyWriter : public pugi::xml_writer {
public:
  BodyWriter(const fs::path& file, bool pack) : out_(file, std::ios::binary), pack_(pack) {
    if (pack_ && deflateInit2(&stream_, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::bad_alloc();
    pending_.reserve(buffer_size);
  }
  ~BodyWriter() override {
    if (pack_) deflateEnd(&stream_);
  }
  BodyWriter(const BodyWriter&) = delete;
  BodyWriter& operator=(const BodyWriter&) = delete;

  void write(const void* data, std::size_t size) override {
    if (!pack_) {
      out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
      return;
    }
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
      const std::size_t n = std::min(size, buffer_size - pending_.size());
      pending_.append(bytes, n);
      bytes += n;
      size -= n;
      if (pending_.size() == buffer_size) pack(Z_NO_FLUSH);
    }
  }
  void write(std::string_view text) { write(text.data(), text.size()); }

  bool close() {
    if (pack_) pack(Z_FINISH);
    out_.close();
    return !out_.fail();
  }
  bool good() const { return out_.good(); }

  // Of the part before packing; for the package's directory.
  std::uint64_t size() const { return size_; }
  std::uint32_t crc() const { return crc_; }

private:
  static constexpr std::size_t buffer_size = 256 * 1024;

  void pack(int flush) {
    crc_ = static_cast<std::uint32_t>(crc32(crc_, reinterpret_cast<const Bytef*>(pending_.data()),
                                            static_cast<uInt>(pending_.size())));
    size_ += pending_.size();
    stream_.next_in = reinterpret_cast<Bytef*>(pending_.data());
    stream_.avail_in = static_cast<uInt>(pending_.size());
    char packed[64 * 1024];
    int result = Z_OK;
    do {
      stream_.next_out = reinterpret_cast<Bytef*>(packed);
      stream_.avail_out = sizeof packed;
      result = deflate(&stream_, flush);
      out_.write(packed, static_cast<std::streamsize>(sizeof packed - stream_.avail_out));
    } while (stream_.avail_out == 0 || (flush == Z_FINISH && result == Z_OK));
    pending_.clear();
  }

  std::ofstream out_;
  bool pack_;
  z_stream stream_{};
  std::string pending_;
  std::uint64_t size_ = 0;
  std::uint32_t crc_ = 0;
};

class StringWriter : public pugi::xml_writer {
public:
  void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
  std::string text;
};

// Copies of the body after the first: names and ids that must be unique in a document are
// dropped or renumbered.
void make_copy_unique(pugi::xml_node root, Kind kind, unsigned copy, unsigned id_step) {
  std::vector<pugi::xml_node> drop;
  for (pugi::xpath_node x : root.select_nodes(".//*")) {
    pugi::xml_node node = x.node();
    if (kind == Kind::Docx) {
      if (is_any(node, {"w:bookmarkStart", "w:bookmarkEnd"})) drop.push_back(node);
      node.remove_attribute("w14:paraId");
      node.remove_attribute("w14:textId");
      if (named(node, "wp:docPr"))
        if (pugi::xml_attribute id = node.attribute("id")) id = id.as_uint() + copy * id_step;
    } else {
      if (is_any(node, {"text:bookmark", "text:bookmark-start", "text:bookmark-end"})) drop.push_back(node);
      node.remove_attribute("xml:id");
    }
  }
  for (pugi::xml_node node : drop) node.parent().remove_child(node);
}

bool is_odt_declaration(const pugi::xml_node& node) {
  return is_any(node, {"text:variable-decls", "text:sequence-decls", "text:user-field-decls",
                       "text:dde-connection-decls", "text:alphabetical-index-auto-mark-file",
                       "table:calculation-settings", "table:content-validations", "table:label-ranges",
                       "office:forms", "text:tracked-changes"});
}

constexpr const char* odt_break_style = "OvrimPaginaEinde";

// Makes sure the automatic paragraph style that ends a page exists in the content part.
void add_odt_break_style(pugi::xml_node document) {
  pugi::xml_node styles = document.child("office:automatic-styles");
  if (!styles) styles = document.insert_child_before("office:automatic-styles", document.child("office:body"));
  for (pugi::xml_node style : styles.children("style:style"))
    if (std::string_view(style.attribute("style:name").value()) == odt_break_style) return;
  pugi::xml_node style = styles.append_child("style:style");
  style.append_attribute("style:name") = odt_break_style;
  style.append_attribute("style:family") = "paragraph";
  style.append_child("style:paragraph-properties").append_attribute("fo:break-after") = "page";
}

// Per record, the relationship ids of its own headers and footers in place of the template's
// (empty for the record that keeps the template's own); none when the headers are shared.
using SectionIds = std::vector<std::map<std::string, std::string>>;

// How the copies of a merge are parted when each letter has headers of its own: .docx sections,
// or per record the .odt master page its copy starts with (empty for the first). Both empty
// when the headers are shared and page breaks part the copies.
struct Sectioning {
  SectionIds docx;
  std::vector<std::string> odt_masters;
  // Drawing ids of a .docx are unique in the document: copy c of the body adds c times this,
  // copy c of a header (n - 1 + c) times it, n being the number of records.
  unsigned id_step = 0;
};

// One more than the largest drawing id in a .docx part.
unsigned drawing_id_step(std::string_view xml) {
  unsigned step = 0;
  for (std::size_t at = xml.find("<wp:docPr "); at != std::string_view::npos; at = xml.find("<wp:docPr ", at + 1)) {
    const std::size_t id = xml.find(" id=\"", at);
    if (id == std::string_view::npos) break;
    step = std::max(step, static_cast<unsigned>(std::strtoul(xml.data() + id + 5, nullptr, 10)) + 1);
  }
  return step;
}

constexpr const char* odt_letter_style = "OvrimBrief";

pugi::xml_node first_element(const pugi::xml_node& parent) {
  return parent.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
}

pugi::xml_node last_element(const pugi::xml_node& parent) {
  for (pugi::xml_node n = parent.last_child(); n; n = n.previous_sibling())
    if (n.type() == pugi::node_element) return n;
  return {};
}

// The style element named `name` among `parent`'s children, or null.
pugi::xml_node style_named(const pugi::xml_node& parent, std::string_view name) {
  for (pugi::xml_node style : parent.children("style:style"))
    if (name == style.attribute("style:name").value()) return style;
  return {};
}

// For each copy after the first, a style for its first paragraph or table that starts the
// copy's own master page; the copy itself takes the style's name when it is written.
void add_odt_letter_styles(pugi::xml_node root, const pugi::xml_node& first, const std::vector<std::string>& masters) {
  pugi::xml_node styles = root.child("office:automatic-styles");
  if (!styles) styles = root.insert_child_before("office:automatic-styles", root.child("office:body"));
  const bool table = first && named(first, "table:table");
  const bool paragraph = first && is_any(first, {"text:p", "text:h"});
  const std::string own = table ? first.attribute("table:style-name").value()
                          : paragraph ? first.attribute("text:style-name").value()
                                      : "";
  const pugi::xml_node automatic = own.empty() ? pugi::xml_node() : style_named(styles, own);
  for (std::size_t i = 1; i < masters.size(); ++i) {
    pugi::xml_node style;
    if (automatic) {
      style = styles.append_copy(automatic);
    } else {
      style = styles.append_child("style:style");
      style.append_attribute("style:name");
      style.append_attribute("style:family") = table ? "table" : "paragraph";
      if (!own.empty()) style.append_attribute("style:parent-style-name") = own.c_str();
    }
    style.attribute("style:name") = (odt_letter_style + std::to_string(i + 1)).c_str();
    if (!style.attribute("style:master-page-name")) style.append_attribute("style:master-page-name");
    style.attribute("style:master-page-name") = masters[i].c_str();
  }
}

// A copy after the first starts its own master page: its first paragraph or table takes the
// copy's style, or an empty paragraph with it goes first.
void start_odt_letter(pugi::xml_node copy, std::size_t index) {
  const std::string name = odt_letter_style + std::to_string(index + 1);
  pugi::xml_node first = first_element(copy);
  const char* attribute = !first                             ? nullptr
                          : named(first, "table:table")      ? "table:style-name"
                          : is_any(first, {"text:p", "text:h"}) ? "text:style-name"
                                                              : nullptr;
  if (!attribute) {
    first = copy.prepend_child("text:p");
    attribute = "text:style-name";
  }
  if (!first.attribute(attribute)) first.append_attribute(attribute);
  first.attribute(attribute) = name.c_str();
}

// The closing section of a .docx with the headers and footers of one record, starting on a
// page of its own.
void point_references(pugi::xml_node section, const std::map<std::string, std::string>& ids) {
  for (pugi::xml_node child : section.children()) {
    if (!is_any(child, {"w:headerReference", "w:footerReference"})) continue;
    const auto it = ids.find(child.attribute("r:id").value());
    if (it != ids.end()) child.attribute("r:id") = it->second.c_str();
  }
}

void point_section(pugi::xml_node section, const std::map<std::string, std::string>& ids) {
  point_references(section, ids);
  pugi::xml_node type = section.child("w:type");
  if (!type) {
    // In its place among the section's properties: after the references and notes' settings.
    pugi::xml_node before;
    for (pugi::xml_node child : section.children())
      if (is_any(child, {"w:headerReference", "w:footerReference", "w:footnotePr", "w:endnotePr"})) before = child;
    type = before ? section.insert_child_after("w:type", before) : section.prepend_child("w:type");
  }
  if (!type.attribute("w:val")) type.append_attribute("w:val");
  type.attribute("w:val") = "nextPage";
}

// Ends a copy of the body with its own section, in the last paragraph when it may hold it.
void end_section(pugi::xml_node copy, const pugi::xml_node& section, const std::map<std::string, std::string>& ids) {
  pugi::xml_node last = last_element(copy);
  pugi::xml_node holder;
  if (last && named(last, "w:p") && !last.child("w:pPr").child("w:sectPr")) {
    holder = last.child("w:pPr");
    if (!holder) holder = last.prepend_child("w:pPr");
  } else {
    holder = copy.append_child("w:p").append_child("w:pPr");
  }
  pugi::xml_node change = holder.child("w:pPrChange");
  pugi::xml_node own = change ? holder.insert_copy_before(section, change) : holder.append_copy(section);
  point_section(own, ids);
}

// A copy of the body after the first, for records that only differ in their values: the body
// filled once with a marker in place of each value, printed and cut at the markers. Writing a
// record's copy is then writing the cuts with its values escaped between them, which gives what
// filling and printing a copy of the tree gives as long as no value changes the copy's shape
// (a line end or a tab becomes an element of its own, and so do repeated blanks in .odt), the
// records name the same fields, and nothing in a copy depends on its number (drawing ids,
// sections and master pages of its own). A merge of thousands of letters spends most of its
// time in the tree otherwise.
class Stencil {
public:
  // Null when the body does not lend itself: drawings, or a character of the markers' range in
  // the template's own text.
  static std::unique_ptr<Stencil> make(const pugi::xml_node& original, Kind kind, const TemplateRecord& shape,
                                       unsigned id_step) {
    std::string plain;
    for (pugi::xml_node child : original.children()) {
      StringWriter out;
      child.print(out, "", save_options, pugi::encoding_utf8);
      plain += out.text;
    }
    if (plain.find(marker_lead) != std::string::npos || plain.find("<wp:docPr") != std::string::npos) return nullptr;
    if (shape.size() > max_fields) return nullptr;
    TemplateRecord probe;
    for (std::size_t j = 0; j < shape.size(); ++j) probe.emplace_back(shape[j].first, marker(j));
    pugi::xml_document scratch;
    pugi::xml_node copy = scratch.append_copy(original);
    make_copy_unique(copy, kind, 1, id_step);
    fill_tree(copy, probe, Dialect(kind));
    StringWriter out;
    for (pugi::xml_node child : copy.children()) child.print(out, "", save_options, pugi::encoding_utf8);

    auto stencil = std::make_unique<Stencil>();
    stencil->kind_ = kind;
    for (const auto& field : shape) stencil->names_.push_back(field.first);
    const std::string& text = out.text;
    std::size_t from = 0;
    for (std::size_t at = text.find(marker_lead); at != std::string::npos; at = text.find(marker_lead, from)) {
      if (at + 4 > text.size()) return nullptr;
      const std::size_t j = (static_cast<unsigned char>(text[at + 1]) & 0x0F) << 12 |
                            (static_cast<unsigned char>(text[at + 2]) & 0x3F) << 6 |
                            (static_cast<unsigned char>(text[at + 3]) & 0x3F);
      if (text.compare(at, 4, marker(j)) != 0 || j >= shape.size()) return nullptr;
      stencil->cuts_.push_back(text.substr(from, at - from));
      stencil->slots_.push_back(j);
      from = at + 4;
    }
    stencil->cuts_.push_back(text.substr(from));
    return stencil;
  }

  // Whether the record's copy is the stencil with its values.
  bool fits(const TemplateRecord& record) const {
    if (record.size() != names_.size()) return false;
    for (std::size_t j = 0; j < record.size(); ++j) {
      if (record[j].first != names_[j]) return false;
      const std::string& value = record[j].second;
      for (const char c : value)
        if (static_cast<unsigned char>(c) < 0x20) return false;
      if (kind_ == Kind::Odt && (value.starts_with(' ') || value.find("  ") != std::string::npos)) return false;
    }
    return true;
  }

  void write(pugi::xml_writer& out, const TemplateRecord& record) const {
    for (std::size_t k = 0; k < slots_.size(); ++k) {
      out.write(cuts_[k].data(), cuts_[k].size());
      write_escaped(out, record[slots_[k]].second);
    }
    out.write(cuts_.back().data(), cuts_.back().size());
  }

private:
  // Characters of the supplementary private use area, U+F0000 onwards: four bytes each, the
  // lead byte shared.
  static constexpr std::string_view marker_lead = "\xF3";
  static constexpr std::size_t max_fields = 0xFFFE;

  static std::string marker(std::size_t j) {
    const auto c = static_cast<char32_t>(0xF0000 + j);
    return {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  }

  // As the tree's printer escapes character data.
  static void write_escaped(pugi::xml_writer& out, std::string_view value) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
      const char* entity = value[i] == '&' ? "&amp;" : value[i] == '<' ? "&lt;" : value[i] == '>' ? "&gt;" : nullptr;
      if (!entity) continue;
      out.write(value.data() + from, i - from);
      out.write(entity, std::strlen(entity));
      from = i + 1;
    }
    out.write(value.data() + from, value.size() - from);
  }

  Kind kind_ = Kind::Docx;
  std::vector<std::string> names_;
  std::vector<std::string> cuts_;   // one more than the slots
  std::vector<std::size_t> slots_;  // the field whose value goes after each cut
};

// What the part's file holds when it was packed on its way there.
struct Packed {
  bool packed = false;
  std::uint64_t size = 0;  // unpacked
  std::uint32_t crc = 0;
};

// The main part (document or content) with its body once per record, written to `file` copy by
// copy, so that a merge of many records holds one copy in memory at a time; packed when `pack`.
Packed write_body_part(const std::string& xml, Kind kind, const std::vector<TemplateRecord>& records,
                       const fs::path& file, bool pack, const fs::path& source, const Sectioning& parting) {
  const SectionIds& sections = parting.docx;
  const std::vector<std::string>& masters = parting.odt_masters;
  pugi::xml_document document;
  if (!document.load_buffer(xml.data(), xml.size(), parse_options, pugi::encoding_utf8))
    throw Refusal(refuse_damaged(source));
  const Dialect dialect(kind);
  pugi::xml_node root = document.document_element();
  pugi::xml_node body = kind == Kind::Docx ? root.child("w:body") : root.child("office:body").child("office:text");
  if (!body) throw Refusal(refuse_damaged(source));

  pugi::xml_document holder;
  pugi::xml_node original = holder.append_child("body");
  std::vector<pugi::xml_node> content;
  for (pugi::xml_node child : body.children()) {
    if (kind == Kind::Docx && named(child, "w:sectPr") && child == last_element(body)) continue;
    if (kind == Kind::Odt && is_odt_declaration(child)) continue;
    content.push_back(child);
  }
  const unsigned id_step = parting.id_step;
  pugi::xml_node marker;
  if (!content.empty()) {
    marker = body.insert_child_before(pugi::node_pi, content.front());
  } else if (kind == Kind::Docx && named(last_element(body), "w:sectPr")) {
    marker = body.insert_child_before(pugi::node_pi, last_element(body));
  } else {
    marker = body.append_child(pugi::node_pi);
  }
  marker.set_name("ovrim-body");
  for (pugi::xml_node child : content) {
    original.append_copy(child);
    body.remove_child(child);
  }
  pugi::xml_document closing;  // the template's closing section, as each record's copy takes it
  if (!sections.empty()) {
    pugi::xml_node final_section = last_element(body);
    closing.append_copy(final_section);
    point_section(final_section, sections.back());
  }
  std::string break_paragraph;
  if (!sections.empty()) {
    // Each copy ends a section of its own, which starts the next on a new page.
  } else if (!masters.empty()) {
    // Each copy starts a master page of its own, which starts a new page.
    add_odt_letter_styles(root, first_element(original), masters);
  } else if (kind == Kind::Docx) {
    break_paragraph = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
  } else {
    add_odt_break_style(root);
    break_paragraph = std::string("<text:p text:style-name=\"") + odt_break_style + "\"/>";
  }

  StringWriter frame;
  document.save(frame, "", save_options, pugi::encoding_utf8);
  const std::size_t at = frame.text.find("<?ovrim-body?>");
  if (at == std::string::npos) throw Refusal(refuse_damaged(source));

  const std::unique_ptr<Stencil> stencil =
      sections.empty() && masters.empty() && records.size() > 1 ? Stencil::make(original, kind, records[1], id_step) : nullptr;
  BodyWriter out(file, pack);
  out.write(std::string_view(frame.text).substr(0, at));
  for (std::size_t i = 0; i < records.size() && out.good(); ++i) {
    if (i > 0) out.write(break_paragraph);
    if (i > 0 && stencil && stencil->fits(records[i])) {
      stencil->write(out, records[i]);
      continue;
    }
    pugi::xml_document scratch;
    pugi::xml_node copy = scratch.append_copy(original);
    if (i > 0) make_copy_unique(copy, kind, static_cast<unsigned>(i), id_step);
    fill_tree(copy, records[i], dialect);
    if (!sections.empty() && i > 0) {
      // The template's own sections within the body name the record's headers too.
      for (pugi::xpath_node x : copy.select_nodes(".//w:sectPr")) point_references(x.node(), sections[i]);
    }
    if (!sections.empty() && i + 1 < records.size()) end_section(copy, closing.first_child(), sections[i]);
    if (!masters.empty() && i > 0) start_odt_letter(copy, i);
    for (pugi::xml_node child : copy.children()) child.print(out, "", save_options, pugi::encoding_utf8);
  }
  out.write(std::string_view(frame.text).substr(at + std::strlen("<?ovrim-body?>")));
  if (!out.close()) throw std::system_error(errno, std::generic_category());
  return {.packed = pack, .size = out.size(), .crc = out.crc()};
}

// A part other than the body (headers, footers, styles), filled with one record; as copy `copy`
// of the part, when not 0, with its own drawing ids.
std::string filled_part(const std::string& xml, Kind kind, const TemplateRecord& record, const fs::path& source,
                        unsigned copy = 0, unsigned id_step = 0) {
  pugi::xml_document document;
  if (!document.load_buffer(xml.data(), xml.size(), parse_options, pugi::encoding_utf8))
    throw Refusal(refuse_damaged(source));
  if (copy > 0) make_copy_unique(document, kind, copy, id_step);
  fill_tree(document, record, Dialect(kind));
  StringWriter out;
  document.save(out, "", save_options, pugi::encoding_utf8);
  return std::move(out.text);
}

std::string without_merge_source(const std::string& xml, const fs::path& source) {
  pugi::xml_document document;
  if (!document.load_buffer(xml.data(), xml.size(), parse_options, pugi::encoding_utf8))
    throw Refusal(refuse_damaged(source));
  pugi::xml_node settings = document.document_element();
  while (pugi::xml_node merge = settings.child("w:mailMerge")) settings.remove_child(merge);
  StringWriter out;
  document.save(out, "", save_options, pugi::encoding_utf8);
  return std::move(out.text);
}

// ------------------------------------------------------------------------------------------
// The package

struct ZipCloser {
  void operator()(zip_t* zip) const {
    if (zip) zip_discard(zip);
  }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

// What a template may unpack to: a part, and all parts together. A real letter's template
// stays far below; a package that declares more would have us allocate what it declares.
constexpr zip_uint64_t max_part_size = 64ull << 20;
constexpr zip_uint64_t max_package_size = 256ull << 20;

std::string refuse_oversized(const fs::path& source, std::string_view part) {
  if (part.empty())
    return "Het sjabloon " + quoted_name(source) + " is uitgepakt groter dan " +
           std::to_string(max_package_size >> 20) + " MB en wordt niet gelezen.";
  return "Het sjabloon " + quoted_name(source) + " bevat een onderdeel (" + std::string(part) +
         ") dat uitgepakt groter is dan " + std::to_string(max_part_size >> 20) + " MB en wordt niet gelezen.";
}

// The package of `source`, checked whole (ZIP_CHECKCONS) and for the sizes its parts declare.
Zip open_package(const fs::path& source) {
  int error = 0;
  Zip zip(zip_open(utf8(source).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!zip) throw Refusal(refuse_damaged(source));
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  zip_uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
      throw Refusal(refuse_damaged(source));
    if (st.size > max_part_size) throw Refusal(refuse_oversized(source, (st.valid & ZIP_STAT_NAME) ? st.name : "?"));
    total += st.size;
    if (total > max_package_size) throw Refusal(refuse_oversized(source, {}));
  }
  return zip;
}

std::string read_entry(zip_t* zip, zip_uint64_t index, const fs::path& source) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) throw Refusal(refuse_damaged(source));
  if (st.size > max_part_size) throw Refusal(refuse_oversized(source, (st.valid & ZIP_STAT_NAME) ? st.name : "?"));
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(zip_fopen_index(zip, index, 0), zip_fclose);
  if (!entry) throw Refusal(refuse_damaged(source));
  std::string data(static_cast<std::size_t>(st.size), '\0');
  zip_uint64_t done = 0;
  while (done < st.size) {
    const zip_int64_t n = zip_fread(entry.get(), data.data() + done, st.size - done);
    if (n <= 0) throw Refusal(refuse_damaged(source));
    done += static_cast<zip_uint64_t>(n);
  }
  // The check sum is tested once the whole entry has been read.
  char extra;
  if (zip_fread(entry.get(), &extra, 1) != 0) throw Refusal(refuse_damaged(source));
  return data;
}

struct Replacement {
  zip_uint64_t index;
  std::string bytes;  // when not from a file
  fs::path file;      // the part as written to disk
  Packed packed = {};  // of the file
};

// The bytes of a part packed already, as the package takes them: read from its file as they
// are, with the sizes and check sum that the package's directory records.
struct PackedSource {
  std::FILE* file = nullptr;
  std::uint64_t size = 0, packed_size = 0;
  std::uint32_t crc = 0;
  zip_error_t error{};

  static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* self = static_cast<PackedSource*>(state);
    switch (command) {
      case ZIP_SOURCE_OPEN:
        if (std::fseek(self->file, 0, SEEK_SET) == 0) return 0;
        zip_error_set(&self->error, ZIP_ER_READ, errno);
        return -1;
      case ZIP_SOURCE_READ: {
        const std::size_t n = std::fread(data, 1, static_cast<std::size_t>(length), self->file);
        if (n == 0 && std::ferror(self->file)) {
          zip_error_set(&self->error, ZIP_ER_READ, errno);
          return -1;
        }
        return static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE: return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
        st->size = self->size;
        st->comp_size = self->packed_size;
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = self->crc;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&self->error, data, length);
      case ZIP_SOURCE_FREE:
        std::fclose(self->file);
        zip_error_fini(&self->error);
        delete self;
        return 0;
      case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_READABLE;
      default: zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
  }
};

zip_source_t* packed_source(zip_t* zip, const Replacement& r) {
  std::error_code ec;
  const std::uintmax_t packed_size = fs::file_size(r.file, ec);
#ifdef _WIN32
  std::FILE* file = ec ? nullptr : _wfopen(r.file.c_str(), L"rb");
#else
  std::FILE* file = ec ? nullptr : std::fopen(r.file.c_str(), "rb");
#endif
  if (!file) return nullptr;
  auto* state = new PackedSource{.file = file, .size = r.packed.size, .packed_size = packed_size, .crc = r.packed.crc};
  zip_error_init(&state->error);
  zip_source_t* source = zip_source_function(zip, &PackedSource::callback, state);
  if (!source) PackedSource::callback(state, nullptr, 0, ZIP_SOURCE_FREE);
  return source;
}

struct Addition {
  std::string name;
  std::string bytes;
};

std::string serialized(const pugi::xml_document& document) {
  StringWriter out;
  document.save(out, "", save_options, pugi::encoding_utf8);
  return std::move(out.text);
}

pugi::xml_document parsed(const std::string& xml, const fs::path& source) {
  pugi::xml_document document;
  if (!document.load_buffer(xml.data(), xml.size(), parse_options, pugi::encoding_utf8))
    throw Refusal(refuse_damaged(source));
  return document;
}

// A merge of a .docx whose headers or footers name fields: every record gets a section of its
// own with its own filled copies of them, as each letter of the word processor's own merge
// does. The template's parts are filled with the first record; the others' are added. Returns
// the sections' relationship ids, or nothing when the headers and footers hold no field: then
// they stay shared and the copies are parted by page breaks.
SectionIds plan_docx_sections(zip_t* input, const std::string& document_xml, const std::vector<TemplateRecord>& records,
                              const fs::path& source, unsigned id_step, std::vector<Replacement>& replacements,
                              std::vector<Addition>& additions) {
  const pugi::xml_document document = parsed(document_xml, source);
  const pugi::xml_node final_section = last_element(document.document_element().child("w:body"));
  if (!final_section || !named(final_section, "w:sectPr")) return {};
  const zip_int64_t rels_index = zip_name_locate(input, "word/_rels/document.xml.rels", 0);
  const zip_int64_t types_index = zip_name_locate(input, "[Content_Types].xml", 0);
  if (rels_index < 0 || types_index < 0) return {};
  pugi::xml_document rels = parsed(read_entry(input, static_cast<zip_uint64_t>(rels_index), source), source);
  pugi::xml_node relationships = rels.document_element();

  struct Part {
    std::string name;  // in the package
    std::string target;
    pugi::xml_node relation;
    std::vector<std::string> ids;
    std::string xml;
    std::string own_rels;  // the part's own relationships (a logo), or empty
    bool has_rels = false;
  };
  std::vector<Part> varying;
  for (pugi::xpath_node reference_node : document.select_nodes("//w:sectPr/w:headerReference | //w:sectPr/w:footerReference")) {
    const pugi::xml_node reference = reference_node.node();
    const std::string id = reference.attribute("r:id").value();
    pugi::xml_node relation = relationships.find_child_by_attribute("Relationship", "Id", id.c_str());
    if (!relation) continue;
    const std::string target = relation.attribute("Target").value();
    if (!target.ends_with(".xml")) continue;
    const std::string name = target.starts_with('/') ? target.substr(1) : "word/" + target;
    auto known = std::find_if(varying.begin(), varying.end(), [&](const Part& p) { return p.name == name; });
    if (known != varying.end()) {
      known->ids.push_back(id);
      continue;
    }
    const zip_int64_t index = zip_name_locate(input, name.c_str(), 0);
    if (index < 0) continue;
    std::string xml = read_entry(input, static_cast<zip_uint64_t>(index), source);
    std::string first = filled_part(xml, Kind::Docx, records.front(), source);
    if (first == serialized(parsed(xml, source))) continue;
    replacements.push_back({.index = static_cast<zip_uint64_t>(index), .bytes = std::move(first), .file = {}});
    Part part{.name = name, .target = target, .relation = relation, .ids = {id}, .xml = std::move(xml), .own_rels = {}};
    const std::size_t slash = name.rfind('/');
    const std::string rels_name = name.substr(0, slash + 1) + "_rels/" + name.substr(slash + 1) + ".rels";
    const zip_int64_t own = zip_name_locate(input, rels_name.c_str(), 0);
    if (own >= 0) {
      part.own_rels = read_entry(input, static_cast<zip_uint64_t>(own), source);
      part.has_rels = true;
    }
    varying.push_back(std::move(part));
  }
  if (varying.empty()) return {};

  pugi::xml_document types = parsed(read_entry(input, static_cast<zip_uint64_t>(types_index), source), source);
  pugi::xml_node type_list = types.document_element();
  SectionIds sections(records.size());
  for (std::size_t i = 1; i < records.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    for (std::size_t k = 0; k < varying.size(); ++k) {
      const Part& part = varying[k];
      std::string suffix = "_" + number;
      while (zip_name_locate(input, (part.name.substr(0, part.name.size() - 4) + suffix + ".xml").c_str(), 0) >= 0)
        suffix += "_";
      const std::string name = part.name.substr(0, part.name.size() - 4) + suffix + ".xml";
      const std::string target = part.target.substr(0, part.target.size() - 4) + suffix + ".xml";
      const std::string id = "rIdOvrim" + number + "_" + std::to_string(k + 1);
      pugi::xml_node relation = relationships.append_copy(part.relation);
      relation.attribute("Id") = id.c_str();
      relation.attribute("Target") = target.c_str();
      if (pugi::xml_node type = type_list.find_child_by_attribute("Override", "PartName", ("/" + part.name).c_str())) {
        pugi::xml_node own_type = type_list.append_copy(type);
        own_type.attribute("PartName") = ("/" + name).c_str();
      }
      const auto copy = static_cast<unsigned>(records.size() - 1 + i);
      additions.push_back({name, filled_part(part.xml, Kind::Docx, records[i], source, copy, id_step)});
      if (part.has_rels) {
        const std::size_t slash = name.rfind('/');
        additions.push_back({name.substr(0, slash + 1) + "_rels/" + name.substr(slash + 1) + ".rels", part.own_rels});
      }
      for (const std::string& old_id : part.ids) sections[i][old_id] = id;
    }
  }
  replacements.push_back({.index = static_cast<zip_uint64_t>(rels_index), .bytes = serialized(rels), .file = {}});
  replacements.push_back({.index = static_cast<zip_uint64_t>(types_index), .bytes = serialized(types), .file = {}});
  return sections;
}

std::string printed(const pugi::xml_node& node) {
  StringWriter out;
  node.print(out, "", save_options, pugi::encoding_utf8);
  return std::move(out.text);
}

// The master page the body of an .odt starts with: its first paragraph's or table's style names
// it, or else the default page style does.
std::string odt_start_master(const std::string& content_xml, const pugi::xml_node& styles_root,
                             const std::vector<pugi::xml_node>& masters, const fs::path& source) {
  const pugi::xml_document content = parsed(content_xml, source);
  const pugi::xml_node root = content.document_element();
  for (pugi::xml_node first : root.child("office:body").child("office:text").children()) {
    if (first.type() != pugi::node_element || is_odt_declaration(first)) continue;
    const char* own = named(first, "table:table") ? first.attribute("table:style-name").value()
                                                  : first.attribute("text:style-name").value();
    if (*own == '\0') break;
    for (const pugi::xml_node& styles : {root.child("office:automatic-styles"), styles_root.child("office:styles"),
                                        styles_root.child("office:automatic-styles")}) {
      const pugi::xml_node style = style_named(styles, own);
      if (style && *style.attribute("style:master-page-name").value())
        return style.attribute("style:master-page-name").value();
    }
    break;
  }
  for (const pugi::xml_node& master : masters)
    if (std::string_view(master.attribute("style:name").value()) == "Standard") return "Standard";
  return masters.front().attribute("style:name").value();
}

// A merge of an .odt whose page headers or footers name fields: every record's copy gets master
// pages of its own, filled with its values; the template's own are filled with the first
// record. Returns per record the master page its copy starts with, or nothing when the headers
// and footers hold no field: then they stay shared and page breaks part the copies.
std::vector<std::string> plan_odt_masters(zip_t* input, const std::string& content_xml,
                                          const std::vector<TemplateRecord>& records, const fs::path& source,
                                          std::vector<Replacement>& replacements) {
  const zip_int64_t styles_index = zip_name_locate(input, "styles.xml", 0);
  if (styles_index < 0) return {};
  pugi::xml_document styles = parsed(read_entry(input, static_cast<zip_uint64_t>(styles_index), source), source);
  pugi::xml_node master_styles = styles.document_element().child("office:master-styles");
  std::vector<pugi::xml_node> originals;
  std::vector<std::string> names;
  for (pugi::xml_node master : master_styles.children("style:master-page")) {
    originals.push_back(master);
    names.emplace_back(master.attribute("style:name").value());
  }
  const Dialect dialect(Kind::Odt);
  bool varying = false;
  for (const pugi::xml_node& master : originals) {
    pugi::xml_document probe;
    const pugi::xml_node copy = probe.append_copy(master);
    const std::string before = printed(copy);
    fill_tree(copy, records.front(), dialect);
    varying = varying || printed(copy) != before;
  }
  if (!varying) return {};

  const std::string start = odt_start_master(content_xml, styles.document_element(), originals, source);
  std::vector<std::string> masters(records.size());
  for (std::size_t i = 1; i < records.size(); ++i) {
    std::string suffix = "_" + std::to_string(i + 1);
    while (std::any_of(names.begin(), names.end(), [&](const std::string& n) {
      return std::find(names.begin(), names.end(), n + suffix) != names.end();
    }))
      suffix += "_";
    for (const pugi::xml_node& master : originals) {
      pugi::xml_node copy = master_styles.append_copy(master);
      copy.attribute("style:name") = (std::string(master.attribute("style:name").value()) + suffix).c_str();
      if (pugi::xml_attribute shown = copy.attribute("style:display-name"))
        shown = (std::string(shown.value()) + suffix).c_str();
      if (pugi::xml_attribute next = copy.attribute("style:next-style-name"))
        if (std::find(names.begin(), names.end(), next.value()) != names.end())
          next = (std::string(next.value()) + suffix).c_str();
      fill_tree(copy, records[i], dialect);
    }
    masters[i] = start + suffix;
  }
  for (const pugi::xml_node& master : originals) fill_tree(master, records.front(), dialect);
  replacements.push_back({.index = static_cast<zip_uint64_t>(styles_index), .bytes = serialized(styles), .file = {}});
  return masters;
}

bool is_header_or_footer(std::string_view name) {
  return (name.starts_with("word/header") || name.starts_with("word/footer")) && name.ends_with(".xml") &&
         name.find('/', 5) == std::string_view::npos;
}

enum class Signature { Zip, OldWord, Other, Unreadable };

Signature signature_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Signature::Unreadable;
  char head[8] = {};
  in.read(head, sizeof head);
  const std::size_t n = static_cast<std::size_t>(in.gcount());
  if (n >= 4 && std::memcmp(head, "PK\x03\x04", 4) == 0) return Signature::Zip;
  if (n >= 8 && std::memcmp(head, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0) return Signature::OldWord;
  if (n >= 5 && std::memcmp(head, "{\\rtf", 5) == 0) return Signature::OldWord;
  return Signature::Other;
}

fs::path part_name(const fs::path& target, std::string_view what) {
  static std::atomic<unsigned> counter{0};
  fs::path part = target;
  part += ".part" + std::to_string(counter.fetch_add(1)) + std::string(what);
  return part;
}

// Which of the two formats the package is, and where its main part is.
std::pair<Kind, zip_uint64_t> identify(zip_t* input, const fs::path& source) {
  const zip_int64_t document = zip_name_locate(input, "word/document.xml", 0);
  if (document >= 0) return {Kind::Docx, static_cast<zip_uint64_t>(document)};
  const zip_int64_t mimetype = zip_name_locate(input, "mimetype", 0);
  const zip_int64_t content = zip_name_locate(input, "content.xml", 0);
  if (mimetype < 0 || content < 0 ||
      !read_entry(input, static_cast<zip_uint64_t>(mimetype), source).starts_with("application/vnd.oasis.opendocument.text"))
    throw Refusal(refuse_format(source));
  return {Kind::Odt, static_cast<zip_uint64_t>(content)};
}

// The package is copied whole and only the filled parts are replaced, the new ones added: every
// other entry, the order of the entries and their compression stay exactly as they were.
void write_package(const fs::path& source, const fs::path& package, const std::vector<Replacement>& replacements,
                   const std::vector<zip_uint16_t>& methods, const std::vector<Addition>& additions) {
  fs::copy_file(source, package, fs::copy_options::overwrite_existing);
  // A template kept read-only still gives a letter that the user can change and save.
  fs::permissions(package, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  int error = 0;
  Zip output(zip_open(utf8(package).c_str(), 0, &error));
  if (!output) throw Refusal(refuse_damaged(source));
  auto fail = [&] { throw std::runtime_error(zip_strerror(output.get())); };
  for (std::size_t k = 0; k < replacements.size(); ++k) {
    const Replacement& r = replacements[k];
    zip_source_t* data = !r.file.empty() && r.packed.packed ? packed_source(output.get(), r)
                         : r.file.empty()                   ? zip_source_buffer(output.get(), r.bytes.data(), r.bytes.size(), 0)
                                                            : zip_source_file(output.get(), utf8(r.file).c_str(), 0, -1);
    if (!data) fail();
    if (zip_file_replace(output.get(), r.index, data, 0) != 0) {
      zip_source_free(data);
      fail();
    }
    if (r.packed.packed) continue;  // as it is
    if (zip_set_file_compression(output.get(), r.index, static_cast<zip_int32_t>(methods[k]), 0) != 0) fail();
  }
  for (const Addition& a : additions) {
    zip_source_t* data = zip_source_buffer(output.get(), a.bytes.data(), a.bytes.size(), 0);
    if (!data) fail();
    if (zip_file_add(output.get(), a.name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(data);
      fail();
    }
  }
  if (zip_close(output.get()) != 0) fail();
  output.release();  // closed: the handle is gone
}

// How a part of the template is kept: stored, or deflated (as every other method is written).
zip_uint16_t compression_of(zip_t* input, zip_uint64_t index, const fs::path& source) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(input, index, 0, &st) != 0) throw Refusal(refuse_damaged(source));
  return (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
}

// Why the file cannot serve as a template, for the user; empty when it may.
std::string unusable(const fs::path& source) {
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) return "Het sjabloon " + quoted_name(source) + " bestaat niet.";
  const std::string old_format = "Het sjabloon " + quoted_name(source) +
                                 " is in een oudere indeling opgeslagen (.doc). Sla het in de tekstverwerker op als "
                                 ".docx of .odt en kies dat bestand.";
  switch (signature_of(source)) {
    case Signature::Zip: return {};
    case Signature::OldWord: return old_format;
    case Signature::Other: return same_name(source.extension().string(), ".doc") ? old_format : refuse_format(source);
    case Signature::Unreadable: return "Het sjabloon " + quoted_name(source) + " kan niet worden gelezen.";
  }
  return {};
}

// A merge whose template names a field the records do not have would give letters with the
// field's name where its value belongs: the user is told which fields those are, and which
// there are, before anything is written.
void refuse_unknown_fields(zip_t* input, Kind kind, const std::string& body_xml, const std::vector<std::string>& known,
                           const fs::path& source) {
  std::vector<std::string> parts{body_xml};
  const zip_int64_t count = zip_get_num_entries(input, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(input, static_cast<zip_uint64_t>(i), 0);
    if (name && (kind == Kind::Docx ? is_header_or_footer(name) : std::string_view(name) == "styles.xml"))
      parts.push_back(read_entry(input, static_cast<zip_uint64_t>(i), source));
  }
  std::vector<std::string> unknown;
  for (const std::string& xml : parts) {
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size(), parse_options, pugi::encoding_utf8))
      throw Refusal(refuse_damaged(source));
    for (std::string& name : merge_field_names(document, kind)) {
      if (std::any_of(known.begin(), known.end(), [&](const std::string& k) { return same_name(strip(k, " \t"), strip(name, " \t")); }))
        continue;
      if (std::none_of(unknown.begin(), unknown.end(), [&](const std::string& u) { return same_name(u, name); }))
        unknown.push_back(std::move(name));
    }
  }
  if (unknown.empty()) return;
  for (std::string& name : unknown) name = "«" + name + "»";
  throw Refusal("Het sjabloon " + quoted_name(source) +
                (unknown.size() == 1 ? " bevat het samenvoegveld " + unknown.front() + ", dat niet bestaat."
                                     : " bevat de samenvoegvelden " + rt::word_list(unknown) + ", die niet bestaan.") +
                " De samenvoegvelden zijn " + rt::word_list(known) + ".");
}

// `records` is taken over: each is made clean in its place, so that a merge of many letters
// never holds its records twice.
TemplateResult produce(const fs::path& source, const fs::path& target, std::vector<TemplateRecord> records,
                       bool merge) {
  std::error_code ec;
  if (std::string problem = unusable(source); !problem.empty()) return {.ok = false, .message = std::move(problem)};
  if (fs::exists(target, ec) && fs::equivalent(source, target, ec))
    return {.ok = false, .message = "Het nieuwe document mag het sjabloon zelf niet vervangen."};
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  if (!fs::is_directory(folder, ec))
    return {.ok = false, .message = "Het document " + quoted_name(target) + " kan niet worden geschreven: de map " +
                                        folder.string() + " bestaat niet."};

  for (TemplateRecord& r : records) clean_record(r);

  const fs::path package = part_name(target, "");
  std::vector<Replacement> replacements;
  std::vector<Addition> additions;
  auto clean_up = [&] {
    fs::remove(package, ec);
    for (const Replacement& r : replacements)
      if (!r.file.empty()) fs::remove(r.file, ec);
  };
  try {
    Zip input = open_package(source);

    const auto [kind, body_index] = identify(input.get(), source);

    Replacement body{.index = body_index, .bytes = {}, .file = part_name(target, ".xml")};
    replacements.push_back(body);
    const std::string body_xml = read_entry(input.get(), body.index, source);
    if (merge) {
      std::vector<std::string> known;
      for (const auto& field : records.front()) known.push_back(field.first);
      refuse_unknown_fields(input.get(), kind, body_xml, known, source);
    }
    Sectioning parting;
    if (merge && kind == Kind::Docx) {
      parting.id_step = drawing_id_step(body_xml);
      const zip_int64_t count = zip_get_num_entries(input.get(), 0);
      for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(input.get(), static_cast<zip_uint64_t>(i), 0);
        if (name && is_header_or_footer(name))
          parting.id_step =
              std::max(parting.id_step, drawing_id_step(read_entry(input.get(), static_cast<zip_uint64_t>(i), source)));
      }
      parting.docx = plan_docx_sections(input.get(), body_xml, records, source, parting.id_step, replacements, additions);
    }
    if (merge && kind == Kind::Odt)
      parting.odt_masters = plan_odt_masters(input.get(), body_xml, records, source, replacements);
    replacements.front().packed = write_body_part(body_xml, kind, records, body.file,
                                                  compression_of(input.get(), body.index, source) == ZIP_CM_DEFLATE,
                                                  source, parting);

    // A template prepared for the word processor's own merge names its data source in the
    // settings; the finished letter has no fields left to take from it, and would only ask the
    // user for a source that is gone.
    if (kind == Kind::Docx) {
      const zip_int64_t settings = zip_name_locate(input.get(), "word/settings.xml", 0);
      if (settings >= 0) {
        const auto index = static_cast<zip_uint64_t>(settings);
        std::string xml = read_entry(input.get(), index, source);
        if (xml.find("w:mailMerge") != std::string::npos)
          replacements.push_back({.index = index, .bytes = without_merge_source(xml, source), .file = {}});
      }
    }

    // A single letter fills its headers and footers here; a merge's are planned above.
    if (!merge && !records.empty()) {
      const zip_int64_t count = zip_get_num_entries(input.get(), 0);
      for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw_name = zip_get_name(input.get(), static_cast<zip_uint64_t>(i), 0);
        if (!raw_name) throw Refusal(refuse_damaged(source));
        const std::string_view name = raw_name;
        bool wanted = false;
        if (kind == Kind::Docx) {
          wanted = is_header_or_footer(name);
        } else {
          wanted = name == "styles.xml";
        }
        if (!wanted) continue;
        const auto index = static_cast<zip_uint64_t>(i);
        replacements.push_back(
            {.index = index, .bytes = filled_part(read_entry(input.get(), index, source), kind, records.front(), source),
             .file = {}});
      }
    }

    std::vector<zip_uint16_t> methods;
    for (const Replacement& r : replacements) methods.push_back(compression_of(input.get(), r.index, source));
    input.reset();

    write_package(source, package, replacements, methods, additions);
    fs::rename(package, target);
  } catch (const Refusal& refusal) {
    clean_up();
    return {.ok = false, .message = refusal.what()};
  } catch (const std::exception& e) {
    clean_up();
    std::string reason = e.what();
    if (const auto* system = dynamic_cast<const std::system_error*>(&e)) reason = system->code().message();
    return {.ok = false, .message = "Het document " + quoted_name(target) + " kan niet worden geschreven: " + reason};
  }
  clean_up();
  return {.ok = true, .message = {}};
}

}  // namespace

TemplateResult fill_template(const fs::path& source, const fs::path& target, const TemplateRecord& values) {
  return produce(source, target, {values}, false);
}

std::string template_problem(const fs::path& source, const std::vector<std::string>& fields) {
  if (std::string problem = unusable(source); !problem.empty()) return problem;
  try {
    Zip input = open_package(source);
    const auto [kind, body_index] = identify(input.get(), source);
    if (!fields.empty()) refuse_unknown_fields(input.get(), kind, read_entry(input.get(), body_index, source), fields, source);
  } catch (const Refusal& refusal) {
    return refusal.what();
  }
  return {};
}

TemplateResult write_docx(const fs::path& target, std::string_view body) {
  constexpr std::string_view declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
  const std::string types = std::string(declaration) +
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
      R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
      R"(</Types>)";
  const std::string package_rels = std::string(declaration) +
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
      R"(</Relationships>)";
  const std::string document_rels = std::string(declaration) +
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
      R"(</Relationships>)";
  // A plain letter face: a sans-serif of 11 points, no space between the lines of an address.
  const std::string styles = std::string(declaration) +
      R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
      R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial" w:cs="Arial"/>)"
      R"(<w:sz w:val="22"/><w:szCs w:val="22"/><w:lang w:val="nl-NL"/></w:rPr></w:rPrDefault>)"
      R"(<w:pPrDefault><w:pPr><w:spacing w:after="0" w:line="264" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
      R"(<w:style w:type="paragraph" w:default="1" w:styleId="Standaard"><w:name w:val="Normal"/></w:style>)"
      R"(</w:styles>)";
  const std::string document = std::string(declaration) +
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><w:body>)" +
      std::string(body) +
      R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
      R"(<w:pgMar w:top="1417" w:right="1417" w:bottom="1417" w:left="1417" w:header="708" w:footer="708" w:gutter="0"/>)"
      R"(</w:sectPr></w:body></w:document>)";
  const std::pair<const char*, const std::string*> parts[] = {{"[Content_Types].xml", &types},
                                                               {"_rels/.rels", &package_rels},
                                                               {"word/_rels/document.xml.rels", &document_rels},
                                                               {"word/document.xml", &document},
                                                               {"word/styles.xml", &styles}};
  const fs::path package = part_name(target, "");
  std::error_code ec;
  int error = 0;
  Zip output(zip_open(utf8(package).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error));
  bool written = static_cast<bool>(output);
  for (const auto& [name, bytes] : parts) {
    if (!written) break;
    zip_source_t* data = zip_source_buffer(output.get(), bytes->data(), bytes->size(), 0);
    written = data != nullptr && zip_file_add(output.get(), name, data, ZIP_FL_ENC_UTF_8) >= 0;
    if (data != nullptr && !written) zip_source_free(data);
  }
  std::string reason = output ? zip_strerror(output.get()) : std::string("de map kan niet worden beschreven");
  if (written && zip_close(output.get()) == 0) {
    output.release();  // closed: the handle is gone
    fs::rename(package, target, ec);
    if (!ec) return {.ok = true, .message = {}};
    reason = ec.message();
  } else if (written) {
    reason = zip_strerror(output.get());
  }
  fs::remove(package, ec);
  return {.ok = false, .message = "Het document " + quoted_name(target) + " kan niet worden geschreven: " + reason};
}

TemplateResult merge_template(const fs::path& source, const fs::path& target, std::vector<TemplateRecord> records) {
  if (records.empty()) return {.ok = false, .message = "Er zijn geen gegevens om in het sjabloon samen te voegen."};
  return produce(source, target, std::move(records), true);
}

}  // namespace rt::office
