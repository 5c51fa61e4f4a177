/*
 * Checks six table definitions against figures written out by hand, and checks that the two
 * plain-file tables look up their file name on the calling thread. The first test registers the
 * tables, sets three file names and compares each definition with its row. The second gives one
 * setting a different value on two threads and asks both definitions for the name.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "ovbase/dictionary/bst.h"
#include "ovbase/dictionary/layout_tables.h"
#include "ovbase/dictionary/tests/table_checks.h"

namespace {

using table_checks::Figures;
using table_checks::KeyCount;

TEST(LayoutTables, EveryTableHasTheFiguresOfTheCatalogue) {
  register_layout_tables();
  // Set before the rows are compared, because those rows spell out the resulting file names as
  // text.
  BST::MEMOSYSTEEM = std::string("MEMO.001");
  BST::LOGMAIL = std::string("LOGMAIL.001");
  BST::EXPORT = "export.txt";
  using S = rt::Storage;
  const Figures figures[] = {
      {LAYOUT::definition(), "LAYOUT", "LAY", "Layout", "LAYOUT", 10, 0, 89, KeyCount{1, "NummerKey", {"NummerKey"}},
       1, 2, {}, S::Local, false},
      {LAYOUTCONTROL::definition(), "LAYOUTCONTROL", "LYC", "LayoutControl", "LAYOUTCO", 21, 0, 296,
       KeyCount{1, "", {}}, 0, 3, {"LAYOUT"}, S::Local, false},
      {MEMOSYSTEEM::definition(), "MEMOSYSTEEM", "MMS", "MemoSysteem", "MEMO.001", 4, 1, 11,
       KeyCount{1, "CodeKey", {}}, 0, 0, {}, S::Server},
      {LOGMAIL::definition(), "LOGMAIL", "LGM", "LogMail", "LOGMAIL.001", 7, 0, 202, KeyCount{2, "", {}}, 0, 0,
       {"RELATIE"}, S::Server},
      {EXPORT::definition(), "EXPORT", "EXP", "Export", "export.txt", 1, 0, 1024, KeyCount{0, "", {}}, 0, 0, {},
       S::Ascii, false},
      {CLIEOP03::definition(), "CLIEOP03", "CLI", "Clieop03", "export.txt", 1, 0, 52, KeyCount{0, "", {}}, 0, 0, {},
       S::Dos, false},
  };
  for (const Figures& f : figures) table_checks::expect_figures(f);
}

// Each thread exports to its own file: the name is read on the opening thread when the file
// is opened, never fixed when the table is defined.
TEST(LayoutTables, PlainFilesOpenTheFileNamedOnTheirOwnThread) {
  BST::EXPORT = "main.txt";
  std::string export_name, clieop_name;
  std::thread other([&] {
    BST::EXPORT = "other.txt";
    export_name = EXPORT::definition().info.file_name();
    clieop_name = CLIEOP03::definition().info.file_name();
  });
  // The lambda writes both strings by reference, so they may be read only after the join.
  other.join();
  EXPECT_EQ(export_name, "other.txt");
  EXPECT_EQ(clieop_name, "other.txt");
  // A setting shared between threads would give other.txt here.
  EXPECT_EQ(EXPORT::definition().info.file_name(), "main.txt");
}

}  // namespace
