#pragma once
// Letter templates that the merge and letter tests write themselves (a .docx of plain
// paragraphs, one placeholder split over two runs as a word processor leaves it), and the
// paragraphs of a document the program made from one.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/office/tests/template_packages.h"

namespace ovmaster::testing {

// One paragraph a line; the first placeholder of a line is split after its "[".
inline std::filesystem::path make_docx_template(const std::filesystem::path& file,
                                                const std::vector<std::string>& lines) {
  std::string body;
  for (const std::string& line : lines) {
    const std::size_t open = line.find('[');
    if (open == std::string::npos) {
      body += "<w:p><w:r><w:t xml:space=\"preserve\">" + line + "</w:t></w:r></w:p>";
      continue;
    }
    body += "<w:p><w:r><w:t xml:space=\"preserve\">" + line.substr(0, open + 1) +
            "</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" + line.substr(open + 1) +
            "</w:t></w:r></w:p>";
  }
  rt::office::testing::write_zip(file, rt::office::testing::docx_package(body));
  return file;
}

// The document's paragraphs; a page break between copies reads "\f".
inline std::vector<std::string> docx_paragraphs(const std::filesystem::path& file) {
  return rt::office::testing::paragraphs_of(rt::office::testing::zip_part(file, "word/document.xml"));
}

}  // namespace ovmaster::testing
