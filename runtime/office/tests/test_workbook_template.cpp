#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/office/tests/workbook_packages.h"
#include "runtime/office/workbook_template.h"
#include "tests/temp_folder.h"
#include "tests/xlsx_reader.h"

namespace rt::office {
namespace {

namespace fs = std::filesystem;
using namespace testing;

class WorkbookTemplate : public ::testing::Test {
protected:
  fs::path make(const std::string& name, const WorkbookShape& shape) {
    const fs::path file = folder_ / name;
    write_zip(file, workbook_package(shape));
    return file;
  }

  std::vector<std::string> files() {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder_.path())) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  ovtest::TempFolder folder_{"ovrim-werkmap"};
};

const std::vector<WorkbookCell> figures = {
    {.row = 3, .column = 2, .value = 1250.0},           // the gap between A3 and C3
    {.row = 4, .column = 2, .value = -75.5},            // a new row between 3 and 10
    {.row = 3, .column = 1, .value = std::string("Vaste activa")},  // over an old text
    {.row = 2, .column = 4, .value = std::string("31-12-2023")},
    {.row = 10, .column = 4, .value = std::string(" Totaal ")},     // over a formula
    {.row = 12, .column = 27, .value = 3.0},            // column AA, below everything
};

// Every shape a user may hand over: the values land as numbers and texts, the package keeps
// what the user made, and nothing remembers the template or an old result.
TEST_F(WorkbookTemplate, FillsTheFirstSheetAndKeepsTheRest) {
  const std::string macro = "application/vnd.ms-excel.sheet.macroEnabled.main+xml";
  const std::string sheet = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
  struct Case {
    const char* name;
    WorkbookShape shape;
    std::string type_after;
    std::string extension;
  } cases[] = {
      {"sjabloon.xltx", {}, sheet, ".xlsx"},
      {"werkmap.xlsx", {.main_type = sheet}, sheet, ".xlsx"},
      {"gedeeld.xltx", {.shared_strings = true}, sheet, ".xlsx"},
      {"macro.xlsm", {.main_type = macro, .macros = true}, macro, ".xlsm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path source = make(c.name, c.shape);
    const std::string before = zip_part(source, "xl/worksheets/sheet1.xml");
    EXPECT_EQ(workbook_template_problem(source), "");
    EXPECT_EQ(workbook_extension(source), c.extension);
    const fs::path target = folder_ / ("uit" + c.extension);
    const TemplateResult result = fill_workbook_template(source, target, figures);
    ASSERT_TRUE(result.ok) << result.message;

    const std::vector<XlsxSheet> sheets = read_xlsx(target);
    ASSERT_EQ(sheets.size(), 2u);
    const XlsxSheet& first = sheets[0];
    auto cell = [&](const std::string& ref) { return first.cell(ref) ? *first.cell(ref) : XlsxCell{.type = "missing"}; };
    EXPECT_EQ(cell("B3").type, "n");
    EXPECT_EQ(cell("B3").value, "1250");
    EXPECT_EQ(cell("B4").value, "-75.5");
    EXPECT_EQ(cell("AA12").value, "3");
    EXPECT_EQ(cell("A3").type, "s");
    EXPECT_EQ(cell("A3").value, "Vaste activa");
    EXPECT_EQ(cell("D2").value, "31-12-2023");
    EXPECT_EQ(cell("D10").value, " Totaal ");
    EXPECT_EQ(cell("D10").formula, "") << "a cell set loses its formula";
    EXPECT_EQ(cell("A1").value, "Jaarrekening");
    EXPECT_TRUE(cell("A1").bold) << "untouched cells keep their style";
    EXPECT_EQ(cell("C3").number_format, "#.##0");
    // The sum is there to be worked out again, on both sheets.
    EXPECT_EQ(cell("B10").formula, "SUM(B3:B9)");
    EXPECT_EQ(cell("B10").value, "");
    EXPECT_EQ(cell("B10").number_format, "#.##0");
    EXPECT_EQ(sheets[1].cell("A1")->formula, "Balans!B10*2");
    EXPECT_EQ(sheets[1].cell("A1")->value, "");
    EXPECT_EQ(sheets[1].cell("B1")->value, "5");

    // Rows and cells in the order a reader requires.
    const std::string xml = read_part(target, "xl/worksheets/sheet1.xml");
    std::vector<std::size_t> at;
    for (const char* piece : {"r=\"A1\"", "r=\"A3\"", "r=\"B3\"", "r=\"C3\"", "r=\"B4\"", "r=\"B10\"", "r=\"D10\"", "r=\"AA12\""})
      at.push_back(xml.find(piece));
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()) && at.back() != std::string::npos) << xml;
    EXPECT_NE(xml.find("<row r=\"2\"><c r=\"D2\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("ref=\"A1:AA12\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("spans=\"1:3\""), std::string::npos) << "a row's old column hint is dropped";

    // The rest of the package as the user made it; no calculation chain, recalculation asked.
    EXPECT_EQ(zip_part(target, "xl/styles.xml"), zip_part(source, "xl/styles.xml"));
    const std::string book = read_part(target, "xl/workbook.xml");
    EXPECT_NE(book.find(R"(<definedName name="Totaal">Balans!$B$10</definedName>)"), std::string::npos) << book;
    EXPECT_NE(book.find(R"(<calcPr fullCalcOnLoad="1"/></workbook>)"), std::string::npos) << book;
    EXPECT_EQ(read_part(target, "xl/calcChain.xml"), "");
    EXPECT_EQ(read_part(target, "xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
    const std::string types = zip_part(target, "[Content_Types].xml");
    EXPECT_EQ(types.find("calcChain"), std::string::npos);
    EXPECT_NE(types.find("PartName=\"/xl/workbook.xml\" ContentType=\"" + c.type_after + "\""), std::string::npos)
        << types;
    if (c.shape.macros) {
      EXPECT_EQ(read_part(target, "xl/vbaProject.bin"), vba_bytes);
    }

    // Shared strings: a known text is used again, a new one added, the counts kept right.
    const std::string strings = read_part(target, "xl/sharedStrings.xml");
    if (c.shape.shared_strings) {
      EXPECT_NE(strings.find(R"(count="5" uniqueCount="5")"), std::string::npos) << strings;
      EXPECT_NE(strings.find(R"(<si><t xml:space="preserve"> Totaal </t></si>)"), std::string::npos) << strings;
      EXPECT_EQ(xml.find("inlineStr"), std::string::npos);
    } else {
      EXPECT_EQ(strings, "");
    }

    // The template is as it was; nothing half written stays beside the result.
    EXPECT_EQ(zip_part(source, "xl/worksheets/sheet1.xml"), before);
    fs::remove(target);
    EXPECT_EQ(files(), std::vector<std::string>{c.name});
    fs::remove(source);
  }
}

// A package that writes the main namespace with a prefix gets its new rows, cells and the
// calculation setting with that prefix too.
TEST_F(WorkbookTemplate, WritesInThePackagesOwnPrefix) {
  const fs::path source = make("x.xlsx", {.prefix = "x:"});
  ASSERT_TRUE(fill_workbook_template(source, folder_ / "uit.xlsx", figures).ok);
  const std::string xml = read_part(folder_ / "uit.xlsx", "xl/worksheets/sheet1.xml");
  EXPECT_NE(xml.find(R"(<x:row r="4"><x:c r="B4"><x:v>-75.5</x:v></x:c></x:row>)"), std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(<x:c r="A3" t="inlineStr"><x:is><x:t>Vaste activa</x:t></x:is></x:c>)"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("<row"), std::string::npos);
  EXPECT_NE(read_part(folder_ / "uit.xlsx", "xl/workbook.xml").find("<x:calcPr fullCalcOnLoad=\"1\"/>"), std::string::npos);
}

// A shared formula is written out in its first cell only. Set over that cell, the other cells of
// each such formula get it as their own, moved to where they stand as the spreadsheet program
// moves a copied formula; a shared formula whose first cell is not set stays shared.
TEST_F(WorkbookTemplate, CellsSharingAFormulaOfACellSetKeepItMovedToThem) {
  struct Case {
    const char* formula;   // in C of the case's first row
    const char* expected;  // in E of its second: a row down, two columns on
  } cases[] = {
      {"A1*2", "C2*2"},
      {"$A$1+A$1+$A1", "$A$1+C$1+$A2"},
      {"SUM(A1:B2)", "SUM(C2:D3)"},
      {"SUM(A:A)+SUM($B:$B)+SUM(1:1)+SUM($3:$3)", "SUM(C:C)+SUM($B:$B)+SUM(2:2)+SUM($3:$3)"},
      {"Blad2!A1+'Mijn ''blad'''!B2+Jan:Mrt!A1", "Blad2!C2+'Mijn ''blad'''!D3+Jan:Mrt!C2"},
      {"LOG10(A1)&\"A1 en \"\"B2\"\"\"", "LOG10(C2)&\"A1 en \"\"B2\"\"\""},
      {"Totaal*A1+Rente2026", "Totaal*C2+Rente2026"},
      {"SUM(Tabel1[Kolom A1])+Tabel1[[#Totals],[B2]]+A1", "SUM(Tabel1[Kolom A1])+Tabel1[[#Totals],[B2]]+C2"},
      {"XFC1+A1048576+1.5E+3+IF(A1>0,TRUE,#N/A)", "#REF!+#REF!+1.5E+3+IF(C2>0,TRUE,#N/A)"},
      {"_xlfn.CONCAT(a1,B1)", "_xlfn.CONCAT(C2,D2)"},
  };
  auto escaped = [](const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return out;
  };
  std::string rows;
  std::vector<WorkbookCell> set;
  int row = 1;
  for (std::size_t i = 0; i < std::size(cases); ++i, row += 3) {
    const std::string r = std::to_string(row), below = std::to_string(row + 1), si = std::to_string(i);
    rows += "<row r=\"" + r + "\"><c r=\"C" + r + "\"><f t=\"shared\" ref=\"C" + r + ":E" + below + "\" si=\"" + si + "\">" +
            escaped(cases[i].formula) + "</f><v>0</v></c></row><row r=\"" + below + "\"><c r=\"E" + below +
            "\"><f t=\"shared\" si=\"" + si + "\"/><v>0</v></c></row>";
    set.push_back({.row = row, .column = 3, .value = 1.0});
  }
  // A shared formula not touched, its cells without numbers as a file may write them.
  const std::string last = std::to_string(row);
  rows += "<row><c r=\"A" + last + "\"><f t=\"shared\" ref=\"A" + last + ":B" + last +
          "\" si=\"99\">F1*3</f><v>0</v></c><c><f t=\"shared\" si=\"99\"/><v>0</v></c></row>";
  const fs::path source = folder_ / "gedeeld.xlsx";
  write_zip(source, workbook_package_with_rows(rows));
  ASSERT_TRUE(fill_workbook_template(source, folder_ / "uit.xlsx", set).ok);

  const XlsxSheet first = read_xlsx(folder_ / "uit.xlsx")[0];
  row = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    ASSERT_TRUE(first.cell("C" + std::to_string(row)));
    EXPECT_EQ(first.cell("C" + std::to_string(row))->formula, "");
    ASSERT_TRUE(first.cell("E" + std::to_string(row + 1)));
    EXPECT_EQ(first.cell("E" + std::to_string(row + 1))->formula, c.expected);
    row += 3;
  }
  const std::string xml = read_part(folder_ / "uit.xlsx", "xl/worksheets/sheet1.xml");
  EXPECT_EQ(xml.find("si=\"0\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<f t=\"shared\" ref=\"A" + last + ":B" + last + "\" si=\"99\">F1*3</f>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<f t=\"shared\" si=\"99\"/>"), std::string::npos) << xml;
}

// What cannot be a template is refused with a message that says what to do, and leaves
// nothing behind.
TEST_F(WorkbookTemplate, RefusesWhatIsNoWorkbook) {
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return folder_ / name;
  };
  std::string whole;
  {
    const fs::path good = make("goed.xlsx", {});
    std::ifstream in(good, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(good);
  }
  const std::string ole = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(500, '\0');
  struct Case {
    fs::path source;
    std::string message;
  } cases[] = {
      {folder_ / "weg.xlsx", "Het sjabloon \"weg.xlsx\" bestaat niet."},
      {write("oud.xls", ole), "Het sjabloon \"oud.xls\" is in een oudere indeling opgeslagen (.xls). Sla het in het "
                              "rekenprogramma op als .xlsx en kies dat bestand."},
      {write("leeg.xls", ""), "Het sjabloon \"leeg.xls\" is in een oudere indeling opgeslagen (.xls). Sla het in het "
                              "rekenprogramma op als .xlsx en kies dat bestand."},
      {write("tekst.xlsx", "A;B\n1;2\n"), "Het bestand \"tekst.xlsx\" is geen werkmap van het type .xlsx, .xltx of "
                                          ".xlsm. Kies een .xlsx-bestand."},
      {write("half.xlsx", whole.substr(0, whole.size() / 2)), "Het sjabloon \"half.xlsx\" is beschadigd en kan niet "
                                                                "worden gelezen."},
      {[&] {
         const fs::path f = folder_ / "brief.docx";
         write_zip(f, {{"[Content_Types].xml",
                        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)"},
                       {"_rels/.rels",
                        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)"},
                       {"word/document.xml", "<w:document/>"}});
         return f;
       }(),
       "Het bestand \"brief.docx\" is geen werkmap van het type .xlsx, .xltx of .xlsm. Kies een .xlsx-bestand."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.filename().string());
    EXPECT_EQ(workbook_template_problem(c.source), c.message);
    const std::vector<std::string> before = files();
    const TemplateResult result = fill_workbook_template(c.source, folder_ / "uit.xlsx", figures);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(files(), before);
  }
}

// The target may not be the template, and a cell outside any sheet is refused before anything
// is written.
TEST_F(WorkbookTemplate, RefusesBadTargetsAndCells) {
  const fs::path source = make("sjabloon.xltx", {});
  struct Case {
    fs::path target;
    std::vector<WorkbookCell> cells;
    std::string message;
  } cases[] = {
      {source, figures, "De nieuwe werkmap mag het sjabloon zelf niet vervangen."},
      {folder_ / "nergens" / "uit.xlsx", figures, "kan niet worden geschreven: de map"},
      {folder_ / "uit.xlsx", {{.row = 0, .column = 1, .value = 1.0}}, "De cel in rij 0, kolom 1 ligt buiten het werkblad."},
      {folder_ / "uit.xlsx", {{.row = 1, .column = 16385, .value = 1.0}}, "buiten het werkblad"},
  };
  for (const Case& c : cases) {
    const TemplateResult result = fill_workbook_template(source, c.target, c.cells);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
    EXPECT_EQ(files(), std::vector<std::string>{"sjabloon.xltx"});
  }
}

}  // namespace
}  // namespace rt::office
