/*
 * Turns snippets of paragraph markup into word-processor packages and turns packages back into
 * plain values a test can compare. The package builders wrap body and header in whole XML parts
 * and return them as a list of entries, which write_zip puts on disk. On the way back zip_part
 * fetches one part as a string and paragraphs_of flattens its markup, while zip_entries reports
 * how each part is stored. The functions share no state, since each opens the archive anew, and an
 * archive that does not open or XML that does not parse ends in a std::runtime_error.
 */
#pragma once
// Small .docx and .odt packages written by the template tests themselves, and the means to read
// back what the engine made of them: a part's text, its paragraphs as a reader sees them, the
// entries of the package with their compression.

#include <zip.h>

#include <pugixml.hpp>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rt::office::testing {

struct ZipEntry {
  std::string name;
  std::string data;
  bool stored = false;  // else deflated
};

// Replaces whatever archive was at the path. Entries keep the order of the list, and a name that
// occurs twice throws, because zip_file_add is not told to overwrite.
inline void write_zip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) throw std::runtime_error("zip_open");
  for (const ZipEntry& e : entries) {
    // The last argument 0 leaves the bytes with the caller: libzip does not copy them and reads
    // them only in zip_close, so `entries` must outlive that call.
    zip_source_t* source = zip_source_buffer(zip, e.data.data(), e.data.size(), 0);
    const zip_int64_t index = zip_file_add(zip, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error("zip_file_add");
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  if (zip_close(zip) != 0) throw std::runtime_error("zip_close");
}

// The checksum is of the uncompressed data, so it stays equal when the same bytes are compressed
// differently; method and compressed size show how they were packed.
struct ZipInfo {
  std::string name;
  zip_uint16_t method;
  zip_uint32_t crc;
  zip_uint64_t compressed_size;
};

inline std::vector<ZipInfo> zip_entries(const std::filesystem::path& file) {
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &error);
  if (!zip) throw std::runtime_error("zip_open " + file.string());
  std::vector<ZipInfo> out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
    // The name points into the open archive, so it has to be copied into the std::string before
    // zip_discard.
    out.push_back({st.name, st.comp_method, st.crc, st.comp_size});
  }
  zip_discard(zip);
  return out;
}

// A part that is not in the package gives an empty string, just as an empty part does.
inline std::string zip_part(const std::filesystem::path& file, const std::string& name) {
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_RDONLY, &error);
  if (!zip) throw std::runtime_error("zip_open " + file.string());
  std::string data;
  if (zip_file_t* entry = zip_fopen(zip, name.c_str(), 0)) {
    char buf[8192];
    zip_int64_t n;
    while ((n = zip_fread(entry, buf, sizeof buf)) > 0) data.append(buf, static_cast<std::size_t>(n));
    zip_fclose(entry);
  }
  zip_discard(zip);
  return data;
}

inline constexpr std::string_view docx_namespaces =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")";

// A word-processing document part around `body` (paragraphs), with its closing section.
inline std::string docx_document(std::string_view body) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "\r\n<w:document " +
         std::string(docx_namespaces) + "><w:body>" + std::string(body) +
         R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>)";
}

inline std::string docx_header(std::string_view paragraphs) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)") + "<w:hdr " +
         std::string(docx_namespaces) + ">" + std::string(paragraphs) + "</w:hdr>";
}

inline constexpr std::string_view odt_namespaces =
    R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.3")";

// The body goes in unescaped and may use only the prefixes declared above. Its spans can name the
// bold style T1.
inline std::string odt_content(std::string_view body) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") + "<office:document-content " +
         std::string(odt_namespaces) +
         R"(><office:automatic-styles><style:style style:name="T1" style:family="text">)"
         R"(<style:text-properties fo:font-weight="bold"/></style:style></office:automatic-styles>)"
         R"(<office:body><office:text><text:sequence-decls/>)" +
         std::string(body) + "</office:text></office:body></office:document-content>";
}

inline std::string odt_styles(std::string_view header) {
  return std::string(R"(<?xml version="1.0" encoding="UTF-8"?>)") + "<office:document-styles " +
         std::string(odt_namespaces) +
         R"(><office:master-styles><style:master-page style:name="Standard"><style:header>)" +
         std::string(header) + "</style:header></style:master-page></office:master-styles></office:document-styles>";
}

// The length 16 is needed because the literal holds NUL bytes: without it the string would end
// after 8. With the filler the part is 216 bytes.
inline const std::string png_bytes = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(200, '\x07');

inline std::vector<ZipEntry> docx_package(std::string_view body, std::string_view header = "<w:p/>") {
  return {{"[Content_Types].xml", R"(<?xml version="1.0"?><Types/>)", true},
          {"word/document.xml", docx_document(body)},
          {"word/header1.xml", docx_header(header)},
          {"word/media/image1.png", png_bytes, true},
          {"docProps/app.xml", "<Properties/>"}};
}

inline std::vector<ZipEntry> odt_package(std::string_view body, std::string_view header = "<text:p/>") {
  // OpenDocument wants the mimetype entry first and uncompressed, so this line must stay at the
  // head of the list.
  return {{"mimetype", "application/vnd.oasis.opendocument.text", true},
          {"content.xml", odt_content(body)},
          {"styles.xml", odt_styles(header)},
          {"Pictures/image1.png", png_bytes, true},
          {"META-INF/manifest.xml", "<manifest/>"}};
}

// The paragraphs of a part as a reader sees them: breaks as "\n", tabs as "\t", counted blanks
// as blanks. Paragraphs inside others (text boxes) come after their outer one.
inline std::vector<std::string> paragraphs_of(const std::string& xml) {
  pugi::xml_document doc;
  // Without parse_ws_pcdata pugixml drops text that is only whitespace, and the blank in <w:t>
  // </w:t> or between two spans would be lost.
  if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata))
    throw std::runtime_error("not XML: " + xml);
  std::vector<std::string> out;
  auto walk = [&](auto&& self, const pugi::xml_node& node, std::string& text) -> void {
    for (pugi::xml_node child : node.children()) {
      const std::string_view name = child.name();
      if (child.type() == pugi::node_pcdata) {
        // Loose text counts only directly inside a text: element, so whitespace between the tags
        // of a .docx part adds nothing.
        if (std::string_view(node.name()).starts_with("text:")) text += child.value();
      } else if (name == "w:t") {
        text += child.text().get();
      } else if (name == "w:br" || name == "text:line-break") {
        // A page break becomes "\f" to tell it from a line break; an absent w:type reads as an
        // empty string and gives "\n".
        text += std::string_view(child.attribute("w:type").value()) == "page" ? "\f" : "\n";
      } else if (name == "w:tab" || name == "text:tab") {
        text += '\t';
      } else if (name == "text:s") {
        // Without text:c the element stands for one blank; text:c="3" gives three.
        text += std::string(child.attribute("text:c") ? child.attribute("text:c").as_uint() : 1u, ' ');
      } else if (name == "w:p" || name == "text:p" || name == "text:h") {
        // The query below finds nested paragraphs by themselves, so descending here would report
        // their text twice.
        continue;
      } else if (name != "w:instrText") {
        // Runs, spans and other wrappers add their text to the same paragraph. Field instructions
        // are left out, as a reader sees only the field's result.
        self(self, child, text);
      }
    }
  };
  for (pugi::xpath_node x : doc.select_nodes("//w:p | //text:p | //text:h")) {
    std::string text;
    walk(walk, x.node(), text);
    // An empty paragraph is kept as an empty string, so it counts in the size and positions of the
    // result.
    out.push_back(text);
  }
  return out;
}

}  // namespace rt::office::testing
