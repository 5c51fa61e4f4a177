/*
 * Builds a complete workbook package as a list of zip entries, with the XML of each part put
 * together from strings. A shape chooses the variant, and a second function takes the same package
 * and swaps the first sheet's rows. The parts refer to one another by name, id and index, so a
 * change in one often needs its match in another: an added part needs its entry, its content type
 * and its relation.
 */
#pragma once
// Small workbook packages written by the tests themselves, in the shapes a spreadsheet program
// saves: a template, a macro workbook, one that keeps its texts as shared strings; each with a
// second sheet, a defined name, a calculation chain and formulas whose results are cached.

#include <string>
#include <vector>

#include "runtime/office/tests/template_packages.h"

namespace rt::office::testing {

// The fields are set apart from each other: turning macros on adds the project part but leaves
// main_type alone, so a caller who wants a macro workbook's type must give that as well. The
// defaults make a template with inline texts and no prefix.
struct WorkbookShape {
  // Declared for xl/workbook.xml, this type is what marks the package as a template or as an
  // ordinary workbook.
  std::string main_type = "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml";
  bool shared_strings = false;
  bool macros = false;
  std::string prefix;  // the main namespace's prefix with its colon ("x:"), or none
};

// Used as a C string, it ends at its first zero byte, so bytes put here must not contain one.
inline constexpr const char* vba_bytes = "\xD0\xCF\x11\xE0 macro project bytes";

// Sheet "Balans": A1 a title, A3/C3 a row with a gap at B3, B10 a SUM over B3:B9 (cached 0),
// D10 a formula with a text result. Sheet "Toelichting": a formula over Balans!B10 and a plain
// value.
inline std::vector<ZipEntry> workbook_package(const WorkbookShape& shape) {
  // The prefix reaches only xl/workbook.xml and the first sheet. The other parts use the default
  // namespace, so a prefixed package mixes both styles.
  const std::string p = shape.prefix;
  // Drops the colon: "x:" gives xmlns:x, and no prefix gives plain xmlns. A prefix passed without
  // its colon would lose its last letter here.
  const std::string ns = p.empty() ? "xmlns" : "xmlns:" + p.substr(0, p.size() - 1);
  // Finishes a cell's start tag that the caller left open, and adds the content; the caller writes
  // the closing tag. With shared strings the value is an index, so text("0") gives t="s" and a v
  // element holding 0. Otherwise it is the text itself. It is not escaped, so it must already be
  // valid XML.
  auto text = [&](const std::string& value) {
    return shape.shared_strings ? std::string(" t=\"s\"><" + p + "v>" + value + "</" + p + "v>")
                                : " t=\"inlineStr\"><" + p + "is><" + p + "t>" + value + "</" + p + "t></" + p + "is>";
  };
  std::string types = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                      R"(<Default Extension="xml" ContentType="application/xml"/>)";
  // The macro project gets its type through its extension, so it needs no Override of its own.
  if (shape.macros) types += R"(<Default Extension="bin" ContentType="application/vnd.ms-office.vbaProject"/>)";
  types += R"(<Override PartName="/xl/workbook.xml" ContentType=")" + shape.main_type + R"("/>)"
           R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
           R"(<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
           R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
           R"(<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>)";
  // This condition returns at the relations and at the entries. The three must stay together, or
  // the package would declare a part it does not hold, or hold one that nothing points to.
  if (shape.shared_strings)
    types += R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)";
  types += "</Types>";

  // The way into the package: from here a reader finds the workbook part, and from the workbook's
  // own relations the rest.
  const std::string rels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
      R"(</Relationships>)";

  // The relations in another order than the sheets: the first sheet is found by the workbook.
  std::string book_rels = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet1.xml"/>)"
      R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
      R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain" Target="calcChain.xml"/>)";
  // Relative targets count from the folder of the workbook part, so this is xl/sharedStrings.xml.
  // The first sheet's target above starts with a slash and counts from the package root, so a
  // reader has to resolve both forms.
  if (shape.shared_strings)
    book_rels += R"(<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";
  // Ids need only be unique, so rId6 may stand without rId5 when there are macros but no shared
  // strings.
  if (shape.macros)
    book_rels += R"(<Relationship Id="rId6" Type="http://schemas.microsoft.com/office/2006/relationships/vbaProject" Target="vbaProject.bin"/>)";
  book_rels += "</Relationships>";

