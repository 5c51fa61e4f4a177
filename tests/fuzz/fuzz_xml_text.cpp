// The documents' XML writer over any text: an element's text, an attribute, a comment, text in a
// group and a file in Base64 (the fields of the input). Text that XML 1.0 can carry is written
// and parses back to the same text; any other fails the file with a message and leaves no file
// behind, not even the temporary one. A comment comes back with only blanks added, where "--"
// or a last "-" would end it early.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "ovprint/xml_file.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Whether `s` is UTF-8 (RFC 3629: shortest forms, no surrogates, up to U+10FFFF) of characters
// XML 1.0 allows (tab, line feed, carriage return, from U+0020 on but for U+FFFE and U+FFFF).
bool xml_fit(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::uint32_t c = 0;
    std::size_t n = 0;
    if (b < 0x80) c = b, n = 1;
    else if (b >= 0xC2 && b <= 0xDF) c = b & 0x1Fu, n = 2;
    else if (b >= 0xE0 && b <= 0xEF) c = b & 0x0Fu, n = 3;
    else if (b >= 0xF0 && b <= 0xF4) c = b & 0x07u, n = 4;
    else return false;
    if (i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = c << 6 | (t & 0x3Fu);
    }
    if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF))) return false;
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) return false;
    i += n;
  }
  return true;
}

std::string content_of(xmlNodePtr node) {
  xmlChar* c = xmlNodeGetContent(node);
  std::string out = c == nullptr ? std::string() : reinterpret_cast<const char*>(c);
  xmlFree(c);
  return out;
}

xmlNodePtr child(xmlNodePtr parent, const char* name) {
  for (xmlNodePtr n = parent->children; n != nullptr; n = n->next)
    if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST name)) return n;
  return nullptr;
}

// A comment as a parser reads it back: without the blanks the writer may add, and line ends as
// XML reads them (a comment has no character references to keep a carriage return).
std::string comment_read_as(std::string s) {
  for (auto at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at)) s.erase(at, 1);
  std::replace(s.begin(), s.end(), '\r', '\n');
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

const fs::path& folder() {
  static const ovfuzz::ScratchFolder f(ovtest::make_temp_folder("fuzz_xml_text"));
  return f.path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ovfuzz::Fields input(data, size);
  const std::string element = input.text(0), attribute = input.text(1), comment = input.text(2),
                    text = input.text(3), attached = input.text(4);
  const fs::path target = folder() / "bestand.xml", attachment = folder() / "bijlage.pdf";
  std::ofstream(attachment, std::ios::binary | std::ios::trunc).write(attached.data(),
                                                                      static_cast<std::streamsize>(attached.size()));

  bool written = false;
  std::string error;
  {
    ovprint::XmlFileWriter xml;
    written = xml.create(target) && xml.open("Bestand") && xml.attribute("waarde", attribute) &&
              xml.comment(comment) && xml.element("Tekst", element, "regel 1") && xml.open("Groep") &&
              xml.text(text) && xml.close() && xml.open("Bijlage") && xml.base64_of(attachment) && xml.close() &&
              xml.commit();
    error = xml.error();
  }
  const bool fit = xml_fit(element) && xml_fit(attribute) && xml_fit(comment) && xml_fit(text);
  const std::string fields = "text " + ovfuzz::shown(element) + ", attribute " + ovfuzz::shown(attribute) +
                             ", comment " + ovfuzz::shown(comment) + ", group " + ovfuzz::shown(text);
  OVFUZZ_CHECK(written == fit, fields + (written ? ": written" : ": refused (" + error + ")"));

  std::error_code ec;
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(folder(), ec)) files += e.path() != attachment ? 1 : 0;
  if (!written) {
    OVFUZZ_CHECK(!error.empty(), fields);
    OVFUZZ_CHECK(files == 0, fields + ": a refused file left something behind");
    return 0;
  }
  OVFUZZ_CHECK(files == 1, fields + ": more than the file itself");

  xmlDocPtr doc = xmlReadFile(target.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
  OVFUZZ_CHECK(doc != nullptr, fields + ": the file does not parse");
  xmlNodePtr root = xmlDocGetRootElement(doc);
  xmlChar* value = xmlGetProp(root, BAD_CAST "waarde");
  const std::string read_attribute = value == nullptr ? "(none)" : reinterpret_cast<const char*>(value);
  xmlFree(value);
  std::optional<std::string> read_comment;
  for (xmlNodePtr n = root->children; n != nullptr; n = n->next)
    if (n->type == XML_COMMENT_NODE) read_comment = content_of(n);
  const std::string read_element = content_of(child(root, "Tekst")), read_text = content_of(child(root, "Groep")),
                    read_base64 = content_of(child(root, "Bijlage"));
  xmlFreeDoc(doc);
  fs::remove(target, ec);

  OVFUZZ_CHECK(read_element == element, fields + ": the text read back is " + ovfuzz::shown(read_element));
  OVFUZZ_CHECK(read_attribute == attribute, fields + ": the attribute read back is " + ovfuzz::shown(read_attribute));
  OVFUZZ_CHECK(read_text == text, fields + ": the group's text read back is " + ovfuzz::shown(read_text));
  OVFUZZ_CHECK(read_comment.has_value(), fields + ": no comment");
  OVFUZZ_CHECK(comment_read_as(*read_comment) == comment_read_as(comment) &&
                   read_comment->find("--") == std::string::npos && (read_comment->empty() || read_comment->back() != '-') &&
                   (comment.find_first_of("-\r") != std::string::npos || read_comment == comment),
               fields + ": the comment read back is " + ovfuzz::shown(*read_comment));
  const auto decoded = ovfuzz::strict_unbase64(read_base64);
  OVFUZZ_CHECK(decoded.has_value() && *decoded == attached,
               "the attachment " + ovfuzz::shown(attached) + " came back as " + ovfuzz::shown(read_base64));
  return 0;
}
