#pragma once
// Reads an .xlsx file back the way a spreadsheet program would see it, for tests: each sheet's
// cells with their kind, value, formula and number format, and the column widths. The parts
// are taken out of the file with `unzip -p`; the XML is read by a small parser that knows just
// what these parts hold. Header only, so that the test programs of every library can use it
// without linking anything.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rt::office::testing {

struct XmlNode {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::vector<XmlNode> children;
  std::string text;  // character data directly inside

  std::string attribute(const std::string& key) const {
    auto it = attributes.find(key);
    return it == attributes.end() ? std::string() : it->second;
  }
  const XmlNode* child(std::string_view n) const {
    for (const XmlNode& c : children)
      if (c.name == n) return &c;
    return nullptr;
  }
  // Every descendant of that name, depth first.
  void collect(std::string_view n, std::vector<const XmlNode*>& out) const {
    for (const XmlNode& c : children) {
      if (c.name == n) out.push_back(&c);
      c.collect(n, out);
    }
  }
  std::vector<const XmlNode*> all(std::string_view n) const {
    std::vector<const XmlNode*> out;
    collect(n, out);
    return out;
  }
  // The text of this node and all below it, in document order.
  std::string all_text() const {
    std::string s = text;
    for (const XmlNode& c : children) s += c.all_text();
    return s;
  }
};

inline std::string xml_unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] != '&') {
      out += s[i++];
      continue;
    }
    const std::size_t end = s.find(';', i);
    if (end == std::string_view::npos) throw std::runtime_error("bad entity");
    const std::string_view e = s.substr(i + 1, end - i - 1);
    if (e == "lt") out += '<';
    else if (e == "gt") out += '>';
    else if (e == "amp") out += '&';
    else if (e == "quot") out += '"';
    else if (e == "apos") out += '\'';
    else if (!e.empty() && e[0] == '#') {
      const unsigned long cp = e.size() > 1 && e[1] == 'x' ? std::stoul(std::string(e.substr(2)), nullptr, 16)
                                                            : std::stoul(std::string(e.substr(1)));
      if (cp < 0x80) {
        out += static_cast<char>(cp);
      } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
      }
    } else {
      throw std::runtime_error("unknown entity " + std::string(e));
    }
    i = end + 1;
  }
  return out;
}

class XmlParser {
public:
  explicit XmlParser(std::string_view s) : s_(s) {}

  XmlNode parse() {
    XmlNode root;
    root.name = "#document";
    content(root);
    return root;
  }

private:
  void content(XmlNode& parent) {
    while (i_ < s_.size()) {
      if (s_[i_] != '<') {
        const std::size_t next = s_.find('<', i_);
        const std::size_t stop = next == std::string_view::npos ? s_.size() : next;
        parent.text += xml_unescape(s_.substr(i_, stop - i_));
        i_ = stop;
        continue;
      }
      if (s_.compare(i_, 2, "</") == 0) {
        i_ = s_.find('>', i_) + 1;
        return;
      }
      if (s_.compare(i_, 2, "<?") == 0) {
        i_ = s_.find("?>", i_) + 2;
        continue;
      }
      if (s_.compare(i_, 4, "<!--") == 0) {
        i_ = s_.find("-->", i_) + 3;
        continue;
      }
      parent.children.push_back(element());
    }
  }

  XmlNode element() {
    XmlNode node;
    ++i_;  // '<'
    std::size_t start = i_;
    while (i_ < s_.size() && !is_space(s_[i_]) && s_[i_] != '>' && s_[i_] != '/') ++i_;
    node.name = std::string(s_.substr(start, i_ - start));
    for (;;) {
      while (i_ < s_.size() && is_space(s_[i_])) ++i_;
      if (i_ >= s_.size()) throw std::runtime_error("unterminated element " + node.name);
      if (s_[i_] == '/') {
        i_ += 2;  // "/>"
        return node;
      }
      if (s_[i_] == '>') {
        ++i_;
        content(node);
        return node;
      }
      start = i_;
      while (s_[i_] != '=') ++i_;
      std::string key(s_.substr(start, i_ - start));
      const char quote = s_[i_ + 1];
      const std::size_t value_start = i_ + 2;
      const std::size_t value_end = s_.find(quote, value_start);
      node.attributes[key] = xml_unescape(s_.substr(value_start, value_end - value_start));
      i_ = value_end + 1;
    }
  }

  static bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

  std::string_view s_;
  std::size_t i_ = 0;
};

// One part of the zip file; empty when the part is missing.
inline std::string read_part(const std::filesystem::path& file, const std::string& part) {
  std::string command = "unzip -p '" + file.string() + "' '" + part + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("unzip could not be started");
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0) out.append(buf, n);
  return out;
}

inline XmlNode read_xml(const std::filesystem::path& file, const std::string& part) {
  return XmlParser(read_part(file, part)).parse();
}

struct XlsxCell {
  std::string type;           // "s" text (shared or inline), "n" number, "str" formula result text, ...
  std::string value;          // the text, or the number as the file writes it
  std::string formula;        // without "="; empty when the cell holds none
  std::string number_format;  // "General", "@", "#,##0.00", "dd-mm-yyyy" ...
  std::string align;          // "left", "center", "right" or empty
  bool bold = false;
  std::string fill;           // a solid fill's colour as the file has it ("FFCC99FF"), or empty
  std::string font_colour;    // the letters' colour as the file has it ("FF000000"), or empty
  std::string font_size;      // the letters' size in points as the file has it ("11"), or empty
};

struct XlsxColumn {
  double width = 0;
  std::string number_format;
  std::string align;
  bool hidden = false;
};

