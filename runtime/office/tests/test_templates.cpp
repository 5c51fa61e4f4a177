#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/office/templates.h"
#include "runtime/office/tests/template_packages.h"
#include "tests/temp_folder.h"

namespace rt::office {
namespace {

namespace fs = std::filesystem;
using namespace testing;

class TemplateFile : public ::testing::Test {
protected:
  fs::path make(const std::string& name, const std::vector<ZipEntry>& entries) {
    const fs::path file = folder_ / name;
    write_zip(file, entries);
    return file;
  }

  // The paragraphs of `part` after filling a .docx whose body is `body` with `values`.
  std::vector<std::string> filled_docx(const std::string& body, const TemplateRecord& values,
                                       const std::string& part = "word/document.xml") {
    const fs::path source = make("brief.docx", docx_package(body));
    const TemplateResult result = fill_template(source, folder_ / "uit.docx", values);
    EXPECT_TRUE(result.ok) << result.message;
    return paragraphs_of(zip_part(folder_ / "uit.docx", part));
  }

  std::vector<std::string> filled_odt(const std::string& body, const TemplateRecord& values) {
    const fs::path source = make("brief.odt", odt_package(body));
    const TemplateResult result = fill_template(source, folder_ / "uit.odt", values);
    EXPECT_TRUE(result.ok) << result.message;
    return paragraphs_of(zip_part(folder_ / "uit.odt", "content.xml"));
  }

  // Whatever is in the folder besides the given names: nothing may be left half written.
  std::vector<std::string> leftovers(std::initializer_list<std::string> expected) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      const std::string name = entry.path().filename().string();
      if (std::find(expected.begin(), expected.end(), name) == expected.end()) out.push_back(name);
    }
    return out;
  }

  ovtest::TempFolder folder_{"ovrim-sjabloon"};
};

const TemplateRecord relation{{"naam", "Jansen & Zn <B.V.> \"'t Hoekje\""},
                              {"adres", "Dorpsstraat 1\nPostbus 12"},
                              {"plaats", "Ede"},
                              {"leeg", ""}};

// Placeholders however the text around them is cut into runs, in one table: the text of the
// first paragraph before and after.
TEST_F(TemplateFile, BracketedNamesAreFoundAcrossRunsAndOnlyWhereTheyAreWhole) {
  struct Case {
    const char* runs;  // w:r elements of one paragraph
    const char* expected;
  };
  const Case cases[] = {
      {R"(<w:r><w:t>Geachte [naam],</w:t></w:r>)", "Geachte Jansen & Zn <B.V.> \"'t Hoekje\","},
      {R"(<w:r><w:t>[</w:t></w:r><w:r><w:t>na</w:t></w:r><w:proofErr/><w:r><w:t>am</w:t></w:r><w:r><w:t>] in [PLAATS]</w:t></w:r>)",
       "Jansen & Zn <B.V.> \"'t Hoekje\" in Ede"},
      {R"(<w:hyperlink><w:r><w:t>[pla</w:t></w:r></w:hyperlink><w:r><w:t>ats][plaats]</w:t></w:r>)", "EdeEde"},
      {R"(<w:r><w:t>[adres]!</w:t></w:r>)", "Dorpsstraat 1\nPostbus 12!"},
      {R"(<w:r><w:t>[[plaats]] [onbekend] [plaats [leeg]</w:t></w:r>)", "[Ede] [onbekend] [plaats "},
      {R"(<w:r><w:t>[pl</w:t><w:tab/><w:t>aats] [plaats</w:t></w:r>)", "[pl\taats] [plaats"},
  };
  for (const Case& c : cases) {
    const auto paragraphs = filled_docx(std::string("<w:p>") + c.runs + "</w:p>", relation);
    ASSERT_FALSE(paragraphs.empty());
    EXPECT_EQ(paragraphs[0], c.expected) << c.runs;
  }
}