  // The order of the sheet elements decides which sheet is first, and r:id leads to its part:
  // Balans, rId1, sheet1.xml. The prefix goes on element names only, since the attributes here
  // belong to no namespace or to r.
  const std::string book = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><)" + p + "workbook " + ns +
      R"(="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
      "<" + p + "workbookPr/><" + p + "sheets>"
      "<" + p + R"(sheet name="Balans" sheetId="1" r:id="rId1"/>)"
      "<" + p + R"(sheet name="Toelichting" sheetId="2" r:id="rId2"/>)"
      "</" + p + "sheets><" + p + "definedNames><" + p + R"(definedName name="Totaal">Balans!$B$10</)" + p +
      "definedName></" + p + "definedNames></" + p + "workbook>";

  // A cell's s attribute is an index from 0 into cellXfs: s="1" is the entry with number format
  // 164, s="2" the one with the bold font. Inserting an entry before these would restyle the cells
  // of the first sheet.
  const std::string styles = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="#.##0"/></numFmts>)"
      R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts>)"
      R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
      R"(<borders count="1"><border/></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
      R"(<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>)"
      R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>)"
      R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" applyFont="1"/></cellXfs>)"
      R"(</styleSheet>)";

  // Rows 2 and 4 to 9 do not exist, nor does B3, so filling them means inserting rows and cells in
  // their right order. The cached results fit the empty sheet: the sum is 0, so D10 says verlies.
  // With 1250 in B3 and -250 in B5 the sum becomes 1000 and D10 winst. In the shared form A1 and
  // A3 hold the indexes 0 and 1.
  const std::string sheet1 = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><)" + p + "worksheet " + ns +
      R"(="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><)" + p + R"(dimension ref="A1:D10"/><)" + p +
      "sheetData><" + p + R"(row r="1" spans="1:1"><)" + p + R"(c r="A1" s="2")" + text(shape.shared_strings ? "0" : "Jaarrekening") +
      "</" + p + "c></" + p + "row><" + p + R"(row r="3" spans="1:3"><)" + p + R"(c r="A3")" +
      text(shape.shared_strings ? "1" : "Oud") + "</" + p + "c><" + p + R"(c r="C3" s="1"><)" + p + "v>7</" + p + "v></" + p +
      "c></" + p + "row><" + p + R"(row r="10"><)" + p + R"(c r="B10" s="1"><)" + p + "f>SUM(B3:B9)</" + p + "f><" + p +
      "v>0</" + p + "v></" + p + "c><" + p + R"(c r="D10" t="str"><)" + p + R"(f>IF(B10&gt;0,"winst","verlies")</)" + p +
      "f><" + p + "v>verlies</" + p + "v></" + p + "c></" + p + "row></" + p + "sheetData></" + p + "worksheet>";

  // A1 depends on the other sheet, so its cached 0 goes stale when only the first sheet is filled:
  // with 1000 in Balans!B10 it should compute to 2000. B1 is a plain value without a formula.
  const std::string sheet2 = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
      R"(<row r="1"><c r="A1"><f>Balans!B10*2</f><v>0</v></c><c r="B1"><v>5</v></c></row>)"
      R"(</sheetData></worksheet>)";

  // Lists the cells that hold formulas, with i as the sheet's id. D10 has no i and takes that of
  // the entry before it, sheet 1. A formula added to or removed from the sheets above belongs in
  // this list too.
  const std::string chain = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="B10" i="1"/><c r="D10"/><c r="A1" i="2"/></calcChain>)";

  // The names have no leading slash here, while the content types write them with one; otherwise
  // the two must agree.
  std::vector<ZipEntry> entries = {{"[Content_Types].xml", types}, {"_rels/.rels", rels},
                                   {"xl/workbook.xml", book},      {"xl/_rels/workbook.xml.rels", book_rels},
                                   {"xl/styles.xml", styles},      {"xl/worksheets/sheet1.xml", sheet1},
                                   {"xl/worksheets/sheet2.xml", sheet2}, {"xl/calcChain.xml", chain}};
  // The position of each si is its index: 0 is Jaarrekening and 1 is Oud, as the first sheet uses
  // them. Both counts must follow when a text is added.
  if (shape.shared_strings)
    entries.push_back({"xl/sharedStrings.xml",
                       R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                       R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">)"
                       R"(<si><t>Jaarrekening</t></si><si><t>Oud</t></si></sst>)"});
  if (shape.macros) entries.push_back({"xl/vbaProject.bin", vba_bytes, true});
  return entries;
}

// The same package with the first sheet's rows as `rows` (the <row> elements, unprefixed).
inline std::vector<ZipEntry> workbook_package_with_rows(const std::string& rows) {
  // An ordinary workbook, not a template, and with the shape's other defaults: no shared strings,
  // so texts in the given rows have to be inline, and no prefix, which is why the rows must be
  // unprefixed. The styles remain, so s="1" and s="2" can be used.
  std::vector<ZipEntry> entries =
      workbook_package({.main_type = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"});
  // Only the data of the first sheet is replaced, so its name, type and relation still hold. The
  // rows go in as they are: they must be well-formed and in ascending order.
  for (ZipEntry& e : entries)
    if (e.name == "xl/worksheets/sheet1.xml")
      e.data = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
               R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
               rows + "</sheetData></worksheet>";
  return entries;
}

}  // namespace rt::office::testing