struct XlsxSheet {
  std::string name;
  std::map<std::string, XlsxCell> cells;  // by reference: "A1"
  std::map<int, XlsxColumn> columns;      // by number, from 1
  std::map<int, double> row_heights;      // the rows of a height of their own, in points
  std::vector<std::string> merged;        // the merged ranges as the file names them: "D1:E1"

  const XlsxCell* cell(const std::string& ref) const {
    auto it = cells.find(ref);
    return it == cells.end() ? nullptr : &it->second;
  }
};

inline std::string builtin_number_format(int id) {
  switch (id) {
    case 0: return "General";
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 14: return "m/d/yyyy";
    case 49: return "@";
    default: return "builtin " + std::to_string(id);
  }
}

inline std::vector<XlsxSheet> read_xlsx(const std::filesystem::path& file) {
  // Styles: each cell style's number format, alignment and boldness.
  struct Style {
    std::string number_format = "General";
    std::string align;
    bool bold = false;
    std::string fill;
    std::string font_colour;
    std::string font_size;
  };
  const XmlNode styles = read_xml(file, "xl/styles.xml");
  std::vector<std::string> fills;
  if (const auto all = styles.all("fills"); !all.empty())
    for (const XmlNode& fill : all[0]->children) {
      std::string colour;
      if (const XmlNode* pattern = fill.child("patternFill"); pattern && pattern->attribute("patternType") == "solid")
        if (const XmlNode* fg = pattern->child("fgColor")) colour = fg->attribute("rgb");
      fills.push_back(colour);
    }
  std::map<int, std::string> formats;
  for (const XmlNode* f : styles.all("numFmt"))
    formats[std::stoi(f->attribute("numFmtId"))] = f->attribute("formatCode");
  std::vector<bool> bold_fonts;
  std::vector<std::string> font_colours;
  std::vector<std::string> font_sizes;
  if (const XmlNode* fonts = styles.all("fonts").empty() ? nullptr : styles.all("fonts")[0])
    for (const XmlNode& font : fonts->children) {
      bold_fonts.push_back(font.child("b") != nullptr);
      const XmlNode* colour = font.child("color");
      font_colours.push_back(colour ? colour->attribute("rgb") : std::string());
      const XmlNode* size = font.child("sz");
      font_sizes.push_back(size ? size->attribute("val") : std::string());
    }
  std::vector<Style> cell_styles;
  if (const auto xfs = styles.all("cellXfs"); !xfs.empty()) {
    for (const XmlNode& xf : xfs[0]->children) {
      Style s;
      const int id = std::stoi(xf.attribute("numFmtId"));
      s.number_format = formats.count(id) ? formats[id] : builtin_number_format(id);
      const auto font = static_cast<std::size_t>(std::stoi(xf.attribute("fontId")));
      s.bold = font < bold_fonts.size() && bold_fonts[font];
      if (font < font_colours.size()) s.font_colour = font_colours[font];
      if (font < font_sizes.size()) s.font_size = font_sizes[font];
      if (!xf.attribute("fillId").empty()) {
        const auto f = static_cast<std::size_t>(std::stoi(xf.attribute("fillId")));
        if (f < fills.size()) s.fill = fills[f];
      }
      if (const XmlNode* a = xf.child("alignment")) s.align = a->attribute("horizontal");
      cell_styles.push_back(s);
    }
  }
  auto style = [&](const std::string& s) {
    const auto i = s.empty() ? 0u : static_cast<std::size_t>(std::stoi(s));
    return i < cell_styles.size() ? cell_styles[i] : Style{};
  };

  std::vector<std::string> shared;
  const XmlNode strings = read_xml(file, "xl/sharedStrings.xml");
  for (const XmlNode* si : strings.all("si")) shared.push_back(si->all_text());

  std::vector<XlsxSheet> sheets;
  const XmlNode book = read_xml(file, "xl/workbook.xml");
  int number = 0;
  for (const XmlNode* s : book.all("sheet")) {
    XlsxSheet sheet;
    sheet.name = s->attribute("name");
    const XmlNode ws = read_xml(file, "xl/worksheets/sheet" + std::to_string(++number) + ".xml");
    for (const XmlNode* col : ws.all("col")) {
      const Style st = style(col->attribute("style"));
      for (int c = std::stoi(col->attribute("min")); c <= std::stoi(col->attribute("max")); ++c)
        sheet.columns[c] = {std::stod(col->attribute("width")), st.number_format, st.align,
                            col->attribute("hidden") == "1" || col->attribute("hidden") == "true"};
    }
    for (const XmlNode* m : ws.all("mergeCell")) sheet.merged.push_back(m->attribute("ref"));
    for (const XmlNode* row : ws.all("row"))
      if (!row->attribute("ht").empty()) sheet.row_heights[std::stoi(row->attribute("r"))] = std::stod(row->attribute("ht"));
    for (const XmlNode* c : ws.all("c")) {
      XlsxCell cell;
      cell.type = c->attribute("t").empty() ? "n" : c->attribute("t");
      const Style st = style(c->attribute("s"));
      cell.number_format = st.number_format;
      cell.align = st.align;
      cell.bold = st.bold;
      cell.fill = st.fill;
      cell.font_colour = st.font_colour;
      cell.font_size = st.font_size;
      if (const XmlNode* f = c->child("f")) cell.formula = f->all_text();
      if (const XmlNode* v = c->child("v")) cell.value = v->all_text();
      if (cell.type == "s") cell.value = shared.at(static_cast<std::size_t>(std::stoi(cell.value)));
      // A text cell is a text cell whether the file shares its text or holds it in place, as
      // a file written a row at a time does.
      if (cell.type == "inlineStr") {
        cell.type = "s";
        cell.value = c->all_text();
      }
      sheet.cells[c->attribute("r")] = cell;
    }
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

}  // namespace rt::office::testing