TEST_F(TemplateFile, TheValueTakesTheFormatOfTheRunThePlaceholderStartsInAndTheRestIsEmptied) {
  const fs::path source = make("brief.docx", docx_package(R"(<w:p><w:r><w:t xml:space="preserve">Geachte </w:t></w:r>)"
                                                          R"(<w:r><w:rPr><w:b/></w:rPr><w:t>[na</w:t></w:r>)"
                                                          R"(<w:r><w:rPr><w:i/></w:rPr><w:t>am]</w:t></w:r>)"
                                                          R"(<w:r><w:t>,</w:t></w:r></w:p>)"));
  ASSERT_TRUE(fill_template(source, folder_ / "uit.docx", {{"naam", " de Vries "}}).ok);
  pugi::xml_document doc;
  const std::string xml = zip_part(folder_ / "uit.docx", "word/document.xml");
  ASSERT_TRUE(doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
  const pugi::xpath_node_set runs = doc.select_nodes("//w:r");
  ASSERT_EQ(runs.size(), 4u);
  const pugi::xml_node bold = runs[1].node();
  EXPECT_TRUE(bold.child("w:rPr").child("w:b"));
  EXPECT_STREQ(bold.child("w:t").text().get(), " de Vries ");
  EXPECT_STREQ(bold.child("w:t").attribute("xml:space").value(), "preserve");
  EXPECT_STREQ(runs[2].node().child("w:t").text().get(), "");
  // The declaration stays, so the word processor reads the part as it did.
  EXPECT_TRUE(xml.starts_with(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)")) << xml.substr(0, 80);
}

TEST_F(TemplateFile, OdtPlaceholdersAcrossSpansKeepTheFirstSpanAndWriteBlanksAsTheFormatCountsThem) {
  const auto paragraphs = filled_odt(
      R"(<text:p>Aan <text:span text:style-name="T1">[na</text:span><text:span>am]</text:span>,</text:p>)"
      R"(<text:p>[adres]</text:p><text:p>[postcode]<text:tab/>[plaats</text:p>)",
      {{"naam", "A  &  B"}, {"adres", "Laan 1\nBus 2"}, {"postcode", "1234 AB   "}, {"plaats", "x"}});
  ASSERT_EQ(paragraphs.size(), 3u);
  EXPECT_EQ(paragraphs[0], "Aan A  &  B,");
  EXPECT_EQ(paragraphs[1], "Laan 1\nBus 2");
  EXPECT_EQ(paragraphs[2], "1234 AB   \t[plaats");
  const std::string xml = zip_part(folder_ / "uit.odt", "content.xml");
  EXPECT_NE(xml.find(R"(<text:span text:style-name="T1">A <text:s/>&amp; <text:s/>B</text:span>)"), std::string::npos)
      << xml;
}

// Merge fields of both formats, simple and complex, in one table. A field the record does not
// name stays as it was.
TEST_F(TemplateFile, MergeFieldsOfBothFormatsTakeTheValue) {
  struct Case {
    bool odt;
    const char* paragraph;
    const char* expected;
  };
  const Case cases[] = {
      {false, R"(<w:p><w:r><w:t>Aan </w:t></w:r><w:fldSimple w:instr=" MERGEFIELD Naam \* MERGEFORMAT "><w:r><w:rPr><w:b/></w:rPr><w:t>«Naam»</w:t></w:r></w:fldSimple><w:r><w:t>.</w:t></w:r></w:p>)",
       "Aan Jansen & Zn <B.V.> \"'t Hoekje\"."},
      {false, R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> MERGEFIELD </w:instrText></w:r><w:r><w:instrText>"plaats" </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>«plaats»</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r><w:r><w:t>!</w:t></w:r></w:p>)",
       "Ede!"},
      {false, R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/><w:instrText> MERGEFIELD adres</w:instrText><w:fldChar w:fldCharType="end"/></w:r></w:p>)",
       "Dorpsstraat 1\nPostbus 12"},
      {false, R"(<w:p><w:fldSimple w:instr=" MERGEFIELD Land "><w:r><w:t>«Land»</w:t></w:r></w:fldSimple><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)",
       "«Land»1"},
      {true, R"(<text:p>Aan <text:span text:style-name="T1"><text:database-display text:table-name="t" text:table-type="table" text:column-name="Naam" text:database-name="d">&lt;Naam&gt;</text:database-display></text:span>.</text:p>)",
       "Aan Jansen & Zn <B.V.> \"'t Hoekje\"."},
      {true, R"(<text:p><text:placeholder text:placeholder-type="text">&lt;plaats&gt;</text:placeholder>, <text:user-field-get text:name="adres">x</text:user-field-get> <text:database-display text:column-name="land">&lt;land&gt;</text:database-display></text:p>)",
       "Ede, Dorpsstraat 1\nPostbus 12 <land>"},
  };
  for (const Case& c : cases) {
    const auto paragraphs = c.odt ? filled_odt(c.paragraph, relation) : filled_docx(c.paragraph, relation);
    ASSERT_EQ(paragraphs.size(), 1u) << c.paragraph;
    EXPECT_EQ(paragraphs[0], c.expected) << c.paragraph;
  }
  // The complex field's value stands in the format its shown result had.
  const std::string xml = zip_part(folder_ / "uit.docx", "word/document.xml");
  EXPECT_NE(xml.find(R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>)"),
            std::string::npos)
      << "the page number field is left as it was: " << xml;
  filled_docx(cases[1].paragraph, relation);
  const std::string with_field = zip_part(folder_ / "uit.docx", "word/document.xml");
  EXPECT_NE(with_field.find(R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">Ede</w:t></w:r>)"), std::string::npos)
      << with_field;
  EXPECT_EQ(with_field.find("fldChar"), std::string::npos) << with_field;
  // A value that holds brackets is never taken for a placeholder.
  EXPECT_EQ(filled_docx(R"(<w:p><w:fldSimple w:instr=" MERGEFIELD Naam "><w:r><w:t>«Naam»</w:t></w:r></w:fldSimple><w:r><w:t xml:space="preserve"> [plaats]</w:t></w:r></w:p>)",
                        {{"naam", "[plaats]"}, {"plaats", "Ede"}}),
            std::vector<std::string>{"[plaats] Ede"});
}

