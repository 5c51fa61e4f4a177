/*
 * Writes XML through a writer that puts its file in place only on commit. The tests open a target,
 * write elements and end by committing, abandoning or destroying the writer. Then they compare the
 * target's bytes and the names left in its folder, so that both a damaged target and a leftover
 * temporary file show up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/office/xml_writer.h"
#include "tests/temp_folder.h"

namespace rt::office {
namespace xml_writer_test {

// Binary mode keeps the bytes as they are on disk, without newline translation. A file that cannot
// be opened reads as "".
std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in the folder: a writer leaves the target or nothing, never its temporary file.
std::string names_in(const std::filesystem::path& folder) {
  // The semicolon after each name makes "uit.xml;" mean exactly one entry. Directory order is
  // unspecified, so comparing against more than one name would need sorting first.
  std::string names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names += e.path().filename().string() + ";";
  return names;
}

TEST(XmlWriter, ACommittedFileIsTheTargetInItsDeclaredEncodingWithItsTextEscaped) {
  const ovtest::TempFolder folder("ovrim-xml");
  // Both rounds use the same folder, so the second commits over the file of the first. Syncing
  // must not change the bytes.
  for (const bool sync : {false, true}) {
    SCOPED_TRACE(sync);
    XmlWriter x;
    ASSERT_TRUE(x.create(folder / "uit.xml", {.encoding = "ISO-8859-1", .sync = sync}));
    // The end() closes Data only. Lijst stays open, and the commit has to write its closing tag.
    ASSERT_TRUE(x.comment("gemaakt") && x.start("Lijst") && x.attribute("Tijd", "2026-12-17T06:00:00Z") &&
                x.element("Naam", "Boer & Zn <\xC3\xA9\xC3\xA9n>") && x.start("Data") && x.raw("QUJD") && x.end());
    ASSERT_TRUE(x.commit()) << static_cast<int>(x.fault());
    EXPECT_FALSE(x.is_open());
    EXPECT_EQ(file_text(folder / "uit.xml"),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!--gemaakt-->\n<Lijst Tijd=\"2026-12-17T06:00:00Z\">\n"
              "  <Naam>Boer &amp; Zn &lt;\xE9\xE9n&gt;</Naam>\n  <Data>QUJD</Data>\n</Lijst>\n");
    EXPECT_EQ(names_in(folder.path()), "uit.xml;");
  }
}

TEST(XmlWriter, AFileNotCommittedLeavesTheOldTargetAsItWas) {
  const ovtest::TempFolder folder("ovrim-xml");
  // The temporary stream is closed at the end of this statement, so the old content is on disk
  // before a writer opens the target.
  std::ofstream(folder / "uit.xml") << "oud";
  {
    XmlWriter x;
    ASSERT_TRUE(x.create(folder / "uit.xml", {}));
    ASSERT_TRUE(x.start("Lijst") && x.element("Naam", "nieuw"));
    x.abandon();
    EXPECT_FALSE(x.is_open());
    EXPECT_FALSE(x.element("Naam", "na"));  // nothing is written once it is dropped
  }
  {
    XmlWriter x;
    ASSERT_TRUE(x.create(folder / "uit.xml", {}));
    ASSERT_TRUE(x.start("Lijst"));
  }  // gone without its commit
  EXPECT_EQ(file_text(folder / "uit.xml"), "oud");
  EXPECT_EQ(names_in(folder.path()), "uit.xml;");
}

TEST(XmlWriter, ACommitReadsTheCompleteFileFirstAndARefusalLeavesTheOldTarget) {
  const ovtest::TempFolder folder("ovrim-xml");
  std::ofstream(folder / "uit.xml") << "oud";
  // The refusal has to come first: once the accepted round has replaced the target, "oud" would no
  // longer be there to check.
  for (const bool accepted : {false, true}) {
    SCOPED_TRACE(accepted);
    XmlWriter x;
    ASSERT_TRUE(x.create(folder / "uit.xml", {}));
    ASSERT_TRUE(x.start("Lijst") && x.element("Naam", "nieuw"));
    std::string read;
    // The check gets the path of the finished file while the target is still the old one. That
    // `read` holds the closing tag as well shows the document was completed before the call.
    const bool done = x.commit([&](const std::filesystem::path& written) {
      read = file_text(written);
      return accepted;
    });
    EXPECT_EQ(done, accepted);
    EXPECT_EQ(read, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Lijst>\n  <Naam>nieuw</Naam>\n</Lijst>\n");
    EXPECT_EQ(x.fault(), accepted ? XmlWriter::Fault::None : XmlWriter::Fault::Refused);
    // After acceptance the target must hold the very bytes the check has read.
    EXPECT_EQ(file_text(folder / "uit.xml"), accepted ? read : "oud");
    EXPECT_EQ(names_in(folder.path()), "uit.xml;");
  }
}

TEST(XmlWriter, AFolderThatIsNotThereIsToldAsTheCreateFault) {
  const ovtest::TempFolder folder("ovrim-xml");
  XmlWriter x;
  // The writer must not make the missing folder itself: the last check finds neither "weg" nor a
  // temporary file.
  EXPECT_FALSE(x.create(folder / "weg" / "uit.xml", {}));
  EXPECT_EQ(x.fault(), XmlWriter::Fault::Create);
  EXPECT_FALSE(x.is_open());
  EXPECT_FALSE(x.commit());
  EXPECT_EQ(names_in(folder.path()), "");
}

}  // namespace xml_writer_test
}  // namespace rt::office
