/*
 * Checks letter templates in a full round trip: a flat ODT letter is converted by LibreOffice to
 * docx and odt, `fill_template` and `merge_template` work on those, and the outcome goes through
 * LibreOffice again to PDF, whose text and word positions are compared with the records. Bold
 * formatting is checked earlier, in the XML of the filled file, by `shown_bold`. The steps share
 * one temporary folder and depend on file names: the stem chosen for an output later tells how
 * many pages and which header to expect. Without the external programs the test is skipped.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/office/templates.h"
#include "runtime/office/tests/template_packages.h"
#include "tests/libreoffice.h"
#include "tests/skip.h"
#include "tests/temp_folder.h"

namespace rt::office {
namespace {

namespace fs = std::filesystem;

// A letter as a word processor saves it: the salutation's placeholder typed in two goes with
// different formatting, an address merge field, a header (HEADER) that may name the relation.
constexpr std::string_view letter_fodt = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:styles>
  <style:default-style style:family="paragraph"><style:text-properties style:font-name="DejaVu Sans" fo:font-size="11pt"/></style:default-style>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="Vet" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="Schuin" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
  <style:page-layout style:name="A4"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm"
   fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/><style:header-style/></style:page-layout>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Standard" style:page-layout-name="A4">
   <style:header><text:p>HEADER</text:p></style:header>
  </style:master-page>
 </office:master-styles>
 <office:body>
  <office:text>
   <text:p>Geachte <text:span text:style-name="Vet">[na</text:span><text:span text:style-name="Schuin">am]</text:span>,</text:p>
   <text:p>Adres: <text:database-display text:table-name="adressen" text:table-type="table" text:column-name="adres" text:database-name="relaties">&lt;adres&gt;</text:database-display></text:p>
   <text:p>Met vriendelijke groet uit [plaats]</text:p>
  </office:text>
 </office:body>
</office:document>
)";

// The order of the pairs matters: the merge checks below read the name as `record[0]` and the
// place as `record[2]`. The address holds a line break on purpose, so that a value of two lines is
// tried as well.
TemplateRecord relation(const std::string& name, const std::string& place) {
  return {{"naam", name}, {"adres", "Dorpsstraat 1\nPostbus 12"}, {"plaats", place}};
}

// Whether the text that holds `value` stands in a bold run (docx) or a bold span (odt).
bool shown_bold(const fs::path& file, const std::string& value) {
  const bool odt = file.extension() == ".odt";
  const std::string xml = testing::zip_part(file, odt ? "content.xml" : "word/document.xml");
  pugi::xml_document doc;
  // By default pugixml drops text nodes of white space only; the extra flag keeps them. XML that
  // can't be parsed counts as not bold, so the caller's expectation fails.
  if (!doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata)) return false;
  if (!odt) {
    // pugixml compares the prefix as plain text, so this finds elements written literally as
    // `w:t`. The value must fill one such element entirely: a name spread over two runs matches
    // nothing and gives false. The first match decides.
    for (pugi::xpath_node x : doc.select_nodes("//w:t"))
      if (x.node().text().get() == value) return bool(x.node().parent().child("w:rPr").child("w:b"));
    return false;
  }
  for (pugi::xpath_node x : doc.select_nodes("//text:span")) {
    if (x.node().text().get() != value) continue;
    const std::string style = x.node().attribute("text:style-name").value();
    // In odt the span carries just a style name, so bold has to be looked up in that style's text
    // properties. The name is read from the span because the converted file need not keep the name
    // "Vet" from the source.
    return bool(doc.select_node(("//style:style[@style:name='" + style +
                                 "']/style:text-properties[@fo:font-weight='bold']")
                                    .c_str()));
  }
  return false;
}

// Templates made by the word processor, filled and merged here, and read back by the word
// processor: what a user opens is what the engine meant to write.
TEST(TemplateInWordProcessor, FilledAndMergedLettersReadBackAsWritten) {
  if (!ovtest::have_soffice())
    OVTEST_SKIP_MISSING("LibreOffice (soffice) or pdftotext is not installed here; tools/packages.sh installs them");
  ovtest::TempFolder folder("ovrim-sjabloon-lo");
  // "brief" names the relation in its header, "vast" has the same header for every letter.
  const std::vector<fs::path> flat{folder / "brief.fodt", folder / "vast.fodt"};
  for (const fs::path& file : flat) {
    std::string text(letter_fodt);
    // The 6 is the length of "HEADER". Were that word gone from the letter, `find` would return
    // npos and `replace` would throw. The stream on the next line is a temporary, closed at the
    // end of its statement, so the file is complete before LibreOffice opens it.
    text.replace(text.find("HEADER"), 6, file.stem() == "brief" ? "Kop voor [naam]" : "Kop van de firma");
    std::ofstream(file) << text;
  }
  for (const char* format : {"docx", "odt"}) {
    const std::string failure = ovtest::soffice_convert(flat, format, folder.path(), folder.path());
    ASSERT_EQ(failure, "");
  }

  // Ampersand, angle brackets and both kinds of quote all have a meaning in XML; the name must
  // come back on the page with exactly these characters.
  const std::string name = "Jansen & Zn <B.V.> \"'t Hoekje\"";
  const std::vector<TemplateRecord> records{relation(name, "Ede"), relation("Bakker", "Putten"),
                                            relation("Claassen", "Zwolle")};
  std::vector<fs::path> results;
  for (const char* ext : {".docx", ".odt"}) {
    const fs::path source = folder / (std::string("brief") + ext);
    const fs::path filled = folder / (std::string("gevuld") + ext);
    const fs::path merged = folder / (std::string("samengevoegd") + ext);
    const TemplateResult fill = fill_template(source, filled, records[0]);
    ASSERT_TRUE(fill.ok) << fill.message;
    const TemplateResult merge = merge_template(source, merged, records);
    ASSERT_TRUE(merge.ok) << merge.message;
    // The placeholder starts in the bold span as "[na" and ends in the italic one as "am]". The
    // value is expected to take the formatting of the part where it starts.
    EXPECT_TRUE(shown_bold(filled, name)) << filled;
    results.push_back(filled);
    results.push_back(merged);
    // A header without a placeholder is the other case for merging: the same text has to stand on
    // the page of every letter.
    const fs::path shared = folder / (std::string("vast-samengevoegd") + ext);
    const TemplateResult with_shared_header = merge_template(folder / (std::string("vast") + ext), shared, records);
    ASSERT_TRUE(with_shared_header.ok) << with_shared_header.message;
    results.push_back(shared);
  }
  ASSERT_EQ(ovtest::soffice_convert(results, "pdf", folder.path(), folder.path()), "");

  for (const fs::path& result : results) {
    SCOPED_TRACE(result.filename().string());
    fs::path pdf = result;
    pdf.replace_extension(".pdf");
    // Just the file with stem "gevuld" was made from one record; the other stems come from merging
    // three records, hence three pages against one.
    const bool merged = result.stem() != "gevuld";
    const bool shared_header = result.stem() == "vast-samengevoegd";
    auto header = [&](const std::string& relation) {
      return shared_header ? std::string("Kop van de firma") : "Kop voor " + relation;
    };
    ASSERT_EQ(ovtest::pdf_pages(pdf), merged ? 3 : 1);
    const std::string page = ovtest::pdf_text(pdf, 1, 1);
    EXPECT_NE(page.find("Geachte " + name + ","), std::string::npos) << page;
    // The newline in the search text is part of the check: the break inside the address must end
    // the line on the page too, not turn into a space.
    EXPECT_NE(page.find("Adres: Dorpsstraat 1\n"), std::string::npos) << page;
    EXPECT_NE(page.find("Postbus 12"), std::string::npos) << page;
    EXPECT_NE(page.find("Met vriendelijke groet uit Ede"), std::string::npos) << page;
    EXPECT_NE(page.find(header(name)), std::string::npos) << page;
    if (!merged) continue;

    // One letter per page, each with its own header or the shared one, each starting where the
    // first one does.
    std::map<int, double> salutation_top;
    for (const ovtest::PdfWord& word : ovtest::pdf_words(pdf))
      if (word.text == "Geachte") salutation_top.emplace(word.page, word.y_min);
    // With three pages in the PDF, three entries mean that every page has a salutation. The
    // `operator[]` below relies on this, since it would quietly insert 0 for an absent page.
    ASSERT_EQ(salutation_top.size(), 3u);
    for (int p = 2; p <= 3; ++p) {
      // An empty paragraph left before a later letter would push its salutation down by a whole
      // line, well beyond this tolerance.
      EXPECT_NEAR(salutation_top[p], salutation_top[1], 0.5) << "page " << p;
      const std::string text = ovtest::pdf_text(pdf, p, p);
      // Pages count from 1 and records from 0: page 2 belongs to `records[1]`, Bakker in Putten.
      const TemplateRecord& record = records[static_cast<std::size_t>(p - 1)];
      EXPECT_NE(text.find("Geachte " + record[0].second + ","), std::string::npos) << text;
      EXPECT_NE(text.find("groet uit " + record[2].second), std::string::npos) << text;
      EXPECT_NE(text.find(header(record[0].second)), std::string::npos) << text;
      // Jansen occurs in the first record alone, so finding it on page 2 or 3 would mean that text
      // or a header of the first letter was carried over.
      EXPECT_EQ(text.find("Jansen"), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace rt::office