TEST_F(TemplateFile, AFilledLetterFillsItsHeadersAndFootersToo) {
  const fs::path docx = make("brief.docx", docx_package("<w:p><w:r><w:t>[naam]</w:t></w:r></w:p>",
                                                        "<w:p><w:r><w:t>Kop [plaats]</w:t></w:r></w:p>"));
  ASSERT_TRUE(fill_template(docx, folder_ / "uit.docx", relation).ok);
  EXPECT_EQ(paragraphs_of(zip_part(folder_ / "uit.docx", "word/header1.xml")), std::vector<std::string>{"Kop Ede"});

  const fs::path odt = make("brief.odt", odt_package("<text:p>[naam]</text:p>", "<text:p>Kop [plaats]</text:p>"));
  ASSERT_TRUE(fill_template(odt, folder_ / "uit.odt", relation).ok);
  EXPECT_EQ(paragraphs_of(zip_part(folder_ / "uit.odt", "styles.xml")), std::vector<std::string>{"Kop Ede"});
}

// A template set up for the word processor's own merge names that merge's data source; the
// finished letter no longer does, or opening it would ask for a source that is gone.
TEST_F(TemplateFile, TheFinishedLetterForgetsTheWordProcessorsMergeSource) {
  auto package = docx_package("<w:p><w:r><w:t>[naam]</w:t></w:r></w:p>");
  package.push_back({"word/settings.xml",
                     "<w:settings " + std::string(docx_namespaces) +
                         R"(><w:zoom w:percent="100"/><w:mailMerge><w:mainDocumentType w:val="formLetters"/>)"
                         R"(<w:dataType w:val="textFile"/><w:query w:val="SELECT * FROM C:\Temp\ov123.tmp"/>)"
                         R"(</w:mailMerge><w:defaultTabStop w:val="708"/></w:settings>)"});
  const fs::path source = make("brief.docx", package);
  ASSERT_TRUE(merge_template(source, folder_ / "uit.docx", {relation}).ok);
  const std::string settings = zip_part(folder_ / "uit.docx", "word/settings.xml");
  EXPECT_EQ(settings.find("mailMerge"), std::string::npos) << settings;
  EXPECT_NE(settings.find(R"(<w:zoom w:percent="100"/><w:defaultTabStop w:val="708"/>)"), std::string::npos) << settings;
}

// Every entry that holds no text to fill is the same as in the template, in the same place and
// with the same compression; the .odt package's "mimetype" stays first and stored. The letter
// is the user's to change, whatever the template's permissions.
TEST_F(TemplateFile, EverythingElseInThePackageIsCopiedAsItStands) {
  for (const char* name : {"brief.docx", "brief.odt"}) {
    const bool odt = fs::path(name).extension() == ".odt";
    const fs::path source =
        make(name, odt ? odt_package("<text:p>[naam]</text:p>") : docx_package("<w:p><w:r><w:t>[naam]</w:t></w:r></w:p>"));
    const fs::path target = folder_ / (std::string("uit") + (odt ? ".odt" : ".docx"));
    // A template kept read-only gives a letter that can be changed and saved all the same.
    fs::permissions(source, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ASSERT_TRUE(merge_template(source, target, {relation, relation}).ok);
    EXPECT_NE(fs::status(target).permissions() & fs::perms::owner_write, fs::perms::none);
    const auto before = zip_entries(source);
    const auto after = zip_entries(target);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].name, before[i].name);
      EXPECT_EQ(after[i].method, before[i].method) << before[i].name;
      const bool filled = before[i].name == "word/document.xml" || before[i].name == "content.xml";
      if (filled) continue;
      EXPECT_EQ(after[i].crc, before[i].crc) << before[i].name;
      EXPECT_EQ(after[i].compressed_size, before[i].compressed_size) << before[i].name;
    }
    if (odt) {
      EXPECT_EQ(after[0].name, "mimetype");
      EXPECT_EQ(after[0].method, ZIP_CM_STORE);
    }
  }
}

