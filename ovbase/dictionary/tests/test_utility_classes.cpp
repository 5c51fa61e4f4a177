/*
 * Exercises three helpers of the dictionary: splitting and rebuilding display pictures, finding
 * and creating special folders, and dispatching table operations to trigger hooks. The picture
 * tests work on strings alone, while the folder tests run against a temporary home with changed
 * environment variables. The trigger tests first feed operation codes straight to a recording
 * manager, then let real writes to a SQLite store reach the same hooks. Environment, working
 * directory and installed store are shared by the whole process, so the tests that change them put
 * them back or remove them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ovbase/dictionary/picture_parts.h"
#include "ovbase/dictionary/special_folder.h"
#include "ovbase/dictionary/trigger_manager.h"
#include "runtime/data/file_manager.h"
#include "runtime/data/sqlite_driver.h"
#include "runtime/data/stores.h"
#include "runtime/data/table.h"
#include "runtime/data/transaction.h"
#include "tests/temp_folder.h"

namespace fs = std::filesystem;

namespace ovbase {
namespace {

// ------------------------------------------------------------------------------------------
// Pictures

TEST(StringPicture, PicturesComeApartAndBuildBack) {
  struct Case {
    const char* picture;
    const char* rebuilt;
  };
  // Rebuilding normalises: letters that belong to the picture's syntax become capitals and
  // trailing spaces go, so "@e9`2b" gives "@E9`2B". Text between tildes and the pattern of a @P
  // picture keep their case.
  for (Case c : {
           Case{"@N-12`2B", "@N-12`2B"},
           Case{"@N12.2", "@N12."},  // the point is read as grouping: no separator, no places
           Case{"@n12_`2", "@N12_`2"},
           Case{"@N(12.`2)", "@N(12.`2)"},
           Case{"@N*10v2-", "@N*10v2-"},
           Case{"@N$$9.`2", "@N$$9.`2"},
           Case{"@N~EUR ~12`2~ p.st.~b", "@N~EUR ~12`2~ p.st.~B"},
           Case{"@D6", "@D6"},
           Case{"@d06", "@D06"},
           Case{"@D06.>20B", "@D06.>20B"},
           Case{"@D6-<", "@D6-<"},
           Case{"@t04`b", "@T04`B"},
           Case{"@E12.1", "@E12.1"},
           Case{"@e9`2b", "@E9`2B"},
           Case{"@S30   ", "@S30"},
           Case{"@P##-##PB", "@P##-##PB"},
           Case{"@p#P#p", "@p#P#p"},  // the capital is part of the pattern
           Case{"@k####  ^^k", "@K####  ^^K"},
       }) {
    StringPicture p;
    ASSERT_EQ(p.ParsePicture(c.picture), 0) << c.picture;
    // The kind is the letter after the @, in the case it was written: "n" for "@n12_`2".
    // CreatePicture has to accept both cases.
    const std::string kind(1, c.picture[1]);
    EXPECT_EQ(p.CreatePicture(kind), c.rebuilt) << c.picture;
    EXPECT_EQ(p.Pic, c.rebuilt) << c.picture;
    // What was built parses to the same picture again.
    StringPicture again;
    ASSERT_EQ(again.ParsePicture(c.rebuilt), 0);
    EXPECT_EQ(again.CreatePicture(kind), c.rebuilt);
  }
}

TEST(StringPicture, PartsOfNumericAndDatePictures) {
  StringPicture p;
  ASSERT_EQ(p.ParsePicture("@N-12`2B"), 0);
  EXPECT_EQ(p.SignBefore, "-");
  EXPECT_EQ(p.Size, "12");
  EXPECT_EQ(p.Grouping, "");
  EXPECT_EQ(p.Separator, "`");
  EXPECT_EQ(p.Places, "2");
  EXPECT_EQ(p.B, "B");

  // The same object is parsed again, so this also shows that parts of the previous picture are
  // cleared: the separator was "`" and is now empty. The places are still read as "2", but without
  // a separator CreatePicture leaves them out, which is why this picture rebuilds as "@N12.".
  ASSERT_EQ(p.ParsePicture("@N12.2"), 0);
  EXPECT_EQ(p.Grouping, ".");
  EXPECT_EQ(p.Separator, "");
  EXPECT_EQ(p.Places, "2");

  ASSERT_EQ(p.ParsePicture("@D6"), 0);
  EXPECT_EQ(p.Fill, "");
  EXPECT_EQ(p.N, "6");
  ASSERT_EQ(p.ParseDatePicture("@d06"), 0);
  EXPECT_EQ(p.Fill, "0");
  EXPECT_EQ(p.N, "6");
  // Parsing stores the text as it was given, small letter included; CreatePicture is what makes
  // the capital.
  EXPECT_EQ(p.Pic, "@d06");

  // Changing a part and building again.
  p.S = "-";
  // The picture is built from the parts and not from Pic: the fill "0" and the "6" of the last
  // parse are still there, and the changed part adds the "-".
  EXPECT_EQ(p.CreatePicture("d"), "@D06-");
}

TEST(StringPicture, WhatIsNoPictureOfTheKindChangesNothing) {
  StringPicture p;
  ASSERT_EQ(p.ParsePicture("@N9.`2"), 0);
  // A result of 1 means that the text is no picture of a known kind. The empty text comes last, so
  // that is what Pic holds after the loop.
  for (const char* text : {"N12.2", "@X12", "@", ""}) EXPECT_EQ(p.ParsePicture(text), 1) << text;
  EXPECT_EQ(p.Pic, "");  // ParsePicture keeps what it was given, even no picture

  p.Pic = "@N9.`2";
  // Unlike ParsePicture, the parsers for a single kind leave Pic alone when they refuse.
  EXPECT_EQ(p.ParseNumericPicture("@D6"), 1);
  EXPECT_EQ(p.ParseDatePicture(), 1);  // the stored picture
  EXPECT_EQ(p.Pic, "@N9.`2");
  EXPECT_EQ(p.N, "");
  // Still the size from the first parse: none of the refused texts since then has touched the
  // parts.
  EXPECT_EQ(p.Size, "9");
  // A kind that is unknown or empty builds nothing and gives back the picture as it stands.
  EXPECT_EQ(p.CreatePicture("x"), "@N9.`2");
  EXPECT_EQ(p.CreatePicture(""), "@N9.`2");
}

TEST(StringPicture, BlocksAndBounds) {
  StringPicture p;
  std::size_t at = 1;
  // Block takes the run of characters from the given set, starting at the position, and moves the
  // position past it. From 1 in "@12.2" it takes "12" and stops at the point, at 3.
  EXPECT_EQ(p.Block("0123456789", "@12.2", at), "12");
  EXPECT_EQ(at, 3u);
  EXPECT_EQ(p.Block("0123456789", "@12.2", at), "");  // no run: the position stays
  EXPECT_EQ(at, 3u);
  // A position beyond the five characters of the text is allowed: the result is empty and the
  // position stays.
  at = 9;
  EXPECT_EQ(p.Block("0123456789", "@12.2", at), "");
  EXPECT_EQ(at, 9u);

  at = 0;
  // The bounds are at 0 and 4, so the position ends just after the second, at 5.
  p.BlockBound('~', "~EUR~12", at);
  EXPECT_EQ(at, 5u);
  p.BlockBound('~', "~EUR~12", at);  // not at a bound: stays
  EXPECT_EQ(at, 5u);
  at = 0;
  p.BlockBound('~', "~EUR 12", at);  // no second bound: past the end
  EXPECT_EQ(at, 7u);
}

// ------------------------------------------------------------------------------------------
// Special folders

// A temporary home with a user-dirs file that moves the documents folder.
class SpecialFolderTest : public ::testing::Test {
protected:
  // HOME points to the temporary folder, and XDG_CONFIG_HOME is removed so that the configuration
  // folder is looked for under that home and not in the user's own. The stream is a temporary and
  // closes at the end of its statement, so the file is complete before a test reads it.
  void SetUp() override {
    home_ = ovtest::make_temp_folder("ovrim-home");
    save("HOME", home_);
    save("XDG_CONFIG_HOME", std::nullopt);
    fs::create_directories(home_ / ".config");
    std::ofstream(home_ / ".config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\n"
        << "XDG_DOCUMENTS_DIR=\"$HOME/Mijn documenten\"\n"
        << "XDG_MUSIC_DIR=\"/elders/muziek\"\n";
  }
  void TearDown() override {
    // Restored last to first, so that a variable saved twice ends with its oldest value.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
    // With an error code, a folder that cannot be removed does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(home_, ec);
  }
  // Remembers the present value and then sets the variable, or removes it when the value is
  // nullopt. The old text is copied first, because setenv may invalidate the pointer that getenv
  // returned.
  void save(const std::string& name, std::optional<fs::path> value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }

  fs::path home_;
  // Name and earlier value in the order of saving; nullopt stands for a variable that was not set.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SpecialFolderTest, FoldersFollowTheUserDirsFileAndTheHomeFolder) {
  SpecialFolder folders;
  const std::string documents = (home_ / "Mijn documenten").string();
  EXPECT_EQ(folders.GetDir(csidl::documents), documents);
  EXPECT_EQ(folders.GetDir(csidl::music), "/elders/muziek");
  EXPECT_EQ(folders.GetDir(csidl::pictures), (home_ / "Pictures").string());  // not in the file
  EXPECT_EQ(folders.GetDir(csidl::app_data), (home_ / ".config").string());
  EXPECT_EQ(folders.GetDir(csidl::profile), home_.string());
  // An unknown folder number gives an empty text, also with a subfolder: never a bare "/Data",
  // which would point at the root.
  EXPECT_EQ(folders.GetDir(0x99), "");
  EXPECT_EQ(folders.GetDir(0x99, "Data"), "");

  EXPECT_EQ(folders.GetDir(csidl::documents, "Data"), documents + "/Data");
  // Backslashes become slashes, and a leading one and trailing spaces are dropped, so this gives
  // the same path as plain "Data".
  EXPECT_EQ(folders.GetDir(csidl::documents, "\\Data  "), documents + "/Data");
  EXPECT_EQ(folders.GetDir(csidl::documents, "Ovrim\\Export"), documents + "/Ovrim/Export");
}

TEST_F(SpecialFolderTest, CreatesFoldersAndSaysWhyNot) {
  SpecialFolder folders;
  // The fixture names the documents folder but does not make it, so this call has to create the
  // missing parents as well.
  EXPECT_EQ(folders.CreateDirIn(csidl::documents, "Ovrim\\Export"), folder_result::created);
  EXPECT_TRUE(fs::is_directory(home_ / "Mijn documenten" / "Ovrim" / "Export"));
  EXPECT_EQ(folders.CreateDirInCS(csidl::documents, "Ovrim"), folder_result::already_exists);
  EXPECT_EQ(folders.GetError(), folder_result::already_exists);
  EXPECT_EQ(folders.CreateDirIn(0x99, "Ovrim"), folder_result::bad_pathname);

  std::ofstream(home_ / "bestand") << "x";
  // A plain file in the way is told apart from a folder that already exists.
  EXPECT_EQ(folders.CreateDir((home_ / "bestand").string()), folder_result::file_exists);
  EXPECT_EQ(folders.CreateDirCS("relatief"), folder_result::bad_pathname);
  // The last part of this path alone has 260 characters, and it is refused as too long.
  EXPECT_EQ(folders.CreateDir((home_ / std::string(260, 'a')).string()), folder_result::too_long);
  EXPECT_EQ(folders.GetError(), folder_result::too_long);
  EXPECT_EQ(folders.CreateDir((home_ / "nieuw").string()), folder_result::created);
  EXPECT_TRUE(fs::is_directory(home_ / "nieuw"));
}

TEST_F(SpecialFolderTest, AnotherServiceAndTheDataPath) {
  // Each method returns a value of its own, so a check shows which method was reached. The object
  // is declared before the SpecialFolder that uses it and so outlives it.
  struct Fixed : SystemFolderService {
    std::string get_folder(int) override { return "/vast"; }
    int create_folder_in(int, const char*) override { return 42; }
    int create_folder(const char*) override { return 43; }
    int last_error() override { return 44; }
  } fixed;
  SpecialFolder folders;
  folders.SetISystemFolder(fixed);
  // The service supplies the base folder alone; SpecialFolder adds the subfolder itself.
  EXPECT_EQ(folders.GetDir(csidl::documents, "Data"), "/vast/Data");
  EXPECT_EQ(folders.CreateDirIn(csidl::documents, "Data"), 42);
  EXPECT_EQ(folders.CreateDir("/x"), 43);
  EXPECT_EQ(folders.GetError(), 44);

  // SetPropDataPath changes the working directory of the whole process. It is put back at the end,
  // before the teardown removes the folder it points to.
  const fs::path before = fs::current_path();
  EXPECT_TRUE(folders.SetPropDataPath(home_.string()));
  // Compared in canonical form, since the temporary path may run through a symbolic link.
  EXPECT_EQ(fs::current_path(), fs::canonical(home_));
  EXPECT_FALSE(folders.SetPropDataPath((home_ / "bestaat-niet").string()));
  EXPECT_EQ(fs::current_path(), fs::canonical(home_));
  fs::current_path(before);
}

// ------------------------------------------------------------------------------------------
// Triggers

struct TRIGGERTEST : rt::Table<TRIGGERTEST> {
  static rt::TableInfo info() {
    rt::TableInfo i;
    i.label = "TRIGGERTEST";
    i.prefix = "TRG";
    i.display_name = "Triggertest";
    i.storage = rt::Storage::Local;
    // A fixed name, so this table needs no BST variable to be set.
    i.file_name = [] { return std::string("TRG001"); };
    return i;
  }
  rt::Long NUMMER{this, "NUMMER"};
  rt::Str<20> NAAM{this, "NAAM"};
  // Declared after NUMMER, which it refers to while the record is being constructed. AUTO numbers
  // new records, so the tests below insert without filling in NUMMER.
  rt::Key NummerKey{this, "NummerKey", {NUMMER}, rt::key::PRIMARY | rt::key::OPT | rt::key::AUTO};
};

// Writes down each hook it is called for, with the record's name where it has one.
class Recording : public TriggerManager {
public:
  using TriggerManager::TriggerManager;
  std::string log;
  bool refuse_insert = false;

  bool PreInsert() override { return note("PreInsert", !refuse_insert); }
  bool PostInsert() override { return note("PostInsert"); }
  bool PreUpdate() override { return note("PreUpdate"); }
  bool PostUpdate() override { return note("PostUpdate"); }
  bool PreDelete() override { return note("PreDelete"); }
  bool PostDelete() override { return note("PostDelete"); }
  bool PreCreate() override { return note("PreCreate"); }
  bool PostCreate() override { return note("PostCreate"); }
  // The key can be null, as in the view test below; its name is then logged as empty.
  bool PreFetch(const rt::Key* key, std::string_view text) override {
    return note("PreFetch(" + std::string(key ? key->name() : "") + "," + std::string(text) + ")");
  }
  bool PostFetch(const rt::Key*, std::string_view) override { return note("PostFetch"); }

private:
  // Adds an entry such as "PreInsert[een];" to the log. The part in brackets is left out when the
  // operation has no record or one of another type. A false result also sets StopOperation, the
  // flag that belongs with a refusal.
  bool note(const std::string& hook, bool result = true) {
    log += hook;
    if (const auto* r = dynamic_cast<const TRIGGERTEST*>(OperationRecord()))
      log += "[" + std::string(r->NAAM.get_text()) + "]";
    log += ";";
    if (!result) StopOperation = true;
    return result;
  }
};

TEST(TriggerManager, OperationCodesReachTheirHooks) {
  struct Case {
    std::vector<int> codes;
    const char* hook;
  };
  for (const Case& c : {Case{{1, 4, 51, 59}, "Insert"}, Case{{30, 54, 55}, "Update"},
                        Case{{11}, "Delete"}, Case{{10}, "Create"}}) {
    // A fresh manager for each code keeps the log down to one Pre and Post pair.
    for (int code : c.codes) {
      Recording t;
      TriggerParams params;
      EXPECT_TRUE(t.FunctionCalled(code, params));
      EXPECT_TRUE(t.FunctionDone(code, params));
      EXPECT_EQ(t.log, "Pre" + std::string(c.hook) + ";Post" + c.hook + ";") << code;
    }
  }
  // Gives the fetches a key to pass on; no table is opened for it.
  TRIGGERTEST buffer;
  for (int code : {15, 16, 17, 24, 31, 53, 66, 67}) {
    Recording t;
    TriggerParams params;
    params.key = &buffer.NummerKey;
    params.text = "x";
    t.FunctionCalled(code, params);
    t.FunctionDone(code, params);
    EXPECT_EQ(t.log, "PreFetch(NummerKey,x);PostFetch;") << code;
  }
  // Codes without a hook must let the operation go on and leave the log empty.
  for (int code : {0, 2, 12, 99}) {
    Recording t;
    TriggerParams params;
    EXPECT_TRUE(t.FunctionCalled(code, params));
    EXPECT_TRUE(t.FunctionDone(code, params));
    EXPECT_EQ(t.log, "") << code;
  }
}

TEST(TriggerManager, BeforeHookStopsThroughTheBlockAndViewsAreDispatchedOnce) {
  Recording t;
  t.refuse_insert = true;
  TriggerParams params;
  // The refusal comes back twice, as the result and as the stop flag in the parameter block.
  EXPECT_FALSE(t.FunctionCalled(1, params));
  EXPECT_TRUE(params.stop);

  // While a view operation goes on, its inner notifications are not dispatched.
  t.log.clear();
  TriggerParams view;
  view.view = true;
  TriggerParams inner;
  // The view's own fetch is dispatched and sets InView. The update inside it returns true without
  // reaching a hook, and the matching FunctionDone ends the view, so the log holds the outer pair
  // alone. The block has no key or text, hence "PreFetch(,)".
  t.FunctionCalled(15, view);
  EXPECT_TRUE(t.InView);
  EXPECT_TRUE(t.FunctionCalled(30, inner));
  EXPECT_TRUE(t.FunctionDone(30, inner));
  t.FunctionDone(15, view);
  EXPECT_FALSE(t.InView);
  EXPECT_EQ(t.log, "PreFetch(,);PostFetch;");
}

TEST(TriggerManager, KeepsACopyOfTheRecordReadWhenAsked) {
  Recording t;
  TRIGGERTEST read;
  read.NAAM = "gelezen";
  TriggerParams params;
  params.record = &read;
  t.FunctionDone(15, params);
  // Keeping a copy is off unless SavePreviousBuffer is set.
  EXPECT_EQ(t.PreviousBuffer, nullptr);

  t.SavePreviousBuffer = true;
  t.FunctionDone(15, params);
  ASSERT_NE(t.PreviousBuffer, nullptr);
  // Changing the record afterwards proves that PreviousBuffer is a copy and not a reference to it.
  read.NAAM = "later";
  EXPECT_EQ(static_cast<TRIGGERTEST&>(*t.PreviousBuffer).NAAM.get_text(), "gelezen");
  t.FunctionDone(1, params);  // not a read: the copy stays
  EXPECT_EQ(static_cast<TRIGGERTEST&>(*t.PreviousBuffer).NAAM.get_text(), "gelezen");
}

class TriggerWrites : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = ovtest::make_temp_folder("ovrim-trigger");
    // Installed for Local, the storage that TRIGGERTEST declares, so its file ends up in the
    // temporary folder.
    rt::data::set_store(rt::Storage::Local, std::make_shared<rt::data::SqliteStore>(folder_));
  }
  void TearDown() override {
    // The store is taken out before its folder is deleted.
    rt::data::set_store(rt::Storage::Local, nullptr);
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  fs::path folder_;
};

TEST_F(TriggerWrites, FileManagerWritesOnTheBufferRunTheHooks) {
  TRIGGERTEST buffer;
  rt::FileManager table(buffer);
  ASSERT_EQ(table.open(), rt::Severity::Benign);
  {
    // Constructed on the buffer, the manager takes the table from it and hears the writes made on
    // that buffer. The inner scope sets its lifetime, so the last insert of the test runs without
    // it.
    Recording t(buffer);
    EXPECT_EQ(t.File, &TRIGGERTEST::definition());
    buffer.NAAM = "een";
    ASSERT_EQ(table.insert(), rt::Severity::Benign);
    buffer.NAAM = "twee";
    ASSERT_EQ(table.update(), rt::Severity::Benign);
    buffer.NAAM = "gewijzigd";  // the delete reports the record as it was stored
    ASSERT_EQ(table.delete_record(), rt::Severity::Benign);
    // The hooks around the delete see different records: the one before it sees the buffer with
    // "gewijzigd", the one after it the stored "twee".
    EXPECT_EQ(t.log,
              "PreInsert[een];PostInsert[een];PreUpdate[twee];PostUpdate[twee];"
              "PreDelete[gewijzigd];PostDelete[twee];");

    // Another thread's writes to the table are not this manager's.
    t.log.clear();
    // Joined at once, so the other thread's insert is over before the log is looked at.
    std::thread([] {
      TRIGGERTEST other;
      rt::FileManager other_table(other);
      if (other_table.open() != rt::Severity::Benign) return;
      other.NAAM = "elders";
      other_table.insert();
      other_table.close();
    }).join();
    EXPECT_EQ(t.log, "");

    // After-hooks wait for the commit, and a rolled-back write has none.
    {
      // Nothing commits this transaction, so leaving the scope rolls it back. PreInsert has
      // already run by then, while PostInsert was still waiting and is dropped.
      rt::Transaction tx({&table});
      buffer.clear();
      buffer.NAAM = "terug";
      ASSERT_EQ(table.insert(), rt::Severity::Benign);
      EXPECT_EQ(t.log, "PreInsert[terug];");
    }
    EXPECT_EQ(t.log, "PreInsert[terug];");
  }
  // Gone: writes go on without it.
  buffer.clear();
  buffer.NAAM = "daarna";
  EXPECT_EQ(table.insert(), rt::Severity::Benign);
  table.close();
}

}  // namespace
}  // namespace ovbase
