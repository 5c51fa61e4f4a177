// A document kept in a record, opened as a copy: each copy in a folder of its own, under the
// document's bare name, never over a file that is there, and gone with the holder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/ui/kit/kept_document.h"
#include "tests/temp_folder.h"

namespace rt::ui {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(KeptDocument, EachCopyStandsAloneAndGoesWithItsHolder) {
  const ovtest::TempFolder base("ovrim-kept");
  // A file of the document's name where the user's temporary files are is not touched.
  { std::ofstream(base / "Contract.pdf") << "van een ander"; }
  fs::path first, second;
  {
    DocumentCopies copies(base.path());
    const auto a = copies.write("Contract.pdf", std::string("%PDF\0een", 8));
    const auto b = copies.write("Contract.pdf", "tweede");
    ASSERT_TRUE(a && b);
    first = *a;
    second = *b;
    EXPECT_EQ(first.filename(), "Contract.pdf");
    EXPECT_NE(first.parent_path(), second.parent_path());
    EXPECT_NE(first.parent_path(), base.path());
    EXPECT_EQ(read(first), std::string("%PDF\0een", 8));
    EXPECT_EQ(read(second), "tweede");
  }
  EXPECT_FALSE(fs::exists(first.parent_path()));
  EXPECT_FALSE(fs::exists(second.parent_path()));
  EXPECT_EQ(read(base / "Contract.pdf"), "van een ander");
}

// A kept name is data: its folder part never steers where the copy goes.
TEST(KeptDocument, AKeptNameKeepsItsLastPartOnly) {
  const ovtest::TempFolder base("ovrim-kept");
  DocumentCopies copies(base.path());
  struct Case {
    const char* kept;
    const char* file;
  };
  for (const Case& c : {Case{"..\\..\\boot.ini", "boot.ini"}, Case{"../../etc/passwd", "passwd"},
                        Case{"C:\\Stukken\\Getekend contract.docx", "Getekend contract.docx"}, Case{"..", "document"},
                        Case{"", "document"}}) {
    const auto copy = copies.write(c.kept, "x");
    ASSERT_TRUE(copy) << c.kept;
    EXPECT_EQ(copy->filename(), c.file) << c.kept;
    EXPECT_EQ(copy->parent_path().parent_path(), base.path()) << c.kept;
  }
}

}  // namespace
}  // namespace rt::ui