// The body once per record with a page break between the copies, never after the last; the
// closing section stays once, at the end; what must be unique in a document stays so.
TEST_F(TemplateFile, AMergeRepeatsTheBodyPerRecordWithPageBreaksBetween) {
  const std::string body = R"(<w:p w14:paraId="1A2B3C4D"><w:bookmarkStart w:id="0" w:name="aanhef"/><w:r><w:t>Beste [naam]</w:t></w:r><w:bookmarkEnd w:id="0"/></w:p>)"
                           R"(<w:p><w:r><w:drawing><wp:inline><wp:docPr id="1" name="Logo"/></wp:inline></w:drawing></w:r></w:p>)";
  const fs::path source = make("brief.docx", docx_package(body, "<w:p><w:r><w:t>Kop</w:t></w:r></w:p>"));
  const std::vector<TemplateRecord> records{{{"naam", "Anna"}}, {{"naam", "Bram"}}, {{"naam", "Cor"}}};
  const TemplateResult result = merge_template(source, folder_ / "uit.docx", records);
  ASSERT_TRUE(result.ok) << result.message;
  const std::string xml = zip_part(folder_ / "uit.docx", "word/document.xml");
  EXPECT_EQ(paragraphs_of(xml), (std::vector<std::string>{"Beste Anna", "", "\f", "Beste Bram", "", "\f", "Beste Cor", ""}));
  EXPECT_TRUE(xml.ends_with(R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>)")) << xml;
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str()));
  EXPECT_EQ(doc.select_nodes("//w:sectPr").size(), 1u);
  EXPECT_EQ(doc.select_nodes("//w:bookmarkStart[@w:name='aanhef']").size(), 1u);
  EXPECT_EQ(doc.select_nodes("//*[@w14:paraId='1A2B3C4D']").size(), 1u);
  std::set<std::string> ids;
  for (pugi::xpath_node x : doc.select_nodes("//wp:docPr")) ids.insert(x.node().attribute("id").value());
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_EQ(paragraphs_of(zip_part(folder_ / "uit.docx", "word/header1.xml")), std::vector<std::string>{"Kop"});

  const fs::path odt = make("brief.odt", odt_package(R"(<text:p>Beste <text:bookmark text:name="b"/>[naam]</text:p>)"));
  ASSERT_TRUE(merge_template(odt, folder_ / "uit.odt", records).ok);
  const std::string content = zip_part(folder_ / "uit.odt", "content.xml");
  EXPECT_EQ(paragraphs_of(content), (std::vector<std::string>{"Beste Anna", "", "Beste Bram", "", "Beste Cor"}));
  pugi::xml_document odt_doc;
  ASSERT_TRUE(odt_doc.load_string(content.c_str()));
  EXPECT_EQ(odt_doc.select_nodes("//text:p[@text:style-name='OvrimPaginaEinde']").size(), 2u);
  EXPECT_TRUE(odt_doc.select_node(
      "//office:automatic-styles/style:style[@style:name='OvrimPaginaEinde']/style:paragraph-properties[@fo:break-after='page']"));
  EXPECT_EQ(odt_doc.select_nodes("//text:bookmark").size(), 1u);
  EXPECT_TRUE(odt_doc.select_node("//office:text/*[1][self::text:sequence-decls]")) << content;
}

// What XML cannot hold never reaches the letter: line ends of every kind become breaks, other
// control characters go, a byte that is no UTF-8 is read as the code page; a name's blanks
// around it do not count.
TEST_F(TemplateFile, ValuesAreMadeFitForTheDocument) {
  const TemplateRecord values{{" naam ", "a\r\nb\rc\x01" "d"}, {"plaats", "Caf\xE9"}};
  EXPECT_EQ(filled_docx("<w:p><w:r><w:t>[naam]|[plaats]</w:t></w:r></w:p>", values),
            std::vector<std::string>{"a\nb\ncd|Caf\xC3\xA9"});
  EXPECT_EQ(filled_odt("<text:p>[naam]|[plaats]</text:p>", values), std::vector<std::string>{"a\nb\ncd|Caf\xC3\xA9"});
}

// Each letter of a merge is exactly the letter the template gives for that record alone, whatever
// its values hold (what the XML escapes, line ends, blanks that .odt counts, brackets, characters
// outside the common planes) and whatever the template's own text holds.
TEST_F(TemplateFile, EachLetterOfAMergeIsTheLetterOfItsRecordAlone) {
  const std::string marker_like = "\xF3\xB0\x80\x80";  // U+F0000, private use
  const std::vector<std::string> values{"Jansen & Zn <B.V.> \"'t Hoekje\"", "", "[plaats]", "A  &  B", " voor",
                                        "regel 1\nregel 2", "tab\tstop", "\xC3\x86r\xC3\xB8 \xF0\x9F\x98\x80", marker_like};
  struct Case {
    bool odt;
    std::string body;
  };
  const Case cases[] = {
      {false, R"(<w:p><w:r><w:t>Aan [na</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>am] te [plaats]</w:t></w:r></w:p>)"
              R"(<w:p><w:fldSimple w:instr=" MERGEFIELD plaats "><w:r><w:t>x</w:t></w:r></w:fldSimple><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> MERGEFIELD naam </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>y</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)"},
      {false, "<w:p><w:r><w:t>[naam] " + marker_like + "</w:t></w:r></w:p>"},
      {true, R"(<text:p>Aan <text:span text:style-name="T1">[na</text:span>am] te [plaats]</text:p>)"
             R"(<text:p><text:placeholder text:placeholder-type="text">&lt;naam&gt;</text:placeholder> <text:database-display text:column-name="plaats">x</text:database-display></text:p>)"},
      {true, "<text:p>[naam] " + marker_like + "</text:p>"},
  };
  for (const Case& c : cases) {
    const std::string extension = c.odt ? ".odt" : ".docx";
    const fs::path source = make("brief" + extension, c.odt ? odt_package(c.body) : docx_package(c.body));
    const std::string part = c.odt ? "content.xml" : "word/document.xml";
    const std::string open = c.odt ? "<text:sequence-decls/>" : "<w:body>";
    const std::string close = c.odt ? "</office:text>" : "<w:sectPr>";
    const std::string parting =
        c.odt ? R"(<text:p text:style-name="OvrimPaginaEinde"/>)" : R"(<w:p><w:r><w:br w:type="page"/></w:r></w:p>)";
    auto body_of = [&](const std::string& xml) {
      const std::size_t from = xml.find(open) + open.size();
      return xml.substr(from, xml.find(close, from) - from);
    };

    std::vector<TemplateRecord> records{{{"naam", "Anna"}, {"plaats", "Ede"}}};
    for (const std::string& v : values) records.push_back({{"naam", v}, {"plaats", v + "!"}});
    ASSERT_TRUE(merge_template(source, folder_ / ("samen" + extension), records).ok) << c.body;
    std::string merged = body_of(zip_part(folder_ / ("samen" + extension), part));
    for (const TemplateRecord& record : records) {
      ASSERT_TRUE(fill_template(source, folder_ / ("los" + extension), record).ok);
      const std::string alone = body_of(zip_part(folder_ / ("los" + extension), part));
      const std::size_t end = merged.find(parting);
      EXPECT_EQ(merged.substr(0, end), alone) << c.body << "\nvalue: " << record.front().second;
      merged = end == std::string::npos ? "" : merged.substr(end + parting.size());
    }
  }
}

// A merge field the records lack would leave its name in every letter: the merge is refused,
// naming the fields it lacks (in the body or a header, in either of the forms the word
// processors write, however the instruction is cut) and the fields there are. A single letter
// keeps such a field as it stands, as it keeps a bracketed name it does not know.
TEST_F(TemplateFile, AMergeRefusesFieldsItsRecordsLackAndNamesTheFieldsThereAre) {
  const std::string unknown_fields =
      R"(<w:p><w:fldSimple w:instr=" MERGEFIELD Naam "><w:r><w:t>«Naam»</w:t></w:r></w:fldSimple></w:p>)"
      R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> MERGEFIELD </w:instrText></w:r>)"
      R"(<w:r><w:instrText>Adres\* MERGEFORMAT </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>)"
      R"(<w:r><w:t>«Adres»</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)"
      R"(<w:p><w:fldSimple w:instr=" MERGEFIELD naam "><w:r><w:t>«naam»</w:t></w:r></w:fldSimple>)"
      R"(<w:fldSimple w:instr=" MERGEFIELD Naw1 "><w:r><w:t>«Naw1»</w:t></w:r></w:fldSimple></w:p>)";
  const std::vector<TemplateRecord> records{{{"Nummer", "7"}, {"Naw1", "Bakker"}, {"Aanhef", "heer Bakker"}},
                                            {{"Nummer", "8"}, {"Naw1", "Claassen"}, {"Aanhef", "mevrouw Claassen"}}};
  const std::string known = " De samenvoegvelden zijn Nummer, Naw1 en Aanhef.";

  ASSERT_TRUE(write_docx(folder_ / "velden.docx", unknown_fields).ok);
  TemplateResult merged = merge_template(folder_ / "velden.docx", folder_ / "uit.docx", records);
  EXPECT_FALSE(merged.ok);
  EXPECT_EQ(merged.message,
            "Het sjabloon \"velden.docx\" bevat de samenvoegvelden «Naam» en «Adres», die niet bestaan." + known);
  EXPECT_EQ(leftovers({"velden.docx"}), std::vector<std::string>{});
  // The same is told before a merge is begun, given the fields it will have.
  EXPECT_EQ(template_problem(folder_ / "velden.docx", {"Nummer", "Naw1", "Aanhef"}), merged.message);
  EXPECT_EQ(template_problem(folder_ / "velden.docx"), "");
  const TemplateResult single = fill_template(folder_ / "velden.docx", folder_ / "los.docx", records[0]);
  ASSERT_TRUE(single.ok) << single.message;
  EXPECT_EQ(paragraphs_of(zip_part(folder_ / "los.docx", "word/document.xml")),
            (std::vector<std::string>{"«Naam»", "«Adres»", "«naam»Bakker"}));

  const fs::path header = make("kop.docx", docx_package("<w:p><w:r><w:t>[Naw1]</w:t></w:r></w:p>",
                                                        R"(<w:p><w:fldSimple w:instr=" MERGEFIELD Plaats "/></w:p>)"));
  merged = merge_template(header, folder_ / "uit.docx", records);
  EXPECT_EQ(merged.message, "Het sjabloon \"kop.docx\" bevat het samenvoegveld «Plaats», dat niet bestaat." + known);
  const fs::path odt = make("brief.odt", odt_package(R"(<text:p><text:database-display text:column-name="Adres">&lt;Adres&gt;</text:database-display> <text:user-field-get text:name="eigen">x</text:user-field-get></text:p>)"));
  merged = merge_template(odt, folder_ / "uit.odt", records);
  EXPECT_EQ(merged.message, "Het sjabloon \"brief.odt\" bevat het samenvoegveld «Adres», dat niet bestaat." + known);

  // With the fields the records have, each letter gets its values in both forms.
  const std::string fields = R"(<w:p><w:fldSimple w:instr=" MERGEFIELD Naw1 "><w:r><w:t>«Naw1»</w:t></w:r></w:fldSimple></w:p>)"
                             R"(<w:p><w:r><w:t xml:space="preserve">Geachte </w:t></w:r><w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
                             R"(<w:r><w:instrText xml:space="preserve"> MERGEFIELD  </w:instrText></w:r><w:r><w:instrText>Aanhef \* MERGEFORMAT </w:instrText></w:r>)"
                             R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>«Aanhef»</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)"
                             R"(<w:r><w:t>,</w:t></w:r></w:p>)";
  ASSERT_TRUE(write_docx(folder_ / "goed.docx", fields).ok);
  EXPECT_EQ(template_problem(folder_ / "goed.docx", {"Nummer", "Naw1", "Aanhef"}), "");
  merged = merge_template(folder_ / "goed.docx", folder_ / "uit.docx", records);
  ASSERT_TRUE(merged.ok) << merged.message;
  EXPECT_EQ(paragraphs_of(zip_part(folder_ / "uit.docx", "word/document.xml")),
            (std::vector<std::string>{"Bakker", "Geachte heer Bakker,", "\f", "Claassen", "Geachte mevrouw Claassen,"}));
}

// A header that names a field gives each letter of a merge a section of its own, with its own
// filled header (and the header's own relationships, a logo); a header without fields stays
// shared. The sections are followed through the relationships as the word processor would.
TEST_F(TemplateFile, AMergeGivesEachLetterItsOwnHeaderWhenTheHeaderNamesAField) {
  const std::string rels_ns = R"(xmlns="http://schemas.openxmlformats.org/package/2006/relationships")";
  const std::string header_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
  const std::string footer_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer";
  const std::string logo_rels = "<Relationships " + rels_ns + R"(><Relationship Id="rId1" Type="image" Target="media/image1.png"/></Relationships>)";
  // Two sections per letter: the template's own after the salutation, and the closing one.
  std::string document = docx_document(
      R"(<w:p><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rId7"/></w:sectPr></w:pPr><w:r><w:t>Beste [naam]</w:t></w:r></w:p>)"
      R"(<w:p><w:r><w:t>Groet</w:t></w:r><w:r><w:drawing><wp:inline><wp:docPr id="2" name="Handtekening"/></wp:inline></w:drawing></w:r></w:p>)");
  document.replace(document.rfind("<w:sectPr>"), 10,
                   R"(<w:sectPr><w:headerReference w:type="default" r:id="rId7"/><w:footerReference w:type="default" r:id="rId8"/>)");
  document.replace(document.find("<w:document "), 12,
                   R"(<w:document xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )");
  const fs::path source = make(
      "brief.docx",
      {{"[Content_Types].xml",
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="document"/><Override PartName="/word/header1.xml" ContentType="header"/>)"
        R"(<Override PartName="/word/footer1.xml" ContentType="footer"/></Types>)"},
       {"word/_rels/document.xml.rels",
        "<Relationships " + rels_ns + R"(><Relationship Id="rId7" Type=")" + header_type +
            R"(" Target="header1.xml"/><Relationship Id="rId8" Type=")" + footer_type + R"(" Target="footer1.xml"/></Relationships>)"},
       {"word/document.xml", document},
       {"word/header1.xml",
        docx_header(R"(<w:p><w:r><w:t>Kop voor [naam]</w:t></w:r><w:r><w:drawing><wp:inline><wp:docPr id="1" name="Logo"/></wp:inline></w:drawing></w:r></w:p>)")},
       {"word/_rels/header1.xml.rels", logo_rels},
       {"word/footer1.xml", docx_header("<w:p><w:r><w:t>Voet</w:t></w:r></w:p>")},
       {"word/media/image1.png", png_bytes, true}});
  const std::vector<TemplateRecord> records{{{"naam", "Anna"}}, {{"naam", "Bram"}}, {{"naam", "Cor"}}};
  const TemplateResult result = merge_template(source, folder_ / "uit.docx", records);
  ASSERT_TRUE(result.ok) << result.message;

  const fs::path out = folder_ / "uit.docx";
  pugi::xml_document doc, rels, types;
  const std::string xml = zip_part(out, "word/document.xml");
  ASSERT_TRUE(doc.load_string(xml.c_str()));
  ASSERT_TRUE(rels.load_string(zip_part(out, "word/_rels/document.xml.rels").c_str()));
  ASSERT_TRUE(types.load_string(zip_part(out, "[Content_Types].xml").c_str()));
  EXPECT_EQ(paragraphs_of(xml),
            (std::vector<std::string>{"Beste Anna", "Groet", "Beste Bram", "Groet", "Beste Cor", "Groet"}));
  const pugi::xpath_node_set sections = doc.select_nodes("//w:sectPr");
  ASSERT_EQ(sections.size(), 6u);
  // Drawings keep ids of their own across the letters and their headers.
  std::set<std::string> drawing_ids;
  std::size_t drawings = 0;
  auto count_drawings = [&](const pugi::xml_document& part) {
    for (pugi::xpath_node x : part.select_nodes("//wp:docPr")) {
      drawing_ids.insert(x.node().attribute("id").value());
      ++drawings;
    }
  };
  count_drawings(doc);
  for (std::size_t j = 0; j < 6; ++j) {
    SCOPED_TRACE(j);
    const std::size_t i = j / 2;  // the letter
    const pugi::xml_node section = sections[j].node();
    EXPECT_STREQ(section.first_child().name(), "w:headerReference");
    auto target = [&](const char* reference) {
      const std::string id = section.child(reference).attribute("r:id").value();
      return std::string(rels.document_element().find_child_by_attribute("Relationship", "Id", id.c_str())
                             .attribute("Target").value());
    };
    const std::string header = "word/" + target("w:headerReference");
    EXPECT_EQ(paragraphs_of(zip_part(out, header)), std::vector<std::string>{"Kop voor " + records[i][0].second});
    if (j % 2 == 1) {
      pugi::xml_document header_part;
      ASSERT_TRUE(header_part.load_string(zip_part(out, header).c_str()));
      count_drawings(header_part);
    }
    EXPECT_EQ(zip_part(out, "word/_rels/" + header.substr(5) + ".rels"), logo_rels);
    EXPECT_TRUE(types.document_element().find_child_by_attribute("Override", "PartName", ("/" + header).c_str()));
    if (j % 2 == 0) continue;  // the template's own section, as it was
    EXPECT_STREQ(section.child("w:type").attribute("w:val").value(), "nextPage");
    EXPECT_EQ(target("w:footerReference"), "footer1.xml");
  }
  // The first two letters end their section in their last paragraph: no empty line, no break.
  EXPECT_TRUE(doc.select_node("//w:body/w:p[2]/w:pPr/w:sectPr"));
  EXPECT_TRUE(doc.select_node("//w:body/w:p[4]/w:pPr/w:sectPr"));
  EXPECT_EQ(doc.select_nodes("//w:body/w:p").size(), 6u);
  EXPECT_EQ(drawings, 6u);
  EXPECT_EQ(drawing_ids.size(), drawings);
  EXPECT_FALSE(doc.select_node("//w:br"));
}

// The same for .odt: each letter after the first starts master pages of its own, whose header
// names its record; the first keeps the template's, filled.
TEST_F(TemplateFile, AMergeGivesEachOdtLetterItsOwnMasterPageWhenTheHeaderNamesAField) {
  const fs::path source = make("brief.odt", odt_package("\n <text:p>Beste [naam]</text:p>\n <text:p>Groet</text:p>\n",
                                                        "<text:p>Kop voor [naam]</text:p>"));
  const std::vector<TemplateRecord> records{{{"naam", "Anna"}}, {{"naam", "Bram"}}, {{"naam", "Cor"}}};
  const TemplateResult result = merge_template(source, folder_ / "uit.odt", records);
  ASSERT_TRUE(result.ok) << result.message;
  pugi::xml_document content, styles;
  ASSERT_TRUE(content.load_string(zip_part(folder_ / "uit.odt", "content.xml").c_str()));
  ASSERT_TRUE(styles.load_string(zip_part(folder_ / "uit.odt", "styles.xml").c_str()));
  const pugi::xpath_node_set salutations = content.select_nodes("//text:p[starts-with(., 'Beste')]");
  ASSERT_EQ(salutations.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const pugi::xml_node paragraph = salutations[i].node();
    EXPECT_EQ(std::string(paragraph.text().get()), "Beste " + records[i][0].second);
    std::string master = "Standard";
    if (i > 0) {
      const std::string style = paragraph.attribute("text:style-name").value();
      master = content.select_node(("//style:style[@style:name='" + style + "']").c_str())
                   .node().attribute("style:master-page-name").value();
    }
    const pugi::xml_node page = styles.select_node(("//style:master-page[@style:name='" + master + "']").c_str()).node();
    ASSERT_TRUE(page) << master;
    EXPECT_EQ(std::string(page.child("style:header").child("text:p").text().get()), "Kop voor " + records[i][0].second);
  }
  EXPECT_FALSE(content.select_node("//text:p[@text:style-name='OvrimPaginaEinde']"));
}

// What cannot be used is refused with a message that says what to do, and nothing is left at
// the target or beside it.
TEST_F(TemplateFile, WhatIsNoUsableTemplateIsRefusedAndLeavesNoFile) {
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return folder_ / name;
  };
  write_zip(folder_ / "goed.docx", docx_package("<w:p><w:r><w:t>[naam]</w:t></w:r></w:p>"));
  std::string good;
  {
    std::ifstream in(folder_ / "goed.docx", std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::string damaged = good;
  const std::size_t body = damaged.find("word/document.xml") + 40;  // inside the compressed body
  for (std::size_t i = body; i < body + 30; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);

  // Packages that declare parts bigger than they are, in the local and the central header alike.
  // The parts whose names start with `parts` get the size; the local header has the size at 22
  // and the name at 30, the central one at 24 and 46.
  auto declaring = [&](const std::string& name, const std::vector<ZipEntry>& entries, const std::string& parts,
                       std::uint32_t size) {
    write_zip(folder_ / name, entries);
    std::ifstream in(folder_ / name, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    for (const auto& [signature, size_at, name_at] : {std::tuple{"PK\x03\x04", 22, 30}, std::tuple{"PK\x01\x02", 24, 46}})
      for (std::size_t at = 0; (at = bytes.find(signature, at)) != std::string::npos; at += 4)
        if (bytes.compare(at + name_at, parts.size(), parts) == 0)
          for (int i = 0; i < 4; ++i) bytes[at + size_at + i] = static_cast<char>(size >> (8 * i));
    return write(name, bytes);
  };
  std::vector<ZipEntry> parts = docx_package("<w:p/>");
  for (int i = 2; i < 7; ++i) parts.push_back({"word/media/foto" + std::to_string(i) + ".png", png_bytes});

  struct Case {
    fs::path source;
    const char* message_part;
  };
  const Case cases[] = {
      {declaring("bom.docx", docx_package("<w:p/>"), "word/document.xml", 0xfffffff0u),
       "\"bom.docx\" bevat een onderdeel (word/document.xml) dat uitgepakt groter is dan 64 MB en wordt niet gelezen."},
      {declaring("veel.docx", parts, "word/media/foto", 60u << 20), "\"veel.docx\" is uitgepakt groter dan 256 MB en wordt niet gelezen."},
      {write("oud.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0')),
       "oudere indeling opgeslagen (.doc). Sla het in de tekstverwerker op als .docx of .odt"},
      {write("tekst.doc", "Beste [naam]"), "(.doc)"},
      {write("opmaak.rtf", "{\\rtf1 Beste [naam]}"), "(.doc)"},
      {write("tekst.docx", "Beste [naam]"), "is geen sjabloon van het type .docx of .odt"},
      {make("blad.docx", {{"xl/workbook.xml", "<workbook/>"}}), "is geen sjabloon van het type .docx of .odt"},
      {write("kapot.docx", damaged), "\"kapot.docx\" is beschadigd"},
      {write("half.docx", good.substr(0, good.size() / 2)), "\"half.docx\" is beschadigd"},
      {make("geenxml.docx", {{"word/document.xml", "<w:document><w:body>"}}), "\"geenxml.docx\" is beschadigd"},
      {folder_ / "weg.docx", "\"weg.docx\" bestaat niet"},
  };
  for (const Case& c : cases) {
    const TemplateResult result = fill_template(c.source, folder_ / "uit.docx", relation);
    EXPECT_FALSE(result.ok) << c.source;
    EXPECT_NE(result.message.find(c.message_part), std::string::npos) << result.message;
    EXPECT_FALSE(fs::exists(folder_ / "uit.docx")) << c.source;
    const TemplateResult merged = merge_template(c.source, folder_ / "uit.docx", {relation});
    EXPECT_EQ(merged.message, result.message);
    // What the file itself tells, before a letter is tried: all but a part damaged inside.
    const std::string problem = template_problem(c.source);
    EXPECT_TRUE(problem == result.message || (problem.empty() && result.message.find("beschadigd") != std::string::npos))
        << problem;
  }
  EXPECT_EQ(template_problem(folder_ / "weg.docx"), "Het sjabloon \"weg.docx\" bestaat niet.");
  EXPECT_EQ(template_problem(folder_ / "goed.docx"), "");
  EXPECT_EQ(leftovers({"goed.docx", "oud.doc", "tekst.doc", "opmaak.rtf", "tekst.docx", "blad.docx", "kapot.docx",
                       "half.docx", "geenxml.docx", "bom.docx", "veel.docx"}),
            std::vector<std::string>{});

  // Never over the template itself, never into a folder that is not there.
  const TemplateResult self = fill_template(folder_ / "goed.docx", folder_ / "goed.docx", relation);
  EXPECT_FALSE(self.ok);
  EXPECT_EQ(self.message, "Het nieuwe document mag het sjabloon zelf niet vervangen.");
  const TemplateResult nowhere = fill_template(folder_ / "goed.docx", folder_ / "geen" / "uit.docx", relation);
  EXPECT_FALSE(nowhere.ok);
  EXPECT_NE(nowhere.message.find("kan niet worden geschreven"), std::string::npos) << nowhere.message;
  std::ifstream in(folder_ / "goed.docx", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), good);
}

}  // namespace
}  // namespace rt::office
